// The commands that load a page through the embedding API.
#include <array>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "browsing/tabs/tab_manager.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "driver/command.h"
#include "driver/load_failure.h"
#include "embedding/api/core.h"
#include "embedding/api/screens.h"
#include "embedding/api/windows.h"
#include "foundation/console/message_console.h"
#include "foundation/core/message_loop.h"
#include "foundation/strings/format.h"
#include "layout/boxes/layout_box.h"
#include "prefs/language/language_manager.h"
#include "svg/animation/svg_document_timeline.h"
#include "svg/svg_engine.h"

namespace torvi::driver {
namespace {

/// How long a load may take. The sanitizers make the engine's work 10 to 20 times slower, and a long page that loads
/// in 2 s would otherwise be reported as a load that never ended.
#ifdef TORVI_SANITIZE
constexpr std::chrono::seconds kLoadTimeout(100);
#else
constexpr std::chrono::seconds kLoadTimeout(20);
#endif
constexpr int kMaxPaints = 20;
/// How long one round of messages may take before the view is painted, when a script keeps the engine busy.
constexpr int kSettleLimitMs = 250;
/// How long the slices of one drawing's render may take, unless --slice-wait says otherwise.
constexpr int kSliceWaitMs = static_cast<int>(std::chrono::milliseconds(kLoadTimeout).count());

struct PageOptions {
  Size size{800, 600};
  ZupoLayoutMode mode = ZupoLayoutMode::Desktop;
  /// For text: how long the page's scripts, timers and loads may go on, and the text that ends the wait early.
  std::optional<std::string> until;
  int seconds = 10;
  /// For render: the moment of document time at which SVG animations are shown, in milliseconds.
  std::optional<SvgTime> at;
  /// How long a drawing rendered in slices may take, in milliseconds, before the run fails.
  int slice_wait_ms = kSliceWaitMs;
};

constexpr std::chrono::milliseconds kScriptPollInterval(20);

/// Copies the engine's console to the standard error.
class ConsolePrinter final : public MessageConsoleListener {
  Status NewMessage(uint32_t, const ConsoleMessage& message) override {
    const NarrowString source(ConsoleSourceName(message.source));
    std::fprintf(stderr, "%s: %s: %s\n", source.c_str(), ToUtf8(message.url).c_str(), ToUtf8(message.message).c_str());
    return STATUS_OK;
  }
};

void PrintUtf8(WideView text) {
  constexpr size_t kPiece = 1 << 16;
  while (!text.empty()) {
    size_t size = std::min(text.size(), kPiece);
    // A pair of surrogates stays in one piece.
    if (size < text.size() && IsHighSurrogate(text[size - 1])) --size;
    const NarrowString piece = ToUtf8(text.substr(0, size));
    std::fwrite(piece.data(), 1, piece.size(), stdout);
    text.remove_prefix(size);
  }
}

/// The engine with one tab, and a user who says no to everything.
class HeadlessPage {
 public:
  explicit HeadlessPage(const PageOptions& options) : slice_wait_ms_(options.slice_wait_ms) {
    RaiseIfError(PlatformStartup());
    if (const Status status = ZupoCreateInstance([this](const ZupoEvent& event) { return OnEvent(event); });
        IsError(status)) {
      ZupoShutdown();
      RaiseError(status);
    }
    ZupoRunOnCoreThread([this] { MessageConsole::Get().AddListener(&console_); });
    screen_ = ZupoDibScreenCreate(options.size, ZupoPixelFormat::Rgb565);
    if (screen_.screen != ZupoScreen::None) window_ = ZupoWindowCreate(screen_.screen);
    // The size was checked, so only memory can have been lacking.
    if (window_ == ZupoWindow::None) {
      ZupoShutdown();
      RaiseError(STATUS_NO_MEMORY);
    }
    ZupoWindowSetShowScrollbars(window_, false);
    ZupoWindowSetLimitParagraphWidth(window_, false);
    ZupoWindowSetScale(window_, 100);
    ZupoWindowSetLayoutMode(window_, options.mode);
    ZupoEnableAsync();
  }
  ~HeadlessPage() {
    ZupoRunOnCoreThreadSync([this] { loading_.Unset(); });
    ZupoShutdown();
  }

