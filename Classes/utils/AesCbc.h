// AesCbc.h - AES-CBC over OpenSSL's EVP interface, with the data-file padding and unpadding rules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace crypto::aes {

// Pads with PKCS#7 (1 to 16 bytes of their own count) and encrypts from `iv`.
std::string encrypt(std::string_view plain, const unsigned char* key, int keyBits, const unsigned char* iv);

// Decrypts from `iv` and drops the last p bytes when the last byte p is less than the length; otherwise
// keeps everything. Data whose length is not a whole number of blocks is damaged and gives "".
std::string decrypt(std::string_view cipher, const unsigned char* key, int keyBits, const unsigned char* iv);

namespace detail {

constexpr std::size_t kBlockSize = 16;

// In-place CBC over `size` bytes (a multiple of 16). Replaceable; false when the cipher refused.
using CbcFunction = bool (*)(unsigned char* data, std::size_t size, const unsigned char* key, int keyBits,
                             const unsigned char* iv);
extern CbcFunction cbc_encrypt;
extern CbcFunction cbc_decrypt;

// The unpadded length of decrypted data by the file layer's rule: p = last byte; p < size drops p
// bytes, anything else leaves nothing.
std::size_t unpaddedSizeOrEmpty(const unsigned char* data, std::size_t size);
// The text routines' rule: p < size drops p bytes, anything else keeps all.
std::size_t unpaddedSizeOrAll(const unsigned char* data, std::size_t size);

}  // namespace detail
}  // namespace crypto::aes
