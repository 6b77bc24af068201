/*
 * Works out how an outermost svg is shown: its view box, its aspect ratio and an extra transform.
 * SvgGetOutermostView gathers the inputs from the document and its frame, and
 * SvgResolveOutermostView layers the sources into one SvgOutermostView, where a later source
 * replaces what an earlier one gave. Attributes come first, then a view element or an svgView
 * specification from the fragment, then a box made from width and height if there is still none.
 * The aspect ratio of a host that draws the document is put in last.
 */
#include "svg/render/svg_view_fragment.h"

#include "browsing/frames/frame_element.h"
#include "browsing/frames_document.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "svg/render/svg_document_context.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_parse.h"
#include "svg/values/svg_status.h"

namespace torvi {
namespace {

constexpr WideView kSvgViewStart = u"svgView(";

/// The text between "name(" and the closing parenthesis, when `specification` starts with that name.
std::optional<WideView> ArgumentsOf(WideView specification, WideView name) {
  // The size test keeps the index in range. The caller has checked that the text ends in a
  // parenthesis, so the length below cannot wrap: "viewBox(0 0 10 10)" has 18 characters and
  // yields the 9 from index 8.
  if (!specification.starts_with(name) || specification.size() <= name.size() || specification[name.size()] != u'(')
    return std::nullopt;
  return specification.substr(name.size() + 1, specification.size() - name.size() - 2);
}

// A specification with any other name is passed over and counts as success.
Status ParseSpecification(WideView specification, SvgOutermostView& view) {
  if (const auto arguments = ArgumentsOf(specification, u"viewBox")) {
    Ref<SvgRectValue> rect;
    RETURN_IF_ERROR(SvgParseViewBox(*arguments, rect));
    // Parsing can succeed and still leave no value, which must be caught before the dereference.
    if (!rect) return SVG_STATUS_SYNTAX_ERROR;
    view.view_box = rect->rect;
  } else if (const auto arguments = ArgumentsOf(specification, u"preserveAspectRatio")) {
    Ref<SvgAspectRatioValue> aspect;
    RETURN_IF_ERROR(SvgParseAspectRatio(*arguments, aspect));
    if (!aspect) return SVG_STATUS_SYNTAX_ERROR;
    view.aspect = aspect;
  } else if (const auto arguments = ArgumentsOf(specification, u"transform")) {
    SvgValueList transforms(SvgValueKind::Transform);
    RETURN_IF_ERROR(SvgParseTransformList(*arguments, transforms));
    // Transforms accumulate over repeated specifications, whereas a second viewBox or
    // preserveAspectRatio replaces the first.
    view.fragment_transform.MultiplyRight(transforms.FoldTransforms());
  }
  return STATUS_OK;
}

/// The values that `element` itself gives.
void ReadOwnView(const HtmlElement& element, SvgOutermostView& view) {
  // Only values that are present are written, so a view element without a viewBox keeps the one
  // its svg gave.
  if (const auto view_box = SvgGetViewBox(element)) view.view_box = view_box;
  if (SvgAspectRatioValue* aspect = SvgGetAspectRatio(element)) view.aspect = Ref<SvgAspectRatioValue>(aspect);
}

const HtmlElement* NearestSvg(const HtmlElement& element) {
  for (const HtmlElement* node = &element; node; node = node->parent())
    if (node->IsMatchingType(SvgElementType::Svg)) return node;
  return nullptr;
}

}  // namespace

Status ParseSvgView(WideView fragment, SvgOutermostView& view) {
  // The two tests cannot share a character, so a fragment that passes has at least nine and the
  // length below cannot wrap.
  if (!fragment.starts_with(kSvgViewStart) || !fragment.ends_with(u')')) return SVG_STATUS_SYNTAX_ERROR;
  WideView rest = fragment.substr(kSvgViewStart.size(), fragment.size() - kSvgViewStart.size() - 1);
  while (true) {
    const size_t end = rest.find(u';');
    const WideView specification = rest.substr(0, end);
    // A trailing semicolon leaves an empty last piece and fails here, after the earlier pieces
    // have been stored in the view.
    if (specification.empty() || !specification.ends_with(u')')) return SVG_STATUS_SYNTAX_ERROR;
    RETURN_IF_ERROR(ParseSpecification(specification, view));
    if (end == WideView::npos) return STATUS_OK;
    rest.remove_prefix(end + 1);
  }
}

std::optional<SvgRect> SvgImplicitViewBox(const HtmlElement& svg, const SvgLengthContext& lengths) {
  const std::optional<SvgLength> width = SvgGetLength(svg, SvgAttr::Width);
  const std::optional<SvgLength> height = SvgGetLength(svg, SvgAttr::Height);
  // A percentage gives no fixed size to build a box from.
  if (!width || !height || width->unit == SvgLengthUnit::Percent || height->unit == SvgLengthUnit::Percent)
    return std::nullopt;
  return SvgRect{0, 0, SvgLengthToUserUnits(*width, SvgDirection::Horizontal, lengths),
                 SvgLengthToUserUnits(*height, SvgDirection::Vertical, lengths)};
}

SvgOutermostView SvgResolveOutermostView(const HtmlElement& svg, WideView fragment, bool is_document_root,
                                         bool shown_by_picture, const SvgLengthContext& lengths) {
  SvgOutermostView view;
  // Null here switches off all fragment handling below, as for an svg that is not the document's
  // root.
  const LogicalDocument* document = is_document_root && !fragment.empty() ? svg.GetRootDocument() : nullptr;
  const HtmlElement* named =
      document && !fragment.starts_with(kSvgViewStart) ? document->GetElementById(fragment) : nullptr;
  const HtmlElement* named_svg = named ? NearestSvg(*named) : nullptr;
  // An id inside a nested svg selects that svg's values instead of the outermost one's.
  ReadOwnView(named_svg ? *named_svg : svg, view);
  if (named && named->IsMatchingType(SvgElementType::View)) ReadOwnView(*named, view);
  // A fragment that does not parse leaves what it gave before the error.
  if (document && !named) IgnoreStatus(ParseSvgView(fragment, view));
  if (!view.view_box && shown_by_picture) view.view_box = SvgImplicitViewBox(svg, lengths);
  return view;
}

SvgOutermostView SvgGetOutermostView(const SvgDocumentContext& document, const SvgLengthContext& lengths) {
  const HtmlElement& root = document.root();
  const LogicalDocument* logical = document.logical_document();
  const bool is_document_root = logical && logical->document_element() == &root;
  const FramesDocument* frames_document = logical ? logical->frames_document() : nullptr;
  const FrameElement* frame = frames_document ? frames_document->GetFrameElement() : nullptr;
  const bool shown_by_picture = frame && frame->GetElement() && frame->GetElement()->IsMatchingType(ElementType::Img);
  const WideView fragment = document.view_fragment() ? WideView(*document.view_fragment())
                            : logical                ? logical->url().RelativeName()
                                                     : WideView();
  SvgOutermostView view = SvgResolveOutermostView(root, fragment, is_document_root, shown_by_picture, lengths);
  // The image, animation or foreignObject that draws the document places it by its own preserveAspectRatio, in
  // place of the document's.
  const HtmlElement* host = frame ? frame->GetElement() : nullptr;
  if (const HtmlElement* drawn_by = document.drawn_by()) {
    // This assigns even a null result, so a host without the attribute still clears the document's
    // own value.
    view.aspect = Ref<SvgAspectRatioValue>(SvgGetAspectRatio(*drawn_by));
  } else if (document.HasFlag(SvgDocumentFlag::DrawnAsAnimation) && host &&
             host->IsMatchingType(SvgElementType::Animation)) {
    view.aspect = Ref<SvgAspectRatioValue>(SvgGetAspectRatio(*host));
  }
  return view;
}

}  // namespace torvi
