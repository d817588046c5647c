// The program's RSA key pair and the decryption of values the page encrypted
// with its public half: 1024-bit keys, PKCS#1 v1.5 padding (what the page
// speaks), over OpenSSL 3 EVP.
#pragma once

#include <string>

class RSAHelper {
public:
    // privateKey: PKCS#1 PEM text with its marker lines. publicKey: the base64
    // body of the SubjectPublicKeyInfo PEM text without its marker lines, inner
    // line breaks kept. False, outputs untouched, on failure.
    static bool GenerateRSAKey(std::string &publicKey, std::string &privateKey);
    // Decrypts one block (exactly the key's size) with a PEM private key; the
    // plain text up to its first zero byte, or empty on any failure.
    static std::string RSAPriDecrypt(const std::string &cipherText, const std::string &privateKey);
    // Encrypts with a public key given as PEM (PKCS#1 "RSA PUBLIC KEY" or
    // SubjectPublicKeyInfo) or as the bare body GenerateRSAKey hands out.
    // The whole cipher block, or empty on failure.
    static std::string RSAPubEncrypt(const std::string &plainText, const std::string &publicKey);

    static constexpr int kKeyBits = 1024;
};
