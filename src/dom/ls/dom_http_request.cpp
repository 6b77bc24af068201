/*
 * Builds the request objects that scripts see and turns a finished request into a Url that can be
 * loaded. Make ties a request to an input and, for methods with a body, an output, each carrying a
 * byte stream that refers back to the request. SetHeader gathers checked headers in headers_,
 * while the output stream keeps the body as text. PrepareUrl then combines uri, method, body and
 * headers, and encodes the text only at that point, so changes made before it still count. Request
 * and streams mark each other during collection, which keeps their references to one another
 * valid.
 */
#include "dom/ls/dom_http_request.h"

#include <algorithm>

#include "document/document_profile.h"
#include "document/logical_document.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/ls/dom_configuration.h"
#include "dom/ls/ls_input.h"
#include "dom/nodes/node_values.h"
#include "foundation/strings/ascii.h"
#include "network/upload/upload_element.h"
#include "script/heap/es_heap.h"
#include "text/encodings/char_converter.h"
#include "url/url_api.h"

namespace torvi {
namespace {

/// Headers that the browser alone sets.
constexpr std::string_view kIgnoredHeaders[] = {
    "ACCEPT-CHARSET", "ACCEPT-ENCODING",   "CONTENT-LENGTH", "EXPECT", "DATE", "HOST", "KEEP-ALIVE", "REFERER", "TE",
    "TRAILER",        "TRANSFER-ENCODING", "UPGRADE",
};

/// Headers that hold one value, which a second setting replaces; the others collect their values.
constexpr std::string_view kSingleValuedHeaders[] = {
    "AUTHORIZATION",       "CONTENT-BASE",  "CONTENT-LOCATION",
    "CONTENT-MD5",         "CONTENT-RANGE", "CONTENT-TYPE",
    "CONTENT-VERSION",     "DELTA-BASE",    "DEPTH",
    "DESTINATION",         "ETAG",          "FROM",
    "IF-MODIFIED-SINCE",   "IF-RANGE",      "IF-UNMODIFIED-SINCE",
    "MAX-FORWARDS",        "MIME-VERSION",  "OVERWRITE",
    "PROXY-AUTHORIZATION", "SOAPACTION",    "TIMEOUT",
};

// IsKnownMethod and SetUrlMethod both read this table, so a new row is accepted and sent alike.
// Whether a method carries a body is decided separately, by the list in HasBody.
constexpr std::pair<std::string_view, HttpMethod> kMethods[] = {
    {"GET", HttpMethod::Get},       {"POST", HttpMethod::Post},       {"HEAD", HttpMethod::Head},
    {"PUT", HttpMethod::Put},       {"OPTIONS", HttpMethod::Options}, {"DELETE", HttpMethod::Delete},
    {"SEARCH", HttpMethod::Search},
};

// PrepareUrl cuts a longer encoding name to this many characters before looking it up.
constexpr size_t kMaxEncodingName = 64;

// Keeps the low byte of each character, so U+0141 becomes 0x41, "A". Callers that must tell such
// characters apart have to test the wide text first.
std::string Narrow(WideView text) {
  std::string narrow(text.size(), '\0');
  std::ranges::transform(text, narrow.begin(), [](char16_t c) { return static_cast<char>(c & 0xFF); });
  return narrow;
}

bool IsOneOf(std::string_view name, std::span<const std::string_view> names) {
  return std::ranges::any_of(names, [&](std::string_view listed) { return EqualsIgnoreCase(listed, name); });
}

/// RFC 7230 §3.2.6.
bool IsToken(std::string_view name) {
  constexpr std::string_view kSeparators = "()<>@,;:\\\"/[]?={} \t";
  if (name.empty()) return false;
  // Space and tab already fail the range test, as do bytes from 0x7F up; the separator list
  // matters for printable characters such as the colon.
  return std::ranges::all_of(name, [&](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F && kSeparators.find(c) == std::string_view::npos;
  });
}

/// A value may hold tabs and bytes from 0x80 up, but no other control character, so that it cannot end its line.
bool IsFieldValue(std::string_view value) {
  return std::ranges::none_of(value, [](char c) {
    // Where char is signed, a byte such as 0xE9 is negative and would count as below 0x20 without
    // this cast.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  });
}

}  // namespace

// The streams.

void DomHTTPInputStream::GCTrace(EsHeap& heap) {
  if (EsObject* request = request_.GetEngineObject()) heap.Mark(request);
}

void DomHTTPOutputStream::GCTrace(EsHeap& heap) {
  if (EsObject* request = request_.GetEngineObject()) heap.Mark(request);
}

// The copy is made inside the trap, so running out of memory comes back as a status instead of a
// raise.
Status DomHTTPOutputStream::SetText(WideView text) {
  return TrapFrame::Run([&] { text_ = WideString(text); });
}

// The request.

DomHTTPRequest* DomHTTPRequest::Make(DomRuntime& runtime, WideView uri, WideView method) {
  // Each request gets an input with its stream; the output and its stream are made only if HasBody
  // accepts the method, and stay null otherwise. A failure at any step gives null, never a
  // half-built request.
  EsObject* object_prototype = runtime.GetEngineRuntime().GetPrototype(EsStandardClass::Object);
  DomHTTPRequest* request =
      Bind(std::unique_ptr<DomHTTPRequest>(new DomHTTPRequest(uri, method)), runtime, object_prototype, "HTTPRequest");
  if (!request) return nullptr;
  EsObject* input = nullptr;
  if (IsError(DomLSInput::Make(input, runtime, std::nullopt, std::nullopt))) return nullptr;
  request->PutPrivate(DomPrivateSlot::Input, input);
  request->input_stream_ =
      Bind(std::make_unique<DomHTTPInputStream>(*request), runtime, object_prototype, "HTTPInputStream");
  if (!request->input_stream_ || IsError(input->PutName(u"byteStream", request->input_stream_->GetEngineObject())))
    return nullptr;
  if (!HasBody(method)) return request;
  EsObject* output = nullptr;
  if (IsError(DomLSOutput::Make(output, runtime, std::nullopt))) return nullptr;
  request->PutPrivate(DomPrivateSlot::Output, output);
  request->output_stream_ =
      Bind(std::make_unique<DomHTTPOutputStream>(*request), runtime, object_prototype, "HTTPOutputStream");
  if (!request->output_stream_ || IsError(output->PutName(u"byteStream", request->output_stream_->GetEngineObject())))
    return nullptr;
  return request;
}

EsObject* DomHTTPRequest::input() const {
  const std::optional<EsExportedValue> slot = GetPrivate(DomPrivateSlot::Input);
  return slot ? AsObject(*slot) : nullptr;
}

EsObject* DomHTTPRequest::output() const {
  const std::optional<EsExportedValue> slot = GetPrivate(DomPrivateSlot::Output);
  return slot ? AsObject(*slot) : nullptr;
}

// The stream members are plain pointers, so they are marked here directly and don't depend on the
// byteStream properties still naming them.
void DomHTTPRequest::GCTrace(EsHeap& heap) {
  if (input_stream_) heap.Mark(input_stream_->GetEngineObject());
  if (output_stream_) heap.Mark(output_stream_->GetEngineObject());
}

EsGetResult DomHTTPRequest::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Uri: return FoundText(value, uri_);
    case DomAtom::Method: return FoundText(value, method_);
    case DomAtom::Input: return FoundObject(value, input());
    case DomAtom::Output: return output() ? FoundObject(value, output()) : FoundNull(value);
    default: return DomObject::GetByAtom(atom, value, access);
  }
}

EsPutResult DomHTTPRequest::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Uri:
    case DomAtom::Method:
    case DomAtom::Input:
    // A write to one of the four attributes is reported as done but stores nothing, so they are
    // read-only without raising an error.
    case DomAtom::Output: return EsPutResult::Done;
    default: return DomObject::PutByAtom(atom, value, access);
  }
}

