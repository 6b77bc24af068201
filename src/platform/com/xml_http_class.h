// The device's XMLHTTP control, with which pages of its time make HTTP requests from script. The program that hosts
// the browser serves the class, since its requests go through the browser's own loading.
#pragma once

#include <array>
#include <string_view>

#include "platform/com/com_interfaces.h"

namespace torvi::platform {

inline constexpr Guid CLSID_XMLHTTP = MakeGuid("{313AA414-6963-4E1C-9528-B68FC1E29FC0}");
/// The program ids that pages create the control by; the first is the one the class names as its own.
inline constexpr std::array<std::string_view, 2> kXmlHttpProgramIds = {"Msxml2.XMLHTTP", "Microsoft.XMLHTTP"};

/// Names the class under its program ids in the device's registry and serves it from `factory` until
/// CoRevokeClassObject with `cookie`.
HRESULT RegisterXmlHttpClass(IClassFactory& factory, uint32_t* cookie);

}  // namespace torvi::platform
