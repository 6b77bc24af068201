/*
 * Turns a DOM node into XML text and hands that text back as a string, puts it into a request's
 * output stream, or uploads it by PUT. The write methods share one path: a destination is settled,
 * WriteNode checks the arguments and serializes, and Send delivers. An upload is asynchronous
 * underneath, so Send suspends the calling script on the upload object, the end of the load
 * unblocks the thread, and ResumeUpload then reads the outcome. The settings live in a
 * configuration object that scripts can change between calls, so they are read afresh for each
 * serialization.
 */
#include "dom/ls/ls_serializer.h"

#include "document/html_element.h"
#include "document/tree/xml_logical_tree_walker.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/dom_environment.h"
#include "dom/ls/dom_configuration.h"
#include "dom/ls/dom_http_request.h"
#include "dom/ls/ls_input.h"
#include "dom/ls/ls_objects.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/node_values.h"
#include "dom/origin/security_manager.h"
#include "dom/threads/es_thread.h"
#include "foundation/numbers/double_conversion.h"
#include "foundation/strings/ascii.h"
#include "script/heap/es_heap.h"
#include "text/encodings/char_converter.h"
#include "url/url_api.h"
#include "xml/output/xml_serializer.h"

namespace torvi {
namespace {

constexpr std::string_view kDefaultEncoding = "utf-8";
// Counted in UTF-16 units of the script's string. A longer name is cut rather than refused for its
// length; the cut name must then still find an encoder in WriteNode.
constexpr size_t kMaxEncodingName = 64;

// True only when the parameter exists, holds a boolean and equals `expected`. A missing parameter
// therefore answers false for both values, which is why callers ask for the value that departs
// from the default.
bool ParameterIs(const DomDOMConfiguration& config, std::string_view name, bool expected) {
  const std::optional<EsExportedValue> value = config.GetValue(name);
  const bool* on = value ? std::get_if<bool>(&*value) : nullptr;
  return on && *on == expected;
}

}  // namespace

/// An upload of serialized text by PUT, which holds the writing script until the server has answered.
class DomLSSerializer::Upload final : public DomObject, private LSLoaderClient {
 public:
  // The upload is bound as an engine object because Send suspends the call on that object and
  // ResumeUpload gets it back.
  static Upload* Make(DomRuntime& runtime) { return BindPlain(std::unique_ptr<Upload>(new Upload()), runtime); }

  /// False when the upload could not start; otherwise the script waits for its end.
  bool Start(DomEnvironment& environment, WideView uri, WideView text, std::string_view encoding, EsThread* thread) {
    DomRuntime& runtime = environment.GetRuntime();
    request_ = DomHTTPRequest::Make(runtime, uri, u"PUT");
    if (!request_ || !request_->output_stream()) return false;
    if (IsError(request_->output_stream()->SetText(text))) return false;
    // A failure to set the encoding is ignored and does not stop the upload.
    if (EsObject* output = request_->output()) IgnoreStatus(output->PutName(u"encoding", FromUtf8(encoding)));
    const Url& base = environment.GetOriginUrl();
    Url url;
    if (IsError(request_->PrepareUrl(url, base))) return false;
    // The check needs the address as resolved against the origin, so it follows PrepareUrl, and it
    // precedes the loader so that a refused address starts no load.
    if (!CheckSecurity(SecurityCheck::Load, {.url = base, .environment = &environment},
                       SecurityCheckContext::FromUrl(url)))
      return false;
    loader_ = std::make_unique<LSLoader>(static_cast<LSLoaderClient&>(*this), environment);
    // Set before the loader starts, so that an end reported from within Start already finds the
    // thread.
    if (thread) waiting_ = thread;
    if (IsError(loader_->Start(url, base))) {
      loader_.reset();
      waiting_ = nullptr;
      return false;
    }
    // When the load has already ended inside Start, blocking now would leave the thread waiting
    // for an unblock that has come and gone.
    if (!done_ && thread) thread->Block(EsThread::BlockType::ExternalOperation);
    return true;
  }

