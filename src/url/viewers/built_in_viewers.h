#pragma once

#include <span>
#include <string_view>

#include "url/viewers/viewer_manager.h"

namespace torvi {

struct BuiltInViewer {
  std::string_view mime_type;
  ContentType content_type;
  std::string_view extensions = {};
  ViewerAction action = ViewerAction::Show;
};

/// The first entry of a content type names its usual MIME type.
std::span<const BuiltInViewer> BuiltInViewers();

}  // namespace torvi
