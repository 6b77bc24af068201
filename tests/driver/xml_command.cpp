/*
 * Checks that a local XML file, with its external entities, parses to the end. The tokens are
 * thrown away, since only the parser's final state matters: finished, failed with an error, or
 * neither of these.
 */
#include <filesystem>

#include "driver/command.h"
#include "driver/running_engine.h"
#include "foundation/core/message_loop.h"
#include "foundation/messages/message_handler.h"
#include "url/url_api.h"
#include "xml/xml_parser.h"

namespace torvi::driver {
namespace {

struct Discarder : XmlTokenHandler, XmlParserListener {
  XmlTokenResult HandleToken(const XmlToken&) override { return XmlTokenResult::Continue; }
};

ExitCode CheckXml(Arguments arguments) {
  if (arguments.size() != 1) return ExitCode::BadUsage;
  const RunningEngine engine;
  Discarder discarder;
  const Url url = UrlApi::GetFileUrl(FromUtf8(std::filesystem::absolute(arguments[0]).string()));
  XmlParser parser(&discarder, MainMessageHandler(), discarder, url, {XmlParserConfig::ExternalEntities::Load});
  // The parse goes on in messages, so they are run until it ends either way. If Load fails, there
  // is nothing to wait for.
  if (IsOk(parser.Load({}))) RunMessagesUntil([&] { return parser.IsFinished() || parser.IsFailed(); }, INT32_MAX);

  if (parser.IsFinished()) return ExitCode::Success;
  if (!parser.GetError()) return Refuse("cannot read " + arguments[0]);
  const auto [line, column] = parser.GetErrorPosition().start;
  return Refuse(ToUtf8(parser.GetCurrentEntityUrl().UniName()) + ":" + std::to_string(line + 1) + ":" +
                std::to_string(column + 1) + ": " + std::string(parser.GetErrorText().message));
}

const Command kXml("xml", "FILE", CheckXml);

}  // namespace
}  // namespace torvi::driver
