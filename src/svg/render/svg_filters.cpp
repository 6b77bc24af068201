// Filter effects: the element is drawn into a layer, its primitives run over the layer in turn through the
// renderer's filters, and the last result is laid over the canvas.

#include "svg/render/svg_filters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "document/html_element.h"
#include "document/logical_document.h"
#include "style/layout_cascade_entry.h"
#include "style/layout_properties.h"
#include "svg/render/svg_canvas.h"
#include "svg/render/svg_gradient.h"
#include "svg/render/svg_matrix_math.h"
#include "svg/render/svg_paint_visitor.h"
#include "svg/render/svg_references.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_keywords.h"
#include "svg/values/svg_paint.h"
#include "svg/values/svg_parse.h"
#include "svg/values/svg_status.h"
#include "svg/values/svg_value_list.h"
#include "svg/values/svg_viewport.h"
#include "vector/filters/blur_filter.h"
#include "vector/filters/color_filter.h"
#include "vector/filters/composite_filter.h"
#include "vector/filters/convolve_filter.h"
#include "vector/filters/lighting_filter.h"
#include "vector/vector_renderer.h"

namespace torvi {

namespace {

using T = SvgElementType;
using Buffer = std::shared_ptr<VectorBufferTarget>;

/// The state of one filter application, kept on the visit between Begin and End.
struct FilterRun {
  // Borrowed from the document. Its children are walked only in SvgEndFilter, so the element has
  // to stay alive from Begin to End.
  HtmlElement* filter = nullptr;
  SvgRect box;                  ///< The element's bounding box, user units.
  SvgMatrix user_to_view;       ///< The element's user units to view space.
  bool primitive_bbox = false;  ///< primitiveUnits="objectBoundingBox".
  bool linear = true;           ///< Colours are worked on in linear RGB.
  /// For an element turned or slanted on the canvas: its layer lies in the element's own axes, and this maps it onto
  /// the canvas. `user_to_view` then maps user units into the layer.
  std::optional<SvgMatrix> layer_to_target;
};

/// What runs are open, innermost last; a run ends with the element that began it.
std::vector<FilterRun> runs;

/// What is left of the drawing's allowance of convolution work.
int64_t convolve_work_left = kSvgMaxConvolveWork;

// Sets `named` as soon as the style holds a url, before the reference is looked up. The caller can
// so tell an element without a filter, which is drawn plainly, from one whose reference leads
// nowhere or to something that is not a filter, which is not drawn.
HtmlElement* FindFilter(SvgVisitInfo& visit, bool& named) {
  named = false;
  if (!visit.style) return nullptr;
  const CssValue& value = visit.style->svg_own.filter;
  if (value.type() != CssValue::Type::Url) return nullptr;
  named = true;
  HtmlElement* found = SvgGetReferencedElement(visit.document, *visit.element, value.text());
  return found && found->IsMatchingType(T::Filter) ? found : nullptr;
}

// Gives a buffer whose pixels are all transparent. Several primitives rely on that: they return
// early, or write only part of the rows, and what they leave alone has to read as nothing.
Status NewBuffer(int width, int height, Buffer& out) {
  out = std::make_shared<VectorBufferTarget>();
  RETURN_IF_ERROR(out->Allocate(width, height, TargetFormat::Argb));
  for (int y = 0; y < height; ++y) std::memset(out->Row(y), 0, sizeof(Pixel) * width);
  return STATUS_OK;
}

// Gives a primitive its own pixels where its result starts as, or simply is, one of its inputs.
// Handing out the input itself would let the later clipping cut a buffer that other primitives
// still read.
Status CopyBuffer(const VectorBufferTarget& from, Buffer& out) {
  RETURN_IF_ERROR(NewBuffer(from.GetWidth(), from.GetHeight(), out));
  for (int y = 0; y < from.GetHeight(); ++y) std::memcpy(out->Row(y), from.Row(y), sizeof(Pixel) * from.GetWidth());
  return STATUS_OK;
}

/// Runs a filter that reads `source` and writes all of `target`.
Status RunFilter(VectorFilter& filter, const VectorBufferTarget& source, VectorBufferTarget& target,
                 bool alpha_only = false) {
  // The source has to be set before Apply. Source and target may be the same buffer, as in
  // ConvertSpace, and the compositing filters also take what the target already holds as their
  // backdrop.
  filter.SetSource(source, alpha_only);
  return filter.Apply(target.GetPixels(), target.GetWidth(), target.GetHeight(), target.GetStride(), 0, 0,
                      target.GetWidth(), target.GetHeight());
}

// Converts in place, so whoever shares this buffer sees the converted colours from then on.
Status ConvertSpace(VectorRenderer& renderer, ColourSpace from, ColourSpace to, VectorBufferTarget& buffer) {
  std::unique_ptr<VectorFilter> convert;
  RETURN_IF_ERROR(renderer.CreateColourSpaceFilter(from, to, &convert));
  return RunFilter(*convert, buffer, buffer);
}

// The sRGB transfer curve for one channel from 0 to 1: a straight piece near black, a power above
// it. For example 0.5 becomes about 0.214.
float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// The chain belongs to the caller, which keeps it in scope for as long as it uses the returned
// reference. An element outside a document has no profile to cascade with and gets the fallback.
const LayoutProperties& StyleOf(HtmlElement& element, LayoutCascadeChain& chain, const LayoutProperties& fallback) {
  LogicalDocument* document = element.GetRootDocument();
  return document ? LayoutCascadeInit(element, chain, document->profile()).props() : fallback;
}

// Reads an attribute as numbers, whether the attribute table has parsed it into a list or kept it
// as text. An absent attribute gives an empty vector, which callers take as their cue for a
// default.
std::vector<float> Numbers(const HtmlElement& element, SvgAttr attr) {
  std::vector<float> numbers;
  if (const auto* list = SvgGetValue<SvgValueList>(element, attr)) {
    for (size_t i = 0; i < list->Count(); ++i) {
      if (const auto* number = list->ItemAs<SvgNumberValue>(i)) numbers.push_back(number->value);
      if (const auto* length = list->ItemAs<SvgLengthValue>(i)) numbers.push_back(length->length.value);
    }
    // A parsed list is final, even when it held no number or length; the text is not tried after
    // it.
    return numbers;
  }
  if (const std::optional<WideString> text = element.GetAttrAsText(attr)) {
    SvgValueList list(SvgValueKind::Number);
    // A parse error is not passed on: the numbers that the list holds afterwards count, and
    // callers that need an exact number of them check the size.
    IgnoreStatus(SvgParseNumberList(*text, U' ', list));
    for (size_t i = 0; i < list.Count(); ++i)
      if (const auto* number = list.ItemAs<SvgNumberValue>(i)) numbers.push_back(number->value);
  }
  return numbers;
}

/// A number attribute, also where the attribute table keeps it as a list (dx and dy of text).
float Number(const HtmlElement& element, SvgAttr attr, float fallback) {
  if (const std::optional<float> number = SvgGetNumber(element, attr)) return *number;
  // Of a list only the first number counts, so a dx of 5 10 gives 5.
  const std::vector<float> numbers = Numbers(element, attr);
  return numbers.empty() ? fallback : numbers.front();
}

/// Evaluates the primitives of one filter over a layer.
class FilterGraph {
 public:
  // Keeps references to the run, the renderer and the style, so all three must outlive the graph;
  // SvgEndFilter holds them on its stack or in the visit while the graph runs.
  FilterGraph(const FilterRun& run, VectorRenderer& renderer, const Rect& layer_rect, const LayoutProperties& style)
      : run_(run), renderer_(renderer), layer_rect_(layer_rect), style_(style) {}

