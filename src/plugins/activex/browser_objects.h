// The page's window, location and document as a control sees them through its site. They forward to the site, which
// knows the page; a method that the browser does not serve to controls answers E_NOTIMPL.
#pragma once

#include "foundation/strings/wide_string.h"
#include "platform/com/com_browser_interfaces.h"

namespace torvi {

class ActiveXSite;

/// A window object over `site`, asked for `iid`.
platform::HRESULT CreateComWindowObject(ActiveXSite* site, const platform::Guid& iid, void** object);
/// A location object over the site's base address, asked for `iid`.
platform::HRESULT CreateComLocationObject(ActiveXSite* site, const platform::Guid& iid, void** object);
/// An empty document object, asked for `iid`.
platform::HRESULT CreateComDocumentObject(const platform::Guid& iid, void** object);

/// `text` as a new automation text in `out`; the empty text gives none.
platform::HRESULT ReturnBstr(WideView text, platform::Bstr* out);

}  // namespace torvi
