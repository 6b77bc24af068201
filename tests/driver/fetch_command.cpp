/*
 * Loads an address and copies the body to standard output as it arrives. Fetch checks the
 * arguments, starts the engine and adds the extra authority before any load begins;
 * FetchToStandardOutput then runs the message loop until the load is over and turns its outcome
 * into an exit code.
 */
#include <climits>
#include <cstdio>

#include "driver/command.h"
#include "driver/load_failure.h"
#include "driver/running_engine.h"
#include "foundation/core/message_loop.h"
#include "network/http/http_response_reader.h"
#include "network/url_errors.h"
#include "security/certificates/authority_store.h"
#include "url/url_api.h"
#include "url/url_data_descriptor.h"

namespace torvi::driver {
namespace {

ExitCode FetchToStandardOutput(std::string_view address) {
  const UrlInUse url(UrlApi::GetUrl(UrlApi::ResolveTypedAddress(FromUtf8(address), false).value_or(u"")));
  if (url->IsEmpty()) return Refuse(ToUtf8(ErrorText(UrlError::IllegalAddress)));
  MessageHandler handler;
  url->Load(&handler, {});
  std::unique_ptr<UrlDataDescriptor> reader;
  // The message loop calls this repeatedly. No reader may be available at first, so it is asked
  // for again each time. Copying comes before the check for the end, so the bytes at hand are
  // written before the loop can stop.
  const auto copy_what_has_arrived = [&] {
    if (!reader) reader = url->GetDescriptor({.read_as = ReadAs::Bytes});
    for (bool more; reader && reader->RetrieveData(more) > 0; reader->ConsumeData(reader->Bytes().size()))
      std::fwrite(reader->Bytes().data(), 1, reader->Bytes().size(), stdout);
    return !url->IsLoading();
  };
  RunMessagesUntil(copy_what_has_arrived, INT_MAX);

  if (!url->IsLoaded()) return Refuse(DescribeLoadFailure(url.Get()));
  const int status = url->Final().HttpResponseCode();
  // The body has been written by now, so an error page from the server still reaches the output
  // although the command exits with a refusal.
  return status >= kHttpBadRequest ? Refuse("the server answered " + std::to_string(status)) : ExitCode::Success;
}

ExitCode Fetch(Arguments arguments) {
  const bool trusts = arguments.size() == 3 && arguments[1] == "--trust";
  if (arguments.size() != 1 && !trusts) return ExitCode::BadUsage;
  const RunningEngine engine;
  if (trusts && IsError(AuthorityStore::Get().AddFromFile(arguments[2])))
    return Refuse("no certificate could be read from " + arguments[2]);
  return FetchToStandardOutput(arguments[0]);
}

const Command kFetch("fetch", "URL [--trust CA.pem]", Fetch);

}  // namespace
}  // namespace torvi::driver
