#include "dom/ls/dom_parser.h"

#include "dom/core/dom_exception.h"
#include "dom/dom_environment.h"
#include "dom/ls/ls_parser.h"
#include "dom/ls/ls_serializer.h"
#include "dom/nodes/dom_implementation.h"
#include "dom/nodes/node_values.h"

namespace torvi {
namespace {

/// What a text that did not parse becomes.
constexpr std::u16string_view kParserErrorText =
    u"<parsererror xmlns=\"urn:x-torvi9:parsererror\">Error<sourcetext>Unknown source</sourcetext></parsererror>";

/// A constructor that makes a new object whether it is called with new or not.
template <class T>
class DomMakerConstructor final : public DomObject {
 public:
  DomMakerConstructor(DomEnvironment& environment, DomPrototype prototype)
      : environment_(environment), prototype_(prototype) {}

  EsCallResult Call(const EsHostCall& call, EsExportedValue& result) override { return Construct(call, result); }
  EsCallResult Construct(const EsHostCall&, EsExportedValue& result) override {
    T* made = T::Make(environment_);
    if (!made) return EsCallResult::NoMemory;
    result = made->GetEngineObject();
    return EsCallResult::Value;
  }
  void Initialize(EsHostRuntime& runtime) override {
    if (EsObject* prototype = DomRuntime::From(&runtime)->GetPrototype(prototype_))
      DomAddConstant(*this, "prototype", prototype, kEsConstant);
  }

 private:
  DomEnvironment& environment_;
  DomPrototype prototype_;
};

constexpr DomMethod kParserMethods[] = {{DomDOMParser::parseFromString, "parseFromString", "-s-"}};
constexpr DomMethod kSerializerMethods[] = {{DomXMLSerializer::serializeToString, "serializeToString", "-"}};

}  // namespace

DomDOMParser* DomDOMParser::Make(DomEnvironment& environment) {
  DomRuntime& runtime = environment.GetRuntime();
  return Bind(std::unique_ptr<DomDOMParser>(new DomDOMParser(environment)), runtime,
              runtime.GetPrototype(DomPrototype::DomParser), "DOMParser");
}

DomXMLSerializer* DomXMLSerializer::Make(DomEnvironment& environment) {
  DomRuntime& runtime = environment.GetRuntime();
  return Bind(std::unique_ptr<DomXMLSerializer>(new DomXMLSerializer(environment)), runtime,
              runtime.GetPrototype(DomPrototype::XmlSerializer), "XMLSerializer");
}

EsCallResult DomDOMParser::parseFromString(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  auto& self = static_cast<DomDOMParser&>(*call.This());
  if (call.Count() < 2 || !AsString(call.Argument(0)))
    return self.CallThrowInternalException(InternalExceptionIndex::WrongArguments, result);
  const Url& url = self.environment_.GetOriginUrl();
  DomXMLDocument* document = nullptr;
  Status status = LSParseDocument(self.environment_, *AsString(call.Argument(0)), url, document);
  if (status == STATUS_NO_MEMORY) return EsCallResult::NoMemory;
  if (IsError(status)) status = LSParseDocument(self.environment_, kParserErrorText, url, document);
  if (status == STATUS_NO_MEMORY) return EsCallResult::NoMemory;
  if (IsError(status) || !document) {
    result = std::monostate();
    return EsCallResult::Value;
  }
  result = document->GetEngineObject();
  return EsCallResult::Value;
}

EsCallResult DomXMLSerializer::serializeToString(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  if (auto done = DomCheckArguments(call, "o", result)) return *done;
  auto& self = static_cast<DomXMLSerializer&>(*call.This());
  DomObject* node = DomObject::FromEngineObject(AsObject(call.Argument(0)));
  if (!node || !node->Is(DomKind::Node))
    return self.CallThrowInternalException(InternalExceptionIndex::WrongArguments, result);
  if (!DomObject::CheckRuntimeAccess(*node, call.Caller())) return EsCallResult::Error;
  DomLSSerializer* serializer = DomLSSerializer::Make(self.environment_);
  if (!serializer) return EsCallResult::NoMemory;
  WideString text;
  const Status status = serializer->Serialize(static_cast<DomNode&>(*node), std::nullopt, text);
  if (RanOutOfMemory(status)) return EsCallResult::NoMemory;
  result = std::move(text);
  return EsCallResult::Value;
}

void DomInstallParserConstructors(DomObject& window, DomEnvironment& environment) {
  DomAddFunctionObject(window, "DOMParser",
                       std::make_unique<DomMakerConstructor<DomDOMParser>>(environment, DomPrototype::DomParser),
                       "DOMParser", "", false);
  DomAddFunctionObject(
      window, "XMLSerializer",
      std::make_unique<DomMakerConstructor<DomXMLSerializer>>(environment, DomPrototype::XmlSerializer),
      "XMLSerializer", "", false);
}

DomPrototypeMethods DomDOMParserPrototypeMethods(DomPrototype prototype) {
  if (prototype == DomPrototype::DomParser) return {.methods = kParserMethods};
  return {.methods = kSerializerMethods};
}

}  // namespace torvi
