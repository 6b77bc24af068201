/*
 * Names the user-visible texts of the security code as compile-time constants, grouped by where
 * they are shown: certificate warnings, connection failures, revocation answers, certificate
 * dialogs, the security-information page and the certificate display. No text is kept here, only
 * the number that identifies it, so a constant can be renamed freely in C++ while a changed number
 * means a different text. Being inline constexpr, the constants can be included from several
 * source files without clashing at link time.
 */
#pragma once

#include "prefs/language/string_id.h"

namespace torvi {

// Certificate warnings: one line for each problem the user is asked about.
inline constexpr StringId kStringNameMismatch{0xDAB09FF1};
inline constexpr StringId kStringIssuerNotTrusted{0x7D6E23DB};
inline constexpr StringId kStringIssuerUnknown{0x88DBA7B7};
// Not yet valid and expired have separate lines here, but the dialogs below have one title and one
// message for validity.
inline constexpr StringId kStringCertificateNotYetValid{0xB4B4BAF5};
inline constexpr StringId kStringCertificateExpired{0xF2D39AAA};
inline constexpr StringId kStringInvalidAuthority{0x2D5AB23A};
// One of the problems that have all three parts: this line, kStringConfiguredWarningTitle and
// kStringConfiguredWarningMessage. kStringNameMismatch is built the same way.
inline constexpr StringId kStringConfiguredWarning{0x402977D6};
inline constexpr StringId kStringNoEncryption{0x2236D2CE};
inline constexpr StringId kStringWeakProtection{0x00EF7AF9};
inline constexpr StringId kStringWeakByChoice{0xB7ECE3F2};
inline constexpr StringId kStringAnonymousKeyExchange{0x757C8F06};
inline constexpr StringId kStringServerKeyTooShort{0x52025529};
inline constexpr StringId kStringProtectionWarningTitle{0xA0211965};

// Why a secure connection failed.
inline constexpr StringId kStringServerAlertHeading{0xFE827464};
// The two headings tell apart who ended the connection: the server with an alert, or this side
// with a failure of its own.
inline constexpr StringId kStringLocalFailureHeading{0xBF32EEBE};
inline constexpr StringId kStringProtocolError{0xC5299C78};
// Not to be confused with kStringHandshakeFailed further down. The alert descriptions have the
// same pair, and SslVersionHandler::MapAlert turns HandshakeFailed into HandshakeFailure for SSL
// 3.0 and TLS.
inline constexpr StringId kStringHandshakeFailure{0xDBB2B1FC};
inline constexpr StringId kStringBadCertificate{0xDDD40B1F};
inline constexpr StringId kStringUnsupportedCertificate{0x7B03E061};
inline constexpr StringId kStringCertificateRevoked{0x366674E8};
// Separate from kStringCertificateExpired, which belongs to the warnings the user is asked about;
// this one explains a connection that has failed.
inline constexpr StringId kStringCertificateExpiredAlert{0x7993A389};
inline constexpr StringId kStringCertificateUnknown{0x318C1248};
inline constexpr StringId kStringUnknownCa{0xA72A0AE0};
inline constexpr StringId kStringAccessDenied{0x88816A50};
inline constexpr StringId kStringExportRestriction{0x09CB0C04};
inline constexpr StringId kStringProtocolVersion{0x5E173B5B};
inline constexpr StringId kStringInsufficientSecurity{0x52E8D2AB};
inline constexpr StringId kStringInternalError{0xDC53451D};
inline constexpr StringId kStringCertificateSignatureFailed{0x322F2E16};
inline constexpr StringId kStringOcspFailed{0x822024A2};

// Why a revocation server's answer was not taken.
inline constexpr StringId kStringOcspMalformedRequest{0x63EBCCAA};
// A responder can refuse with an error status instead of an answer. Such a refusal says nothing
// about the certificate itself, unlike the revocation reasons below.
inline constexpr StringId kStringOcspResponderError{0x4B1B5FF2};
inline constexpr StringId kStringOcspTryLater{0x919360C2};
inline constexpr StringId kStringOcspSignatureRequired{0x9ED8750F};
inline constexpr StringId kStringOcspUnauthorized{0xD181F1AD};
inline constexpr StringId kStringOcspUnknownStatus{0x4CC75022};
inline constexpr StringId kStringOcspAnswerForAnotherRequest{0x34DF0563};
inline constexpr StringId kStringOcspNoCurrentStatus{0x1BC7493B};
// Why a certificate was revoked, as its responder says (RFC 5280 §5.3.1).
inline constexpr StringId kStringRevokedKeyCompromise{0x1495EF81};
// The RFC defines more reasons than have a text here, certificateHold for one, so code that maps a
// reason code to an id must allow for one without a match.
inline constexpr StringId kStringRevokedCaCompromise{0xF073F69C};
inline constexpr StringId kStringRevokedAffiliationChanged{0x00A0BD8A};
inline constexpr StringId kStringRevokedSuperseded{0xC248CC8E};
inline constexpr StringId kStringRevokedCessationOfOperation{0x1AF61B49};
// From here to the end of the group the ids are no longer revocation reasons but general failures
// of a secure connection.
inline constexpr StringId kStringNoVersionEnabled{0xF0137675};
inline constexpr StringId kStringSsl2Refused{0x2B9853C4};
inline constexpr StringId kStringSecureConnectionFailed{0xB58E7D96};
inline constexpr StringId kStringHandshakeFailed{0xE16C742D};
inline constexpr StringId kStringCertificateDataDamaged{0xC624AC3D};
inline constexpr StringId kStringReconnectDeclined{0x40FF2620};
inline constexpr StringId kStringCertificateUnusable{0x5D84CC8F};
inline constexpr StringId kStringSuitesNotLoaded{0x47F4CA61};
inline constexpr StringId kStringNoUsableOptions{0x9EE34095};

// The certificate dialog of each problem: its title, and the message that says what is in doubt.
inline constexpr StringId kStringUnknownIssuerTitle{0x4BCC0784};
inline constexpr StringId kStringUnknownIssuerMessage{0x3C1718F5};
// This message has no title constant of its own, unlike the other messages of the group.
inline constexpr StringId kStringInstallableRootMessage{0x84185323};
inline constexpr StringId kStringValidityTitle{0x9F9D7340};
inline constexpr StringId kStringValidityMessage{0x33E25B19};
inline constexpr StringId kStringConfiguredWarningTitle{0x489E8171};
inline constexpr StringId kStringConfiguredWarningMessage{0x89147BB4};
inline constexpr StringId kStringNameMismatchTitle{0xCB5271A6};
inline constexpr StringId kStringNameMismatchMessage{0x0506D1F7};
/// Before the protocol and the suite of the connection, in the texts of the certificates the user is asked about.
inline constexpr StringId kStringConnectionProtection{0xF3A9998B};

}  // namespace torvi

