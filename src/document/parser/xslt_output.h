#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

/// What a stylesheet's transformation writes: XML tokens, HTML text or plain text, or, until the result shows which,
/// not yet decided.
enum class XsltOutputMethod { Xml, Html, Text, Undecided };

/// Receives the result of a transformation to HTML or plain text.
class XsltTextReceiver {
 public:
  virtual ~XsltTextReceiver() = default;
  virtual void ReceiveText(WideView text, bool last) = 0;
};

}  // namespace torvi
