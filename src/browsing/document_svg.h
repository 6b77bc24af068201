#pragma once

#include <cstdint>

#include "foundation/singleton.h"

namespace torvi {

class FramesDocument;
class HtmlElement;
class ImageLoader;
struct DomEventData;
struct InputAction;
enum class DomEventType : uint8_t;

/// SVG as the documents reach it: the events, keys and actions that reach the drawings of a page, the focus moves
/// that an SVG element names, whether a document may run scripts, and the SVG files that style sheets draw. The SVG
/// engine implements it while its module runs; without it a page's drawings hear of nothing.
class DocumentSvg : public Singleton<DocumentSvg> {
 public:
  /// An event has reached the document's scripts, with where the pointer was and the keys held.
  virtual void OnDocumentEvent(FramesDocument& document, const DomEventData& event) = 0;
  /// An event that the document itself raises at an element, such as SVGLoad.
  virtual void OnElementEvent(FramesDocument& document, HtmlElement& target, DomEventType type) = 0;
  /// An access key chose an SVG element: the animations of its drawing that wait for the key begin or end.
  virtual void OnAccessKey(FramesDocument& document, HtmlElement& element, char16_t key) = 0;
  /// The document became the one its frame shows, or stopped being it: its animations go on or pause.
  virtual void OnDocumentShown(FramesDocument& document, bool shown) = 0;
  /// The zoom, pan and animation actions on the document's picture; false for any other action.
  virtual bool OnDocumentAction(FramesDocument& document, const InputAction& action) = 0;
  /// The element that `element`'s navigation attributes send the focus to in a direction in degrees, 0 right and 90
  /// up, among `directions` directions; null where they name none.
  virtual HtmlElement* FindNamedFocusTarget(const HtmlElement& element, int angle, int directions) = 0;
  /// False for a document that a picture shows, or that lies inside one.
  virtual bool MayRunScripts(const FramesDocument& document) = 0;
  /// Once the loader's data are complete and are SVG, draws its image, sized for `document`, which shows it. True
  /// when it did so now.
  virtual bool ServeCssPicture(ImageLoader& loader, const FramesDocument& document) = 0;

 protected:
  DocumentSvg() = default;
  ~DocumentSvg() = default;
};

}  // namespace torvi
