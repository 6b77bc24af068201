// A base address, a line break and a reference to resolve against it, as a page's links are.
#include "fuzz_support.h"
#include "url/url_api.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEngineOnce();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t line_end = input.find('\n');
  const std::string_view base_name = input.substr(0, line_end);
  const std::string_view reference = line_end == input.npos ? std::string_view() : input.substr(line_end + 1);

  const Url base = UrlApi::GetUrlNarrow(base_name);
  const Url resolved = UrlApi::GetRelativeUrlNarrow(base, reference);
  // A name the engine has written must read back as the same resource.
  for (const Url& url : {base, resolved}) {
    // In a "javascript:" name "#" is part of the code, so a fragment given to one by resolution does not read back.
    if (url.IsEmpty() || url.SchemeName() == "javascript") continue;
    const Url again = UrlApi::GetUrlNarrow(url.NameWithRelative(NameForm::WithPassword));
    if (again.Name(NameForm::WithPassword) != url.Name(NameForm::WithPassword)) __builtin_trap();
    (void)url.UniNameWithRelative();
  }
  (void)UrlApi::ResolveTypedAddress(FromUtf8(input), false);
  return 0;
}
