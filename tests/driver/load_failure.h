#pragma once

#include <string>

namespace torvi {
class Url;
}

namespace torvi::driver {

/// What a load that failed tells the user: the text of its error, and the details that came with it.
std::string DescribeLoadFailure(const Url& url);

}  // namespace torvi::driver
