#pragma once

#include <optional>
#include <string_view>

#include "foundation/bytes.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// The keys of the password manager. Passwords are readable only between `Unlock` and `Lock`. Without
/// master-password protection the working key is the data folder's key; with it, a key of the master secret, which
/// the user unlocks with the master password and which is held until `Lock`.
class VaspKeys {
 public:
  /// `default_key` stays the same from run to run for stored texts to stay readable.
  explicit VaspKeys(NarrowString default_key) : default_key_(std::move(default_key)) {}
  VaspKeys(const VaspKeys&) = delete;
  VaspKeys& operator=(const VaspKeys&) = delete;
  ~VaspKeys() {
    Lock();
    Wipe(default_key_);
  }

  /// Relocks first when unlocked already. Under master-password protection the user is asked for the master
  /// password while it is locked; false when it is not given.
  bool Unlock(bool uses_master_password);
  /// Harmless when locked.
  void Lock();
  bool IsUnlocked() const { return unlocked_; }

  std::string_view DefaultKey() const { return default_key_; }
  /// Empty while locked.
  std::string_view WorkingKey() const { return working_key_; }

 private:
  bool UnlockWithMasterPassword();

  NarrowString default_key_;
  NarrowString working_key_;
  bool unlocked_ = false;
  /// The master password is held while the keys are unlocked with it.
  bool holds_master_password_ = false;
};

/// Locks the keys again when it goes.
class VaspUnlockScope {
 public:
  VaspUnlockScope(VaspKeys& keys, bool uses_master_password)
      : keys_(keys), unlocked_(keys.Unlock(uses_master_password)) {}
  VaspUnlockScope(const VaspUnlockScope&) = delete;
  VaspUnlockScope& operator=(const VaspUnlockScope&) = delete;
  ~VaspUnlockScope() { keys_.Lock(); }
  explicit operator bool() const { return unlocked_; }

 private:
  VaspKeys& keys_;
  bool unlocked_;
};

/// A password, only ever held encrypted. Its bytes are wiped when it changes or goes.
class VaspPasswordRecord {
 public:
  /// The largest record that the store file can hold.
  static constexpr size_t kMaxBytes = 0xFFFF;

  VaspPasswordRecord() = default;
  VaspPasswordRecord(const VaspPasswordRecord& other) = default;
  VaspPasswordRecord& operator=(const VaspPasswordRecord& other);
  ~VaspPasswordRecord() { Wipe(bytes_); }

  /// Under the working key when the keys are unlocked, else under the default key. STATUS_NO_MEMORY when the text
  /// cannot be encrypted or is too long for a record.
  Status Encrypt(WideView password, const VaspKeys& keys);
  /// Nothing when it cannot be read; an empty record reads as the empty text.
  std::optional<WideString> Decrypt(const VaspKeys& keys) const;
  /// Brings a record made under the default key under the working key.
  Status ToWorkingKey(const VaspKeys& keys);
  /// Decrypts with one key text and encrypts with the other; the record is then under the working key.
  Status Reencrypt(std::string_view from_key, std::string_view to_key);

  bool IsEmpty() const { return bytes_.empty(); }
  ByteView Bytes() const { return bytes_; }
  /// From the store file, where records are kept under the working key.
  void SetBytes(ByteView bytes);

 private:
  ByteVector bytes_;
  bool under_working_key_ = true;
};

/// UTF-16LE code units, with a terminating zero unit if asked for.
ByteVector ToUtf16LeBytes(WideView text, bool with_terminator);
/// Up to the first zero unit; an odd last byte is dropped.
WideString FromUtf16LeBytes(ByteView bytes);
/// Two lower-case hexadecimal digits a byte: how a key becomes a key text.
NarrowString ToHexText(ByteView bytes);

}  // namespace torvi