  // Walks the children of the filter in document order. Each result becomes the default input of
  // the next primitive and, if it has a name, stays available to later ones. The last result is
  // the result of the filter. An error ends the walk and leaves `result` untouched.
  Status Run(Buffer source, Buffer& result) {
    source_ = std::move(source);
    // Done once, before any primitive reads the layer, so SourceGraphic and the SourceAlpha made
    // from it are in the same colour space as every later result.
    if (run_.linear) RETURN_IF_ERROR(ConvertSpace(renderer_, ColourSpace::Srgb, ColourSpace::LinearRgb, *source_));
    last_ = nullptr;
    for (HtmlElement* primitive = run_.filter->first_child(); primitive; primitive = primitive->next()) {
      // Text between the primitives, such as white space, and elements of other languages are
      // passed over and do not disturb the chain.
      if (!primitive->IsSvg() || !primitive->IsElement()) continue;
      Buffer out;
      // Has to come before `last_` moves on: the default subregion of a primitive without `in` is
      // that of the previous result.
      const Rect region = Subregion(*primitive);
      RETURN_IF_ERROR(Primitive(*primitive, out));
      if (!out) continue;
      // Primitives work over the whole layer and are cut to their subregion here. This needs `out`
      // to be a buffer of the primitive's own, never one of its inputs, since the cut would
      // otherwise show in the input too.
      ClipTo(region, *out);
      // Recorded for the primitives that follow: their default subregions and the tile size of
      // feTile are looked up by buffer.
      regions_[out.get()] = region;
      last_ = out;
      // A name that is used twice stands for the latest result from here on, while primitives that
      // ran earlier have already read the former one.
      if (const std::optional<WideString> name = primitive->GetAttrAsText(SvgAttr::Result); name && !name->empty())
        results_[*name] = out;
    }
    // A filter without primitives leaves nothing to draw.
    if (!last_) RETURN_IF_ERROR(NewBuffer(width(), height(), last_));
    // No primitive runs after this, so converting in place does no harm even if a name still
    // refers to the same buffer.
    if (run_.linear) RETURN_IF_ERROR(ConvertSpace(renderer_, ColourSpace::LinearRgb, ColourSpace::Srgb, *last_));
    result = last_;
    return STATUS_OK;
  }

 private:
  int width() const { return layer_rect_.width; }
  int height() const { return layer_rect_.height; }

  /// Lengths of primitives in layer pixels, per axis.
  float ScaleX() const {
    const SvgMatrix& m = run_.user_to_view;
    // The length of the first matrix column is how many pixels one user unit along x covers,
    // whichever way it points. With a = 2, b = 0 and a box 50 wide in bounding-box units the
    // factor is 100, so a value of 0.1 means 10 pixels.
    return std::sqrt(m.a * m.a + m.b * m.b) * (run_.primitive_bbox ? run_.box.width : 1);
  }
  float ScaleY() const {
    const SvgMatrix& m = run_.user_to_view;
    // The same for the second column, so a drawing stretched along one axis keeps separate factors
    // for x and y.
    return std::sqrt(m.c * m.c + m.d * m.d) * (run_.primitive_bbox ? run_.box.height : 1);
  }

  // Finds the buffer that `in` or `in2` names. The buffer is usually shared with the graph, so
  // callers only read it and write to one of their own. InputRegion follows the same order of
  // choices and has to change along with this.
  Status Input(const HtmlElement& primitive, SvgAttr attr, Buffer& out) {
    const std::optional<WideString> name = primitive.GetAttrAsText(attr);
    if (!name || name->empty()) {
      // Without a name the previous result is taken; only before the first result does the
      // element's own drawing stand in.
      if (last_) {
        out = last_;
        return STATUS_OK;
      }
      out = source_;
      return STATUS_OK;
    }
    if (*name == u"SourceGraphic") {
      out = source_;
      return STATUS_OK;
    }
    if (*name == u"SourceAlpha") {
      // Made on first use and kept, so a filter that never asks for it does not pay for the copy.
      // The source itself must keep its colours, hence a copy before they are masked off.
      if (!source_alpha_) {
        RETURN_IF_ERROR(CopyBuffer(*source_, source_alpha_));
        for (int y = 0; y < height(); ++y)
          for (Pixel& pixel : std::span(source_alpha_->Row(y), static_cast<size_t>(width()))) pixel &= 0xff000000;
      }
      out = source_alpha_;
      return STATUS_OK;
    }
    // Looked up after the two source names, so a result that is called SourceGraphic cannot hide
    // the real one.
    if (const auto found = results_.find(*name); found != results_.end()) {
      out = found->second;
      return STATUS_OK;
    }
    // BackgroundImage, FillPaint and the like are not kept: they are transparent. An unknown name is the
    // previous result.
    if (*name == u"BackgroundImage" || *name == u"BackgroundAlpha" || *name == u"FillPaint" || *name == u"StrokePaint")
      return NewBuffer(width(), height(), out);
    out = last_ ? last_ : source_;
    return STATUS_OK;
  }

  /// The subregion of the result that an input attribute names, in layer pixels; the standard inputs cover the
  /// whole layer.
  Rect InputRegion(const HtmlElement& primitive, SvgAttr attr) const {
    // Regions are in layer pixels, so the whole layer starts at 0, 0 wherever it lies on the
    // canvas.
    const Rect whole{0, 0, width(), height()};
    const auto of = [&](const Buffer& buffer) {
      const auto found = regions_.find(buffer.get());
      // Buffers that no primitive made, such as the source, are not in the map and count as
      // covering everything.
      return found == regions_.end() ? whole : found->second;
    };
    const std::optional<WideString> name = primitive.GetAttrAsText(attr);
    if (name && !name->empty()) {
      // Tested before the results, in step with Input, so that the region belongs to the buffer
      // that will really be read.
      if (IsStandardInput(*name)) return whole;
      if (const auto found = results_.find(*name); found != results_.end()) return of(found->second);
    }
    // An unknown name ends up here like a missing one, just as Input falls back to the previous
    // result.
    return last_ ? of(last_) : whole;
  }

  // Must name the same inputs as Input does; a name known there but not here would get the region
  // of the previous result.
  static bool IsStandardInput(const WideString& name) {
    return name == u"SourceGraphic" || name == u"SourceAlpha" || name == u"BackgroundImage" ||
           name == u"BackgroundAlpha" || name == u"FillPaint" || name == u"StrokePaint";
  }

  /// Where a primitive's result lies unless it says otherwise: around the subregions of its inputs. Primitives
  /// without inputs and feTile, which exists to fill more than its input, take the whole filter region.
  Rect DefaultSubregion(const HtmlElement& primitive) const {
    const Rect whole{0, 0, width(), height()};
    if (primitive.IsMatchingType(T::FeFlood) || primitive.IsMatchingType(T::FeImage) ||
        primitive.IsMatchingType(T::FeTurbulence) || primitive.IsMatchingType(T::FeTile))
      return whole;
    if (primitive.IsMatchingType(T::FeMerge)) {
      // Starts empty and grows by the input of each merge node. Without nodes it stays empty, and
      // nothing of the merge is kept unless it gives its own sides.
      Rect around;
      for (const HtmlElement* node = primitive.first_child(); node; node = node->next())
        if (node->IsMatchingType(T::FeMergeNode)) around = around.Union(InputRegion(*node, SvgAttr::In));
      return around;
    }
    Rect around = InputRegion(primitive, SvgAttr::In);
    // These three read a second input, whose region may reach beyond the first.
    if (primitive.IsMatchingType(T::FeBlend) || primitive.IsMatchingType(T::FeComposite) ||
        primitive.IsMatchingType(T::FeDisplacementMap))
      around = around.Union(InputRegion(primitive, SvgAttr::In2));
    return around;
  }

