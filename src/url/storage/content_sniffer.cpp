/*
 * Guesses a MIME type from leading bytes by ever weaker evidence: fixed signatures, then control
 * characters that rule out text, then markup at the start. Empty input ends as text/plain.
 */
#include "url/storage/content_sniffer.h"

#include <algorithm>

#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

using namespace std::string_view_literals;

// The icon signature needs its sv suffix: it begins with a zero byte, so as a plain literal it
// would be empty and match everything.
constexpr std::pair<std::string_view, std::string_view> kSignatures[] = {
    {"GIF87a", "image/gif"},        {"GIF89a", "image/gif"},        {"\x89PNG\r\n", "image/png"},
    {"\xFF\xD8\xFF", "image/jpeg"}, {"\0\0\1\0"sv, "image/x-icon"}, {"%PDF-", "application/pdf"},
    {"PK\3\4", "application/zip"},  {"\xFF\xFE", "text/plain"},     {"\xFE\xFF", "text/plain"},
};

constexpr std::string_view kHtmlStarts[] = {
    "<!doctype html", "<html",  "<head", "<body", "<title", "<meta", "<script", "<style", "<iframe",
    "<frameset",      "<table", "<div",  "<h1",   "<p>",    "<a ",   "<b>",     "<br",    "<!--"};

bool IsBinary(char c) {
  constexpr char kEscape = 0x1B;
  return CodeUnit(c) < ' ' && !IsAsciiSpace(CodeUnit(c)) && c != kEscape;
}

}  // namespace

std::string_view SniffMimeType(std::string_view start) {
  // This comes before the binary test, since the zero bytes of UTF-16 text would fail that.
  for (const auto& [signature, mime_type] : kSignatures)
    if (start.starts_with(signature)) return mime_type;
  // "BM" counts only beside binary bytes, so a text that begins "BMW" stays text.
  if (std::ranges::any_of(start, IsBinary)) return start.starts_with("BM") ? "image/bmp" : "application/octet-stream";
  if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
  start = TrimAsciiSpace(start);
  if (start.starts_with("<?xml")) return "text/xml";
  const bool html =
      std::ranges::any_of(kHtmlStarts, [start](std::string_view tag) { return StartsWithIgnoreCase(start, tag); });
  return html ? "text/html" : "text/plain";
}

}  // namespace torvi
