/*
 * Measures, shortens and wraps UTF-16 text with character widths from the device font. Ellipsize
 * and WrapParagraph both cut by FittingLength; when wrapping, BreakLength then moves the cut to a
 * better place. Wrap splits at newlines first and hands each paragraph on. Its lines are views
 * into the caller's text, which must outlive them.
 */
#include "platform/gdi/text_layout.h"

#include <map>
#include <memory>
#include <stdexcept>

#include "platform/gdi/device_font.h"
#include "platform/utf16.h"

namespace torvi::platform {
namespace {

// Needs `index` inside `text`. A high surrogate counts as a pair with whatever follows it, and as
// 1 when it is the last unit.
size_t CharacterLength(std::u16string_view text, size_t index) {
  return IsHighSurrogate(text[index]) && index + 1 < text.size() ? 2 : 1;
}

/// How much of the start of `text` fits in `width`.
size_t FittingLength(DeviceFont& face, std::u16string_view text, int width) {
  size_t length = 0;
  while (length < text.size()) {
    const size_t next = CharacterLength(text, length);
    width -= face.StringWidth(text.substr(length, next));
    // Only a negative rest stops, so two characters of 5 pixels just fill a width of 10.
    if (width < 0) break;
    length += next;
  }
  return length;
}

/// Where a line that must end within `fitting` characters ends: at its last blank, else after the last mark that
/// parts an address or a name ("/", "-", "." ...), and only when there is none in the middle of a word.
size_t BreakLength(std::u16string_view text, size_t fitting) {
  constexpr std::u16string_view kBreakAfter = u"/\\-?&=_.,;";
  // The search includes the character just past the fit, as a blank there is not drawn: "ab cd"
  // with 2 fitting breaks at 2. A blank at 0 would give an empty line.
  if (const size_t blank = text.rfind(u' ', fitting); blank != text.npos && blank > 0) return blank;
  if (fitting > 0) {
    // A mark stays on its line, so it must itself fit: "a/bcd" with 3 fitting gives "a/".
    if (const size_t mark = text.find_last_of(kBreakAfter, fitting - 1); mark != text.npos && mark > 0) return mark + 1;
  }
  // At least one whole character, even if none fits; otherwise WrapParagraph would not advance.
  return std::max(fitting, CharacterLength(text, 0));
}

void WrapParagraph(DeviceFont& face, std::u16string_view text, int width, std::vector<std::u16string_view>& lines) {
  // The body runs before the test, so an empty paragraph still gives one empty line.
  do {
    size_t length = FittingLength(face, text, width);
    if (length < text.size()) length = BreakLength(text, length);
    lines.push_back(text.substr(0, length));
    // Blanks at the break belong to neither line. When nothing else follows, the search gives
    // npos, which the minimum turns into the whole rest.
    text.remove_prefix(std::min(text.find_first_not_of(u' ', length), text.size()));
  } while (!text.empty());
}

}  // namespace

DeviceFont& UiFont::Face() const {
  thread_local std::map<std::pair<int, bool>, std::unique_ptr<DeviceFont>> faces;
  auto& face = faces[{pixel_size, bold}];
  // A failed creation leaves a null entry, so the next call tries again.
  if (!face) face = DeviceFont::CreateByName(u"Tahoma", pixel_size, {.bold = bold});
  if (!face) throw std::runtime_error("The device has no fonts");
  return *face;
}

int UiFont::LineHeight() const { return Face().Height() + pixel_size / 8; }

int UiFont::Width(std::u16string_view text) const { return Face().StringWidth(text); }

std::u16string UiFont::Ellipsize(std::u16string_view text, int width) const {
  constexpr std::u16string_view kEllipsis = u"\u2026";
  if (FittingLength(Face(), text, width) == text.size()) return std::u16string(text);
  // With less room than the ellipsis needs, the width goes negative, nothing fits and the ellipsis
  // stands alone.
  return std::u16string(text.substr(0, FittingLength(Face(), text, width - Width(kEllipsis)))).append(kEllipsis);
}

std::vector<std::u16string_view> UiFont::Wrap(std::u16string_view text, int width) const {
  std::vector<std::u16string_view> lines;
  for (;;) {
    const size_t end = text.find(u'\n');
    WrapParagraph(Face(), text.substr(0, end), width, lines);
    if (end == text.npos) return lines;
    // A newline at the very end leaves an empty rest, which becomes a last empty line.
    text.remove_prefix(end + 1);
  }
}

}  // namespace torvi::platform
