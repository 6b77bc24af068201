#pragma once

namespace torvi {

/// Whether a grapheme cluster ends between the two units (UAX #29). A `character` of 0 is the end of the text.
bool IsGraphemeBoundary(char16_t previous, char16_t character);

enum class LineBreakOpportunity {
  No,
  Yes,
  Undecided,  ///< One side is a combining mark or a space, which the caller deals with.
};

/// Whether a line may end between two characters (UAX #14). 0 stands for the start or the end of the text.
LineBreakOpportunity LineBreakBetween(char16_t before, char16_t after, bool space_between);

}  // namespace torvi
