#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "browsing/document_svg.h"
#include "document/attributes/attr_key.h"
#include "document/attributes/attr_value.h"
#include "document/cursor_shape.h"
#include "document/dom_event_type.h"
#include "document/svg_support.h"
#include "foundation/core/engine_module.h"
#include "platform/geometry.h"
#include "prefs/input/keys.h"
#include "svg/render/svg_image_cache.h"
#include "svg/text/svg_font_file.h"
#include "svg/text/svg_glyph_run_cache.h"
#include "svg/values/svg_geometry.h"
#include "svg/values/svg_value.h"
#include "url/url.h"

namespace torvi {

class Bitmap;
class PaintDevice;
class ImageLoader;
struct InputAction;
struct DomEventData;
class DocumentParts;
class DocumentRendering;
class FramesDocument;
class HtmlElement;
class LogicalDocument;
class SvgDocumentContext;
class SvgImage;
class SvgRenderJob;

/// The only entry into SVG for the rest of the engine, and the state that SVG keeps for the whole process: the
/// render jobs of the documents shown. Its module owns it. The element tree, style and layout reach it as their
/// SvgSupport, the documents as their DocumentSvg; the folders of the tier above also call the services below.
class SvgEngine final : public SvgSupport, public DocumentSvg {
 public:
  SvgEngine();
  ~SvgEngine();

  static SvgEngine& Get() { return static_cast<SvgEngine&>(SvgSupport::Get()); }
  /// Null before the SVG module has started and after it has stopped.
  static SvgEngine* TryGet() { return static_cast<SvgEngine*>(SvgSupport::TryGet()); }

  void CreateDocumentContext(HtmlElement& svg, LogicalDocument* document) override;
  void MoveToDocument(HtmlElement& svg, LogicalDocument* document) override;
  void OnSubtreeChanged(HtmlElement& parent, HtmlElement& child, bool inserted) override;
  void OnAttributeChanged(DocumentParts* document, HtmlElement& element, AttrKey key) override;
  void OnElementRestyled(DocumentParts* document, HtmlElement& element) override;
  void OnContentChanged(HtmlElement& element) override;
  void OnResourceChanged(HtmlElement& element) override;
  void OnForeignContentChanged(HtmlElement& foreign_object) override;
  Size GetForeignObjectSize(HtmlElement& foreign_object) override;
  std::optional<Point> MapForeignContentPoint(const HtmlElement& foreign_object, Point point) override;
  std::optional<Rect> MapForeignContentRect(const HtmlElement& foreign_object, const Rect& rect) override;
  std::optional<Point> MapDocumentPointToForeignContent(const HtmlElement& foreign_object, Point point) override;
  void OnElementParsed(HtmlElement& element) override;
  void OnEventDispatched(DomEventType type, HtmlElement& element, const HtmlElement* last) override;
  SvgDocumentManagerPtr CreateDocumentManager(DocumentParts* document) override;

  void OnDocumentEvent(FramesDocument& document, const DomEventData& event) override { HandleEvent(document, event); }
  void OnElementEvent(FramesDocument& document, HtmlElement& target, DomEventType type) override {
    HandleEvent(document, target, type);
  }
  void OnAccessKey(FramesDocument& document, HtmlElement& element, char16_t key) override;
  void OnDocumentShown(FramesDocument& document, bool shown) override { OnDocumentCurrentChanged(document, shown); }
  bool OnDocumentAction(FramesDocument& document, const InputAction& action) override {
    return HandleAction(document, action);
  }
  HtmlElement* FindNamedFocusTarget(const HtmlElement& element, int angle, int directions) override {
    return FindNextFocusable(element, angle, directions);
  }
  bool MayRunScripts(const FramesDocument& document) override { return AllowsScripting(document); }
  bool ServeCssPicture(ImageLoader& loader, const FramesDocument& document) override;

