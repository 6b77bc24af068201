// What a user waits for and what the device spends: the time and memory from starting the browser to a painted page,
// and whether memory comes back after a long session of browsing. Run it from the release preset.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "foundation/core/engine_globals.h"
#include "foundation/memory/allocator.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

namespace fs = std::filesystem;

const fs::path kBashManual = "/usr/share/doc/bash-doc/bashref.html";
const fs::path kDocumentation = "/usr/share/doc";
constexpr int kRuns = 7;

struct Cost {
  double cpu_seconds;
  long peak_kilobytes;
};

/// Runs the test driver to load and paint `address` on the phone's screen, and gives what the process spent.
Cost RenderInChild(const std::string& address, const fs::path& picture) {
  const std::string driver = (fs::read_symlink("/proc/self/exe").parent_path() / "torvi-drive").string();
  const std::string output = picture.string();
  const pid_t child = fork();
  if (child == 0) {
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDERR_FILENO);
    execl(driver.c_str(), driver.c_str(), "render", address.c_str(), output.c_str(), "--size", "480x800", nullptr);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("the driver did not render " + address);
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss};
}

/// The best and the median of several runs, after one that fills a new device.
std::pair<Cost, Cost> MeasureStartToPainted(const std::string& address) {
  const TemporaryDevice device;
  const fs::path picture = fs::path(device.Root()) / "page.ppm";
  RenderInChild(address, picture);
  std::vector<Cost> runs;
  for (int run = 0; run < kRuns; ++run) runs.push_back(RenderInChild(address, picture));
  std::ranges::sort(runs, {}, &Cost::cpu_seconds);
  const Cost best_time = runs.front();
  const Cost median_time = runs[runs.size() / 2];
  std::ranges::sort(runs, {}, &Cost::peak_kilobytes);
  const Cost best = {best_time.cpu_seconds, runs.front().peak_kilobytes};
  const Cost median = {median_time.cpu_seconds, runs[runs.size() / 2].peak_kilobytes};
  std::printf("%s: CPU best %.3f s, median %.3f s; peak resident best %ld KB, median %ld KB\n", address.c_str(),
              best.cpu_seconds, median.cpu_seconds, best.peak_kilobytes, median.peak_kilobytes);
  return {best, median};
}

TEST(StartToPainted, BashManual) {
  const auto [best, median] = MeasureStartToPainted("file://" + kBashManual.string());
  EXPECT_LE(median.cpu_seconds, 0.4);
  EXPECT_LE(median.peak_kilobytes, 40 << 10);
}

TEST(StartToPainted, SmallPage) {
  const fs::path folder = fs::temp_directory_path() / ("torvi-small-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "small.html") << "<!DOCTYPE html><title>Small</title><h1>A heading</h1><p>One <a "
                                          "href=other.html>link</a> in a paragraph of <b>text</b>.";
  const auto [best, median] = MeasureStartToPainted("file://" + (folder / "small.html").string());
  fs::remove_all(folder);
  EXPECT_LE(median.cpu_seconds, 0.06);
}

/// Pages of the two manuals, served on loopback, addressed relative to /usr/share/doc.
std::vector<std::string> DocumentationPages() {
  std::vector<std::string> pages;
  for (const char* manual : {"bash-doc", "python3-doc/html"}) {
    for (const auto& entry :
         fs::recursive_directory_iterator(kDocumentation / manual, fs::directory_options::follow_directory_symlink)) {
      if (entry.path().extension() == ".html") pages.push_back(fs::relative(entry.path(), kDocumentation).string());
    }
  }
  std::ranges::sort(pages);
  return pages;
}

class LongSession : public PageTest {
 protected:
  LongSession() {
    fs::create_directory(device_.Root() + "/www");
    fs::create_directory_symlink(kDocumentation, device_.Root() + "/www/doc");
  }

  /// The live bytes once the page is shown and the engine has had time to tidy up.
  size_t Visit(const std::string& page) {
    LoadUrl(server_.Address("/doc/" + page));
    EXPECT_EQ(Tab().last_result, LoadResult::Success) << page;
    EXPECT_FALSE(Title().empty()) << page;
    RunMessagesUntil([] { return false; }, 100);
    return AllocatorGetLiveBytes();
  }

  Nginx server_{device_.Root(), ""};
};

/// What the session kept once the user has read the page for a while: pages that the history still names keep their
/// bodies in memory for half a minute after their last use, and the caches fill up to their limits, so both are let go.
size_t LiveBytesKept() {
  constexpr int kReadingMs = 31'000;
  RunMessagesUntil([] { return false; }, kReadingMs);
  EngineGlobals::Get().FreeCachedData(/*top_level=*/true);
  RunDueMessages();
  return AllocatorGetLiveBytes();
}

TEST_F(LongSession, GivesMemoryBackAfterTwoHundredPages) {
  constexpr size_t kNavigations = 200;
  constexpr size_t kSettling = 10;
  const std::vector<std::string> pages = DocumentationPages();
  ASSERT_GT(pages.size(), kNavigations);
  // The tenth and the last show the same page, so that the difference is what the session kept.
  const std::string& landmark = pages.front();
  const size_t alone = Visit(landmark);
  size_t settled = 0;
  size_t settled_with_caches = 0;
  size_t peak = 0;
  for (size_t index = 1; index <= kNavigations; ++index) {
    const bool at_landmark = index == kSettling || index == kNavigations;
    const size_t live = Visit(at_landmark ? landmark : pages[index * pages.size() / kNavigations]);
    peak = std::max(peak, live);
    if (index == kSettling) {
      settled_with_caches = live;
      settled = LiveBytesKept();
    }
  }
  const size_t last_with_caches = AllocatorGetLiveBytes();
  const size_t last = LiveBytesKept();
  const auto growth = [](size_t from, size_t to) { return 100.0 * (double(to) - double(from)) / double(from); };
  std::printf("live memory with the first page alone %zu KB, highest %zu KB\n", alone / 1024, peak / 1024);
  std::printf("after %zu pages %zu KB, after %zu %zu KB (%+.1f %%); with the caches %zu KB and %zu KB (%+.1f %%)\n",
              kSettling, settled / 1024, kNavigations, last / 1024, growth(settled, last), settled_with_caches / 1024,
              last_with_caches / 1024, growth(settled_with_caches, last_with_caches));
  EXPECT_LE(last, settled + settled / 10);
}

}  // namespace
}  // namespace torvi
