/*
 * Implements a COM moniker that names the document or data of an embedded control by its URL.
 * UrlMonikerCreate builds the object and has ResolveEmbedUrl fill two names: the absolute one,
 * used for storing and binding, and the local one, given out as the display name. Load goes
 * through the same function, so a stored moniker gets both names from one text. Binding is passed
 * on to the container, together with the first bind context that a call supplied. Creation and
 * Load trap failures of the string work and answer with an HRESULT.
 */
#include "url/url_moniker.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "foundation/strings/ascii.h"
#include "platform/com/com_runtime.h"
#include "url/url.h"
#include "url/url_api.h"

namespace torvi {
namespace {

using namespace platform;

/// A stored moniker names at most this many characters, which is more than any address needs.
constexpr uint32_t kLongestStoredName = 1u << 20;
/// How many characters of a stored name are read at a time.
constexpr uint32_t kLoadPiece = 4096;

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Turns each complete %XX into the one character of that value, so "a%20b" gives "a b". A percent
// sign without two hex digits after it, as in "%zz" or a final "%2", stays as written.
WideString PercentDecode(WideView text) {
  WideString decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    // The bounds test covers both digits: the second is read only when the first is valid, and
    // that implies that i + 2 lies inside the text.
    const int high = text[i] == u'%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low < 0) {
      decoded.push_back(text[i]);
      continue;
    }
    decoded.push_back(static_cast<char16_t>(high * 16 + low));
    i += 2;
  }
  return decoded;
}

class UrlMoniker final : public IMoniker {
 public:
  UrlMoniker(MonikerContainer* container, IBindCtx* context) : container_(container) {
    if (container_) container_->AddRef();
    KeepContext(context);
  }

  // Can fail for lack of memory, so UrlMonikerCreate calls it in a trap, on an object whose
  // references are already in order.
  void SetUrl(WideView base, const WideView* relative) { ResolveEmbedUrl(base, relative, absolute_, local_); }

