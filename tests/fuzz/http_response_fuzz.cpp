// Pipelined responses from a server, in pieces, read as a connection reads them.
#include "fuzz_support.h"
#include "network/http/http_response_reader.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::Pieces input(data, size);
  // The piece size's lowest bits also choose the kind of request, which changes what a body may be.
  const uint8_t choice = size ? data[0] : 0;
  const HttpResponseReader::Context context{.method = choice & 1 ? HttpMethod::Head : HttpMethod::Get,
                                            .via_proxy = (choice & 2) != 0,
                                            .allow_missing_status_line = (choice & 4) != 0};
  HttpResponseReader reader(context);
  bool failed = false;
  input.Each([&](std::string_view piece, bool more) {
    while (!failed) {
      if (!more) reader.EndOfStream();
      std::string_view body;
      const size_t before = piece.size();
      const HttpResponseReader::Step step = reader.Read(piece, body);
      if (piece.size() > before) __builtin_trap();
      for (volatile char c : body) (void)c;
      (void)reader.Info();
      (void)reader.BodyBytesLeft();
      if (step == HttpResponseReader::Step::Error) failed = true;
      if (step == HttpResponseReader::Step::NeedMoreData) break;
      if (step == HttpResponseReader::Step::Finished) {
        if (piece.empty()) break;
        reader = HttpResponseReader(context);
      }
    }
  });
  return 0;
}