  bool done() const { return done_; }
  bool succeeded() const { return succeeded_; }
  // The loader is owned by pointer and the thread is held weakly, so the request is the one heap
  // object that has to be marked here.
  void GCTrace(EsHeap& heap) override {
    if (request_) heap.Mark(request_->GetEngineObject());
  }

 private:
  Upload() = default;

  void OnResponseHeaders(const Url&) override {}
  void OnResponseText(const Url&, WideView) override {}
  void OnLoadEnded(const Url& url, LoadEnd end) override {
    // Only a server that took the text counts; a redirect elsewhere is never followed.
    const int code = url.HttpResponseCode();
    // For example, a completed load with code 204 succeeds, one with 302 or 404 does not, and
    // neither does a 200 whose load ended in another way than Completed.
    succeeded_ = end == LoadEnd::Completed && code >= 200 && code < 300;
    // Must be set before the thread is unblocked: the resumed call looks at this flag and would
    // suspend again if it were still false.
    done_ = true;
    EsThread* thread = waiting_.get();
    waiting_ = nullptr;
    // The block type is tested because the load can end before Start has blocked the thread, or
    // after the thread has gone.
    if (thread && thread->GetBlockType() == EsThread::BlockType::ExternalOperation)
      IgnoreStatus(thread->Unblock(EsThread::BlockType::ExternalOperation));
  }

  DomHTTPRequest* request_ = nullptr;
  std::unique_ptr<LSLoader> loader_;
  Weak<EsThread> waiting_;
  bool done_ = false;
  // Has a meaning only once `done_` is true; until then it reads false.
  bool succeeded_ = false;
};

DomLSSerializer* DomLSSerializer::Make(DomEnvironment& environment) {
  DomRuntime& runtime = environment.GetRuntime();
  DomLSSerializer* serializer = Bind(std::unique_ptr<DomLSSerializer>(new DomLSSerializer(environment)), runtime,
                                     runtime.GetPrototype(DomPrototype::LsSerializer), "LSSerializer");
  if (!serializer) return nullptr;
  serializer->config_ = DomDOMConfiguration::Make(runtime);
  if (!serializer->config_) return nullptr;
  DomDOMConfiguration& config = *serializer->config_;
  // Adding parameters can raise; the trap frame turns that into a status, so Make answers null
  // instead of letting the raise reach its caller.
  const Status added = TrapFrame::Run([&] {
    config.AddParameter("discard-default-content", true, DomParameterCheck::AnyBoolean);
    config.AddParameter("format-pretty-print", false, DomParameterCheck::AnyBoolean);
    config.AddParameter("ignore-unknown-character-denormalizations", true, DomParameterCheck::TrueOnly);
    config.AddParameter("xml-declaration", true, DomParameterCheck::AnyBoolean);
  });
  return IsOk(added) ? serializer : nullptr;
}

void DomLSSerializer::GCTrace(EsHeap& heap) {
  // The configuration is still null between Bind and the end of DomDOMConfiguration::Make, and a
  // collection may fall in between.
  if (config_) heap.Mark(config_->GetEngineObject());
  heap.Mark(filter_.object);
}

EsGetResult DomLSSerializer::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::DomConfig: return FoundObject(value, config_ ? config_->GetEngineObject() : nullptr);
    case DomAtom::Filter: return FoundObject(value, filter_.object);
    case DomAtom::NewLine: return new_line_ ? FoundText(value, *new_line_) : FoundNull(value);
    default: return DomObject::GetByAtom(atom, value, access);
  }
}

EsPutResult DomLSSerializer::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    // The attribute cannot be replaced; settings are changed through the configuration object that
    // reading it returns.
    case DomAtom::DomConfig: return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
    case DomAtom::Filter: return filter_.Put(*this, value);
    case DomAtom::NewLine:
      // Null and undefined both return to the unset state, which reads back as null. An empty
      // string is a set value and stays distinct from it.
      if (IsNullOrUndefined(value)) {
        new_line_.reset();
        return EsPutResult::Done;
      }
      if (const WideString* text = AsString(value)) {
        new_line_ = *text;
        return EsPutResult::Done;
      }
      return EsPutResult::NeedString;
    default: return DomObject::PutByAtom(atom, value, access);
  }
}

