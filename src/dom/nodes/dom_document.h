// The Document object of every document that scripts reach, and the small DocumentFragment.
#pragma once

#include <memory>

#include "dom/core/dom_runtime.h"
#include "dom/nodes/dom_node.h"
#include "url/url.h"
#include "xml/names/xml_characters.h"
#include "xml/names/xml_namespace_table.h"
#include "xml/xml_document_info.h"

namespace torvi {

/// How a new, empty document object is made.
struct DomDocumentOptions {
  bool make_root = false;  ///< It gets an empty root element of its own.
  bool xml = false;        ///< Of XML content, such as XHTML.
};

class DocumentParts;
class DomAttr;
class DomCDATASection;
class DomComment;
class DomDOMImplementation;
class DomDocumentFragment;
class DomElement;
class DomEvent;
class DomHTMLCollection;
class DomProcessingInstruction;
class DomText;
class LogicalDocument;
struct AdoptProgress;
struct XmlDocumentInfo;

/// A qualified name that an NS maker took: its namespace, none for null, and its parts.
struct DomQualifiedName {
  std::optional<WideString> uri;
  WideString prefix;
  WideString local_name;
};

class DomDocument : public DomNode {
 public:
  static constexpr DomKind kKind = DomKind::Document;

  ~DomDocument() override;

  /// A "Document".
  static Status Make(DomRuntime& runtime, DomDOMImplementation* implementation, DomDocumentOptions options,
                     DomDocument*& document);
  /// The object of a document that is shown, over its tree: an HTML document for HTML content and for XML served as
  /// XHTML, else an SVG document for an SVG tree and an XML document for any other; each with an implementation of
  /// its own.
  static Status MakeForLogicalDocument(DomRuntime& runtime, LogicalDocument& logical, DomDocument*& document);

  bool IsA(DomKind kind) const override;
  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) override;
  bool AllowOverride(WideView name) override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void Trace(EsHeap& heap, bool from_tree) override;

  /// The element whose children are the document's children. Null before one is set.
  HtmlElement* GetRootElement() const { return root_element_; }
  /// Takes `element`, or a new empty one when null, as the root; the previous one is let go, not freed.
  Status SetRootElement(HtmlElement* element);
  void ClearRootElement();
  /// The element child of the root, if any.
  HtmlElement* GetDocumentElement() const;
  Status GetDoctype(DomNode*& doctype);
  bool IsEnvironmentDocument() const;
  /// The logical document behind the environment's own document; null for any other.
  LogicalDocument* GetEnvironmentLogicalDocument() const;
  /// The parts of the shown document when this is its document object: its view, selection and layout. Null for any
  /// other, such as one that a script made.
  DocumentParts* GetEnvironmentParts() const;
  Url GetUrl() const;
  WideString GetReferrer() const;
  WideString GetLastModified() const;
  void SetUrl(const Url& url) { url_ = url; }
  bool IsXml() const { return xml_; }
  /// The namespace of elements that createElement makes.
  NamespaceIndex DefaultNamespaceIndex() const;
  DomDOMImplementation* GetImplementation() const { return implementation_; }
  const XmlDocumentInfo* GetXmlDocumentInfo() const { return xml_info_.get(); }
  /// Records the DOCTYPE of the tree, else what the shown document's parse gave.
  Status EnsureXmlDocumentInfo();
  Status SetXmlDocumentInfo(const XmlDocumentInfo& info);
  /// Refreshes what the document knows of its DOCTYPE after one was inserted.
  void DoctypeChanged();

  // The methods of the Document prototype. Names are checked by the XML version of the document.
  DomResult<DomNode*> createElement(WideView name);
  DomResult<DomNode*> createElementNS(std::optional<WideView> uri, WideView name);
  DomResult<DomAttr*> createAttribute(WideView name);
  DomResult<DomAttr*> createAttributeNS(std::optional<WideView> uri, WideView name);
  DomResult<DomText*> createTextNode(WideView data);
  DomResult<DomComment*> createComment(WideView data);
  DomResult<DomCDATASection*> createCDATASection(WideView data);
  DomResult<DomProcessingInstruction*> createProcessingInstruction(WideView target, WideView data);
  DomResult<DomDocumentFragment*> createDocumentFragment();
  DomResult<DomEvent*> createEvent(WideView type);
  DomResult<DomNode*> getElementById(WideView id);
  /// The element that getElementById finds.
  HtmlElement* FindElementById(WideView id);
  /// Searches from the document's root node, the root included.
  DomResult<DomHTMLCollection*> getElementsByTagName(WideView name);
  DomResult<DomHTMLCollection*> getElementsByTagNameNS(std::optional<WideView> uri, WideView name);
  DomResult<DomHTMLCollection*> getElementsByClassName(WideView names);
  /// A copy of a node of any document; the caller must reach both documents.
  DomResult<DomNode*> importNode(const DomCall& call, DomNode& source, bool deep);
  DomResult<DomNode*> adoptNode(const DomCall& call, DomNode& node);
  static DomResult<DomNode*> ResumeAdoptNode(const DomCall& call, DomRestartOf<AdoptProgress>& state);

  /// Moves a node into this document, out of its parent first. May suspend like removeChild.
  EsCallResult Adopt(DomNode& node, const DomCall& call, EsExportedValue& result, DomRestartState* resume);

 protected:
  DomDocument(DomDOMImplementation* implementation, bool xml);

 private:
  /// The version of XML by whose rules the document checks names.
  DomResult<XmlVersion> NameVersion();
  /// The checks of an NS maker's namespace and qualified name, and the name's parts.
  DomResult<DomQualifiedName> CheckQualifiedName(std::optional<WideView> uri, WideView name);
  DomResult<DomNode*> MakeElement(WideView local_name, NamespaceIndex ns);
  DomResult<DomHTMLCollection*> TagNameCollection(std::optional<WideView> ns, WideView name, bool namespace_form);

 protected:
  /// For the derived documents: binds and finishes what Make does.
  static Status Finish(std::unique_ptr<DomDocument> made, DomRuntime& runtime, DomPrototype prototype,
                       std::string_view class_name, bool make_root, DomDocument*& document);
  void ForgetElement(HtmlElement& element) override;

 private:
  Url url_;
  HtmlElement* root_element_ = nullptr;
  bool owns_root_ = false;
  bool xml_;
  std::unique_ptr<XmlDocumentInfo> xml_info_;
  DomDOMImplementation* implementation_;
};

class DomDocumentFragment final : public DomNode {
 public:
  /// With a null container the fragment gets an empty one. The owner document is `owner`'s.
  static Status Make(DomNode& owner, std::unique_ptr<HtmlElement> container, DomDocumentFragment*& fragment);
  ~DomDocumentFragment() override;

  bool IsA(DomKind kind) const override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  Status SetRuntime(DomRuntime& runtime) override;

  HtmlElement* GetContainer() const { return container_; }
  /// Frees the old container and takes this one.
  void ReplaceContainer(std::unique_ptr<HtmlElement> container);

 private:
  explicit DomDocumentFragment(DomDocument* owner) : DomNode(DomNodeType::DocumentFragment, owner) {}
  void ForgetElement(HtmlElement& element) override;

  HtmlElement* container_ = nullptr;
};

}  // namespace torvi
