#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "network/headers/parameter_list.h"
#include "network/url_types.h"

namespace torvi {

/// The status codes that the client acts on.
enum HttpStatus : int {
  kHttpContinue = 100,
  kHttpOk = 200,
  kHttpNonAuthoritative = 203,
  kHttpNoContent = 204,
  kHttpResetContent = 205,
  kHttpPartialContent = 206,
  kHttpMultipleChoices = 300,
  kHttpMovedPermanently = 301,
  kHttpFound = 302,
  kHttpSeeOther = 303,
  kHttpNotModified = 304,
  kHttpTemporaryRedirect = 307,
  kHttpPermanentRedirect = 308,
  kHttpBadRequest = 400,
  kHttpUnauthorized = 401,
  kHttpProxyAuthenticationRequired = 407,
  kHttpRangeNotSatisfiable = 416,
};

/// Whether a response holds the resource asked for: 0 is a scheme without codes, 304 the copy already kept.
constexpr bool IsResourceResponse(int code) { return code == 0 || code == kHttpOk || code == kHttpNotModified; }

/// The head of one response.
struct HttpResponseInfo {
  int status = 0;
  NarrowString reason;
  ParameterList headers;
  /// The header lines as they came, after the status line and without the blank line that ends them.
  NarrowString header_block;
  ParameterList trailers;
  /// Of the body on the wire.
  std::optional<uint64_t> content_length;
  /// Where the body of a 206 response starts; none when its Content-Range is missing or senseless.
  std::optional<uint64_t> range_start;
  /// The length of the whole resource, as a sensible Content-Range of a 206 response gives it; none for "*".
  std::optional<uint64_t> range_total;
  /// Other than "chunked", in the order they were applied.
  std::vector<NarrowString> transfer_codings;
  bool is_http11 = false;
  bool closes_connection = false;
  /// It announced an empty body and then the connection's end. Some servers send a body all the same, so the body is
  /// read until the end, and the connection waits a moment for one to begin.
  bool doubts_empty_body = false;
  /// It had no status line, or its head was cut off: good enough to show, not to keep.
  bool is_irregular = false;
  /// How many requests the server takes on this connection; 0 when it does not say.
  uint64_t keep_alive_maximum = 0;
};

/// Takes the bytes of one response, split anywhere, and tells its head from its body and its body from what follows.
class HttpResponseReader {
 public:
  enum class Step { NeedMoreData, Head, Body, Finished, Error };
  struct Context {
    HttpMethod method = HttpMethod::Get;
    bool via_proxy = false;
    /// Data that do not begin with "HTTP" are the body of a 200 response (HTTP/0.9); otherwise they are an error.
    bool allow_missing_status_line = false;
  };

  HttpResponseReader() = default;
  explicit HttpResponseReader(const Context& context) : context_(context) {}

  /// Consumes from `input` up to the next step. For Step::Body the bytes are in `body`, valid until the next call.
  /// An interim (1xx) response gives Step::Head too and is followed by another.
  Step Read(std::string_view& input, std::string_view& body);
  /// The connection has ended in good order. Read then gives what this completes, or else Step::NeedMoreData.
  void EndOfStream() { at_end_ = true; }

  const HttpResponseInfo& Info() const { return info_; }
  bool HasFinalHead() const { return state_ != State::Head; }
  bool HasReceivedAnything() const { return HasFinalHead() || !line_.empty() || !head_.empty(); }
  bool HasReceivedBody() const { return body_received_; }
  /// None when the body's length is not known.
  std::optional<uint64_t> BodyBytesLeft() const;

 private:
  enum class State { Head, HeadlessStart, Counted, UntilClose, ChunkSize, ChunkData, ChunkEnd, Trailers };

  Step ReadStep(std::string_view& input, std::string_view& body);
  bool TakeLine(std::string_view& input);
  Step ReadHead(std::string_view& input);
  Step StartWithoutHead();
  Step ParseHead();
  void ParsePersistence();
  bool ParseFraming();
  Step ReadChunked(std::string_view& input, std::string_view& body);
  bool HandleChunkLine(std::string_view line);
  Step TakeBody(std::string_view& input, std::string_view& body);

  Context context_;
  HttpResponseInfo info_;
  State state_ = State::Head;
  NarrowString line_;
  NarrowString head_;
  /// Of the counted body, or of the current chunk.
  uint64_t left_ = 0;
  /// Heads and trailers together, so that endless interim responses end too.
  size_t head_bytes_ = 0;
  bool at_end_ = false;
  bool body_received_ = false;
};

}  // namespace torvi
