// A whole SVG document, served to a tab with the files it may refer to beside it: a font file, a drawing that holds
// parts to use and a picture, a picture, and the input itself once more. The document is loaded with whatever it
// draws from those, its animations are brought to a few moments, and it is painted at each.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "browsing/frames_document.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "served_page.h"
#include "svg/animation/svg_document_timeline.h"
#include "svg/values/svg_status.h"

using namespace torvi;

namespace {

constexpr const char* kSvgHeaders = "Content-Type: image/svg+xml\r\nCache-Control: no-store\r\n";
constexpr const char* kGifHeaders = "Content-Type: image/gif\r\n";

/// Glyphs A and B, as font-face-uri reaches them by "fonts.svg#f".
constexpr std::string_view kFonts =
    "<svg xmlns='http://www.w3.org/2000/svg'><defs><font id='f' horiz-adv-x='1000'>"
    "<font-face font-family='Boxes' units-per-em='1000' ascent='800' descent='200'/>"
    "<missing-glyph d='M 0 0 L 500 0 L 500 500 Z'/>"
    "<glyph unicode='A' d='M 0 0 L 1000 0 L 1000 800 L 0 800 Z'/><glyph unicode='B' glyph-name='b' d='M 0 0 L 500 "
    "800'/>"
    "<hkern u1='A' u2='B' k='100'/></font></defs></svg>";

/// Parts by id for use, paints, filters and masks; some refer back into the input.
constexpr std::string_view kParts =
    "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'><defs>"
    "<g id='g'><rect width='20' height='20' fill='lime'/><image width='10' height='10' xlink:href='blue.gif'/>"
    "<text font-family='Boxes' y='30'>AB</text></g>"
    "<linearGradient id='l'><stop offset='0' stop-color='blue'/><stop offset='1' stop-color='red'/></linearGradient>"
    "<filter id='blur'><feGaussianBlur stdDeviation='2'/><feMorphology radius='3'/></filter>"
    "<mask id='m'><rect width='50' height='50' fill='white'/></mask><clipPath id='c'><circle r='10'/></clipPath>"
    "<use id='back' xlink:href='picture.svg#a'/><use id='input' xlink:href='input.svg#a'/>"
    "<font-face font-family='Boxes'><font-face-src><font-face-uri xlink:href='fonts.svg#f'/></font-face-src>"
    "</font-face></defs></svg>";

/// A 2 x 2 GIF, blue all over.
constexpr std::string_view kGif(
    "\x47\x49\x46\x38\x39\x61\x02\x00\x02\x00\xf0\x00\x00\x00\x00\xff\x00\x00\x00\x21\xf9\x04\x00\x00\x00\x00\x00"
    "\x2c\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x02\x84\x51\x00\x3b",
    43);

/// The tab, the server and the input of the current run.
class SvgHost {
 public:
  SvgHost() : engine_running_((fuzz::StartEngineOnce(), WindowCommanderManager::TryGet() != nullptr)) {
    if (!engine_running_) __builtin_trap();
  }

  void Run(const uint8_t* data, size_t size) {
    {
      std::lock_guard lock(input_mutex_);
      input_.assign(reinterpret_cast<const char*>(data), size);
    }
    WindowCommander& commander = tab_->Commander();
    // Each load has an address of its own, so that nothing is taken from the history of the last.
    const std::u16string address = FromUtf8(server_.Address("/picture.svg?" + std::to_string(++load_)));
    if (!commander.OpenURL(address)) return;
    // The hidden frames of what the document refers to load after it, and may name more.
    for (int round = 0; round < 3; ++round)
      if (!tab_->WaitUntilLoaded(kLoadMs)) break;
    HtmlElement* root = Root();
    if (!root) return;
    for (SvgTime t : {0, 1500, 12000}) {
      IgnoreStatus(SvgApplyAnimationsAt(*root, t));
      RunDueMessages(kRoundMs);
      tab_->Screen().Update();
      root = Root();
      if (!root) return;
    }
  }

 private:
  static constexpr int kLoadMs = 5'000;
  static constexpr int kRoundMs = 1'000;

  HtmlElement* Root() const {
    Tab* tab = tab_->Commander().GetTab();
    FramesDocument* document = tab ? tab->GetCurrentDocument() : nullptr;
    LogicalDocument* tree = document ? document->GetLogicalDocument() : nullptr;
    HtmlElement* root = tree ? tree->document_element() : nullptr;
    return root && root->IsMatchingType(SvgElementType::Svg) ? root : nullptr;
  }

  void Serve(const LoopbackServer::Exchange& exchange) {
    const std::string path = exchange.Path();
    const auto is = [&](std::string_view name) { return path == name || path.starts_with(std::string(name) + "?"); };
    if (is("/picture.svg") || is("/input.svg")) {
      std::string input;
      {
        std::lock_guard lock(input_mutex_);
        input = input_;
      }
      return exchange.Respond(input, kSvgHeaders);
    }
    if (is("/fonts.svg")) return exchange.Respond(kFonts, kSvgHeaders);
    if (is("/parts.svg")) return exchange.Respond(kParts, kSvgHeaders);
    if (is("/blue.gif")) return exchange.Respond(kGif, kGifHeaders);
    exchange.Respond("", fuzz::kTextHeaders, "404 Not Found");
  }

  // Declared first, so that the engine runs before the server and the tab are made.
  const bool engine_running_;
  std::mutex input_mutex_;
  std::string input_;
  int load_ = 0;
  LoopbackServer server_{[this](const LoopbackServer::Exchange& exchange) { Serve(exchange); }};
  std::optional<TestTab> tab_{std::in_place, Size{240, 320}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SvgHost host;
  host.Run(data, size);
  return 0;
}
