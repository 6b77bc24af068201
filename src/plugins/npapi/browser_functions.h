// The browser's side of the published plug-in interface: the table of functions that every library is given.
#pragma once

#include "plugins/npapi/npapi_types.h"

namespace torvi {

/// Size 200, version 17, 49 functions.
const NPNetscapeFuncs& NpapiBrowserFunctions();

}  // namespace torvi
