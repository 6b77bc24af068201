/*
 * Computes what an animation element gives its target attribute at one moment.
 * SvgAnimationEvaluate takes the fraction and iteration from the interval in force, then
 * SvgAnimationComputeValue picks two values and the place between them, converts them to the
 * attribute's type, blends or copies, and last adds the repeats and the underlying value. Motion
 * goes its own way: it builds or reuses a path, evaluates a point on it and writes a matrix.
 * Parsed values live only as long as the Conversions object of one call. An animation outside its
 * active time reports no effect.
 */
#include "svg/animation/svg_animation_function.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/html_element.h"
#include "svg/svg_engine.h"
#include "svg/values/svg_attribute_tables.h"
#include "svg/values/svg_parse.h"
#include "svg/values/svg_tokenizer.h"
#include "svg/values/svg_value_list.h"

namespace torvi {
namespace {

/// How the two picked values are meant.
enum class ValueMode { Pair = 0, FromBy = 1, By = 2, To = 3 };

// A missing list, an index past the end and an item that does not come back as a number all read
// as time 0, so callers need no test of their own.
float KeyTime(const SvgValueList* key_times, size_t i) {
  const auto* number = key_times && i < key_times->Count() ? key_times->ItemAs<SvgNumberValue>(i) : nullptr;
  return number ? number->value : 0;
}

size_t KeyCount(const SvgValueList* list) { return list ? list->Count() : 0; }

/// The values that take part in one evaluation, read for the target attribute and kept alive while it runs.
class Conversions {
 public:
  Conversions(SvgAnimationInfo& info, const SvgAnimationRefs& refs) : info_(info), refs_(refs) {}

  /// The animation value of an attribute text, read as the target attribute's type; empty when it does not read.
  SvgAnimValue Convert(SvgValue* value) {
    SvgAnimValue view;
    if (!value) return view;
    if (auto* text = SvgValueAs<SvgStringValue>(value)) {
      SvgValueRef parsed = Parse(text->text);
      if (!parsed) return view;
      // A view holds only a bare pointer, so the parsed value is kept here until the evaluation
      // ends; otherwise the view would dangle as soon as this function returns.
      kept_.push_back(parsed);
      value = parsed.get();
    }
    SvgAnimValueGet(view, value, refs_);
    return view;
  }

 private:
  SvgValueRef Parse(WideView text) {
    SvgValueRef parsed;
    const std::optional<SvgElementType> type = info_.target ? SvgElementTypeOf(*info_.target) : std::nullopt;
    const SvgValueKind kind = SvgAttrKindOf(type, info_.attribute);
    // An animateTransform value has only the parameters, such as "45", while the function name
    // comes from info.transform_type, so the parser for whole transform attributes does not fit.
    if (info_.element == SvgAnimationElement::AnimateTransform && kind == SvgValueKind::Transform) {
      Ref<SvgTransformValue> transform;
      if (IsOk(SvgParseTransform(text, info_.transform_type, transform))) parsed = transform;
      return parsed;
    }
    // With no target and an attribute outside the SVG vocabulary nothing is parsed: the status
    // stays OK, but the null value makes the conversion empty.
    Status status = STATUS_OK;
    if (info_.target) {
      status = SvgEngine::ParseAttributeByNamespace(*info_.target, info_.document, kind, info_.attribute, text, parsed);
    } else if (info_.attribute.vocabulary == NamespaceType::Svg) {
      status = SvgEngine::ParseAttributeValue(nullptr, info_.document, kind, static_cast<SvgAttr>(info_.attribute.code),
                                              text, parsed);
    }
    // A value that did not read completely does not animate.
    return IsOk(status) ? parsed : nullptr;
  }

