/*
 * Splits a multipart body into lines and gives each part a storage of its own. StoreData collects
 * bytes in pending_, Parse cuts them into lines, and HandleLine drops, collects or delivers each
 * line according to scan_. A boundary line finishes the part being written, and the headers after
 * it start the next, which replaces current_. SetFinished must come last, since it handles an
 * unended last line and completes the open part.
 */
#include "network/mime/multipart_response_storage.h"

#include "foundation/strings/ascii.h"
#include "network/headers/parameter_list.h"
#include "url/storage/url_data_storage.h"
#include "url/url_messages.h"

namespace torvi {
namespace {

/// A line longer than this is data even without its end: no boundary line is that long.
constexpr size_t kLongLine = 1000;
/// Longer header blocks are taken as they are.
constexpr size_t kMaxHeaderBlock = 64 * 1024;

size_t LineLength(std::string_view text) {
  const size_t end = text.find('\n');
  return end == text.npos ? end : end + 1;
}

std::string_view WithoutLineEnd(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

MultipartResponseStorage::MultipartResponseStorage(UrlDataStorage& url_storage, std::string_view boundary)
    : url_storage_(url_storage), boundary_(boundary) {
  // KindOf matches the leading dashes itself, so a boundary given as "--x" is found in the line
  // "--x".
  if (boundary_.starts_with("--")) boundary_.erase(0, 2);
}

Status MultipartResponseStorage::StoreData(ByteView data) {
  pending_ += AsText(data);
  return Parse(false);
}

Status MultipartResponseStorage::SetFinished() {
  if (IsFinished()) return STATUS_OK;
  RETURN_IF_ERROR(Parse(true));
  // No boundary line has followed here, so scan_ is not Headers and FinishPart does not announce a
  // next part.
  if (writing_part_) RETURN_IF_ERROR(FinishPart());
  return CacheStorage::SetFinished();
}

Status MultipartResponseStorage::Parse(bool final) {
  std::string_view rest = pending_;
  while (!rest.empty()) {
    size_t length = LineLength(rest);
    if (length == rest.npos) {
      // Body text that cannot be a boundary line goes on from 1000 bytes; a possible boundary or
      // header line waits for its end up to 64 KB.
      const size_t wait_limit = scan_ == Scan::Body && !rest.starts_with("--") ? kLongLine : kMaxHeaderBlock;
      if (!final && rest.size() < wait_limit) break;
      length = rest.size();
    }
    RETURN_IF_ERROR(HandleLine(rest.substr(0, length)));
    rest.remove_prefix(length);
  }
  // `rest` is a view into pending_, so the handled bytes are erased only after the loop.
  pending_.erase(0, pending_.size() - rest.size());
  return STATUS_OK;
}

// With the boundary "abc", "--abc" is a boundary line, "--abc--" the final one, and "--abcd"
// ordinary text.
MultipartResponseStorage::LineKind MultipartResponseStorage::KindOf(std::string_view text) {
  if (!text.starts_with("--")) return LineKind::Other;
  if (boundary_.empty() && scan_ == Scan::Preamble) boundary_ = text.substr(2);
  if (boundary_.empty() || text.substr(2, boundary_.size()) != boundary_) return LineKind::Other;
  const std::string_view rest = text.substr(2 + boundary_.size());
  return rest.empty() ? LineKind::Boundary : rest == "--" ? LineKind::Final : LineKind::Other;
}

Status MultipartResponseStorage::HandleLine(std::string_view line) {
  const std::string_view text = WithoutLineEnd(line);
  if (const LineKind kind = KindOf(text); kind != LineKind::Other) {
    held_line_end_.clear();
    // Headers cut short by a boundary still make a part, though an empty one.
    if (scan_ == Scan::Headers) StartPart();
    // Must come before FinishPart, which reads scan_ to tell whether another part follows.
    scan_ = kind == LineKind::Final ? Scan::Epilogue : Scan::Headers;
    if (writing_part_) RETURN_IF_ERROR(FinishPart());
    header_block_.clear();
    return STATUS_OK;
  }
  switch (scan_) {
    case Scan::Preamble:
    case Scan::Epilogue: return STATUS_OK;
    case Scan::Headers:
      header_block_ += line;
      if (text.empty() || header_block_.size() > kMaxHeaderBlock) StartPart();
      return STATUS_OK;
    case Scan::Body: {
      // Each line end is delivered with the next line: "a", "b" and a boundary line give "a", then
      // a line end and "b", and the last line end is dropped.
      NarrowString bytes = std::exchange(held_line_end_, NarrowString(line.substr(text.size())));
      bytes += text;
      return DeliverBody(bytes);
    }
  }
  return STATUS_OK;
}

void MultipartResponseStorage::StartPart() {
  const ParameterList headers = ParameterList::ParseHeaderBlock(header_block_);
  header_block_.clear();
  scan_ = Scan::Body;
  const std::string_view encoding = TrimAsciiSpace(headers.GetValue("Content-Transfer-Encoding"));
  const std::optional<TransferEncoding> transfer = TransferEncodingFromName(encoding);
  // An unknown encoding name leaves the bytes as they are.
  transfer_ = TransferDecoder(transfer.value_or(TransferEncoding::Binary));

  current_ = std::make_shared<CacheStorage>();
  writing_part_ = true;
  ++part_count_;
  const std::string_view type = TrimAsciiSpace(headers.GetValue("Content-Type"));
  url_storage_.Response().SetMimeType(type.empty() ? std::string_view("text/plain") : type);
  url_storage_.NotifyHandlers(MSG_HEADER_LOADED);
}

Status MultipartResponseStorage::DeliverBody(std::string_view bytes) {
  if (!writing_part_) return STATUS_OK;
  NarrowString decoded;
  transfer_.Decode(bytes, false, decoded);
  return current_->StoreData(AsBytes(decoded));
}

Status MultipartResponseStorage::FinishPart() {
  // Cleared first, so that SetFinished does not finish the part again after an error below.
  writing_part_ = false;
  NarrowString decoded;
  transfer_.Decode({}, true, decoded);
  RETURN_IF_ERROR(current_->StoreData(AsBytes(decoded)));
  RETURN_IF_ERROR(current_->SetFinished());
  url_storage_.NotifyHandlers(MSG_URL_DATA_LOADED);
  // What shows this part is complete; the next one takes its place.
  if (scan_ == Scan::Headers) url_storage_.NotifyHandlers(MSG_URL_NEXT_PART, 1);
  return STATUS_OK;
}

}  // namespace torvi
