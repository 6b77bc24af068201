#pragma once

#include <cstdint>

namespace torvi {

/// What an element uses an inline load for.
enum class InlineKind {
  Image = 1,
  BackgroundSound = 4,
  Embed = 16,
  Script = 32,
  StyleSheet = 64,
  Generic = 128,  ///< OBJECT data, and data for a listener.
  Wml = 256,
  Icon = 1024,
  BackgroundImage = 2048,
  FormSeed = 8192,
};

constexpr bool IsImageKind(InlineKind kind) { return kind == InlineKind::Image || kind == InlineKind::BackgroundImage; }

/// The outcome of asking a document for an inline load.
enum class InlineLoadResult {
  Loading,
  Loaded,
  NotLoaded,  ///< Nothing was started: no address, images are off, loading was stopped, or it failed at once.
  Refused,    ///< The document may not load that address.
};

/// The rarely needed choices of FramesDocument::LoadInline.
struct InlineLoadOptions {
  bool load_now = false;           ///< Ask the server even if the document has the address already.
  bool no_progress_start = false;  ///< Do not report a new start of loading to the window.
  bool force_images = false;       ///< Load although the window's image mode says not to.
};

/// Progress of a document and its frames.
struct InlineCounts {
  int started = 0;
  int finished = 0;
  int64_t expected_bytes = 0;
  int64_t loaded_bytes = 0;
};

}  // namespace torvi
