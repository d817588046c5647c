// Test helper: a test suite sharing one TestS3Server. Tests fail when the
// server's tools are missing (skip only when the run leaves them out) or
// when it does not start.
#pragma once

#include "TestS3Server.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace objstore_test {

class S3ServerTest : public ::testing::Test {
protected:
    // Called from the suite's SetUpTestSuite.
    static void StartServer(const std::vector<std::string> &buckets, const std::vector<std::string> &dnsNames = {})
    {
        s_startError.clear();
        s_missing = TestS3Server::MissingTools();
        if (!s_missing.empty())
            return;
        s_server = std::make_unique<TestS3Server>();
        std::string error;
        if (!s_server->Start(buckets, error, dnsNames))
            s_startError = error.empty() ? "unknown failure" : error;
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        if (!s_missing.empty() && TestS3Server::LeftOut())
            GTEST_SKIP() << "left out (SUITE_WITHOUT_S3_SERVER=1): needs the S3 test server: " << s_missing;
        ASSERT_TRUE(s_missing.empty()) << "needs the S3 test server: " << s_missing;
        ASSERT_TRUE(s_startError.empty()) << s_startError;
        SetUpWithServer();
    }
    // A test's own set-up, run only when the server is up.
    virtual void SetUpWithServer() {}

    // A small JPEG-framed picture of `size` filler bytes in the server's
    // folder; returns its path and sets m_picture and m_bytes.
    std::string WritePicture(const std::string &name, size_t size, char filler)
    {
        m_picture = s_server->WorkDir() + "/" + name;
        m_bytes = std::string("\xff\xd8\xff\xe0", 4) + std::string(size, filler) + "\xff\xd9";
        WriteFile(m_picture, m_bytes);
        return m_picture;
    }

    static inline std::string s_missing;
    static inline std::string s_startError;
    static inline std::unique_ptr<TestS3Server> s_server;
    std::string m_picture;
    std::string m_bytes;
};

} // namespace objstore_test
