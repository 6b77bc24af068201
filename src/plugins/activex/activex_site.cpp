/*
 * Answers an embedded control that turns to its site for browser objects, for a page to open or
 * for the data of an address. The bind host makes monikers with the site as their container, and
 * BindToStorage starts a download. That download copies arriving bytes from the loader into its
 * own buffer, tells the control's callback of each portion, and serves the buffer as a stream.
 * Bind hosts and downloads each hold a reference to the site, so it outlives them. The window and
 * document are plain pointers, whose owner must clear them when the page goes; the host is
 * counted.
 */
#include "plugins/activex/activex_site.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "browsing/frames_document.h"
#include "browsing/tabs/tab_manager.h"
#include "document/document_profile.h"
#include "foundation/core/status_condition.h"
#include "foundation/messages/message_handler.h"
#include "foundation/messages/message_object.h"
#include "foundation/strings/ascii.h"
#include "platform/com/com_browser_interfaces.h"
#include "platform/com/com_runtime.h"
#include "plugins/activex/browser_objects.h"
#include "plugins/npapi/browser_functions.h"
#include "url/url.h"
#include "url/url_api.h"
#include "url/url_data_descriptor.h"
#include "url/url_messages.h"

namespace torvi {

using namespace platform;

namespace {

// The name under which the system's RegisterBindStatusCallback files a control's callback in the
// bind context. Start looks the callback up by it, so the spelling must stay exact.
constexpr WideView kCallbackHolder = u"_BSCB_Holder_";
constexpr size_t kFirstCapacity = 1024;
/// A control's download is held in memory, so it is bounded.
constexpr size_t kLargestDownload = 64 << 20;
// Size of the stack block that CopyTo moves per round: with enough data buffered, 20000 bytes go
// as 8196, 8196 and 3608.
constexpr uint32_t kCopyBlock = 8196;
constexpr int kHttpOk = 200;
// Accepted like 200, because a "not modified" answer means that the cached data still holds and
// can be delivered.
constexpr int kHttpNotModified = 304;

/// Makes monikers over addresses relative to the page.
class ComBindHost final : public IBindHost {
 public:
  explicit ComBindHost(ActiveXSite& site) : site_(site) { site_.AddRef(); }

  HRESULT QueryInterface(const Guid& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = iid == IID_IUnknown || iid == IID_IBindHost ? this : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return ++references_; }
  uint32_t Release() override {
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }
  // Resolves the name against the base address that the site has at this moment. The moniker gets
  // the site as its container, through which it later binds.
  HRESULT CreateMoniker(const char16_t* name, IBindCtx* context, IMoniker** moniker, uint32_t) override {
    if (!name) return E_INVALIDARG;
    const WideView relative = name;
    return UrlMonikerCreate(&site_, context, site_.GetBaseUrl(), &relative, moniker);
  }
  HRESULT MonikerBindToStorage(IMoniker*, IBindCtx*, void*, const Guid&, void**) override { return E_OUTOFMEMORY; }
  HRESULT MonikerBindToObject(IMoniker*, IBindCtx*, void*, const Guid&, void**) override { return E_OUTOFMEMORY; }

 private:
  // Private, so that Release is the one way to destroy the object and the site's reference is
  // given back exactly once.
  ~ComBindHost() { site_.Release(); }

  uint32_t references_ = 1;
  ActiveXSite& site_;
};

/// One bind of a control to the data of an address: the browser loads it, and the control reads it as a stream.
class ComUrlDownload final : public IStream, public IBinding, private MessageObject {
 public:
  ComUrlDownload(ActiveXSite& site, Tab* window) : site_(site), handler_(std::make_unique<MessageHandler>(window)) {
    site_.AddRef();
  }

