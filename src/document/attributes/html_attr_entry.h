#pragma once

#include "document/attributes/attr_key.h"
#include "document/attributes/attr_value.h"

namespace torvi {

/// One attribute as an element stores it.
struct HtmlAttrEntry {
  /// The local name; empty for an internal attribute.
  WideView Name() const;

  AttrKey key;
  NamespaceIndex ns = NamespaceIndex::None;  ///< As written: NamespaceIndex::None stands for the element's own.
  bool specified : 1 = true;                 ///< False for a default that a DTD supplied.
  bool is_id : 1 = false;
  bool is_event_handler : 1 = false;
  AttrValue value;
};

/// One attribute on its way into an element. The texts are borrowed.
/// InternalAttr::UnknownName (the qualified name), WmlText and AlternateStyleSheet may be given this way too.
struct HtmlTokenAttr {
  AttrKey key;
  WideView value;
  WideView name = {};                        ///< Needed when the key is kNamedAttr.
  NamespaceIndex ns = NamespaceIndex::None;  ///< Needed when the attribute was written with a namespace.
  bool is_id = false;
  bool specified = true;
};

}  // namespace torvi
