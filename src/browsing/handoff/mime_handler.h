// The classes that the device's MIME database names for types that other programs of the device take, such as
// certificates.
#pragma once

#include "platform/com/com_interfaces.h"

namespace torvi {

/// What a MIME database handler is told of the type before it loads the address.
class IMimeHandlerType : public platform::IUnknown {
 public:
  virtual platform::HRESULT SetContentType(uint32_t reserved, const char16_t* mime_type) = 0;

 protected:
  ~IMimeHandlerType() = default;
};
inline constexpr platform::Guid kMimeHandlerTypeIid = platform::MakeGuid("{A5CA5F7F-1847-4D87-9C5B-918509F7511D}");

}  // namespace torvi
