#pragma once

#include <memory>
#include <span>

#include "display/text/text_word.h"
#include "display/text_format.h"
#include "layout/boxes/layout_box.h"

namespace torvi {

class PaintDevice;
struct LayoutContext;

/// The box of a text node: its words and their widths. Where they are is recorded in the lines of its container.
class TextBox final : public LayoutBox {
 public:
  TextBox(HtmlElement& element, StyleRef style) : LayoutBox(BoxKind::Text, element, std::move(style)) {}
  ~TextBox() override { ForgetWords(); }

  WideView GetText() const;
  /// Empty until the box has been laid out.
  std::span<const TextWord> words() const {
    return words_ ? std::span<const TextWord>(words_->words(), words_->count) : std::span<const TextWord>();
  }
  bool HasNoWords() const { return !words_ || words_->count == 0; }
  int space_width() const { return space_width_; }
  /// Whether any word runs from right to left or changes the embedding level.
  bool HasBidiText() const { return words_ && words_->has_bidi_text; }

  /// Cuts and measures the words unless that has been done.
  void EnsureWords(LayoutContext& context);
  void ForgetWords();
  /// Leaves out the start of the text, which a ::first-letter element shows.
  void SetSkippedLength(size_t length);

  /// The width in `style` of `length` characters of a word, from `start` in the text.
  int MeasureCharacters(PaintDevice& device, const LayoutProperties& style, size_t word, size_t start,
                        size_t length) const;
  /// How many of those characters fit into `room`, in whole clusters; with `at_least_one`, never none.
  int FitCharacters(PaintDevice& device, const LayoutProperties& style, size_t word, size_t start, size_t length,
                    int room, bool at_least_one) const;
  static int MeasureSpace(PaintDevice& device, const LayoutProperties& style);
  static int MeasureHyphen(PaintDevice& device, const LayoutProperties& style);

  /// Makes the word's font the device's, and tells how to measure or draw its characters from `start` on.
  static void SelectFont(PaintDevice& device, const LayoutProperties& style, const TextWord& word);
  Flags<TextFormat> GetTextFormatFlags(const LayoutProperties& style, const TextWord& word, size_t start) const;

  void SetStyle(StyleRef style) override;
  void MarkContentDirty(DocumentRendering& document) override;
  bool RecheckLayout(DocumentRendering& document) override;

 private:
  char16_t CharacterBefore() const;

  /// The words behind their count, in one block.
  struct WordList {
    struct Room {
      size_t count;
    };
    static void* operator new(size_t size, Room room) { return ::operator new(size + room.count * sizeof(TextWord)); }
    static void operator delete(void* list) { ::operator delete(list); }
    static void operator delete(void* list, Room) { ::operator delete(list); }

    TextWord* words() { return reinterpret_cast<TextWord*>(this + 1); }
    const TextWord* words() const { return reinterpret_cast<const TextWord*>(this + 1); }

    uint16_t count;
    bool has_bidi_text;
  };
  static_assert(sizeof(WordList) % alignof(TextWord) == 0);

  uint16_t skipped_length_ = 0;
  /// Measured widths are within kMaxLayoutWidth.
  int16_t space_width_ = 0;
  std::unique_ptr<WordList> words_;
};

}  // namespace torvi
