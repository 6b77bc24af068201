// Plug-in streams: the data of one URL on its way to one instance, and the end of a request, as the sequence of
// calls NPP_NewStream, rounds of NPP_WriteReady and NPP_Write, NPP_StreamAsFile for files, NPP_DestroyStream and
// NPP_URLNotify.

#include <algorithm>

#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "document/html_element.h"
#include "foundation/messages/message_handler.h"
#include "platform/files/device.h"
#include "plugins/npapi/plugin_instance.h"
#include "prefs/language/language_manager.h"
#include "url/url_data_descriptor.h"
#include "url/url_messages.h"

namespace torvi {
namespace {

constexpr int kFirstHttpError = 400;
constexpr uint32_t kLargestWrite = 0xFFFF;
constexpr uint32_t kWriteReadyRetryMs = 1000;
constexpr StringId kStringLoadingPluginData{83724205};

Status FromPluginError(NPError error) {
  if (error == NPERR_NO_ERROR) return STATUS_OK;
  return error == NPERR_OUT_OF_MEMORY_ERROR ? STATUS_NO_MEMORY : STATUS_ERROR;
}

// A URL whose load has not begun counts as loading too, so Deliver waits for it instead of taking
// it for finished.
bool IsLoadingStatus(LoadStatus status) { return status == LoadStatus::Loading || status == LoadStatus::Unloaded; }

}  // namespace

// record_.url points into url_text_, so whoever changes that string must set the pointer again, as
// Begin does. The plug-in is given the address of record_ itself, and
// PluginInstance::DestroyStream finds the stream by that address.
PluginStream::PluginStream(PluginInstance& instance, const Url& url, uint32_t id, UrlStreamOptions options)
    : instance_(instance), url_(url), id_(id), notify_(options.notify), target_only_(options.target_only) {
  url_text_ = url.IsEmpty() ? NarrowString() : url.Name();
  record_.url = url_text_.c_str();
  record_.notifyData = options.notify_data;
}

PluginStream::~PluginStream() = default;

// last_posted_ is the call asked for last and last_completed_ the one that last returned; the
// other methods compare the two to decide what may follow. The two flags outlast later posts, so
// that Finish and PostNotify do not queue their call a second time.
Status PluginStream::Post(PluginCallKind kind, uint32_t delay_ms) {
  last_posted_ = kind;
  if (kind == PluginCallKind::StreamAsFile) as_file_posted_ = true;
  if (kind == PluginCallKind::UrlNotify) notify_posted_ = true;
  return instance_.Post(kind, id_, delay_ms);
}

// The first reason other than NPRES_DONE stays: after a network error, a later
// SetFinished(NPRES_DONE) changes nothing.
void PluginStream::SetFinished(NPReason reason_if_unset) {
  finished_ = true;
  if (reason_ == NPRES_DONE) reason_ = reason_if_unset;
}

Status PluginStream::Begin(std::string_view mime_type, std::string_view inline_data, bool has_inline_data) {
  // Headers and data can both lead here, so a stream that has already begun is left as it is. A
  // target-only stream never gets NewStream; it goes straight to PostNotify when its load is over.
  if (target_only_ || last_posted_ == PluginCallKind::NewStream || last_completed_ != PluginCallKind::None)
    return STATUS_OK;
  const Url data = DataUrl();
  // For a 404 the plug-in sees no stream at all. If it asked for a notification, that is posted
  // now with the network error; otherwise the finished stream stays until OnUrlData finds it with
  // no completed call and deletes it.
  if (data.HttpResponseCode() >= kFirstHttpError) {
    SetFinished(NPRES_NETWORK_ERR);
    return notify_ ? PostNotify() : STATUS_OK;
  }
  mime_type_ = !mime_type.empty() ? NarrowString(mime_type) : NarrowString(data.MimeType());
  // This is only the proposal: CallNewStream passes type_ by address and the plug-in may change
  // it.
  type_ = url_.GetScheme() == SchemeType::File ? NP_ASFILEONLY : NP_NORMAL;
  // The data may come from another URL than the one asked for. The plug-in is told that one, and
  // the record's pointer has to follow the new string.
  if (data != url_) {
    url_text_ = data.Name();
    record_.url = url_text_.c_str();
  }
  // The record has 32 bits for the size, so 5,000,000,000 bytes are reported as 4,294,967,295
  // instead of wrapping round to a small number.
  record_.end = static_cast<uint32_t>(std::min<uint64_t>(data.GetContentSize(), UINT32_MAX));
  record_.lastmodified = static_cast<uint32_t>(std::max<time_t>(data.LastModified(), 0));
  if (data.IsLoaded() || data.HttpResponseCode() > 0) BuildHeaders();
  if (has_inline_data) {
    // The data is copied because the calls that read it run later, when the caller's view may be
    // gone.
    inline_data_ = NarrowString(inline_data);
    has_inline_data_ = true;
  }
  RETURN_IF_ERROR(Post(PluginCallKind::NewStream));
  ShowLoadingStatus(true);
  return STATUS_OK;
}

// The result is one block of text: a 200 answer with "A: b\r\n" becomes "HTTP/1.1 200 OK\nA: b\n".
// Without an HTTP response the record's headers are left untouched.
void PluginStream::BuildHeaders() {
  const Url data = DataUrl();
  if (data.HttpResponseCode() <= 0) return;
  headers_ = "HTTP/1.1 " + std::to_string(data.HttpResponseCode()) + " " + NarrowString(data.HttpResponseText()) + "\n";
  // The URL keeps its lines as "Name: value\r\n"; plug-ins get each ended by a line feed.
  const NarrowString lines = data.AllResponseHeaders();
  for (size_t start = 0; start < lines.size();) {
    size_t end = lines.find('\n', start);
    // A last line without a line feed ends at the end of the text; start then moves past the size
    // and the loop stops.
    if (end == NarrowString::npos) end = lines.size();
    std::string_view line(lines.data() + start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty()) {
      headers_.append(line);
      headers_ += '\n';
    }
    start = end + 1;
  }
  // Taken after the last append, since appending can move the string's buffer.
  record_.headers = headers_.c_str();
}

// Sets or clears the tab's message about the host that the data comes from. A URL without a host,
// or a missing language string, shows nothing.
void PluginStream::ShowLoadingStatus(bool set) {
  FramesDocument* document = instance_.Document();
  Tab* tab = document ? document->GetTab() : nullptr;
  if (!instance_.ShowsLoadingStatus() || url_.GetScheme() == SchemeType::Javascript || !tab) return;
  if (!set) return tab->ClearStatusText();
  const WideView host = url_.UniHostName();
  WideString text = GetLanguageString(kStringLoadingPluginData);
  if (host.empty() || text.empty()) return;
  if (const size_t at = text.find(u"%s"); at != WideString::npos) text.replace(at, 2, host);
  tab->UpdateStatusText(text);
}

// The list is in the order of the requests, and only target-only streams may be overtaken. With A
// target-only, then B and C, B may start at once, but C waits until B has been deleted. Javascript
// URLs do not wait.
bool PluginStream::CanStart() const {
  if (url_.GetScheme() == SchemeType::Javascript) return true;
  const auto& streams = instance_.streams_;
  for (const auto& stream : streams) {
    if (stream.get() == this) return true;
    if (!stream->IsTargetOnly()) return false;
  }
  return true;
}

// Runs one posted call and picks the next step. After each call into the plug-in the pending
// destruction is checked, because the plug-in may have brought it about during the call, and then
// nothing more may be posted.
Status PluginStream::RunCall(PluginCallKind kind, bool& retry_later) {
  NPP npp = instance_.Npp();
  const NPPluginFuncs& functions = instance_.Functions();
  switch (kind) {
    case PluginCallKind::NewStream: return CallNewStream(retry_later);
    case PluginCallKind::WriteReady:
      write_ready_ = functions.writeready ? functions.writeready(npp, &record_) : 0;
      last_completed_ = kind;
      if (instance_.IsDestroyPending()) return STATUS_OK;
      return OnWriteReady();
    case PluginCallKind::Write: return CallWrite();
    case PluginCallKind::StreamAsFile: return CallStreamAsFile();
    case PluginCallKind::DestroyStream: return CallDestroyStream();
    case PluginCallKind::UrlNotify:
      if (functions.urlnotify) functions.urlnotify(npp, record_.url, reason_, record_.notifyData);
      last_completed_ = kind;
      if (instance_.IsDestroyPending()) return STATUS_OK;
      // This destroys the object whose method is running, so no member may be touched after it.
      instance_.DeleteStream(*this);
      return STATUS_OK;
    default: return STATUS_ERROR;
  }
}

/// Waits for the plug-in's window and for the streams asked for before this one.
Status PluginStream::CallNewStream(bool& retry_later) {
  if (!instance_.IsWindowReady() || !CanStart()) {
    // last_completed_ stays as it was and last_posted_ is still NewStream, so Begin will not post
    // a second one while this call waits.
    retry_later = true;
    return STATUS_OK;
  }
  const NPPluginFuncs& functions = instance_.Functions();
  const NPError error = functions.newstream
                            ? functions.newstream(instance_.Npp(), mime_type_.data(), &record_, 0, &type_)
                            : NPERR_GENERIC_ERROR;
  // Set before Deliver, which goes on only after a completed NewStream or Write.
  last_completed_ = PluginCallKind::NewStream;
  if (instance_.IsDestroyPending()) return STATUS_OK;
  if (error != NPERR_NO_ERROR) return error == NPERR_OUT_OF_MEMORY_ERROR ? STATUS_NO_MEMORY : STATUS_OK;
  return Deliver();
}

/// Offers the piece at hand; the plug-in answers with how much it took, and a negative answer stops the stream.
Status PluginStream::CallWrite() {
  const NPPluginFuncs& functions = instance_.Functions();
  // A plug-in without a write function counts as answering -1, which ends the stream with
  // NPRES_USER_BREAK.
  const int32_t answer = functions.write ? functions.write(instance_.Npp(), &record_, static_cast<int32_t>(offset_),
                                                           static_cast<int32_t>(offered_), const_cast<uint8_t*>(piece_))
                                         : -1;
  last_completed_ = PluginCallKind::Write;
  if (instance_.IsDestroyPending()) return STATUS_OK;
  // A plug-in may claim more than it was offered: an answer of 250 for 100 offered bytes counts as
  // 100, so the descriptor is never moved past the piece.
  const int64_t written = std::min<int64_t>(offered_, answer);
  if (written < 1 || piece_is_inline_) {
    SetFinished(answer < 0 ? NPRES_USER_BREAK : NPRES_DONE);
    return Finish();
  }
  // Only what was taken is consumed, so the next Deliver offers the rest. With 100,000 bytes
  // available and 65,535 written, 34,465 remain and the stream goes on even when the load is over.
  descriptor_->ConsumeData(static_cast<size_t>(written));
  offset_ += static_cast<uint32_t>(written);
  if (!more_data_ && written >= available_) {
    SetFinished(NPRES_DONE);
    return Finish();
  }
  return Deliver();
}

// Hands over the path of the cached file, then queues the end of the stream. The path string lives
// only until the call returns.
Status PluginStream::CallStreamAsFile() {
  const Url data = DataUrl();
  IgnoreStatus(data.EnsureCacheLoaded());
  // The library opens it with the host's own calls.
  const NarrowString path = platform::ToHostPath(ToUtf8(data.LocalFilePath()));
  const NPPluginFuncs& functions = instance_.Functions();
  if (functions.asfile) functions.asfile(instance_.Npp(), &record_, path.c_str());
  last_completed_ = PluginCallKind::StreamAsFile;
  if (instance_.IsDestroyPending()) return STATUS_OK;
  return PostDestroyIfStarted();
}

/// Tells the plug-in only of a stream that it was told began; then its notification, or the stream goes.
Status PluginStream::CallDestroyStream() {
  // Must be read before the next line overwrites last_completed_. That line in turn lets
  // PostNotify accept a stream that ended with NPRES_DONE.
  const bool started = last_completed_ != PluginCallKind::None;
  last_completed_ = PluginCallKind::DestroyStream;
  const NPPluginFuncs& functions = instance_.Functions();
  if (started && functions.destroystream) {
    const NPError error = functions.destroystream(instance_.Npp(), &record_, reason_);
    if (instance_.IsDestroyPending()) return STATUS_OK;
    if (error != NPERR_NO_ERROR) return FromPluginError(error);
  }
  if (notify_) return PostNotify();
  // As after UrlNotify, the object is gone once this returns.
  instance_.DeleteStream(*this);
  return STATUS_OK;
}

// Looks for the next piece and posts WriteReady for it; OnWriteReady then posts Write, and
// CallWrite comes back here until the data ends. When there is nothing to offer yet it returns
// STATUS_OK, and OnUrlData calls it again.
Status PluginStream::Deliver() {
  if (has_inline_data_) {
    offset_ = 0;
    offered_ = available_ = static_cast<uint32_t>(inline_data_.size());
    piece_ = reinterpret_cast<const uint8_t*>(inline_data_.data());
    piece_is_inline_ = true;
    return Post(PluginCallKind::WriteReady);
  }
  // A WriteReady still under way already speaks for the current piece, so a further data message
  // must not post another.
  if (finished_ || last_posted_ == PluginCallKind::WriteReady) return STATUS_OK;
  if (last_completed_ != PluginCallKind::NewStream && last_completed_ != PluginCallKind::Write) return STATUS_OK;
  const Url data = DataUrl();
  // These types get no writes. A file-only stream waits until the whole load is over, and Finish
  // then posts StreamAsFile.
  if (type_ == NP_SEEK || type_ == NP_ASFILEONLY) {
    if (IsLoadingStatus(data.GetLoadStatus())) return STATUS_OK;
    SetFinished(NPRES_DONE);
    return data.IsLoaded() && type_ == NP_ASFILEONLY ? Finish() : STATUS_OK;
  }
  // Made on the first delivery and kept, since it remembers how far the plug-in has read.
  if (!descriptor_) {
    FramesDocument* document = instance_.Document();
    descriptor_ =
        data.GetDescriptor({.handler = document ? document->GetMessageHandler() : nullptr, .read_as = ReadAs::Bytes});
    if (!descriptor_) {
      // With no descriptor the stream waits while the URL is not loaded; once it is, there is
      // nothing to read and the stream ends.
      if (!data.IsLoaded()) return STATUS_OK;
      SetFinished(NPRES_DONE);
      return Finish();
    }
  }
  bool more = data.IsLoading();
  RETURN_IF_ERROR(TrapFrame::Run([&] { descriptor_->RetrieveData(more); }));
  // The URL is asked as well, so an empty or used-up buffer is not taken for the end while the
  // load still runs.
  more_data_ = more || data.IsLoading();
  const std::span<const uint8_t> bytes = descriptor_->Bytes();
  if (!bytes.empty()) {
    // available_ keeps the full amount while OnWriteReady may cut offered_; CallWrite needs both
    // to tell a finished piece from finished data.
    available_ = offered_ = static_cast<uint32_t>(std::min<size_t>(bytes.size(), UINT32_MAX));
    // This points into the descriptor's buffer and is not a copy, so the descriptor has to stay
    // untouched until Write has run.
    piece_ = bytes.data();
    offset_ = static_cast<uint32_t>(descriptor_->GetPosition());
    return Post(PluginCallKind::WriteReady);
  }
  if (more_data_) return STATUS_OK;
  SetFinished(NPRES_DONE);
  return Finish();
}

Status PluginStream::OnWriteReady() {
  if (write_ready_ > 0) {
    // The smallest of three limits wins: of 100,000 bytes, a plug-in ready for 200,000 is offered
    // 65,535 and one ready for 4,096 is offered 4,096.
    offered_ = std::min({offered_, static_cast<uint32_t>(write_ready_), kLargestWrite});
    if (last_posted_ != PluginCallKind::Write &&
        (last_completed_ == PluginCallKind::NewStream || last_completed_ == PluginCallKind::WriteReady))
      return Post(PluginCallKind::Write);
    return STATUS_OK;
  }
  // The plug-in takes nothing now: the same data is offered again a second later.
  FramesDocument* document = instance_.Document();
  MessageHandler* handler = document ? document->GetMessageHandler() : nullptr;
  const UrlId id = DataUrl().Id();
  // An earlier delayed message is taken away first, so that retries for one URL do not pile up.
  RemoveDelayedMessage(handler, MSG_URL_DATA_LOADED, id);
  PostDelayedMessage(handler, MSG_URL_DATA_LOADED, id, 0, kWriteReadyRetryMs);
  // Both marks go back to NewStream, because Deliver refuses a stream whose last post or last
  // completed call is WriteReady.
  last_completed_ = last_posted_ = PluginCallKind::NewStream;
  return STATUS_OK;
}

// Chooses the last calls of a stream. The state of the load decides the reason only where none was
// set before, and a stream wanted as a file gets StreamAsFile first, provided that it ended well
// and has a local file.
Status PluginStream::Finish() {
  const Url data = DataUrl();
  if (reason_ == NPRES_DONE) {
    if (data.GetLoadStatus() == LoadStatus::Failed)
      reason_ = NPRES_NETWORK_ERR;
    else if (data.GetLoadStatus() == LoadStatus::Aborted || instance_.IsStopping())
      reason_ = NPRES_USER_BREAK;
  }
  if ((type_ == NP_ASFILE || type_ == NP_ASFILEONLY) && reason_ == NPRES_DONE && !data.LocalFilePath().empty()) {
    // StreamAsFile is already on its way, and CallStreamAsFile posts the destruction itself.
    if (as_file_posted_) return STATUS_OK;
    if (last_completed_ == PluginCallKind::NewStream || last_completed_ == PluginCallKind::Write)
      return Post(PluginCallKind::StreamAsFile);
  }
  return PostDestroyIfStarted();
}

// The plug-in must have been told of the stream, and DestroyStream must not be the call posted
// last. After a WriteReady nothing is posted here either.
Status PluginStream::PostDestroyIfStarted() {
  if (last_posted_ == PluginCallKind::DestroyStream) return STATUS_OK;
  if (last_completed_ != PluginCallKind::NewStream && last_completed_ != PluginCallKind::Write &&
      last_completed_ != PluginCallKind::StreamAsFile)
    return STATUS_OK;
  RETURN_IF_ERROR(Post(PluginCallKind::DestroyStream));
  ShowLoadingStatus(false);
  return STATUS_OK;
}

// Unlike PostDestroyIfStarted this asks for no earlier call and replaces any reason. A stream that
// never began may come here, since CallDestroyStream then leaves the plug-in out.
Status PluginStream::PostDestroy(NPReason reason) {
  reason_ = reason;
  RETURN_IF_ERROR(Post(PluginCallKind::DestroyStream));
  ShowLoadingStatus(false);
  return STATUS_OK;
}

Status PluginStream::PostNotify() {
  // A target-only stream does not pass through Finish, so its reason is worked out here from the
  // load.
  if (target_only_ && reason_ == NPRES_DONE) {
    const LoadStatus status = DataUrl().GetLoadStatus();
    if (status == LoadStatus::Failed)
      reason_ = NPRES_NETWORK_ERR;
    else if (status == LoadStatus::Aborted || instance_.IsStopping())
      reason_ = NPRES_USER_BREAK;
  }
  if (notify_posted_) return STATUS_OK;
  // A stream that went well is reported only after its DestroyStream; one with an error, such as
  // the 404 in Begin, may be reported at once.
  if (last_completed_ != PluginCallKind::DestroyStream && !target_only_ && reason_ == NPRES_DONE) return STATUS_OK;
  return Post(PluginCallKind::UrlNotify);
}

// Calls the plug-in directly instead of posting, because DestroyStreams erases the stream right
// afterwards. A stream whose DestroyStream has already run keeps its reason and gets only the
// notification.
void PluginStream::Abort() {
  if (last_completed_ == PluginCallKind::UrlNotify) return;
  NPP npp = instance_.Npp();
  const NPPluginFuncs& functions = instance_.Functions();
  if (last_completed_ != PluginCallKind::DestroyStream) {
    reason_ = NPRES_USER_BREAK;
    if (last_completed_ != PluginCallKind::None && functions.destroystream)
      functions.destroystream(npp, &record_, reason_);
  }
  if (notify_ && functions.urlnotify) functions.urlnotify(npp, record_.url, reason_, record_.notifyData);
}

// The instance's streams.

Status PluginInstance::NewUrlStream(const Url& url, UrlStreamOptions options) {
  streams_.push_back(std::make_unique<PluginStream>(*this, url, next_stream_id_++, options));
  // A URL is held once, however many streams read it; target-only streams do not hold theirs.
  if (!options.target_only && std::find(held_urls_.begin(), held_urls_.end(), url) == held_urls_.end())
    held_urls_.push_back(url);
  return STATUS_OK;
}

namespace {

/// The streams of one URL, as they are now: a call may delete any of them.
std::vector<PluginStream*> StreamsOf(const std::vector<std::unique_ptr<PluginStream>>& streams, UrlId url_id) {
  std::vector<PluginStream*> matching;
  for (const auto& stream : streams)
    if (stream->Matches(url_id)) matching.push_back(stream.get());
  return matching;
}

}  // namespace

// Posted calls carry the stream's number and not its address, so the number of a deleted stream
// simply gives null.
PluginStream* PluginInstance::FindStream(uint32_t stream_id) const {
  const auto found =
      std::find_if(streams_.begin(), streams_.end(), [&](const auto& stream) { return stream->Id() == stream_id; });
  return found == streams_.end() ? nullptr : found->get();
}

Status PluginInstance::OnUrlHeaders(UrlId url_id, std::optional<std::string_view> mime_type) {
  for (PluginStream* stream : StreamsOf(streams_, url_id)) {
    if (!FindStream(stream->Id())) continue;
    // A missing type becomes an empty one, which makes Begin use the type that the URL itself
    // reports.
    RETURN_IF_ERROR(stream->Begin(mime_type.value_or("")));
  }
  return STATUS_OK;
}

Status PluginInstance::DeliverData(UrlId url_id, std::string_view data) {
  for (PluginStream* stream : StreamsOf(streams_, url_id)) {
    if (!FindStream(stream->Id())) continue;
    // The flag marks the data as given even when it is empty, so that Deliver does not turn to the
    // URL for it.
    RETURN_IF_ERROR(stream->Begin({}, data, true));
  }
  return STATUS_OK;
}

// Moves each stream of the URL one step on, chosen by its last completed call. A finished stream
// goes towards its end, a running one gets data, and one that has not begun is begun. The first
// error stops the round, and the remaining streams wait for the next message.
Status PluginInstance::OnUrlData(UrlId url_id) {
  for (PluginStream* stream : StreamsOf(streams_, url_id)) {
    if (!FindStream(stream->Id())) continue;
    Status status = STATUS_OK;
    const PluginCallKind done = stream->LastCompleted();
    if (stream->IsFinished()) {
      switch (done) {
        case PluginCallKind::None:
          // The load ended before the plug-in saw it: only a plug-in that asked hears of it, and the stream goes
          // either way, since a later stream waits for it.
          if (stream->WantsNotify())
            status = stream->PostNotify();
          else
            DeleteStream(*stream);
          break;
        case PluginCallKind::Write: status = stream->Finish(); break;
        case PluginCallKind::StreamAsFile: status = stream->PostDestroyIfStarted(); break;
        case PluginCallKind::DestroyStream: status = stream->PostNotify(); break;
        default: break;
      }
    } else if (stream->IsTargetOnly()) {
      // No data is delivered for such a stream; only the end of the load matters.
      if (!stream->GetUrl().Final().IsLoading()) status = stream->PostNotify();
    } else if (done == PluginCallKind::NewStream || done == PluginCallKind::Write) {
      status = stream->Deliver();
    } else if (done == PluginCallKind::WriteReady) {
      status = stream->OnWriteReady();
    } else if (done == PluginCallKind::None && stream->LastPosted() == PluginCallKind::None) {
      // The headers came before the stream was asked for.
      status = stream->Begin({});
    }
    RETURN_IF_ERROR(status);
  }
  return STATUS_OK;
}

void PluginInstance::OnUrlFailed(UrlId url_id) {
  // An error from one stream is ignored so that the others still get their DestroyStream.
  for (PluginStream* stream : StreamsOf(streams_, url_id))
    if (FindStream(stream->Id())) IgnoreStatus(stream->PostDestroy(NPRES_NETWORK_ERR));
}

Status PluginInstance::DestroyStream(const NPStream* record, NPReason reason) {
  for (const auto& stream : streams_)
    if (&stream->Record() == record) return stream->PostDestroy(reason);
  return STATUS_ERROR;
}

void PluginInstance::DeleteStream(PluginStream& stream) {
  // The URL and the flag are read first, as the erase destroys the stream. ReleaseUrl comes after
  // it, so that the deleted stream no longer counts as a user of the URL.
  const Url url = stream.GetUrl();
  const bool target_only = stream.IsTargetOnly();
  std::erase_if(streams_, [&](const auto& held) { return held.get() == &stream; });
  if (!target_only) ReleaseUrl(url);
}

void PluginInstance::ReleaseUrl(const Url& url) {
  const bool used = std::any_of(streams_.begin(), streams_.end(), [&](const auto& s) { return s->GetUrl() == url; });
  // Loading stops only when no stream is left on the URL. The check of document_ also protects
  // StopUrlLoading, which uses it without asking.
  if (used || !url.Final().IsLoading() || !document_) return;
  // Nothing reads it any more.
  if (element_) document_->RemoveInlineRef(url, *element_, InlineKind::Embed);
  StopUrlLoading(url);
}

// Gives up the document's references to running loads, but neither stops the loads nor removes the
// streams.
void PluginInstance::ReleaseLoadRefs() {
  if (!document_ || !element_) return;
  for (const auto& stream : streams_) {
    if (!stream->IsTargetOnly() && stream->GetUrl().Final().IsLoading())
      document_->RemoveInlineRef(stream->GetUrl(), *element_, InlineKind::Embed);
  }
}

void PluginInstance::StopUrlLoading(const Url& url) {
  MessageHandler* handler = document_->GetMessageHandler();
  // Takes away the waiting data message, such as a retry from OnWriteReady, before the load is
  // stopped.
  RemoveDelayedMessage(handler, MSG_URL_DATA_LOADED, url.Id());
  url.StopLoading(handler);
  // What arrived so far is only a part of the file: nobody may take it for the whole.
  url.Final().Unload();
}

void PluginInstance::DestroyStreams() {
  // For each stream the load is stopped first, then the plug-in is told, and only then is the
  // stream erased, since Abort still passes its record. While destruction is pending the loads are
  // left alone.
  while (!streams_.empty()) {
    PluginStream& stream = *streams_.front();
    const Url url = stream.GetUrl();
    if (!stream.IsTargetOnly() && url.Final().IsLoading() && !destroy_pending_ && document_) {
      if (element_) document_->RemoveInlineRef(url, *element_, InlineKind::Embed);
      StopUrlLoading(url);
    }
    stream.Abort();
    streams_.erase(streams_.begin());
  }
}

}  // namespace torvi
