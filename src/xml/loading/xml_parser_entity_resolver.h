#pragma once

#include <list>

#include "xml/loading/xml_url_loader.h"
#include "xml/tokenizer/xml_entity_expander.h"

namespace torvi {

/// Decides for each external entity of one parser whether it comes from a local file, from its URL, or not at all.
class XmlParserEntityResolver final : public XmlEntityResolver {
 public:
  explicit XmlParserEntityResolver(XmlParser& parser) : parser_(parser) {}

  XmlInputSource* OpenExternalEntity(const XmlExternalId& id, WideView base_url) override;
  /// Takes in what has arrived for the entities that are loading. One that fails is empty.
  void ReadArrivedData();

 private:
  struct Entity {
    XmlInputSource source;
    std::unique_ptr<XmlUrlLoader> loader;
  };

  bool LoadsExternalEntities() const;
  XmlInputSource* ReadFile(const Url& url, WideView path);
  XmlInputSource* StartLoading(const Url& url, bool listed);
  bool MayLoad(const Url& url, const Url& listed_url) const;

  XmlParser& parser_;
  std::list<Entity> entities_;
};

}  // namespace torvi
