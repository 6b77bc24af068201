/*
 * Makes a random secret, seals it under a key derived from the password and opens it again when
 * the password is entered. Create and Unlock both end in HoldSecret, which seals the secret anew
 * under a random key kept in memory; KeyFor opens it from there to derive a key for one purpose.
 * ForgetIfIdle runs after a use, a release and a change of mode, and applies the mode unless a
 * hold is counted.
 */
#include "security/stores/master_password.h"

#include "foundation/services/random.h"
#include "prefs/collections/network_prefs.h"
#include "security/crypto/sealed_secret.h"

namespace torvi {
namespace {

constexpr size_t kSaltLength = 16;
constexpr size_t kMinimumSaltLength = 8;
constexpr size_t kSecretLength = 112;
/// The sealed secret of a check is never shorter than this.
constexpr size_t kMinimumCheckLength = 128;
/// Slows down guessing from a stolen store (RFC 8018 §4.2).
constexpr int kPasswordIterations = 100000;
constexpr std::string_view kCheckPurpose = "master password";
constexpr std::string_view kMemoryPurpose = "unlocked master secret";
constexpr int64_t kSecondsPerMinute = 60;
/// The "Password Lifetime" setting's own default, for when the settings are not there.
constexpr int kDefaultLifetimeMinutes = 5;

ByteVector PasswordKey(WideView password, ByteView salt) {
  NarrowString text = ToUtf8(password);
  ByteVector key = DeriveKeyFromPassword(text, salt, kPasswordIterations);
  Wipe(text);
  return key;
}

// Read at each check, so a changed setting also applies to a secret that is already unlocked. Five
// minutes give 300 seconds.
int64_t LifetimeSeconds() {
  const int minutes =
      NetworkPrefs::TryGet() ? NetworkPrefs::Get().Integer(NetworkPref::PasswordLifetime) : kDefaultLifetimeMinutes;
  return static_cast<int64_t>(minutes) * kSecondsPerMinute;
}

}  // namespace

bool MasterPassword::Check::IsComplete() const {
  return salt.size() >= kMinimumSaltLength && sealed_secret.size() >= kMinimumCheckLength;
}

void MasterPassword::SetStoredCheck(Check check) {
  // The held secret belongs to the old check and must not outlive it.
  Forget();
  check_ = std::move(check);
}

bool MasterPassword::Create(WideView password, int64_t now) {
  Check check{.salt = ByteVector(kSaltLength)};
  ByteVector secret(kSecretLength);
  RandomBytes(check.salt);
  RandomBytes(secret);
  ByteVector key = PasswordKey(password, check.salt);
  if (!key.empty()) check.sealed_secret = SealSecret(key, secret, kCheckPurpose);
  Wipe(key);
  // A failed derivation or sealing leaves the sealed secret too short. The earlier check and a
  // secret already held then stay as they were.
  const bool made = check.IsComplete();
  if (made) {
    check_ = std::move(check);
    HoldSecret(secret, now);
  }
  Wipe(secret);
  return made;
}

bool MasterPassword::Unlock(WideView password, int64_t now) {
  if (!IsSet()) return false;
  ByteVector key = PasswordKey(password, check_.salt);
  // The password is not compared with anything: a wrong one gives another key, and OpenSecret then
  // returns nothing.
  std::optional<ByteVector> secret = key.empty() ? std::nullopt : OpenSecret(key, check_.sealed_secret, kCheckPurpose);
  Wipe(key);
  if (!secret) return false;
  HoldSecret(*secret, now);
  Wipe(*secret);
  // Sealing for memory can fail too, so the answer comes from the state and not from the password
  // alone.
  return IsUnlocked();
}

void MasterPassword::HoldSecret(ByteView secret, int64_t now) {
  Forget();
  memory_key_.resize(kSealKeyLength);
  RandomBytes(memory_key_);
  held_secret_ = SealSecret(memory_key_, secret, kMemoryPurpose);
  unlock_time_ = held_secret_.empty() ? 0 : now;
}

std::optional<ByteVector> MasterPassword::HeldSecret() const {
  if (held_secret_.empty()) return std::nullopt;
  return OpenSecret(memory_key_, held_secret_, kMemoryPurpose);
}

std::optional<ByteVector> MasterPassword::KeyFor(std::string_view purpose, int64_t now) {
  std::optional<ByteVector> secret = HeldSecret();
  if (!secret) {
    Forget();
    return std::nullopt;
  }
  // The key is derived before ForgetIfIdle, which may drop the held secret; the key returned is
  // unaffected.
  ByteVector key = DeriveSubkey(*secret, purpose);
  Wipe(*secret);
  ForgetIfIdle(now);
  if (key.empty()) return std::nullopt;
  return key;
}

void MasterPassword::Release(int64_t now) {
  if (holds_ > 0) --holds_;
  ForgetIfIdle(now);
}

void MasterPassword::ForgetIfIdle(int64_t now) {
  if (holds_ > 0 || !IsUnlocked()) return;
  switch (mode_) {
    case PasswordMode::Keep: return;
    case PasswordMode::ForgetAfterUse: return Forget();
    case PasswordMode::ForgetAfterLifetime:
      // Counted from the unlocking, not from the last use: unlocked at 1000 with 300 seconds, the
      // secret goes at the first check from 1300 on.
      if (unlock_time_ + LifetimeSeconds() <= now) Forget();
      return;
  }
}

void MasterPassword::Forget() {
  Wipe(memory_key_);
  memory_key_.clear();
  Wipe(held_secret_);
  held_secret_.clear();
  unlock_time_ = 0;
}

void MasterPassword::SetMode(PasswordMode mode, int64_t now) {
  mode_ = mode;
  ForgetIfIdle(now);
}

}  // namespace torvi
