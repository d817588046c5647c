#include "QAESEncryption.h"
#include "RSAHelper.h"
#include "TestTools.h"
#include "suite/testing/LogCapture.h"
#include "tressic/Tressic.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <vector>

using testtools::RunCommand;

namespace {

class Rsa : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(RSAHelper::GenerateRSAKey(m_pub, m_pri));
        m_dir = testtools::ScratchDir("rsa").string();
        testtools::WriteFile(m_dir + "/pub.pem", "-----BEGIN PUBLIC KEY-----\n" + m_pub + "-----END PUBLIC KEY-----\n");
        testtools::WriteFile(m_dir + "/pri.pem", m_pri);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(m_dir); }
    static std::string m_pub, m_pri, m_dir;
};
std::string Rsa::m_pub, Rsa::m_pri, Rsa::m_dir;

} // namespace

TEST_F(Rsa, KeyForms)
{
    EXPECT_NE(m_pub.rfind("MI", 0), std::string::npos); // starts with the base64 body itself
    EXPECT_EQ(m_pub.back(), '\n');
    EXPECT_EQ(m_pub.find("-----"), std::string::npos);
    EXPECT_EQ(m_pri.rfind("-----BEGIN RSA PRIVATE KEY-----\n", 0), 0u); // PKCS#1 form
    std::string text;
    ASSERT_EQ(RunCommand("openssl pkey -pubin -in " + m_dir + "/pub.pem -noout -text", &text), 0) << text;
    EXPECT_NE(text.find("1024 bit"), std::string::npos) << text;
    EXPECT_NE(text.find("65537"), std::string::npos) << text;
    ASSERT_EQ(RunCommand("openssl rsa -in " + m_dir + "/pri.pem -check -noout", &text), 0) << text;
}

TEST_F(Rsa, DecryptsWhatThePageEncrypts)
{
    for (std::string plain : {std::string("abc"), std::string(117, 'k')}) { // up to the largest PKCS#1 v1.5 text
        testtools::WriteFile(m_dir + "/plain", plain);
        std::string out;
        ASSERT_EQ(RunCommand("openssl pkeyutl -encrypt -pubin -inkey " + m_dir +
                                 "/pub.pem -pkeyopt rsa_padding_mode:pkcs1 -in " + m_dir + "/plain -out " + m_dir +
                                 "/cipher",
                             &out),
                  0)
            << out;
        std::string cipher = testtools::ReadFile(m_dir + "/cipher");
        ASSERT_EQ(cipher.size(), 128u);
        EXPECT_EQ(RSAHelper::RSAPriDecrypt(cipher, m_pri), plain);
    }
}

TEST_F(Rsa, EncryptsForTheOpensslSide)
{
    std::string rsaPub;
    ASSERT_EQ(RunCommand("openssl rsa -pubin -in " + m_dir + "/pub.pem -RSAPublicKey_out", &rsaPub), 0) << rsaPub;
    ASSERT_NE(rsaPub.find("BEGIN RSA PUBLIC KEY"), std::string::npos);
    for (const std::string &key : {m_pub, rsaPub, testtools::ReadFile(m_dir + "/pub.pem")}) {
        std::string cipher = RSAHelper::RSAPubEncrypt("hello page", key);
        ASSERT_EQ(cipher.size(), 128u);
        testtools::WriteFile(m_dir + "/c2", cipher);
        std::string plain;
        ASSERT_EQ(RunCommand("openssl pkeyutl -decrypt -inkey " + m_dir +
                                 "/pri.pem -pkeyopt rsa_padding_mode:pkcs1 -in " + m_dir + "/c2",
                             &plain),
                  0);
        EXPECT_EQ(plain, "hello page");
        EXPECT_EQ(RSAHelper::RSAPriDecrypt(cipher, m_pri), "hello page");
    }
    EXPECT_EQ(RSAHelper::RSAPubEncrypt("x", "not a key"), "");
    EXPECT_EQ(RSAHelper::RSAPubEncrypt(std::string(118, 'x'), m_pub), ""); // too long for one block
}

TEST_F(Rsa, RefusesWrongInputWithoutLeakingDetail)
{
    suite::LogCapture log;
    std::string cipher = RSAHelper::RSAPubEncrypt("abc", m_pub);
    EXPECT_EQ(RSAHelper::RSAPriDecrypt(cipher.substr(0, 127), m_pri), "");
    EXPECT_EQ(RSAHelper::RSAPriDecrypt(cipher + "x", m_pri), "");
    EXPECT_EQ(RSAHelper::RSAPriDecrypt("", m_pri), "");
    EXPECT_EQ(
        RSAHelper::RSAPriDecrypt(cipher, "-----BEGIN RSA PRIVATE KEY-----\nAAAA\n-----END RSA PRIVATE KEY-----\n"), "");
    std::string otherPub, otherPri;
    ASSERT_TRUE(RSAHelper::GenerateRSAKey(otherPub, otherPri));
    EXPECT_EQ(RSAHelper::RSAPriDecrypt(cipher, otherPri), ""); // another key's block
    std::string garbled = cipher;
    garbled[5] ^= 0x55;
    EXPECT_EQ(RSAHelper::RSAPriDecrypt(garbled, m_pri), "");
    log.Stop();
    const std::vector<std::string> lines = log.Texts();
    ASSERT_FALSE(lines.empty());
    std::string keyLine = m_pri.substr(m_pri.find('\n') + 1, 40);
    for (const auto &l : lines) {
        EXPECT_EQ(l.find("PRIVATE KEY"), std::string::npos) << l;
        EXPECT_EQ(l.find(keyLine), std::string::npos) << l;
        EXPECT_EQ(l.find("error:"), std::string::npos) << l; // no library error detail
    }
}

