/*
 * Turns a password into encrypted bytes and back, and supplies the key text used for it. Unlocking
 * fills the working key, either with a copy of the default key or with hex text made from the
 * master secret's key. Each record remembers which of the two keys its bytes were made under, and
 * decryption picks the key by that flag, so bytes and flag must change together. Plain text exists
 * only in local buffers that are wiped after use, except for the text handed to the caller of
 * Decrypt.
 */
#include "forms/vasp/vasp_password_record.h"

#include "forms/vasp/vasp_cipher.h"
#include "foundation/strings/ascii.h"
#include "foundation/time/clock.h"
#include "security/stores/security_options.h"

namespace torvi {

bool VaspKeys::Unlock(bool uses_master_password) {
  // One flag stands for one hold on the master password, so an earlier hold must be released
  // before another is taken.
  Lock();
  if (default_key_.empty()) return false;
  if (uses_master_password) return UnlockWithMasterPassword();
  working_key_ = default_key_;
  unlocked_ = true;
  return true;
}

bool VaspKeys::UnlockWithMasterPassword() {
  SecurityOptions* options = SecurityOptions::TryGet();
  if (!options) return false;
  options->Master().Hold();
  // Set before the unlock attempt, so that Lock on the failure path gives the hold back.
  holds_master_password_ = true;
  std::optional<ByteVector> key;
  if (options->UnlockMasterPassword(nullptr))
    key = options->Master().KeyFor(kPasswordStorePurpose, CurrentTimeSeconds());
  if (!key) {
    Lock();
    return false;
  }
  working_key_ = ToHexText(*key);
  Wipe(*key);
  unlocked_ = true;
  return true;
}

void VaspKeys::Lock() {
  unlocked_ = false;
  Wipe(working_key_);
  if (!holds_master_password_) return;
  holds_master_password_ = false;
  // Forgotten now or later, as the security options say.
  if (SecurityOptions* options = SecurityOptions::TryGet()) options->Master().Release(CurrentTimeSeconds());
}

VaspPasswordRecord& VaspPasswordRecord::operator=(const VaspPasswordRecord& other) {
  if (this == &other) return *this;
  Wipe(bytes_);
  bytes_ = other.bytes_;
  under_working_key_ = other.under_working_key_;
  return *this;
}

Status VaspPasswordRecord::Encrypt(WideView password, const VaspKeys& keys) {
  const bool working = keys.IsUnlocked();
  ByteVector plain = ToUtf16LeBytes(password, false);
  std::optional<ByteVector> encrypted;
  if (!plain.empty()) encrypted = SecurityEncrypt(plain, working ? keys.WorkingKey() : keys.DefaultKey());
  Wipe(plain);
  // Checked before the old bytes are touched, so a failure leaves the record as it was. An empty
  // password passes without a cipher result and leaves the record empty.
  if (!password.empty() && (!encrypted || encrypted->size() > kMaxBytes)) return STATUS_NO_MEMORY;
  Wipe(bytes_);
  if (encrypted) bytes_ = std::move(*encrypted);
  under_working_key_ = working;
  return STATUS_OK;
}

std::optional<WideString> VaspPasswordRecord::Decrypt(const VaspKeys& keys) const {
  if (bytes_.empty()) return WideString();
  const std::string_view key = under_working_key_ ? keys.WorkingKey() : keys.DefaultKey();
  std::optional<ByteVector> plain = SecurityDecrypt(bytes_, key);
  if (!plain) return std::nullopt;
  WideString text = FromUtf16LeBytes(*plain);
  Wipe(*plain);
  return text;
}

Status VaspPasswordRecord::ToWorkingKey(const VaspKeys& keys) {
  if (under_working_key_) return STATUS_OK;
  // Without a working key, Encrypt would fall back to the default key.
  if (keys.WorkingKey().empty()) return STATUS_ERROR;
  if (keys.WorkingKey() == keys.DefaultKey()) {
    under_working_key_ = true;
    return STATUS_OK;
  }
  // The flag is still false here, so this reads with the default key; Encrypt then uses the
  // working key and sets the flag.
  std::optional<WideString> plain = Decrypt(keys);
  if (!plain) return STATUS_NO_MEMORY;
  const Status status = Encrypt(*plain, keys);
  Wipe(*plain);
  return status;
}

Status VaspPasswordRecord::Reencrypt(std::string_view from_key, std::string_view to_key) {
  if (bytes_.empty()) {
    under_working_key_ = true;
    return STATUS_OK;
  }
  std::optional<ByteVector> plain = SecurityDecrypt(bytes_, from_key);
  if (!plain) return STATUS_NO_MEMORY;
  // A non-empty record that decrypts to nothing counts as a failure, and its old bytes stay.
  std::optional<ByteVector> encrypted = plain->empty() ? std::nullopt : SecurityEncrypt(*plain, to_key);
  Wipe(*plain);
  if (!encrypted || encrypted->size() > kMaxBytes) return STATUS_NO_MEMORY;
  Wipe(bytes_);
  bytes_ = std::move(*encrypted);
  under_working_key_ = true;
  return STATUS_OK;
}

void VaspPasswordRecord::SetBytes(ByteView bytes) {
  Wipe(bytes_);
  bytes_.assign(bytes.begin(), bytes.end());
  under_working_key_ = true;
}

ByteVector ToUtf16LeBytes(WideView text, bool with_terminator) {
  ByteVector bytes;
  bytes.reserve((text.size() + 1) * 2);
  for (const char16_t unit : text) {
    // Low byte first: 0x20AC becomes AC 20.
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  if (with_terminator) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

NarrowString ToHexText(ByteView bytes) {
  NarrowString text;
  for (const uint8_t byte : bytes) text += {LowerHexDigit(byte >> 4), LowerHexDigit(byte)};
  return text;
}

WideString FromUtf16LeBytes(ByteView bytes) {
  WideString text;
  // Three bytes 41 00 42 give one unit, 0x0041, because the second pair is incomplete.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

}  // namespace torvi
