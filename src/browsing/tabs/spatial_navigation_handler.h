#pragma once

#include "browsing/tabs/navigation_move.h"

namespace torvi {

class HtmlDocument;
class Tab;
struct InputAction;

/// What the highlighted element is. The embedder sees these numbers.
enum class ElementKind : uint32_t {
  Link = 1,
  HasHandler = 2,
  FormControl = 4,
  Image = 0x80,
  Select = 0x400,
  TextArea = 0x800,
  TextField = 0x1000,
  Password = 0x2000,
  Checkbox = 0x4000,
  Radio = 0x8000,
  Submit = 0x10000,
  Reset = 0x20000,
  File = 0x40000,
  Button = 0x200000,
};

/// Moves the highlight of a window between its links and controls, by direction. It keeps no pointer into a page:
/// each move starts from the window's active frame and the highlight there.
class SpatialNavigationHandler {
 public:
  explicit SpatialNavigationHandler(Tab& window) : window_(window) {}

  /// Takes the four "Navigate" actions.
  bool OnInputAction(InputAction& action);
  /// True when the highlight moved or something scrolled.
  bool Navigate(const NavigationRequest& request);
  void SetFilter(NavigationFilter filter) { filter_ = filter; }
  NavigationFilter GetFilter() const { return filter_; }

  /// Gives the keys to the text field or list that has the highlight, and takes them back.
  bool EnterFormControl();
  bool LeaveFormControl();

  FramesDocument* GetCurrentDocument() const;
  /// The highlighted area, else the highlighted element, else the focused one.
  HtmlElement* GetCurrentElement() const;
  Flags<ElementKind> GetCurrentElementKind() const;
  void ClearHighlight();

 private:
  void HighlightCandidate(HtmlDocument& page, HtmlElement& element);
  void ReportEdge(NavigationDirection direction) const;

  Tab& window_;
  NavigationFilter filter_ = NavigationTarget::Default;
};

}  // namespace torvi
