// The folder listings that FTP servers send for LIST.
#pragma once

#include <string_view>
#include <vector>

#include "url/pages/folder_listing_page.h"

namespace torvi {

/// Reads the lines of a listing in the Unix "ls -l" form or the DOS form; other lines are passed over. Addresses are
/// relative, behind `prefix`. `now` (seconds since 1970) gives the year of a recent Unix date, which has none.
std::vector<ListedFile> ParseFtpListing(std::string_view text, std::string_view prefix, int64_t now);

}  // namespace torvi
