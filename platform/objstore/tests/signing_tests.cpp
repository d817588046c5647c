// Signatures against the examples that the storage services publish.
#include "objstore/Crypto.h"
#include "objstore/OssSigner.h"
#include "objstore/S3Client.h"
#include "objstore/SigV4Signer.h"

#include <gtest/gtest.h>

using objstore::S3Credentials;
using objstore::SigV4Signer;

namespace {

const S3Credentials kExampleKeys{"AKIAIOSFODNN7EXAMPLE", "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY", ""};
const std::time_t k20130524 = 1369353600; // 2013-05-24T00:00:00Z
const std::string kEmptySha = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

} // namespace

TEST(SigV4, PublishedHeaderExamples)
{
    struct Case {
        const char *name;
        const char *method;
        const char *uri;
        SigV4Signer::HeaderMap headers;
        std::string payloadHash;
        const char *authorization;
    };
    const std::string putHash = objstore::Sha256Hex("Welcome to Amazon S3.");
    const Case cases[] = {
        {"GET object",
         "GET",
         "/test.txt",
         {{"host", "examplebucket.s3.amazonaws.com"},
          {"range", "bytes=0-9"},
          {"x-amz-content-sha256", kEmptySha},
          {"x-amz-date", "20130524T000000Z"}},
         kEmptySha,
         "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request, "
         "SignedHeaders=host;range;x-amz-content-sha256;x-amz-date, "
         "Signature=f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41"},
        {"PUT object",
         "PUT",
         "/test%24file.text",
         {{"date", "Fri, 24 May 2013 00:00:00 GMT"},
          {"host", "examplebucket.s3.amazonaws.com"},
          {"x-amz-content-sha256", putHash},
          {"x-amz-date", "20130524T000000Z"},
          {"x-amz-storage-class", "REDUCED_REDUNDANCY"}},
         putHash,
         "AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request, "
         "SignedHeaders=date;host;x-amz-content-sha256;x-amz-date;x-amz-storage-class, "
         "Signature=98ad721746da40c64f1a55b78f14c238d841ea1380cd77a1b5971af0ece108bd"},
    };
    EXPECT_EQ(putHash, "44ce7dd67c959e0d3524ffac1771dfbba87d2b6b4b4e99e42034a8b803f8b072");
    SigV4Signer signer(kExampleKeys, "us-east-1");
    for (const auto &c : cases) {
        EXPECT_EQ(signer.Authorization(c.method, c.uri, {}, c.headers, c.payloadHash, k20130524), c.authorization)
            << c.name;
    }
}

TEST(SigV4, PublishedPresignedUrlExample)
{
    SigV4Signer signer(kExampleKeys, "us-east-1");
    EXPECT_EQ(signer.PresignQuery("GET", "examplebucket.s3.amazonaws.com", "/test.txt", 86400, k20130524),
              "X-Amz-Algorithm=AWS4-HMAC-SHA256"
              "&X-Amz-Credential=AKIAIOSFODNN7EXAMPLE%2F20130524%2Fus-east-1%2Fs3%2Faws4_request"
              "&X-Amz-Date=20130524T000000Z&X-Amz-Expires=86400&X-Amz-SignedHeaders=host"
              "&X-Amz-Signature=aeeed9bbccd4d02ee5c0109b86d86835f995330da4c265957d157751f604d404");
}

TEST(SigV4, ClientPresignsPathStyleWithRegionTokenAndExpiry)
{
    objstore::S3ClientSettings settings;
    settings.endpoint = "https://127.0.0.1:9000/";
    objstore::S3Client client({"AKID", "secret", "tok/en+="}, settings);
    const std::string url = client.GeneratePresignedUrl("pics", "S1_3/a b.jpg", "GET", 604800, k20130524);
    EXPECT_EQ(url.rfind("https://127.0.0.1:9000/pics/S1_3/a%20b.jpg?", 0), 0u) << url;
    EXPECT_NE(url.find("X-Amz-Credential=AKID%2F20130524%2Fus-west-2%2Fs3%2Faws4_request"), std::string::npos);
    EXPECT_NE(url.find("X-Amz-Expires=604800"), std::string::npos);
    EXPECT_NE(url.find("X-Amz-Security-Token=tok%2Fen%2B%3D"), std::string::npos);

    // The signature covers the token: it changes when the token does.
    objstore::S3Client other({"AKID", "secret", "other"}, settings);
    const std::string url2 = other.GeneratePresignedUrl("pics", "S1_3/a b.jpg", "GET", 604800, k20130524);
    EXPECT_NE(url.substr(url.find("X-Amz-Signature=")), url2.substr(url2.find("X-Amz-Signature=")));

    // Refused: expiry beyond the service's week, and outside names.
    EXPECT_EQ(client.GeneratePresignedUrl("pics", "a.jpg", "GET", 604801, k20130524), "");
    EXPECT_EQ(client.GeneratePresignedUrl("pics", "a.jpg", "GET", 0, k20130524), "");
    EXPECT_EQ(client.GeneratePresignedUrl("pics", "../a.jpg", "GET", 60, k20130524), "");
    EXPECT_EQ(client.GeneratePresignedUrl("pi/cs", "a.jpg", "GET", 60, k20130524), "");

    settings.pathStyle = false;
    settings.endpoint = "s3.example.com";
    objstore::S3Client vhost({"AKID", "secret", ""}, settings);
    EXPECT_EQ(vhost.GeneratePresignedUrl("pics", "a.jpg", "GET", 60, k20130524)
                  .rfind("https://pics.s3.example.com/a.jpg?", 0),
              0u);
}

