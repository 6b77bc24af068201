// The text that a javascript: address gives, opened in a window of its own.
#pragma once

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class EsThread;
class FramesDocument;

class NewWindowRequest {
 public:
  /// Opens a new window under the pop-up rules and writes `text` into its document. The embedder is asked about a
  /// window that the rules refuse, and the window opens only if it allows it.
  static Status OpenGeneratedDocument(WideView text, FramesDocument& opener, EsThread* thread);
};

}  // namespace torvi
