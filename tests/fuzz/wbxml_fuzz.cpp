// A binary WML deck, turned into its text and parsed as a document of its own.
#include "document/logical_document.h"
#include "document/wml/wbxml.h"
#include "fuzz_support.h"
#include "url/url_api.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEngineOnce();
  const WideString text = WbxmlToText(std::string_view(reinterpret_cast<const char*>(data), size));
  LogicalDocument document(nullptr);
  document.ForceSyntax(DocumentSyntax::Wml);
  document.LoadData(UrlApi::GetUrl(u"http://wap.test/deck.wmlc"), text, false);
  return 0;
}
