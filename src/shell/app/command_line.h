#pragma once

#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// What a command line asks for.
struct StartRequest {
  /// A widget is a file that a later start hands over: it opens whole as an address, in a new tab, with no question.
  enum class Kind { Nothing, HomePage, Bookmarks, Address, Widget };

  Kind kind = Kind::Nothing;
  WideString address{};
  bool in_current_tab = false;

  bool operator==(const StartRequest&) const = default;
};

/// Knows "/home" (with which a handed-over line need only begin), "/Bookmarks", "/existingpage ADDRESS", "/la ADDRESS"
/// and an address, which may stand in quotes. A line `handed_over` by a later start opens only its first argument,
/// unless it names a widget: a ".wgt" file, or "wgtman".
StartRequest ParseCommandLine(WideView text, bool handed_over);

/// Splits a command line into its arguments, of which the first is the program's name: that one runs to its closing
/// quote when it starts with one, else up to a blank or a control character. In the others a blank or a tab outside
/// quotes ends the argument, and 2n backslashes before a quote give n and let the quote open or close a quoted run
/// (where a doubled quote gives one and closes it), 2n + 1 give n and a quote. An empty line is one empty name.
std::vector<WideString> SplitCommandLine(WideView line);

/// What later starts hand over while the browser is still starting. The first line is kept, to be opened once the main
/// window is up, and any other that comes before then is dropped; after that each line is handed on at once. Any
/// thread.
class EarlyHandOver {
 public:
  /// True when `line` is to be opened now; false when it was kept or dropped.
  bool Offer(const WideString& line);
  /// The main window is up: the line that was kept, if any.
  std::optional<WideString> Open();
  /// Whether a kept line stands in for the start page: one that asks for anything but "/la ".
  static bool ReplacesStartPage(WideView line);

 private:
  std::mutex lock_;
  bool open_ = false;
  std::optional<WideString> kept_;
};

/// The program's arguments as one line. One that names a file of the host becomes that file's address, which means the
/// same in whichever folder the browser is running; one with a blank in it is quoted.
WideString JoinCommandLine(std::span<const std::string> arguments);

}  // namespace torvi
