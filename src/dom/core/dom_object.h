// The base of every object that the DOM shows to scripts, and what its classes share.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "dom/core/dom_atom.h"
#include "dom/core/dom_exception.h"
#include "foundation/arithmetic.h"
#include "foundation/status.h"
#include "script/es_host_object.h"

namespace torvi {

class DomEnvironment;
class DomEventTarget;
class DomObject;
class DomRuntime;
class EsRuntime;
class FramesDocument;
class Url;

/// The kinds that DOM objects answer to `IsA`. Every DOM object is an Object; a class also answers its own kind and
/// those of the classes it derives from.
enum class DomKind : int {
  Object = 1024,
  NativeFunction = 1026,
  Node = 1027,
  NamedNodeMap = 1029,
  Element = 1030,
  HtmlElement = 1031,
  Attr = 1032,
  CharacterData = 1033,
  Text = 1034,
  Comment = 1035,
  CdataSection = 1036,
  Document = 1037,
  XmlDocument = 1038,
  PendingDocument = 1039,
  HtmlDocument = 1040,
  DocumentFragment = 1041,
  DocumentType = 1042,
  ProcessingInstruction = 1043,
  DomImplementation = 1044,
  DomConfiguration = 1045,
  DomStringList = 1046,
  Entity = 1047,
  Notation = 1048,
  HtmlDomImplementation = 1049,
  HtmlCollection = 1050,
  HtmlOptionsCollection = 1051,
  HtmlFormElement = 1052,
  HtmlSelectElement = 1053,
  HtmlInputElement = 1054,
  HtmlOptionElement = 1055,
  HtmlTableElement = 1056,
  HtmlTableRowElement = 1057,
  HtmlTableSectionElement = 1058,
  Event = 1059,
  UiEvent = 1060,
  MouseEvent = 1061,
  KeyEvent = 1062,
  MutationEvent = 1063,
  RepetitionEvent = 1065,
  UserJsEvent = 1067,
  CrossDocumentMessageEvent = 1068,
  TimeEvent = 1069,
  NodeIterator = 1070,
  TreeWalker = 1071,
  Range = 1072,
  StyleSheet = 1073,
  CssMediaRule = 1074,
  CssRule = 1075,
  CssRuleList = 1076,
  CssStyleSheet = 1077,
  CssStyleDeclaration = 1078,
  StyleSheetList = 1079,
  MediaList = 1080,
  LsParser = 1081,
  DomParser = 1082,
  LsSerializer = 1083,
  XmlSerializer = 1084,
  Window = 1085,
  PendingWindow = 1086,
  History = 1087,
  Location = 1088,
  Navigator = 1089,
  BrowserObject = 1090,
  PluginArray = 1091,
  HttpRequest = 1096,
  XmlHttpRequest = 1097,
  HttpInputStream = 1098,
  HttpOutputStream = 1099,
  XPathEvaluator = 1100,
  XPathExpression = 1101,
  XPathNsResolver = 1102,
  XPathResult = 1103,
  StaticNodeList = 1104,
  XPathNamespace = 1105,
  HtmlCanvasElement = 1110,
  CanvasRenderingContext2d = 1111,
  CanvasRenderingContext2dGame = 1112,
  CanvasGradient = 1114,
  CanvasPattern = 1115,
  ImageData = 1116,
  CanvasPixelArray = 1117,
  SvgDocument = 1120,
  SvgValue = 1121,
  SvgElement = 1124,
  /// Stands for a node but is no DOM object to the native code that asks: it answers only its own kind.
  NodeLike = 1126,
  TextRange = 1147,
  XsltProcessor = 1148,
  MagicFunction = 1149,
  MagicVariable = 1150,
  DocumentSelection = 1151,
  Selection = 1152,
  FormsList = 1153,
  WebFeeds = 1154,
  FeedList = 1155,
  Feed = 1156,
  FeedEntryList = 1157,
  FeedEntry = 1158,
  FeedContent = 1159,
  TextRectangleList = 1182,
  WebUi = 1183,
  JsPlugin = 4096,
  JsPluginElement = 4097,
};

/// The private slots in which DOM objects keep their companion objects. Each object numbers its own, so two names
/// may share a number where no object has both.
enum class DomPrivateSlot : int {
  All = 0,
  Anchors = 1,
  PendingDocument = 1,
  FeedTitle = 1,
  Applets = 2,
  PendingLocation = 2,
  FeedContent = 2,
  Areas = 3,
  Attributes = 4,
  Options = 5,
  Cells = 7,
  ChildNodes = 8,
  Children = 9,
  CssRules = 12,
  CurrentStyle = 14,
  NewDocument = 17,
  DocumentNamedElements = 18,
  FormElements = 21,
  Embeds = 22,
  Entities = 23,
  FeedEntryList = 24,
  Feeds = 25,
  Forms = 29,
  FormsList = 29,
  History = 31,
  Images = 32,
  Input = 33,
  InternalValues = 34,
  Frames = 36,
  Labels = 36,
  Links = 37,
  Location = 38,
  MediaList = 40,
  MimeTypes = 41,
  WindowNamedElements = 44,
  Navigator = 45,
  Notations = 47,
  BrowserObject = 48,
  Output = 50,
  ParameterNames = 52,
  ParameterValues = 53,
  Plugins = 58,
  PluginArray = 58,
  Rows = 64,
  Screen = 65,
  Scripts = 66,
  Selection = 69,
  StyleSheet = 70,
  Style = 71,
  StyleSheets = 72,
  StyleSheetOwners = 73,
  FeedList = 74,
  TemplateElements = 78,
  TBodies = 79,
  Validity = 80,
  SelectedOptions = 81,
  WebUi = 81,
  NamespaceNodes = 82,  ///< The newest XPathNamespace node of an element; each holds the one made before it.
  /// Objects that the window keeps alive for others are stored from here on.
  FirstKeepAlive = 1024,
  CanvasContext = 1110,
  CanvasGameContext = 1112,
  PluginScriptable = 65533,
  PluginHolder = 65534,
  GlobalObject = 65536,
  RuntimeReaper = 65537,
  FirstPrototype = 65548,
};

/// The calling runtime of an access: null when the script that makes it has no DOM runtime.
DomRuntime* DomCallerOf(const EsHostAccess& access);
DomRuntime* DomCallerOf(EsHostRuntime* runtime);
/// The engine's atom of the name, when the engine asks for exactly that text.
EsAtom* DomEngineNameOf(WideView name, const EsHostAccess& access);

/// One call of a native method. A method that must wait for a load, a dialog or another thread leaves an object
/// that records how far it got with `Suspend` and returns what that gives; when the script is resumed the method
/// is called again with no arguments, `Count()` -1, and that object as `RestartState()`.
class DomCall {
 public:
  /// `access_checked` tells that the caller's access to `this_object` has been checked for this call.
  DomCall(DomObject* this_object, const EsHostCall& call, bool access_checked = false);