  AttrValue ParseAttribute(HtmlElement& element, DocumentParts* document, AttrKey key, WideView text) override;
  std::optional<WideString> GetPresentationText(const HtmlElement& element, const HtmlAttrEntry& attribute) override;
  /// The text of a presentation attribute as animation has set it; nothing while no animation overrides it.
  std::optional<WideString> GetAnimatedPresentationText(const HtmlAttrEntry& attribute);
  /// Whether style reads presentation attributes as animation shows them (the default) or as the document gives
  /// them; a script's read of a trait's base value turns it off for the time of the read.
  void SetUseAnimatedValues(bool use) { use_animated_values_ = use; }
  WideView GetClassName(const HtmlElement& element) override;
  Url GetHrefUrl(const HtmlElement& element) override;
  WideString GetLinkTarget(const HtmlElement& link) override;
  bool FollowLinkInDocument(const HtmlElement& link) override;
  WideString GetTitle(const HtmlElement& element) override;
  std::optional<CursorShape> GetCursor(const HtmlElement& element) override;
  HtmlElement& ResolveInstance(HtmlElement& element) override;
  bool IsFocusable(DocumentParts* document, const HtmlElement& element) override;
  std::vector<std::pair<HtmlElement*, Rect>> GetFocusableElements(DocumentParts* document, HtmlElement& svg) override;
  bool PaintFocusHighlight(PaintDevice& device, const HtmlElement& element, bool paint) override;
  std::optional<Rect> GetElementRect(const HtmlElement& element) override;
  HtmlElement& FindElementAtPoint(DocumentParts& document, HtmlElement& svg, Point point) override;
  void NavigateToFragment(HtmlElement& svg, WideView fragment) override;
  SvgImage* GetSvgImage(HtmlElement& root) override;
  SvgImage* GetEmbeddedSvgImage(const DocumentRendering& document, const HtmlElement& content) override;
  bool HasSelection(const LogicalDocument& document) override;
  WideString GetSelectedText(const LogicalDocument& document) override;

  /// The value of an attribute's text by its namespace; SVG_STATUS_WRONG_KIND outside SVG and XLink.
  static Status ParseAttributeByNamespace(HtmlElement& element, FramesDocument* document, SvgValueKind kind,
                                          AttrKey key, WideView text, SvgValueRef& out);
  /// The value of an SVG attribute's text, by the kind its table gives. A value whose text did not parse completely
  /// comes back flagged ParseError, with the grammar's status. `element` may be null.
  static Status ParseAttributeValue(HtmlElement* element, FramesDocument* document, SvgValueKind kind, SvgAttr attr,
                                    WideView text, SvgValueRef& out);
  /// Only xlink:href has a value; other XLink attributes answer SVG_STATUS_WRONG_KIND.
  static Status ParseXlinkAttribute(HtmlElement& element, FramesDocument* document, AttrKey key, WideView text,
                                    SvgValueRef& out);
  /// What the access key that an element of a drawing waits for acts on, for a list of the keys: the element's title,
  /// else the title, the desc or the text of the element that it animates. Empty when the drawing says nothing.
  static WideString DescribeAccessKeyTarget(HtmlElement& element);
  /// The element that the element's navigation attributes (nav-right, nav-up and the others) send the focus to in
  /// a direction in degrees, 0 right and 90 up, among `directions` directions; null where they name none.
  static HtmlElement* FindNextFocusable(const HtmlElement& element, int angle, int directions);
  /// False for a document that a picture shows, or that lies inside one: SVG shown as an image runs no script.
  static bool AllowsScripting(const FramesDocument& document);
  /// A rendered picture as a PNG of 8-bit RGBA in one data chunk.
  [[nodiscard]] static Status EncodeBitmapAsPng(const Bitmap& bitmap, std::vector<uint8_t>& png);
  /// An access key was pressed with the element as its target: the animations of its drawing that wait for the key
  /// begin or end. STATUS_ERROR when the element lies in no SVG drawing.
  static Status NotifyTimedElements(FramesDocument& document, HtmlElement& element, char16_t key);

