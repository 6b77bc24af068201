#pragma once

#include <vector>

#include "foundation/strings/wide_string.h"
#include "style/css_color.h"
#include "url/url.h"

namespace torvi {

class LogicalDocument;

/// One link of a page, with how prominently it is shown.
struct LinkRecord {
  enum class Kind { Other = 1, Anchor = 2, Head = 3, WmlTask = 4 };

  Kind kind = Kind::Other;
  Url url;
  WideString text;
  WideString title;
  WideString rel;
  WideString rev;
  /// Zero for a link that has no box.
  int font_size = 0;
  int font_weight = 0;
  CssColor color;
};

/// The links that a document shows and those by which its head names related pages, in document order.
std::vector<LinkRecord> CollectLinks(LogicalDocument& document);

}  // namespace torvi
