// document.implementation, and the two kinds of document that are not HTML.
#pragma once

#include "dom/core/dom_native.h"
#include "dom/nodes/dom_document.h"

namespace torvi {

class DomDOMImplementation final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::DomImplementation;
  static constexpr DomKind kHtmlKind = DomKind::HtmlDomImplementation;

  static Status Make(DomRuntime& runtime, DomDOMImplementation*& implementation);
  /// The variant that HTML documents have.
  static Status MakeHtml(DomRuntime& runtime, DomDOMImplementation*& implementation);

  bool IsA(DomKind kind) const override;
  void Initialize(EsHostRuntime& runtime) override;

  /// Whether the feature, in the version or in any when none is given, is supported.
  static bool HasFeature(WideView feature, std::optional<WideView> version);

  static EsCallResult hasFeature(const DomCall& call, EsExportedValue& result, DomNode::FeatureQuery query);
  static EsCallResult createDocument(const DomCall& call, EsExportedValue& result);
  static EsCallResult createDocumentType(const DomCall& call, EsExportedValue& result);
  static EsCallResult createHTMLDocument(const DomCall& call, EsExportedValue& result);
  /// createLSParser, createLSSerializer, createLSInput, createLSOutput and createHTTPRequest.
  enum class LoadAndSaveMaker { Parser, Serializer, Input, Output, HttpRequest };
  static EsCallResult createLoadAndSave(const DomCall& call, EsExportedValue& result, LoadAndSaveMaker maker);

 private:
  explicit DomDOMImplementation(bool html) : html_(html) {}

  bool html_;
};

class DomXMLDocument final : public DomDocument {
 public:
  static constexpr DomKind kKind = DomKind::XmlDocument;

  static Status Make(DomRuntime& runtime, DomDOMImplementation* implementation, bool make_root,
                     DomXMLDocument*& document);

  bool IsA(DomKind kind) const override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  /// Whether load() returns before the document is loaded.
  bool async() const { return async_; }

 private:
  explicit DomXMLDocument(DomDOMImplementation* implementation) : DomDocument(implementation, true) {}

  bool async_ = true;
};

class DomSVGDocument final : public DomDocument {
 public:
  static constexpr DomKind kKind = DomKind::SvgDocument;
  static Status Make(DomRuntime& runtime, DomDOMImplementation* implementation, DomSVGDocument*& document);
  bool IsA(DomKind kind) const override;

 private:
  explicit DomSVGDocument(DomDOMImplementation* implementation) : DomDocument(implementation, true) {}
};

}  // namespace torvi
