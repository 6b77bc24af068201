#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

class Url;
class XmlParser;
struct XmlErrorExcerpt;

/// Writes into `target` the HTML page that is shown in place of a document which `parser` found malformed.
void WriteXmlErrorPage(const Url& target, const XmlParser& parser);

/// The numbered source lines around an error, one PRE for each run of consecutive lines.
WideString XmlErrorExcerptMarkup(const XmlErrorExcerpt& excerpt);

}  // namespace torvi
