#pragma once

#include <cstddef>
#include <optional>

#include "display/text/text_word.h"
#include "foundation/strings/wide_string.h"
#include "style/keyword_values.h"
#include "text/bidi/bidi_category.h"

namespace torvi {

enum class FontScript;

/// Cuts a text of at most 32767 characters into words.
class WordScanner {
 public:
  struct Options {
    WhiteSpace white_space = WhiteSpace::Normal;
    int font_number = 0;
    FontScript script{};
    /// A no-break space counts as an ordinary one.
    bool break_at_nbsp = false;
    /// Lines may also break around the punctuation that long addresses are made of.
    bool break_at_punctuation = false;
    /// Spaces and punctuation stay inside a word of left-to-right text, which suits text that never wraps and
    /// spaces whose width no style changes: a plain-text file then costs a word a line, not two a word.
    bool join_spaces = false;
  };

  WordScanner(WideView text, size_t start, const Options& options)
      : text_(text), options_(options), position_(start), font_end_(start) {}

  /// The next word, without its width. Collapsible white space at the start gives an empty word.
  std::optional<TextWord> Next();

 private:
  bool IsCollapsible(char16_t c) const;
  bool IsNewline(char16_t c) const;
  bool EndsWord(char16_t c) const;
  bool CanBreakBefore(char16_t c) const;
  bool JoinsWord(const TextWord& word, char16_t c) const;
  void ScanCharacters(TextWord& word);
  void ScanWhatFollows(TextWord& word);

  WideView text_;
  Options options_;
  size_t position_;
  /// The font of the characters up to `font_end_`.
  size_t font_end_;
  int font_number_ = 0;
  /// The last character taken; 0 after white space.
  char16_t previous_ = 0;
  /// That of the word being cut.
  BidiCategory category_ = BidiCategory::WS;
  bool after_space_ = false;
};

/// The bidirectional category of a word of `text`: that of its first character, or of the soft hyphen or the white
/// space that it is.
BidiCategory BidiCategoryOf(const TextWord& word, WideView text);

/// Whether a line may end between two characters that have no white space between them.
bool CanBreakBetween(char16_t before, char16_t after);

/// Whether the text consists only of white space that can collapse.
bool IsCollapsibleSpaceOnly(WideView text);

/// Digits and the signs that go with them.
inline bool IsNumeric(BidiCategory category) { return category >= BidiCategory::EN && category <= BidiCategory::CS; }

}  // namespace torvi
