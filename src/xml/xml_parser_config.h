#pragma once

#include <optional>

#include "url/url_origin.h"
#include "xml/names/xml_namespace_declaration.h"

namespace torvi {

struct XmlParserConfig {
  enum class ExternalEntities { ByPreference, Load, Never };

  ExternalEntities external_entities = ExternalEntities::ByPreference;
  bool fragment = false;  ///< Allows any number of top-level elements, and text between them.
  bool allow_xml_declaration = true;
  bool allow_doctype = true;
  bool keep_internal_subset = false;
  bool keep_error_excerpt = false;
  int excerpt_lines = 7;
  XmlNamespaceChain namespaces;  ///< In scope before the first element.
  unsigned token_budget = 4096;  ///< Tokens and entity expansions to a slice; 0 for no limit.
  /// The page whose origin the document that the parser loads must keep to, wherever it is redirected.
  std::optional<LoadRequester> requester;
};

}  // namespace torvi