  // Finds the control's callback in the bind context, then starts the load. S_OK means only that
  // loading has begun, since the data follows through HandleCallback. Without a context or a
  // registered callback the download still runs, and the control can learn of its progress only by
  // reading the stream.
  HRESULT Start(IBindCtx* context, WideView url_text) {
    if (context) {
      IUnknown* holder = nullptr;
      if (Succeeded(context->GetObjectParam(WideString(kCallbackHolder).c_str(), &holder)) && holder) {
        // This reference is the download's own and is kept until the destructor; the one on
        // `holder` is given back at the end of the block.
        holder->QueryInterface(IID_IBindStatusCallback, reinterpret_cast<void**>(&callback_));
        IHttpNegotiate* negotiate = nullptr;
        if (Succeeded(holder->QueryInterface(IID_IHttpNegotiate, reinterpret_cast<void**>(&negotiate))) && negotiate) {
          char16_t* headers = nullptr;
          const WideString url(url_text);
          negotiate->BeginningTransaction(url.c_str(), u"", 0, &headers);
          // The control allocates this string with the COM task allocator, so the caller has to
          // free it; freeing null does nothing.
          CoTaskMemFree(headers);
          negotiate->Release();
        }
        holder->Release();
      }
    }
    url_ = UrlApi::GetUrl(url_text);
    if (url_.IsEmpty()) return E_UNEXPECTED;
    // Listening comes before Load, so that no message of the load can arrive while nobody is
    // registered for it.
    Listen(url_.Id());
    if (callback_) callback_->OnStartBinding(0, static_cast<IBinding*>(this));
    if (!url_.Load(handler_.get(), Url(), {.policy = ReloadPolicy::CheckExpiry})) {
      failed_ = true;
      // Reports the failure to the callback as well as through the return value. It also sets
      // `finished_`, which keeps the destructor from reporting the end a second time.
      Finish();
      return E_UNEXPECTED;
    }
    return S_OK;
  }