  // Notices from the frames document.
  static void HandleEvent(FramesDocument& document, HtmlElement& target, DomEventType type);
  /// The same with where the pointer was and the keys held: Ctrl and a press zoom in, with Shift too out, and Alt
  /// with a drag pans a picture inside a page.
  static void HandleEvent(FramesDocument& document, const DomEventData& event);
  /// The text-selection part of HandleEvent, which calls it first with every event: a primary press on text without
  /// modifier keys starts a selection at the text position that the last hit test found, a release ends it. True
  /// when the event was the selection's.
  static bool HandleTextSelectionEvent(FramesDocument& document, HtmlElement& target, DomEventType type,
                                       KeyModifiers modifiers = {});
  static void OnDocumentCurrentChanged(FramesDocument& document, bool current);
  /// The SVG zoom, pan and animation actions of the key bindings, on the document's picture; their state for
  /// GetState. False when the action is none of these, or the picture does not allow it.
  static bool HandleAction(FramesDocument& document, const InputAction& action);
  /// The same on one drawing of the document, as its own input context offers them.
  static bool HandleAction(FramesDocument& frames, SvgDocumentContext& document, const InputAction& action);
  /// SVGLoad to the outermost svg elements of the document and to the SVG elements that have an onload handler, in
  /// document order; the animations of each picture start with it.
  static void DispatchSvgLoad(FramesDocument& document);
  /// SVGError to an element whose resource failed to load, when a handler or listener waits for it.
  static void DispatchSvgError(FramesDocument& document, HtmlElement& element);

  // Services of the SVG folder.

  /// The render job of the document at a size and scale: the kept one when they are unchanged, else a new one,
  /// with `changed` set when the size changed. Null when memory is short.
  SvgRenderJob* GetRenderJob(SvgDocumentContext& document, int width, int height, float scale, bool* changed = nullptr);
  SvgRenderJob* FindRenderJob(const SvgDocumentContext& document) const;
  /// A picture is being rendered in slices: what is shown of it is not its last state yet.
  bool IsRenderingInSlices() const { return image_cache_.HasJobBetweenSlices(); }
  /// The element drawn at a point of the document's pixels at its render job's scale; null where nothing is.
  static HtmlElement* HitTestPoint(SvgDocumentContext& document, SvgPoint point);
  void ImageCacheRemove(const SvgDocumentContext& document);
  /// Drops every render job; false when there was none.
  bool FreeCachedData();
  /// The scratch bitmap that pictures are shown through, at least `size`: kept while large enough, else replaced by
  /// one of exactly that size. Null when memory is short, and the old one stays.
  Bitmap* EnsureRenderBitmap(Size size);
  /// The shared bitmap as it is, or null.
  Bitmap* GetRenderBitmap() { return render_bitmap_.get(); }
  /// The outline fonts that text is drawn in when no font of the document applies; loaded on first use.
  SvgFontSet& built_in_fonts() { return built_in_fonts_; }
  SvgGlyphRunCache& glyph_runs() { return glyph_runs_; }
  /// Clears the SVG text selection of the window that shows `frames`, when it has one.
  static void ClearSelection(FramesDocument& frames);
  /// The document is going away: its selection is no longer the current one.
  void ForgetSelection(const SvgDocumentContext& document);

 private:
  SvgImageCache image_cache_;
  std::unique_ptr<Bitmap> render_bitmap_;
  SvgFontSet built_in_fonts_;
  SvgGlyphRunCache glyph_runs_;
  /// The document whose text selection the user made last; there is one at a time.
  SvgDocumentContext* selection_owner_ = nullptr;
  bool use_animated_values_ = true;
};

/// Owns the engine.
class SvgModule final : public EngineModule {
 public:
  SvgModule();
  ~SvgModule() override;
  bool FreeCachedData(bool top_level) override;

 private:
  std::unique_ptr<SvgEngine> engine_;
};

}  // namespace torvi
