// A response in parts from a server, server push or multipart/mixed, stored as it arrives in pieces. The input's
// first line, after the piece size, is the response's Content-Type value.
#include "fuzz_support.h"
#include "network/headers/parameter_list.h"
#include "stored_data.h"
#include "url/mime/multipart_response_storage.h"
#include "url/storage/url_data_storage.h"
#include "url/url_api.h"
#include "url/url_rep.h"

using namespace torvi;

// Splits the input at its first line feed into a Content-Type value and a body, and hands the body
// slice by slice to a part storage built over the URL's own storage. The part current after a
// slice is read back at once, and once more after the finish. Input without a line feed is
// dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEngineOnce();
  const fuzz::Pieces input(data, size, 64);
  std::string_view body = input.Text();
  const size_t line_end = body.find('\n');
  if (line_end == std::string_view::npos) return 0;
  const std::string_view content_type = body.substr(0, line_end);
  body.remove_prefix(line_end + 1);

  const Url response = UrlApi::GetUrlNarrow("http://parts.test/response", true);
  UrlDataStorage& url_storage = response.GetRep()->EnsureDataStorage();
  url_storage.Response().SetMimeType(content_type);
  url_storage.Response().content_type = ContentType::Multipart;
  IgnoreStatus(TrapFrame::Run([&] {
    const NarrowString boundary =
        ToUtf8(ParameterList::Parse(content_type, kSemicolonParameters).GetDecodedValue("boundary"));
    MultipartResponseStorage storage(url_storage, content_type, boundary);
    // The last slice may be short, as substr stops at the end: 10 characters in pieces of 4 go in
    // as 4, 4 and 2.
    for (size_t offset = 0; offset < body.size(); offset += input.PieceSize()) {
      // An error leaves only the lambda, so the housekeeping after it still runs.
      if (IsError(storage.StoreData(AsBytes(body.substr(offset, input.PieceSize()))))) return;
      if (const auto part = storage.CurrentPart()) fuzz::ReadAll(*part);
    }
    if (IsError(storage.SetFinished())) return;
    if (const auto part = storage.CurrentPart()) fuzz::ReadAll(*part);
  }));
  fuzz::RunCacheHousekeeping();
  return 0;
}
