#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "document/dom_event_type.h"
#include "document/page_interaction.h"
#include "foundation/containers/flags.h"
#include "foundation/containers/weak.h"
#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"
#include "prefs/input/pointer_event.h"

namespace torvi {

class DocumentEvents;
class DocumentRendering;
class DocumentParts;
class HtmlElement;
class PaintDevice;
class ReplacedContent;
class SearchMatches;
class TextSearchRecord;
class TextSelection;
class Url;
struct HitTestResult;
struct LinkTarget;
struct TextRange;
struct TextSearchOptions;
enum class PseudoClassChange : uint32_t;

/// What HtmlDocument::NextFocusableElement steps through.
enum class FocusCycle { Links, Headings, Elements };

/// The user's interaction with a laid-out page: focus, highlight, hover, selection and search matches. It paints the
/// page and turns pointer actions into events. The view's size and position are its FramesDocument's.
///
/// Weak pointers to it go null when its document takes it away, as an event's default action may do.
class HtmlDocument final : public WeakTarget, public PageInteraction {
 public:
  /// `rendering` is `parts` itself, as painting sees it.
  HtmlDocument(DocumentParts& parts, DocumentRendering& rendering);
  HtmlDocument(const HtmlDocument&) = delete;
  HtmlDocument& operator=(const HtmlDocument&) = delete;
  ~HtmlDocument();

  DocumentParts& GetDocumentParts() const { return parts_; }
  DocumentEvents& GetEvents() const { return events_; }

  // Life cycle.

  void SetShown(bool shown);
  /// Drops the interaction state.
  void Free();
  /// The first time, prefills logins and starts the background sound. The frame's load ends after this.
  void OnLoadFinished();
  /// The page is shown again from history.
  void OnLoaded();
  void OnLoadStopped();
  void StyleChanged();
  void PlayBackgroundSound();

  // Size and painting.

  int GetDocumentWidth() const;
  int GetDocumentHeight() const;
  int GetNegativeOverflow() const;
  /// Paints `rect`, in document coordinates. False when layout has not come far enough.
  bool Display(const Rect& rect, PaintDevice& device);
  /// Repaints the blinking text.
  void Blink();
  /// Counts what layout found that stays put when the view scrolls, so that a scroll must repaint everything.
  void NoteFixedContent() { has_fixed_content_ = true; }
  void ClearFixedContent() override { has_fixed_content_ = false; }
  bool HasFixedContent() const override { return has_fixed_content_; }

  // Focus and highlight.

  HtmlElement* GetCurrentElement() const override { return current_element_; }
  HtmlElement* GetHighlightedElement() const override { return highlighted_element_; }
  HtmlElement* GetHighlightedArea() const { return highlighted_area_; }
  HtmlElement* GetHighlightBoxElement() const override { return highlight_box_element_; }
  HtmlElement* GetTargetElement() const { return target_element_; }
  void SetCurrentElement(HtmlElement* element, bool clear_selection) override;
  void ClearCurrentElement() { current_element_ = nullptr; }
  void SetHighlightedElement(HtmlElement* element, bool drop_current = false) override;
  bool FocusElement(HtmlElement* element, FocusOptions options = {}) override;
  bool HighlightElement(HtmlElement* element, FocusOptions options = {}) override;
  void ClearHighlight(HighlightClearing clearing = {}) override;
  void ShowHighlightBox(HtmlElement& element);
  /// Draws the highlight, or without `paint` invalidates it.
  void RepaintHighlight(bool paint);
  /// Null means the highlighted element. False when there was nothing to activate.
  bool ActivateElement(HtmlElement* element, KeyModifiers modifiers = {});
  bool NextFocusableElement(FocusCycle cycle, bool forward);
  bool NextTabElement(bool forward);
  void ClearDefaultButton() override;
  /// The scrolling box that directional navigation is inside, even while nothing in it is highlighted.
  HtmlElement* GetNavigationContainer() const { return navigation_container_; }
  void SetNavigationContainer(HtmlElement* element) { navigation_container_ = Remember(element); }
  /// The first image, from `start` on, that uses `map`.
  static HtmlElement* FindMapUser(const HtmlElement& map, HtmlElement* start);

  // Links.

  LinkTarget GetLinkAtPoint(Point position);
  LinkTarget GetCurrentLink();
  /// Makes the element that a fragment names the :target and scrolls to it.
  void SetTargetElement(WideView fragment);

  // The pointer.

  PointerResult MouseAction(DomEventType type, const PointerEvent& event);
  /// The default action of a dispatched pointer event has run.
  void MouseEventDone() override;
  void RecheckHover();
  void RefreshHover();
  HtmlElement* ElementFromPoint(Point position);
  HtmlElement* GetHoverElement() const override { return hovered_element_; }
  HtmlElement* GetActiveElement() const override { return active_element_; }
  void SetHoverElement(HtmlElement* element, bool restyle = true) override;
  void RestoreHoverElement(HtmlElement* element) { hovered_element_ = Remember(element); }
  void SetActiveElement(HtmlElement* element) override;
  HtmlElement* GetCapturedFormElement() const override { return captured_form_element_; }
  void SetCapturedFormElement(HtmlElement* element) override { captured_form_element_ = Remember(element); }
  void SetLastPointerPosition(Point position) { last_pointer_position_ = position; }
  /// A plug-in or control that holds the pointer is offered its actions wherever they are, until it lets go or
  /// leaves one of them to the page. Content must take its hold back before it goes.
  void SetPointerCapture(ReplacedContent* content) { pointer_capture_ = content; }
  void ReleasePointerCapture(const ReplacedContent* content) {
    if (pointer_capture_ == content) pointer_capture_ = nullptr;
  }

