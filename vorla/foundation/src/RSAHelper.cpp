/*
 * Generates RSA key pairs, decrypts with a private key and encrypts with a public key through
 * OpenSSL's EVP interface, always with PKCS#1 v1.5 padding. Keys travel as text: the private key
 * as a whole PEM, and the public key as its base64 body without marker lines. ReadPublicKey wraps
 * that body back in markers before decoding. Every OpenSSL object is owned through Ptr with the
 * Free deleter, and the error queue is cleared after failures so no stale entries stay behind for
 * later calls.
 */
#include "RSAHelper.h"

#include "tressic/Tressic.h"

#include <memory>
#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace {

struct Free {
    // One deleter for every handle type here; overload resolution picks the matching OpenSSL free
    // function.
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
    void operator()(EVP_PKEY_CTX *p) const { EVP_PKEY_CTX_free(p); }
    void operator()(BIO *p) const { BIO_free(p); }
    void operator()(OSSL_DECODER_CTX *p) const { OSSL_DECODER_CTX_free(p); }
};
template <class T> using Ptr = std::unique_ptr<T, Free>;

// Key material must never reach a prompt or a log: no pass phrase is asked.
int NoPassphrase(char *, int, int, void *)
{
    // Returning -1 makes reading a pass-phrase-protected key fail instead of prompting.
    return -1;
}

std::string BioText(BIO *bio)
{
    char *data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    // Copies the whole content of a memory BIO, or returns empty when nothing was written.
    return n > 0 && data ? std::string(data, static_cast<size_t>(n)) : std::string();
}

// Drops the first and the last line (the PEM marker lines).
std::string PemBody(const std::string &pem)
{
    // Example: "-----BEGIN PUBLIC KEY-----\nAAA\nBBB\n-----END PUBLIC KEY-----\n" gives
    // "AAA\nBBB\n", keeping the body's own line breaks. Text without a line break or an END marker
    // gives empty.
    size_t first = pem.find('\n');
    if (first == std::string::npos)
        return {};
    std::string body = pem.substr(first + 1);
    // The last line: the END marker with its line break.
    size_t end = body.rfind("-----END");
    if (end == std::string::npos)
        return {};
    return body.substr(0, end);
}

Ptr<EVP_PKEY> ReadPrivateKey(const std::string &pem)
{
    Ptr<BIO> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio)
        return nullptr;
    Ptr<EVP_PKEY> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, NoPassphrase, nullptr));
    // A private key of any other type is dropped, so callers see the same null as for a read
    // failure.
    if (key && !EVP_PKEY_is_a(key.get(), "RSA"))
        key.reset();
    return key;
}

// Text that already holds a BEGIN marker is decoded as given. A bare body is wrapped, with a line
// break added only when it lacks one.
Ptr<EVP_PKEY> ReadPublicKey(std::string text)
{
    if (text.find("-----BEGIN") == std::string::npos)
        text = "-----BEGIN PUBLIC KEY-----\n" + text + (text.empty() || text.back() == '\n' ? "" : "\n") +
               "-----END PUBLIC KEY-----\n";
    Ptr<BIO> bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    if (!bio)
        return nullptr;
    EVP_PKEY *raw = nullptr;
    // The decoder accepts only an RSA public key in PEM. raw is set only on success, and only then
    // is it wrapped for ownership.
    Ptr<OSSL_DECODER_CTX> dctx(
        OSSL_DECODER_CTX_new_for_pkey(&raw, "PEM", nullptr, "RSA", EVP_PKEY_PUBLIC_KEY, nullptr, nullptr));
    if (!dctx || !OSSL_DECODER_from_bio(dctx.get(), bio.get()))
        return nullptr;
    return Ptr<EVP_PKEY>(raw);
}

} // namespace

