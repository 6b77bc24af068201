/*
 * Parses a response step by step, in whatever pieces its bytes arrive. Each Read takes what it can
 * from the front of the input and returns one step, while state_ holds what comes next: the head,
 * then a body that is counted, chunked or runs until the connection closes. A line cut off between
 * two inputs waits in line_; whole lines of the head, and later of the trailers, gather in head_.
 * Input beyond the end of a response stays where it is. A counted body that is cut short asks for
 * more data and never counts as finished.
 */
#include "network/http/http_response_reader.h"

#include <algorithm>
#include <charconv>

#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

constexpr size_t kMaxHeadBytes = 256 * 1024;
constexpr size_t kMaxChunkLine = 4096;
constexpr std::string_view kProtocolName = "HTTP";

/// Reads a number at the start of `text` and steps past it.
std::optional<uint64_t> TakeNumber(std::string_view& text, int base = 10) {
  uint64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
  // from_chars accepts no leading space or plus sign and reports overflow; on failure the text
  // keeps its place. The cap lets a later last - first + 1 fit in 64 bits.
  if (error != std::errc() || number > INT64_MAX) return {};
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return number;
}

bool TakeCharacter(std::string_view& text, char wanted) {
  if (!text.starts_with(wanted)) return false;
  text.remove_prefix(1);
  return true;
}

// "HTTP/1.1 200 OK" gives HTTP/1.1, 200 and "OK". Without a slash, as in "HTTP 200 OK", the
// version counts as older than 1.1 and the status is still read.
bool ParseStatusLine(std::string_view line, HttpResponseInfo& info) {
  line.remove_prefix(std::min(kProtocolName.size(), line.size()));
  if (TakeCharacter(line, '/')) {
    const uint64_t major = TakeNumber(line).value_or(0);
    const uint64_t minor = TakeCharacter(line, '.') ? TakeNumber(line).value_or(0) : 0;
    info.is_http11 = major > 1 || (major == 1 && minor > 0);
  }
  line = TrimAsciiSpace(line.substr(std::min(line.find_first_of(" \t"), line.size())));
  // A code out of the usual range is still the server's answer; only a line without one is no answer at all, since a
  // response without a code would pass for a resource of a scheme that has none.
  const uint64_t status = TakeNumber(line).value_or(0);
  if (status == 0) return false;
  info.status = static_cast<int>(std::min<uint64_t>(status, INT32_MAX));
  info.reason = TrimAsciiSpace(line);
  return true;
}

/// "bytes 100-199/200", or "bytes 100-199/*" when the whole length is not known.
struct ContentRange {
  uint64_t first = 0;
  std::optional<uint64_t> total;
};

// "bytes 100-199/200" gives 100 and 200, and a Content-Length beside it must be 100. A total that
// does not exceed the last position, such as 150 here, is treated as unknown, but a reversed range
// gives nothing.
std::optional<ContentRange> ParseContentRange(std::string_view range, std::optional<uint64_t> content_length) {
  if (!StartsWithIgnoreCase(range, "bytes ")) return {};
  range = TrimAsciiSpace(range.substr(range.find(' ')));
  const auto first = TakeNumber(range);
  const auto last = TakeCharacter(range, '-') ? TakeNumber(range) : std::nullopt;
  if (!first || !last || *last < *first || (content_length && *content_length != *last - *first + 1)) return {};
  if (!TakeCharacter(range, '/') || TakeCharacter(range, '*')) return ContentRange{*first, std::nullopt};
  const auto total = TakeNumber(range);
  return ContentRange{*first, total && *total > *last ? total : std::nullopt};
}

ParameterList Tokens(const ParameterList& headers, std::string_view name) {
  return ParameterList::Parse(headers.GetJoinedValue(name).value_or(""), kCommaParameters);
}

}  // namespace

// Null while the end cannot be told, as in a chunked body; the size of the current chunk is not
// given out.
std::optional<uint64_t> HttpResponseReader::BodyBytesLeft() const {
  return state_ == State::Counted ? std::optional(left_) : std::nullopt;
}

HttpResponseReader::Step HttpResponseReader::Read(std::string_view& input, std::string_view& body) {
  const Step step = ReadStep(input, body);
  if (step == Step::Body && !body.empty()) body_received_ = true;
  return step;
}

