#pragma once

#include "platform/geometry.h"
#include "style/border_edge.h"
#include "style/length.h"

namespace torvi {

class DocumentRendering;
class HtmlElement;
class PaintDevice;
class VerticalBox;
struct Background;

// Rectangles here are in the coordinates that the device stands at.

/// Fills `area` with the background of `owner`. The image is placed against `positioning_area`.
void PaintBackground(DocumentRendering& document, PaintDevice& device, const HtmlElement& owner,
                     const Background& background, const Rect& area, const Rect& positioning_area,
                     bool extends_earlier = false);

/// Draws the borders just inside `rect`.
void PaintBorders(PaintDevice& device, const Rect& rect, const Sides<BorderEdge>& border);

/// The background of a box with the border box `rect`, unless that background is the canvas's.
void PaintBoxBackground(DocumentRendering& document, PaintDevice& device, const VerticalBox& box, const Rect& rect);
/// The background and borders of a box that the device stands at.
void PaintBoxDecorations(DocumentRendering& document, PaintDevice& device, const VerticalBox& box);

/// The box whose background is the canvas's (CSS 2.1 §14.2); null without one.
const VerticalBox* FindCanvasBackgroundBox(const DocumentRendering& document);

/// The LEGEND that sits on the top border of a FIELDSET; null for other boxes.
const VerticalBox* FindLegend(const VerticalBox& fieldset);

}  // namespace torvi
