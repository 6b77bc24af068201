#include "shell/app/command_line.h"

#include <algorithm>
#include <filesystem>
#include <utility>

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

/// Backslashes mean nothing in the program's name. Characters beyond ASCII belong to it, as to every argument.
WideView TakeProgramName(WideView& line) {
  const bool quoted = line.starts_with(u'"');
  const WideView name =
      quoted ? Unquoted(line)
             : line.substr(0, std::ranges::find_if(line, [](char16_t c) { return c <= u' '; }) - line.begin());
  line.remove_prefix(std::min(line.size(), name.size() + (quoted ? 2 : 0)));
  return name;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

/// One argument after the program's name, from its first character, which is not a blank.
WideString TakeArgument(WideView& line) {
  WideString argument;
  bool quoted = false;
  while (!line.empty() && (quoted || !IsBlank(line.front()))) {
    const size_t backslashes = std::min(line.find_first_not_of(u'\\'), line.size());
    if (backslashes > 0 && (backslashes == line.size() || line[backslashes] != u'"')) {
      argument.append(line.substr(0, backslashes));
      line.remove_prefix(backslashes);
      continue;
    }
    argument.append(backslashes / 2, u'\\');
    line.remove_prefix(backslashes);
    if (line.front() != u'"') {
      argument += line.front();
    } else if (backslashes % 2 == 1) {
      argument += u'"';
    } else if (quoted && line.starts_with(u"\"\"")) {
      argument += u'"';
      line.remove_prefix(1);
      quoted = false;
    } else {
      quoted = !quoted;
    }
    line.remove_prefix(1);
  }
  return argument;
}

bool IsWidget(WideView text) {
  const size_t stop = text.rfind(u'.');
  if (stop == WideView::npos) return text == u"wgtman";
  const WideView extension = text.substr(stop);
  return extension == u".wgt" || extension == u".wgt\"";
}

/// Without a quote at each end; a lone quote is both ends.
WideView WithoutEnclosingQuotes(WideView text) {
  if (text.empty() || text.front() != u'"' || text.back() != u'"') return text;
  return text.substr(1, text.size() < 2 ? 0 : text.size() - 2);
}

/// Whether an argument stays one when the line is split again.
bool NeedsQuotes(WideView argument) {
  return argument.find_first_of(u" \t") != WideView::npos && !argument.starts_with(u'"');
}

}  // namespace

std::vector<WideString> SplitCommandLine(WideView line) {
  std::vector<WideString> arguments{WideString(TakeProgramName(line))};
  for (;;) {
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    if (line.empty()) return arguments;
    arguments.push_back(TakeArgument(line));
  }
}

StartRequest ParseCommandLine(WideView text, bool handed_over) {
  text = TrimAsciiSpace(text);
  bool in_current_tab = false;
  while (TakeSwitch(text, u"/la ")) in_current_tab = true;
  if (EqualsIgnoreCase(text, "/la")) return {};
  // A running browser takes anything after the switch as part of it.
  if (handed_over ? text.starts_with(u"/Bookmarks") : text == u"/Bookmarks") return {StartRequest::Kind::Bookmarks};
  if (handed_over ? StartsWithIgnoreCase(text, kHomeSwitch) : EqualsIgnoreCase(text, kHomeSwitch))
    return {StartRequest::Kind::HomePage};
  const bool existing_page = TakeSwitch(text, u"/existingpage");
  if (!handed_over && !existing_page && !text.empty()) {
    // A start's line is one address, which loses a quote at each end; a lone quote is both ends and leaves the empty
    // address, which is still opened.
    return {StartRequest::Kind::Address, WideString(WithoutEnclosingQuotes(text)), in_current_tab};
  }
  if (handed_over && !existing_page && IsWidget(text))
    return {StartRequest::Kind::Widget, WideString(WithoutEnclosingQuotes(text))};
  // A line handed over by another start holds arguments, of which the first is opened.
  const WideString address =
      handed_over && !existing_page ? SplitCommandLine(text).front() : WideString(Unquoted(text));
  if (address.empty()) return {};
  return {StartRequest::Kind::Address, address, in_current_tab || existing_page};
}

bool EarlyHandOver::Offer(const WideString& line) {
  const std::lock_guard hold(lock_);
  if (open_) return true;
  if (!kept_) kept_ = line;
  return false;
}

std::optional<WideString> EarlyHandOver::Open() {
  const std::lock_guard hold(lock_);
  open_ = true;
  return std::exchange(kept_, std::nullopt);
}

bool EarlyHandOver::ReplacesStartPage(WideView line) { return !line.empty() && !EqualsIgnoreCase(line, "/la "); }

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
