#pragma once

#include <cstdint>
#include <mutex>

#include "embedding/api/types.h"
#include "embedding/core/handle_table.h"
#include "embedding/screens/platform_view.h"

namespace torvi {

/// The device's one viewport and the views of the tabs that are shown in it. Both threads use it, under its lock.
class ZupoScreenRecord {
 public:
  /// The record, locked for as long as this lives. Its holder never waits for the other thread.
  class Locked {
   public:
    Locked();
    ZupoScreenRecord* operator->() const { return &record_; }

   private:
    ZupoScreenRecord& record_;
    std::lock_guard<std::recursive_mutex> lock_;
  };

  ZupoScreen screen{};
  bool owns_screen = false;
  ViewportMetrics metrics;
  /// The user interface's own mark, which the engine keeps for it and never reads.
  bool ui_flag = true;
  HandleTable<ZupoWindow, ZupoPlatformView> views;

 private:
  std::recursive_mutex lock_;
};

inline ZupoScreenRecord::Locked::Locked()
    : record_([]() -> ZupoScreenRecord& {
        static ZupoScreenRecord record;
        return record;
      }()),
      lock_(record_.lock_) {}

/// Runs `work` on a tab's view under the screen lock. Without a view the result is empty.
template <class Work>
auto WithView(ZupoWindow window, Work work) {
  const ZupoScreenRecord::Locked record;
  ZupoPlatformView* const view = record->views.Find(window);
  using Result = decltype(work(*view));
  return view ? work(*view) : Result();
}

}  // namespace torvi