// Picks the element to start from by node type: the root element for a document, the child
// container for a fragment, the node's own tree element otherwise. Without one, as for a document
// that has no root, the answer is STATUS_ERROR.
Status DomLSSerializer::Serialize(DomNode& node, std::optional<std::string_view> encoding, WideString& text) const {
  const DomDOMConfiguration& config = *config_;
  XmlSerializerConfig settings;
  const HtmlElement* start = node.GetTreeElement();
  if (node.GetNodeType() == DomNodeType::Document) {
    auto& document = static_cast<DomDocument&>(node);
    IgnoreStatus(document.EnsureXmlDocumentInfo());
    if (const XmlDocumentInfo* info = document.GetXmlDocumentInfo()) settings.document_info = *info;
    // Overwrites what the document itself had: the configuration alone decides whether a
    // declaration is written, and only an explicit false suppresses it.
    settings.document_info.has_xml_declaration = !ParameterIs(config, "xml-declaration", false);
    // writeToString passes no encoding, so the document's own one stays in the declaration, while
    // writeToURI replaces it with "utf-8".
    if (encoding) settings.document_info.encoding = FromUtf8(*encoding);
    start = document.GetRootElement();
  } else if (node.GetNodeType() == DomNodeType::DocumentFragment) {
    start = node.GetChildContainer();
  }
  if (!start) return STATUS_ERROR;
  if (ParameterIs(config, "split-cdata-sections", false)) settings.split_cdata_sections = false;
  if (ParameterIs(config, "discard-default-content", false)) settings.discard_default_content = false;
  if (ParameterIs(config, "format-pretty-print", true)) settings.pretty_print = true;
  if (encoding) settings.charset = NarrowString(*encoding);
  XmlSerializer serializer(std::move(settings));
  if (node.GetNodeType() == DomNodeType::DocumentFragment) {
    // A fragment is its children, one after the other.
    for (const HtmlElement* child = start->first_child(); child; child = child->next()) {
      XmlLogicalTreeWalker walker(*child);
      // One serializer and one text serve all children, so an error midway can leave the text
      // partly written; WriteNode drops it then. An empty fragment succeeds and adds nothing.
      RETURN_IF_ERROR(serializer.Serialize(walker, text));
    }
    return STATUS_OK;
  }
  XmlLogicalTreeWalker walker(*start);
  return serializer.Serialize(walker, text);
}

DomResult<bool> DomLSSerializer::ResumeUpload(const DomCall&, Upload& upload) {
  // Suspends on the same upload again if the call is resumed before the load has ended.
  if (!upload.done()) return DomFailure::Suspend(*upload.GetEngineObject());
  return upload.succeeded();
}

// A byte stream takes precedence over the system id, and one of an unsupported kind fails at once
// without falling back to the id. On success the encoding is set, which Send relies on when it
// dereferences it for an upload.
DomResult<void> DomLSSerializer::ReadDestination(EsObject& output, Destination& out) {
  if (EsObject* byte_stream = DomLSOutput::GetByteStream(output)) {
    DomObject* object = DomObject::FromEngineObject(byte_stream);
    if (!object || !object->IsA(DomHTTPOutputStream::kKind)) return DomExceptionCode::NotSupported;
    out.stream = static_cast<DomHTTPOutputStream*>(object);
  } else {
    out.uri = DomLSOutput::GetSystemId(output);
    if (!out.uri) return DomExceptionCode::NotSupported;
  }
  const std::optional<WideString> named = DomLSOutput::GetEncoding(output);
  out.encoding = named ? ToUtf8(WideView(*named).substr(0, kMaxEncodingName)) : std::string(kDefaultEncoding);
  return {};
}

