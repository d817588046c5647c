#include "objstore/Endpoint.h"
#include "objstore/ObjectNames.h"

#include <gtest/gtest.h>

TEST(ObjectNames, KeysFromOutsideAreChecked)
{
    struct Case {
        std::string key;
        bool ok;
    } cases[] = {
        {"p/S1_3/x", true},
        {"snap20240101120000001", true},
        {"a/b/c.d.jpg", true},
        {"中文/图片", true},
        {"", false},
        {"/abs", false},
        {"a//b", false},
        {"a/", false},
        {"../x", false},
        {"a/../b", false},
        {"a/./b", false},
        {"..", false},
        {"a\\b", false},
        {std::string("a\nb"), false},
        {std::string("a\0b", 3), false},
        {"a\x7f", false},
        {std::string(1025, 'k'), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(objstore::IsValidObjectKey(c.key), c.ok) << c.key;
}

TEST(ObjectNames, BucketNamesFromOutsideAreChecked)
{
    struct Case {
        const char *bucket;
        bool ok;
    } cases[] = {
        {"pics", true}, {"my-bucket.v2", true}, {"Legacy_Bucket", true}, {"", false},
        {"a/b", false}, {"..", false},          {"a..b", false},         {"-a", false},
        {"a-", false},  {"a b", false},         {"a\tb", false},         {"a\\b", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(objstore::IsValidBucketName(c.bucket), c.ok) << c.bucket;
}

TEST(ObjectNames, UriEncodingKeepsOnlyUnreserved)
{
    EXPECT_EQ(objstore::UriEncode("a b/c$~._-", true), "a%20b/c%24~._-");
    EXPECT_EQ(objstore::UriEncode("a/b", false), "a%2Fb");
    EXPECT_EQ(objstore::UriEncode("\xe4\xb8\xad", true), "%E4%B8%AD");
}

TEST(Endpoint, ParsesHostPortAndSchemes)
{
    struct Case {
        const char *text;
        bool ok;
        const char *hostPort;
    } cases[] = {
        {"127.0.0.1:4568", true, "127.0.0.1:4568"},
        {"https://s3.example.com/", true, "s3.example.com"},
        {"http://oss-cn.example.com", true, "oss-cn.example.com"},
        {"HTTPS://Bucket.S3.example.com:443", true, "Bucket.S3.example.com:443"},
        {"[::1]:9000", true, "[::1]:9000"},
        {"", false, ""},
        {"https://", false, ""},
        {"user@host", false, ""},
        {"host/path", false, ""},
        {"host:", false, ""},
        {"host:99999", false, ""},
        {"host:12ab", false, ""},
        {"ftp://host", false, ""},
        {"host?x=1", false, ""},
    };
    for (const auto &c : cases) {
        objstore::Endpoint e;
        EXPECT_EQ(objstore::ParseEndpoint(c.text, e), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(e.hostPort, c.hostPort) << c.text;
        }
    }
    EXPECT_TRUE(objstore::IsIpLiteral("127.0.0.1"));
    EXPECT_TRUE(objstore::IsIpLiteral("[::1]"));
    EXPECT_FALSE(objstore::IsIpLiteral("localhost"));

    // A NUL inside the brackets must not hide a path from the address check.
    const std::string hidden("https://[::1\0/evil]:90/", 23);
    objstore::Endpoint e;
    EXPECT_FALSE(objstore::ParseEndpoint(hidden, e));
    EXPECT_FALSE(objstore::IsIpLiteral(std::string("127.0.0.1\0/x", 12)));
}
