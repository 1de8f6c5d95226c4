#pragma once
// The installation's own key pair (Ed25519), which makes a player's name
// theirs on the score server: the server binds a name to the first key that
// sends a score under it and refuses the name from any other. The private
// half lives in a file of its own beside the settings, readable only by its
// owner; it is never shown, logged or sent. Only the public key and
// signatures leave the game.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view InstallationKeyFileName = "Installation.key";

class TInstallationKey {
 public:
  // The key of the file, made and written first when there is no file. None
  // when the file is there but holds no key or cannot be read, or a new one
  // cannot be written: a file that is there is never written over (the
  // player may bring back a good one), and scores go without a key.
  static std::optional<TInstallationKey> loadOrCreate(const std::filesystem::path& file);

  TInstallationKey(TInstallationKey&& other) noexcept;
  TInstallationKey& operator=(TInstallationKey&&) = delete;
  TInstallationKey(const TInstallationKey&) = delete;
  TInstallationKey& operator=(const TInstallationKey&) = delete;
  // The private key is wiped from memory.
  ~TInstallationKey();

  // Lower-case hexadecimal, as the submission carries it.
  std::string publicKeyHex() const;
  // The signature of the score record's exact bytes (after the protocol's
  // context), in lower-case hexadecimal.
  std::string signatureHex(std::string_view record) const;
  // The signature of `message` after `context`, in lower-case hexadecimal.
  std::string signatureHex(std::string_view context, std::string_view message) const;
  // "&pub=...&sig=..." for the record, to follow the submission's inf.
  std::string submissionParameters(std::string_view record) const;

 private:
  TInstallationKey() = default;

  std::array<unsigned char, 64> secret_{};
  std::array<unsigned char, 32> public_{};
};
