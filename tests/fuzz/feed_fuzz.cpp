// A news feed, RSS or Atom, parsed as the feed reader does, with every entry's title and content read back.
#include "browsing/feeds/feed.h"
#include "browsing/feeds/feed_parser.h"
#include "foundation/core/message_loop.h"
#include "fuzz_support.h"
#include "url/url_api.h"

using namespace torvi;

namespace {

class FeedReader final : public FeedParserListener {
 public:
  void OnFirstElement() override {}
  void OnEntryDone(FeedEntry& entry, bool) override {
    // Title and content are read as soon as the entry is done; the contents are read again from
    // the finished feed.
    Touch(entry.GetTitle().GetText());
    Touch(entry.GetContent().GetText());
    (void)entry.GetUri();
  }
  void OnFeedDone(Feed* feed, FeedStatus) override {
    // Set before the null check, so that a load that ends without a feed also ends the wait in the
    // main function.
    done = true;
    if (!feed) return;
    Touch(feed->GetTitle());
    for (const FeedEntry* entry = feed->GetFirstEntry(); entry; entry = entry->GetNext(false))
      Touch(entry->GetContent().GetText());
  }

  bool done = false;

 private:
  static void Touch(WideView text) {
    // The volatile copy makes the compiler really read each character, so a view of freed or too
    // short memory shows up under a memory checker.
    for (volatile char16_t c : text) (void)c;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEngineOnce();
  FeedReader reader;
  FeedParser parser(reader);
  const WideString text = FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  if (IsError(parser.ParseText(UrlApi::GetUrl(u"http://feeds.test/dir/feed.xml"), nullptr, text))) return 0;
  // A parser that accepted the text but never reports the end counts as a failure.
  if (!RunMessagesUntil([&] { return reader.done; }, 10'000)) __builtin_trap();
  return 0;
}
