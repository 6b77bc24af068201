// LSParser: parses XML from an input or an address into a new document, or into a tree around a context node,
// with or without waiting, offering the nodes to a filter on the way.
#pragma once

#include <memory>
#include <optional>

#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_object.h"
#include "dom/events/dom_event_target.h"
#include "dom/ls/ls_loader.h"
#include "dom/ls/ls_objects.h"
#include "dom/ls/ls_tree_builder.h"
#include "foundation/containers/weak.h"
#include "foundation/messages/timer.h"

namespace torvi {

class DomDOMConfiguration;
class DomEnvironment;
class DomNode;
class DomXMLDocument;

/// parseWithContext's actions.
enum class LSParserAction : uint8_t {
  AppendAsChildren = 1,
  ReplaceChildren = 2,
  InsertBefore = 3,
  InsertAfter = 4,
  Replace = 5,
};

/// The modes of createLSParser.
enum class LSParserMode : uint8_t { Synchronous = 1, Asynchronous = 2 };

class DomLSParser final : public DomObject, private LSLoaderClient, private LSTreeBuilderClient {
 public:
  static constexpr DomKind kKind = DomKind::LsParser;

  /// Null when memory runs out.
  static DomLSParser* Make(DomEnvironment& environment, bool asynchronous);
  ~DomLSParser() override;

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;
  DomEventTarget* GetEventTarget() override { return event_target_.get(); }
  Status CreateEventTarget() override;

  /// INVALID_STATE_ERR while a parse runs, and once the parser's document has gone; a parse that has ended is
  /// cleared first.
  DomResult<void> CheckIdle();
  DomResult<EsExportedValue> parse(const DomCall& call, EsObject& input);
  DomResult<EsExportedValue> parseURI(const DomCall& call, WideView uri);
  DomResult<EsExportedValue> parseWithContext(const DomCall& call, EsObject& input, EsObject& context, double action);
  /// A parse that waited for its load, its error handler or its filter.
  static DomResult<EsExportedValue> ResumeParse(const DomCall& call, DomLSParser& parser);
  DomResult<void> abort();
  /// XMLDocument's load(url): the document's children are replaced by what the address holds; with async set the
  /// call returns at once and a "load" event at the document tells of the end.
  static DomResult<EsExportedValue> LoadIntoDocument(DomXMLDocument& document, const DomCall& call, WideView url);

  /// Adds the constructor "LSParser" with the action constants, "DOMImplementationLS" with the modes and
  /// "LSParserFilter" with the filter's answers to a window. May raise.
  static void InstallGlobals(DomObject& window);

 private:
  /// Where the text comes from.
  struct Source {
    Url url;
    std::optional<WideString> text;
  };

  DomLSParser(DomEnvironment& environment, bool asynchronous) : environment_(environment), async_(asynchronous) {}

  enum class ParseKind { Parse, ParseUri, ParseWithContext };
  /// `context` and `action` are parseWithContext's.
  DomResult<EsExportedValue> StartParse(const DomCall& call, ParseKind kind, EsObject* input, WideView uri,
                                        EsObject* context, double action);
  /// The source of parse and parseWithContext; nullopt ends the call with undefined.
  DomResult<std::optional<Source>> SourceOfInput(EsObject& input);
  /// Sets target and reference for parseWithContext; an exception code when the context does not allow it.
  std::optional<DomExceptionCode> AimAtContext(DomNode& context);
  /// parseWithContext's context and action.
  DomResult<void> TakeContext(const DomCall& call, EsObject& context, double action);
  /// The new document that parse and parseURI fill.
  DomResult<void> MakeResultDocument();
  /// Whether the page may read the source's address. A local page's refused local file reads as an empty text,
  /// which then fails as a malformed one does.
  bool AllowSource(Source& source, const Url& base) const;
  Status RemoveReplacedNodes(const DomCall& call);
  Status StartLoad(Source source);
  void ParseText(WideView text, const Url& url);
  /// The text of an asynchronous parse, after the call that started it.
  void ParseDeferredText();
  DomResult<EsExportedValue> Answer(const DomCall& call);
  DomResult<EsExportedValue> Collect();

  void OnResponseHeaders(const Url&) override {}
  void OnResponseText(const Url& url, WideView text) override;
  void OnLoadEnded(const Url& url, LoadEnd end) override;
  bool MayUseStoredData() const override { return true; }
  void BuildFinished(DomNode* first) override;

  /// The parse failed: the error handler, if any, hears of it.
  void ReportError(int line, int column);
  void Finished();
  void Cleanup();
  void ReleaseWaiter();
  void UpdateKeepAlive();
  DomDocument* TargetDocument() const;

  DomEnvironment& environment_;
  const bool async_;
  std::unique_ptr<DomEventTarget> event_target_;
  std::unique_ptr<LSLoader> loader_;
  std::unique_ptr<LSTreeBuilder> builder_;
  DomDOMConfiguration* config_ = nullptr;
  LsFilter filter_;
  LSParserAction action_ = LSParserAction::AppendAsChildren;
  bool busy_ = false;
  bool error_ = false;
  bool finished_ = false;
  bool insert_mode_ = false;
  /// Set by a document's load: the end is told by a "load" event at the context.
  bool load_event_ = false;
  DomDocument* result_document_ = nullptr;
  DomNode* first_node_ = nullptr;
  DomNode* context_ = nullptr;
  DomNode* target_ = nullptr;
  DomNode* reference_ = nullptr;
  EsObject* input_ = nullptr;
  WideString system_id_;
  WideString loaded_text_;
  Url url_;
  Weak<EsThread> waiting_;
  bool error_handler_started_ = false;
  std::optional<int> keep_alive_slot_;
  std::optional<WideString> deferred_text_;
  Timer deferred_parse_{[this] { ParseDeferredText(); }};
};

/// Parses a whole text at once into a new XML document of the environment's implementation, as a synchronous parse
/// of string data without filter does. STATUS_ERROR when the text is not well-formed: `document` is then empty.
Status LSParseDocument(DomEnvironment& environment, WideView text, const Url& url, DomXMLDocument*& document);

/// The methods of the parser's prototype, and of the XML document's.
DomPrototypeMethods DomLSParserPrototypeMethods();
DomPrototypeMethods DomXmlDocumentPrototypeMethods();

}  // namespace torvi