namespace torvi {

// The security-information page.
inline constexpr StringId kStringSecurityInformation{0xACC6E8D9};
// The protocol of the connection; kStringVersion below belongs to the fields of a certificate, and
// kStringProtocolVersion to the failures.
inline constexpr StringId kStringProtocol{0x46250841};
inline constexpr StringId kStringCertificateName{0x717FD4D7};
inline constexpr StringId kStringIssuedTo{0x43DFCAE1};
inline constexpr StringId kStringIssuedBy{0x43DFC899};
inline constexpr StringId kStringServerCertificate{0xEB1AC977};
inline constexpr StringId kStringValidatedCertificate{0x87AA6EAE};
inline constexpr StringId kStringClientCertificate{0x840CE85F};

// The certificate display.
inline constexpr StringId kStringSubject{0x32604E37};
inline constexpr StringId kStringIssuer{0x2D524D31};
inline constexpr StringId kStringVersion{0x873CB9EF};
inline constexpr StringId kStringSerialNumber{0x6A8935A4};
inline constexpr StringId kStringValidFrom{0x0964248F};
inline constexpr StringId kStringValidUntil{0xC9E9F50E};
inline constexpr StringId kStringFingerprint{0xF4C85CA3};
// The public key's parts have their own ids, apart from those of a private key: kStringModulus and
// kStringPrivateModulus are different texts, as are the two public exponents.
inline constexpr StringId kStringPublicKey{0xA4EE6C6F};
inline constexpr StringId kStringKeyBits{0xD057BB89};
inline constexpr StringId kStringKeyAlgorithm{0x619589BF};
inline constexpr StringId kStringSignature{0xE9DB27E4};
inline constexpr StringId kStringSignatureAlgorithm{0xA575BED2};
inline constexpr StringId kStringExtensions{0xCBE0D018};
inline constexpr StringId kStringCriticalExtension{0xD2D319C6};
inline constexpr StringId kStringModulus{0x94355CC4};
inline constexpr StringId kStringPublicExponent{0x89309A0C};
// The four ids for unknown items let the display label a key algorithm, signature algorithm,
// extension or name attribute it has no name for.
inline constexpr StringId kStringUnknownKeyAlgorithm{0x4D8B60F5};
inline constexpr StringId kStringUnknownSignatureAlgorithm{0x469821C9};
inline constexpr StringId kStringUnknownExtension{0xB9AB4294};
inline constexpr StringId kStringUnknownNameAttribute{0x58708464};
inline constexpr StringId kStringPrivateKey{0x5EA00D2B};
inline constexpr StringId kStringPrivateModulus{0x337CF4E4};
inline constexpr StringId kStringPrivatePublicExponent{0x0746E12B};
inline constexpr StringId kStringPrivateExponent{0x55F9E267};
// The parts of an RSA private key beyond its exponents allow the faster computation modulo each
// prime. With primes 11 and 3 and private exponent 7, exponent 1 is 7 mod 10 = 7, exponent 2 is 7
// mod 2 = 1, and the coefficient is 4, because 3 times 4 is 1 modulo 11.
inline constexpr StringId kStringPrime1{0xE9C00869};
inline constexpr StringId kStringPrime2{0xE9C0086A};
inline constexpr StringId kStringExponent1{0x3ED1FBDD};
inline constexpr StringId kStringExponent2{0x3ED1FBDE};
inline constexpr StringId kStringCoefficient{0x5D351E1A};
inline constexpr StringId kStringDsaPrivateKey{0xB6B966A1};
inline constexpr StringId kStringDsaPublicKey{0xB6B966A2};
// The subprime divides the prime less one, and the base generates a group of that order: with
// prime 23 and subprime 11, base 2 fits, since 2 to the 11th is 1 modulo 23.
inline constexpr StringId kStringDsaPrime{0xB6B96699};
inline constexpr StringId kStringDsaSubprime{0xB6B9669A};
inline constexpr StringId kStringDsaBase{0xB6B96690};
// The Diffie-Hellman ids cover both keys, the prime and the subprime; unlike DSA, there is none
// for the base.
inline constexpr StringId kStringDhPrivateKey{0x331B699E};
inline constexpr StringId kStringDhPublicKey{0x8D2F60A4};
inline constexpr StringId kStringDhPrime{0x2491162D};
inline constexpr StringId kStringDhSubprime{0x24911624};

}  // namespace torvi
