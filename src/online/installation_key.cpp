/*
 * Keeps the installation's Ed25519 signing key as a file holding the hex of its 32-byte seed,
 * writing a new file only when none exists and otherwise accepting it only if it holds exactly one
 * valid seed line. The key pair is rebuilt from the seed on each load, and the seed and secret are
 * zeroed after use, on move and on destruction. Signing puts a context before the text and returns
 * the detached signature as lower-case hex.
 */
#include "online/installation_key.h"

#include <sodium.h>

#include <stdexcept>

#include "online/score_protocol.h"
#include "platform/files.h"
#include "platform/game_folders.h"

namespace {

// The class's fixed 64- and 32-byte arrays match libsodium's key sizes only while these hold.
static_assert(crypto_sign_SECRETKEYBYTES == 64 && crypto_sign_PUBLICKEYBYTES == 32 &&
              crypto_sign_SEEDBYTES == 32);

// The file holds the 32-byte seed the pair is made from, as one line of 64
// hexadecimal digits: a file with anything else is no key.
constexpr std::size_t SeedDigits = 2 * crypto_sign_SEEDBYTES;

std::string hexOf(const unsigned char* bytes, std::size_t size) {
  // sodium_bin2hex writes a terminating NUL, so the string is one longer and that NUL is popped:
  // 32 bytes give 65 characters, then 64.
  std::string hex(2 * size + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

// Wipes a text that held the secret before its memory is given back.
struct Wiped {
  std::string text;
  ~Wiped() { sodium_memzero(text.data(), text.size()); }
};

}  // namespace

std::optional<TInstallationKey> TInstallationKey::loadOrCreate(const std::filesystem::path& file) {
  if (sodium_init() < 0)
    return std::nullopt;
  std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
  const auto wipeSeed = [&seed] { sodium_memzero(seed.data(), seed.size()); };
  // Reading stops after 128 characters, twice the 64 digits a key line holds.
  platform::FileRead read = platform::readFileAtMost(file, 2 * SeedDigits);
  // Moving the text into Wiped zeroes it on every return path below.
  const Wiped stored{std::move(read.text)};
  if (read.outcome == platform::ReadOutcome::Missing) {
    randombytes_buf(seed.data(), seed.size());
    // hexOf leaves room for one more character: the line end does not move
    // the secret to new memory, leaving a copy behind.
    Wiped text{hexOf(seed.data(), seed.size())};
    text.text.push_back('\n');
    try {
      platform::makePlayerFolder(file.parent_path());
      platform::writeFileAtomically(
          file, text.text,
          std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    } catch (const std::runtime_error&) {
      wipeSeed();
      return std::nullopt;
    }
  } else {
    std::string_view line = stored.text;
    if (!line.empty() && line.back() == '\n')
      line.remove_suffix(1);
    std::size_t length = 0;
    // Accepted only when the read succeeded, exactly 64 digits remain after one optional newline,
    // and decoding fills all 32 bytes; anything else wipes the seed and gives no key, and the file
    // is left as it is.
    if (read.outcome != platform::ReadOutcome::Read || line.size() != SeedDigits ||
        sodium_hex2bin(seed.data(), seed.size(), line.data(), line.size(), nullptr, &length,
                       nullptr) != 0 ||
        length != seed.size()) {
      wipeSeed();
      return std::nullopt;
    }
  }
  TInstallationKey key;
  crypto_sign_seed_keypair(key.public_.data(), key.secret_.data(), seed.data());
  wipeSeed();
  return key;
}

TInstallationKey::TInstallationKey(TInstallationKey&& other) noexcept
    : secret_(other.secret_), public_(other.public_) {
  // The moved-from object keeps no secret, so its destructor zeroes an already zeroed array.
  sodium_memzero(other.secret_.data(), other.secret_.size());
}

TInstallationKey::~TInstallationKey() {
  sodium_memzero(secret_.data(), secret_.size());
}

std::string TInstallationKey::publicKeyHex() const {
  return hexOf(public_.data(), public_.size());
}

std::string TInstallationKey::signatureHex(std::string_view record) const {
  return signatureHex(ScoreSignatureContext, record);
}

std::string TInstallationKey::signatureHex(std::string_view context,
                                           std::string_view signedText) const {
  // Context and text are signed as one concatenated message, so the signature covers both.
  std::string message(context);
  message.append(signedText);
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  crypto_sign_detached(signature.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       secret_.data());
  return hexOf(signature.data(), signature.size());
}

std::string TInstallationKey::submissionParameters(std::string_view record) const {
  return "&" + std::string(PublicKeyParameter) + "=" + publicKeyHex() + "&" +
         std::string(SignatureParameter) + "=" + signatureHex(record);
}
