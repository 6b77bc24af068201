// The style and media attributes, which an element keeps parsed as style's objects (style/style_attributes.h). Style
// makes them and reads them; the tree keeps them and asks only what media an element is for.
#pragma once

#include <memory>

#include "document/attributes/attr_value.h"
#include "document/media_type.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class DocumentProfile;
class HtmlElement;

/// The declarations of a style attribute; null when there are none that parse.
std::unique_ptr<AttrObject> ParseStyleAttr(WideView text, DocumentProfile& profile);
/// The queries of a media attribute.
std::unique_ptr<AttrObject> ParseMediaAttr(WideView text);
/// The media that the element's media attribute names, whatever their conditions; none without one.
MediaTypeBits GetMediaAttrTypes(const HtmlElement& element);

}  // namespace torvi