  /// The DOM object that `this` stands for; null when it is none.
  DomObject* This() const { return this_object_; }
  /// Whether the method's own entry has let the caller at This(), so that the method need not ask again.
  bool ThisAccessChecked() const { return access_checked_; }
  EsObject& ThisEngineObject() const { return call_.this_object; }
  DomRuntime* Caller() const { return caller_; }
  EsHostRuntime* EngineCaller() const { return call_.caller; }
  /// The call as the engine made it, for a native that hands it on to another object's native.
  const EsHostCall& host_call() const { return call_; }

  /// -1 when this is the call made again after a suspension.
  int Count() const { return IsRestart() ? -1 : static_cast<int>(call_.arguments.size()); }
  bool IsRestart() const { return call_.restart != nullptr; }
  std::span<const EsExportedValue> Arguments() const { return call_.arguments; }
  /// Undefined beyond the last argument.
  const EsExportedValue& Argument(size_t index) const;
  /// A number argument as an integer, its fraction cut off and saturated at the type's range, NaN as 0; `missing`
  /// when the argument is absent or no number.
  template <std::integral T>
  T IntegerArgument(size_t index, T missing = 0) const {
    const double* number = std::get_if<double>(&Argument(index));
    return number ? SaturateCast<T>(*number) : missing;
  }