HttpResponseReader::Step HttpResponseReader::ReadStep(std::string_view& input, std::string_view& body) {
  switch (state_) {
    case State::Head: return ReadHead(input);
    case State::HeadlessStart:
      state_ = State::UntilClose;
      // These bytes were read as a possible status line. The view into line_ holds because
      // UntilClose no longer writes to it.
      body = line_;
      return Step::Body;
    case State::Counted: return left_ == 0 ? Step::Finished : TakeBody(input, body);
    case State::UntilClose:
      if (input.empty()) return at_end_ ? Step::Finished : Step::NeedMoreData;
      body = std::exchange(input, {});
      return Step::Body;
    default: return ReadChunked(input, body);
  }
}

// With 300 bytes left and 1000 in the input, 300 become the body and 700 stay for the next
// response.
HttpResponseReader::Step HttpResponseReader::TakeBody(std::string_view& input, std::string_view& body) {
  if (input.empty()) return Step::NeedMoreData;
  body = input.substr(0, static_cast<size_t>(std::min<uint64_t>(left_, input.size())));
  input.remove_prefix(body.size());
  left_ -= body.size();
  return Step::Body;
}

/// Moves input into `line_`; true once that holds a whole line, with its line end.
bool HttpResponseReader::TakeLine(std::string_view& input) {
  const size_t end = input.find('\n');
  const size_t length = end == input.npos ? input.size() : end + 1;
  line_ += input.substr(0, length);
  input.remove_prefix(length);
  return end != input.npos;
}

HttpResponseReader::Step HttpResponseReader::ReadHead(std::string_view& input) {
  while (!input.empty()) {
    const size_t before = input.size();
    const bool whole = TakeLine(input);
    head_bytes_ += before - input.size();
    // A lone "\r" is a blank line whose "\n" has yet to come; without this case it would pass for
    // a body without a head.
    const bool blank = line_ == "\n" || line_ == "\r\n" || line_ == "\r";
    // Compares only as much as has arrived, so "HT" is still a possible start and waits for more.
    const size_t compared = std::min(line_.size(), kProtocolName.size());
    if (head_.empty() && !blank && !StartsWithIgnoreCase(line_, kProtocolName.substr(0, compared)))
      return StartWithoutHead();
    if (head_bytes_ > kMaxHeadBytes) return Step::Error;
    if (!whole) break;
    if (!blank) head_ += line_;
    line_.clear();
    if (blank && !head_.empty()) return ParseHead();
  }
  // At the end of the connection, a head without its blank line is parsed as far as it goes.
  // Nothing, or no more than "HTTP", is not enough for that.
  if (!at_end_ || (head_.empty() && line_.size() <= kProtocolName.size())) return Step::NeedMoreData;
  head_ += std::exchange(line_, {});
  const Step step = ParseHead();
  // Set after ParseHead, which starts info_ afresh.
  info_.is_irregular = info_.closes_connection = true;
  return step;
}

HttpResponseReader::Step HttpResponseReader::StartWithoutHead() {
  if (!context_.allow_missing_status_line) return Step::Error;
  info_ = {.status = kHttpOk, .closes_connection = true, .is_irregular = true};
  state_ = State::HeadlessStart;
  return Step::Head;
}

HttpResponseReader::Step HttpResponseReader::ParseHead() {
  const NarrowString head = std::exchange(head_, {});
  const size_t line_end = std::min(head.find('\n'), head.size());
  info_ = {};
  // Once one head has come, even an interim one, a later response without a status line is an
  // error.
  context_.allow_missing_status_line = false;
  if (!ParseStatusLine(std::string_view(head).substr(0, line_end), info_)) return Step::Error;
  // state_ stays at Head, so the next Read goes on to the head that follows the interim one.
  if (info_.status >= kHttpContinue && info_.status < kHttpOk) return Step::Head;
  info_.headers = ParameterList::ParseHeaderBlock(std::string_view(head).substr(line_end));
  info_.header_block = head.substr(std::min(line_end + 1, head.size()));
  // Must come before ParseFraming, which consults closes_connection to judge a length of 0 and may
  // still set it.
  ParsePersistence();
  return ParseFraming() ? Step::Head : Step::Error;
}

void HttpResponseReader::ParsePersistence() {
  const bool from_old_proxy = !info_.is_http11 && context_.via_proxy && info_.headers.Has("Proxy-Connection");
  const std::string_view header = from_old_proxy ? "Proxy-Connection" : "Connection";
  const ParameterList tokens = Tokens(info_.headers, header);
  // HTTP/1.1 stays open unless told to close; older versions close unless told to stay open.
  info_.closes_connection = tokens.Has("close") || (!info_.is_http11 && !tokens.Has("Keep-Alive"));
  if (info_.is_http11) return;
  info_.headers.Remove(header);
  if (info_.closes_connection) return;
  info_.keep_alive_maximum = TextToInt64(Tokens(info_.headers, "Keep-Alive").GetValue("max")).value_or(0);
  // An HTTP/1.0 proxy that keeps the connection may have passed on headers that were meant for it alone
  // (RFC 2616 §14.10); the "Keep-Alive" header itself stays for whoever reads the response.
  for (const ParameterElement& token : tokens)
    if (!EqualsIgnoreCase(token.name, "Keep-Alive")) info_.headers.Remove(token.name);
}