  // Scrolling.

  void ScrollToElement(HtmlElement& element, ScrollAlign align = ScrollAlign::CenterIfHidden) override;
  bool ScrollToRect(const Rect& rect, ScrollAlign align, HtmlElement* element) override;

  // Selection and search.

  TextSelection* GetTextSelection() const { return selection_.get(); }
  bool HasSelectionStarted() const override { return selection_ != nullptr; }
  std::optional<std::pair<SelectionPoint, SelectionPoint>> GetSelectedRange() const override;
  void StartSelectionAtPoint(Point position);
  void ExtendSelectionToPoint(Point position);
  void ExpandSelection(int unit) override;
  /// The first point is where the selection begins, the second where it ends, which may come first.
  void SetSelection(const SelectionPoint& anchor, const SelectionPoint& focus) override;
  /// Selects the element or the whole page; without `select`, clears and tells whether there was anything to clear.
  bool SelectAllOrElement(bool select, HtmlElement* element = nullptr) override;
  bool HasSelection() const override;
  WideString GetSelectedText() const override;
  std::optional<Rect> GetSelectionBounds() const override;
  void ClearSelection(SelectionClearing clearing = {}) override;
  HtmlElement* GetSelectionFormElement() const {
    return selection_form_element_ ? selection_form_element_ : current_element_;
  }
  void SetSelectionFormElement(HtmlElement* element) override { selection_form_element_ = Remember(element); }
  /// Selects the next occurrence, scrolls to it and gives its rectangle.
  std::optional<Rect> FindText(WideView text, const TextSearchOptions& options, bool advance);
  bool FindAllMatches(const TextSearchRecord& search);
  bool FindNextMatch(TextSearchRecord& search) override;
  void ClearSearchMatches();
  const SearchMatches* GetSearchMatches() const { return matches_.get(); }

  // Notices from the element tree.

  /// Drops every reference to an element that leaves the tree.
  void ElementRemoved(HtmlElement& element) override;
  /// Moves the ends of the selections out of the element.
  void OnElementRemoved(HtmlElement& element) override;
  void OnElementLayoutRemoved(HtmlElement& element);

 private:
  /// A pointer action that waits until scripts have dealt with the ones before it.
  struct QueuedAction {
    DomEventType type;
    PointerEvent event;
  };

  /// Marks an element that a member is about to point to, so that ElementRemoved hears of it.
  static HtmlElement* Remember(HtmlElement* element);
  void Restyle(HtmlElement* element, Flags<PseudoClassChange> pseudo_classes);

  void HighlightArea(HtmlElement& area);
  /// True when the control's widget has taken the focus, which then reports that itself.
  bool HighlightControl(HtmlElement& control, FocusOptions options);
  void HighlightOther(HtmlElement& element);
  bool FocusControl(HtmlElement& control, FocusOptions options);

  PointerResult RunMouseAction(DomEventType type, PointerEvent event);
  HtmlElement* FindPointerTarget(const HitTestResult& hit, const PointerEvent& event);
  void MovePointerTo(HtmlElement* target, const PointerEvent& event, bool moved);
  /// False when the event's default action has taken this object away.
  bool Dispatch(DomEventType type, HtmlElement& target, const PointerEvent& event, HtmlElement* related,
                HtmlElement* map_image);

  void Select(const TextRange& range);
  void FollowSelection(HtmlElement* found);
  Rect RevealMatch(const TextRange& match);

  DocumentParts& parts_;
  DocumentRendering& rendering_;
  DocumentEvents& events_;
  std::unique_ptr<TextSelection> selection_;
  /// The last occurrence that FindText found, where the next search goes on.
  std::unique_ptr<TextSelection> search_selection_;
  std::unique_ptr<SearchMatches> matches_;
  /// Nearly always empty, so a list: it costs nothing then.
  std::list<QueuedAction> queued_actions_;
  HtmlElement* current_element_ = nullptr;
  HtmlElement* highlighted_element_ = nullptr;
  HtmlElement* highlighted_area_ = nullptr;
  HtmlElement* highlight_box_element_ = nullptr;
  HtmlElement* target_element_ = nullptr;
  HtmlElement* hovered_element_ = nullptr;
  HtmlElement* hovered_map_image_ = nullptr;
  HtmlElement* active_element_ = nullptr;
  HtmlElement* navigation_container_ = nullptr;
  HtmlElement* selection_form_element_ = nullptr;
  HtmlElement* captured_form_element_ = nullptr;
  ReplacedContent* pointer_capture_ = nullptr;
  Point last_pointer_position_{};
  /// Pointer events whose default actions have not run yet.
  int pending_pointer_events_ = 0;
  bool replaying_ = false;
  bool has_fixed_content_ = false;
  bool shown_ = false;
  bool load_finished_ = false;
};

}  // namespace torvi
