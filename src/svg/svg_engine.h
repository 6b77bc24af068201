#pragma once

#include <optional>

#include "display/cursor_shape.h"
#include "document/attributes/attr_key.h"
#include "document/attributes/attr_value.h"
#include "dom/dom_event_type.h"
#include "url/url.h"

namespace torvi {

class FramesDocument;
class HtmlElement;
class LogicalDocument;

/// The only entry into SVG for the rest of the engine.
class SvgEngine {
 public:
  SvgEngine() = delete;

  /// The stored form of an SVG attribute or of xlink:href; of kind None when there is nothing to store.
  static AttrValue ParseAttribute(HtmlElement& element, FramesDocument* document, AttrKey key, WideView text);
  static WideView GetClassName(const HtmlElement& element);
  static Url GetHrefUrl(const HtmlElement& element);
  /// The text of the element's title child.
  static WideString GetTitle(const HtmlElement& element);
  static bool IsFocusable(FramesDocument* document, const HtmlElement& element);
  static std::optional<CursorShape> GetCursor(const HtmlElement& element);
  static bool HasSelection(const LogicalDocument& document);

  // Notices from the element tree.
  static void CreateDocumentContext(HtmlElement& svg, LogicalDocument* document);
  static void OnSubtreeChanged(HtmlElement& parent, HtmlElement& child, bool inserted);
  static void OnAttributeChanged(FramesDocument* document, HtmlElement& element, AttrKey key);
  static void OnContentChanged(FramesDocument* document, HtmlElement& element);
  static void OnResourceChanged(FramesDocument* document, HtmlElement& element);
  static void OnElementParsed(HtmlElement& element);
  static void OnEventDispatched(DomEventType type, HtmlElement& element);

  // Notices from the frames document.
  static void HandleEvent(FramesDocument& document, HtmlElement& target, DomEventType type);
  static void OnDocumentCurrentChanged(FramesDocument& document, bool current);
};

}  // namespace torvi