HeaderRefusal DomHTTPRequest::SetHeader(WideView wide_name, WideView wide_value) {
  std::string name = Narrow(wide_name);
  std::string value = Narrow(wide_value);
  // The checks run on the narrowed text, which is what gets stored: U+010A narrows to a line feed
  // and is refused. As this test comes first, a forbidden name with a bad value gives Invalid, not
  // Ignored.
  if (!IsToken(name) || !IsFieldValue(value)) return HeaderRefusal::Invalid;
  if (IsOneOf(name, kIgnoredHeaders)) return HeaderRefusal::Ignored;
  const auto same =
      std::ranges::find_if(headers_, [&](const Header& header) { return EqualsIgnoreCase(header.name, name); });
  if (same == headers_.end()) {
    headers_.push_back({std::move(name), std::move(value)});
  } else if (IsOneOf(name, kSingleValuedHeaders)) {
    same->value = std::move(value);
  } else {
    // Setting X-A to "1" and then x-a to "2" leaves one header, X-A, with the value "1, 2". The
    // first spelling of the name stays.
    same->value.append(", ").append(value);
  }
  return HeaderRefusal::None;
}

bool DomHTTPRequest::HasBody(WideView method) {
  const std::string name = Narrow(method);
  for (std::string_view body_method : {"POST", "PUT", "OPTIONS", "SEARCH"})
    if (EqualsIgnoreCase(name, body_method)) return true;
  return false;
}