  /// Returns what went wrong, if anything did. The tab then shows the error page, or, for a secure connection that
  /// failed without a word of explanation, nothing.
  std::optional<NarrowString> Load(std::string_view address) {
    if (window_ == ZupoWindow::None) RaiseError(STATUS_BAD_ARGUMENT);
    ZupoWindowOpenUrl(window_, FromUtf8(address));
    // Kept, so that how its load ended can be read after the tab has let it go.
    ZupoRunOnCoreThreadSync([this] {
      if (const torvi::Tab* tab = TabManager::Get().GetWindows().First())
        loading_.Set(tab->GetDocManager()->GetLoadingUrl());
    });
    Settle();
    load_ended_ = WaitForEndOfLoad();
    Settle();
    if (!load_ended_) return "no load came to an end";
    std::optional<NarrowString> told;
    {
      const std::lock_guard lock(lock_);
      told = failure_;
    }
    if (!told) return UnreportedFailure();
    // A secure connection's own words say more than the heading of the error page that shows them.
    return ExplainedFailure().value_or(*told);
  }

  /// Whether the last load came to an end, whatever went wrong on the way.
  bool LoadEnded() const { return load_ended_; }

  ZupoWindow Tab() const { return window_; }

  /// What went wrong since the load, such as memory that ran out in a timer or while the text was copied. The
  /// engine tells of it when it next runs its messages.
  std::optional<NarrowString> LaterFailure() {
    Settle();
    const std::lock_guard lock(lock_);
    return failure_;
  }

  /// The page's title and text, as select-all and copy give them.
  WideString GetText() const {
    ZupoWindowSelectAll(window_);
    return Concat(ZupoWindowGetTitle(window_), u'\n', ZupoWindowGetSelectedText(window_), u'\n');
  }

  /// Writes what GetText gives in UTF-8, a piece at a time: a long page's text is the largest block there is, and
  /// must not be copied whole once more.
  void PrintText() const {
    ZupoWindowSelectAll(window_);
    const WideString text = ZupoWindowGetSelectedText(window_);
    PrintUtf8(ZupoWindowGetTitle(window_));
    std::fputc('\n', stdout);
    PrintUtf8(text);
    std::fputc('\n', stdout);
  }

  /// Lets the page's scripts, timers and loads run until `until` is in its text, none of them is left, or the time is
  /// up. A change of the page's text gives no signal, so it is looked at again after each short pause.
  void RunScripts(const std::optional<WideString>& until, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      Settle();
      if (until && GetText().find(*until) != WideString::npos) return;
      if (!HasPendingWork()) return;
      std::this_thread::sleep_for(kScriptPollInterval);
    }
  }
  const ZupoPixels& Pixels() const { return screen_.pixels; }

 private:
  bool WaitForEndOfLoad() {
    const auto deadline = std::chrono::steady_clock::now() + kLoadTimeout;
    for (;;) {
      const bool loading = ZupoWindowIsLoading(window_);
      std::unique_lock lock(lock_);
      // The tab tells of the start and the end of a load after it has begun or stopped loading, so a load that has
      // stopped may not have been reported yet. An address such as "mailto:" starts none: there is nothing to wait for.
      if (!loading && !started_ && !finished_) return true;
      if (!changed_.wait_until(lock, deadline, [this] { return finished_; })) return false;
      started_ = finished_ = false;
      lock.unlock();
      // A paint may start further loads, of background images for one.
      Settle();
      if (!ZupoWindowIsLoading(window_)) return true;
      // A page that starts a load whenever one ends, as one that reloads itself does, never rests, and each end it
      // reports lets the wait above return at once: the time is up here too.
      if (std::chrono::steady_clock::now() >= deadline) return false;
    }
  }

  /// The error text of a load that failed with a message of its own, as a secure connection gives. The address then
  /// holds the error page, and keeps the message.
  std::optional<NarrowString> ExplainedFailure() {
    std::optional<NarrowString> failure;
    ZupoRunOnCoreThreadSync([this, &failure] {
      const Url url = loading_->Final();
      if (!url.ErrorMessage().empty()) failure = DescribeLoadFailure(url);
    });
    return failure;
  }

