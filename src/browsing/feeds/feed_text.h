// Small text routines of the feed parser.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

struct FeedAuthor;

/// An author text split at its e-mail address: "Ann <ann@x.test>" gives "<ann@x.test>" and "Ann ". Without "@" the
/// whole text is the rest and there is no address; an empty text gives neither.
struct AuthorParts {
  std::optional<WideString> email;
  std::optional<WideString> rest;
};
AuthorParts SplitAuthorText(WideView text);
/// Takes the address and, without its tags, the name of an author text.
void FillAuthor(FeedAuthor& author, WideView text);

/// The text without its tags; an unfinished tag at the end stays, with "<" as "&lt;".
WideString StripMarkupTags(WideView text);
/// Whether a text holds a known HTML start tag or a character reference.
bool LooksLikeMarkup(WideView text);
/// The bytes of a base64 text, none when not all of it is base64.
std::optional<std::vector<uint8_t>> DecodeBase64Content(WideView text);
/// `address` resolved against `base`; none when either gives no address.
std::optional<WideString> ResolveFeedAddress(WideView address, WideView base);
/// Replaces each occurrence, searching on after each replacement.
void WideStringReplaceAll(WideString& text, WideView find, WideView replacement);
/// Text as markup: "&", "<" and ">" as references.
WideString EscapeFeedText(WideView text);
/// An attribute value within double quotes: "&", "<" and '"' as references.
WideString EscapeFeedAttribute(WideView value);

}  // namespace torvi
