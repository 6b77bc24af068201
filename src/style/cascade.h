#pragma once

#include <cstdint>

#include "document/media_type.h"
#include "foundation/containers/flags.h"

namespace torvi {

class DocumentProfile;
class HtmlElement;

/// What a change of style or of an attribute asks of layout.
enum class StyleChange : uint8_t {
  Repaint = 1,
  Relayout = 2,
  /// The element needs new properties and a new box, and so does all inside it.
  NewProperties = 4,
  /// An inherited value changed: the subtree is laid out again too.
  Subtree = 8,
  /// Fonts or spacing changed: the subtree's words are cut and measured again.
  RecheckBoxes = 0x40,
};

using StyleChanges = Flags<StyleChange>;

/// Matches the document's sheets, the element's attributes and its style attribute against it, stores the outcome as
/// its cascade cache, marks it styled and sets its selector flags. Tells what differs from the previous outcome.
/// Ancestors whose class or id changed must have been cascaded first. Cascading the root element notices a changed
/// view size, layout mode or preference.
StyleChanges CascadeElement(HtmlElement& element, DocumentProfile& profile, MediaType media_type);

}  // namespace torvi
