// The store of protected content, switched off: storing protected content reports that the device has no store.

#include "plugins/content_handoff.h"

namespace torvi {

// The device has no store of protected content.
Status StoreProtectedContent(WideView, WideView, std::string_view, bool) { return STATUS_NOT_SUPPORTED; }

}  // namespace torvi
