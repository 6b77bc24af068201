// A document given to the XML parser in pieces, with each token written back as markup. Its bytes are read as UTF-8
// the way a document's loader reads them, so that a broken sequence, even one split between pieces, reaches the
// parser as a character that XML forbids.
#include "fuzz_support.h"
#include "text/encodings/char_converter.h"
#include "url/url_api.h"
#include "xml/output/xml_markup.h"
#include "xml/xml_parser.h"

using namespace torvi;

namespace {

/// What the document loaders make of bytes that are broken in the document's charset.
constexpr char16_t kBrokenByteMarker = 0xFFFF;

struct MarkupWriter final : XmlTokenHandler {
  XmlTokenResult HandleToken(const XmlToken& token) override {
    if (token.type != XmlToken::Type::Doctype) markup += XmlTokenMarkup(token, XmlVersion::Xml10);
    return XmlTokenResult::Continue;
  }
  WideString markup;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEngineOnce();
  const fuzz::Pieces input(data, size);
  MarkupWriter writer;
  XmlParser parser(nullptr, nullptr, writer, Url());
  const std::unique_ptr<CharDecoder> decoder = CreateCharsetDecoder("utf-8");
  if (!decoder) __builtin_trap();
  decoder->SetInvalidMarker(kBrokenByteMarker);
  input.Each([&](std::string_view piece, bool more) {
    if (parser.IsFinished() || parser.IsFailed()) return;
    WideString text;
    decoder->Append(piece, text);
    if (!more) text += decoder->Finish();
    if (IsError(parser.Parse(text, more)) && !parser.IsOutOfMemory()) __builtin_trap();
  });
  if (!parser.IsFinished() && !parser.IsFailed() && !parser.IsPaused() && !parser.HasMoreWork()) __builtin_trap();
  if (parser.IsFailed()) (void)parser.GetErrorText();
  return 0;
}
