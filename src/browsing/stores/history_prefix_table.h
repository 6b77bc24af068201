#pragma once

#include <array>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// One row of the table of address prefixes. Addresses are filed without their prefix, so that what the user types
/// matches them with or without it.
struct HistoryPrefix {
  WideView full;
  WideView short_form;  ///< What is typed for the row without its scheme.
  int group;            ///< Rows of one scheme share a group: 0 internal, 1 files, 2 FTP, 3 HTTP, 4 HTTPS, 6 none.
  bool list_all;        ///< Typing the whole prefix lists all of the row's entries.
};

/// Row 0 stands for an address without a known prefix, which is not remembered.
inline constexpr std::array<HistoryPrefix, 21> kHistoryPrefixTable = {{
    {u"", u"", 6, false},
    {u"torvi:", u"", 0, true},
    {u"file:/", u"", 1, true},
    {u"file://", u"", 1, true},
    {u"file://localhost", u"localhost", 1, true},
    {u"ftp://", u"", 2, true},
    {u"ftp://ftp.", u"ftp.", 2, true},
    {u"http://", u"", 3, false},
    {u"http://ftp.", u"ftp.", 3, true},
    {u"http://home.", u"home.", 3, true},
    {u"http://wap.", u"wap.", 3, true},
    {u"http://web.", u"web.", 3, true},
    {u"http://www.", u"www.", 3, false},
    {u"http://www2.", u"www2.", 3, false},
    {u"https://", u"", 4, false},
    {u"https://ftp.", u"ftp.", 4, true},
    {u"https://home.", u"home.", 4, true},
    {u"https://wap.", u"wap.", 4, true},
    {u"https://web.", u"web.", 4, true},
    {u"https://www.", u"www.", 4, false},
    {u"https://www2.", u"www2.", 4, false},
}};

}  // namespace torvi