  /// The object that the suspended call left; null on a first call, and when it is no host object of type T.
  template <class T>
  T* RestartState() const {
    EsHostObject* state = RestartHost();
    return state ? dynamic_cast<T*>(state) : nullptr;
  }
  EsObject* RestartObject() const;

  /// Leaves `state` for the call made again, and gives the answer that asks for it.
  static EsCallResult Suspend(EsExportedValue& result, EsObject& state);

 private:
  EsHostObject* RestartHost() const;

  DomObject* this_object_;
  const EsHostCall& call_;
  DomRuntime* caller_;
  bool access_checked_;
};

// DOM code computes in one result space and converts where an operation answers in another.
EsPutResult DomCallToPutResult(EsCallResult result);

/// The base of every DOM host object. Its classes answer their properties by atom; names outside the table are
/// never host properties, so reads fall through to the engine's own properties and writes are stored there.
class DomObject : public EsHostObject {
 public:
  ~DomObject() override = default;

  /// The number by which the script engine's host objects tell a DOM object from the others.
  static constexpr int kEngineKind = 1024;
  bool IsA(int kind) const final { return kind == kEngineKind; }
  virtual bool IsA(DomKind kind) const { return kind == DomKind::Object; }
  bool Is(DomKind kind) const { return IsA(kind); }
  /// The DOM object behind an engine object, following proxies; null when there is none.
  static DomObject* FromEngineObject(EsObject* object);

