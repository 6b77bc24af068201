// A document given to the XML parser in pieces, with each token written back as markup.
#include "fuzz_support.h"
#include "url/url_api.h"
#include "xml/output/xml_markup.h"
#include "xml/xml_parser.h"

using namespace torvi;

namespace {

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
  input.Each([&](std::string_view piece, bool more) {
    if (parser.IsFinished() || parser.IsFailed()) return;
    if (IsError(parser.Parse(FromUtf8(piece), more)) && !parser.IsOutOfMemory()) __builtin_trap();
  });
  if (!parser.IsFinished() && !parser.IsFailed() && !parser.IsPaused() && !parser.HasMoreWork()) __builtin_trap();
  if (parser.IsFailed()) (void)parser.GetErrorText();
  return 0;
}
