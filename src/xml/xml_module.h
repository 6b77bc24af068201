/*
 * Holds the XML namespace table and the entity file list together as one engine module.
 */
#pragma once

#include "foundation/core/engine_module.h"
#include "xml/loading/xml_entity_file_list.h"
#include "xml/names/xml_namespace_table.h"

namespace torvi {

class XmlModule final : public EngineModule {
 private:
  XmlNamespaceTable namespaces_;
  XmlEntityFileList entity_files_;
};

}  // namespace torvi