// Three outcomes: a failure that raises, an empty optional for a node that cannot be written, or
// the text. The cheap tests and the access check come before serializing, so a node the caller may
// not reach is not read.
DomResult<std::optional<WideString>> DomLSSerializer::WriteNode(const DomCall& call, EsObject& node,
                                                                const Destination& destination) {
  if (destination.encoding && !CreateCharsetEncoder(*destination.encoding)) return DomExceptionCode::NotSupported;
  DomObject* argument = DomObject::FromEngineObject(&node);
  if (!argument || !argument->Is(DomKind::Node)) return DomFailure::Internal(InternalExceptionIndex::WrongArguments);
  if (!DomObject::CheckRuntimeAccess(*argument, call.Caller())) return DomFailure::Failed();
  if (destination.uri && !StartsWithIgnoreCase(*destination.uri, std::u16string_view(u"http:")))
    return DomExceptionCode::NotSupported;
  WideString text;
  const Status written = Serialize(static_cast<DomNode&>(*argument), destination.encoding, text);
  // Running out of memory is kept apart from other errors, so that it is not mistaken for an
  // unwritable node.
  if (written == STATUS_NO_MEMORY) return DomFailure::NoMemory();
  if (IsError(written)) return std::optional<WideString>();
  return std::optional<WideString>(std::move(text));
}

DomResult<bool> DomLSSerializer::Send(const DomCall& call, const Destination& destination, const WideString& text) {
  // With a stream the text is only stored there and the call answers at once; no upload is
  // started.
  if (destination.stream) {
    if (IsError(destination.stream->SetText(text))) return DomFailure::NoMemory();
    return true;
  }
  EsThread* thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
  Upload* upload = Upload::Make(environment_.GetRuntime());
  if (!upload) return DomFailure::NoMemory();
  if (!upload->Start(environment_, *destination.uri, text, *destination.encoding, thread)) return false;
  // Without a thread there is nothing to suspend, so an upload still under way answers false.
  if (upload->done() || !thread) return upload->succeeded();
  return DomFailure::Suspend(*upload->GetEngineObject());
}

// write and writeToURI answer whether the text went out: a node that cannot be written answers false, where
// writeToString raises SERIALIZE_ERR.

DomResult<bool> DomLSSerializer::write(const DomCall& call, EsObject& node, EsObject& output) {
  Destination destination;
  DOM_RETURN_IF_FAILED(ReadDestination(output, destination));
  DomResult<std::optional<WideString>> text = WriteNode(call, node, destination);
  if (!text.ok()) return text.failure();
  if (!text.value()) return false;
  return Send(call, destination, *text.value());
}

DomResult<bool> DomLSSerializer::writeToURI(const DomCall& call, EsObject& node, WideView uri) {
  Destination destination{.uri = WideString(uri), .encoding = std::string(kDefaultEncoding)};
  DomResult<std::optional<WideString>> text = WriteNode(call, node, destination);
  if (!text.ok()) return text.failure();
  if (!text.value()) return false;
  return Send(call, destination, *text.value());
}

DomResult<WideString> DomLSSerializer::writeToString(const DomCall& call, EsObject& node) {
  // The empty destination has neither encoding nor address, so WriteNode skips both of those
  // tests.
  DomResult<std::optional<WideString>> text = WriteNode(call, node, {});
  if (!text.ok()) return text.failure();
  if (!text.value()) return DomLSException::Failure(*this, LsExceptionCode::Serialize);
  return std::move(*text.value());
}

namespace {

// The two methods that can reach Send name ResumeUpload as their restart; writeToString does not
// suspend and needs none.
constexpr DomMethod kMethods[] = {
    DomBind<&DomLSSerializer::write, "", "oo", DomOrigin::Checked, &DomLSSerializer::ResumeUpload>("write"),
    DomBind<&DomLSSerializer::writeToURI, "-s-", "os", DomOrigin::Checked, &DomLSSerializer::ResumeUpload>(
        "writeToURI"),
    DomBind<&DomLSSerializer::writeToString, "", "o">("writeToString"),
};

}  // namespace

DomPrototypeMethods DomLSSerializerPrototypeMethods() { return {.methods = kMethods}; }

}  // namespace torvi
