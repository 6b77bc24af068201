// One HTTP request in load-and-save terms: its input, whose byte stream a parser loads, and for methods with a body
// its output, whose byte stream receives what a serializer writes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dom/core/dom_object.h"
#include "url/url.h"

namespace torvi {

class DomEnvironment;
class DomHTTPRequest;

/// The byte stream of a request's input; a parser given it loads the request.
class DomHTTPInputStream final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::HttpInputStream;
  explicit DomHTTPInputStream(DomHTTPRequest& request) : request_(request) {}
  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  void GCTrace(EsHeap& heap) override;
  DomHTTPRequest& request() const { return request_; }

 private:
  DomHTTPRequest& request_;
};

/// The byte stream of a request's output, which holds the body until the request is sent.
class DomHTTPOutputStream final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::HttpOutputStream;
  explicit DomHTTPOutputStream(DomHTTPRequest& request) : request_(request) {}
  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  void GCTrace(EsHeap& heap) override;

  /// Replaces the body with a copy of the text.
  Status SetText(WideView text);
  WideView text() const { return text_ ? WideView(*text_) : WideView(); }

 private:
  DomHTTPRequest& request_;
  std::optional<WideString> text_;
};

/// Why a request header was not taken.
enum class HeaderRefusal { None, Ignored, Invalid };

class DomHTTPRequest final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::HttpRequest;

  /// Null when memory runs out.
  static DomHTTPRequest* Make(DomRuntime& runtime, WideView uri, WideView method);

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  /// Adds or changes an extra header. Both texts keep the low byte of each character; then names that scripts may
  /// not set are ignored, and a name that is no token or a value with a control character is refused as Invalid.
  HeaderRefusal SetHeader(WideView name, WideView value);
  /// POST, PUT, OPTIONS and SEARCH, in any case.
  static bool HasBody(WideView method);
  /// The methods that a request can go out with, in any case: those with a body, GET, HEAD and DELETE.
  static bool IsKnownMethod(WideView method);
  static void SetUrlMethod(const Url& url, WideView method);
  /// What a request's uri is resolved against: the base address of the environment's document, else the
  /// environment's own address.
  static Url BaseUrlOf(DomEnvironment& environment);
  /// Resolves the uri against `base` and gives it the method, the body and the headers. STATUS_NOT_SUPPORTED for a
  /// method that cannot be sent or an unknown body encoding; STATUS_ERROR for an address that does not resolve.
  Status PrepareUrl(Url& url, const Url& base);

  WideView uri() const { return uri_; }
  WideView method() const { return method_; }
  EsObject* input() const;
  /// Null for a method without a body.
  EsObject* output() const;
  DomHTTPOutputStream* output_stream() const { return output_stream_; }

  struct Header {
    std::string name;
    std::string value;
  };
  const std::vector<Header>& headers() const { return headers_; }

 private:
  DomHTTPRequest(WideView uri, WideView method) : uri_(uri), method_(method) {}

  WideString uri_;
  WideString method_;
  DomHTTPInputStream* input_stream_ = nullptr;
  DomHTTPOutputStream* output_stream_ = nullptr;
  std::vector<Header> headers_;
};

}  // namespace torvi
