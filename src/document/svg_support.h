#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "document/attributes/attr_key.h"
#include "document/attributes/attr_value.h"
#include "document/cursor_shape.h"
#include "foundation/singleton.h"
#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"
#include "url/url.h"

namespace torvi {

class DocumentRendering;
class DocumentParts;
class HtmlElement;
class LogicalDocument;
class PaintDevice;
class SvgDocumentManager;
class SvgImage;
struct HtmlAttrEntry;
enum class DomEventType : uint8_t;

/// What SVG keeps for a laid-out document; the document owns it and the SVG engine that made it deletes it.
using SvgDocumentManagerPtr = std::unique_ptr<SvgDocumentManager, void (*)(SvgDocumentManager*)>;

/// SVG as the element tree, style and layout reach it: the notices that keep a drawing in step with its elements,
/// and what an SVG element answers for its attributes, links, focus, selection and the pointer. The SVG engine is
/// the one implementation, there from the start of the SVG module to its end; without it no element is drawn or
/// handled as SVG. Callers check that the element lies in SVG first.
class SvgSupport : public Singleton<SvgSupport> {
 public:
  // Notices from the element tree and the cascade.

  /// An svg start tag or a copied svg element: an outermost one gets the context that its drawing keeps.
  virtual void CreateDocumentContext(HtmlElement& svg, LogicalDocument* document) = 0;
  /// A script has moved an outermost svg into another document: its drawing belongs to that document from now on.
  virtual void MoveToDocument(HtmlElement& svg, LogicalDocument* document) = 0;
  virtual void OnSubtreeChanged(HtmlElement& parent, HtmlElement& child, bool inserted) = 0;
  virtual void OnAttributeChanged(DocumentParts* document, HtmlElement& element, AttrKey key) = 0;
  /// The document's cascade gave the element another style without any attribute of its own changing, as when a
  /// class of an ancestor or a pointer state changed: it is drawn again as if its position had changed.
  virtual void OnElementRestyled(DocumentParts* document, HtmlElement& element) = 0;
  virtual void OnContentChanged(HtmlElement& element) = 0;
  virtual void OnResourceChanged(HtmlElement& element) = 0;
  /// What the HTML inside a foreignObject shows has changed without its layout changing: the drawing shows it again.
  virtual void OnForeignContentChanged(HtmlElement& foreign_object) = 0;
  virtual void OnElementParsed(HtmlElement& element) = 0;
  /// An event reached `element` and, bubbling, the elements it lies in up to `last` (all of them without one).
  virtual void OnEventDispatched(DomEventType type, HtmlElement& element, const HtmlElement* last) = 0;
  /// What SVG keeps for a document that is laid out: its pictures' repaints and the work that waits for them.
  virtual SvgDocumentManagerPtr CreateDocumentManager(DocumentParts* document) = 0;

  // What an SVG element answers.

  /// The stored form of an SVG attribute or of xlink:href; of kind None when there is nothing to store.
  virtual AttrValue ParseAttribute(HtmlElement& element, DocumentParts* document, AttrKey key, WideView text) = 0;
  /// The text that the style reads for a presentation attribute: the value that SVG's grammar made of it (as
  /// animation sets it, where it does), printed so that the style's grammar reads the same value back; nothing when
  /// SVG's grammar refuses the attribute's text, which then gives the element no value.
  virtual std::optional<WideString> GetPresentationText(const HtmlElement& element, const HtmlAttrEntry& attribute) = 0;
  virtual WideView GetClassName(const HtmlElement& element) = 0;
  virtual Url GetHrefUrl(const HtmlElement& element) = 0;
  /// The window a link opens in: "_blank" for xlink:show="new", else its target, "_self" when none is named.
  virtual WideString GetLinkTarget(const HtmlElement& link) = 0;
  /// A link to an animation element of its own document begins the animation; true when it did.
  virtual bool FollowLinkInDocument(const HtmlElement& link) = 0;
  /// The text of the element's title child.
  virtual WideString GetTitle(const HtmlElement& element) = 0;
  virtual std::optional<CursorShape> GetCursor(const HtmlElement& element) = 0;
  /// The element that an element of a use's instance stands for; any other element is itself.
  virtual HtmlElement& ResolveInstance(HtmlElement& element) = 0;
  virtual bool IsFocusable(DocumentParts* document, const HtmlElement& element) = 0;
  /// The elements of the SVG document whose outermost svg is `svg` that can take the focus, in document order, with
  /// where each is drawn in document coordinates; those not drawn are left out.
  virtual std::vector<std::pair<HtmlElement*, Rect>> GetFocusableElements(DocumentParts* document,
                                                                          HtmlElement& svg) = 0;
  /// Frames the area where an SVG element that has the focus is drawn, in the device's document units, or with
  /// `paint` false has that area drawn again. False for an element not drawn, for text, which its caret and
  /// selection show, and in a document whose root's focusHighlight is "none".
  virtual bool PaintFocusHighlight(PaintDevice& device, const HtmlElement& element, bool paint) = 0;
  /// In document coordinates; nothing for an element that is not drawn.
  virtual std::optional<Rect> GetElementRect(const HtmlElement& element) = 0;
  /// The element of an inline SVG at a point of its box; the root itself where nothing is drawn.
  virtual HtmlElement& FindElementAtPoint(DocumentParts& document, HtmlElement& svg, Point point) = 0;
  /// Shows the view that a fragment of a stand-alone SVG document names.
  virtual void NavigateToFragment(HtmlElement& svg, WideView fragment) = 0;

  /// The size in CSS pixels that the HTML inside a foreignObject is laid out in: the element's width and height in
  /// its user units, rounded up.
  virtual Size GetForeignObjectSize(HtmlElement& foreign_object) = 0;
  /// Where a point of the HTML inside a foreignObject, in the CSS pixels of its layout, lies in the document that
  /// holds the drawing, as the drawing last showed it; nothing before it was shown.
  virtual std::optional<Point> MapForeignContentPoint(const HtmlElement& foreign_object, Point point) = 0;
  /// The rectangle round the area where the drawing last showed a rectangle of that HTML, in the same coordinates.
  virtual std::optional<Rect> MapForeignContentRect(const HtmlElement& foreign_object, const Rect& rect) = 0;
  /// The other way: the point of that HTML that the drawing last showed at a point of the document; nothing before it
  /// was shown, or where the drawing flattens it to a line.
  virtual std::optional<Point> MapDocumentPointToForeignContent(const HtmlElement& foreign_object, Point point) = 0;

  // Drawings and their text.

  /// The drawing that an outermost svg element holds; null when there is none.
  virtual SvgImage* GetSvgImage(HtmlElement& root) = 0;
  /// The drawing that content showing a frame (object, embed, iframe) shows, when the frame's document is SVG; null
  /// otherwise.
  virtual SvgImage* GetEmbeddedSvgImage(const DocumentRendering& document, const HtmlElement& content) = 0;
  /// Whether SVG text of the document is selected.
  virtual bool HasSelection(const LogicalDocument& document) = 0;
  /// The selected SVG text of the document, as it is shown; empty when there is none.
  virtual WideString GetSelectedText(const LogicalDocument& document) = 0;

 protected:
  SvgSupport() = default;
  ~SvgSupport() = default;
};

}  // namespace torvi
