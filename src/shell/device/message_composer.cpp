#include "shell/device/message_composer.h"

#include "platform/files/device.h"
#include "platform/services/programs.h"

namespace torvi {

std::vector<std::string> MessageComposer::Arguments() const {
  std::vector<std::string> arguments = {"-service", kind == Kind::Sms ? "SMS" : kind == Kind::Mms ? "MMS" : "Mail"};
  const auto add = [&arguments](const char* option, std::string value) {
    if (!value.empty()) arguments.insert(arguments.end(), {option, std::move(value)});
  };
  add("-to", ToUtf8(to));
  add("-body", ToUtf8(body));
  add("-cc", ToUtf8(cc));
  add("-bcc", ToUtf8(bcc));
  add("-subject", ToUtf8(subject));
  add("-attach", platform::ToHostPath(ToUtf8(attachment)));
  return arguments;
}

bool MessageComposer::Send() const { return IsOk(platform::LaunchProgram("tmail.exe", Arguments())); }

}  // namespace torvi