  /// What the tab ended without a report of: a secure connection that failed with nothing to explain, or a
  /// transformation of the page.
  std::optional<NarrowString> UnreportedFailure() {
    std::optional<NarrowString> failure;
    ZupoRunOnCoreThreadSync([this, &failure] {
      const Url url = loading_->Final();
      // Answers that show nothing are what the server meant.
      const UrlError error = url.GetLoadError();
      if (url.GetLoadStatus() == LoadStatus::Failed && error != UrlError::NothingToShow &&
          error != UrlError::ResetContent)
        failure = DescribeLoadFailure(url);
      const torvi::Tab* tab = TabManager::Get().GetWindows().First();
      const FramesDocument* document = tab ? tab->GetCurrentDocument() : nullptr;
      const LogicalDocument* logical = document ? document->GetLogicalDocument() : nullptr;
      if (!failure && logical && logical->TransformationFailed()) failure = "the page's XSLT transformation failed";
    });
    return failure;
  }

  bool HasPendingWork() const {
    if (ZupoWindowIsLoading(window_)) return true;
    bool busy = false;
    ZupoRunOnCoreThreadSync([&busy] {
      for (const torvi::Tab& tab : TabManager::Get().GetWindows()) {
        const FramesDocument* document = tab.GetCurrentDocument();
        // A request that a script sent has handlers still to run once it loads.
        busy |= document && (document->GetScripts().IsBusy() || document->GetScripts().HasScriptRequestsLoading());
      }
    });
    return busy;
  }

  /// Paints until the engine has nothing more to show at once. A drawing rendered in slices is waited for: until its
  /// last slice, its view shows an older picture. One that is still rendering when its time is up makes the run fail,
  /// and is not waited for again.
  void Settle() {
    for (int i = 0; i < kMaxPaints; ++i) {
      bool unfinished = false;
      ZupoRunOnCoreThreadSync([this, &unfinished] {
        RunDueMessages(kSettleLimitMs);
        const SvgEngine* svg = SvgEngine::TryGet();
        if (!slices_timed_out_ && svg && svg->IsRenderingInSlices())
          unfinished = !RunMessagesUntil([svg] { return !svg->IsRenderingInSlices(); }, slice_wait_ms_);
      });
      if (unfinished) {
        slices_timed_out_ = true;
        const std::lock_guard lock(lock_);
        if (!failure_) failure_ = "a drawing was still rendering when its time was up";
      }
      if (!needs_paint_.exchange(false)) return;
      ZupoViewPaint(screen_.screen);
    }
    ZupoRunOnCoreThreadSync([] {});
  }

  void Finish(std::optional<NarrowString> failure) {
    const std::lock_guard lock(lock_);
    finished_ = true;
    if (failure) failure_ = std::move(failure);
    changed_.notify_all();
  }

  bool OnEvent(const ZupoEvent& event) {
    switch (event.code) {
      case ZUPO_EVENT_VIEW_NEEDS_PAINT: needs_paint_ = true; return true;
      case ZUPO_EVENT_LOADING_STARTED: {
        const std::lock_guard lock(lock_);
        started_ = true;
        return true;
      }
      case ZUPO_EVENT_LOADING_FINISHED:
        if (const uint32_t id = event.Get<ZupoLoading>().failure_message_id; id != 0)
          Finish(ToUtf8(GetLanguageString(StringId{id})));
        else
          Finish(std::nullopt);
        return true;
      case ZUPO_EVENT_LOW_MEMORY: {
        // The page is then shown cut short or not at all, which must not pass for a rendering of it.
        const std::lock_guard lock(lock_);
        failure_ = "the page ran out of memory";
        return true;
      }
      case ZUPO_EVENT_DOWNLOAD_REQUEST:
        ZupoWindowStopLoading(event.window);
        Finish("the content cannot be shown");
        return true;
      case ZUPO_EVENT_MESSAGE_BOX:
      case ZUPO_EVENT_DIALOG_REQUEST:
        std::fprintf(stderr, "dialog: %s\n", ToUtf8(event.Get<ZupoDialog>().message).c_str());
        return false;
      default: return false;
    }
  }

