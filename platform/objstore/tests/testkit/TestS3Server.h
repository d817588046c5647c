// Test helper: a TLS S3-compatible server on 127.0.0.1 with a certificate of
// a CA made for the test, started and stopped by the test.
#pragma once

#include "suite/UniqueFd.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace objstore_test {

class TestS3Server {
public:
    TestS3Server() = default;
    ~TestS3Server();
    TestS3Server(const TestS3Server &) = delete;
    TestS3Server &operator=(const TestS3Server &) = delete;

    // Empty when node, the server package and openssl are there; else why not.
    static std::string MissingTools();
    // The run asked to leave out the tests that need the server
    // (SUITE_WITHOUT_S3_SERVER=1): they skip when it is missing, else fail.
    static bool LeftOut();

    // dnsNames: host names the server's certificate names besides 127.0.0.1
    // (e.g. "localhost", "<bucket>.localhost", which resolve to loopback).
    bool Start(const std::vector<std::string> &buckets, std::string &error,
               const std::vector<std::string> &dnsNames = {});
    void Stop();

    int Port() const { return m_port; }
    std::string Endpoint() const { return "127.0.0.1:" + std::to_string(m_port); }
    const std::string &CaFile() const { return m_caFile; }
    const std::string &WorkDir() const { return m_dir; }

    // Access key and secret the server knows.
    static constexpr const char *kAccessKey = "S3RVER";
    static constexpr const char *kSecret = "S3RVER";

private:
    bool MakeCertificates(std::string &error);

    std::string m_dir;
    std::string m_caFile;
    std::vector<std::string> m_dnsNames;
    pid_t m_pid = -1;
    suite::UniqueFd m_stdin;
    int m_port = 0;
};

// Runs a program (searched in PATH) and waits; true when it exited with 0.
bool RunProgram(const std::vector<std::string> &argv, std::string *output = nullptr);
std::string ReadFile(const std::string &path);
bool WriteFile(const std::string &path, const std::string &data);

} // namespace objstore_test
