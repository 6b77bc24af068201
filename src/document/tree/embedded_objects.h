// What an OBJECT, EMBED or APPLET shows, and what a plug-in is told about it.
#pragma once

#include <optional>
#include <vector>

#include "document/attributes/attr_objects.h"
#include "document/html_element.h"

namespace torvi {

/// The classid with which an OBJECT asks to be an inline frame.
inline constexpr WideView kInlineFrameClassId = u"urn:torvi:iframe";

/// The element's attributes and its named PARAM elements, in order.
std::vector<PluginArgument> GetPluginArguments(const HtmlElement& element);
/// The address that a PARAM named FILENAME, MOVIE, SRC or URL gives.
std::optional<WideView> FindMovieParam(const HtmlElement& element);

/// The data of an OBJECT or EMBED. An OBJECT may name them in a PARAM, and an EMBED leave them to the OBJECT around it.
Url GetEmbeddedUrl(const HtmlElement& element);
/// The type that the element, or a PARAM of it, declares; empty without one.
NarrowString DeclaredType(const HtmlElement& object);
/// The type that the element declares, else that of the data at `url`; empty while neither is known.
NarrowString GetEmbeddedType(const HtmlElement& element, const Url& url);

/// The element that an OBJECT with the data at `url` behaves as: Img, Embed, Iframe, or Object for its own fallback
/// content. Nothing while more markup or the response is needed to tell.
std::optional<ElementType> ResolveObjectContentType(const HtmlElement& object, const Url& url, bool parsing,
                                                    const DocumentRendering* document);
/// Iframe for an image whose data are SVG, which is shown as a document; else the element's own type.
ElementType ReplacedContentType(const HtmlElement& element, const Url& url);
/// Whether a JavaScript plug-in library takes care of the OBJECT.
bool IsJsPluginObject(const HtmlElement& element, DocumentParts& document);
/// Whether the element's picture is still to come, in whole or in part.
bool ImageLoadPending(const HtmlElement& element);

/// Marks what must be made or laid out anew after the document started or stopped showing images, plug-ins and the
/// other content of OBJECT and EMBED elements.
void EmbeddedContentSettingChanged(HtmlElement& top, DocumentParts& document);

}  // namespace torvi
