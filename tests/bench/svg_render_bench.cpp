// Renders every .svg file below the folder that TORVI_SVG_BENCH names at 500 x 500 pixels, and has `rsvg-convert`
// render the same files at that size for comparison. Each figure is CPU time from the file's text to the picture;
// from rsvg-convert's the time that its process takes to start and draw an empty picture is taken off.
// Run it from the release preset: TORVI_SVG_BENCH=/path/to/cases build/release/svg_render_bench

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/svg_image.h"
#include "images/bitmap.h"
#include "support/engine/engine_test.h"
#include "svg/svg_engine.h"
#include "url/url_api.h"

namespace torvi {
namespace {

constexpr Size kSize{500, 500};

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

/// Our CPU seconds to parse and draw the file; negative when it is no SVG document or draws nothing.
double TimeOurs(const std::filesystem::path& file) {
  const double start = CpuSeconds();
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  LogicalDocument document(nullptr);
  document.ForceSyntax(DocumentSyntax::Svg);
  document.LoadData(UrlApi::GetFileUrl(FromUtf8(file.string())), FromUtf8(bytes.str()), false);
  HtmlElement* root = document.document_element();
  if (!root || !root->IsMatchingType(SvgElementType::Svg)) return -1;
  SvgImage* image = SvgEngine::Get().GetSvgImage(*root);
  if (!image || !image->RenderToBitmap(kSize)) return -1;
  return CpuSeconds() - start;
}

/// rsvg-convert's CPU seconds, its process included; negative when it cannot be run or fails.
double TimeRsvg(const std::filesystem::path& file) {
  rusage before{};
  getrusage(RUSAGE_CHILDREN, &before);
  const std::string width = std::to_string(kSize.width), height = std::to_string(kSize.height);
  const pid_t child = fork();
  if (child == 0) {
    // The picture goes to the standard output, which is thrown away.
    const int sink = open("/dev/null", O_WRONLY);
    if (sink < 0 || dup2(sink, STDOUT_FILENO) < 0) _exit(127);
    execlp("rsvg-convert", "rsvg-convert", "-w", width.c_str(), "-h", height.c_str(), file.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  rusage after{};
  getrusage(RUSAGE_CHILDREN, &after);
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
}

using SvgRenderBench = EngineTest;

TEST_F(SvgRenderBench, RendersBesideRsvgConvert) {
  const char* folder = std::getenv("TORVI_SVG_BENCH");
  if (!folder) GTEST_SKIP() << "TORVI_SVG_BENCH names no folder of cases";
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / "svg_render_bench_empty.svg";
  std::ofstream(empty) << "<svg xmlns='http://www.w3.org/2000/svg' width='1' height='1'/>";
  double startup = TimeRsvg(empty);
  for (int run = 0; run < 4; ++run) startup = std::min(startup, TimeRsvg(empty));
  std::filesystem::remove(empty);
  ASSERT_GE(startup, 0) << "rsvg-convert cannot be run";
  std::printf("rsvg-convert starts in %.2f ms, taken off its figures\n", startup * 1e3);

  // Only files that both draw count, per folder.
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.path().extension() == ".svg") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  struct Totals {
    double ours = 0, theirs = 0;
    int cases = 0;
  };
  std::map<std::string, Totals> folders;
  Totals all;
  for (const std::filesystem::path& file : files) {
    const double ours = TimeOurs(file);
    const double theirs = TimeRsvg(file);
    if (ours < 0 || theirs < 0) continue;
    Totals& totals = folders[std::filesystem::relative(file.parent_path(), folder).string()];
    for (Totals* sum : {&totals, &all}) {
      sum->ours += ours;
      sum->theirs += std::max(theirs - startup, 0.0);
      ++sum->cases;
    }
  }
  std::printf("%-40s %6s %10s %14s\n", "folder", "cases", "ours ms", "rsvg-convert");
  for (const auto& [name, totals] : folders)
    std::printf("%-40s %6d %10.1f %14.1f\n", name.c_str(), totals.cases, totals.ours * 1e3, totals.theirs * 1e3);
  std::printf("%-40s %6d %10.1f %14.1f\n", "all", all.cases, all.ours * 1e3, all.theirs * 1e3);
  ASSERT_GT(all.cases, 0);
  EXPECT_LE(all.ours, all.theirs);
}

}  // namespace
}  // namespace torvi
