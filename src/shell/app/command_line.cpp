#include "shell/app/command_line.h"

#include <algorithm>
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

/// A line handed over by another start holds arguments, of which the first is opened: up to its closing quote when it
/// is quoted, else up to a blank or a control character.
WideView FirstArgument(WideView text) {
  if (text.starts_with(u'"')) return Unquoted(text);
  const auto end = std::ranges::find_if(text, [](char16_t c) { return c <= u' '; });
  return text.substr(0, end - text.begin());
}

/// Whether an argument stays one when the line is split again.
bool NeedsQuotes(WideView argument) {
  return argument.find_first_of(u" \t") != WideView::npos && !argument.starts_with(u'"');
}

}  // namespace

StartRequest ParseCommandLine(WideView text, bool handed_over) {
  text = TrimAsciiSpace(text);
  bool in_current_tab = false;
  while (TakeSwitch(text, u"/la ")) in_current_tab = true;
  if (EqualsIgnoreCase(text, "/la")) return {};
  // A running browser takes anything after the switch as part of it.
  if (handed_over ? text.starts_with(u"/Bookmarks") : text == u"/Bookmarks") return {StartRequest::Kind::Bookmarks};
  if (EqualsIgnoreCase(text, kHomeSwitch)) return {StartRequest::Kind::HomePage};
  const bool existing_page = TakeSwitch(text, u"/existingpage");
  if (!handed_over && !existing_page && !text.empty()) {
    // A start's line is one address, which loses a quote at each end; a lone quote is both ends and leaves the empty
    // address, which is still opened.
    if (text.front() == u'"' && text.back() == u'"') text = text.substr(1, text.size() < 2 ? 0 : text.size() - 2);
    return {StartRequest::Kind::Address, WideString(text), in_current_tab};
  }
  const WideView address = handed_over && !existing_page ? FirstArgument(text) : Unquoted(text);
  if (address.empty()) return {};
  return {StartRequest::Kind::Address, WideString(address), in_current_tab || existing_page};
}

WideString JoinCommandLine(std::span<const std::string> arguments) {
  WideString line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += u' ';
    std::error_code error;
    const bool is_file = !EqualsIgnoreCase(argument, kHomeSwitch) && std::filesystem::exists(argument, error);
    const WideString text =
        is_file ? FileAddress(FromUtf8(std::filesystem::absolute(argument, error).lexically_normal().string()))
                : FromUtf8(argument);
    line += NeedsQuotes(text) ? Concat(u'"', text, u'"') : text;
  }
  return line;
}

}  // namespace torvi
