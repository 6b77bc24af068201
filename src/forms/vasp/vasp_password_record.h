#pragma once

#include <optional>
#include <string_view>

#include "foundation/bytes.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// The keys of the password manager. Passwords are readable only between `Unlock` and `Lock`; under master-password
/// protection there is no working key, so nothing unlocks and nothing is stored or filled in.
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

  /// Relocks first when unlocked already.
  bool Unlock(bool uses_master_password);
  /// Harmless when locked.
  void Lock();
  bool IsUnlocked() const { return unlocked_; }

  std::string_view DefaultKey() const { return default_key_; }
  /// Empty while locked.
  std::string_view WorkingKey() const { return working_key_; }

 private:
  NarrowString default_key_;
  NarrowString working_key_;
  bool unlocked_ = false;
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

  bool IsEmpty() const { return bytes_.empty(); }
  ByteView Bytes() const { return bytes_; }
  /// From the store file, where records are kept under the working key.
  void SetBytes(ByteView bytes);
  bool IsUnderWorkingKey() const { return under_working_key_; }

 private:
  ByteVector bytes_;
  bool under_working_key_ = true;
};

/// UTF-16LE code units, with a terminating zero unit if asked for.
ByteVector ToUtf16LeBytes(WideView text, bool with_terminator);
/// Up to the first zero unit; an odd last byte is dropped.
WideString FromUtf16LeBytes(ByteView bytes);

}  // namespace torvi
