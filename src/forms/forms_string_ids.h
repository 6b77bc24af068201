#pragma once

#include "prefs/language/string_id.h"

namespace torvi {

// The messages of form validation; "%1" stands for the value, "%2" for the limit that it breaks.
inline constexpr StringId kStringValidationCustom{0x80F73A5F};
inline constexpr StringId kStringValidationFileMissing{0x2A1AFF30};
inline constexpr StringId kStringValidationUrl{0xABF18E83};
inline constexpr StringId kStringValidationEmail{0x6D6AD038};
inline constexpr StringId kStringValidationNumber{0x305A7F19};
inline constexpr StringId kStringValidationType{0xABF18649};
inline constexpr StringId kStringValidationTooFewFiles{0xB7C5239F};
inline constexpr StringId kStringValidationUnderflow{0x50EAAFF4};
inline constexpr StringId kStringValidationTooManyFiles{0x18AD0852};
inline constexpr StringId kStringValidationOverflow{0x728BEB52};
inline constexpr StringId kStringValidationNumberStep{0x4D8A7BA2};
inline constexpr StringId kStringValidationStep{0x80DF0BB7};
inline constexpr StringId kStringValidationFileTooLong{0xEE59BAFA};
inline constexpr StringId kStringValidationTooLong{0x53766DF3};
inline constexpr StringId kStringValidationPattern{0x66B61445};
inline constexpr StringId kStringValidationMissing{0x441DD753};
/// A WML input whose text does not fit its format.
inline constexpr StringId kStringWmlInputFormat{0x2AEA3D0};
/// The labels of buttons that have no value attribute.
inline constexpr StringId kStringSubmitLabel{0x50DEE934};
inline constexpr StringId kStringResetLabel{0x0A1AB5A3};
inline constexpr StringId kStringAddLabel{0x65673F2A};
inline constexpr StringId kStringRemoveLabel{0x572C64CF};
inline constexpr StringId kStringMoveUpLabel{0x468CADFC};
inline constexpr StringId kStringMoveDownLabel{0x79AA62AF};

}  // namespace torvi
