#pragma once

#include <optional>

#include "foundation/containers/ref.h"
#include "foundation/strings/wide_string.h"
#include "svg/values/svg_geometry.h"
#include "svg/values/svg_value_classes.h"
#include "svg/values/svg_viewport.h"

namespace torvi {

class HtmlElement;
class SvgDocumentContext;

/// How the outermost svg element of a document maps its drawing onto its viewport.
struct SvgOutermostView {
  std::optional<SvgRect> view_box;
  /// Null for the default, xMidYMid meet.
  Ref<SvgAspectRatioValue> aspect;
  /// Applied after the viewBox mapping.
  SvgMatrix fragment_transform;
};

/// Reads "svgView(viewBox(x,y,w,h);preserveAspectRatio(...);transform(...))" into `view`; other specifications are
/// passed over. SVG_STATUS_SYNTAX_ERROR for text of another form, keeping the parts read before the error.
[[nodiscard]] Status ParseSvgView(WideView fragment, SvgOutermostView& view);

/// The viewBox of a drawing that a picture shows when it gives none: its own width and height from the origin, when
/// it gives both and neither is a percentage.
std::optional<SvgRect> SvgImplicitViewBox(const HtmlElement& svg, const SvgLengthContext& lengths);

/// The view of the outermost svg: its own viewBox and preserveAspectRatio, or, when it is the root of its document,
/// those of the element that the address's `fragment` names (read from that element's svg, then from the view
/// element itself when it is one) or of an svgView specification. A drawing that a picture shows and that has no
/// viewBox gets its implicit one.
SvgOutermostView SvgResolveOutermostView(const HtmlElement& svg, WideView fragment, bool is_document_root,
                                         bool shown_by_picture, const SvgLengthContext& lengths);

/// The same for the outermost svg of a document context, from the address and the frame that the document is shown
/// in.
SvgOutermostView SvgGetOutermostView(const SvgDocumentContext& document, const SvgLengthContext& lengths);

}  // namespace torvi
