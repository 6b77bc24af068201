/*
 * Finds the text of a parser's external entities, in a listed local file or by loading their URL.
 * OpenExternalEntity chooses and returns a source that entities_ owns, or null for no entity. A
 * local file fills its source at once, while a load fills it bit by bit: news from the loader
 * posts the parser's continuation, and ReadArrivedData moves the text across.
 */
#include "xml/loading/xml_parser_entity_resolver.h"

#include "prefs/collections/doc_prefs.h"
#include "text/files/text_file.h"
#include "url/url_api.h"
#include "xml/loading/xml_entity_file_list.h"
#include "xml/xml_continuation.h"
#include "xml/xml_known_doctypes.h"
#include "xml/xml_parser.h"

namespace torvi {

XmlInputSource* XmlParserEntityResolver::OpenExternalEntity(const XmlExternalId& id, WideView base_url) {
  const Url url = UrlApi::GetRelativeUrl(UrlApi::GetUrl(base_url), XmlDtdCanonicalSystemId(id));
  const XmlEntityFileList::Entry* listed = XmlEntityFileList::Get().Find(id.public_id.value_or(u""), url.UniName());
  const bool may_load = LoadsExternalEntities();
  // A listed file is used if its entry insists or if loading is off. Otherwise even a listed
  // entity is loaded, and a file that can't be read gives null without a try at the URL.
  if (listed && (listed->always_use_file || !may_load)) return ReadFile(url, listed->path);
  return may_load && !url.IsEmpty() ? StartLoading(url, listed != nullptr) : nullptr;
}

bool XmlParserEntityResolver::LoadsExternalEntities() const {
  using enum XmlParserConfig::ExternalEntities;
  // The parser's own setting wins; the preference is looked up for the document's host.
  if (parser_.config_.external_entities != ByPreference) return parser_.config_.external_entities == Load;
  return DocPrefs::Get().Integer(DocPref::XmlLoadExternalEntities, parser_.GetUrl().UniHostName()) != 0;
}

XmlInputSource* XmlParserEntityResolver::ReadFile(const Url& url, WideView path) {
  FileObject file(path);
  TextFileReader reader;
  WideString text;
  if (IsError(reader.Open(file, CharsetSource::XmlDeclaration, true)) || IsError(reader.ReadAll(text))) return nullptr;
  // A std::list keeps its elements in place, so sources handed out earlier stay valid as entities
  // are added.
  XmlInputSource& source = entities_.emplace_back(Entity{XmlInputSource(url)}).source;
  source.Append(text, false);
  return &source;
}

XmlInputSource* XmlParserEntityResolver::StartLoading(const Url& url, bool listed) {
  const Url listed_url = listed ? url : Url();
  if (!parser_.continuation_ || !MayLoad(url, listed_url)) return nullptr;
  auto loader = std::make_unique<XmlUrlLoader>(
      url, [this] { parser_.continuation_->Post(); },
      [this, listed_url](const Url& target) { return MayLoad(target, listed_url); });
  if (!loader->Start(parser_.document_, parser_.handler_, parser_.GetUrl())) return nullptr;
  // Posted without waiting for news, so that text which is already stored gets read as well.
  parser_.continuation_->Post();
  return &entities_.emplace_back(Entity{XmlInputSource(url), std::move(loader)}).source;
}

/// An entity comes from the document's server, or from the one that "xmlentities.ini" lists it under.
bool XmlParserEntityResolver::MayLoad(const Url& url, const Url& listed_url) const {
  // Two network schemes on one host match, but a file never matches a network URL, even if both
  // host names are empty.
  const auto same_server = [&](const Url& other) {
    return !other.IsEmpty() && other.HostName() == url.HostName() &&
           (other.GetScheme() == SchemeType::File) == (url.GetScheme() == SchemeType::File);
  };
  if (same_server(parser_.GetUrl().Final()) || same_server(listed_url)) return true;
  parser_.ReportError(XmlParser::MessageKind::Warning, {},
                      u"This document is not allowed to load an external entity from: " + url.UniName());
  return false;
}

void XmlParserEntityResolver::ReadArrivedData() {
  using Progress = XmlUrlLoader::Progress;
  // The tokenizer waits for each entity, so only the newest can be loading.
  if (entities_.empty() || !entities_.back().loader) return;
  auto& [source, loader] = entities_.back();
  Progress progress = Progress::MoreStored;
  while (progress == Progress::MoreStored) progress = loader->Read(source);
  // Marks the source as complete, so that no more text is expected after a failure.
  if (progress == Progress::Failed) source.Append({}, false);
  if (progress != Progress::Waiting) loader.reset();
}

}  // namespace torvi
