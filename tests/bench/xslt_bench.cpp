// Times the XSLT engine on the pairs NAME.xsl and NAME.xml of the folder that TORVI_XSLT_BENCH names, and has
// `xsltproc` transform the same pairs for comparison. Each figure is the CPU time of parsing both files, compiling,
// transforming and serializing, the best of several runs; from xsltproc's the time that its process takes to start
// and transform an empty document is taken off.
// Run it from the release preset: TORVI_XSLT_BENCH=/path/to/cases build/release/xslt_bench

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
#include <sstream>

#include "support/engine/engine_test.h"
#include "text/encodings/char_converter.h"
#include "text/encodings/charset_sniffers.h"
#include "url/url_api.h"
#include "xml/xml_parser.h"
#include "xslt/engine/xslt_engine.h"

namespace torvi {
namespace {

constexpr int kRuns = 3;

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::optional<WideString> ReadText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  const std::string data = bytes.str();
  std::string_view charset = SniffXmlDeclarationCharset(data);
  const auto decoder = CreateCharsetDecoder(charset.empty() ? "utf-8" : charset);
  if (!decoder) return std::nullopt;
  WideString text = decoder->Decode(data);
  if (text.starts_with(u'\uFEFF')) text.erase(0, 1);
  return text;
}

std::unique_ptr<StoredTree> Parse(WideView text, const Url& url) {
  auto tree = std::make_unique<StoredTree>();
  XmlParser parser(nullptr, static_cast<MessageHandler*>(nullptr), *tree, url);
  if (IsError(parser.Parse(text, false)) || !parser.IsFinished()) return nullptr;
  return tree;
}

/// Serves the files beside the stylesheet, parsed once each.
class FolderLoader final : public XsltDocumentLoader {
 public:
  XmlTreeAccessor* LoadTree(XsltResource, const Url& url) override {
    const std::string address = ToUtf8(url.UniName());
    if (!address.starts_with("file://")) return nullptr;
    const std::optional<WideString> text = ReadText(std::string(url.Path()));
    if (!text) return nullptr;
    trees_.push_back(Parse(*text, url));
    return trees_.back().get();
  }

 private:
  std::vector<std::unique_ptr<StoredTree>> trees_;
};

/// Our CPU seconds for one transformation, or a negative number when it fails.
double TimeOurs(const std::filesystem::path& stylesheet, const std::filesystem::path& source) {
  const double start = CpuSeconds();
  const Url sheet_url = UrlApi::GetFileUrl(FromUtf8(stylesheet.string()));
  const Url source_url = UrlApi::GetFileUrl(FromUtf8(source.string()));
  const std::optional<WideString> sheet_text = ReadText(stylesheet);
  const std::optional<WideString> source_text = ReadText(source);
  if (!sheet_text || !source_text) return -1;
  const std::unique_ptr<StoredTree> sheet = Parse(*sheet_text, sheet_url);
  const std::unique_ptr<StoredTree> tree = Parse(*source_text, source_url);
  if (!sheet || !tree) return -1;
  FolderLoader loader;
  XsltEngine engine(loader);
  if (IsError(engine.Compile(*sheet, sheet_url))) return -1;
  XsltSerializer serializer(engine.output());
  if (IsError(engine.Transform(*tree, source_url, {}, serializer))) return -1;
  if (serializer.result().empty() && serializer.method() != XsltOutputMethod::Text) return -1;
  return CpuSeconds() - start;
}

/// xsltproc's CPU seconds, its process included; negative when it cannot be run.
double TimeXsltproc(const std::filesystem::path& stylesheet, const std::filesystem::path& source) {
  rusage before{};
  getrusage(RUSAGE_CHILDREN, &before);
  const pid_t child = fork();
  if (child == 0) {
    execlp("xsltproc", "xsltproc", "-o", "/dev/null", stylesheet.c_str(), source.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 127) return -1;
  rusage after{};
  getrusage(RUSAGE_CHILDREN, &after);
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
  return seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
}

template <class Timed>
double Best(Timed timed) {
  double best = -1;
  for (int run = 0; run < kRuns; ++run) {
    const double seconds = timed();
    if (seconds < 0) return -1;
    best = best < 0 ? seconds : std::min(best, seconds);
  }
  return best;
}

using XsltBench = EngineTest;

TEST_F(XsltBench, TransformsBesideXsltproc) {
  const char* folder = std::getenv("TORVI_XSLT_BENCH");
  if (!folder) GTEST_SKIP() << "TORVI_XSLT_BENCH names no folder of cases";
  std::vector<std::filesystem::path> stylesheets;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".xsl") stylesheets.push_back(entry.path());
  std::ranges::sort(stylesheets);
  // What xsltproc takes for nothing: starting, and a stylesheet that copies an empty document.
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / "xslt_bench_empty";
  std::filesystem::create_directories(empty);
  std::ofstream(empty / "empty.xsl") << "<xsl:stylesheet version='1.0' "
                                        "xmlns:xsl='http://www.w3.org/1999/XSL/Transform'/>";
  std::ofstream(empty / "empty.xml") << "<r/>";
  const double startup = Best([&] { return TimeXsltproc(empty / "empty.xsl", empty / "empty.xml"); });
  ASSERT_GE(startup, 0) << "xsltproc cannot be run";
  std::printf("xsltproc starts in %.2f ms, taken off its figures\n", startup * 1e3);
  double ours_total = 0;
  double theirs_total = 0;
  std::printf("%-14s %10s %10s %7s\n", "case", "ours ms", "xsltproc", "ratio");
  for (const std::filesystem::path& stylesheet : stylesheets) {
    std::filesystem::path source = stylesheet;
    source.replace_extension(".xml");
    if (!std::filesystem::exists(source)) continue;
    const double ours = Best([&] { return TimeOurs(stylesheet, source); });
    const double measured = Best([&] { return TimeXsltproc(stylesheet, source); });
    // A run shorter than the start-up counts as a tenth of a millisecond, so that a ratio stays finite.
    const double theirs = measured < 0 ? measured : std::max(measured - startup, 1e-4);
    if (ours < 0 || theirs < 0) {
      std::printf("%-14s %10s\n", stylesheet.stem().c_str(), ours < 0 ? "fails" : "xsltproc fails");
      continue;
    }
    ours_total += ours;
    theirs_total += theirs;
    std::printf("%-14s %10.2f %10.2f %7.2f\n", stylesheet.stem().c_str(), ours * 1e3, theirs * 1e3, ours / theirs);
  }
  std::printf("%-14s %10.2f %10.2f %7.2f\n", "total", ours_total * 1e3, theirs_total * 1e3,
              theirs_total > 0 ? ours_total / theirs_total : 0.0);
}

}  // namespace
}  // namespace torvi
