#pragma once

namespace torvi {

/// The listeners of the engine's services that belong to no tab.
struct InstanceServices {};

}  // namespace torvi
