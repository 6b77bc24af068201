// XSLT, switched off: a document that names a stylesheet is shown untransformed.

#include "xslt/xslt_stylesheet.h"

namespace torvi {

std::unique_ptr<XsltStylesheetParser> XsltStylesheetParser::Create(XsltHost&) { return nullptr; }

}  // namespace torvi