  /// The primitive's subregion in layer pixels: its own x, y, width and height where it gives them, else those of
  /// its default subregion, cut to the filter region.
  Rect Subregion(const HtmlElement& primitive) const {
    const bool any = primitive.HasAttr(SvgAttr::X) || primitive.HasAttr(SvgAttr::Y) ||
                     primitive.HasAttr(SvgAttr::Width) || primitive.HasAttr(SvgAttr::Height);
    const Rect whole{0, 0, width(), height()};
    const Rect fallback = DefaultSubregion(primitive);
    // The default is already in layer pixels. Returning it directly spares it the way through user
    // units and back, where rounding outward could make it grow.
    if (!any) return fallback;
    SvgLengthContext lengths;
    // The units decide how a length is read here, and the two lambdas below use the same flag to
    // place the fraction in the box.
    const SvgUnitsMode units = run_.primitive_bbox ? SvgUnitsMode::ObjectBoundingBox : SvgUnitsMode::UserSpaceOnUse;
    const auto get = [&](SvgAttr attr, SvgDirection direction) {
      return SvgGetLengthAttribute(primitive, attr, direction, units, lengths);
    };
    // Sides left out take the default subregion's.
    const Rect view_fallback = fallback.Offset(layer_rect_.x, layer_rect_.y);
    // The default region is taken back to user units so that given and missing sides can be mixed
    // before everything is mapped to pixels together.
    const SvgMatrix to_user = InverseOf(run_.user_to_view);
    const SvgPoint origin = SvgApply(to_user, static_cast<float>(view_fallback.x), static_cast<float>(view_fallback.y));
    const SvgPoint far =
        SvgApply(to_user, static_cast<float>(view_fallback.Right()), static_cast<float>(view_fallback.Bottom()));
    // Positions in bounding-box units count from the box: with a box at 10 that is 200 wide, an x
    // of 0.25 is 10 + 50 = 60. The fallback is in user units already and is not scaled again.
    const auto user = [&](std::optional<float> value, float box_origin, float box_size, float fallback) {
      if (!value) return fallback;
      return run_.primitive_bbox ? box_origin + *value * box_size : *value;
    };
    const float x = user(get(SvgAttr::X, SvgDirection::Horizontal), run_.box.x, run_.box.width, origin.x);
    const float y = user(get(SvgAttr::Y, SvgDirection::Vertical), run_.box.y, run_.box.height, origin.y);
    // Sizes scale with the box but have no origin to add: 0.5 of a box 200 wide is 100.
    const auto size = [&](std::optional<float> value, float box_size, float fallback) {
      if (!value) return fallback;
      return run_.primitive_bbox ? *value * box_size : *value;
    };
    // A missing width is the full width of the default, not what remains to its right edge. With a
    // default from 0 to 100 and x = 50 the region runs from 50 to 150, before it is cut to the
    // layer.
    const float w = size(get(SvgAttr::Width, SvgDirection::Horizontal), run_.box.width, far.x - origin.x);
    const float h = size(get(SvgAttr::Height, SvgDirection::Vertical), run_.box.height, far.y - origin.y);
    const SvgBounds bounds = SvgTransformBounds(run_.user_to_view, x, y, x + w, y + h);
    // Rounded outward so that pixels covered in part are kept: edges at 10.3 and 20.2 become 10
    // and 21.
    const Rect view = Rect::FromEdges(SvgToPixel(std::floor(bounds.min_x)), SvgToPixel(std::floor(bounds.min_y)),
                                      SvgToPixel(std::ceil(bounds.max_x)), SvgToPixel(std::ceil(bounds.max_y)));
    // Moves from view space to the layer's own pixels, then cuts to the layer. Tile relies on this
    // cut, as it reads rows and columns of the region without a further check.
    return view.Offset(-layer_rect_.x, -layer_rect_.y).Intersection(whole);
  }

  // A matrix that cannot be inverted gives the identity instead of failing.
  static SvgMatrix InverseOf(const SvgMatrix& m) {
    VectorTransform t = ToVectorTransform(m);
    return ToSvgMatrix(t.InverseOrIdentity());
  }

  // Clears everything outside `keep`, which is in layer pixels; an empty rectangle clears the
  // whole buffer.
  void ClipTo(const Rect& keep, VectorBufferTarget& buffer) const {
    for (int y = 0; y < height(); ++y) {
      Pixel* row = buffer.Row(y);
      for (int x = 0; x < width(); ++x)
        if (!keep.Contains(Point{x, y})) row[x] = 0;
    }
  }

  // Fills the whole layer with one colour; Run then cuts it to the subregion, which is what gives
  // a flood its shape.
  Status Flood(HtmlElement& primitive, Buffer& out) {
    LayoutCascadeChain chain;
    const LayoutProperties& style = StyleOf(primitive, chain, style_);
    CssColor color = style.svg_own.flood_color;
    // The alpha of the colour and flood-opacity are combined into one. Alpha is not a colour and
    // stays out of the linear conversion below.
    const uint32_t alpha = SvgScaleAlpha(color.alpha, style.svg_own.flood_opacity);
    float channels[3] = {color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f};
    // The colour must be in the space of the other buffers, as the final result is converted back
    // as a whole. A channel of 128 becomes 55 here and returns to about 128 at the end.
    if (run_.linear)
      for (float& c : channels) c = ToLinear(c);
    const Pixel pixel =
        PackPixel(static_cast<uint32_t>(channels[0] * 255 + 0.5f), static_cast<uint32_t>(channels[1] * 255 + 0.5f),
                  static_cast<uint32_t>(channels[2] * 255 + 0.5f), alpha);
    RETURN_IF_ERROR(NewBuffer(width(), height(), out));
    // With no alpha the pixel is written as plain 0, without leftover colour, as in a cleared
    // buffer.
    for (int y = 0; y < height(); ++y) std::fill_n(out->Row(y), width(), alpha ? pixel : 0);
    return STATUS_OK;
  }

  Status Offset(HtmlElement& primitive, Buffer& out) {
    Buffer in;
    RETURN_IF_ERROR(Input(primitive, SvgAttr::In, in));
    // Shifts are whole pixels: 1.2 user units at a scale of 2 are 2.4 pixels and move the image by
    // 2.
    const int dx = SvgToPixel(std::round(Number(primitive, SvgAttr::Dx, 0) * ScaleX()));
    const int dy = SvgToPixel(std::round(Number(primitive, SvgAttr::Dy, 0) * ScaleY()));
    RETURN_IF_ERROR(NewBuffer(width(), height(), out));
    for (int y = 0; y < height(); ++y) {
      // Works backwards from each target pixel to the one it comes from. With dx = 3 the pixel at
      // 5 reads the one at 2, and columns 0 to 2 have no origin in the layer and stay transparent.
      const int from_y = y - dy;
      if (from_y < 0 || from_y >= height()) continue;
      for (int x = 0; x < width(); ++x) {
        const int from_x = x - dx;
        if (from_x >= 0 && from_x < width()) out->Row(y)[x] = in->Row(from_y)[from_x];
      }
    }
    return STATUS_OK;
  }

  // Distinguishes three cases before it blurs: a negative deviation gives a transparent result,
  // none on both axes gives the input unchanged, and anything else is blurred in layer pixels.
  Status Blur(HtmlElement& primitive, Buffer& out) {
    Buffer in;
    RETURN_IF_ERROR(Input(primitive, SvgAttr::In, in));
    const SvgPoint deviation = SvgGetNumberPair(primitive, SvgAttr::StdDeviation, {0, 0});
    if (deviation.x < 0 || deviation.y < 0) return NewBuffer(width(), height(), out);
    // A deviation is a length, so it grows with the drawing: 2 user units at a scale of 3 are 6
    // pixels.
    const float sx = deviation.x * ScaleX(), sy = deviation.y * ScaleY();
    if (sx <= 0 && sy <= 0) return CopyBuffer(*in, out);
    RETURN_IF_ERROR(NewBuffer(width(), height(), out));
    std::unique_ptr<VectorBlurFilter> blur;
    // A deviation of 0 on one axis blurs along the other only.
    RETURN_IF_ERROR(renderer_.CreateBlurFilter(std::max(sx, 0.01f), std::max(sy, 0.01f), BlurEdgeMode::None, &blur));
    return RunFilter(*blur, *in, *out);
  }