  ConsolePrinter console_;
  ZupoDibScreen screen_;
  ZupoWindow window_{};
  std::atomic<bool> needs_paint_ = false;
  std::mutex lock_;
  std::condition_variable changed_;
  bool started_ = false;
  bool finished_ = false;
  bool load_ended_ = false;
  std::optional<NarrowString> failure_;
  /// The address that the tab loads. Only the core thread touches it.
  UrlInUse loading_;
  const int slice_wait_ms_;
  bool slices_timed_out_ = false;
};

std::optional<int> ParseNumber(std::string_view text) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() ? std::optional(number) : std::nullopt;
}

/// What --mode N chooses: the desktop first, then the engine's modes in their order.
constexpr ZupoLayoutMode kModeNumbers[] = {ZupoLayoutMode::Desktop,      ZupoLayoutMode::SmallScreen,
                                           ZupoLayoutMode::SingleColumn, ZupoLayoutMode::Compact,
                                           ZupoLayoutMode::FitToWidth,   ZupoLayoutMode::Automatic};

/// Seconds, whole or with a fraction, as milliseconds.
std::optional<SvgTime> ParseSeconds(std::string_view text) {
  double seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error != std::errc() || end != text.data() + text.size() || !(seconds >= 0) || seconds > 1e9) return std::nullopt;
  return static_cast<SvgTime>(seconds * 1000);
}

std::optional<PageOptions> ParseOptions(Arguments words) {
  PageOptions options;
  for (; words.size() >= 2; words = words.subspan(2)) {
    const std::string_view value = words[1];
    if (const size_t cross = value.find('x'); words[0] == "--size" && cross != value.npos) {
      options.size = {ParseNumber(value.substr(0, cross)).value_or(0),
                      ParseNumber(value.substr(cross + 1)).value_or(0)};
    } else if (const int mode = ParseNumber(value).value_or(-1);
               words[0] == "--mode" && mode >= 0 && mode < std::ssize(kModeNumbers)) {
      options.mode = kModeNumbers[mode];
    } else if (words[0] == "--until") {
      options.until = std::string(value);
    } else if (const int seconds = ParseNumber(value).value_or(-1); words[0] == "--seconds" && seconds >= 0) {
      options.seconds = seconds;
    } else if (const auto at = ParseSeconds(value); words[0] == "--at" && at) {
      options.at = *at;
    } else if (const auto wait = ParseSeconds(value); words[0] == "--slice-wait" && wait && *wait <= kSliceWaitMs) {
      options.slice_wait_ms = static_cast<int>(*wait);
    } else {
      return std::nullopt;
    }
  }
  return words.empty() && !options.size.IsEmpty() ? std::optional(options) : std::nullopt;
}

/// Spreads a channel of `bits` bits over 0 to 255.
template <int bits>
constexpr std::array<char, 1 << bits> kWidenChannel = [] {
  constexpr int top = (1 << bits) - 1;
  std::array<char, 1 << bits> wide{};
  for (int value = 0; value <= top; ++value) wide[value] = static_cast<char>(value * 255 / top);
  return wide;
}();

/// The pixels are the device's, of 5, 6 and 5 bits, which is also how opaque images are stored.
bool WritePpm(const std::string& path, const ZupoPixels& pixels) {
  std::ofstream file(path, std::ios::binary);
  file << "P6\n" << pixels.size.width << ' ' << pixels.size.height << "\n255\n";
  std::vector<char> row(static_cast<size_t>(pixels.size.width) * 3);
  for (int y = 0; y < pixels.size.height; ++y) {
    char* out = row.data();
    for (const uint16_t* in = pixels.Row<uint16_t>(y), *end = in + pixels.size.width; in != end; ++in) {
      *out++ = kWidenChannel<5>[*in >> 11];
      *out++ = kWidenChannel<6>[*in >> 5 & 63];
      *out++ = kWidenChannel<5>[*in & 31];
    }
    file.write(row.data(), std::ssize(row));
  }
  return file.flush().good();
}

/// Ends the program without stopping the engine, which is quicker and keeps this run's visits from colouring the links
/// of the next. Under a sanitizer the stop is part of what is being tried.
ExitCode Leave(ExitCode code) {
#ifndef __SANITIZE_ADDRESS__
  std::fflush(nullptr);
  std::_Exit(static_cast<int>(code));
#endif
  return code;
}