  SvgAnimationInfo& info_;
  const SvgAnimationRefs& refs_;
  std::vector<SvgValueRef> kept_;
};

// The two values to blend, the place between them and how they are meant. For By and To, a stays
// null and the underlying value is the start.
struct Selection {
  SvgValue* a = nullptr;
  SvgValue* b = nullptr;
  float fraction = 0;
  ValueMode mode = ValueMode::Pair;
};

Status SelectValues(SvgAnimationInfo& info, Conversions& conversions, const SvgAnimationRefs& refs, float f,
                    Selection& out) {
  // Remembers the segment so that its own spline can be found below. It stays 0 for from, to and
  // by, which form a single segment.
  size_t segment = 0;
  if (info.values && !info.values->IsEmpty()) {
    const size_t n = info.values->Count();
    // keyTimes must give one time for each value; otherwise the animation is in error.
    const size_t key_count = KeyCount(info.key_times);
    if (key_count > 0 && key_count != n && info.calc_mode != SvgCalcMode::Paced) return SVG_STATUS_INVALID_ANIMATION;
    switch (info.calc_mode) {
      case SvgCalcMode::Discrete: {
        // One value is chosen outright, so both ends are the same item, and fraction 0 makes
        // ComposeDiscrete copy it.
        const size_t index = SvgAnimationDiscreteIndex(info.key_times, n, f);
        out.a = out.b = info.values->Item(index);
        out.fraction = 0;
        break;
      }
      case SvgCalcMode::Paced: {
        if (n < 2) return SVG_STATUS_INVALID_ANIMATION;
        // Paced timing leaves key_times aside and gives each segment time by its length. The items
        // are converted first, since distances need the attribute's own type.
        std::vector<float> distances(n - 1);
        for (size_t i = 0; i + 1 < n; ++i)
          distances[i] = SvgAnimDistance(refs, conversions.Convert(info.values->Item(i)),
                                         conversions.Convert(info.values->Item(i + 1)));
        const SvgValuePair pair = SvgAnimationPacedPair(distances, f);
        out.a = info.values->Item(pair.index), out.b = info.values->Item(pair.index + 1);
        out.fraction = pair.fraction;
        break;
      }
      default: {
        const SvgValuePair pair = SvgAnimationLinearPair(info.key_times, n, f);
        segment = pair.index;
        out.a = info.values->Item(pair.index);
        // A list of one value gives index 0, and the minimum keeps the second end on that same
        // value instead of past the list.
        out.b = info.values->Item(std::min(pair.index + 1, n - 1));
        out.fraction = pair.fraction;
        break;
      }
    }
  } else {
    if (KeyCount(info.key_times) > 0 && KeyCount(info.key_times) != 2 && info.calc_mode != SvgCalcMode::Paced &&
        info.from && (info.to || info.by))
      return SVG_STATUS_INVALID_ANIMATION;
    out.a = info.from;
    out.b = info.to;
    out.fraction = f;
  }
  // The spline bends the fraction inside one segment, so it must run after the segment is chosen
  // and before any blending.
  if (info.calc_mode == SvgCalcMode::Spline && KeyCount(info.key_splines) > 0)
    out.fraction = SvgKeySplineAt(info.key_splines, segment, out.fraction);

  // Two ends, from the list or from and to, make a plain pair, and by is then ignored.
  if (out.a && out.b) {
    out.mode = ValueMode::Pair;
  } else if (out.a) {
    if (!info.by) return SVG_STATUS_INVALID_ANIMATION;
    out.b = info.by;
    out.mode = ValueMode::FromBy;
  } else if (info.by) {
    out.b = info.by;
    out.mode = ValueMode::By;
  } else if (info.to) {
    out.b = info.to;
    out.mode = ValueMode::To;
  } else {
    return SVG_STATUS_INVALID_ANIMATION;
  }
  return STATUS_OK;
}

/// Any failure but out of memory leaves the attribute as it was.
Status Invalid(Status status) { return status == STATUS_NO_MEMORY ? status : SVG_STATUS_INVALID_ANIMATION; }

Status ComposeDiscrete(const SvgAnimationRefs& refs, float f, ValueMode mode, const SvgAnimValue& a,
                       const SvgAnimValue& b, const SvgAnimValue& underlying, SvgAnimValue& result) {
  // Pair and FromBy bring a start value of their own; By and To start from the underlying value.
  const bool start = mode == ValueMode::Pair || mode == ValueMode::FromBy;
  Status status = STATUS_OK;
  if (f < 0.5f) {
    status = SvgAnimCopy(refs, start ? a : underlying, result);
  } else if (mode == ValueMode::Pair || mode == ValueMode::To) {
    status = SvgAnimCopy(refs, b, result);
  } else {
    // The offset goes on top of a copy of the start: from 10 by 5 shows 10 in the first half and
    // 15 in the second.
    status = SvgAnimCopy(refs, mode == ValueMode::FromBy ? a : underlying, result);
    if (IsOk(status)) status = SvgAnimAdd(b, result);
  }
  return IsError(status) ? Invalid(status) : STATUS_OK;
}

Status Accumulate(SvgAnimationInfo& info, Conversions& conversions, int64_t iteration, SvgAnimValue& result) {
  // iteration counts finished repeats, so the first run adds nothing. Each repeat adds the value
  // on which a run ends: the last list item, to, or by together with from.
  if (!info.accumulate_sum || iteration <= 0) return STATUS_OK;
  SvgValue* end = nullptr;
  SvgValue* second = nullptr;
  if (info.values && !info.values->IsEmpty()) {
    end = info.values->Item(info.values->Count() - 1);
  } else if (info.to) {
    end = info.to;
  } else if (info.by) {
    end = info.by;
    second = info.from;
  }
  if (!end) return STATUS_OK;
  return SvgAnimAccumulate(conversions.Convert(end), conversions.Convert(second), iteration, result);
}

/// Reads "x,y" of a motion value in user units.
SvgPoint MotionPoint(SvgValue* value, const SvgAnimationRefs& refs) {
  const auto* text = SvgValueAs<SvgStringValue>(value);
  SvgLength x, y;
  // A missing or unreadable pair counts as the origin and is not reported as an error.
  if (!text || IsError(SvgParseLengthPair(text->text, x, y))) return {};
  return {SvgAnimLengthToUserUnits(x.value, x.unit, refs.font_size, refs.percentage_reference),
          SvgAnimLengthToUserUnits(y.value, y.unit, refs.font_size, refs.percentage_reference)};
}

Status BuildMotionPath(SvgAnimationInfo& info, const SvgAnimationRefs& refs, Ref<SvgPathValue>& out,
                       float& path_length) {
  if (info.path) {
    // A ready path is shared, not copied, and brings its stored length along.
    out = info.path;
    path_length = info.path_length;
    return STATUS_OK;
  }
  // Paths built below have not been measured, and a negative length is what SetPath is given for
  // them.
  path_length = -1;
  Ref<SvgPathValue> path = new SvgPathValue();
  if (info.values && !info.values->IsEmpty()) {
    for (size_t i = 0; i < info.values->Count(); ++i) {
      const SvgPoint p = MotionPoint(info.values->Item(i), refs);
      if (i == 0) {
        path->MoveTo(p.x, p.y, false);
      } else {
        path->LineTo(p.x, p.y, false);
      }
    }
  } else {
    if (!info.to && !info.by) return SVG_STATUS_INVALID_ANIMATION;
    const SvgPoint from = info.from ? MotionPoint(info.from, refs) : SvgPoint{};
    path->MoveTo(from.x, from.y, false);
    if (info.to) {
      const SvgPoint to = MotionPoint(info.to, refs);
      path->LineTo(to.x, to.y, false);
    } else {
      const SvgPoint by = MotionPoint(info.by, refs);
      // by is an offset, so this line is relative to the start: from 10,0 by 5,5 ends at 15,5.
      path->LineTo(by.x, by.y, true);
    }
  }
  out = path;
  return STATUS_OK;
}

Status MotionValue(SvgAnimationInfo& info, const SvgAnimationRefs& refs, float fraction, int64_t iteration,
                   const SvgAnimValue& underlying, SvgAnimValue& result) {
  auto* matrix = SvgValueAs<SvgMatrixValue>(result.value);
  if (!matrix) return STATUS_ERROR;
  Ref<SvgPathValue> path;
  float path_length = -1;
  RETURN_IF_ERROR(BuildMotionPath(info, refs, path, path_length));
  SvgMotionPath motion;
  RETURN_IF_ERROR(motion.SetPath(path, path_length));
  SvgMotionQuery query{.t = fraction,
                       .calc_mode = info.calc_mode,
                       .key_times = info.key_times,
                       .key_points = info.key_points,
                       .key_splines = info.key_splines,
                       .rotate = info.rotate};
  SvgMatrix m;
  RETURN_IF_ERROR(motion.Evaluate(query, m));
  if (info.accumulate_sum && iteration > 0) {
    SvgMotionQuery end = query;
    end.t = 1;
    // The step of a repeat is the matrix at the end of the path, taken without info.rotate, so
    // repeats carry the motion onward but do not add that turn each time.
    end.rotate = nullptr;
    SvgMatrix step;
    RETURN_IF_ERROR(motion.Evaluate(end, step));
    m.MultiplyLeft(step.Power(iteration));
  }
  // The underlying matrix is applied last, so it lies outside both the motion and its repeats.
  if (info.additive_sum)
    if (const auto* base = SvgValueAs<SvgMatrixValue>(underlying.value)) m.MultiplyLeft(base->matrix);
  matrix->matrix = m;
  return STATUS_OK;
}

}  // namespace

size_t SvgAnimationDiscreteIndex(const SvgValueList* key_times, size_t n, float f) {
  if (n == 0) return 0;
  const size_t key_count = KeyCount(key_times);
  if (key_count > 0) {
    size_t index = 0;
    // Finds the last time not after f and stops at the first later one, so the times must rise.
    // Times 0, 0.3, 0.8 at f 0.5 give index 1. The minimum covers a list with more times than
    // values.
    for (size_t i = 0; i < key_count && KeyTime(key_times, i) <= f; ++i) index = i;
    return std::min(index, n - 1);
  }
  if (f >= 1) return n - 1;
  // Without times the values share the duration evenly: 4 values at f 0.6 give 0.6 / 0.25 = 2.4,
  // so index 2. A negative f is raised to 0 before the unsigned cast, and the minimum catches
  // rounding up to n.
  return std::min(static_cast<size_t>(std::max(f, 0.0f) / (1.0f / static_cast<float>(n))), n - 1);
}

SvgValuePair SvgAnimationLinearPair(const SvgValueList* key_times, size_t n, float f) {
  if (n < 2) return {0, 0};
  const size_t key_count = KeyCount(key_times);
  if (key_count < 2) {
    // At the end the remainder below can be 0, which would show the start of the last segment
    // instead of its end.
    if (f >= 1) return {n - 2, 1};
    // n values make n - 1 equal segments: 3 values at f 0.75 have a share of 0.5, index 1 and
    // fraction 0.25 * 2 = 0.5.
    const float share = 1.0f / static_cast<float>(n - 1);
    const auto index = std::min(static_cast<size_t>(std::max(f, 0.0f) * static_cast<float>(n - 1)), n - 2);
    return {index, std::fmod(std::max(f, 0.0f), share) * static_cast<float>(n - 1)};
  }
  size_t index = 0;
  for (size_t i = 1; i < key_count && KeyTime(key_times, i) <= f; ++i) ++index;
  // The pair also uses index + 1, so the index stops two short of the shorter list. Both counts
  // are at least 2 here, so the subtraction cannot wrap.
  index = std::min(index, std::min(key_count, n) - 2);
  const float span = KeyTime(key_times, index + 1) - KeyTime(key_times, index);
  // A segment without width counts as finished, which avoids dividing by zero and jumps to its
  // second value. Times 0, 0.4, 1 at f 0.7 give index 1 and 0.3 / 0.6 = 0.5.
  return {index, span > 0 ? std::clamp((f - KeyTime(key_times, index)) / span, 0.0f, 1.0f) : 1.0f};
}

SvgValuePair SvgAnimationPacedPair(std::span<const float> distances, float f) {
  float total = 0;
  for (float d : distances) total += d;
  // Values that do not move at all leave nothing to pace.
  if (distances.empty() || !(total > 0)) return {0, 0};
  float cumulative = 0;
  size_t c = 0;
  // Walks on until the part of the way covered reaches f. Distances 1 and 3 at f 0.5 cover 0.25
  // and then 1, so the second segment is chosen with fraction 1 - 0.5 / 0.75, about 0.33. The test
  // for the last segment stops the loop even if rounding leaves the sum just under f.
  for (; c < distances.size(); ++c) {
    cumulative += distances[c] / total;
    if (cumulative >= f || c + 1 == distances.size()) break;
  }
  const float share = distances[c] / total;
  return {c, share > 0 ? std::clamp(1 - (cumulative - f) / share, 0.0f, 1.0f) : 1.0f};
}

Status SvgAnimationComputeValue(SvgAnimationInfo& info, float fraction, int64_t iteration, SvgAnimValue& result,
                                const SvgAnimValue& underlying, const SvgAnimationRefs& refs) {
  Conversions conversions(info, refs);
  switch (info.element) {
    case SvgAnimationElement::Set: {
      if (!info.to) return SVG_STATUS_INVALID_ANIMATION;
      const SvgAnimValue to = conversions.Convert(info.to);
      const Status status = SvgAnimCopy(refs, to, result);
      return IsError(status) ? Invalid(status) : STATUS_OK;
    }
    case SvgAnimationElement::Animate:
    case SvgAnimationElement::AnimateColor:
    case SvgAnimationElement::AnimateTransform: {
      Selection selection;
      RETURN_IF_ERROR(SelectValues(info, conversions, refs, fraction, selection));
      if (info.element == SvgAnimationElement::AnimateTransform && selection.mode == ValueMode::By) {
        // A transform given only by an offset is blended from the identity and then summed onto
        // the underlying transform. The flag is written to the caller's info and stays set after
        // this call.
        info.additive_sum = true;
        selection.mode = ValueMode::Pair;
        selection.a = nullptr;
      }
      const SvgAnimValue a = conversions.Convert(selection.a);
      const SvgAnimValue b = conversions.Convert(selection.b);
      // An empty a is an error only if a start was selected; for By and To it is expected.
      if (b.IsEmpty() || (selection.a && a.IsEmpty())) return SVG_STATUS_INVALID_ANIMATION;
      if (info.calc_mode == SvgCalcMode::Discrete) {
        RETURN_IF_ERROR(ComposeDiscrete(refs, selection.fraction, selection.mode, a, b, underlying, result));
      } else {
        // By and To already blend from the underlying value, so the additive step further down
        // leaves them out; it would count that value twice.
        const bool relative = selection.mode == ValueMode::By || selection.mode == ValueMode::To;
        const bool by = selection.mode == ValueMode::FromBy || selection.mode == ValueMode::By;
        RETURN_IF_ERROR(SvgAnimInterpolate(refs, selection.fraction, relative ? underlying : a, b, by, result));
      }
      // Repeats go in before the underlying value. For transforms this order matters, as each
      // later step is multiplied on the outside.
      RETURN_IF_ERROR(Accumulate(info, conversions, iteration, result));
      if (info.additive_sum && (selection.mode == ValueMode::Pair || selection.mode == ValueMode::FromBy))
        RETURN_IF_ERROR(SvgAnimAdd(underlying, result));
      return STATUS_OK;
    }
    case SvgAnimationElement::AnimateMotion: return MotionValue(info, refs, fraction, iteration, underlying, result);
  }
  return STATUS_ERROR;
}

Status SvgAnimationEvaluate(SvgAnimationInfo& info, const SvgTimingState& state, SvgTime now, SvgAnimValue& result,
                            const SvgAnimValue& underlying, const SvgAnimationRefs& refs) {
  const SvgInterval* interval = SvgIntervalAt(state, now);
  if (!interval) return SVG_ANIMATION_NO_EFFECT;
  const SvgInterval::Sample sample = interval->SampleAt(now);
  // Once the active time is over, the value is held only with fill set to freeze; the fraction and
  // iteration to hold come from the sample.
  const bool frozen =
      sample.state == SvgInterval::State::AfterActiveDuration || sample.state == SvgInterval::State::Ended;
  if (sample.state == SvgInterval::State::Before || (frozen && info.fill != SvgAnimationFill::Freeze))
    return SVG_ANIMATION_NO_EFFECT;
  Status status = SvgAnimationComputeValue(info, sample.fraction, sample.iteration, result, underlying, refs);
  // Only this status leads to a second try. The change to info.calc_mode remains, so later calls
  // with the same info go straight to discrete steps.
  if (status == STATUS_NOT_SUPPORTED) {
    // Values that cannot blend, such as keywords, are shown one after the other.
    info.calc_mode = SvgCalcMode::Discrete;
    status = SvgAnimationComputeValue(info, sample.fraction, sample.iteration, result, underlying, refs);
  }
  return IsError(status) ? status : SVG_ANIMATION_APPLIED;
}

void SvgVectorNormalize(float& x, float& y) {
  if (x == 0 && y == 0) return;
  const float length = std::sqrt(x * x + y * y);
  // Tiny components can square to 0, and a NaN length fails this test too; the vector is then left
  // as it was instead of being divided.
  if (!(length > 0)) return;
  x /= length;
  y /= length;
}

float SvgVectorDot(SvgPoint a, SvgPoint b) { return a.x * b.x + a.y * b.y; }

}  // namespace torvi