  // Lays the inputs over each other in document order, the first node at the bottom, starting from
  // a transparent buffer.
  Status Merge(HtmlElement& primitive, Buffer& out) {
    RETURN_IF_ERROR(NewBuffer(width(), height(), out));
    std::unique_ptr<VectorFilter> over;
    // One filter serves all nodes; RunFilter gives it a new source each time while the target
    // collects the layers.
    RETURN_IF_ERROR(renderer_.CreateCompositeFilter(CompositeMode::Over, &over));
    for (HtmlElement* node = primitive.first_child(); node; node = node->next()) {
      if (!node->IsMatchingType(T::FeMergeNode)) continue;
      Buffer in;
      // A node without `in` reads the result before the whole merge, not that of the node before
      // it, since `last_` does not move until the merge is done.
      RETURN_IF_ERROR(Input(*node, SvgAttr::In, in));
      RETURN_IF_ERROR(RunFilter(*over, *in, *out));
    }
    return STATUS_OK;
  }

  Status Blend(HtmlElement& primitive, Buffer& out) {
    Buffer in, in2;
    RETURN_IF_ERROR(Input(primitive, SvgAttr::In, in));
    RETURN_IF_ERROR(Input(primitive, SvgAttr::In2, in2));
    // The second input is the backdrop: it is copied into the target, and the filter then combines
    // the first input with what it finds there. The copy keeps `in2` intact for later primitives.
    RETURN_IF_ERROR(CopyBuffer(*in2, out));
    const std::optional<WideString> mode = primitive.GetAttrAsText(SvgAttr::Mode);
    // Stays in force for normal, for a missing mode and for names not listed below.
    CompositeMode composite = CompositeMode::Over;
    if (mode == u"multiply") composite = CompositeMode::Multiply;
    if (mode == u"screen") composite = CompositeMode::Screen;
    if (mode == u"darken") composite = CompositeMode::Darken;
    if (mode == u"lighten") composite = CompositeMode::Lighten;
    std::unique_ptr<VectorFilter> filter;
    RETURN_IF_ERROR(renderer_.CreateCompositeFilter(composite, &filter));
    return RunFilter(*filter, *in, *out);
  }

  Status Composite(HtmlElement& primitive, Buffer& out) {
    Buffer in, in2;
    RETURN_IF_ERROR(Input(primitive, SvgAttr::In, in));
    RETURN_IF_ERROR(Input(primitive, SvgAttr::In2, in2));
    // As in Blend, the target starts as the second input. The operators are not symmetric, so
    // exchanging the two would change in, out and atop.
    RETURN_IF_ERROR(CopyBuffer(*in2, out));
    const std::optional<WideString> op = primitive.GetAttrAsText(SvgAttr::Operator);
    // A missing or unknown operator composites like over.
    CompositeMode composite = CompositeMode::Over;
    if (op == u"in") composite = CompositeMode::In;
    if (op == u"out") composite = CompositeMode::Out;
    if (op == u"atop") composite = CompositeMode::Atop;
    if (op == u"xor") composite = CompositeMode::Xor;
    std::unique_ptr<VectorFilter> filter;
    // The only operator with numbers of its own. A missing factor is 0, so k2 = 0.5 and k3 = 0.5
    // alone give the mean of the two inputs.
    if (op == u"arithmetic") {
      RETURN_IF_ERROR(renderer_.CreateArithmeticFilter(
          Number(primitive, SvgAttr::K1, 0), Number(primitive, SvgAttr::K2, 0), Number(primitive, SvgAttr::K3, 0),
          Number(primitive, SvgAttr::K4, 0), &filter));
    } else {
      RETURN_IF_ERROR(renderer_.CreateCompositeFilter(composite, &filter));
    }
    return RunFilter(*filter, *in, *out);
  }

  Status ColorMatrix(HtmlElement& primitive, Buffer& out) {
    Buffer in;
    RETURN_IF_ERROR(Input(primitive, SvgAttr::In, in));
    RETURN_IF_ERROR(NewBuffer(width(), height(), out));
    const std::optional<WideString> type = primitive.GetAttrAsText(SvgAttr::Type);
    const std::vector<float> values = Numbers(primitive, SvgAttr::Values);
    // Has a filter of its own and ignores `values`.
    if (type == u"luminanceToAlpha") {
      std::unique_ptr<VectorFilter> filter;
      RETURN_IF_ERROR(renderer_.CreateLuminanceToAlphaFilter(&filter));
      return RunFilter(*filter, *in, *out);
    }
    // Four rows for red, green, blue and alpha, each with four factors and a constant to add. This
    // is the identity, which remains in force when no branch below replaces it.
    std::array<float, 20> matrix = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    if (type == u"saturate") {
      // Each colour row sums to 1 for any s, so greys stay as they are. At s = 1 the matrix is the
      // identity; at 0 all three rows are 0.213, 0.715, 0.072 and the picture turns grey.
      const float s = values.empty() ? 1 : std::clamp(values[0], 0.0f, 1.0f);
      matrix = {0.213f + 0.787f * s,
                0.715f - 0.715f * s,
                0.072f - 0.072f * s,
                0,
                0,
                0.213f - 0.213f * s,
                0.715f + 0.285f * s,
                0.072f - 0.072f * s,
                0,
                0,
                0.213f - 0.213f * s,
                0.715f - 0.715f * s,
                0.072f + 0.928f * s,
                0,
                0,
                0,
                0,
                0,
                1,
                0};
    } else if (type == u"hueRotate") {
      // The angle is given in degrees. At 0 the cosine is 1 and the sine 0, which leaves the
      // identity; the sine terms of each row cancel out, so greys do not change at any angle.
      const double a = (values.empty() ? 0 : values[0]) * std::numbers::pi / 180;
      const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
      matrix = {0.213f + c * 0.787f - s * 0.213f,
                0.715f - c * 0.715f - s * 0.715f,
                0.072f - c * 0.072f + s * 0.928f,
                0,
                0,
                0.213f - c * 0.213f + s * 0.143f,
                0.715f + c * 0.285f + s * 0.140f,
                0.072f - c * 0.072f - s * 0.283f,
                0,
                0,
                0.213f - c * 0.213f - s * 0.787f,
                0.715f - c * 0.715f + s * 0.715f,
                0.072f + c * 0.928f + s * 0.072f,
                0,
                0,
                0,
                0,
                0,
                1,
                0};
    } else if (values.size() == 20) {
      // The size test guards this copy into a fixed array; a list of any other length leaves the
      // colours unchanged.
      std::copy(values.begin(), values.end(), matrix.begin());
    }
    std::unique_ptr<VectorColorFilter> filter;
    RETURN_IF_ERROR(renderer_.CreateColourMatrixFilter(matrix, &filter));
    return RunFilter(*filter, *in, *out);
  }

