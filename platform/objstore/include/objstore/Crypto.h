// Hashes, MACs and encodings that the request signers need, over OpenSSL 3's
// EVP and MAC interfaces.
#pragma once

#include <string>

namespace objstore {

std::string Sha256(const std::string &data);    // raw 32 bytes
std::string Sha256Hex(const std::string &data); // lower-case hex
// SHA-256 of a file's contents in hex; empty when the file cannot be read.
std::string Sha256FileHex(const std::string &path);
std::string HmacSha256(const std::string &key, const std::string &data); // raw
std::string HmacSha1(const std::string &key, const std::string &data);   // raw
std::string HexEncode(const std::string &bytes);
std::string Base64Encode(const std::string &bytes);

} // namespace objstore
