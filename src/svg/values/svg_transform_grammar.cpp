// Transform lists and the arguments of single transforms.

#include "svg/values/svg_parse.h"

namespace torvi {
namespace {

/// Up to six numbers, each followed by an optional comma.
int ReadArguments(SvgTokenizer& t, float (&numbers)[6]) {
  t.SkipSpace();
  int count = 0;
  double number = 0;
  // Commas and spaces are optional because ParseNumber stops where a number can't continue: "10-5"
  // is two numbers. A seventh number stays unread, and the caller then fails on it. Entries from
  // count onwards are never written, so callers must not read them.
  while (count < 6 && t.ParseNumber(number)) {
    numbers[count++] = static_cast<float>(number);
    t.SkipSeparator(',');
  }
  return count;
}

/// Whether the count of arguments suits the type, storing them.
bool TakeArguments(SvgTransformValue& item, const float (&n)[6], int count) {
  switch (item.type) {
    case SvgTransformType::Translate:
    case SvgTransformType::Scale:
      if (count != 1 && count != 2) return false;
      // An omitted second number gets its default here, sy = sx or ty = 0, and is marked as not
      // given: scale(2) stores (2, 2) and translate(5) stores (5, 0).
      item.SetPair(n[0], count == 2 ? n[1] : item.type == SvgTransformType::Scale ? n[0] : 0, count == 2);
      return true;
    case SvgTransformType::Rotate:
      if (count != 1 && count != 3) return false;
      item.SetRotate(n[0], count == 3 ? n[1] : 0, count == 3 ? n[2] : 0, count == 3);
      return true;
    case SvgTransformType::SkewX:
    case SvgTransformType::SkewY:
      if (count != 1) return false;
      item.SetOne(n[0]);
      return true;
    case SvgTransformType::Matrix:
      if (count != 6) return false;
      item.SetMatrix({n[0], n[1], n[2], n[3], n[4], n[5]});
      return true;
    // RefSvg also ends here, since its arguments have a form of their own, read by ParseRefSvg.
    default: return false;
  }
}

bool ParseTransformArguments(SvgTokenizer& t, SvgTransformValue& item) {
  float numbers[6];
  const int count = ReadArguments(t, numbers);
  return TakeArguments(item, numbers, count);
}

std::optional<SvgTransformType> ParseTransformType(SvgTokenizer& t) {
  static constexpr std::pair<std::string_view, SvgTransformType> kNames[] = {
      {"translate", SvgTransformType::Translate}, {"rotate", SvgTransformType::Rotate},
      {"scale", SvgTransformType::Scale},         {"matrix", SvgTransformType::Matrix},
      {"skewX", SvgTransformType::SkewX},         {"skewY", SvgTransformType::SkewY}};
  // No name is the start of another, so their order doesn't matter. A longer word such as
  // "translateX" matches here but fails when the caller wants the parenthesis.
  for (const auto& [name, type] : kNames)
    if (t.AcceptWord(name)) return type;
  return std::nullopt;
}

// Missing is the normal end of the text, not a failure.
enum class ItemResult { Read, Missing, Error };

ItemResult ParseTransformItem(SvgTokenizer& t, SvgTransformValue& item) {
  t.SkipSpace();
  if (t.AtEnd()) return ItemResult::Missing;
  const auto type = ParseTransformType(t);
  if (!type) return ItemResult::Error;
  item.type = *type;
  // The list parser reuses one item, and the setters write only their own numbers and flags.
  // Without this reset a rotate after a matrix would keep the matrix's remaining numbers and its
  // MatrixTail flag.
  item.ClearValues();
  item.given = {};
  t.SkipSpace();
  if (!t.Accept('(') || !ParseTransformArguments(t, item) || !t.Accept(')')) return ItemResult::Error;
  t.SkipSeparator(',');
  return ItemResult::Read;
}

bool ParseRefSvg(SvgTokenizer& t, SvgTransformValue& item) {
  t.SkipSpace();
  if (!t.Accept('(')) return false;
  t.SkipSpace();
  if (!t.AcceptWord("svg")) return false;
  t.SkipSeparator(',');
  float numbers[2];
  int count = 0;
  double number = 0;
  while (count < 2 && t.ParseNumber(number)) {
    numbers[count++] = static_cast<float>(number);
    t.SkipSeparator(',');
  }
  if (count == 1) return false;
  // Without a position the item's flags stay empty, which is how PrintValue knows to write
  // "ref(svg)".
  if (count == 2) item.SetPair(numbers[0], numbers[1], true);
  return t.Accept(')');
}

}  // namespace

// Accepts "none", a single ref(svg) or a sequence of transforms. The first two stand alone:
// anything after them is left over and Finish rejects it. Empty text succeeds with no items, and
// items read before an error stay in the list.
Status SvgParseTransformList(WideView text, SvgValueList& list) {
  SvgTokenizer t(text);
  Status status = STATUS_OK;
  t.SkipSpace();
  if (t.AcceptWord("none")) {
    list.SetNone(true);
  } else if (t.AcceptWord("ref")) {
    SvgTransformValue item(SvgTransformType::RefSvg);
    if (ParseRefSvg(t, item)) {
      status = list.Add(item.Clone());
      list.SetConstrained(true);
    } else {
      status = SVG_STATUS_SYNTAX_ERROR;
    }
  } else {
    SvgTransformValue item;
    for (;;) {
      const ItemResult result = ParseTransformItem(t, item);
      if (result == ItemResult::Missing) break;
      if (result == ItemResult::Error) {
        status = SVG_STATUS_SYNTAX_ERROR;
        break;
      }
      // The list gets a clone because the next round overwrites item.
      status = list.Add(item.Clone());
      if (IsError(status)) break;
    }
  }
  return t.Finish(status);
}

// The text holds only the arguments, as in "10 20" for a translate, without name or parentheses.
// The type is set before parsing, so out may be altered even on failure; old numbers and flags are
// not cleared, so pass a new or reset value.
Status SvgParseSingleTransform(WideView text, SvgTransformType type, SvgTransformValue& out) {
  SvgTokenizer t(text);
  out.type = type;
  if (!ParseTransformArguments(t, out)) return SVG_STATUS_SYNTAX_ERROR;
  return t.Finish(STATUS_OK);
}

// Parses into a new value and assigns it only on success, so out keeps what it had when the text
// is wrong.
Status SvgParseTransform(WideView text, SvgTransformType type, Ref<SvgTransformValue>& out) {
  Ref<SvgTransformValue> value = new SvgTransformValue(type);
  RETURN_IF_ERROR(SvgParseSingleTransform(text, type, *value));
  out = value;
  return STATUS_OK;
}

}  // namespace torvi
