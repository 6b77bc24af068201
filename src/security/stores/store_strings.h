// The texts of the master password's questions and of the certificate stores.
#pragma once

#include "prefs/language/string_id.h"

namespace torvi {

inline constexpr StringId kStringMasterPasswordTitle{0xE8306464};
inline constexpr StringId kStringEnterMasterPassword{0xF7697FB9};
inline constexpr StringId kStringWrongMasterPassword{0xC735DF5E};
inline constexpr StringId kStringChooseMasterPassword{0x70D3DA1F};
inline constexpr StringId kStringRepeatMasterPassword{0x1DE9EA66};
inline constexpr StringId kStringMasterPasswordsDiffer{0x01EAF614};
inline constexpr StringId kStringImportCertificateTitle{0x17346B45};
inline constexpr StringId kStringPkcs12Password{0xE935B870};

}  // namespace torvi
