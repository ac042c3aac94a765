// AesCbc.cpp - the software block routines on OpenSSL EVP with its padding off; padding is ours.
#include "utils/AesCbc.h"

#include <openssl/evp.h>

#include <memory>

namespace crypto::aes {
namespace detail {
namespace {

// Encrypts and decrypts byte strings with AES in CBC mode. encrypt pads a copy of its input and
// decrypt strips the padding from its own; between these steps the copy is transformed in place,
// through the cbc_encrypt and cbc_decrypt pointers. Both pointers start at software routines that
// share runCbc, which takes whole blocks only.
const EVP_CIPHER* cipherFor(int keyBits) {
  switch (keyBits) {
    case 128:
      return EVP_aes_128_cbc();
    case 192:
      return EVP_aes_192_cbc();
    case 256:
      return EVP_aes_256_cbc();
    default:
      return nullptr;
  }
}

bool runCbc(bool encrypting, unsigned char* data, std::size_t size, const unsigned char* key, int keyBits,
            const unsigned char* iv) {
  if (size % kBlockSize != 0 || key == nullptr || iv == nullptr) return false;
  // Empty data succeeds before the key size is looked at, so a wrong keyBits goes unreported here.
  if (size == 0) return true;
  const EVP_CIPHER* cipher = cipherFor(keyBits);
  if (cipher == nullptr) return false;
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      EVP_CIPHER_CTX_free);
  if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key, iv, encrypting ? 1 : 0) != 1) return false;
  // Without padding the output is exactly as long as the input. With it, encryption would write an
  // extra block past the end of data, and decryption would hold back the last block.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  // EVP takes int lengths; feed large data in slices of whole blocks.
  constexpr std::size_t kSlice = std::size_t{1} << 30;
  for (std::size_t done = 0; done < size;) {
    // A slice of 2^30 bytes fits an int and is a multiple of 16: 2.5 GiB goes as 1, 1 and 0.5 GiB.
    // The context carries the chaining from slice to slice, so the result is the same as in one
    // call.
    const std::size_t n = size - done < kSlice ? size - done : kSlice;
    int outLen = 0;
    if (EVP_CipherUpdate(ctx.get(), data + done, &outLen, data + done, static_cast<int>(n)) != 1 ||
        static_cast<std::size_t>(outLen) != n) {
      return false;
    }
    done += n;
  }
  int tail = 0;
  // With whole blocks nothing is left over, so this writes no bytes at data + size.
  return EVP_CipherFinal_ex(ctx.get(), data + size, &tail) == 1 && tail == 0;
}

bool softwareEncrypt(unsigned char* data, std::size_t size, const unsigned char* key, int keyBits,
                     const unsigned char* iv) {
  return runCbc(true, data, size, key, keyBits, iv);
}

bool softwareDecrypt(unsigned char* data, std::size_t size, const unsigned char* key, int keyBits,
                     const unsigned char* iv) {
  return runCbc(false, data, size, key, keyBits, iv);
}

}  // namespace

// A replacement must work in place, keep the size unchanged and return false on failure, as the
// callers below rely on it.
CbcFunction cbc_encrypt = softwareEncrypt;
CbcFunction cbc_decrypt = softwareDecrypt;

// Differs from unpaddedSizeOrAll only when the last byte is not below the size: for 32 bytes
// ending in 200 this gives 0, the other 32. Ending in 5, both give 27.
std::size_t unpaddedSizeOrEmpty(const unsigned char* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t p = data[size - 1];
  return p < size ? size - p : 0;
}

std::size_t unpaddedSizeOrAll(const unsigned char* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t p = data[size - 1];
  return p < size ? size - p : size;
}

}  // namespace detail

std::string encrypt(std::string_view plain, const unsigned char* key, int keyBits, const unsigned char* iv) {
  // k runs from 1 to 16: 20 bytes get 12 more, and 16 bytes get a full block of 16. So the last
  // byte is always a padding count that decrypt can read.
  const std::size_t k = detail::kBlockSize - plain.size() % detail::kBlockSize;
  std::string out(plain);
  out.append(k, static_cast<char>(k));
  // Success gives at least one block, so an empty result means failure.
  if (!detail::cbc_encrypt(reinterpret_cast<unsigned char*>(out.data()), out.size(), key, keyBits, iv))
    return "";
  return out;
}

std::string decrypt(std::string_view cipher, const unsigned char* key, int keyBits, const unsigned char* iv) {
  if (cipher.empty() || cipher.size() % detail::kBlockSize != 0) return "";
  std::string out(cipher);
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  if (!detail::cbc_decrypt(bytes, out.size(), key, keyBits, iv)) return "";
  out.resize(detail::unpaddedSizeOrAll(bytes, out.size()));
  return out;
}

}  // namespace crypto::aes
