#include "layout/text/text_box.h"

#include <algorithm>
#include <vector>

#include "display/paint_device.h"
#include "display/text/word_scanner.h"
#include "document/document_memory_account.h"
#include "document/html_element.h"
#include "foundation/unicode/character_class.h"
#include "layout/layout_context.h"
#include "layout/layout_units.h"
#include "layout/text/style_font.h"
#include "style/layout_properties.h"
#include "text/unicode/text_boundaries.h"

namespace torvi {
namespace {

bool NeedsBidiResolution(BidiCategory category) {
  return category == BidiCategory::R || category == BidiCategory::AL || category == BidiCategory::AN ||
         IsExplicitBidiCode(category);
}

}  // namespace

WideView TextBox::GetText() const { return GetElement()->GetText(); }

void TextBox::ForgetWords() {
  if (!words_) return;
  DocumentMemoryAccount::SubtractSize(words_->count * sizeof(TextWord));
  words_.reset();
}

void TextBox::SetSkippedLength(size_t length) {
  if (std::exchange(skipped_length_, static_cast<uint16_t>(length)) != length) ForgetWords();
}

void TextBox::SetStyle(StyleRef new_style) {
  if (static_cast<const InheritedProperties&>(*new_style) != style()) ForgetWords();
  LayoutBox::SetStyle(std::move(new_style));
}

void TextBox::MarkContentDirty(DocumentRendering& document) {
  ForgetWords();
  LayoutBox::MarkContentDirty(document);
}

bool TextBox::RecheckLayout(DocumentRendering&) {
  ForgetWords();
  return true;
}

void TextBox::EnsureWords(LayoutContext& context) {
  ClearNeedsLayout();
  if (words_) return;
  const LayoutProperties& props = style();
  const bool join_spaces = props.white_space == WhiteSpace::Pre && props.word_spacing == 0 &&
                           props.letter_spacing == 0 && props.text_transform != TextTransform::Capitalize;
  WordScanner scanner(GetText(), skipped_length_,
                      {props.white_space, props.font_number, context.font_script, context.break_at_nbsp,
                       context.break_at_punctuation, join_spaces});
  std::vector<TextWord> words;
  words.reserve(GetText().size() / 4 + 1);
  while (const std::optional<TextWord> word = scanner.Next()) words.push_back(*word);

  const uint16_t count = static_cast<uint16_t>(words.size());
  words_.reset(new (WordList::Room{count}) WordList{count, false});
  DocumentMemoryAccount::AddSize(count * sizeof(TextWord));
  std::ranges::uninitialized_copy(words.begin(), words.begin() + count, words_->words(), words_->words() + count);
  space_width_ = static_cast<int16_t>(MeasureSpace(*context.device, style()));
  for (size_t index = 0; index < count; ++index) {
    TextWord& word = words_->words()[index];
    word.width = MeasureCharacters(*context.device, style(), index, word.start, word.length);
    words_->has_bidi_text |= NeedsBidiResolution(BidiCategoryOf(word, GetText()));
  }
}

void TextBox::SelectFont(PaintDevice& device, const LayoutProperties& style, const TextWord& word) {
  ApplyFontToDevice(style, device);
  if (word.fallback_font != TextWord::kOwnFont) device.SetFont(word.fallback_font);
}

/// The last character of the text before this one in the same line of inline content; 0 if there is none.
char16_t TextBox::CharacterBefore() const {
  for (const HtmlElement* element = GetElement()->Prev(); element; element = element->Prev()) {
    const LayoutBox* box = element->layout_box();
    if (!box || box->IsInlineContentBox()) continue;
    if (!box->IsTextBox() || element->GetText().empty()) break;
    return box->LayoutParent() == LayoutParent() ? element->GetText().back() : 0;
  }
  return 0;
}

Flags<TextFormat> TextBox::GetTextFormatFlags(const LayoutProperties& style, const TextWord& word, size_t start) const {
  Flags<TextFormat> format;
  format.Set(TextFormat::SmallCaps, style.font_variant == FontVariant::SmallCaps);
  format.Set(TextFormat::Uppercase, style.text_transform == TextTransform::Uppercase);
  format.Set(TextFormat::Lowercase, style.text_transform == TextTransform::Lowercase);
  if (style.text_transform != TextTransform::Capitalize) return format;

  // A word starts after white space, and opening punctuation does not count.
  const WideView text = GetText();
  size_t position = start;
  while (position > 0 && UniIsPunct(text[position - 1])) --position;
  const char16_t before = position > 0 ? text[position - 1] : CharacterBefore();
  format.Set(TextFormat::Capitalize);
  format.Set(TextFormat::StartsWord, start == word.start && (before == 0 || UniIsSpace(before)));
  return format;
}

int TextBox::MeasureCharacters(PaintDevice& device, const LayoutProperties& style, size_t index, size_t start,
                               size_t length) const {
  const TextWord& word = words_->words()[index];
  if (length == 0 || word.IsTab() || word.IsSoftHyphen()) return 0;
  if (word.IsBlank()) return SaturateWidth(int64_t{MeasureSpace(device, style)} * static_cast<int>(length));
  SelectFont(device, style, word);
  const WideView characters = GetText().substr(start, length);
  int64_t width = device.GetFonts().GetTextWidthTransformed(characters, GetTextFormatFlags(style, word, start));
  if (style.word_spacing != 0) width += style.word_spacing * std::ranges::count(characters, u'\u00A0');
  return SaturateWidth(width);
}

int TextBox::FitCharacters(PaintDevice& device, const LayoutProperties& style, size_t word, size_t start, size_t length,
                           int room, bool at_least_one) const {
  const WideView text = GetText().substr(start, length);
  size_t fitting = 0;
  for (size_t end = 1; end <= text.size(); ++end) {
    if (end < text.size() && !IsGraphemeBoundary(text[end - 1], text[end])) continue;
    const bool is_forced = at_least_one && fitting == 0;
    if (!is_forced && MeasureCharacters(device, style, word, start, end) > room) break;
    fitting = end;
  }
  return static_cast<int>(fitting);
}

int TextBox::MeasureSpace(PaintDevice& device, const LayoutProperties& style) {
  ApplyFontToDevice(style, device);
  return std::clamp(device.GetFonts().GetTextWidth(u" ") + style.word_spacing, -kMaxLayoutWidth, kMaxLayoutWidth);
}

int TextBox::MeasureHyphen(PaintDevice& device, const LayoutProperties& style) {
  ApplyFontToDevice(style, device);
  return SaturateWidth(device.GetFonts().GetTextWidth(u"-"));
}

}  // namespace torvi
