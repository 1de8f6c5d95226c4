#include "record_signature.h"

#include <sodium.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "online/score_protocol.h"

namespace scoreserver {

namespace {

// Exactly `bytes` bytes in lower-case hexadecimal, one spelling for each key.
bool fromHex(std::string_view hex, unsigned char* out, std::size_t bytes) {
  if (hex.size() != 2 * bytes)
    return false;
  for (std::size_t i = 0; i < bytes; ++i) {
    int value = 0;
    for (const char c : hex.substr(2 * i, 2)) {
      int digit = -1;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      if (digit < 0)
        return false;
      value = value * 16 + digit;
    }
    out[i] = static_cast<unsigned char>(value);
  }
  return true;
}

}  // namespace

Checked<std::string> signingKey(std::optional<std::string_view> publicKey,
                                std::optional<std::string_view> signature, std::string_view record,
                                std::string_view context) {
  if (!publicKey && !signature)
    return std::string();
  if (!publicKey || !signature) {
    return Rejection{400, std::string(publicKey ? SignatureParameter : PublicKeyParameter) +
                              " is missing: a key and its signature come together"};
  }
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key{};
  if (!fromHex(*publicKey, key.data(), key.size())) {
    return Rejection{400, std::string(PublicKeyParameter) + " is not " +
                              std::to_string(2 * key.size()) + " lower-case hexadecimal digits"};
  }
  std::array<unsigned char, crypto_sign_BYTES> bytes{};
  if (!fromHex(*signature, bytes.data(), bytes.size())) {
    return Rejection{400, std::string(SignatureParameter) + " is not " +
                              std::to_string(2 * bytes.size()) + " lower-case hexadecimal digits"};
  }
  if (sodium_init() < 0)
    throw std::runtime_error("libsodium cannot be started");
  std::string message(context);
  message.append(record);
  if (crypto_sign_verify_detached(bytes.data(),
                                  reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size(), key.data()) != 0) {
    return Rejection{
        403, "the signature does not match the record and " + std::string(PublicKeyParameter)};
  }
  return std::string(*publicKey);
}

}  // namespace scoreserver
