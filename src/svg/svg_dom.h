// What scripts reach of SVG: typed trait values, boxes and transforms, the animation clock, and the user's zoom,
// rotation and pan of a document.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "document/attributes/attr_key.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "svg/values/svg_geometry.h"
#include "svg/values/svg_value.h"

namespace torvi {

class HtmlElement;
struct Rect;

/// The kinds of value objects that scripts hold; the numbers are those that the DOM binding passes.
enum class SvgScriptValueKind : int32_t { Matrix = 2, Rect = 7, Point = 10, Path = 24, RgbColor = 25 };

/// Where a trait is read from: the attribute's own value, or what applies now (animation included).
enum class SvgTraitLayer { Base, Presentation };

/// The SVG side of the script binding. Statuses: STATUS_NOT_SUPPORTED for a trait or value that the element or
/// attribute cannot give or take, STATUS_ERROR for text that does not parse; the binding turns them into DOM
/// exceptions or undefined.
class SvgDom {
 public:
  /// A new value of a script kind: the identity matrix, an empty rectangle, point or path, a black colour.
  [[nodiscard]] static Status CreateValue(SvgScriptValueKind kind, SvgValueRef& out);
  /// The script kind of a value made by CreateValue or handed out by a trait getter.
  static std::optional<SvgScriptValueKind> ScriptKindOf(const SvgValue& value);

  // Traits. `key` names the attribute; the element carries it or its lacuna value applies.
  /// Whether style answers the trait, as base and as presentation value: an SVG presentation attribute that
  /// inherits on this element (fill on an animation is the animation's own attribute).
  static bool IsPresentationTrait(const HtmlElement& element, AttrKey key);
  /// What `read` finds in the element's computed style at the layer: with the presentation attributes of the
  /// element and of the SVG elements it lies in as the document gives them, or as animation shows them now. The
  /// styles kept for drawing are left as they were.
  static WideString ReadStyleAt(HtmlElement& element, SvgTraitLayer layer, const std::function<WideString()>& read);
  /// The trait as text. For a presentation trait the binding passes the computed value's text as `style_text`.
  [[nodiscard]] static Status GetTraitText(HtmlElement& element, AttrKey key, SvgTraitLayer layer,
                                           const std::optional<WideString>& style_text, WideString& out);
  [[nodiscard]] static Status GetFloatTrait(HtmlElement& element, AttrKey key, SvgTraitLayer layer,
                                            const std::optional<WideString>& style_text, double& out);
  /// A copy of the trait as a value of `kind`.
  [[nodiscard]] static Status GetValueTrait(HtmlElement& element, AttrKey key, SvgTraitLayer layer,
                                            const std::optional<WideString>& style_text, SvgScriptValueKind kind,
                                            SvgValueRef& out);
  /// Whether `text` is a value of the trait; the binding then stores it as the attribute's text.
  [[nodiscard]] static Status CheckTraitText(HtmlElement& element, AttrKey key, WideView text);
  /// The attribute text that stores a number, or a value object, as the trait.
  [[nodiscard]] static Status TraitTextOfNumber(const HtmlElement& element, AttrKey key, double number,
                                                WideString& out);
  [[nodiscard]] static Status TraitTextOfValue(const HtmlElement& element, AttrKey key, const SvgValue& value,
                                               WideString& out);

  // Geometry, in the element's user space or on the screen of its document (CSS pixels of the document's view).
  /// STATUS_ERROR when the element lies in no SVG document, or the screen box cannot be had.
  [[nodiscard]] static Status GetBBox(HtmlElement& element, bool screen, SvgRect& out);
  /// Where the element was last drawn, in document coordinates; STATUS_ERROR when it is not drawn.
  [[nodiscard]] static Status GetClientRect(const HtmlElement& element, Rect& out);
  /// The transform from the element's user space to the screen.
  [[nodiscard]] static Status GetScreenCTM(HtmlElement& element, SvgMatrix& out);

  // The animation clock of the element's document; STATUS_ERROR without a document.
  [[nodiscard]] static Status GetCurrentTime(const HtmlElement& element, double& seconds);
  [[nodiscard]] static Status SetCurrentTime(HtmlElement& element, double seconds);
  /// Stops or restarts the clock of the element's document; STATUS_NO_MEMORY when it lies in no SVG document.
  [[nodiscard]] static Status PauseElement(HtmlElement& element);
  [[nodiscard]] static Status ResumeElement(HtmlElement& element);
  [[nodiscard]] static Status IsPaused(const HtmlElement& element, bool& paused);
  /// Begins or ends a timed element at the present time plus `offset_seconds`; STATUS_ERROR for other elements.
  [[nodiscard]] static Status BeginElementAt(HtmlElement& element, double offset_seconds);
  [[nodiscard]] static Status EndElementAt(HtmlElement& element, double offset_seconds);

  // The user's view of an outermost svg element; STATUS_ERROR for other elements.
  [[nodiscard]] static Status GetCurrentScale(const HtmlElement& svg, double& scale);
  [[nodiscard]] static Status SetCurrentScale(HtmlElement& svg, double scale);
  [[nodiscard]] static Status GetCurrentRotate(const HtmlElement& svg, double& degrees);
  [[nodiscard]] static Status SetCurrentRotate(HtmlElement& svg, double degrees);
  [[nodiscard]] static Status GetCurrentTranslate(const HtmlElement& svg, SvgPoint& translate);
  [[nodiscard]] static Status SetCurrentTranslate(HtmlElement& svg, SvgPoint translate);

  /// True for a feature string of the SVG 1.0 and 1.1 feature sets that the engine supports, without a version or
  /// with "1.0" or "1.1".
  static bool HasFeature(WideView feature, std::optional<WideView> version);
};

}  // namespace torvi
