/*
 * Checks how file addresses are turned into device paths, and how a URL moniker keeps, saves,
 * loads and binds its address. The fixture makes monikers and builds streams whose leading count
 * need not agree with the text behind it. A failed load must leave the former address in place, so
 * the tests read the display name again after each failure. Two helpers stand in for the
 * surroundings: a gate on the allocator limits the size of requests, and a container records what
 * it is asked to bind. Monikers, streams and contexts are counted COM objects, and each test
 * releases its own.
 */
#include "url/url_moniker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/memory/allocator.h"
#include "platform/com/com_runtime.h"
#include "support/engine/engine_test.h"

namespace torvi {
namespace {

using namespace platform;

TEST(FileUrlToLocalFormTest, GivesTheDevicePathOfFileAddresses) {
  // The host localhost is dropped, whatever its case, and a drive letter then loses the slash
  // before it. An empty host is kept as a host without a name, which gives three backslashes in a
  // row. Any other host, even localhostx, follows two. The escape %20 is decoded, but the
  // incomplete %2 stays as written.
  const std::pair<WideView, WideView> cases[] = {
      {u"file://localhost/C:/a%20b.wav", u"file://C:\\a b.wav"},
      {u"file://localhost/Storage/x.mid", u"file://\\Storage\\x.mid"},
      {u"file:///Storage/x.mid", u"file://\\\\\\Storage\\x.mid"},
      {u"FILE://LOCALHOST/a%2", u"file://\\a%2"},
      {u"file://localhostx/a", u"file://\\\\localhostx\\a"},
  };
  for (const auto& [from, to] : cases) {
    WideString text(from);
    EXPECT_EQ(FileUrlToLocalForm(text), STATUS_OK);
    EXPECT_EQ(text, to) << ToUtf8(from);
  }
  // An address of another scheme is refused and the text left untouched, so a caller can go on
  // using it.
  WideString web(u"http://example.com/a");
  EXPECT_EQ(FileUrlToLocalForm(web), STATUS_BAD_ARGUMENT);
  EXPECT_EQ(web, u"http://example.com/a");
}

class UrlMonikerTest : public EngineTest {
 protected:
  // The caller owns the one reference it gets and must release it. A null relative means that the
  // base is the whole address.
  static IMoniker* Make(WideView base, const WideView* relative = nullptr, MonikerContainer* container = nullptr,
                        IBindCtx* context = nullptr) {
    IMoniker* moniker = nullptr;
    EXPECT_EQ(UrlMonikerCreate(container, context, base, relative, &moniker), S_OK);
    return moniker;
  }
  static std::u16string DisplayName(IMoniker& moniker) {
    char16_t* name = nullptr;
    if (Failed(moniker.GetDisplayName(nullptr, nullptr, &name))) return u"(none)";
    std::u16string text(name);
    // The name is allocated for the caller, who has to free it with the COM task allocator, so it
    // is copied first.
    CoTaskMemFree(name);
    return text;
  }
  // The layout is a count of four bytes followed by UTF-16 text without a terminator. The count is
  // in characters, not bytes, and is passed apart from the text so that a test can make it wrong.
  static IStream* Stream(uint32_t count, std::u16string_view text) {
    std::string bytes(reinterpret_cast<const char*>(&count), sizeof count);
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
    return CreateMemoryStream({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  }
};

TEST_F(UrlMonikerTest, SavesAndLoadsItsAddress) {
  const WideView relative = u"../media/clip.wav";
  IMoniker* moniker = Make(u"http://example.com/pages/a.html", &relative);
  EXPECT_EQ(DisplayName(*moniker), u"http://example.com/media/clip.wav");
  IStream* stream = CreateMemoryStream();
  ASSERT_EQ(moniker->Save(stream, true), S_OK);
  uint64_t size = 0;
  EXPECT_EQ(moniker->GetSizeMax(&size), S_OK);
  // The size announced must be exactly what Save writes, as a caller may set aside that much and
  // no more.
  EXPECT_EQ(MemoryStreamBytes(stream).size(), size);

  IMoniker* loaded = Make(u"http://other.example/");
  // Saving leaves the first stream at its end, so loading reads from a new one made of the same
  // bytes.
  IStream* saved = CreateMemoryStream(MemoryStreamBytes(stream));
  EXPECT_EQ(loaded->Load(saved), S_OK);
  EXPECT_EQ(DisplayName(*loaded), u"http://example.com/media/clip.wav");
  for (IUnknown* object : std::initializer_list<IUnknown*>{stream, saved, moniker, loaded}) object->Release();
}

TEST_F(UrlMonikerTest, AStreamThatIsShortOrOverlongLeavesTheAddressAsItWas) {
  IMoniker* moniker = Make(u"http://example.com/");
  for (IStream* stream : {Stream(10, u"http://x/"), Stream(0xFFFFFFFF, u"http://x/"), Stream(0x80000001, u"ab"),
                          Stream(0, u""), CreateMemoryStream()}) {
    EXPECT_EQ(moniker->Load(stream), E_UNEXPECTED);
    EXPECT_EQ(DisplayName(*moniker), u"http://example.com/");
    stream->Release();
  }
  // A text without its terminator ends where the stream says.
  IStream* unterminated = Stream(10, u"http://x/a");
  EXPECT_EQ(moniker->Load(unterminated), S_OK);
  EXPECT_EQ(DisplayName(*moniker), u"http://x/a");
  unterminated->Release();
  EXPECT_EQ(moniker->Load(nullptr), E_POINTER);
  moniker->Release();
}

/// While it lives, the calling thread's requests above `most` bytes are refused, and the largest request is kept.
class LargeRequestRefusal {
 public:
  // The gate is a function without captures, so its limit and its record are static. Only one
  // refusal can therefore be in force at a time, and each new one starts the record at zero.
  explicit LargeRequestRefusal(size_t most) {
    most_ = most;
    largest_ = 0;
    AllocatorSetGate([](size_t size) {
      // The size is noted before the answer is given, so refused requests count towards the
      // largest as well.
      largest_ = std::max(largest_, size);
      return size <= most_;
    });
  }
  LargeRequestRefusal(const LargeRequestRefusal&) = delete;
  LargeRequestRefusal& operator=(const LargeRequestRefusal&) = delete;
  ~LargeRequestRefusal() { AllocatorSetGate(nullptr); }
  static size_t Largest() { return largest_; }

 private:
  static inline size_t most_ = 0;
  static inline size_t largest_ = 0;
};

TEST_F(UrlMonikerTest, ACountBeyondTheStreamFailsWithoutMemoryForIt) {
  IMoniker* moniker = Make(u"http://example.com/");
  // These counts are 917,518 and 1,048,576 characters, close to 2 MiB of text, and too small to
  // overflow. The load has to notice that the stream is shorter before it asks for that much: the
  // error is the one for a bad stream, not for lack of memory.
  for (const uint32_t count : {0x000E000Eu, 1u << 20}) {
    IStream* stream = Stream(count, u"http://x/");
    {
      const LargeRequestRefusal refusal(64 * 1024);
      EXPECT_EQ(moniker->Load(stream), E_UNEXPECTED) << count;
      EXPECT_LT(LargeRequestRefusal::Largest(), 64 * 1024u) << count;
    }
    EXPECT_EQ(DisplayName(*moniker), u"http://example.com/");
    stream->Release();
  }
  moniker->Release();
}

TEST_F(UrlMonikerTest, RunningOutOfMemoryFailsTheLoadAndKeepsTheAddress) {
  IMoniker* moniker = Make(u"http://example.com/");
  const std::u16string text = u"http://x/" + std::u16string(40000, u'a');
  // Here the count is honest: 40,010 characters with the terminator, or 80,020 bytes, all of them
  // in the stream. The refusal above 16 KiB is then the one reason to fail, and the error says so.
  // The stream is built before the gate is set.
  IStream* stream = Stream(static_cast<uint32_t>(text.size() + 1), std::u16string_view(text.c_str(), text.size() + 1));
  {
    const LargeRequestRefusal refusal(16 * 1024);
    EXPECT_EQ(moniker->Load(stream), E_OUTOFMEMORY);
  }
  EXPECT_EQ(DisplayName(*moniker), u"http://example.com/");
  stream->Release();
  moniker->Release();
}

TEST_F(UrlMonikerTest, LoadingManyDistinctAddressesKeepsMemoryBounded) {
  const auto load_hosts = [](int from, int to) {
    for (int i = from; i < to; ++i) {
      IMoniker* moniker = Make(u"http://example.com/");
      const std::u16string text = FromUtf8("http://h" + std::to_string(i) + ".example/page");
      IStream* stream = Stream(static_cast<uint32_t>(text.size()), text);
      EXPECT_EQ(moniker->Load(stream), S_OK);
      stream->Release();
      moniker->Release();
    }
  };
  // The first thousand fill whatever is kept up to a limit. The next 10,000 hosts may then add
  // less than 131,072 bytes, about 13 each, so even a small record kept for every host would fail
  // the test.
  load_hosts(0, 1000);
  const size_t before = AllocatorGetLiveBytes();
  load_hosts(1000, 11000);
  const size_t after = AllocatorGetLiveBytes();
  EXPECT_LT(after, before + 128 * 1024) << "grew by " << after - before << " bytes";
}

/// Records what it is asked to bind.
class RecordingContainer final : public MonikerContainer {
 public:
  HRESULT QueryInterface(const Guid&, void**) override { return E_NOINTERFACE; }
  uint32_t AddRef() override { return ++references; }
  // Nothing is deleted at zero, since the container lives on the test's stack. The count starts at
  // 1 for the test itself, so a moniker that holds it makes 2.
  uint32_t Release() override { return --references; }
  HRESULT BindToStorage(IBindCtx* context, const char16_t* url, const Guid&, void**) override {
    bound_context = context;
    bound_url = url;
    // S_FALSE is a success code other than S_OK, so a test can see that the moniker hands on the
    // container's own result.
    return S_FALSE;
  }
  uint32_t references = 1;
  IBindCtx* bound_context = nullptr;
  std::u16string bound_url;
};

TEST_F(UrlMonikerTest, BindsToStorageThroughItsContainerWithTheFirstContextItWasGiven) {
  RecordingContainer container;
  IBindCtx* first = nullptr;
  IBindCtx* second = nullptr;
  ASSERT_EQ(CreateBindCtx(0, &first), S_OK);
  ASSERT_EQ(CreateBindCtx(0, &second), S_OK);
  IMoniker* moniker = Make(u"file://localhost/Storage/x.mid", nullptr, &container);
  EXPECT_EQ(container.references, 2u);
  void* object = nullptr;
  EXPECT_EQ(moniker->BindToStorage(first, nullptr, IID_IStream, &object), S_FALSE);
  EXPECT_EQ(moniker->BindToStorage(second, nullptr, IID_IStream, &object), S_FALSE);
  // The second call passed another context, yet the container was given the first again. The
  // address it gets is the one the moniker was made with, while the display name has the device
  // form.
  EXPECT_EQ(container.bound_context, first);
  EXPECT_EQ(container.bound_url, u"file://localhost/Storage/x.mid");
  EXPECT_EQ(DisplayName(*moniker), u"file://\\Storage\\x.mid");
  moniker->Release();
  EXPECT_EQ(container.references, 1u);
  first->Release();
  second->Release();
}

TEST_F(UrlMonikerTest, NamesAFileAddressWithTheHostItWasWrittenWith) {
  const WideView sibling = u"x.mid";
  const WideView other_host = u"//server/x.mid";
  const WideView own_scheme = u"file:///Storage/x.mid";
  struct Case {
    WideView base;
    const WideView* relative;
    WideView absolute;
    WideView display;
  };
  // A relative name without a host takes the base's, so the empty host and localhost stay apart in
  // the result. One that starts with two slashes brings its own host and keeps the scheme, and one
  // with a scheme replaces the base altogether.
  const Case cases[] = {
      {u"file:///Storage/x.mid", nullptr, u"file:///Storage/x.mid", u"file://\\\\\\Storage\\x.mid"},
      {u"file://localhost/Storage/x.mid", nullptr, u"file://localhost/Storage/x.mid", u"file://\\Storage\\x.mid"},
      {u"file:///Storage/page.html", &sibling, u"file:///Storage/x.mid", u"file://\\\\\\Storage\\x.mid"},
      {u"file://localhost/Storage/page.html", &sibling, u"file://localhost/Storage/x.mid", u"file://\\Storage\\x.mid"},
      {u"file:///Storage/page.html", &other_host, u"file://server/x.mid", u"file://\\\\server\\x.mid"},
      {u"http://example.com/page.html", &own_scheme, u"file:///Storage/x.mid", u"file://\\\\\\Storage\\x.mid"},
  };
  for (const Case& test : cases) {
    RecordingContainer container;
    IMoniker* moniker = Make(test.base, test.relative, &container);
    void* object = nullptr;
    EXPECT_EQ(moniker->BindToStorage(nullptr, nullptr, IID_IStream, &object), S_FALSE);
    EXPECT_EQ(container.bound_url, test.absolute) << ToUtf8(test.base);
    EXPECT_EQ(DisplayName(*moniker), test.display) << ToUtf8(test.base);
    moniker->Release();
  }
}

}  // namespace
}  // namespace torvi
