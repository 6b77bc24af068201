// White space and length in the texts of a document.
#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

/// Only blanks and control characters; a no-break space is not white space.
bool IsWhiteSpaceText(WideView text);

/// Each run of white space becomes one blank, and the ends are trimmed. A no-break space becomes a blank of its own.
WideString CollapseWhitespace(WideView text);

/// The length of the first piece of a text that is longer than one text node can hold: the piece ends where a line
/// may break if there is such a place, and never inside a character reference or a surrogate pair.
size_t FindTextCut(WideView text);

}  // namespace torvi
