// A page's markup, parsed in pieces in a tab's view, laid out after each and painted at the end.
#include "browsing/tabs/window_commander_manager.h"
#include "fuzz_support.h"
#include "support/engine/test_page.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEngineOnce();
  if (!WindowCommanderManager::TryGet()) __builtin_trap();
  const fuzz::Pieces input(data, size, 8);
  std::unique_ptr<TestPage> page;
  input.Each([&](std::string_view piece, bool more) {
    if (!page) {
      page = std::make_unique<TestPage>(piece, more);
    } else {
      page->Feed(piece, more);
    }
  });
  (void)page->Paint();
  return 0;
}