  // Collects one function per channel from the child elements, then applies all four in a single
  // pass.
  Status ComponentTransfer(HtmlElement& primitive, Buffer& out) {
    Buffer in;
    RETURN_IF_ERROR(Input(primitive, SvgAttr::In, in));
    RETURN_IF_ERROR(NewBuffer(width(), height(), out));
    std::array<TransferFunctionSpec, 4> functions;
    // Holds the numbers of each channel and stays in scope until the filter has run.
    std::array<std::vector<float>, 4> parameters;
    for (HtmlElement* node = primitive.first_child(); node; node = node->next()) {
      const int channel = node->IsMatchingType(T::FeFuncR)   ? 0
                          : node->IsMatchingType(T::FeFuncG) ? 1
                          : node->IsMatchingType(T::FeFuncB) ? 2
                          : node->IsMatchingType(T::FeFuncA) ? 3
                                                             : -1;
      // Other children have no channel and are skipped; a negative index must not reach the arrays
      // below.
      if (channel < 0) continue;
      const std::optional<WideString> type = node->GetAttrAsText(SvgAttr::Type);
      std::vector<float>& values = parameters[static_cast<size_t>(channel)];
      TransferFunctionSpec& spec = functions[static_cast<size_t>(channel)];
      if (type == u"table" || type == u"discrete") {
        values = Numbers(*node, SvgAttr::TableValues);
        // A table without entries defines no curve, so the type of the channel is not set.
        if (values.empty()) continue;
        spec.type = type == u"table" ? TransferFunction::Table : TransferFunction::Discrete;
      } else if (type == u"linear") {
        // The defaults, slope 1 and intercept 0, change nothing, so an element may give just one
        // of them. The order in the list is what tells them apart.
        values = {Number(*node, SvgAttr::Slope, 1), Number(*node, SvgAttr::Intercept, 0)};
        spec.type = TransferFunction::Linear;
      } else if (type == u"gamma") {
        // Again the defaults are neutral: amplitude 1, exponent 1 and offset 0 return the value
        // that came in.
        values = {Number(*node, SvgAttr::Amplitude, 1), Number(*node, SvgAttr::Exponent, 1),
                  Number(*node, SvgAttr::Offset, 0)};
        spec.type = TransferFunction::Gamma;
      } else {
        // The identity type, a missing one and unknown ones leave the spec alone.
        continue;
      }
      spec.values = values;
    }
    std::unique_ptr<VectorFilter> filter;
    RETURN_IF_ERROR(renderer_.CreateComponentTransferFilter(functions, &filter));
    return RunFilter(*filter, *in, *out);
  }

  Status Morphology(HtmlElement& primitive, Buffer& out) {
    Buffer in;
    RETURN_IF_ERROR(Input(primitive, SvgAttr::In, in));
    const SvgPoint radius = SvgGetNumberPair(primitive, SvgAttr::Radius, {0, 0});
    // The radius is rounded to whole pixels of the layer, each axis on its own scale: 1.5 user
    // units at a scale of 3 are 4.5 and become 5.
    const int radius_x = SvgToPixel(std::round(radius.x * ScaleX()));
    const int radius_y = SvgToPixel(std::round(radius.y * ScaleY()));
    // A radius that is not positive, or that is less than half a pixel here, turns the primitive off: the result is
    // its input.
    if (!(radius.x > 0 && radius.y > 0) || radius_x <= 0 || radius_y <= 0) return CopyBuffer(*in, out);
    RETURN_IF_ERROR(NewBuffer(width(), height(), out));
    // Everything but dilate erodes, a missing operator included. MayDrawFromNothing applies the
    // same rule and has to agree with this one.
    const bool dilate = primitive.GetAttrAsText(SvgAttr::Operator) == u"dilate";
    std::unique_ptr<VectorFilter> filter;
    RETURN_IF_ERROR(renderer_.CreateMorphologyFilter(dilate ? MorphologyOperator::Dilate : MorphologyOperator::Erode,
                                                     radius_x, radius_y, false, &filter));
    return RunFilter(*filter, *in, *out);
  }

  /// Moves the pixels of `in` by two channels of `in2`. Pixels hold their colours at full strength, as the map's
  /// colours are to be read.
  Status DisplacementMap(HtmlElement& primitive, Buffer& out) {
    Buffer in, map;
    RETURN_IF_ERROR(Input(primitive, SvgAttr::In, in));
    RETURN_IF_ERROR(Input(primitive, SvgAttr::In2, map));
    RETURN_IF_ERROR(NewBuffer(width(), height(), out));
    // Gives the index of a channel in the order red, green, blue, alpha. A missing or unknown
    // selector means alpha.
    const auto channel = [&](SvgAttr attr) {
      const std::optional<WideString> name = primitive.GetAttrAsText(attr);
      return name == u"R" ? 0 : name == u"G" ? 1 : name == u"B" ? 2 : 3;
    };
    // One scale serves both directions; a drawing that is stretched unevenly takes the mean of its two.
    const float scale = Number(primitive, SvgAttr::Scale, 0) * (ScaleX() + ScaleY()) / 2;
    std::unique_ptr<VectorFilter> filter;
    // The map goes into the filter when it is made, while the picture that is moved is its source
    // in RunFilter.
    RETURN_IF_ERROR(renderer_.CreateDisplacementFilter(*map, scale, channel(SvgAttr::XChannelSelector),
                                                       channel(SvgAttr::YChannelSelector), &filter));
    return RunFilter(*filter, *in, *out);
  }

  // The result is allocated first, so each early return below hands back a transparent picture
  // with an OK status and the rest of the filter still runs.
  Status ConvolveMatrix(HtmlElement& primitive, Buffer& out) {
    Buffer in;
    RETURN_IF_ERROR(Input(primitive, SvgAttr::In, in));
    RETURN_IF_ERROR(NewBuffer(width(), height(), out));
    const std::vector<float> order = Numbers(primitive, SvgAttr::Order);
    // A single number serves both directions, and without the attribute the kernel is 3 by 3.
    const float order_x = order.empty() ? 3 : order[0], order_y = order.size() > 1 ? order[1] : order_x;
    // A kernel that is not a whole number of cells, or that lacks values, leaves the result transparent.
    if (order_x < 1 || order_y < 1 || order_x != std::floor(order_x) || order_y != std::floor(order_y))
      return STATUS_OK;
    if (order_x > VectorConvolveFilter::kMaxKernelCells || order_y > VectorConvolveFilter::kMaxKernelCells)
      return STATUS_OK;
    // The checks above make these casts exact: both values are whole, at least 1 and within the
    // kernel limit.
    const int ox = static_cast<int>(order_x), oy = static_cast<int>(order_y);
    const std::vector<float> kernel = Numbers(primitive, SvgAttr::KernelMatrix);
    // Widened before multiplying and compared exactly; a kernel with values missing or left over
    // is not used.
    if (kernel.size() != static_cast<size_t>(ox) * static_cast<size_t>(oy)) return STATUS_OK;
    ConvolveSettings settings;
    float sum = 0;
    for (const float value : kernel) sum += value;
    // By default the kernel is divided by its sum, which keeps the brightness: nine ones give 9.
    // An edge kernel of 8 with eight times -1 sums to 0, and 1 is used instead.
    settings.divisor = Number(primitive, SvgAttr::Divisor, sum == 0 ? 1 : sum);
    // Only a divisor written as 0 gets here, as the default is never 0.
    if (settings.divisor == 0) return STATUS_OK;
    settings.bias = Number(primitive, SvgAttr::Bias, 0);
    // The default target is the middle cell, by integer division: 1 for a kernel of 3, 2 for one
    // of 4.
    settings.target_x = SvgToPixel(Number(primitive, SvgAttr::TargetX, static_cast<float>(ox / 2)));
    settings.target_y = SvgToPixel(Number(primitive, SvgAttr::TargetY, static_cast<float>(oy / 2)));
    // The target has to be a cell of the kernel, so it runs from 0 to the order less 1.
    if (settings.target_x < 0 || settings.target_x >= ox || settings.target_y < 0 || settings.target_y >= oy)
      return STATUS_OK;
    const std::optional<WideString> edge = primitive.GetAttrAsText(SvgAttr::EdgeMode);
    // A missing or unknown mode repeats the edge pixels.
    settings.edge_mode = edge == u"wrap"   ? ConvolveEdgeMode::Wrap
                         : edge == u"none" ? ConvolveEdgeMode::None
                                           : ConvolveEdgeMode::Duplicate;
    settings.preserve_alpha = primitive.GetAttrAsText(SvgAttr::PreserveAlpha) == u"true";
    // So does one that would take the drawing past its allowance of work.
    const int64_t work = int64_t{ox} * oy * width() * height();
    // Work is counted as kernel cells times layer pixels: a 5 by 5 kernel over 400 by 300 pixels
    // costs 3,000,000. The product is formed in 64 bits, as it can exceed an int.
    if (work > convolve_work_left) return STATUS_OK;
    std::unique_ptr<VectorFilter> filter;
    // A kernel that the renderer refuses is treated like the other unusable ones: it leaves the
    // result transparent and does not fail the drawing.
    if (IsError(renderer_.CreateConvolveFilter(kernel, ox, oy, settings, &filter))) return STATUS_OK;
    // Charged only once the filter exists, so a kernel that was turned down costs nothing. A later
    // convolution that needs less than what is left can still run.
    convolve_work_left -= work;
    return RunFilter(*filter, *in, *out);
  }

