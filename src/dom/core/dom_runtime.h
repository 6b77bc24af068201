// The script side of one document: its global object, the prototypes of the DOM classes, and its origin.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <typeinfo>

#include "dom/core/dom_exception.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "script/es_context.h"
#include "script/es_runtime.h"
#include "url/url.h"

namespace torvi {

class DomEnvironment;
class DomObject;
class DomRuntimeReaper;
class EsThread;
class FramesDocument;

/// The prototypes that a runtime makes on first use, by the number that the DOM classes ask for.
enum class DomPrototype : uint8_t {
  Navigator = 0,
  History = 1,
  Location = 2,
  PluginArray = 3,
  Node = 4,
  Document = 5,
  DocumentFragment = 6,
  CharacterData = 7,
  Attr = 8,
  Element = 9,
  Text = 10,
  Comment = 11,
  CdataSection = 12,
  DocumentType = 13,
  Notation = 14,
  Entity = 15,
  EntityReference = 16,
  ProcessingInstruction = 17,
  NodeList = 18,
  NamedNodeMap = 19,
  XmlDocument = 20,
  DomException = 21,
  TextRectangleList = 22,
  DomConfiguration = 23,
  DomStringList = 24,
  Event = 25,
  UiEvent = 26,
  MouseEvent = 27,
  MutationEvent = 28,
  RepetitionEvent = 29,
  CrossDocumentMessageEvent = 30,
  HtmlCollection = 31,
  HtmlOptionsCollection = 32,
  HtmlDocument = 33,
  HtmlElement = 34,
  CssStyleDeclaration = 35,
  CssStyleSheet = 36,
  CssRuleList = 37,
  CssMediaRule = 38,
  CssRule = 39,
  NodeFilter = 40,
  NodeIterator = 41,
  TreeWalker = 42,
  Range = 43,
  RangeException = 44,
  StyleSheetList = 45,
  MediaList = 46,
  LsParser = 47,
  DomParser = 48,
  LsSerializer = 49,
  XmlSerializer = 50,
  XmlHttpRequest = 51,
  XPathEvaluator = 52,
  XPathExpression = 53,
  XPathNsResolver = 54,
  XPathResult = 55,
  XPathNamespace = 56,
  StaticNodeList = 57,
  CanvasRenderingContext2d = 58,
  CanvasGradient = 59,
  CanvasPattern = 60,
  ImageData = 61,
  CanvasPixelArray = 62,
  CanvasRenderingContext2dGame = 63,
  SvgDocument = 64,
  SvgElement = 65,
  SvgUnnamed = 66,
  SvgElementInstance = 67,
  TimeEvent = 68,
  TextRange = 69,
  SelectionRangeMaker = 70,
  Selection = 71,
  XsltProcessor = 72,
  WebFeeds = 73,
  FeedList = 74,
  Feed = 75,
  FeedEntryList = 76,
  FeedEntry = 77,
  FeedContent = 78,
  Unnamed = 79,
};
inline constexpr size_t kDomPrototypeCount = 80;
inline constexpr size_t kDomHtmlElementPrototypeCount = 58;
inline constexpr size_t kDomSvgElementPrototypeCount = 36;
inline constexpr size_t kDomSvgValuePrototypeCount = 5;

/// How a compiled script describes its source; each of the first three is numbered from 1.
enum class DomScriptSource { Inline, Linked, Generated, Other };

/// What a compilation asks for besides its text.
struct DomCompileOptions {
  bool is_function = false;
  bool keep_completion_value = false;
  bool mark_code = false;
  EsTrustLevel privilege_level = EsTrustLevel::Lowest;
};

/// One program to compile in a runtime.
struct DomCompileRequest {
  std::span<const WideView> source_pieces;
  DomCompileOptions options{};
  const Url* source_url = nullptr;
  /// "inline", "linked" or "generated" number the script; any other text, compared exactly, does not.
  std::string_view description = "unknown";
  /// Receives the message of a syntax error, "Syntax error".
  WideString* error_text = nullptr;
  /// Receives the line of a syntax error, counted from 1, for the console to name.
  int* error_line = nullptr;
};

/// The origin that the security checks compare.
struct DomOriginInfo {
  WideView domain;
  int url_type = 0;
  int port = 0;
};

/// Owns the engine runtime of one document's scripts. After its environment closes it lives on until the collector
/// has freed every host object bound to it: each of those holds the runtime's keep-alive object, whose destruction
/// deletes the runtime, and with it the environment, once the collection has freed the rest. By then the engine
/// objects of the runtime are gone, so the environment's destructor must not touch them.
class DomRuntime final : public EsHostRuntime {
 public:
  /// The runtime is made with its keep-alive object, which owns it from then on. `global` and `global_class_name`
  /// are both given or both left out; without them the global object is a plain "Global".
  static Status Create(DomEnvironment* environment, std::unique_ptr<DomObject> global,
                       std::string_view global_class_name, DomRuntime*& runtime);
  /// Asked on every property access, so the type is compared directly, which the final class allows.
  static DomRuntime* From(EsHostRuntime* runtime) {
    return runtime && typeid(*runtime) == typeid(DomRuntime) ? static_cast<DomRuntime*>(runtime) : nullptr;
  }
  ~DomRuntime();

