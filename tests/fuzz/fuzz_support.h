// What the fuzz targets share: an engine that starts once per process, and ways to split the input as a network
// would.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "embedding/module_table.h"
#include "support/temporary_device.h"

// The system's font library keeps some of what it parses from its own configuration out of reach of any pointer.
// Each fuzz program is one file that includes this once.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace torvi::fuzz {

/// Starts the whole engine on a new device the first time; the device is deleted when the process ends.
inline void StartEngineOnce() {
  static const bool started = [] {
    static TemporaryDevice device;
    if (IsError(StartEngine())) __builtin_trap();
    return true;
  }();
  (void)started;
}

/// The input, of which the first byte chooses how large the pieces are that it arrives in: 0 for all at once.
class Pieces {
 public:
  /// `most_pieces` keeps costly readers from spending each run on many tiny pieces.
  Pieces(const uint8_t* data, size_t size, size_t most_pieces = SIZE_MAX) : bytes_(data, size) {
    if (bytes_.empty()) return;
    piece_ = bytes_[0] ? bytes_[0] : SIZE_MAX;
    bytes_ = bytes_.subspan(1);
    piece_ = std::max(piece_, bytes_.size() / most_pieces + 1);
  }

  std::span<const uint8_t> All() const { return bytes_; }
  std::string_view Text() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }
  size_t PieceSize() const { return piece_; }

  /// Calls `take(piece, more_follows)` for each piece, at least once.
  template <typename Take>
  void Each(Take take) const {
    std::string_view rest = Text();
    do {
      const std::string_view piece = rest.substr(0, piece_);
      rest.remove_prefix(piece.size());
      take(piece, !rest.empty());
    } while (!rest.empty());
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t piece_ = SIZE_MAX;
};

}  // namespace torvi::fuzz
