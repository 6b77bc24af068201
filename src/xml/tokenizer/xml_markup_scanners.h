// The two constructs that may stand both in content and in the DTD.
#pragma once

#include "xml/tokenizer/xml_input_buffer.h"

namespace torvi {

/// After "<!--": gives the comment's text.
WideView XmlScanComment(XmlInputBuffer& input);

/// After "<?": gives the target, and passes the white space that follows it.
WideView XmlScanInstructionTarget(XmlInputBuffer& input);

}  // namespace torvi