  EsRuntime& GetEngineRuntime() const override { return *engine_runtime_; }
  /// Before a program runs: lets the window take over the global variables that shadow the names it watches.
  Status EngineNotify(int kind) override;
  /// True once the engine runtime and the keep-alive object exist.
  bool IsReady() const { return ready_; }

  /// Sets "closed" on the global object and lets the collector free the runtime once nothing refers to it; the next
  /// collection is asked for, not run, so the caller may go on using the runtime and its environment.
  void MarkClosed();
  /// MarkClosed, and forgets the environment, for an environment that could not be made.
  void Close();
  bool IsClosed() const { return closed_; }

  /// Made on first use, with its parents; null when memory runs out.
  EsObject* GetPrototype(DomPrototype prototype);
  EsObject* GetHtmlElementPrototype(size_t index);
  /// The prototype of an exception class: its parent is Error.prototype and its "name" the class name.
  EsObject* GetExceptionPrototype(DomExceptionClass exception_class);
  EsObject* GetSvgElementPrototype(size_t index);
  /// Of the SVG value objects (points, matrices and the like), whose parent is Object.prototype.
  EsObject* GetSvgValuePrototype(size_t index);

  DomEnvironment* GetEnvironment() const { return environment_; }
  FramesDocument* GetFramesDocument() const { return frames_document_; }
  void SetFramesDocument(FramesDocument* document) { frames_document_ = document; }
  /// The thread that the environment's scheduler is running now, if any.
  EsThread* GetCurrentThread() const;

  // Compilation and contexts; while the runtime is not ready they do nothing and say so.
  /// STATUS_ERROR for a syntax error; a runtime that is not ready gives STATUS_OK and no program.
  Status CompileProgram(const DomCompileRequest& request, std::unique_ptr<EsProgram>& program);
  Status CompileFunction(const DomCompileRequest& request, std::span<const WideView> parameter_names,
                         std::span<EsObject* const> scope_objects, EsObject*& function);
  /// A Number, String, Boolean or Date object; STATUS_ERROR for another class or a value that does not fit it.
  Status CreateWrapperObject(EsStandardClass standard_class, const EsExportedValue& value, EsObject*& object);
  /// Null when the runtime is not ready.
  std::unique_ptr<EsContext> CreateContext(EsObject* this_object);
  /// The number that the last script of this description was given.
  int GetScriptCount(DomScriptSource source) const;

  // Origin.
  const Url& GetOriginUrl() const { return origin_url_; }
  DomOriginInfo GetOriginInfo() const;
  /// Takes the document's address, or for a javascript: address the one its frame shows; null resets the domain.
  void SetOrigin(FramesDocument* document);
  /// Null takes the origin's host name.
  Status SetDomain(std::optional<WideView> domain);
  /// document.domain: only a shorter tail of the current domain, after a dot and with a dot inside, and never a
  /// change of a dotted IPv4 address. STATUS_ERROR when refused.
  Status SetDomainFromScript(WideView domain);
  /// Empty when there is none.
  WideView GetDomain() const { return domain_ ? WideView(*domain_) : WideView(); }
  bool IsDomainSetByScript() const { return domain_set_by_script_; }

  // Keep-alive.
  /// Lets the host object keep the runtime alive. STATUS_NO_MEMORY when it cannot.
  Status Register(EsHostObject& object);
  /// Keeps the object alive for as long as the runtime is.
  Status KeepAlive(EsHostObject& object);
  /// Live runtimes, open or closed, in the process.
  static size_t LiveCount();

 private:
  friend class DomRuntimeReaper;

  DomRuntime() = default;
  Status InitRuntime(std::unique_ptr<DomObject> global, std::string_view global_class_name);
  /// Binds the prototype with its parent and keeps it alive; null, with the slot left empty, when that fails.
  EsObject* MakePrototype(DomObject*& slot, std::unique_ptr<DomObject> made, EsObject* parent);

  bool ready_ = false;
  bool closed_ = false;
  EsRuntime* engine_runtime_ = nullptr;
  DomRuntimeReaper* reaper_ = nullptr;
  int next_keep_alive_slot_ = 65548;
  DomEnvironment* environment_ = nullptr;
  FramesDocument* frames_document_ = nullptr;
  std::array<int, 3> script_counts_{};
  Url origin_url_;
  std::optional<WideString> domain_;
  bool domain_set_by_script_ = false;
  std::array<DomObject*, kDomPrototypeCount> prototypes_{};
  std::array<DomObject*, kDomHtmlElementPrototypeCount> html_element_prototypes_{};
  std::array<DomObject*, kDomExceptionClassCount> exception_prototypes_{};
  std::array<DomObject*, kDomSvgElementPrototypeCount> svg_element_prototypes_{};
  std::array<DomObject*, kDomSvgValuePrototypeCount> svg_value_prototypes_{};
};

}  // namespace torvi