  HRESULT QueryInterface(const Guid& iid, void** object) override {
    if (!object) return E_POINTER;
    // One pointer serves all four ids, since IMoniker derives in a single line from
    // IPersistStream, IPersist and IUnknown.
    const bool known = iid == IID_IUnknown || iid == IID_IPersist || iid == IID_IPersistStream || iid == IID_IMoniker;
    *object = known ? static_cast<IMoniker*>(this) : nullptr;
    if (!known) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return ++references_; }
  uint32_t Release() override {
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetClassID(Guid* class_id) override {
    if (!class_id) return E_POINTER;
    *class_id = kUrlMonikerClassId;
    return S_OK;
  }
  HRESULT IsDirty() override { return S_FALSE; }

  /// A character count with the terminator, then the UTF-16 text with its terminator. The text is read in pieces, so
  /// that a count larger than the stream holds costs no more memory than the stream delivers.
  HRESULT Load(IStream* stream) override {
    if (!stream) return E_POINTER;
    uint32_t count = 0;
    uint32_t read = 0;
    HRESULT result = stream->Read(&count, sizeof count, &read);
    if (Failed(result)) return result;
    // A count of zero has no room even for the terminator. The limit is checked before any memory
    // is taken for the text.
    if (read != sizeof count || count == 0 || count > kLongestStoredName) return E_UNEXPECTED;
    // Filled first and moved into the members only when everything has succeeded, so a failed Load
    // leaves the moniker with its former names.
    WideString absolute;
    WideString local;
    const Status status = TrapFrame::Run([&] {
      WideString text;
      // With a count of 5000 the loop reads 4096 characters and then 904. The text grows by one
      // piece before each read, and a short read ends the loop with E_UNEXPECTED.
      while (Succeeded(result) && text.size() < count) {
        const size_t start = text.size();
        const uint32_t piece = std::min<uint32_t>(count - static_cast<uint32_t>(start), kLoadPiece);
        text.resize(start + piece);
        result = stream->Read(text.data() + start, piece * sizeof(char16_t), &read);
        if (Succeeded(result) && read != piece * sizeof(char16_t)) result = E_UNEXPECTED;
      }
      if (Failed(result)) return;
      // The name ends at its first terminator, or with the text read when it has none.
      if (const size_t end = text.find(u'\0'); end != WideString::npos) text.resize(end);
      ResolveEmbedUrl(text, nullptr, absolute, local);
    });
    // The status tells how the string and URL work inside the trap went, the result what the
    // stream answered. Both must be good before the names are replaced.
    if (RanOutOfMemory(status)) return E_OUTOFMEMORY;
    if (Failed(result)) return result;
    if (IsError(status)) return E_UNEXPECTED;
    absolute_ = std::move(absolute);
    local_ = std::move(local);
    return S_OK;
  }

  HRESULT Save(IStream* stream, bool) override {
    if (!stream) return E_POINTER;
    // Only the absolute name is stored, as Load derives the local one from it. The count includes
    // the terminator, which c_str() supplies for the write below.
    const uint32_t count = static_cast<uint32_t>(absolute_.size() + 1);
    uint32_t written = 0;
    HRESULT result = stream->Write(&count, sizeof count, &written);
    if (Failed(result)) return result;
    if (written != sizeof count) return E_UNEXPECTED;
    result = stream->Write(absolute_.c_str(), count * sizeof(char16_t), &written);
    if (Failed(result)) return result;
    return written == count * sizeof(char16_t) ? S_OK : E_UNEXPECTED;
  }

  // The size that Save writes: the four-byte count equals two characters, and the terminator is
  // the third. A name of 10 characters takes 26 bytes, 4 for the count and 22 for the text.
  HRESULT GetSizeMax(uint64_t* size) override {
    if (!size) return E_POINTER;
    *size = (absolute_.size() + 3) * sizeof(char16_t);
    return S_OK;
  }

  HRESULT BindToObject(IBindCtx* context, IMoniker*, const Guid&, void**) override {
    KeepContext(context);
    return E_NOINTERFACE;
  }
  HRESULT BindToStorage(IBindCtx* context, IMoniker*, const Guid& iid, void** object) override {
    KeepContext(context);
    if (!container_) return E_UNEXPECTED;
    // Passes the kept context, not the argument: if an earlier call supplied one, the container
    // gets that one.
    return container_->BindToStorage(context_, absolute_.c_str(), iid, object);
  }
  HRESULT Reduce(IBindCtx* context, uint32_t, IMoniker**, IMoniker** reduced) override {
    KeepContext(context);
    return Self(reduced);
  }
  HRESULT ComposeWith(IMoniker*, bool, IMoniker** composite) override { return Null(composite); }
  HRESULT Enum(bool, void** enumerator) override { return Null(enumerator); }
  HRESULT IsEqual(IMoniker*) override { return S_OK; }
  HRESULT Hash(uint32_t* hash) override {
    if (hash) *hash = 0;
    return S_OK;
  }
  HRESULT IsRunning(IBindCtx* context, IMoniker*, IMoniker*) override {
    KeepContext(context);
    return S_OK;
  }
  HRESULT GetTimeOfLastChange(IBindCtx* context, IMoniker*, uint64_t* time) override {
    KeepContext(context);
    if (time) *time = 0;
    return S_OK;
  }
  HRESULT Inverse(IMoniker** inverse) override { return Null(inverse); }
  HRESULT CommonPrefixWith(IMoniker*, IMoniker** prefix) override { return Null(prefix); }
  HRESULT RelativePathTo(IMoniker*, IMoniker** relative) override { return Null(relative); }
  HRESULT GetDisplayName(IBindCtx* context, IMoniker*, char16_t** name) override {
    if (local_.empty()) return E_FAIL;
    KeepContext(context);
    if (!name) return E_POINTER;
    // The size includes the terminator. The block comes from CoTaskMemAlloc because by COM
    // convention the caller frees it with CoTaskMemFree.
    const size_t bytes = (local_.size() + 1) * sizeof(char16_t);
    *name = static_cast<char16_t*>(CoTaskMemAlloc(bytes));
    if (!*name) return E_OUTOFMEMORY;
    std::memcpy(*name, local_.c_str(), bytes);
    return S_OK;
  }
  HRESULT ParseDisplayName(IBindCtx* context, IMoniker*, char16_t*, uint32_t*, IMoniker**) override {
    KeepContext(context);
    return E_NOTIMPL;
  }
  HRESULT IsSystemMoniker(uint32_t* kind) override {
    if (kind) *kind = 0;
    return S_FALSE;
  }

 private:
  ~UrlMoniker() {
    if (context_) context_->Release();
    if (container_) container_->Release();
  }

  /// The first bind context that any operation is given is the one it binds with.
  void KeepContext(IBindCtx* context) {
    // A null context leaves the place open for a later call; once one is kept, others are ignored.
    if (context_ || !context) return;
    context_ = context;
    context_->AddRef();
  }
  template <class T>
  static HRESULT Null(T** out) {
    if (out) *out = nullptr;
    return S_OK;
  }
  // The caller gets a reference of its own. Without a place for the pointer none is added, since
  // nobody could release it.
  HRESULT Self(IMoniker** out) {
    if (!out) return S_OK;
    AddRef();
    *out = this;
    return S_OK;
  }

  // Starts at one: the reference that UrlMonikerCreate hands to its caller, or releases itself on
  // failure.
  uint32_t references_ = 1;
  MonikerContainer* container_;
  IBindCtx* context_ = nullptr;
  WideString absolute_;
  WideString local_;
};

// The text before the first colon if it has the form of a scheme, else an empty view. "a/b:c" has
// none because of the slash, while "C:/a" yields "C".
WideView SchemeOf(WideView text) {
  const size_t colon = text.find(u':');
  if (colon == WideView::npos || colon == 0) return {};
  const WideView scheme = text.substr(0, colon);
  const bool valid = std::ranges::all_of(
      scheme, [](char16_t c) { return IsAsciiAlphanumeric(c) || c == u'+' || c == u'-' || c == u'.'; });
  return valid && IsAsciiAlpha(scheme[0]) ? scheme : WideView();
}

bool IsSlash(char16_t c) { return c == u'/' || c == u'\\'; }

/// The authority an address is written with ("" for "file:///a"), or none when it has no "//" part.
std::optional<WideView> WrittenAuthority(WideView text) {
  const WideView scheme = SchemeOf(text);
  if (!scheme.empty()) text.remove_prefix(scheme.size() + 1);
  if (text.size() < 2 || !IsSlash(text[0]) || !IsSlash(text[1])) return {};
  text.remove_prefix(2);
  return text.substr(0, text.find_first_of(u"/\\?#"));
}

/// Whether the address that `relative` (or the base alone) names was written without a host. The URL layer
/// names such a file address "file://localhost/..."; the moniker names it as it was written, "file:///...".
bool WrittenWithoutHost(WideView base, const WideView* relative) {
  if (relative) {
    const WideView scheme = SchemeOf(*relative);
    // A relative address that repeats the scheme of the base, such as "file:b.html", does not
    // count as absolute. Without a "//" part of its own it takes the authority of the base, so the
    // base decides.
    const bool absolute = !scheme.empty() && !EqualsIgnoreCase(scheme, SchemeOf(base));
    if (const auto authority = WrittenAuthority(*relative); authority || absolute)
      return authority.value_or(u"").empty();
  }
  return WrittenAuthority(base).value_or(u"").empty();
}

}  // namespace