bool HttpResponseReader::ParseFraming() {
  for (const ParameterElement& value : Tokens(info_.headers, "Content-Length")) {
    std::string_view text = value.name;
    // "5, 5" is taken as 5, and a value without digits is passed over.
    const std::optional<uint64_t> length = TakeNumber(text);
    // Two different lengths are how one response is passed off as two.
    if (length && info_.content_length && length != info_.content_length) return false;
    if (length) info_.content_length = length;
  }
  bool chunked = false;
  for (const ParameterElement& coding : Tokens(info_.headers, "Transfer-Encoding")) {
    if (EqualsIgnoreCase(coding.name, "identity")) continue;
    // The last coding decides: "gzip, chunked" is read in chunks, "chunked, gzip" until the
    // connection closes.
    chunked = EqualsIgnoreCase(coding.name, "chunked");
    if (!chunked) info_.transfer_codings.push_back(coding.name);
    info_.content_length.reset();
  }
  info_.headers.Remove("Transfer-Encoding");
  if (info_.status == kHttpPartialContent) {
    if (const auto range = ParseContentRange(info_.headers.GetValue("Content-Range"), info_.content_length)) {
      info_.range_start = range->first;
      info_.range_total = range->total;
    }
  }

  // These responses end with their head whatever length they state; content_length keeps that
  // length, while left_ becomes 0.
  const bool has_body = context_.method != HttpMethod::Head && info_.status != kHttpNoContent &&
                        info_.status != kHttpNotModified &&
                        !(context_.method == HttpMethod::Connect && info_.status == kHttpOk);
  // A length of 0 on a closing connection is not relied on: the body is read until the close, so
  // bytes that come after all are kept.
  if (has_body && info_.content_length == 0 && info_.closes_connection) {
    info_.content_length.reset();
    info_.doubts_empty_body = true;
  }
  left_ = has_body ? info_.content_length.value_or(0) : 0;
  state_ = !has_body || info_.content_length ? State::Counted : chunked ? State::ChunkSize : State::UntilClose;
  if (state_ == State::UntilClose) info_.closes_connection = true;
  return true;
}

// "4\r\nabcd\r\n0\r\n\r\n" passes through ChunkSize, ChunkData, ChunkEnd, ChunkSize and Trailers.
// The last blank line sets Counted with nothing left, which here means finished.
HttpResponseReader::Step HttpResponseReader::ReadChunked(std::string_view& input, std::string_view& body) {
  while (state_ != State::Counted) {
    if (state_ == State::ChunkData && left_ > 0) return TakeBody(input, body);
    if (state_ == State::ChunkData) state_ = State::ChunkEnd;
    const bool whole = TakeLine(input);
    if (line_.size() > kMaxChunkLine) return Step::Error;
    // In Trailers the last chunk has been seen, so the body is whole even if the connection ends
    // there; in other states it is not.
    if (!whole) return at_end_ && state_ == State::Trailers ? Step::Finished : Step::NeedMoreData;
    if (!HandleChunkLine(line_)) return Step::Error;
    line_.clear();
  }
  return Step::Finished;
}

bool HttpResponseReader::HandleChunkLine(std::string_view line) {
  const bool blank = line == "\n" || line == "\r\n";
  if (state_ == State::ChunkEnd) {
    state_ = State::ChunkSize;
    return blank;
  }
  if (state_ == State::ChunkSize) {
    // "1A;name=x" gives 26.
    const std::optional<uint64_t> size = TakeNumber(line, 16);
    left_ = size.value_or(0);
    state_ = left_ ? State::ChunkData : State::Trailers;
    // Whatever follows the digits, an extension or a server's noise, is no part of the size. A line without digits
    // is no size at all: taking it as the last chunk would end a cut body as if it were whole.
    return size.has_value();
  }
  if (blank) {
    // head_ holds nothing but trailer lines here, since ParseHead emptied it.
    info_.trailers = ParameterList::ParseHeaderBlock(head_);
    state_ = State::Counted;
  }
  head_ += line;
  // Trailers add to the same count as the head, so the two share one limit.
  head_bytes_ += line.size();
  return head_bytes_ <= kMaxHeadBytes;
}

}  // namespace torvi
