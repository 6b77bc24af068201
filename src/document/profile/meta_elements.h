#pragma once

#include <optional>

#include "foundation/strings/wide_string.h"

namespace torvi {

class DocumentProfile;
class HtmlElement;

/// Only a META that the parser meets can name the charset or add links.
enum class MetaOrigin { Parser, Script };

/// Acts on a META. False when it names another charset than the document is being decoded with.
bool HandleMeta(HtmlElement& meta, DocumentProfile& profile, MetaOrigin origin);

/// The content of a refresh instruction, such as "5; url='next.html'".
struct RefreshContent {
  int seconds;
  WideView address;
};
std::optional<RefreshContent> ParseRefreshContent(WideView content);

}  // namespace torvi