  /// A light's point in layer pixels; z is scaled like lengths. In bounding-box units the point is a fraction of the
  /// box, and z one of the box's diagonal over the square root of 2.
  Vector3 ToLayer(float x, float y, float z) const {
    const SvgMatrix& m = run_.user_to_view;
    if (run_.primitive_bbox) {
      x = run_.box.x + x * run_.box.width;
      y = run_.box.y + y * run_.box.height;
      // Must use the size of the box in user units, before the matrix. For a box of 30 by 40 the
      // factor is the root of 1250, about 35.4, so a z of 0.5 becomes about 17.7.
      z *= std::sqrt((run_.box.width * run_.box.width + run_.box.height * run_.box.height) / 2);
    }
    const SvgPoint view = SvgApply(m, x, y);
    // Height has no axis of its own in the matrix, so it takes the geometric mean of the two
    // scales: with 4 along x and 1 along y, z is doubled.
    const float user_scale = std::sqrt(std::sqrt(m.a * m.a + m.b * m.b) * std::sqrt(m.c * m.c + m.d * m.d));
    // The filter counts pixels from the corner of the layer, hence the shift by the layer's origin
    // for x and y but not for z.
    return {view.x - static_cast<float>(layer_rect_.x), view.y - static_cast<float>(layer_rect_.y), z * user_scale};
  }

  // Shared by diffuse and specular lighting. Settings out of range, or a primitive without a
  // light, leave the transparent buffer as the result and return OK.
  Status Lighting(HtmlElement& primitive, bool specular, Buffer& out) {
    Buffer in;
    RETURN_IF_ERROR(Input(primitive, SvgAttr::In, in));
    RETURN_IF_ERROR(NewBuffer(width(), height(), out));
    LayoutCascadeChain chain;
    const LayoutProperties& style = StyleOf(primitive, chain, style_);
    const CssColor color = style.svg_own.lighting_color;
    float channels[3] = {color.red / 255.0f, color.green / 255.0f, color.blue / 255.0f};
    // As with a flood, the light's colour has to be in the working space of the buffers.
    if (run_.linear)
      for (float& c : channels) c = ToLinear(c);
    LightingSurface surface;
    surface.specular = specular;
    surface.colour =
        PackPixel(static_cast<uint32_t>(channels[0] * 255 + 0.5f), static_cast<uint32_t>(channels[1] * 255 + 0.5f),
                  static_cast<uint32_t>(channels[2] * 255 + 0.5f));
    surface.surface_scale = Number(primitive, SvgAttr::SurfaceScale, 1);
    surface.diffuse_constant = Number(primitive, SvgAttr::DiffuseConstant, 1);
    surface.specular_constant = Number(primitive, SvgAttr::SpecularConstant, 1);
    surface.specular_exponent = Number(primitive, SvgAttr::SpecularExponent, 1);
    if (surface.diffuse_constant < 0 || (specular && surface.specular_constant < 0)) return STATUS_OK;
    // The exponent must lie between 1 and 128, both included; diffuse lighting does not use it and
    // is not held to that.
    if (specular && (surface.specular_exponent < 1 || surface.specular_exponent > 128)) return STATUS_OK;
    std::unique_ptr<VectorFilter> filter;
    // The first child that is a light wins: the loop ends as soon as a filter exists, and further
    // lights are ignored.
    for (HtmlElement* light = primitive.first_child(); light && !filter; light = light->next()) {
      if (light->IsMatchingType(T::FeDistantLight)) {
        const double azimuth = Number(*light, SvgAttr::Azimuth, 0) * std::numbers::pi / 180;
        const double elevation = Number(*light, SvgAttr::Elevation, 0) * std::numbers::pi / 180;
        // A unit vector towards the light. An elevation of 90 degrees gives 0, 0, 1 whatever the
        // azimuth; azimuth 90 at elevation 0 gives 0, 1, 0, which points down, as pixel rows count
        // downward.
        const Vector3 direction{static_cast<float>(std::cos(azimuth) * std::cos(elevation)),
                                static_cast<float>(std::sin(azimuth) * std::cos(elevation)),
                                static_cast<float>(std::sin(elevation))};
        RETURN_IF_ERROR(renderer_.CreateDistantLightFilter(surface, direction, &filter));
      } else if (light->IsMatchingType(T::FePointLight)) {
        // Point and spot lights have a place, so they go through ToLayer to share the pixel
        // coordinates of the surface; a distant light has only a direction.
        const Vector3 position =
            ToLayer(Number(*light, SvgAttr::X, 0), Number(*light, SvgAttr::Y, 0), Number(*light, SvgAttr::Z, 0));
        RETURN_IF_ERROR(renderer_.CreatePointLightFilter(surface, position, &filter));
      } else if (light->IsMatchingType(T::FeSpotLight)) {
        const Vector3 position =
            ToLayer(Number(*light, SvgAttr::X, 0), Number(*light, SvgAttr::Y, 0), Number(*light, SvgAttr::Z, 0));
        const Vector3 points_at = ToLayer(Number(*light, SvgAttr::PointsAtX, 0), Number(*light, SvgAttr::PointsAtY, 0),
                                          Number(*light, SvgAttr::PointsAtZ, 0));
        RETURN_IF_ERROR(
            renderer_.CreateSpotLightFilter(surface, position, points_at, Number(*light, SvgAttr::SpecularExponent, 1),
                                            std::fabs(Number(*light, SvgAttr::LimitingConeAngle, 360)), &filter));
      }
    }
    if (!filter) return STATUS_OK;
    return RunFilter(*filter, *in, *out);
  }

  /// Repeats the input's subregion over the whole layer; the caller cuts the result to this primitive's subregion.
  Status Tile(HtmlElement& primitive, Buffer& out) {
    Buffer in;
    RETURN_IF_ERROR(Input(primitive, SvgAttr::In, in));
    RETURN_IF_ERROR(NewBuffer(width(), height(), out));
    // The size of the tile is the subregion recorded for the input, not the extent of its visible
    // pixels: transparent margins inside the subregion are repeated too.
    const auto found = regions_.find(in.get());
    const Rect tile = found == regions_.end() ? Rect{0, 0, width(), height()} : found->second;
    // An empty tile would make the remainder below divide by 0.
    if (tile.IsEmpty()) return STATUS_OK;
    const auto wrap = [](int value, int start, int size) {
      // The remainder of a negative number is negative in C++, so it is lifted by one size. With a
      // tile from 10 that is 4 wide, 15 maps to 11 and 9 maps to 13.
      const int offset = (value - start) % size;
      return start + (offset < 0 ? offset + size : offset);
    };
    for (int y = 0; y < height(); ++y) {
      // The wrapped row lies inside the tile, and the tile inside the layer, so it is a valid row
      // of the input.
      const Pixel* from = in->Row(wrap(y, tile.y, tile.height));
      Pixel* to = out->Row(y);
      for (int x = 0; x < width(); ++x) to[x] = from[wrap(x, tile.x, tile.width)];
    }
    return STATUS_OK;
  }

