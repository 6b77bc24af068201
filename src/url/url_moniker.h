// The moniker through which an embedded control names the document or data it belongs to.
#pragma once

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "platform/com/com_interfaces.h"

namespace torvi {

/// What made a moniker, and binds its address to storage for it.
class MonikerContainer : public platform::IUnknown {
 public:
  virtual platform::HRESULT BindToStorage(platform::IBindCtx* context, const char16_t* url, const platform::Guid& iid,
                                          void** object) = 0;

 protected:
  ~MonikerContainer() = default;
};

inline constexpr platform::Guid kUrlMonikerClassId = platform::MakeGuid("{FDA6540E-1DDE-4D99-98D2-2516EF47E7AF}");

/// `relative` resolved against `base`, or `base` alone when it is null: its whole name, and the local form of it,
/// which for a file address is the path that controls take.
void ResolveEmbedUrl(WideView base, const WideView* relative, WideString& absolute, WideString& local);
/// "file://localhost/C:/a%20b.wav" becomes "file://C:\a b.wav". STATUS_BAD_ARGUMENT for another scheme, and the
/// text is left as it is.
Status FileUrlToLocalForm(WideString& text);

/// A moniker over `relative` resolved against `base`, holding one reference on `container` (which may be null) and on
/// `context` (which may be null). The moniker comes with one reference.
platform::HRESULT UrlMonikerCreate(MonikerContainer* container, platform::IBindCtx* context, WideView base,
                                   const WideView* relative, platform::IMoniker** moniker);

}  // namespace torvi