  // The engine's entries, which look the name up and go to the atom operations below.
  /// A found property is refused, as a security error, when `CheckPropertyAccess` refuses the caller; so is a
  /// suspension, whose restart is checked again when it is resumed.
  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) override;
  /// A foreign caller reaches `PutByAtom` only where the object lacks the property or the check allows the write.
  EsPutResult PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) override;
  /// The names of the atoms that `GetByAtom` answers, in atom order.
  std::vector<WideString> GetPropertyNames(EsHostRuntime& caller) override;
  bool CanAccess(EsHostRuntime& caller) override;

  /// Whether `GetName` may find the name: what `GetName` reads is an internal value or an atom. A class whose
  /// `GetName` answers further names asks for those in its own answer; one that keeps the default answers every name.
  bool MayFindAtomOrInternalValue(EsAtom& name);

  /// Whether `caller` may read (no value) or write `value` to the property; by default the origin check. A caller of
  /// the object's own runtime may always, and reads do not ask for it.
  virtual bool CheckPropertyAccess(DomAtom atom, const EsExportedValue* value, DomRuntime* caller);
  /// Where DOM classes implement their properties. A null value only asks whether the property exists.
  virtual EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access);
  /// `access.restart` holds what the suspended read left.
  virtual EsGetResult GetByAtomRestart(DomAtom atom, EsExportedValue* value, const EsHostAccess& access);
  virtual EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access);
  virtual EsPutResult PutByAtomRestart(DomAtom atom, EsExportedValue& value, const EsHostAccess& access);
  /// Appends the names for a for-in loop. STATUS_NO_MEMORY ends the enumeration.
  virtual Status EnumerateAtoms(std::vector<WideString>& names, EsHostRuntime& caller);
  /// Moves the object to another runtime, as when a node is adopted into a document of another frame.
  virtual Status SetRuntime(DomRuntime& runtime);

  DomRuntime* GetDomRuntime() const;
  DomEnvironment* GetEnvironment() const;
  FramesDocument* GetFramesDocument() const;

  // Origin checks between runtimes and addresses.
  static bool CheckRuntimes(DomRuntime* object_runtime, DomRuntime* caller);
  static bool CheckRuntimeAccess(const DomObject& object, DomRuntime* caller);
  static bool CheckRuntimeAndUrl(const Url& target, DomRuntime* caller);

  /// A canonical array index ("0", "1", ... up to 4294967294) goes to GetIndex, anything else to GetName. A missing
  /// property gives null.
  static EsCallResult GetNamedOrIndexed(EsHostObject& object, WideView name, EsExportedValue& value,
                                        const EsHostAccess& access);
  /// For a getter that answers what a private slot holds: Found with it, NotFound when the slot is empty.
  EsGetResult GetPrivateAsGetResult(DomPrivateSlot slot, EsExportedValue* value) const;
  /// Gives the DOM object in a private slot this object's runtime.
  Status MovePrivateToRuntime(DomPrivateSlot slot);

  // The private slots by their names; the engine's numbered slots stay for the slots that an object counts out.
  using EsHostObject::DeletePrivate;
  using EsHostObject::GetPrivate;
  using EsHostObject::GetPrivateObject;
  using EsHostObject::PutPrivate;
  std::optional<EsExportedValue> GetPrivate(DomPrivateSlot slot) const {
    return EsHostObject::GetPrivate(static_cast<int>(slot));
  }
  EsObject* GetPrivateObject(DomPrivateSlot slot) const {
    return EsHostObject::GetPrivateObject(static_cast<int>(slot));
  }
  void PutPrivate(DomPrivateSlot slot, const EsExportedValue& value) {
    EsHostObject::PutPrivate(static_cast<int>(slot), value);
  }
  void DeletePrivate(DomPrivateSlot slot) { EsHostObject::DeletePrivate(static_cast<int>(slot)); }

  /// A buffer for a string result, which the engine copies at once; valid until the next use.
  static WideString& GetScratchBuffer();

  // The "on..." properties of event targets.
  /// Where the object keeps its listeners; null when it is no event target.
  virtual DomEventTarget* GetEventTarget() { return nullptr; }
  virtual Status CreateEventTarget() { return STATUS_ERROR; }
  /// NotFound for a name that is no "on" and a known event name.
  EsGetResult GetEventHandlerProperty(WideView name, EsExportedValue* value, DomRuntime* caller);
  /// Only for names that start with "on".
  EsPutResult PutEventHandlerProperty(WideView name, EsExportedValue& value, DomRuntime* caller);

  // Exceptions, made in this object's runtime and left in `value`; each answers in its own result space.
  EsGetResult GetThrowDomException(DomExceptionCode code, EsExportedValue* value) const;
  EsGetResult GetThrowXPathException(XPathExceptionCode code, EsExportedValue* value) const;
  EsPutResult PutThrowDomException(DomExceptionCode code, EsExportedValue& value) const;
  EsCallResult CallThrowDomException(DomExceptionCode code, EsExportedValue& value) const;
  EsCallResult CallThrowEventException(EventExceptionCode code, EsExportedValue& value) const;
  EsCallResult CallThrowXPathException(XPathExceptionCode code, EsExportedValue& value,
                                       std::optional<WideView> detail = {}) const;
  EsCallResult CallThrowSvgException(SvgExceptionCode code, EsExportedValue& value) const;
  EsCallResult CallThrowInternalException(InternalExceptionIndex index, EsExportedValue& value,
                                          std::optional<WideView> detail = {}) const;
  EsCallResult CallThrowException(std::string_view class_name, std::optional<WideView> message, int code,
                                  EsExportedValue& value) const;

  /// The names whose global variables the object takes over before a program runs, as the window does.
  virtual std::span<const WideView> GetWatchedGlobalNames() const { return {}; }

  // Binding to a runtime, which makes the engine object that owns the object from then on. Each gives null, having
  // deleted the object, when memory runs out.
  /// With Object.prototype and class name "Object".
  template <class T>
  static T* BindPlain(std::unique_ptr<T> object, DomRuntime& runtime) {
    T* bound = object.get();
    return IsOk(BindHost(std::move(object), runtime, nullptr, {}, false)) ? bound : nullptr;
  }
  /// A null prototype counts as a failure. The class name must outlive the object.
  template <class T>
  static T* Bind(std::unique_ptr<T> object, DomRuntime& runtime, EsObject* prototype, std::string_view class_name) {
    T* bound = object.get();
    return prototype && IsOk(BindHost(std::move(object), runtime, prototype, class_name, false)) ? bound : nullptr;
  }
  /// As a native function object with Function.prototype.
  template <class T>
  static T* BindFunction(std::unique_ptr<T> object, DomRuntime& runtime, std::string_view signature = {}) {
    T* bound = object.get();
    return IsOk(BindHost(std::move(object), runtime, nullptr, signature, true)) ? bound : nullptr;
  }
  // The same, raising the failure.
  template <class T>
  static T& BindOrRaise(std::unique_ptr<T> object, DomRuntime& runtime, EsObject* prototype,
                        std::string_view class_name) {
    T* bound = Bind(std::move(object), runtime, prototype, class_name);
    if (!bound) RaiseOutOfMemory();
    return *bound;
  }
  template <class T>
  static T& BindFunctionOrRaise(std::unique_ptr<T> object, DomRuntime& runtime, std::string_view signature = {}) {
    T* bound = BindFunction(std::move(object), runtime, signature);
    if (!bound) RaiseOutOfMemory();
    return *bound;
  }

 protected:
  DomObject() = default;

 private:
  /// A function when `as_function`, with `name_or_signature` as its signature; else an object of that class.
  static Status BindHost(std::unique_ptr<DomObject> object, DomRuntime& runtime, EsObject* prototype,
                         std::string_view name_or_signature, bool as_function);
};