namespace {

QByteArray Hex(const char *h)
{
    return QByteArray::fromHex(h);
}

QByteArray Evp(const EVP_CIPHER *c, const QByteArray &key, const QByteArray &iv, const QByteArray &in)
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, c, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                       iv.isEmpty() ? nullptr : reinterpret_cast<const unsigned char *>(iv.constData()));
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    QByteArray out(in.size() + 32, '\0');
    int n = 0, m = 0;
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &n,
                      reinterpret_cast<const unsigned char *>(in.constData()), in.size());
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + n, &m);
    EVP_CIPHER_CTX_free(ctx);
    return out.left(n + m);
}

} // namespace

TEST(Aes, KnownAnswers)
{
    const QByteArray plain = Hex("00112233445566778899aabbccddeeff");
    struct Case {
        QAESEncryption::Aes level;
        const char *key, *cipher;
    } cases[] = {
        {QAESEncryption::AES_128, "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {QAESEncryption::AES_192, "000102030405060708090a0b0c0d0e0f1011121314151617",
         "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {QAESEncryption::AES_256, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const auto &c : cases) {
        QByteArray out =
            QAESEncryption::EncryptOnce(c.level, QAESEncryption::ECB, plain, Hex(c.key), {}, QAESEncryption::ZERO);
        EXPECT_EQ(out.toHex(), QByteArray(c.cipher));
        EXPECT_EQ(QAESEncryption::DecryptOnce(c.level, QAESEncryption::ECB, out, Hex(c.key), {}, QAESEncryption::ZERO),
                  plain);
    }
    // Last word of the AES-256 key schedule (FIPS-197 appendix A.3).
    QByteArray schedule =
        QAESEncryption::KeyScheduleOnce(QAESEncryption::AES_256, QAESEncryption::ECB,
                                        Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"));
    EXPECT_EQ(schedule.size(), 240);
    EXPECT_EQ(schedule.right(4).toHex(), QByteArray("706c631e"));
}

TEST(Aes, ModesMatchOpenssl)
{
    const QByteArray key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    const QByteArray iv = Hex("000102030405060708090a0b0c0d0e0f");
    const QByteArray text = "a text of forty-one bytes for the modes.!";
    struct Case {
        QAESEncryption::Mode mode;
        const EVP_CIPHER *cipher;
    } cases[] = {{QAESEncryption::ECB, EVP_aes_128_ecb()},
                 {QAESEncryption::CBC, EVP_aes_128_cbc()},
                 {QAESEncryption::CFB, EVP_aes_128_cfb128()},
                 {QAESEncryption::OFB, EVP_aes_128_ofb()}};
    for (const auto &c : cases) {
        QAESEncryption aes(QAESEncryption::AES_128, c.mode, QAESEncryption::PKCS7);
        QByteArray out = aes.EncryptData(text, key, iv);
        QByteArray padded = text + QByteArray(7, 7);
        EXPECT_EQ(out.toHex(), Evp(c.cipher, key, c.mode == QAESEncryption::ECB ? QByteArray() : iv, padded).toHex())
            << c.mode;
        EXPECT_EQ(aes.StripPadding(aes.DecryptData(out, key, iv)), text) << c.mode;
    }
}

TEST(Aes, PaddingAndBadArguments)
{
    const QByteArray key(16, 'k'), iv(16, 'i'), text(16, 't');
    EXPECT_EQ(
        QAESEncryption::EncryptOnce(QAESEncryption::AES_128, QAESEncryption::CBC, text, key, iv, QAESEncryption::PKCS7)
            .size(),
        32);
    EXPECT_EQ(
        QAESEncryption::EncryptOnce(QAESEncryption::AES_128, QAESEncryption::CBC, text, key, iv, QAESEncryption::ISO)
            .size(),
        16);
    EXPECT_EQ(
        QAESEncryption::EncryptOnce(QAESEncryption::AES_128, QAESEncryption::CBC, text, key, iv, QAESEncryption::ZERO)
            .size(),
        16);
    for (auto pad : {QAESEncryption::ZERO, QAESEncryption::PKCS7, QAESEncryption::ISO}) {
        QAESEncryption aes(QAESEncryption::AES_256, QAESEncryption::CBC, pad);
        QByteArray k(32, 'K');
        EXPECT_EQ(aes.StripPadding(aes.DecryptData(aes.EncryptData("short", k, iv), k, iv)), QByteArray("short"))
            << pad;
    }
    EXPECT_TRUE(
        QAESEncryption::EncryptOnce(QAESEncryption::AES_128, QAESEncryption::CBC, text, key, QByteArray(15, 'i'))
            .isEmpty());
    EXPECT_FALSE(
        QAESEncryption::EncryptOnce(QAESEncryption::AES_128, QAESEncryption::ECB, text, key, QByteArray(3, 'i'))
            .isEmpty());
    EXPECT_TRUE(
        QAESEncryption::EncryptOnce(QAESEncryption::AES_128, QAESEncryption::ECB, text, QByteArray(15, 'k')).isEmpty());
    EXPECT_TRUE(QAESEncryption::DecryptOnce(QAESEncryption::AES_128, QAESEncryption::CBC, QByteArray(15, 'c'), key, iv)
                    .isEmpty());
    EXPECT_EQ(QAESEncryption::StripPaddingOnce(QByteArray(5, '\0'), QAESEncryption::ZERO), QByteArray());
    EXPECT_EQ(QAESEncryption::StripPaddingOnce(QByteArray(5, '\0'), QAESEncryption::ISO), QByteArray(5, '\0'));
    EXPECT_EQ(QAESEncryption::StripPaddingOnce(QByteArray(1, '\x40'), QAESEncryption::PKCS7), QByteArray());
}
