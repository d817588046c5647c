/*
 * Wraps OpenSSL's EVP interfaces to give objstore SHA-256 digests of strings and files,
 * HMAC-SHA256 and HMAC-SHA1 over byte strings, and lowercase-hex and Base64 text encodings. The
 * in-memory digest and HMAC helpers return raw bytes and throw std::runtime_error when OpenSSL
 * cannot supply or run the algorithm. The file digest instead reports every failure as an empty
 * string. Each call fetches its algorithm afresh from the default library context and frees it
 * before returning, so no OpenSSL state outlives a call.
 */
#include "objstore/Crypto.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace objstore {
namespace {

std::string Digest(const char *name, const std::string &data)
{
    // Sized for the largest digest OpenSSL supports; len receives the actual size, 32 bytes for
    // SHA256.
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // Fetched by name from the default library context and freed right after hashing, before the
    // result is checked.
    EVP_MD *md = EVP_MD_fetch(nullptr, name, nullptr);
    if (!md)
        throw std::runtime_error("digest unavailable");
    int ok = EVP_Digest(data.data(), data.size(), out, &len, md, nullptr);
    EVP_MD_free(md);
    if (!ok)
        throw std::runtime_error("digest failed");
    return std::string(reinterpret_cast<char *>(out), len);
}

std::string Hmac(const char *digest, const std::string &key, const std::string &data)
{
    EVP_MAC *mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (!mac)
        throw std::runtime_error("HMAC unavailable");
    EVP_MAC_CTX *ctx = EVP_MAC_CTX_new(mac);
    // Names the digest the HMAC uses; OpenSSL takes a non-const pointer here, and a size of 0
    // makes it measure the string itself.
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char *>(digest), 0),
                           OSSL_PARAM_construct_end()};
    unsigned char out[EVP_MAX_MD_SIZE];
    size_t len = 0;
    // A null ctx short-circuits the chain, so every OpenSSL failure reaches the single throw below
    // after both objects are freed.
    bool ok = ctx && EVP_MAC_init(ctx, reinterpret_cast<const unsigned char *>(key.data()), key.size(), params) == 1 &&
              EVP_MAC_update(ctx, reinterpret_cast<const unsigned char *>(data.data()), data.size()) == 1 &&
              EVP_MAC_final(ctx, out, &len, sizeof out) == 1;
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
    if (!ok)
        throw std::runtime_error("HMAC failed");
    return std::string(reinterpret_cast<char *>(out), len);
}

} // namespace

std::string Sha256(const std::string &data)
{
    return Digest("SHA256", data);
}

std::string Sha256Hex(const std::string &data)
{
    return HexEncode(Sha256(data));
}

std::string Sha256FileHex(const std::string &path)
{
    // Unlike Sha256, nothing here throws: an unopenable file, a read error or a digest failure
    // each yield an empty string.
    std::unique_ptr<FILE, int (*)(FILE *)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f)
        return std::string();
    EVP_MD *md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    bool ok = md && ctx && EVP_DigestInit_ex(ctx, md, nullptr) == 1;
    char buf[65536];
    size_t n;
    // Reads 64 KiB at a time so any file size hashes in constant memory; fread returning 0 ends
    // the loop at end of file or on error, which ferror then tells apart.
    while (ok && (n = std::fread(buf, 1, sizeof buf, f.get())) > 0)
        ok = EVP_DigestUpdate(ctx, buf, n) == 1;
    ok = ok && !std::ferror(f.get());
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    ok = ok && EVP_DigestFinal_ex(ctx, out, &len) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_MD_free(md);
    return ok ? HexEncode(std::string(reinterpret_cast<char *>(out), len)) : std::string();
}

std::string HmacSha256(const std::string &key, const std::string &data)
{
    return Hmac("SHA256", key, data);
}

std::string HmacSha1(const std::string &key, const std::string &data)
{
    return Hmac("SHA1", key, data);
}

std::string HexEncode(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        // For example, byte 0xA7 gives 'a' then '7', so the output is always twice the input
        // length.
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::string Base64Encode(const std::string &bytes)
{
    // EVP_EncodeBlock writes 4 characters per 3-byte group plus a terminating NUL: 5 input bytes
    // need 4*((5+2)/3) = 8 characters and 9 bytes of room.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(&out[0]),
                            reinterpret_cast<const unsigned char *>(bytes.data()), static_cast<int>(bytes.size()));
    // Trimming to the returned count drops that NUL; a negative return leaves an empty string.
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

} // namespace objstore
