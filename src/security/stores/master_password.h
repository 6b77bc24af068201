#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/bytes.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// How long an entered master password is kept. The values are stored in the options file.
enum class PasswordMode : uint16_t {
  Keep = 0,
  /// Asked again for each use (the default).
  ForgetAfterUse = 1,
  /// Kept for the "Password Lifetime" minutes.
  ForgetAfterLifetime = 2,
};

/// The master password, which guards the keys of the personal certificates and, when the user wants it, the
/// password manager's passwords. What it unlocks is a random secret sealed under a key made from the password, so
/// the password itself is never kept; while unlocked, the secret is held sealed under a key of this run alone.
class MasterPassword {
 public:
  /// What the store keeps: the salt of the password's key, and the secret sealed under that key.
  struct Check {
    ByteVector salt;
    ByteVector sealed_secret;
    /// Shorter ones are damaged and count as none.
    bool IsComplete() const;
  };

  MasterPassword() = default;
  MasterPassword(const MasterPassword&) = delete;
  MasterPassword& operator=(const MasterPassword&) = delete;
  ~MasterPassword() { Forget(); }

  bool IsSet() const { return check_.IsComplete(); }
  const Check& StoredCheck() const { return check_; }
  /// From the store; locks.
  void SetStoredCheck(Check check);

  /// Makes a new secret under `password` and holds it unlocked. What an earlier secret guarded can no longer be
  /// read. False when the crypto library fails.
  bool Create(WideView password, int64_t now);
  /// True when `password` is the master password; the secret is then held as the mode says.
  bool Unlock(WideView password, int64_t now);
  bool IsUnlocked() const { return !held_secret_.empty(); }
  /// A key for one use of the secret; none while locked. The secret is forgotten after the use when the mode says.
  std::optional<ByteVector> KeyFor(std::string_view purpose, int64_t now);

  /// While held, the secret is never forgotten, whatever the mode.
  void Hold() { ++holds_; }
  void Release(int64_t now);
  /// Forgets the secret when nobody holds it and the mode says it is time.
  void ForgetIfIdle(int64_t now);
  void Forget();

  PasswordMode Mode() const { return mode_; }
  void SetMode(PasswordMode mode, int64_t now);

 private:
  void HoldSecret(ByteView secret, int64_t now);
  std::optional<ByteVector> HeldSecret() const;

  Check check_;
  PasswordMode mode_ = PasswordMode::ForgetAfterUse;
  int holds_ = 0;
  int64_t unlock_time_ = 0;
  ByteVector memory_key_;
  ByteVector held_secret_;
};

/// The key and secret purposes: each use of the master secret has a key of its own.
inline constexpr std::string_view kClientKeyPurpose = "personal certificate key";
inline constexpr std::string_view kPasswordStorePurpose = "password manager";

}  // namespace torvi
