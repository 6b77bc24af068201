// The vocabulary of the embedding API, the only door into the engine.
//
// The engine runs on the core thread, and calls reach it in the order in which they are made. A call that returns
// nothing is queued with copies of its arguments; any other waits for its result. Handles are checked and never
// reused: a call with one that is stale does nothing and gives an empty result, as does a call that runs out of memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"

namespace torvi {

/// One tab.
enum class ZupoWindow : uint32_t { None = 0 };
/// A pixel buffer with the engine's windows on it.
enum class ZupoScreen : uint32_t { None = 0 };
/// A rectangle on a screen that the user interface paints itself.
enum class ZupoView : uint32_t { None = 0 };
/// A question of the engine that waits for ZupoUiRequestAnswer.
enum class ZupoRequest : uint32_t { None = 0 };
/// Something of the user interface's own that a tab paints for. The engine only keeps it.
enum class ZupoPaintTarget : uintptr_t { None = 0 };
/// A download to a file.
enum class ZupoTransfer : uint32_t { None = 0 };
/// A load that the user interface serves itself.
enum class ZupoStream : uint32_t { None = 0 };
/// An element of a page, as the engine names it to the user interface.
enum class ZupoElement : uintptr_t { None = 0 };

/// 0xRRGGBBAA.
using ZupoColor = uint32_t;

enum class ZupoPixelFormat : uint8_t {
  Argb8888 = 0,  ///< The word 0xAARRGGBB, not premultiplied.
  Rgb888 = 1,
  Rgba4444 = 2,
  Rgb565 = 3,
  Bgra8888 = 7,
  Abgr8888 = 8,
};

/// Pixels that somebody else owns, top row first.
struct ZupoPixels {
  void* data = nullptr;
  Size size;
  int stride = 0;  ///< In bytes.
  ZupoPixelFormat format = ZupoPixelFormat::Argb8888;

  template <class Word>
  Word* Row(int y) const {
    return reinterpret_cast<Word*>(static_cast<uint8_t*>(data) + ptrdiff_t{y} * stride);
  }
};

/// Where the engine stands in a tab's document. Positions and sizes are in document units, of which one is
/// `scale` / 100 pixels of the screen's buffer.
struct ZupoDocumentState {
  Point scroll;
  int scale = 100;
  Size size;
  /// How often the engine had moved the view itself when this was painted: a state from before the last move is old.
  uint32_t engine_moves = 0;
  /// Content or backgrounds that stay put in the window while the page scrolls beneath them.
  bool has_fixed_content = false;
  /// A frameset, whose frames share the view among them: nothing lies past its edges for the view to scroll to.
  bool is_frameset = false;

  bool operator==(const ZupoDocumentState&) const = default;
};

/// The texts by which the user knows a certificate.
struct ZupoCertificateTexts {
  WideString short_name;
  WideString full_name;
  WideString issuer;
  WideString valid_from;
  WideString valid_to;
  WideString details;
};

}  // namespace torvi
