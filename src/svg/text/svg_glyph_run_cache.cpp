/*
 * Turns text into glyph records through a font and remembers the results. GetRun asks Find first;
 * on a miss it calls Build for the glyphs and Add to store them, either for the whole text or
 * character by character. Find makes room as part of a miss, so a single Add may follow it.
 * Records are shared by reference between cache and callers, so changing one would alter later
 * runs.
 */
#include "svg/text/svg_glyph_run_cache.h"

#include <algorithm>
#include <new>

#include "svg/text/svg_document_font.h"
#include "text/fonts/font_manager.h"

namespace torvi {
namespace {

/// The scripts that keep their horizontal glyphs, turned, in vertical text.
struct TurningRange {
  char16_t first, last;
};
constexpr TurningRange kTurningRanges[] = {
    {0x0000, 0x024F},  // Latin, up to Latin Extended-B
    {0x0600, 0x06FF},  // Arabic
    {0xFB50, 0xFDFF},  // Arabic presentation forms A
    {0xFE70, 0xFEFF},  // Arabic presentation forms B
};

}  // namespace

// Judges the whole Unicode block of the character when the font manager knows it, else the
// character alone. A block has to lie entirely within one range: U+0041 taken alone lies in 0x0000
// to 0x024F and turns, U+4E00 does not.
bool SvgTurnsInVerticalText(char16_t character) {
  char16_t first = character, last = character;
  if (const FontManager* fonts = FontManager::TryGet()) {
    const UnicodeBlock block = fonts->GetUnicodeBlock(character);
    if (block.number != kNoUnicodeBlock) {
      first = block.first;
      last = block.last;
    }
  }
  for (const TurningRange& range : kTurningRanges)
    if (first >= range.first && last <= range.last) return true;
  return false;
}

SvgGlyphRunCache::Entry* SvgGlyphRunCache::Find(const SvgGlyphFont& font, WideView text, bool horizontal) {
  auto oldest = entries_.end();
  for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
    if (entry->font == &font && entry->horizontal == horizontal && WideView(entry->text) == text) {
      entry->stamp = ++counter_;
      return &*entry;
    }
    // A hit renews the stamp but not the place in the list, so the oldest entry has to be searched
    // for by stamp.
    if (oldest == entries_.end() || entry->stamp < oldest->stamp) oldest = entry;
  }
  if (entries_.size() >= kCapacity && oldest != entries_.end()) entries_.erase(oldest);
  return nullptr;
}

void SvgGlyphRunCache::Add(const SvgGlyphFont& font, WideView text, bool horizontal, const SvgGlyphRun& records) {
  entries_.push_front({&font, WideString(text), horizontal, ++counter_, records});
}

Status SvgGlyphRunCache::Build(SvgGlyphFont& font, WideView text, bool horizontal,
                               const SvgGlyphOrientation& orientation, SvgGlyphRun& out) {
  for (size_t index = 0; index < text.size();) {
    Ref<SvgGlyphRecord> record(new (std::nothrow) SvgGlyphRecord);
    if (!record) return STATUS_NO_MEMORY;
    bool ask_horizontal = horizontal;
    if (horizontal) {
      record->rotation = orientation.horizontal;
      // At 90 or 270 degrees a glyph lies across the line, so the font is asked for the other
      // direction.
      if (record->rotation == 90.0f || record->rotation == 270.0f) ask_horizontal = false;
    } else if (!orientation.vertical) {
      if (SvgTurnsInVerticalText(text[index])) {
        record->rotation = 90.0f;
        ask_horizontal = true;
      }
    } else {
      record->rotation = *orientation.vertical;
      if (record->rotation == 90.0f || record->rotation == 270.0f) ask_horizontal = true;
    }
    const size_t before = index;
    const Status status = font.NextGlyph(text, index, ask_horizontal, record->advance, record->outline);
    if (status == STATUS_NO_MEMORY) return status;
    // A call that succeeds without moving the index counts as a failure too, or the loop would not
    // end.
    if (IsError(status) || index <= before) {
      // A glyph the font cannot make is skipped.
      index = std::max(index, before) + 1;
      continue;
    }
    record->characters = static_cast<uint8_t>(std::min<size_t>(index - before, UINT8_MAX));
    out.push_back(std::move(record));
  }
  return STATUS_OK;
}

Status SvgGlyphRunCache::GetRun(SvgGlyphFont& font, WideView text, bool horizontal,
                                const SvgGlyphOrientation& orientation, SvgGlyphRun& out) {
  if (text.empty()) return STATUS_OK;
  if (font.NeedsWholeText(text)) {
    if (const Entry* entry = Find(font, text, horizontal)) {
      out.insert(out.end(), entry->records.begin(), entry->records.end());
      return STATUS_OK;
    }
    SvgGlyphRun records;
    RETURN_IF_ERROR(Build(font, text, horizontal, orientation, records));
    Add(font, text, horizontal, records);
    out.insert(out.end(), records.begin(), records.end());
    return STATUS_OK;
  }
  // For "aab" the second a is found in the cache, so two entries serve three glyphs. If building a
  // later character fails, `out` keeps the glyphs already appended.
  for (size_t i = 0; i < text.size(); ++i) {
    const WideView character = text.substr(i, 1);
    if (const Entry* entry = Find(font, character, horizontal)) {
      // An empty entry marks a character the font could not make, which is not asked for again
      // while cached.
      if (!entry->records.empty()) out.push_back(entry->records.front());
      continue;
    }
    SvgGlyphRun records;
    RETURN_IF_ERROR(Build(font, character, horizontal, orientation, records));
    Add(font, character, horizontal, records);
    if (!records.empty()) out.push_back(records.front());
  }
  return STATUS_OK;
}

// Entries match fonts by address, so one left behind could answer for a new font at the same
// address.
void SvgGlyphRunCache::ForgetFont(const SvgGlyphFont& font) {
  entries_.remove_if([&](const Entry& entry) { return entry.font == &font; });
}

}  // namespace torvi
