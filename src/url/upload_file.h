#pragma once

#include <string_view>

#include "foundation/strings/wide_string.h"
#include "network/upload/upload_element.h"

namespace torvi {

/// A body read from a file while it is sent. A missing file gives an empty body.
class UploadFile final : public UploadElement {
 public:
  /// Takes a device path or a "file:" URL. Without a content type the extension decides.
  explicit UploadFile(WideView path_or_url, std::string_view content_type = {});

  /// Without its folder.
  WideView FileName() const;

 private:
  void WriteBody(UploadStream& stream) const override { stream.AppendFile(path_); }

  WideString path_;
};

}  // namespace torvi