void ResolveEmbedUrl(WideView base, const WideView* relative, WideString& absolute, WideString& local) {
  const Url url = relative ? UrlApi::GetRelativeUrl(UrlApi::GetUrl(base), *relative) : UrlApi::GetUrl(base);
  absolute = url.UniName();
  constexpr WideView kScheme = u"file://";
  constexpr WideView kHost = u"localhost";
  if (url.GetScheme() == SchemeType::File && url.HostName() == "localhost" &&
      WideView(absolute).substr(kScheme.size()).starts_with(kHost) && WrittenWithoutHost(base, relative))
    absolute.erase(kScheme.size(), kHost.size());
  local = absolute;
  // If the conversion refuses the text, the local name stays equal to the absolute one.
  if (url.GetScheme() == SchemeType::File) IgnoreStatus(FileUrlToLocalForm(local));
}

Status FileUrlToLocalForm(WideString& text) {
  constexpr WideView kScheme = u"file://";
  constexpr WideView kLocalhost = u"localhost";
  if (!StartsWithIgnoreCase(text, kScheme)) return STATUS_BAD_ARGUMENT;
  const WideView rest = WideView(text).substr(kScheme.size());
  const bool localhost =
      StartsWithIgnoreCase(rest, kLocalhost) && rest.size() > kLocalhost.size() && rest[kLocalhost.size()] == u'/';
  // The path starts at the slash after the host, or keeps both slashes after "file:".
  WideString path(localhost ? WideView(text).substr(kScheme.size() + kLocalhost.size()) : WideView(text).substr(5));
  // Slashes are turned before decoding, so a slash written as "%2F" remains a forward slash in the
  // path.
  std::ranges::replace(path, u'/', u'\\');
  path = PercentDecode(path);
  if (localhost) {
    // Looks for a drive: "\C:\a" has its next separator at 3 with a colon before it, so the
    // leading backslash goes. "\tmp\x" has none there and keeps it. Coming after the decoding, the
    // test also recognizes a drive written "C%3A".
    const size_t separator = path.size() > 1 ? path.find(u'\\', 1) : WideString::npos;
    if (separator != WideString::npos && path[separator - 1] == u':') path.erase(0, 1);
  }
  text = Concat(kScheme, path);
  return STATUS_OK;
}

HRESULT UrlMonikerCreate(MonikerContainer* container, IBindCtx* context, WideView base, const WideView* relative,
                         IMoniker** moniker) {
  if (!moniker) return E_POINTER;
  auto* made = new (std::nothrow) UrlMoniker(container, context);
  if (!made) return E_OUTOFMEMORY;
  // On failure Release drops the only reference, and the destructor gives back those on the
  // container and context. The caller's pointer is written only on success.
  if (const Status status = TrapFrame::Run([&] { made->SetUrl(base, relative); }); IsError(status)) {
    made->Release();
    return RanOutOfMemory(status) ? E_OUTOFMEMORY : E_FAIL;
  }
  *moniker = made;
  return S_OK;
}

}  // namespace torvi