bool RSAHelper::GenerateRSAKey(std::string &publicKey, std::string &privateKey)
{
    Ptr<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY *raw = nullptr;
    // The public exponent 65537 is passed as a parameter, and the bit size comes from kKeyBits.
    unsigned int e = 65537;
    OSSL_PARAM params[] = {OSSL_PARAM_construct_uint(OSSL_PKEY_PARAM_RSA_E, &e), OSSL_PARAM_construct_end()};
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), kKeyBits) <= 0 ||
        EVP_PKEY_CTX_set_params(ctx.get(), params) <= 0 || EVP_PKEY_generate(ctx.get(), &raw) <= 0) {
        ERR_clear_error();
        TRESSIC_LOGF(TRESSIC_INFO, "CVorla", "RSA_generate_key error");
        return false;
    }
    Ptr<EVP_PKEY> key(raw);
    Ptr<BIO> pri(BIO_new(BIO_s_mem()));
    if (!pri) {
        TRESSIC_LOGF(TRESSIC_INFO, "CVorla", "BIO_new error pri");
        return false;
    }
    Ptr<BIO> pub(BIO_new(BIO_s_mem()));
    if (!pub) {
        TRESSIC_LOGF(TRESSIC_INFO, "CVorla", "BIO_new error pub");
        return false;
    }
    // Written in the traditional RSA form with no cipher, so the private key text is unencrypted
    // PEM.
    if (!PEM_write_bio_PrivateKey_traditional(pri.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr)) {
        ERR_clear_error();
        TRESSIC_LOGF(TRESSIC_INFO, "CVorla", "pri_key error");
        return false;
    }
    if (!PEM_write_bio_PUBKEY(pub.get(), key.get())) {
        ERR_clear_error();
        TRESSIC_LOGF(TRESSIC_INFO, "CVorla", "pub_key error");
        return false;
    }
    // Only the public key is stripped to its body. An empty body or private text counts as
    // failure, and neither output is changed on any failure.
    std::string body = PemBody(BioText(pub.get()));
    std::string priText = BioText(pri.get());
    if (body.empty() || priText.empty()) {
        TRESSIC_LOGF(TRESSIC_INFO, "CVorla", "pub_key error");
        return false;
    }
    publicKey = std::move(body);
    privateKey = std::move(priText);
    return true;
}

std::string RSAHelper::RSAPriDecrypt(const std::string &cipherText, const std::string &privateKey)
{
    Ptr<EVP_PKEY> key = ReadPrivateKey(privateKey);
    if (!key) {
        ERR_clear_error();
        TRESSIC_LOGF(TRESSIC_INFO, "CVorla", "PEM_read_bio_RSAPrivateKey Fail");
        return {};
    }
    // One block of exactly the key's size: anything else is not a cipher text
    // of this key, and reading a fixed block from it would overrun or ignore data.
    int size = EVP_PKEY_get_size(key.get());
    if (size <= 0 || cipherText.size() != static_cast<size_t>(size)) {
        TRESSIC_LOGF(TRESSIC_INFO, "CVorla", "RSA decryption refused: %zu bytes instead of %d", cipherText.size(),
                     size);
        return {};
    }
    Ptr<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    // The buffer gets one byte more than the key size. outLen starts at the key size and ends as
    // the real decrypted length.
    std::string out(static_cast<size_t>(size) + 1, '\0');
    size_t outLen = static_cast<size_t>(size);
    bool ok = ctx && EVP_PKEY_decrypt_init(ctx.get()) > 0 &&
              EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) > 0 &&
              EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &outLen,
                               reinterpret_cast<const unsigned char *>(cipherText.data()), cipherText.size()) > 0;
    // Only a generic line: the library's per-attempt detail would help an
    // attacker probing the padding.
    ERR_clear_error();
    if (!ok) {
        TRESSIC_LOGF(TRESSIC_INFO, "CVorla", "RSA_private_decrypt failed");
        return {};
    }
    out.resize(outLen);
    // The result stops at the first zero byte, so a plain text holding a zero byte comes back only
    // up to it.
    size_t zero = out.find('\0');
    if (zero != std::string::npos)
        out.resize(zero);
    return out;
}

std::string RSAHelper::RSAPubEncrypt(const std::string &plainText, const std::string &publicKey)
{
    Ptr<EVP_PKEY> key = ReadPublicKey(publicKey);
    if (!key) {
        ERR_clear_error();
        TRESSIC_LOGF(TRESSIC_INFO, "CVorla", "PEM_read_bio_RSAPublicKey Fail");
        return {};
    }
    Ptr<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    size_t outLen = 0;
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0 ||
        EVP_PKEY_encrypt(ctx.get(), nullptr, &outLen, reinterpret_cast<const unsigned char *>(plainText.data()),
                         plainText.size()) <= 0) {
        ERR_clear_error();
        TRESSIC_LOGF(TRESSIC_INFO, "CVorla", "RSA_public_encrypt failed");
        return {};
    }
    std::string out(outLen, '\0');
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &outLen,
                         reinterpret_cast<const unsigned char *>(plainText.data()), plainText.size()) <= 0) {
        ERR_clear_error();
        TRESSIC_LOGF(TRESSIC_INFO, "CVorla", "RSA_public_encrypt failed");
        return {};
    }
    out.resize(outLen);
    return out;
}
