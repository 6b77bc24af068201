/*
 * Gives a window the DOMParser and XMLSerializer constructors and does their work by handing it to
 * the load-and-save parser and serializer. Both constructors come from one template, which calls
 * the type's Make with the window's environment; the made object keeps that environment and uses
 * it in its later calls.
 */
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
  // The prototype given here should be the one that T::Make binds its objects to, since Initialize
  // publishes it to scripts as the constructor's own.
  DomMakerConstructor(DomEnvironment& environment, DomPrototype prototype)
      : environment_(environment), prototype_(prototype) {}

  EsCallResult Call(const EsHostCall& call, EsExportedValue& result) override { return Construct(call, result); }
  EsCallResult Construct(const EsHostCall&, EsExportedValue& result) override {
    T* made = T::Make(environment_);
    if (!made) return EsCallResult::NoMemory;
    result = made->GetEngineObject();
    return EsCallResult::Value;
  }
  // With the shared prototype object as a constant property, instanceof recognises the objects
  // made, and methods that a script adds to it reach them all.
  void Initialize(EsHostRuntime& runtime) override {
    if (EsObject* prototype = DomRuntime::From(&runtime)->GetPrototype(prototype_))
      DomAddConstant(*this, "prototype", prototype, kEsConstant);
  }

 private:
  DomEnvironment& environment_;
  DomPrototype prototype_;
};

constexpr DomMethod kParserMethods[] = {DomBind<&DomDOMParser::parseFromString, "-s-", "sS">("parseFromString")};
constexpr DomMethod kSerializerMethods[] = {
    DomBind<&DomXMLSerializer::serializeToString, "-", "o">("serializeToString")};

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

// The content type is accepted but has no effect. The document gets the environment's own address,
// whatever the text's source.
DomResult<EsExportedValue> DomDOMParser::parseFromString(WideView text, std::optional<WideView>) {
  const Url& url = environment_.GetOriginUrl();
  DomXMLDocument* document = nullptr;
  Status status = LSParseDocument(environment_, text, url, document);
  // Lack of memory is reported before the fallback, so that it isn't mistaken for a malformed
  // text. Any other error leads to a second parse, of the fixed error text, which can itself run
  // out of memory and is checked again.
  if (status == STATUS_NO_MEMORY) return DomFailure::NoMemory();
  if (IsError(status)) status = LSParseDocument(environment_, kParserErrorText, url, document);
  if (status == STATUS_NO_MEMORY) return DomFailure::NoMemory();
  // Reached without a document only if the error text failed too or a parse succeeded without
  // giving one; the script then gets an empty value, not an exception.
  if (IsError(status) || !document) return EsExportedValue();
  return EsExportedValue(document->GetEngineObject());
}

// The text that an LSSerializer's writeToString makes of the node, with its exceptions.
DomResult<WideString> DomXMLSerializer::serializeToString(const DomCall& call, EsObject& node) {
  // Each call makes a new serializer, so no settings carry over from one call to the next.
  DomLSSerializer* serializer = DomLSSerializer::Make(environment_);
  if (!serializer) return DomFailure::NoMemory();
  return serializer->writeToString(call, node);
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

// Any prototype other than DomParser gets the serializer's methods, so a further type needs its
// own branch here.
DomPrototypeMethods DomDOMParserPrototypeMethods(DomPrototype prototype) {
  if (prototype == DomPrototype::DomParser) return {.methods = kParserMethods};
  return {.methods = kSerializerMethods};
}

}  // namespace torvi
