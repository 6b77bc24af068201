// document.implementation, and the two kinds of document that are not HTML.
#pragma once

#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"
#include "dom/nodes/dom_document.h"

namespace torvi {

class DomDocumentType;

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

  // The methods of DOMImplementation. getFeature answers the implementation itself or null.
  DomResult<bool> hasFeature(WideView feature, std::optional<WideView> version);
  DomResult<DomDOMImplementation*> getFeature(WideView feature, std::optional<WideView> version);
  /// An XML document with the doctype and a root element of the name, when one is given.
  DomResult<DomDocument*> createDocument(const DomCall& call, std::optional<WideView> uri, std::optional<WideView> name,
                                         DomDocumentType* doctype);
  static DomResult<DomDocument*> ResumeCreateDocument(const DomCall& call, DomRestartOf<InsertBeforeProgress>& state);
  DomResult<DomDocumentType*> createDocumentType(WideView name, WideView public_id, WideView system_id);
  /// Only the implementation of HTML documents has it.
  DomResult<DomDocument*> createHTMLDocument(const DomCall& call, WideView title);
  DomResult<EsObject*> createLSParser(double mode, const EsExportedValue& schema);
  DomResult<EsObject*> createLSSerializer();
  DomResult<EsObject*> createLSInput();
  DomResult<EsObject*> createLSOutput();
  DomResult<EsObject*> createHTTPRequest(WideView uri, WideView method);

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
