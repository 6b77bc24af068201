#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "url/pages/internal_page_writer.h"

namespace torvi {

/// One row of a folder listing.
struct ListedFile {
  WideString name;
  /// Absolute, or relative to the listing.
  WideString address;
  bool is_folder = false;
  std::optional<uint64_t> size = {};
  /// Seconds since 1970; 0 when unknown.
  int64_t changed = 0;
};

/// The page for a folder of the device or of an FTP server: what the server said of the folder, if anything, and
/// then folders first, then files, each by name.
class FolderListingPage : public InternalPageGenerator {
 public:
  FolderListingPage(const Url& target, std::vector<ListedFile> files, WideString server_message = {})
      : InternalPageGenerator(target), files_(std::move(files)), server_message_(std::move(server_message)) {}
  Status Generate() override;

 private:
  std::vector<ListedFile> files_;
  WideString server_message_;
};

std::vector<ListedFile> ListLocalFolder(WideView path);

/// Such as "812 B" or "1.4 MB".
WideString SizeText(uint64_t bytes);

}  // namespace torvi