bool DomHTTPRequest::IsKnownMethod(WideView method) {
  // Must precede Narrow, which would turn U+0147 into "G" and let a name that merely resembles GET
  // pass.
  if (std::ranges::any_of(method, [](char16_t c) { return c > 0x7F; })) return false;
  const std::string name = Narrow(method);
  return std::ranges::any_of(kMethods, [&](const auto& row) { return EqualsIgnoreCase(row.first, name); });
}

void DomHTTPRequest::SetUrlMethod(const Url& url, WideView method) {
  const std::string name = Narrow(method);
  // GET and names outside the table leave the Url's method untouched.
  for (const auto& [known, value] : kMethods)
    if (value != HttpMethod::Get && EqualsIgnoreCase(known, name)) url.SetHttpMethod(value);
}

Url DomHTTPRequest::BaseUrlOf(DomEnvironment& environment) {
  const LogicalDocument* document = environment.GetLogicalDocument();
  const DocumentProfile* profile = document ? &document->profile() : nullptr;
  // A document without a base address of its own falls through to the environment's address.
  if (profile && !profile->base_url().IsEmpty()) return profile->base_url();
  return environment.GetOriginUrl();
}

Status DomHTTPRequest::PrepareUrl(Url& url, const Url& base) {
  // A method that the URL layer cannot send goes out as GET; as it is no plain GET, it joins no other load.
  const bool body = HasBody(method_);
  // A single extra header is enough to make a GET no longer plain.
  const bool plain_get = EqualsIgnoreCase(Narrow(method_), std::string_view("GET")) && headers_.empty();
  url = UrlApi::GetRelativeUrl(base, uri_, !plain_get);
  if (url.IsEmpty()) return STATUS_ERROR;
  SetUrlMethod(url, method_);
  // SetHeader merges names without regard to case, so at most one header matches. The pointer
  // leads into headers_ and is compared by address below, so the vector must not change in
  // between.
  const Header* content_type = nullptr;
  for (const Header& header : headers_)
    if (EqualsIgnoreCase(header.name, std::string_view("Content-Type"))) content_type = &header;
  if (body) {
    // Used when the output names no encoding. The same name picks the encoder and labels the
    // upload, so the two agree.
    std::string encoding = "utf-8";
    if (EsObject* output_object = output())
      if (std::optional<WideString> named = DomLSOutput::GetEncoding(*output_object))
        encoding = Narrow(WideView(*named).substr(0, kMaxEncodingName));
    std::unique_ptr<CharEncoder> encoder = CreateCharsetEncoder(encoding);
    if (!encoder) return STATUS_NOT_SUPPORTED;
    // If nothing was written to the output, the upload is still attached, with an empty text.
    const WideView text = output_stream_ ? output_stream_->text() : WideView();
    RETURN_IF_ERROR(TrapFrame::Run([&] {
      auto upload = std::make_unique<UploadBinaryBuffer>(encoder->Encode(text), "text/xml", encoding);
      // The script's own type wins over the one that the body was written as.
      if (content_type) upload->SetContentType(content_type->value);
      url.SetHttpUploadData(std::move(upload));
    }));
  }
  for (const Header& header : headers_) {
    // The upload already carries this type, and adding it here would give it twice. Without a body
    // there is no upload, so Content-Type goes out as an ordinary header.
    if (&header == content_type && body) continue;
    url.AddRequestHeader(header.name, header.value);
  }
  return STATUS_OK;
}

}  // namespace torvi
