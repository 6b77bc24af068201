/*
 * Turns a URL's stored bytes into a buffer that one consumer reads piece by piece, either as they
 * are or decoded to UTF-16. Bytes go from the storage straight into the buffer, while text first
 * passes through `undecoded_` and a decoder that is chosen once enough has arrived to tell the
 * charset. The unconsumed part of the buffer lies between `start_` and `end_`, and `read_offset_`
 * tells how far the storage has been read. Each filling must follow MakeRoom, which moves that
 * part to the front and guarantees some free space.
 */
#include "url/url_data_descriptor.h"

#include <algorithm>
#include <cstring>

#include "foundation/core/status_condition.h"
#include "foundation/messages/message_handler.h"
#include "platform/services/device_clock.h"
#include "text/encodings/char_converter.h"
#include "url/storage/cache_storage.h"
#include "url/storage/charset_choice.h"
#include "url/url_messages.h"

namespace torvi {
namespace {

// Buffer sizes are rounded up to a multiple of this.
constexpr size_t kBufferStep = 4 * 1024;
constexpr size_t kSmallestBuffer = 12 * 1024;
constexpr size_t kUsualBuffer = 64 * 1024;
// The most that one ReadUndecoded takes from the storage, which bounds the encoded text held
// beside the buffer.
constexpr size_t kUndecodedBlock = 32 * 1024;
/// A charset declaration is expected within this many bytes.
constexpr size_t kDeclarationWindow = 1024;
/// A server that sends a short first piece and then pauses must not leave the page blank: after this long the
/// charset is chosen from what has arrived.
constexpr int64_t kDeclarationWaitMs = 200;
constexpr char16_t kByteOrderMark = 0xFEFF;
/// A noncharacter that no XML document may hold (XML 1.0 §2.2).
constexpr char16_t kXmlNoncharacter = 0xFFFF;

}  // namespace

UrlDataDescriptor::UrlDataDescriptor(const Url& url, std::shared_ptr<CacheStorage> data,
                                     const DescriptorOptions& options)
    : url_(url), data_(std::move(data)), options_(options), handler_(options.handler) {
  // Data stored as wide text are UTF-16 already, so they are copied like bytes and never meet a
  // decoder. The charset name is set here because ChooseDecoder, which sets it otherwise, does not
  // run for them.
  const bool wide = data_->GetForm() == CacheStorage::Form::WideText;
  decodes_text_ = options.read_as == ReadAs::Text && !wide;
  if (wide && options.read_as == ReadAs::Text) charset_ = "utf-16";
}

UrlDataDescriptor::~UrlDataDescriptor() = default;

ContentType UrlDataDescriptor::GetContentType() const {
  return options_.content_type != ContentType::Undetermined ? options_.content_type : url_->GetContentType();
}

bool UrlDataDescriptor::HasStoredData() const {
  // Held undecoded bytes count only when a retrieval could turn them into output: with a decoder,
  // or with finished data, when ChooseDecoder no longer waits. Counting them earlier would keep
  // RetrieveAll looping without progress.
  return read_offset_ < data_->Size() || (!undecoded_.empty() && (decoder_ || data_->IsFinished()));
}

bool UrlDataDescriptor::MoreDataPending() const { return !data_->IsFinished() || HasStoredData(); }

size_t UrlDataDescriptor::RetrieveData(bool& more) {
  more = false;
  // The second condition lets a retrieval run although nothing new is stored: it is then that
  // ChooseDecoder notices that the waiting time is over.
  if (HasStoredData() || WaitsForDeclaration()) {
    MakeRoom();
    decodes_text_ ? FillWithText() : FillWithBytes();
  }
  more = MoreDataPending();
  if (handler_ && (HasStoredData() || WaitsForDeclaration())) {
    // Removing the earlier message first leaves at most one pending for this handler and URL.
    // Stored data bring the next one at once. Text held back for its charset brings it after 200
    // ms, without which a stalled server would leave nobody to retry the choice.
    RemoveDelayedMessage(handler_.get(), MSG_URL_DATA_LOADED, url_->Id());
    PostDelayedMessage(handler_.get(), MSG_URL_DATA_LOADED, url_->Id(), 0,
                       HasStoredData() ? 0 : static_cast<uint32_t>(kDeclarationWaitMs));
  }
  return end_ - start_;
}

// Nothing is consumed between rounds, so the buffer grows until it holds everything. This does not
// wait for the network: of an unfinished load it gives what is there now, and no text at all while
// the charset is still undecided.
void UrlDataDescriptor::RetrieveAll() {
  while (HasStoredData()) {
    MakeRoom();
    decodes_text_ ? FillWithText() : FillWithBytes();
  }
}

void UrlDataDescriptor::ConsumeData(size_t bytes) {
  // Asking for more than the buffer holds consumes just what is there. Text must be consumed in
  // whole characters, since an odd number of bytes would shift all that Text() gives afterwards.
  bytes = std::min(bytes, end_ - start_);
  start_ += bytes;
  consumed_ += bytes;
}

void UrlDataDescriptor::GrowBuffer(size_t bytes) {
  // Zero asks for a doubling, 64 KB to 128 KB for instance. A request for 13000 bytes is above the
  // minimum of 12288 and is rounded up to 16384. The buffer never shrinks, and a resize may move
  // it, so views from Bytes() or Text() end here.
  const size_t wanted = std::max(bytes ? bytes : buffer_.size() * 2, kSmallestBuffer);
  if (wanted > buffer_.size()) buffer_.resize((wanted + kBufferStep - 1) / kBufferStep * kBufferStep);
}

void UrlDataDescriptor::MakeRoom() {
  if (start_ > 0) {
    std::copy(buffer_.data() + start_, buffer_.data() + end_, buffer_.data());
    end_ -= std::exchange(start_, 0);
  }
  // The first size for finished data is twice the stored size, as a single-byte charset doubles in
  // UTF-16, with 64 KB as the limit. 10000 stored bytes give 20000, rounded up to 20480. Data
  // still arriving get the full 64 KB, their final size being unknown.
  if (buffer_.empty())
    GrowBuffer(data_->IsFinished() ? static_cast<size_t>(std::min<uint64_t>(data_->Size() * 2, kUsualBuffer))
                                   : kUsualBuffer);
  // Four bytes hold any character in UTF-16, even a surrogate pair. With less room the decoder
  // might be unable to write anything, and a consumer that takes nothing until it sees more would
  // never get on.
  if (buffer_.size() - end_ < sizeof(char32_t)) GrowBuffer();
}

void UrlDataDescriptor::FillWithBytes() {
  const size_t size = data_->Read(read_offset_, std::span(buffer_).subspan(end_));
  read_offset_ += size;
  end_ += size;
}

bool UrlDataDescriptor::ReadUndecoded() {
  // New bytes go behind those still held, so a decoder sees them in their stored order. The result
  // tells whether there was anything left to read, which ends the loop in FillWithText.
  const size_t held = undecoded_.size();
  const auto size = static_cast<size_t>(std::min<uint64_t>(data_->Size() - read_offset_, kUndecodedBlock));
  undecoded_.resize(held + size);
  read_offset_ += data_->Read(read_offset_, {reinterpret_cast<uint8_t*>(undecoded_.data()) + held, size});
  return size > 0;
}

bool UrlDataDescriptor::WaitsForDeclaration() const {
  return decodes_text_ && !decoder_ && !undecoded_.empty() && !data_->IsFinished();
}

bool UrlDataDescriptor::ChooseDecoder() {
  ReadUndecoded();
  const int64_t now = platform::GetClock().TickMs();
  if (!undecoded_.empty() && !first_held_ms_) first_held_ms_ = now;
  // Measured from the first held byte, not from the start of the load. With text first held at
  // tick 5000, a call at 5150 still waits and one at 5200 goes ahead.
  const bool waited_long_enough = first_held_ms_ && now - *first_held_ms_ >= kDeclarationWaitMs;
  const bool seen_enough = undecoded_.size() >= kDeclarationWindow || data_->IsFinished() || waited_long_enough;
  const ContentType type = GetContentType();
  // An undetermined type may still be settled while more data arrive, and it decides between text
  // and bytes, so even a named charset has to wait for it.
  if (type == ContentType::Undetermined && !seen_enough) return false;
  // Data that prove not to be text are delivered as bytes from now on. Reading restarts at 0
  // because the bytes taken so far went to `undecoded_` and none reached the buffer. The fill
  // happens here, since FillWithText returns at once on false and this retrieval would otherwise
  // come back empty.
  if (!IsTextContentType(type)) {
    decodes_text_ = false;
    undecoded_.clear();
    read_offset_ = 0;
    FillWithBytes();
    return false;
  }
  // A charset known by name needs no look at the data, so 300 bytes are decoded right away. Only
  // without one does the choice wait for 1024 bytes, the end of the data or the time limit.
  decoder_ = CreateDecoderForNamedCharset(GetUrl(), options_);
  if (!decoder_ && seen_enough) decoder_ = CreateTextDecoder(GetUrl(), type, options_, undecoded_);
  if (!decoder_) return false;
  charset_ = decoder_->GetCharacterSet();
  if (options_.xml_marks_broken_bytes && IsXmlContentType(type)) decoder_->SetInvalidMarker(kXmlNoncharacter);
  return true;
}

void UrlDataDescriptor::FillWithText() {
  if (!decoder_ && !ChooseDecoder()) return;
  while (buffer_.size() - end_ >= sizeof(char16_t) && (!undecoded_.empty() || ReadUndecoded())) {
    const std::span room(reinterpret_cast<char16_t*>(buffer_.data() + end_),
                         (buffer_.size() - end_) / sizeof(char16_t));
    const auto [read, written] = decoder_->Convert(undecoded_, room);
    // With no progress in either direction another round would be the same, so the loop must end
    // here.
    if (read == 0 && written == 0) return;
    undecoded_.erase(0, read);
    // Only the very first character written is tested; the same character later on is text and
    // stays. Nothing precedes it in the buffer, so moving `start_` hides exactly this mark.
    // `consumed_` is not changed, so GetPosition does not count it.
    if (written > 0 && std::exchange(at_text_start_, false) && room[0] == kByteOrderMark) start_ += sizeof(char16_t);
    end_ += written * sizeof(char16_t);
  }
  // The end of the data ends a character that it cut short.
  if (!data_->IsFinished() || !undecoded_.empty() || read_offset_ < data_->Size()) return;
  const WideString rest = decoder_->Finish();
  const size_t bytes = rest.size() * sizeof(char16_t);
  // The loop above may have stopped because the buffer was full, so the decoder's last characters
  // need their own check for room.
  if (buffer_.size() - end_ < bytes) GrowBuffer(end_ + bytes);
  std::memcpy(buffer_.data() + end_, rest.data(), bytes);
  end_ += bytes;
}

size_t UrlDataRetrieveStatus(UrlDataDescriptor& descriptor, bool& more) {
  size_t size = 0;
  // If the filling raises, the size stays 0 and `more` is false, as RetrieveData clears it first.
  // To the caller this looks like the end of the data.
  RecordStatusCondition(TrapFrame::Run([&] { size = descriptor.RetrieveData(more); }));
  return size;
}

// Without a descriptor the result is empty, the same as for a URL whose data are empty. The text
// is copied because the buffer goes away with the descriptor on return.
NarrowString ReadUrlBytes(const Url& url) {
  const auto descriptor = url.GetDescriptor({.read_as = ReadAs::Bytes});
  if (!descriptor) return {};
  descriptor->RetrieveAll();
  return NarrowString(descriptor->NarrowText());
}

WideString ReadUrlText(const Url& url, ContentType read_as) {
  const auto descriptor = url.GetDescriptor({.content_type = read_as});
  if (!descriptor) return {};
  descriptor->RetrieveAll();
  return WideString(descriptor->Text());
}

}  // namespace torvi
