/*
 * Turns the font-face elements of an SVG tree into families of faces, and the faces into fonts
 * that are built only when a run of text asks for them. Collect gathers a description, weights and
 * size per face and hands them to AddFace, which merges faces whose family names match without
 * regard to case; CreateFont later picks a face and reads its glyphs. One reader serves both
 * passes: with a description it records names and coverage, with a font it stores metrics, glyphs
 * and kerning. Faces hold plain pointers to their elements, so the elements must still exist
 * whenever CreateFont runs. The fonts belong to the registry, whose destructor has the engine's
 * glyph runs forget them before they are freed.
 */
#include "svg/text/svg_document_font_registry.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

#include "document/html_element.h"
#include "foundation/strings/ascii.h"
#include "svg/render/svg_references.h"
#include "svg/svg_engine.h"
#include "svg/text/svg_document_font.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_viewport.h"
#include "text/fonts/font_manager.h"
#include "text/unicode/shaping.h"

namespace torvi {
namespace {

using T = SvgElementType;

// Other Unicode spaces, such as the no-break space, count as text and stay in the items.
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// The result is a view into the caller's characters, so it must not outlive them.
WideView Trim(WideView text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

/// The comma-separated items of an attribute, trimmed, with quotes taken off; empty items are dropped.
std::vector<WideString> CommaItems(const HtmlElement& element, AttrKey key) {
  std::vector<WideString> items;
  const std::optional<WideString> text = element.GetAttrAsText(key);
  if (!text) return items;
  WideView rest(*text);
  while (!rest.empty()) {
    const size_t comma = rest.find(u',');
    WideView item = Trim(rest.substr(0, comma));
    // The length test keeps a lone quote from serving as its own closing quote. 'My Font' in
    // quotes becomes My Font; spaces just inside the quotes stay, as trimming happens before.
    if (item.size() >= 2 && (item.front() == u'\'' || item.front() == u'"') && item.back() == item.front())
      item = item.substr(1, item.size() - 2);
    if (!item.empty()) items.emplace_back(item);
    // Needed before the step below: npos + 1 wraps to 0, which would remove nothing and repeat the
    // last item for ever.
    if (comma == WideView::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return items;
}

// An infinite or NaN value counts as a missing attribute, so it cannot spread into scaled metrics
// and advances.
std::optional<float> NumberAttr(const HtmlElement& element, SvgAttr attr) {
  std::optional<float> value = SvgGetNumber(element, attr);
  if (value && !std::isfinite(*value)) return std::nullopt;
  return value;
}

/// The size that a face is made for: an absolute size keyword or a length, in whole user units; -1 for none, and for
/// a size relative to the text's own (percentages, em and ex).
int FaceSizeOf(const HtmlElement& face) {
  const auto* value = SvgGetValue<SvgFontSizeValue>(face, SvgAttr::FontSize);
  if (!value) return -1;
  const SvgFontSize& size = value->size;
  // Stays -1 when neither branch applies, which the range test below turns into the result for no
  // size.
  float user_units = -1;
  if (size.mode == SvgFontSizeMode::Absolute) {
    user_units = SvgAbsoluteFontSizeInUserUnits(size.absolute);
  } else if (size.mode == SvgFontSizeMode::Length && size.length.unit != SvgLengthUnit::Percent &&
             size.length.unit != SvgLengthUnit::Em && size.length.unit != SvgLengthUnit::Ex) {
    const SvgLengthContext context{.dpi_x = SvgGetScreenDpi(SvgDirection::Horizontal)};
    user_units = SvgLengthToUserUnits(size.length, SvgDirection::Horizontal, context);
  }
  // The range is tested before rounding, as a value that does not fit in an int has no usable
  // conversion. INT32_MAX becomes 2147483648 as a float, hence the strict comparison. A size of
  // 12.5 gives 13, and 0 is a real size, distinct from -1.
  return std::isfinite(user_units) && user_units >= 0 && user_units < static_cast<float>(INT32_MAX)
             ? static_cast<int>(std::lround(user_units))
             : -1;
}

// The keywords are matched with their case; a missing or unknown one gives the isolated form.
SvgArabicForm ArabicFormOf(const HtmlElement& element) {
  const std::optional<WideString> form = element.GetAttrAsText(SvgAttr::ArabicForm);
  if (!form) return SvgArabicForm::Isolated;
  const WideView text = Trim(*form);
  if (text == u"initial") return SvgArabicForm::Initial;
  if (text == u"medial") return SvgArabicForm::Medial;
  if (text == u"terminal") return SvgArabicForm::Terminal;
  return SvgArabicForm::Isolated;
}

/// The face's weights by index, from font-weight: normal and bold, or numbers in hundreds.
SvgDocumentFontRegistry::Weights WeightsOf(const HtmlElement& face) {
  // Items that match no case below are skipped: "normal, 700, 450" sets bits 4 and 7. The set may
  // stay empty, which AddFace replaces with normal.
  SvgDocumentFontRegistry::Weights weights;
  for (const WideString& item : CommaItems(face, SvgAttr::FontWeight)) {
    if (item == u"normal") {
      weights.set(4);
    } else if (item == u"bold") {
      weights.set(7);
    } else if (item.size() == 3 && item[0] >= u'1' && item[0] <= u'9' && item.substr(1) == u"00") {
      weights.set(static_cast<size_t>(item[0] - u'0'));
    }
  }
  return weights;
}

// Marks the Unicode block of a glyph's character as covered by the face. Without a font manager
// there is no block table to ask, and the coverage stays as it was.
void AddCoverage(FontInfo& description, char16_t character, SvgArabicForm form) {
  const FontManager* fonts = FontManager::TryGet();
  if (!fonts) return;
  const auto add = [&](char16_t c) {
    const int block = fonts->GetUnicodeBlock(c).number;
    if (block >= 0 && block < kNoUnicodeBlock) description.coverage.set(static_cast<size_t>(block));
  };
  add(character);
  // Only letters of the Arabic block go on to be looked up as presentation forms.
  if (character < 0x0600 || character > 0x06FF) return;
  // Indexed by the numeric value of SvgArabicForm, so the order must follow that enum: None gives
  // Isolated, and Terminal (3) gives Final.
  static constexpr ArabicForm kForms[] = {ArabicForm::Isolated, ArabicForm::Initial, ArabicForm::Medial,
                                          ArabicForm::Final, ArabicForm::Isolated};
  // Text that is already shaped uses presentation forms, which lie in other blocks than the base
  // letter, so their block is marked too. A result of 0 means that the letter has no such form.
  if (const char16_t shaped = ArabicPresentationForm(character, kForms[static_cast<size_t>(form)])) add(shaped);
}

/// A number for the family: the device's for one of its fonts, else one past them that no other family has.
int FontNumberFor(WideView family, size_t family_index) {
  const FontManager* fonts = FontManager::TryGet();
  // The index keeps the numbers of different families apart, as families are only ever appended.
  if (!fonts) return static_cast<int>(family_index) + 2;
  if (const int number = fonts->GetFontNumber(family); fonts->IsValidFontNumber(number)) return number;
  // With 40 device fonts, the family at index 2 gets 44, beyond the device's own count.
  return fonts->FontCount() + 2 + static_cast<int>(family_index);
}

// Only the first family name is used. The italic flag is set but not cleared, and a face without
// font-family leaves the name as it was.
void ReadFaceDescription(const HtmlElement& face, FontInfo& description) {
  const std::vector<WideString> families = CommaItems(face, SvgAttr::FontFamily);
  if (!families.empty()) description.face = families.front();
  for (const WideString& style : CommaItems(face, SvgAttr::FontStyle))
    if (style == u"italic" || style == u"oblique") description.has_italic = true;
}

// The horizontal and vertical advances are absent because ReadFace takes them from the enclosing
// font element instead.
constexpr std::pair<SvgAttr, SvgFontMetric> kMetricAttributes[] = {
    {SvgAttr::Ascent, SvgFontMetric::Ascent},
    {SvgAttr::Descent, SvgFontMetric::Descent},
    {SvgAttr::UnderlinePosition, SvgFontMetric::UnderlinePosition},
    {SvgAttr::OverlinePosition, SvgFontMetric::OverlinePosition},
    {SvgAttr::StrikethroughPosition, SvgFontMetric::StrikethroughPosition},
    {SvgAttr::UnderlineThickness, SvgFontMetric::UnderlineThickness},
    {SvgAttr::OverlineThickness, SvgFontMetric::OverlineThickness},
    {SvgAttr::StrikethroughThickness, SvgFontMetric::StrikethroughThickness},
    {SvgAttr::Alphabetic, SvgFontMetric::Alphabetic},
    {SvgAttr::Hanging, SvgFontMetric::Hanging},
    {SvgAttr::Ideographic, SvgFontMetric::Ideographic},
    {SvgAttr::Mathematical, SvgFontMetric::Mathematical},
    {SvgAttr::VAlphabetic, SvgFontMetric::VAlphabetic},
    {SvgAttr::VHanging, SvgFontMetric::VHanging},
    {SvgAttr::VIdeographic, SvgFontMetric::VIdeographic},
    {SvgAttr::VMathematical, SvgFontMetric::VMathematical},
};

/// The reader of one pass over font elements.
class FontElementReader {
 public:
  // Either of the description and the font may be null. The visited set is the caller's and must
  // outlive the reader.
  FontElementReader(SvgDocumentContext* document, FontInfo* description, SvgDocumentFont* font,
                    std::unordered_set<const HtmlElement*>& visited)
      : document_(document), description_(description), font_(font), visited_(visited) {}

  Status Read(HtmlElement& element, int depth) {
    // Nesting deeper than any font needs is refused, as is an element read before in this pass.
    if (depth > kDepthLimit || !visited_.insert(&element).second) return STATUS_OK;
    RETURN_IF_ERROR(ReadOne(element, depth));
    // Only these containers have their children read; a font-face-uri is followed to its target in
    // ReadOne instead.
    if (!element.IsAnyOf(T::Font, T::FontFace, T::FontFaceSrc)) return STATUS_OK;
    for (HtmlElement* child = element.first_child(); child; child = child->next())
      if (child->IsSvg()) RETURN_IF_ERROR(Read(*child, depth + 1));
    return STATUS_OK;
  }

 private:
  // Following a reference counts as a level too: from a font-face at 0, its source is at 1, the
  // uri at 2, the target font at 3 and that font's glyphs at 4.
  static constexpr int kDepthLimit = 16;

  Status ReadOne(HtmlElement& element, int depth) {
    if (element.IsMatchingType(T::Font)) {
      // Held back until the font-face is read, since units-per-em stands there and is needed to
      // scale them. Both are replaced even when absent, so a font reached by reference does not
      // inherit the advances of an earlier one.
      horizontal_advance_ = NumberAttr(element, SvgAttr::HorizAdvX);
      vertical_advance_ = NumberAttr(element, SvgAttr::VertAdvY);
      return STATUS_OK;
    }
    if (element.IsMatchingType(T::FontFace)) return ReadFace(element);
    if (element.IsAnyOf(T::Glyph, T::MissingGlyph)) return ReadGlyph(element);
    if (element.IsAnyOf(T::Hkern, T::Vkern)) return ReadKern(element);
    if (element.IsMatchingType(T::FontFaceUri)) {
      HtmlElement* target = SvgGetHrefTarget(document_, element);
      return target ? Read(*target, depth + 1) : STATUS_OK;
    }
    return STATUS_OK;
  }

  Status ReadFace(const HtmlElement& face) {
    if (description_) ReadFaceDescription(face, *description_);
    if (!font_) return STATUS_OK;
    // Must come before the metrics: SetUnitsPerEm puts the defaults back and sets the scale that
    // SetMetric uses. With 2000 units per em and a scale reference of 1, an ascent of 1600 is
    // stored as 0.8.
    if (const std::optional<float> units = NumberAttr(face, SvgAttr::UnitsPerEm)) font_->SetUnitsPerEm(*units);
    if (horizontal_advance_) font_->SetMetric(SvgFontMetric::HorizontalAdvance, *horizontal_advance_);
    if (vertical_advance_) font_->SetMetric(SvgFontMetric::VerticalAdvance, *vertical_advance_);
    for (const auto& [attr, metric] : kMetricAttributes)
      if (const std::optional<float> value = NumberAttr(face, attr)) font_->SetMetric(metric, *value);
    return STATUS_OK;
  }

  Status ReadGlyph(const HtmlElement& glyph) {
    const std::optional<WideString> unicode = glyph.GetAttrAsText(SvgAttr::Unicode);
    const std::optional<WideString> name = glyph.GetAttrAsText(SvgAttr::GlyphName);
    const SvgArabicForm form = ArabicFormOf(glyph);
    // Only the first UTF-16 unit counts, so a ligature for "ffi" marks just the block of "f".
    if (description_ && unicode && !unicode->empty()) AddCoverage(*description_, (*unicode)[0], form);
    if (!font_) return STATUS_OK;
    const auto* outline = SvgGetValue<SvgPathValue>(glyph, SvgAttr::D);
    const std::optional<float> horizontal = NumberAttr(glyph, SvgAttr::HorizAdvX);
    const std::optional<float> vertical = NumberAttr(glyph, SvgAttr::VertAdvY);
    // Handled before the test below, because a missing glyph needs neither a character nor a name.
    if (glyph.IsMatchingType(T::MissingGlyph)) {
      font_->SetMissingGlyph(outline, horizontal, vertical);
      return STATUS_OK;
    }
    // Neither text nor a kerning pair could ever refer to such a glyph.
    if ((!unicode || unicode->empty()) && (!name || name->empty())) return STATUS_OK;
    return font_->AddGlyph(unicode.value_or(WideString()), name.value_or(WideString()), outline, horizontal, vertical,
                           form);
  }

  Status ReadKern(const HtmlElement& kern) {
    if (!font_) return STATUS_OK;
    const std::optional<float> amount = NumberAttr(kern, SvgAttr::K);
    if (!amount) return STATUS_OK;
    // The lists follow the member order of SvgKernPair. The amount stays in font units, unlike
    // glyph advances, which are stored scaled.
    SvgKernPair pair{CommaItems(kern, SvgAttr::G1), CommaItems(kern, SvgAttr::G2), CommaItems(kern, SvgAttr::U1),
                     CommaItems(kern, SvgAttr::U2), *amount};
    // An empty list matches nothing, so a pair needs a name or a character on both sides to apply
    // at all.
    if ((pair.g1.empty() && pair.u1.empty()) || (pair.g2.empty() && pair.u2.empty())) return STATUS_OK;
    return font_->AddKernPair(kern.IsMatchingType(T::Hkern), std::move(pair));
  }

  SvgDocumentContext* document_;
  FontInfo* description_;
  SvgDocumentFont* font_;
  std::unordered_set<const HtmlElement*>& visited_;
  // The advances of the font element read last, waiting for its font-face.
  std::optional<float> horizontal_advance_;
  std::optional<float> vertical_advance_;
};

/// Weight indexes as the face chooser measures them: the bold weights lie far from the others.
constexpr int kWeightScores[] = {-1, 1, 2, 3, 4, 5, 41, 42, 43, 44};

}  // namespace

// Each call starts at depth 0 with no remembered advances; only the visited set carries over
// between calls of one pass.
Status SvgReadFontElements(SvgDocumentContext* document, HtmlElement& element, FontInfo* description,
                           SvgDocumentFont* font, std::unordered_set<const HtmlElement*>& visited) {
  return FontElementReader(document, description, font, visited).Read(element, 0);
}

SvgDocumentFontRegistry::~SvgDocumentFontRegistry() {
  // The engine may already be gone, and then there are no glyph runs to clear. Otherwise this must
  // happen here, as the fonts themselves are destroyed after this body and cached runs would be
  // left pointing at them.
  SvgEngine* engine = SvgEngine::TryGet();
  if (!engine) return;
  for (const Family& family : families_)
    for (const Face& face : family.faces)
      if (face.font) engine->glyph_runs().ForgetFont(*face.font);
}

Status SvgDocumentFontRegistry::Collect(HtmlElement& root) {
  // Visits the root itself and then its descendants, stopping at the first node outside its
  // subtree.
  for (HtmlElement* node = &root; node && (node == &root || root.IsAncestorOf(node)); node = node->Next()) {
    if (!node->IsMatchingType(T::FontFace)) continue;
    FontInfo description;
    std::unordered_set<const HtmlElement*> visited;
    // The description comes from the face alone; its sources give glyphs, not names.
    ReadFaceDescription(*node, description);
    // The glyph elements are passed one by one instead of their font, so that the face is not read
    // again and its sources are not followed. The null font means that just coverage is recorded.
    if (node->parent() && node->parent()->IsMatchingType(T::Font)) {
      for (HtmlElement* glyph = node->parent()->first_child(); glyph; glyph = glyph->next())
        if (glyph->IsMatchingType(T::Glyph))
          RETURN_IF_ERROR(SvgReadFontElements(document_, *glyph, &description, nullptr, visited));
    }
    // Without a family name no request could find the face.
    if (description.face.empty()) continue;
    const bool small_caps = [&] {
      for (const WideString& variant : CommaItems(*node, SvgAttr::FontVariant))
        if (variant == u"small-caps") return true;
      return false;
    }();
    // Copied first because the call below moves the description away, and the order in which
    // arguments are evaluated is not fixed.
    const bool italic = description.has_italic;
    RETURN_IF_ERROR(AddFace(*node, std::move(description), FaceSizeOf(*node), WeightsOf(*node), small_caps, italic));
  }
  return STATUS_OK;
}

Status SvgDocumentFontRegistry::AddFace(HtmlElement& font_face, FontInfo description, int size, Weights weights,
                                        bool small_caps, bool italic) {
  // Guarantees that every face has at least one weight, so ChooseFace always finds a real
  // distance.
  if (weights.none()) weights.set(4);
  Family* family = nullptr;
  for (Family& each : families_)
    if (EqualsIgnoreCase(each.description.face, description.face)) family = &each;
  if (!family) {
    // The current size is the index that the new family is about to get.
    description.font_number = FontNumberFor(description.face, families_.size());
    families_.push_back({std::move(description), {}});
    family = &families_.back();
  } else {
    // The family covers whatever any of its faces covers, so a character in its coverage may be
    // absent from the face that is chosen.
    family->description.coverage |= description.coverage;
    family->description.has_italic |= description.has_italic;
  }
  family->description.weights |= weights;
  // The font stays null until CreateFont first picks this face.
  family->faces.push_back({&font_face, size, weights, small_caps, italic, nullptr});
  return STATUS_OK;
}

// Narrows the faces in steps: style first, then weight, then size. An italic match (16) outweighs
// a small-caps match (8), so a face with the right slant wins over one with just the right
// capitals.
SvgDocumentFontRegistry::Face* SvgDocumentFontRegistry::ChooseFace(Family& family, float size, int weight,
                                                                   bool small_caps, bool italic) {
  // A request for 500 scores 5. A face of 100 is then 4 away and a face of 600 is 36 away, so the
  // lighter face wins although 600 is closer as a number.
  const int wanted = kWeightScores[std::clamp(weight, 0, 9)];
  const auto distance = [&](const Face& face) {
    int best = std::numeric_limits<int>::max();
    for (size_t k = 1; k <= 9; ++k)
      if (face.weights[k]) best = std::min(best, std::abs(wanted - kWeightScores[k]));
    return best;
  };
  std::vector<int> scores;
  int top = -1;
  for (const Face& face : family.faces) {
    scores.push_back((face.italic == italic ? 16 : 0) + (face.small_caps == small_caps ? 8 : 0));
    top = std::max(top, scores.back());
  }
  // Weight is compared among the faces with the best style score alone; a perfect weight cannot
  // make up for the wrong style.
  int nearest = std::numeric_limits<int>::max();
  for (size_t i = 0; i < family.faces.size(); ++i)
    if (scores[i] == top) nearest = std::min(nearest, distance(family.faces[i]));
  for (size_t i = 0; i < family.faces.size(); ++i)
    if (scores[i] == top && distance(family.faces[i]) == nearest) scores[i] += 4;
  Face* chosen = nullptr;
  float closest = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < family.faces.size(); ++i) {
    // Style scores differ by multiples of 8, so top + 4 can only be a face marked by the loop
    // above.
    if (scores[i] != top + 4) continue;
    const Face& face = family.faces[i];
    // A face without a size ranks behind those with one. For a request of 12, a face made for 10
    // has a gap of 2 and is preferred.
    const float gap =
        face.size < 0 ? std::numeric_limits<float>::max() : std::fabs(size - static_cast<float>(face.size));
    // The first candidate is taken whatever its gap, and the strict comparison leaves ties to the
    // face registered earlier.
    if (!chosen || gap < closest) {
      chosen = &family.faces[i];
      closest = gap;
    }
  }
  return chosen;
}

SvgDocumentFont* SvgDocumentFontRegistry::CreateFont(WideView name, float size, int weight, bool small_caps,
                                                     bool italic) {
  for (Family& family : families_) {
    if (!EqualsIgnoreCase(family.description.face, name)) continue;
    Face* face = ChooseFace(family, size, weight, small_caps, italic);
    if (!face) return nullptr;
    // A font that turned out to have no glyphs is kept as well, so its elements are not read again
    // at each request.
    if (face->font) return face->font->glyph_count() > 0 ? face->font.get() : nullptr;
    // A scale reference of 1 makes the font measure in ems: an advance of 500 at 1000 units per em
    // becomes 0.5.
    std::unique_ptr<SvgDocumentFont> font(new (std::nothrow) SvgDocumentFont(1.0f));
    if (!font) return nullptr;
    std::unordered_set<const HtmlElement*> visited;
    HtmlElement* parent = face->element->parent();
    // Starting from the enclosing font brings in its default advances and its glyphs, which are
    // siblings of the face.
    HtmlElement& source = parent && parent->IsMatchingType(T::Font) ? *parent : *face->element;
    // A face outside any font takes its glyphs from the fonts its sources name.
    if (IsError(SvgReadFontElements(document_, source, nullptr, font.get(), visited))) return nullptr;
    // Stored only after the read succeeded; after an error the face keeps no half-read font, and
    // the next request reads it afresh.
    face->font = std::move(font);
    // A face whose glyphs lie where they cannot be read, such as in another document, leaves the text to the next
    // family.
    return face->font->glyph_count() > 0 ? face->font.get() : nullptr;
  }
  return nullptr;
}

Status SvgDocumentFontRegistry::GetFaceInfo(int font_number, FontInfo& out) const {
  for (const Family& family : families_) {
    if (family.description.font_number != font_number) continue;
    // Just these fields are written; the others in the caller's structure keep their values, and
    // an unknown number changes nothing.
    out.face = family.description.face;
    out.font_number = family.description.font_number;
    out.has_italic = family.description.has_italic;
    out.weights.reset();
    // Bit 0 is no weight index and stays clear.
    for (size_t k = 1; k <= 9; ++k) out.weights[k] = family.description.weights[k];
    out.coverage = family.description.coverage;
    return STATUS_OK;
  }
  return STATUS_ERROR;
}

}  // namespace torvi