ExitCode Render(Arguments arguments) {
  const auto options = arguments.size() >= 2 ? ParseOptions(arguments.subspan(2)) : std::nullopt;
  if (!options) return ExitCode::BadUsage;
  // Documents show their animations at the time asked for from the moment they are parsed.
  SvgSetForcedAnimationTime(options->at);
  HeadlessPage page(*options);
  const auto failure = page.Load(arguments[0]);
  if (!WritePpm(arguments[1], page.Pixels())) return Refuse("cannot write " + arguments[1]);
  return Leave(failure ? Refuse(*failure) : ExitCode::Success);
}

ExitCode Text(Arguments arguments) {
  const auto options = arguments.empty() ? std::nullopt : ParseOptions(arguments.subspan(1));
  if (!options) return ExitCode::BadUsage;
  HeadlessPage page(*options);
  auto failure = page.Load(arguments[0]);
  // A page that ran short of memory while it loaded is shown cut short, and its scripts go on as in the window.
  if (page.LoadEnded())
    page.RunScripts(options->until ? std::optional(FromUtf8(*options->until)) : std::nullopt,
                    std::chrono::seconds(options->seconds));
  page.PrintText();
  if (!failure) failure = page.LaterFailure();
  return Leave(failure ? Refuse(*failure) : ExitCode::Success);
}

constexpr std::string_view kBoxKindNames[] = {
    "text",  "line-break", "table-column",  "inline",          "inline-block", "block",
    "float", "absolute",   "table-caption", "table-row-group", "table-row",    "table-cell",
};
static_assert(std::size(kBoxKindNames) == static_cast<size_t>(BoxKind::TableCell) + 1);

/// How many of the element's ancestors have a box: the box's depth in the box tree.
int BoxDepth(const HtmlElement& element) {
  int depth = 0;
  for (const HtmlElement* ancestor = element.parent(); ancestor; ancestor = ancestor->parent())
    depth += ancestor->layout_box() != nullptr;
  return depth;
}

/// One line for each box of the tab's document, in document order: its kind, its element and its border box in CSS
/// pixels of the document, indented two spaces for each level.
std::string DescribeBoxes() {
  std::string lines;
  ZupoRunOnCoreThreadSync([&lines] {
    const auto& tabs = TabManager::Get().GetWindows();
    FramesDocument* document = tabs.First() ? tabs.First()->GetCurrentDocument() : nullptr;
    for (HtmlElement* element = document ? document->GetDocRoot() : nullptr; element; element = element->Next()) {
      LayoutBox* box = element->layout_box();
      if (!box || box->IsLeftOut()) continue;
      lines.append(2 * static_cast<size_t>(BoxDepth(*element)), ' ');
      lines += kBoxKindNames[static_cast<size_t>(box->kind())];
      lines += ' ' + (box->IsTextBox()                    ? std::string("#text")
                      : element == document->GetDocRoot() ? std::string("#document")
                                                          : ToUtf8(element->GetName()));
      if (Rect rect; box->GetRect(*document, RectKind::Bounding, rect))
        lines += Format(" %d %d %d %d", rect.x, rect.y, rect.width, rect.height);
      lines += '\n';
    }
  });
  return lines;
}

ExitCode Layout(Arguments arguments) {
  const auto options = arguments.empty() ? std::nullopt : ParseOptions(arguments.subspan(1));
  if (!options) return ExitCode::BadUsage;
  HeadlessPage page(*options);
  const auto failure = page.Load(arguments[0]);
  const std::string boxes = DescribeBoxes();
  std::fwrite(boxes.data(), 1, boxes.size(), stdout);
  return Leave(failure ? Refuse(*failure) : ExitCode::Success);
}

const Command kRender("render", "URL OUT.ppm [--size 800x600] [--mode N] [--at SECONDS] [--slice-wait SECONDS]",
                      Render);
const Command kLayout("layout", "URL [--size 800x600] [--mode N] [--slice-wait SECONDS]", Layout);
const Command kText("text", "URL [--until TEXT] [--seconds N] [--size 800x600] [--mode N] [--slice-wait SECONDS]",
                    Text);

}  // namespace
}  // namespace torvi::driver