/// What refreshes the target of a forwarding object, such as the window currently shown in a frame.
class DomProxyResolver {
 public:
  virtual ~DomProxyResolver() = default;
  /// Sets the target; the one it is given may be null. STATUS_NO_MEMORY is passed on; any other failure leaves the
  /// proxy without a target.
  virtual Status Resolve(DomObject*& target) = 0;
  /// Drops what the resolver kept of its last answer; a collection has the proxies forget theirs.
  virtual void Forget() {}
  /// The target that Resolve would give now without any work; null when it would have to work it out.
  virtual DomObject* Kept() const { return nullptr; }

  /// A resolver may keep its answer while this count stays as it was, beside what it checks itself. The count moves
  /// whenever a script environment ends or its document object changes. Which elements a document's names find
  /// changes then too, so the reads that passed a document by are forgotten as well.
  static uint64_t Generation() { return generation_; }
  static void TargetsChanged() {
    ++generation_;
    EsHostObject::AnswersChanged();
  }

 private:
  static inline uint64_t generation_ = 0;
};

/// Forwards every access to its target; it checks nothing itself, since the target does. A proxy with a resolver
/// does not keep its target alive, and forgets it at each collection: a window that a frame no longer shows must
/// not keep its runtime alive through the frame's proxy.
class DomProxyObject : public DomObject {
 public:
  DomProxyObject(DomObject* target, std::unique_ptr<DomProxyResolver> resolver);

  EsObject& GetTarget() override;
  void GCTrace(EsHeap& heap) override;
  bool CanAccess(EsHostRuntime&) override { return true; }

  /// Refreshes through the resolver, then gives the target.
  Status ResolveTarget(DomObject*& target);
  DomObject* GetTargetRaw() const { return target_; }
  /// The target that ResolveTarget would give now without any work; null when it would have to work it out.
  DomObject* KeptTarget() const { return resolver_ ? resolver_->Kept() : target_; }
  void SetTarget(DomObject* target) { target_ = target; }
  void SetResolver(std::unique_ptr<DomProxyResolver> resolver) { resolver_ = std::move(resolver); }

 private:
  DomObject* target_;
  std::unique_ptr<DomProxyResolver> resolver_;
};

}  // namespace torvi
