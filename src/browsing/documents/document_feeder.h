#pragma once

#include <memory>

#include "foundation/strings/wide_string.h"

namespace torvi {

class FramesDocument;
class LogicalDocument;
class UrlDataDescriptor;

/// Hands one document's parser its text: the data of its address as it arrives, or for an image or plug-in content a
/// generated page around it.
class DocumentFeeder {
 public:
  explicit DocumentFeeder(FramesDocument& document);
  ~DocumentFeeder();

  /// Gives the parser what has arrived; with `final`, as the end of the text.
  void Feed(LogicalDocument& logical, bool final);

 private:
  void OpenReader();
  void FeedFromReader(LogicalDocument& logical, bool final);
  WideString WrapperPage() const;

  FramesDocument& document_;
  std::unique_ptr<UrlDataDescriptor> reader_;
  bool text_ended_ = false;
};

}  // namespace torvi
