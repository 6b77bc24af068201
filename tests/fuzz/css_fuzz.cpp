// A style sheet, and the same text as a style attribute, read and written back as text.
#include "fuzz_support.h"
#include "style/css_declaration.h"
#include "style/css_parser.h"
#include "style/sheets/css_rule.h"
#include "style/style_sheet.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEngineOnce();
  const bool quirks = size && (data[0] & 1);
  const WideString text = FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));

  const Ref<StyleSheet> sheet = StyleSheet::Parse(text, StyleOrigin::Author, {.quirks = quirks});
  WideString written;
  for (const auto& rule : sheet->rules()) written += rule->ToText();
  // The text that the object model gives scripts is parsed again when they assign it.
  const Ref<StyleSheet> again = StyleSheet::Parse(written, StyleOrigin::Author, {.quirks = quirks});
  for (const auto& rule : again->rules()) (void)rule->ToText();

  (void)CssDeclarationList(CssParseDeclarationText(text, {.quirks = quirks})).ToText();
  return 0;
}
