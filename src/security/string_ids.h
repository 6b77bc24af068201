/*
 * Gives compile-time names to the ids of the texts shown for certificate warnings and for secure
 * connections that failed. It holds ids only, no wording, and being inline constants they can be
 * included in many source files without clashing.
 */
#pragma once

#include "prefs/language/string_id.h"

namespace torvi {

// Certificate warnings: one line for each problem the user is asked about.
inline constexpr StringId kStringNameMismatch{0xDAB09FF1};
inline constexpr StringId kStringIssuerNotTrusted{0x7D6E23DB};
inline constexpr StringId kStringIssuerUnknown{0x88DBA7B7};
inline constexpr StringId kStringCertificateNotYetValid{0xB4B4BAF5};
// Separate from kStringCertificateExpiredAlert in the failure group: the two ids differ, so the
// warning and the failure can be worded differently.
inline constexpr StringId kStringCertificateExpired{0xF2D39AAA};
inline constexpr StringId kStringInvalidAuthority{0x2D5AB23A};
inline constexpr StringId kStringNoEncryption{0x2236D2CE};
inline constexpr StringId kStringWeakProtection{0x00EF7AF9};

// Why a secure connection failed.
inline constexpr StringId kStringServerAlertHeading{0xFE827464};
// The counterpart of kStringServerAlertHeading, with its own id so that the two kinds of failure
// can be headed differently.
inline constexpr StringId kStringLocalFailureHeading{0xBF32EEBE};
inline constexpr StringId kStringProtocolError{0xC5299C78};
inline constexpr StringId kStringHandshakeFailure{0xDBB2B1FC};
inline constexpr StringId kStringBadCertificate{0xDDD40B1F};
inline constexpr StringId kStringUnsupportedCertificate{0x7B03E061};
inline constexpr StringId kStringCertificateRevoked{0x366674E8};
inline constexpr StringId kStringCertificateExpiredAlert{0x7993A389};
inline constexpr StringId kStringCertificateUnknown{0x318C1248};
inline constexpr StringId kStringUnknownCa{0xA72A0AE0};
inline constexpr StringId kStringAccessDenied{0x88816A50};
inline constexpr StringId kStringProtocolVersion{0x5E173B5B};
inline constexpr StringId kStringInsufficientSecurity{0x52E8D2AB};
inline constexpr StringId kStringInternalError{0xDC53451D};
inline constexpr StringId kStringCertificateSignatureFailed{0x322F2E16};
inline constexpr StringId kStringOcspFailed{0x822024A2};
inline constexpr StringId kStringNoVersionEnabled{0xF0137675};
inline constexpr StringId kStringSecureConnectionFailed{0xB58E7D96};
// Stands at the end of the failure group, although its name ties it to the warnings above.
inline constexpr StringId kStringCertificateWarningTitle{0x4A8C19E2};

}  // namespace torvi
