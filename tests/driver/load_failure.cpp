#include "driver/load_failure.h"

#include "network/url_errors.h"
#include "url/url.h"

namespace torvi::driver {

std::string DescribeLoadFailure(const Url& url) {
  // A secure connection's failure has no text of its own; its details say what went wrong.
  const WideString text = ErrorText(url.GetLoadError());
  return ToUtf8(Concat(text.empty() ? u"The load failed." : text, u' ', url.ErrorMessage()));
}

}  // namespace torvi::driver
