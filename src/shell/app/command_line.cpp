#include "shell/app/command_line.h"

#include <filesystem>

#include "foundation/strings/ascii.h"
#include "shell/files/paths.h"

namespace torvi {
namespace {

constexpr WideView kHomeSwitch = u"/home";

/// Takes a switch, in any case, off the start of `text`.
bool TakeSwitch(WideView& text, WideView name) {
  if (!StartsWithIgnoreCase(text, name)) return false;
  text = TrimAsciiSpace(text.substr(name.size()));
  return true;
}

WideView Unquoted(WideView text) {
  if (!text.starts_with(u'"')) return text;
  text.remove_prefix(1);
  return text.substr(0, text.find(u'"'));
}

}  // namespace

StartRequest ParseCommandLine(WideView text) {
  text = TrimAsciiSpace(text);
  bool in_current_tab = false;
  while (TakeSwitch(text, u"/la ")) in_current_tab = true;
  if (EqualsIgnoreCase(text, "/la")) return {};
  if (text == u"/Bookmarks") return {StartRequest::Kind::Bookmarks};
  if (EqualsIgnoreCase(text, kHomeSwitch)) return {StartRequest::Kind::HomePage};
  if (TakeSwitch(text, u"/existingpage")) in_current_tab = true;
  const WideView address = Unquoted(text);
  if (address.empty()) return {};
  return {StartRequest::Kind::Address, WideString(address), in_current_tab};
}

WideString JoinCommandLine(std::span<const std::string> arguments) {
  WideString line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += u' ';
    std::error_code error;
    const bool is_file = !EqualsIgnoreCase(argument, kHomeSwitch) && std::filesystem::exists(argument, error);
    line += is_file ? FileAddress(FromUtf8(std::filesystem::absolute(argument, error).lexically_normal().string()))
                    : FromUtf8(argument);
  }
  return line;
}

}  // namespace torvi
