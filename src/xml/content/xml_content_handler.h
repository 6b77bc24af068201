#pragma once

#include <vector>

#include "foundation/status.h"
#include "xml/names/xml_characters.h"
#include "xml/names/xml_namespace_declaration.h"
#include "xml/xml_token.h"

namespace torvi {

class Url;

/// Receives XML as events, from a parser through XmlContentAdapter or from a tree through XmlTreeFeeder.
/// An event that returns an error ends the stream.
class XmlContentHandler {
 public:
  enum class TextKind { Text, Whitespace, Cdata };
  enum class Flow { Continue, Pause, Stop };

  virtual ~XmlContentHandler() = default;

  virtual Status StartEntity(const Url&, const XmlDocumentInfo&, bool /*nested*/) { return STATUS_OK; }
  /// With `skip` set, nothing more is heard of the element until its EndElement.
  virtual Status StartElement(const XmlNameRef&, bool /*fragment_root*/, bool& /*skip*/) { return STATUS_OK; }
  virtual Status Attribute(const XmlTokenAttribute&) { return STATUS_OK; }
  virtual Status StartElementDone() { return STATUS_OK; }
  virtual Status Text(TextKind, WideView) { return STATUS_OK; }
  virtual Status ProcessingInstruction(WideView /*target*/, WideView /*data*/) { return STATUS_OK; }
  virtual Status EndElement(Flow&) { return STATUS_OK; }
  virtual Status EndEntity() { return STATUS_OK; }
  virtual void ParsingFailed() {}

  /// Follows Flow::Pause.
  virtual void SetResume(XmlParserResume& resume) { resume_ = &resume; }
  /// Precedes each event.
  void SetLocation(const XmlRange& location) { location_ = location; }

 protected:
  XmlParserResume* GetResume() const { return resume_; }
  const XmlRange& GetLocation() const { return location_; }

  // A handler that wants the queries below calls these from the matching events.
  void PushEntityScope(const Url& base_url, const XmlDocumentInfo& info, bool nested);
  void PopEntityScope();
  void StartElementScope();
  /// STATUS_ERROR for an invalid namespace declaration.
  Status HandleScopeAttribute(const XmlTokenAttribute& attribute);
  void EndElementScope();

  XmlVersion CurrentXmlVersion() const { return Current().version; }
  const XmlNamespaceChain& CurrentNamespaceDeclarations() const { return Current().namespaces; }
  bool XmlSpacePreserve(bool by_default = false) const { return Current().preserve_space.value_or(by_default); }
  const std::optional<WideString>& XmlLang() const { return Current().language; }
  Url BaseUrl() const;

 private:
  /// All that is in force inside one entity or element.
  struct Scope {
    bool starts_entity = false;
    XmlVersion version = XmlVersion::Xml10;
    XmlNamespaceChain namespaces;
    std::optional<bool> preserve_space;
    std::optional<WideString> language;
    WideString base_url;
  };

  const Scope& Current() const { return scopes_.back(); }

  std::vector<Scope> scopes_{Scope{.starts_entity = true}};
  XmlParserResume* resume_ = nullptr;
  XmlRange location_;
};

/// Turns a parser's tokens into the events of an XmlContentHandler.
class XmlContentAdapter final : public XmlTokenHandler {
 public:
  /// The fragment root is the element with that ID, or without one the first element.
  explicit XmlContentAdapter(XmlContentHandler& handler, WideView fragment_id = {})
      : handler_(handler), fragment_id_(fragment_id) {}

  XmlTokenResult HandleToken(const XmlToken& token) override;
  void ParsingStopped(XmlParser& parser) override;
  void ParsingPaused(XmlParserResume& resume) override { handler_.SetResume(resume); }

 private:
  Status Deliver(const XmlToken& token, XmlContentHandler::Flow& flow);
  Status FollowEntities(const XmlParser& parser);
  Status StartElement(const XmlToken& token);
  bool IsFragmentRoot(const XmlToken& token) const;

  XmlContentHandler& handler_;
  WideString fragment_id_;
  std::vector<WideString> open_entities_;  ///< Their addresses.
  int skip_depth_ = 0;
  bool fragment_root_found_ = false;
  bool stopped_ = false;
};

}  // namespace torvi