  // Picks the method for the element. On success `out` holds a buffer made for this primitive, as
  // Run needs for clipping and for its maps.
  Status Primitive(HtmlElement& primitive, Buffer& out) {
    if (primitive.IsMatchingType(T::FeTile)) return Tile(primitive, out);
    if (primitive.IsMatchingType(T::FeConvolveMatrix)) return ConvolveMatrix(primitive, out);
    if (primitive.IsMatchingType(T::FeDiffuseLighting)) return Lighting(primitive, false, out);
    if (primitive.IsMatchingType(T::FeSpecularLighting)) return Lighting(primitive, true, out);
    if (primitive.IsMatchingType(T::FeFlood)) return Flood(primitive, out);
    if (primitive.IsMatchingType(T::FeOffset)) return Offset(primitive, out);
    if (primitive.IsMatchingType(T::FeGaussianBlur)) return Blur(primitive, out);
    if (primitive.IsMatchingType(T::FeMerge)) return Merge(primitive, out);
    if (primitive.IsMatchingType(T::FeBlend)) return Blend(primitive, out);
    if (primitive.IsMatchingType(T::FeComposite)) return Composite(primitive, out);
    if (primitive.IsMatchingType(T::FeColorMatrix)) return ColorMatrix(primitive, out);
    if (primitive.IsMatchingType(T::FeComponentTransfer)) return ComponentTransfer(primitive, out);
    if (primitive.IsMatchingType(T::FeMorphology)) return Morphology(primitive, out);
    if (primitive.IsMatchingType(T::FeDisplacementMap)) return DisplacementMap(primitive, out);
    // Primitives not drawn here give a transparent result.
    return NewBuffer(width(), height(), out);
  }

