#pragma once

#include <optional>

#include "platform/geometry.h"

namespace torvi {

class DocumentParts;
class HtmlElement;

/// The part of an element's box that is in view, in document coordinates; nothing when none is, or when something is
/// painted over it. A platform window may be put there.
std::optional<Rect> GetUncoveredRect(DocumentParts& frames_doc, const HtmlElement& element);

}  // namespace torvi
