#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "document/html_element.h"
#include "foundation/containers/flags.h"
#include "platform/geometry.h"
#include "svg/values/svg_geometry.h"
#include "svg/values/svg_timing_entry.h"

namespace torvi {

class SvgDocumentContext;

/// How much of an element changed since it was last painted.
enum class SvgInvalidLevel : uint8_t {
  Unchanged = 0,
  BelowChanged = 1,  ///< An element below it changed: it is an ancestor of what repaints.
  Changed = 2,       ///< The element itself changed: its whole subtree repaints.
};

enum class SvgContextState : uint8_t {
  BoxValid = 0x01,
  ScreenRectValid = 0x02,
  NeedsRestyle = 0x04,
  Filtered = 0x08,           ///< Its screen rectangle is the region that its filter covered.
  Excluded = 0x20,           ///< Conditional processing leaves the element out.
  ExclusionComputed = 0x40,  ///< Excluded holds a computed answer.
};
using SvgContextStates = Flags<SvgContextState>;

/// What the engine learned about one SVG node between walks: its box in user units, the screen rectangle it last
/// covered, and how much of it changed since. It hangs on its node and goes with it.
class SvgElementContext : public ElementAttachment {
 public:
  SvgElementContext() = default;
  ~SvgElementContext() override = default;

  /// The node's context, or null when it has none yet.
  static SvgElementContext* Get(const HtmlElement& node);
  /// Makes the context of the kind that the node's element needs when it has none; null when memory is short.
  static SvgElementContext* GetOrCreate(HtmlElement& node);

  virtual SvgDocumentContext* AsDocumentContext() { return nullptr; }

  /// Raises the level (never lowers it); the box and the screen rectangle are no longer valid.
  virtual void SetInvalidLevel(SvgInvalidLevel level);
  virtual void SetScreenRectValid(bool valid) { state_.Set(SvgContextState::ScreenRectValid, valid); }

  SvgInvalidLevel level() const { return level_; }
  void ClearLevel() { level_ = SvgInvalidLevel::Unchanged; }
  bool HasState(SvgContextState state) const { return state_.Has(state); }
  void SetState(SvgContextState state, bool on = true) { state_.Set(state, on); }

  const SvgBounds& box() const { return box_; }
  bool IsBoxValid() const { return HasState(SvgContextState::BoxValid); }
  void SetBox(const SvgBounds& box) {
    box_ = box;
    SetState(SvgContextState::BoxValid);
  }
  void InvalidateBox() { SetState(SvgContextState::BoxValid, false); }

  const Rect& screen_rect() const { return screen_rect_; }
  bool IsScreenRectValid() const { return HasState(SvgContextState::ScreenRectValid); }
  /// Replaces the rectangle, or unites it with a valid one; the rectangle is valid afterwards.
  void SetScreenRect(const Rect& rect, bool unite = false);

  /// Whether conditional processing (requiredFeatures, requiredExtensions, systemLanguage) leaves `element` out;
  /// computed once until the attributes change.
  bool IsExcluded(const HtmlElement& element);
  void ForgetExclusion() { SetState(SvgContextState::ExclusionComputed, false); }

  /// The begin and end times that scripts gave a timed element, in document time; null before the first.
  struct ScriptTimes {
    SvgTimeList begins;
    SvgTimeList ends;
    /// When a link to the element first began it: following the link again goes back to then.
    std::optional<SvgTime> link_begin;
  };
  ScriptTimes* script_times() const { return script_times_.get(); }
  /// Raises when memory runs out.
  ScriptTimes& GetOrCreateScriptTimes();

  /// For an animation element: the time that the document it shows stands at, from the begin of the element's
  /// interval; none while the element shows nothing.
  const std::optional<SvgTime>& nested_time() const { return nested_time_; }
  void SetNestedTime(std::optional<SvgTime> time) { nested_time_ = time; }

  /// For a foreignObject: the size that its HTML is laid out in, as its last drawing found it; none before that.
  const std::optional<Size>& foreign_content_size() const { return foreign_content_size_; }
  void SetForeignContentSize(Size size) { foreign_content_size_ = size; }
  /// For a foreignObject: from the CSS pixels of its HTML to the view space of its drawing, as last drawn.
  const std::optional<SvgMatrix>& foreign_content_transform() const { return foreign_content_transform_; }
  void SetForeignContentTransform(const SvgMatrix& transform) { foreign_content_transform_ = transform; }
  /// For a foreignObject: whether the element drew itself, outside the copies of uses. Its own drawing then places its
  /// HTML, and a copy only shows it; while it never drew itself, as in a defs, the copies place it.
  bool foreign_content_drawn_itself() const { return foreign_content_drawn_itself_; }
  void SetForeignContentDrawnItself() { foreign_content_drawn_itself_ = true; }

 private:
  std::unique_ptr<ScriptTimes> script_times_;
  std::optional<SvgTime> nested_time_;
  std::optional<Size> foreign_content_size_;
  std::optional<SvgMatrix> foreign_content_transform_;
  bool foreign_content_drawn_itself_ = false;
  SvgBounds box_;
  Rect screen_rect_;
  SvgContextStates state_;
  SvgInvalidLevel level_ = SvgInvalidLevel::Changed;
};

}  // namespace torvi
