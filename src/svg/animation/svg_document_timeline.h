// The animations of one SVG document brought to a moment of document time.
#pragma once

#include <optional>

#include "document/attributes/attr_value.h"
#include "svg/animation/svg_animation_function.h"

namespace torvi {

class HtmlElement;
struct HtmlAttrEntry;

/// A time at which every document shows its animations, as the test driver's render --at asks; none for normal
/// running.
void SvgSetForcedAnimationTime(std::optional<SvgTime> time);
std::optional<SvgTime> SvgGetForcedAnimationTime();

/// What a timed element's attributes say about its timing. STATUS_ERROR for an element that is not timed.
Status SvgReadTimedElementInfo(const HtmlElement& element, SvgTimedElementInfo& out);
/// What an animation element animates and how. SVG_STATUS_INVALID_ANIMATION for an animation that cannot run,
/// STATUS_ERROR without attributeName.
Status SvgReadAnimationInfo(HtmlElement& element, SvgAnimationInfo& out);
bool SvgIsAnimatable(const HtmlElement& target, AttrKey key);

/// Computes every animation of the document below `root` at time `t` and stores the values over the base values of
/// their targets; targets that no animation reaches any more show their base values again. Events do not begin
/// animations here: only times, syncbases and repeats.
/// `changing` tells whether any animation will still change after t.
Status SvgApplyAnimationsAt(HtmlElement& root, SvgTime t, bool* changing = nullptr);

/// Whether the subtree holds animation elements.
bool SvgHasAnimations(const HtmlElement& root);
/// The user can switch animations off, for every site or for some: a drawing then stays as it is at its start.
bool SvgAnimationsEnabled(const HtmlElement& root);

/// Brings the document's animations to the engine clock's time since the document first ticked, and has its picture
/// drawn again. While they will still change, the milliseconds until they next do: 0 while one changes continuously,
/// else the wait until the next begin or end, so that a drawing at rest is not drawn again until then.
std::optional<SvgTime> SvgTickAnimations(HtmlElement& root);

/// An event reached `target`: the animations that begin or end on it (or on an element it lies in, up to `last`
/// when a listener stopped it there) get an instance time at the document's present time plus their offset, and
/// the picture is asked for a frame.
void SvgAnimationsOnEvent(HtmlElement& target, DomEventType type, const HtmlElement* last = nullptr);

}  // namespace torvi
