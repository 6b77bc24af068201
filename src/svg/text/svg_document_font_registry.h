// The fonts that one SVG document defines, offered by family name.
#pragma once

#include <bitset>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/status_codes.h"
#include "text/fonts/font_provider.h"

namespace torvi {

class HtmlElement;
class SvgDocumentContext;
class SvgDocumentFont;

/// Reads the font elements below `element` (a font, or a font-face with its sources) into the description and the
/// font, either of which may be null. `visited` holds the elements read in this pass: a font-face-uri that leads back
/// to one of them reads nothing more.
[[nodiscard]] Status SvgReadFontElements(SvgDocumentContext* document, HtmlElement& element, FontInfo* description,
                                         SvgDocumentFont* font, std::unordered_set<const HtmlElement*>& visited);

/// The font-face elements of a document, grouped into families by their font-family, and the fonts made of them.
class SvgDocumentFontRegistry {
 public:
  /// Weight bits are by weight index, 1 (100) to 9 (900).
  using Weights = std::bitset<FontAttributes::kBoldestWeight + 1>;

  explicit SvgDocumentFontRegistry(SvgDocumentContext* document) : document_(document) {}
  ~SvgDocumentFontRegistry();

  /// Registers every font-face element of the tree below `root`.
  [[nodiscard]] Status Collect(HtmlElement& root);
  /// `size` is the face's rounded font-size, -1 for none; weights default to normal alone.
  [[nodiscard]] Status AddFace(HtmlElement& font_face, FontInfo description, int size, Weights weights, bool small_caps,
                               bool italic);
  /// The font of the family's best face for the request, read on first use and kept; null when the family is not
  /// the document's. Its glyphs measure in ems.
  SvgDocumentFont* CreateFont(WideView family, float size, int weight, bool small_caps, bool italic);
  /// The family's description with the font number; STATUS_ERROR for an unknown number.
  [[nodiscard]] Status GetFaceInfo(int font_number, FontInfo& out) const;
  size_t family_count() const { return families_.size(); }

 private:
  struct Face {
    HtmlElement* element = nullptr;
    int size = -1;
    Weights weights;
    bool small_caps = false;
    bool italic = false;
    std::unique_ptr<SvgDocumentFont> font;
  };
  struct Family {
    FontInfo description;
    std::vector<Face> faces;
  };

  Face* ChooseFace(Family& family, float size, int weight, bool small_caps, bool italic);

  SvgDocumentContext* document_;
  std::vector<Family> families_;
};

}  // namespace torvi
