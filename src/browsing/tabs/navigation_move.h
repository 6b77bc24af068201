#pragma once

#include <optional>
#include <vector>

#include "layout/navigation/candidate_search.h"

namespace torvi {

class FrameElement;
class FramesDocument;

/// The choices of one move of the highlight.
struct NavigationRequest {
  NavigationDirection direction = NavigationDirection::Down;
  /// Where to start in place of the highlight, in the active document.
  std::optional<Point> from{};
  /// Whether a view scrolls when it shows nothing to move to, and by how much of its size.
  bool may_scroll = true;
  int scroll_percent = 50;
};

/// Works out one move of the highlight: searches the scrolling box or document that the highlight is in, scrolls that
/// when nothing is there, and goes on outwards, entering the frames and scrolling boxes that it meets.
class NavigationMove {
 public:
  /// A document, or one scrolling box of it.
  struct Scope {
    FramesDocument* document = nullptr;
    HtmlElement* container = nullptr;
  };
  /// Where the move ended. Without an element, the scope has scrolled.
  struct Result {
    Scope scope;
    HtmlElement* element = nullptr;
    Rect rect{};
  };

  NavigationMove(const NavigationRequest& request, NavigationFilter filter) : request_(request), filter_(filter) {}

  /// `start` is the highlighted element, or null. Nothing when there is nowhere to go.
  std::optional<Result> Run(FramesDocument& document, HtmlElement* start);

  /// The rectangle that the highlight has around an element, or around the shape of an area.
  static std::optional<Rect> GetTargetRect(FramesDocument& document, const HtmlElement& element);
  /// What the user sees of a scope.
  static Rect GetVisibleRect(const Scope& scope);

 private:
  /// Without `from`, the search starts at the edge.
  std::optional<Result> Search(const Scope& scope, std::optional<Rect> from);
  std::optional<Result> Enter(FramesDocument& document);
  /// `from` is in the frameset's coordinates; `left` is the frame that the move comes from, or null.
  std::optional<Result> CrossFrameset(FramesDocument& frameset, const FrameElement* left, const Rect& from);
  std::optional<Result> Scroll(const Scope& scope) const;
  bool IsCutOffAhead(const FramesDocument& document) const;

  const NavigationRequest request_;
  const NavigationFilter filter_;
  std::vector<const HtmlElement*> passed_;
};

}  // namespace torvi
