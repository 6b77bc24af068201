#pragma once

#include <vector>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"

namespace torvi {

class DocumentRendering;
class DocumentParts;
class HtmlElement;
class PaintDevice;

/// A range of one text element's characters that is painted highlighted.
struct TextHighlight {
  enum class Kind { Selection, CurrentMatch, OtherMatch };

  int start;
  /// May lie beyond the text when the range goes on in a later element.
  int end;
  Kind kind;
};

/// What the user has selected, found or navigated to in a document, as painting needs to know it.
class PaintHighlights {
 public:
  /// Appends the ranges in `text`, in ascending order.
  virtual void GetTextHighlights(const HtmlElement& text, std::vector<TextHighlight>& ranges) const = 0;

 protected:
  ~PaintHighlights() = default;
};

/// What painting found out on its way.
struct PaintResult {
  bool has_fixed_content = false;
};

/// Reflows the document if need be and paints `area`, given in document coordinates. `highlights` may be null.
Status PaintDocument(DocumentParts& frames_doc, PaintDevice& device, const Rect& area,
                     const PaintHighlights* highlights, PaintResult& result);

/// Paints the boxes of `root`, an element whose content is laid out apart from the page (IsForeignContentRoot), over
/// `area` in its own coordinates; nothing of the page's canvas shows below them.
Status PaintElementBoxes(DocumentParts& frames_doc, PaintDevice& device, HtmlElement& root, const Rect& area);

/// Paints only the canvas, as while style sheets hold the layout back.
void PaintCanvas(DocumentRendering& document, PaintDevice& device, const Rect& area);

/// Repaints the blinking text in view.
void InvalidateBlinkingText(DocumentParts& frames_doc);

}  // namespace torvi