  const FilterRun& run_;
  // Makes the filters and is not owned; it was initialised for the size of the layer.
  VectorRenderer& renderer_;
  Rect layer_rect_;
  const LayoutProperties& style_;
  // The source is in the working colour space once Run has begun; the alpha copy stays null until
  // it is asked for, and `last_` is null until a primitive has given a result.
  Buffer source_, source_alpha_, last_;
  // Holding the buffers here keeps a named result alive after `last_` has moved on.
  std::map<WideString, Buffer> results_;
  /// The subregion of each result; SourceGraphic and the like cover the whole layer.
  std::map<const VectorBufferTarget*, Rect> regions_;
};

/// The layer of a filter whose element is turned or slanted on the canvas lies in the element's own axes, so that
/// offsets, blurs and lights follow the element: the filter region in user units, scaled as the element is, cut to
/// what the canvas can show. The element and its content are then drawn into it through that scale alone.
Status PushTurnedLayer(SvgVisitInfo& visit, const SvgRect& region, FilterRun& run) {
  SvgCanvas& canvas = *visit.canvas;
  const SvgMatrix& m = run.user_to_view;
  const Rect reach = canvas.ReachableArea();
  // Takes the reachable area back to user units to find what part of the region can be seen. The
  // bounds of a turned rectangle are larger than it, so some unseen area may remain but no visible
  // part is lost.
  const SvgMatrix to_user = ToSvgMatrix(ToVectorTransform(m).InverseOrIdentity());
  const SvgBounds seen = SvgTransformBounds(to_user, static_cast<float>(reach.x), static_cast<float>(reach.y),
                                            static_cast<float>(reach.Right()), static_cast<float>(reach.Bottom()));
  // Computed in double, as a far-reaching region or a small scale would lose too much in float.
  const double x0 = std::max<double>(region.x, seen.min_x), y0 = std::max<double>(region.y, seen.min_y);
  const double x1 = std::min<double>(double{region.x} + region.width, seen.max_x);
  const double y1 = std::min<double>(double{region.y} + region.height, seen.max_y);
  // The column lengths are the scale of the element without its turn, so the layer has about as
  // many pixels per user unit as the canvas shows.
  double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
  // Written as negated comparisons so that NaN fails as well. The caller takes this status to mean
  // that there is nothing to show, not that drawing failed.
  if (!(x1 > x0 && y1 > y0) || !(sx > 0 && sy > 0) || !std::isfinite(sx) || !std::isfinite(sy)) return STATUS_ERROR;
  // A layer slanted far would need more pixels than the view has: it is drawn coarser instead, no longer on a side
  // than twice the view's longer one and with no more pixels than the view.
  const double longest = 2.0 * std::max(reach.width, reach.height);
  // With a view of 800 by 600 the limit is 1600 pixels a side: a region 100 units wide at a scale
  // of 20 would need 2000 and is drawn at 16.
  sx = std::min(sx, longest / (x1 - x0));
  sy = std::min(sy, longest / (y1 - y0));
  const double most = static_cast<double>(reach.width) * reach.height;
  // A layer of 1600 by 1200 against a view of 800 by 600 has four times the pixels allowed; the
  // root of a quarter halves both sides. The root is needed because the factor applies to each
  // axis.
  if (const double pixels = (x1 - x0) * sx * (y1 - y0) * sy; pixels > most) {
    const double fit = std::sqrt(most / pixels);
    sx *= fit;
    sy *= fit;
  }
  // The area lies in scaled user space and need not start at 0: a region from x = 10 at a scale of
  // 2 starts at 20. Its edges are rounded outward.
  const Rect area = Rect::FromEdges(
      SvgToPixel(static_cast<float>(std::floor(x0 * sx))), SvgToPixel(static_cast<float>(std::floor(y0 * sy))),
      SvgToPixel(static_cast<float>(std::ceil(x1 * sx))), SvgToPixel(static_cast<float>(std::ceil(y1 * sy))));
  const SvgMatrix to_layer = SvgMatrix::Scaling(static_cast<float>(sx), static_cast<float>(sy));
  // Undoes the layer's scale and then applies the full matrix. It has to use the reduced factors,
  // so that a layer drawn coarser is enlarged to its right size on the canvas.
  const SvgMatrix layer_to_target =
      SvgMultiply(m, SvgMatrix::Scaling(static_cast<float>(1 / sx), static_cast<float>(1 / sy)));
  RETURN_IF_ERROR(canvas.PushTransformedLayer(area, layer_to_target));
  // A use's content lies in its user space moved by its x and y.
  canvas.values.transform = visit.element->IsMatchingType(T::Use)
                                ? SvgMultiply(to_layer, SvgMatrix::Translation(visit.use_offset.x, visit.use_offset.y))
                                : to_layer;
  // Changed only after the push has succeeded. From here on the primitives measure lengths by the
  // scale alone, and the turn is applied once, when the result is laid on the canvas.
  run.user_to_view = to_layer;
  run.layer_to_target = layer_to_target;
  return STATUS_OK;
}

/// Whether a primitive may give something where all its inputs are transparent: a flood, a light, a colour matrix,
/// a transfer or a convolution can, as can an arithmetic composite that adds a constant, and an erosion, whose
/// window without samples is opaque. The others move, spread, merge or blend what they are given, and an input that
/// is not the element's is transparent here, so they keep nothing as nothing.
bool MayDrawFromNothing(const HtmlElement& primitive) {
  // These can turn a transparent pixel into a visible one whatever their settings say here, so
  // they are not examined further.
  if (primitive.IsAnyOf(T::FeFlood, T::FeDiffuseLighting, T::FeSpecularLighting, T::FeColorMatrix,
                        T::FeComponentTransfer, T::FeConvolveMatrix))
    return true;
  if (primitive.IsMatchingType(T::FeComposite))
    return primitive.GetAttrAsText(SvgAttr::Operator) == u"arithmetic" && Number(primitive, SvgAttr::K4, 0) > 0;
  // A missing operator erodes, as in Morphology, and therefore counts as able to draw.
  if (primitive.IsMatchingType(T::FeMorphology)) return primitive.GetAttrAsText(SvgAttr::Operator) != u"dilate";
  return false;
}

}  // namespace

// Refills the allowance for convolutions. It is shared by all filters that run until the next
// call, so calling this for each filter would lift the limit on a drawing with many of them.
void SvgBeginFilterWork() { convolve_work_left = kSvgMaxConvolveWork; }

// Redirects the element's drawing into a layer if it has a filter. OK with `visit.filtered` set
// means a layer is open and SvgEndFilter must close it; OK without it means that the element draws
// plainly. SVG_STATUS_NOT_RENDERED means that the element is to be left out, and no layer is open
// then.
Status SvgBeginFilter(SvgVisitInfo& visit) {
  SvgCanvas* canvas = visit.canvas;
  // Hit tests and measuring walks see the element without its filter, so no layer is pushed for
  // them.
  if (!canvas || canvas->hit_mode() != SvgHitMode::Paint || visit.Has(SvgVisitFlag::BoundingBox)) return STATUS_OK;
  bool named = false;
  HtmlElement* filter = FindFilter(visit, named);
  // A filter that is named but cannot be used hides the element; no filter at all is the ordinary
  // case.
  if (!filter) return named ? SVG_STATUS_NOT_RENDERED : STATUS_OK;
  FilterRun run;
  run.filter = filter;
  SvgBounds box;
  RETURN_IF_ERROR(SvgComputeBoundingBox(visit, box));
  // An empty box becomes a rectangle of zeros. That ends the filter below if the region depends on
  // the box, while a region in user units can still be drawn, as for a flood on an empty group.
  run.box = box.IsEmpty() ? SvgRect{} : box.ToRect();
  run.user_to_view = canvas->values.transform;
  // A use has moved its user space by its x and y already; its box and the filter region lie in the space before.
  if (visit.element->IsMatchingType(T::Use))
    run.user_to_view = SvgMultiply(run.user_to_view, SvgMatrix::Translation(-visit.use_offset.x, -visit.use_offset.y));
  // The two unit attributes have opposite defaults: the region follows the box, the primitives
  // follow user space.
  const bool region_bbox =
      SvgGetUnits(*filter, SvgAttr::FilterUnits, kSvgUnitsObjectBoundingBox) == kSvgUnitsObjectBoundingBox;
  run.primitive_bbox =
      SvgGetUnits(*filter, SvgAttr::PrimitiveUnits, kSvgUnitsUserSpaceOnUse) == kSvgUnitsObjectBoundingBox;
  LayoutCascadeChain chain;
  const LayoutProperties& filter_style = StyleOf(*filter, chain, *visit.style);
  // Read from the filter element and applied to all of its primitives; any value other than sRGB
  // works in linear light.
  run.linear = filter_style.svg.color_interpolation_filters != SvgColorInterpolation::SRgb;
  // The filter region, by default a tenth of the box more on every side.
  const SvgLengthContext lengths = SvgVisitLengthContext(visit);
  const SvgUnitsMode units = region_bbox ? SvgUnitsMode::ObjectBoundingBox : SvgUnitsMode::UserSpaceOnUse;
  const auto get = [&](SvgAttr attr, SvgDirection direction, float fallback) {
    return SvgGetLengthAttribute(*filter, attr, direction, units, lengths).value_or(fallback);
  };
  // The fallbacks follow the units: plain fractions for the box, or the same share of the viewport
  // in user space.
  SvgRect region{get(SvgAttr::X, SvgDirection::Horizontal, region_bbox ? -0.1f : -0.1f * lengths.viewport_width),
                 get(SvgAttr::Y, SvgDirection::Vertical, region_bbox ? -0.1f : -0.1f * lengths.viewport_height),
                 get(SvgAttr::Width, SvgDirection::Horizontal, region_bbox ? 1.2f : 1.2f * lengths.viewport_width),
                 get(SvgAttr::Height, SvgDirection::Vertical, region_bbox ? 1.2f : 1.2f * lengths.viewport_height)};
  if (region_bbox) {
    // Fractions of a box without width or height have no meaning, so a straight horizontal line
    // with such a filter is not drawn.
    if (run.box.width <= 0 || run.box.height <= 0) return SVG_STATUS_NOT_RENDERED;
    // With a box at x = 100 that is 50 wide, the defaults give a region from 95 with a width of
    // 60.
    region = {run.box.x + region.x * run.box.width, run.box.y + region.y * run.box.height, region.width * run.box.width,
              region.height * run.box.height};
  }
  if (region.width <= 0 || region.height <= 0) return SVG_STATUS_NOT_RENDERED;
  Status pushed = STATUS_OK;
  // Either term off the diagonal means a turn or a slant. Otherwise the axes of layer and canvas
  // agree, and the result can be copied without resampling.
  if (run.user_to_view.b != 0 || run.user_to_view.c != 0) {
    pushed = PushTurnedLayer(visit, region, run);
  } else {
    const SvgBounds view =
        SvgTransformBounds(run.user_to_view, region.x, region.y, region.x + region.width, region.y + region.height);
    // Rounded outward, so the layer covers each pixel that the region touches.
    const Rect area = Rect::FromEdges(SvgToPixel(std::floor(view.min_x)), SvgToPixel(std::floor(view.min_y)),
                                      SvgToPixel(std::ceil(view.max_x)), SvgToPixel(std::ceil(view.max_y)));
    pushed = canvas->PushOffscreen(area);
  }
  if (pushed == STATUS_ERROR) return SVG_STATUS_NOT_RENDERED;  // Nothing of the region is on the canvas.
  // Other failures, such as a lack of memory, are real and are passed on.
  RETURN_IF_ERROR(pushed);
  try {
    // Pushed after the layer, so that `runs` and the canvas's layers stay in step; both are last
    // in, first out, and nested filters depend on that.
    runs.push_back(run);
  } catch (const std::bad_alloc&) {
    // The layer is already open, and without a run nobody would close it, so it is taken off and
    // dropped here.
    Rect dropped;
    canvas->PopOffscreen(dropped);
    return STATUS_NO_MEMORY;
  }
  // Set last: SvgEndFilter pops a run only when it sees this flag, and each failure above returns
  // with it unset.
  visit.filtered = true;
  return STATUS_OK;
}

// Gives the rectangle of the open layer, or none when no filter is open for this visit. A turned
// layer has none to give, as its pixels do not lie along the axes of the canvas.
std::optional<Rect> SvgOpenFilterArea(const SvgVisitInfo& visit) {
  if (!visit.filtered || runs.empty() || !visit.canvas || visit.canvas->IsTargetTurned()) return std::nullopt;
  return visit.canvas->target_rect();
}

// Closes what SvgBeginFilter opened: takes the layer off the canvas, runs the primitives over it
// and lays the result down. Without an open filter it does nothing, so it may be called for any
// element.
Status SvgEndFilter(SvgVisitInfo& visit) {
  if (!visit.filtered || runs.empty()) return STATUS_OK;
  visit.filtered = false;
  // Copied, since the entry is removed at once while the graph keeps a reference to the run until
  // the end. Removing it first also keeps the stack right on every error return below.
  const FilterRun run = runs.back();
  runs.pop_back();
  SvgCanvas& canvas = *visit.canvas;
  Rect area;
  // The canvas draws to the target below again from here on, and `area` tells where the layer lay.
  std::unique_ptr<VectorBufferTarget> layer = canvas.PopOffscreen(area);
  if (!layer) return STATUS_OK;
  // An element that drew nothing, under a filter that makes nothing of nothing, leaves nothing to lay down: its
  // primitives would each work over the whole region for it, and a drawing of many such elements for ever.
  bool may_draw = false;
  for (const HtmlElement* primitive = run.filter->first_child(); primitive && !may_draw; primitive = primitive->next())
    may_draw = primitive->IsSvg() && primitive->IsElement() && MayDrawFromNothing(*primitive);
  // Tested in this order so that the layer is examined only when the filter cannot draw from
  // nothing. If the answer is no, the layer is still held here and goes to the graph.
  if (!may_draw && canvas.KeepIfClear(layer)) return STATUS_OK;
  VectorRenderer renderer;
  RETURN_IF_ERROR(renderer.Init(area.width, area.height, 1));
  FilterGraph graph(run, renderer, area, *visit.style);
  Buffer result;
  // The graph takes over the layer and may convert it in place; nothing here reads it afterwards.
  RETURN_IF_ERROR(graph.Run(Buffer(std::move(layer)), result));
  // A turned layer is mapped onto the canvas by its matrix; a straight one goes back pixel for
  // pixel to where it was taken from.
  if (run.layer_to_target) return canvas.CompositeTransformed(*result, area, *run.layer_to_target);
  return canvas.CompositeOver(*result, area);
}

}  // namespace torvi
