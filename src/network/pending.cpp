// Web archives cannot be written yet: saving a page as one fails, and the caller says so.
#include "network/mime/mhtml_writer.h"

namespace torvi {

Status SaveAsMhtml(const Url&, WideView, Window&) { return STATUS_ERROR; }

}  // namespace torvi