TEST(SigV4, VirtualHostedAddressNamesTheBucketOnceInTheSignedHost)
{
    struct Case {
        const char *endpoint;
        const char *bucket;
        const char *url; // what the presigned address starts with
    } cases[] = {
        {"s3.example.com", "pics", "https://pics.s3.example.com/S1_3/a.jpg?"},
        // The endpoint already names the bucket: not again, in host or path.
        {"https://pics.s3.example.com:9443", "pics", "https://pics.s3.example.com:9443/S1_3/a.jpg?"},
        {"PICS.s3.example.com", "pics", "https://PICS.s3.example.com/S1_3/a.jpg?"},
        {"picsx.s3.example.com", "pics", "https://pics.picsx.s3.example.com/S1_3/a.jpg?"},
        {"pics", "pics", "https://pics.pics/S1_3/a.jpg?"},
        // No host name can carry these buckets: path-style.
        {"s3.example.com", "my.pics", "https://s3.example.com/my.pics/S1_3/a.jpg?"},
        {"127.0.0.1:9000", "pics", "https://127.0.0.1:9000/pics/S1_3/a.jpg?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.endpoint) + " " + c.bucket);
        objstore::S3ClientSettings settings;
        settings.pathStyle = false;
        settings.endpoint = c.endpoint;
        objstore::S3Client client({"AKID", "secret", ""}, settings);
        const std::string url = client.GeneratePresignedUrl(c.bucket, "S1_3/a.jpg", "GET", 60, k20130524);
        ASSERT_EQ(url.rfind(c.url, 0), 0u) << url;
        // Signed for the host the address names.
        const std::string host = url.substr(8, url.find('/', 8) - 8);
        const std::string path = url.substr(8 + host.size(), url.find('?') - 8 - host.size());
        SigV4Signer signer({"AKID", "secret", ""}, "us-west-2");
        EXPECT_EQ(url.substr(url.find('?') + 1), signer.PresignQuery("GET", host, path, 60, k20130524));
    }
}

TEST(OssSignature, PublishedHeaderExample)
{
    const std::string toSign = objstore::OssSigner::StringToSign(
        "PUT", "ODBGOERFMDMzQTczRUY3NUE3NzA5QzdFNUYzMDQxNEM=", "text/html", "Thu, 17 Nov 2005 18:49:58 GMT",
        {{"X-OSS-Meta-Author", "foo@bar.com"}, {"X-OSS-Magic", "abracadabra"}, {"Host", "ignored"}},
        "/oss-example/nelson");
    EXPECT_EQ(toSign, "PUT\nODBGOERFMDMzQTczRUY3NUE3NzA5QzdFNUYzMDQxNEM=\ntext/html\n"
                      "Thu, 17 Nov 2005 18:49:58 GMT\nx-oss-magic:abracadabra\n"
                      "x-oss-meta-author:foo@bar.com\n/oss-example/nelson");
    EXPECT_EQ(
        objstore::OssSigner::Authorization("44CF9590006BF252F707", "OtxrzxIsfpFjA7SwPzILwy8Bw21TLhquhboDYROV", toSign),
        "OSS 44CF9590006BF252F707:26NBxoKdsyly4EDv6inkoDft/yA=");
    EXPECT_EQ(objstore::OssSigner::HttpDate(1132253398), "Thu, 17 Nov 2005 18:49:58 GMT");
}
