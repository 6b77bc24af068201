#pragma once

#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

#include "foundation/containers/ref.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

struct XmlExternalId {
  std::optional<WideString> public_id;
  std::optional<WideString> system_id;

  bool IsGiven() const { return public_id || system_id; }
};

struct XmlAttributeDecl {
  enum class Type { Cdata, Id, Idref, Idrefs, Entity, Entities, Nmtoken, Nmtokens, Notation, Enumeration };
  enum class Default { Value, Required, Implied, Fixed };

  bool HasDefaultValue() const { return default_kind == Default::Value || default_kind == Default::Fixed; }

  WideString name;
  bool declared_externally = false;  ///< Outside the internal subset.
  Type type = Type::Cdata;
  Default default_kind = Default::Value;
  WideString default_value;
  std::vector<WideString> enumeration;
};

struct XmlEntityDecl {
  enum class Kind { Internal, External, Unparsed };

  WideString name;
  bool is_parameter = false;
  bool declared_externally = false;
  Kind kind = Kind::Internal;
  WideString replacement_text;  ///< Of an internal entity.
  XmlExternalId external_id;
  WideString base_url;  ///< What the system identifier is relative to.
  WideString notation;
};

struct XmlNotationDecl {
  WideString name;
  XmlExternalId external_id;
};

/// Declarations in the order they were made, found by name. The first declaration of a name binds.
template <class Decl>
class XmlDeclTable {
 public:
  XmlDeclTable() = default;
  XmlDeclTable(XmlDeclTable&&) = default;

  const Decl* Find(WideView name) const {
    const auto found = by_name_.find(name);
    return found == by_name_.end() ? nullptr : found->second;
  }

  /// Gives the declaration that binds.
  Decl& Add(Decl decl) {
    if (const auto found = by_name_.find(decl.name); found != by_name_.end()) return *found->second;
    Decl& added = in_order_.emplace_back(std::move(decl));
    by_name_.emplace(added.name, &added);
    return added;
  }

  const std::deque<Decl>& All() const { return in_order_; }

 private:
  std::deque<Decl> in_order_;
  std::unordered_map<WideView, Decl*> by_name_;
};

/// An element type with its attribute definitions. Content models are checked for syntax and forgotten.
struct XmlElementDecl {
  WideString name;
  XmlDeclTable<XmlAttributeDecl> attributes;
};

/// What a document type declaration declares. A new one holds the five predefined entities.
struct XmlDtd : RefCounted<XmlDtd> {
  XmlDtd();

  const XmlEntityDecl* FindEntity(bool parameter, WideView name) const {
    return (parameter ? parameter_entities : general_entities).Find(name);
  }

  XmlDeclTable<XmlElementDecl> elements;
  XmlDeclTable<XmlEntityDecl> general_entities;
  XmlDeclTable<XmlEntityDecl> parameter_entities;
  XmlDeclTable<XmlNotationDecl> notations;
};

}  // namespace torvi
