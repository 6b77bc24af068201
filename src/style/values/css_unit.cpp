/*
 * Translates unit names, writes numbers and converts lengths to pixels. One table serves both
 * directions between names and units, and the absolute units all go through the pixels of an inch.
 */
#include "style/values/css_unit.h"

#include <array>
#include <charconv>

#include "foundation/strings/name_index.h"

namespace torvi {
namespace {

constexpr double kPixelsPerInch = 96;

constexpr NameIndex<CssUnit, 16> kLengthUnits{{"px", CssUnit::Px}, {"em", CssUnit::Em}, {"ex", CssUnit::Ex},
                                              {"pt", CssUnit::Pt}, {"pc", CssUnit::Pc}, {"cm", CssUnit::Cm},
                                              {"mm", CssUnit::Mm}, {"in", CssUnit::In}};

}  // namespace

std::optional<CssUnit> LookUpLengthUnit(WideView name) { return kLengthUnits.Find(name); }

// The percent sign is kept out of the table, so LookUpLengthUnit does not take it for a length.
std::string_view GetUnitName(CssUnit unit) { return unit == CssUnit::Percent ? "%" : kLengthUnits.NameOf(unit); }

void SerializeCssNumber(float number, WideString& out) {
  std::array<char, 64> digits;
  // Adding 0.0f turns negative zero into plain zero, which avoids "-0". Fixed notation can need
  // dozens of characters for a tiny float, hence the buffer's size.
  out.append(digits.begin(), std::to_chars(digits.begin(), digits.end(), number + 0.0f, std::chars_format::fixed).ptr);
}

// For example, 12pt is 12 * 96 / 72 = 16 pixels, and an ex counts as half the font size.
double CssLengthToPixels(double number, CssUnit unit, double percent_base, double font_size) {
  switch (unit) {
    case CssUnit::Number:
    case CssUnit::Px: return number;
    case CssUnit::Percent: return number * percent_base / 100;
    case CssUnit::Em: return number * font_size;
    case CssUnit::Ex: return number * font_size / 2;
    case CssUnit::In: return number * kPixelsPerInch;
    case CssUnit::Cm: return number * kPixelsPerInch / 2.54;
    case CssUnit::Mm: return number * kPixelsPerInch / 25.4;
    case CssUnit::Pt: return number * kPixelsPerInch / 72;
    case CssUnit::Pc: return number * kPixelsPerInch / 6;
  }
  return 0;
}

}  // namespace torvi
