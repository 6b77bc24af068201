#pragma once

namespace torvi {

/// The choices of DocumentReflowRequests::PostReflowMessage.
struct ReflowPosting {
  bool immediate = false;   ///< At the next turn of the message loop rather than after the loading delay.
  bool check_mode = false;  ///< The layout mode may have to change with the reflow.
};

/// How the tree, style and the tab ask for a document to be laid out again: the message loop runs the reflow, so that
/// many changes cost one.
class DocumentReflowRequests {
 public:
  /// Asks for a reflow of the document, which the message loop runs.
  virtual void PostReflowMessage(ReflowPosting posting = {}) = 0;
  /// A FRAMESET or FRAME has changed. False when the document has no frameset to rebuild.
  virtual bool PostForcedReflow() = 0;

 protected:
  ~DocumentReflowRequests() = default;
};

}  // namespace torvi