  // IUnknown is answered with the IStream base each time, because COM compares IUnknown pointers
  // to tell whether two interfaces belong to one object. The casts matter: the two interface bases
  // lie at different addresses within the object.
  HRESULT QueryInterface(const Guid& iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream)
      *object = static_cast<IStream*>(this);
    else if (iid == IID_IBinding)
      *object = static_cast<IBinding*>(this);
    else
      *object = nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return ++references_; }
  // Out of line: inlined into the callers that keep the download alive, it reads to the compiler as a use after free.
  [[gnu::noinline]] uint32_t Release() override {
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // The stream.
  HRESULT Read(void* buffer, uint32_t size, uint32_t* read) override {
    if (!buffer && size) return E_POINTER;
    uint32_t count = 0;
    {
      // A control may read on a thread of its own while Append grows the vector and moves its
      // storage.
      const std::lock_guard lock(buffer_mutex_);
      // Hands out what is there and never waits: with 300 bytes buffered and 250 already read, a
      // request for 100 gets 50.
      count = static_cast<uint32_t>(std::min<size_t>(size, buffer_.size() - read_position_));
      if (count) std::memcpy(buffer, buffer_.data() + read_position_, count);
      read_position_ += count;
    }
    if (read) *read = count;
    // S_FALSE means that more may still come, so a count of zero with S_FALSE is a pause, and a
    // count of zero with S_OK is the end.
    return finished_ ? S_OK : S_FALSE;
  }
  HRESULT Write(const void*, uint32_t, uint32_t*) override { return STG_E_ACCESSDENIED; }
  HRESULT Seek(int64_t, uint32_t, uint64_t*) override { return E_NOTIMPL; }
  HRESULT SetSize(uint64_t) override { return E_NOTIMPL; }
  // Copies what is buffered now, up to `count`, and does not wait for the rest. If the buffer runs
  // dry during loading, the result is Read's S_FALSE and the totals tell how far it got.
  HRESULT CopyTo(IStream* target, uint64_t count, uint64_t* read, uint64_t* written) override {
    uint64_t total_read = 0, total_written = 0;
    HRESULT result = S_OK;
    while (total_read < count) {
      uint8_t block[kCopyBlock];
      uint32_t got = 0;
      result = Read(block, static_cast<uint32_t>(std::min<uint64_t>(kCopyBlock, count - total_read)), &got);
      if (Failed(result) || got == 0) break;
      total_read += got;
      uint32_t put = 0;
      result = target ? target->Write(block, got, &put) : E_POINTER;
      if (Failed(result)) break;
      total_written += put;
      // A short write ends the copy as a failure. The totals then differ: if the target takes 100
      // of 150 bytes in the first round, 150 are reported read and 100 written.
      if (put < got) {
        result = E_FAIL;
        break;
      }
    }
    if (read) *read = total_read;
    if (written) *written = total_written;
    return result;
  }
  HRESULT Commit(uint32_t) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(uint64_t, uint64_t, uint32_t) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(uint64_t, uint64_t, uint32_t) override { return STG_E_INVALIDFUNCTION; }
  HRESULT Stat(StatStg*, uint32_t) override { return STG_E_ACCESSDENIED; }
  HRESULT Clone(IStream**) override { return STG_E_INVALIDFUNCTION; }

  // The binding, which the browser does not let controls steer.
  HRESULT Abort() override { return E_NOTIMPL; }
  HRESULT Suspend() override { return E_NOTIMPL; }
  HRESULT Resume() override { return E_NOTIMPL; }
  HRESULT SetPriority(int32_t) override { return E_NOTIMPL; }
  HRESULT GetPriority(int32_t*) override { return E_NOTIMPL; }
  HRESULT GetBindResult(Guid*, uint32_t*, char16_t**, uint32_t*) override { return E_NOTIMPL; }

 private:
  ~ComUrlDownload() override {
    // The count is already zero here. A guarding AddRef and Release inside Finish would bring it
    // to zero again and delete the object twice, hence no keep-alive.
    if (!finished_) Finish(/*keep_alive=*/false);
    if (callback_) callback_->Release();
    site_.Release();
  }

  void Listen(UrlId id) {
    handler_->SetCallBackList(this, id, {MSG_URL_DATA_LOADED, MSG_URL_LOADING_FAILED, MSG_URL_MOVED});
  }

  void HandleCallback(MessageId message, MessageParam, MessageParam par2) override {
    if (finished_) return;
    // After a redirect the messages come under another id, carried in `par2`. Without listening to
    // it, the download would not hear of its data.
    if (message == MSG_URL_MOVED) return Listen(static_cast<UrlId>(par2));
    if (message == MSG_URL_LOADING_FAILED) {
      failed_ = true;
      return Finish();
    }
    Receive();
  }

  // Runs for each data message: checks the response once, before the descriptor exists, then moves
  // the available bytes into the buffer, notifies the control and detects the end.
  void Receive() {
    const Url final_url = url_.Final();
    if (!descriptor_) {
      const SchemeType scheme = final_url.GetScheme();
      const int code = final_url.HttpResponseCode();
      // The body of an error answer, such as the page sent with a 404, must not reach the control
      // as its data. Other schemes are not judged by a response code.
      if ((scheme == SchemeType::Http || scheme == SchemeType::Https) && code != kHttpOk && code != kHttpNotModified) {
        failed_ = true;
        return Finish();
      }
      descriptor_ = url_.GetDescriptor({.read_as = ReadAs::Bytes});
      // Not a failure: the next data message tries again.
      if (!descriptor_) return;
    }
    bool more = final_url.IsLoading();
    const Status status = TrapFrame::Run([&] { descriptor_->RetrieveData(more); });
    if (IsError(status)) {
      failed_ = true;
      return Finish();
    }
    const std::span<const uint8_t> bytes = descriptor_->Bytes();
    if (!bytes.empty()) {
      // A control that missed part of the data must not take the rest for all of it.
      if (!Append(bytes)) {
        failed_ = true;
        return Finish();
      }
      // Consumed only after Append has copied the bytes, since `bytes` is a view and not a copy.
      descriptor_->ConsumeData(bytes.size());
      // The size is that of this portion, not the running total. The bytes are already in the
      // buffer, so the control can read them from within the callback.
      Notify(first_data_ ? BSCF_FIRSTDATANOTIFICATION : BSCF_INTERMEDIATEDATANOTIFICATION,
             static_cast<uint32_t>(bytes.size()));
      first_data_ = false;
    }
    // The end needs both an emptied descriptor and a completed load. `finished_` is tested once
    // more because Notify has run the control's code in between, and the end must be reported
    // once.
    if (!more && !final_url.IsLoading() && !finished_) Finish();
  }

  /// False when the bytes do not fit.
  bool Append(std::span<const uint8_t> bytes) {
    const std::lock_guard lock(buffer_mutex_);
    // The buffer never exceeds the limit, so the subtraction cannot wrap, whereas adding the sizes
    // might. With 67,108,000 bytes held, 864 more fit and 865 do not. Bytes already read stay in
    // the buffer, so the limit covers the whole download.
    if (bytes.size() > kLargestDownload - buffer_.size()) return false;
    try {
      if (buffer_.capacity() < kFirstCapacity) buffer_.reserve(kFirstCapacity);
      buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  void Notify(uint32_t flags, uint32_t size) {
    if (!callback_) return;
    FormatEtc format;
    // The medium lends the stream without adding a reference, so a control that wants to keep it
    // must add its own.
    StgMedium medium{TYMED_ISTREAM, static_cast<IStream*>(this), nullptr};
    callback_->OnDataAvailable(flags, size, &format, &medium);
  }

  /// The control hears of the end exactly once. It may let go of the download meanwhile, which `keep_alive` guards
  /// against, unless the download is already going.
  void Finish(bool keep_alive = true) {
    // Set before the control is called: a Read from within the last notification then reports
    // S_OK, and messages that arrive meanwhile are ignored.
    finished_ = true;
    handler_->UnsetCallBacks(this);
    if (!callback_) return;
    if (keep_alive) AddRef();
    // Sent with size zero after a failure too; the result passed to OnStopBinding is what tells
    // success from failure.
    Notify(BSCF_LASTDATANOTIFICATION, 0);
    callback_->OnStopBinding(failed_ ? E_UNEXPECTED : S_OK, u"");
    // May delete this object, so callers must not touch a member after Finish returns.
    if (keep_alive) Release();
  }

  uint32_t references_ = 1;
  ActiveXSite& site_;
  std::unique_ptr<MessageHandler> handler_;
  // A counted reference, or null when the bind context carried no callback.
  IBindStatusCallback* callback_ = nullptr;
  Url url_;
  std::unique_ptr<UrlDataDescriptor> descriptor_;
  bool failed_ = false;
  bool finished_ = false;
  bool first_data_ = true;
  // Guards `buffer_` and `read_position_`, which Read and Append share.
  std::mutex buffer_mutex_;
  std::vector<uint8_t> buffer_;
  // Never beyond `buffer_.size()`; the subtraction in Read depends on this.
  size_t read_position_ = 0;
};

}  // namespace

ActiveXSite* ActiveXSite::Create() { return new (std::nothrow) ActiveXSite; }

// The site's own id also yields an IServiceProvider pointer, so code that casts the result back to
// ActiveXSite has to go through that base.
HRESULT ActiveXSite::QueryInterface(const Guid& iid, void** object) {
  if (!object) return E_POINTER;
  *object = iid == IID_IUnknown || iid == IID_IServiceProvider || iid == kActiveXSiteIid
                ? static_cast<IServiceProvider*>(this)
                : nullptr;
  if (!*object) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

uint32_t ActiveXSite::Release() {
  const uint32_t left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT ActiveXSite::QueryService(const Guid&, const Guid& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid == IID_IHTMLDocument2 || iid == IID_IHTMLDocument) return GetDocumentObject(iid, object);
  if (iid == IID_IHTMLWindow2) return GetWindowObject(iid, object);
  if (iid == IID_IWebBrowserApp || iid == IID_IWebBrowser2) return GetBrowser(iid, object);
  if (iid == IID_IBindHost) return GetBindHost(iid, object);
  return E_FAIL;
}

HRESULT ActiveXSite::GetDocumentObject(const Guid& iid, void** object) { return CreateComDocumentObject(iid, object); }

HRESULT ActiveXSite::GetWindowObject(const Guid& iid, void** object) {
  return CreateComWindowObject(this, iid, object);
}

HRESULT ActiveXSite::GetBrowser(const Guid& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  return host_ ? host_->QueryInterface(iid, object) : E_FAIL;
}

HRESULT ActiveXSite::GetBindHost(const Guid& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  auto* host = new (std::nothrow) ComBindHost(*this);
  if (!host) return E_OUTOFMEMORY;
  // The new host starts with one reference and a successful query adds the caller's, so the
  // Release below leaves one. If the query fails, that Release destroys the host and gives back
  // its reference to the site.
  const HRESULT result = host->QueryInterface(iid, object);
  host->Release();
  return result;
}

void ActiveXSite::SetHost(IUnknown* host) {
  // The new host is referenced before the old one is released. Otherwise setting the same host
  // again could drop its last reference and leave `host_` dangling.
  if (host) host->AddRef();
  if (host_) host_->Release();
  host_ = host;
}

namespace {

HRESULT StatusToResult(Status status) {
  if (status == STATUS_NO_MEMORY) return E_OUTOFMEMORY;
  return IsError(status) ? E_FAIL : S_OK;
}

const WideString& NewWindowTarget() {
  static const WideString name(u"_blank");
  return name;
}

/// Where a control's target opens: "_self" and "_current" are the control's own frame; "_new", the empty name and
/// any name that is no keyword ask for a new window. Only the keyword's length is compared, so "_selfish" is "_self".
OpenUrlSettings TargetSettings(const FramesDocument& document, WideView target) {
  // Starts out as the control's own frame, which the "_self" and "_current" cases return
  // unchanged.
  OpenUrlSettings settings{.frame_id = document.GetFrameId(), .asynchronous = true};
  if (StartsWithIgnoreCase(target, WideView(u"_self")) || StartsWithIgnoreCase(target, WideView(u"_current")))
    return settings;
  if (StartsWithIgnoreCase(target, WideView(u"_top"))) {
    settings.frame_id = kTopFrameId;
  } else if (StartsWithIgnoreCase(target, WideView(u"_parent"))) {
    const FramesDocument* parent = document.GetParentDocument();
    // A document without a parent is treated as the top one, so "_parent" then means the same as
    // "_top".
    settings.frame_id = parent ? parent->GetFrameId() : kTopFrameId;
  } else if (target.empty() || StartsWithIgnoreCase(target, WideView(u"_new")) ||
             StartsWithIgnoreCase(target, WideView(u"_blank"))) {
    settings.frame_id = kNewWindowFrameId;
    settings.target_name = NewWindowTarget();
  } else {
    // Only the name changes here: "news" is passed on as the target's name while `frame_id` stays
    // that of the control's frame.
    settings.target_name = WideString(target);
  }
  return settings;
}

}  // namespace

HRESULT ActiveXSite::OpenUrl(const char16_t* url_text, const char16_t* target, const uint8_t* post_data,
                             uint32_t post_length, const char* extra_headers) {
  // Null data is accepted only with length zero. Data that is not null makes the request a post
  // even when its length is zero, because the pointer is what is tested further down.
  if (!url_text || (!post_data && post_length != 0)) return E_INVALIDARG;
  FramesDocument* document = document_;
  if (!document || !document->GetTab()) return E_FAIL;
  const DocumentProfile* profile = document->GetProfile();
  // Relative addresses follow the base address of the document's profile when there is one, and
  // otherwise the document's own address.
  const Url base = profile && !profile->base_url().IsEmpty() ? profile->base_url() : document->GetUrl();

  WideString text(url_text);
  // Line ends in an address are the control's formatting, not part of it.
  if (text.find(u'\n') != WideString::npos) std::erase_if(text, [](char16_t c) { return c == u'\r' || c == u'\n'; });
  // A request with a body has an address of its own, so that nothing loaded for the same name stands in for it.
  const Url url = UrlApi::GetRelativeUrl(base, text, /*unique=*/post_data != nullptr);
  if (url.IsEmpty()) return E_INVALIDARG;
  if (extra_headers && IsError(NpnSetRequestHeaders(url, extra_headers))) return E_FAIL;
  // The length is passed explicitly, so a body may contain zero bytes. Like the headers, the body
  // is attached to the address and must be in place before the address is opened.
  if (post_data) NpnPostBody(url, std::string_view(reinterpret_cast<const char*>(post_data), post_length));

  if (url.GetScheme() == SchemeType::Javascript) {
    // The script runs once, in the control's own document, whatever the target.
    if (const Status made = document->GetScripts().ConstructScriptEnvironment(); IsError(made))
      return StatusToResult(made);
    if (!document->GetScripts().AreScriptsEnabled()) return E_FAIL;
    return StatusToResult(document->GetScripts().ExecuteJavascriptUrl(url, {}));
  }
  // Without a target a control asks for no window: only a javascript: address does anything then.
  if (!target) return S_OK;
  TabManager* tabs = TabManager::TryGet();
  if (!tabs) return E_FAIL;
  tabs->OpenUrlInWindow(url, document->GetTab(), document, TargetSettings(*document, target));
  return S_OK;
}

HRESULT ActiveXSite::BindToStorage(IBindCtx* context, const char16_t* url, const Guid& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!url) return E_INVALIDARG;
  if (!window_) return E_FAIL;
  auto* download = new (std::nothrow) ComUrlDownload(*this, window_);
  if (!download) return E_OUTOFMEMORY;
  const HRESULT started = download->Start(context, url);
  // The query gives the caller its own reference before the creator's is dropped below. From then
  // on the download lives by the control's references, and releasing the last of them ends it
  // early.
  const HRESULT result = Succeeded(started) ? download->QueryInterface(iid, object) : started;
  download->Release();
  return result;
}

}  // namespace torvi
