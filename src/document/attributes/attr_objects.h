// The attribute values that are objects of the logical document's own.
#pragma once

#include <memory>
#include <vector>

#include "document/attributes/attr_key.h"
#include "document/attributes/attr_value.h"
#include "url/url.h"

namespace torvi {

struct XmlDocumentInfo;

/// Gives `Derived` a Clone that copies it.
template <class Derived>
class CopyableAttrObject : public AttrObject {
 public:
  std::unique_ptr<AttrObject> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

/// Lets an attribute own an object of any class.
template <class T>
struct OwnedAttrValue : AttrObject {
  explicit OwnedAttrValue(std::unique_ptr<T> object) : owned(std::move(object)) {}
  std::unique_ptr<T> owned;
};

/// The name of an element that its vocabulary lacks.
struct QNameAttrValue : CopyableAttrObject<QNameAttrValue> {
  QNameAttrValue(WideView name_prefix, WideView local) : prefix(name_prefix), local_part(local) {}
  WideString ToString() const override { return prefix.empty() ? local_part : Concat(prefix, u':', local_part); }

  WideString prefix;
  WideString local_part;
};

/// An address that is already resolved.
struct UrlAttrValue : CopyableAttrObject<UrlAttrValue> {
  explicit UrlAttrValue(Url value) : url(std::move(value)) {}
  Url url;
};

/// The coords of an image-map area.
struct AttrNumberList : CopyableAttrObject<AttrNumberList> {
  WideString ToString() const override { return text; }

  std::vector<int> numbers;
  WideString text;
};

/// A name and a value for a plug-in.
struct PluginArgument {
  bool operator==(const PluginArgument&) const = default;

  WideString name;
  WideString value;
};

/// Every attribute of an EMBED, OBJECT or APPLET as it was written.
struct PluginAttributes : CopyableAttrObject<PluginAttributes> {
  /// Replaces the argument of that name, in any case, or adds one.
  void Set(WideView name, WideView value);

  std::vector<PluginArgument> arguments;
};

/// The text that was loaded for a SCRIPT.
struct SourceTextValue : AttrObject {
  WideString text;
  /// The address answered with something other than the script, such as an HTTP error page.
  bool fetch_failed = false;
};

/// What a DOCTYPE node says.
class DoctypeInfoAttr : public CopyableAttrObject<DoctypeInfoAttr> {
 public:
  explicit DoctypeInfoAttr(const XmlDocumentInfo& info);
  const XmlDocumentInfo& info() const { return *info_; }

 private:
  std::shared_ptr<const XmlDocumentInfo> info_;
};

/// The URL attributes of one element that have been resolved so far.
class UrlCacheValue : public AttrObject {
 public:
  const Url* Find(AttrKey key) const;
  void Add(AttrKey key, Url url) { entries_.emplace_back(key, std::move(url)); }
  void Forget(AttrKey key);
  bool StaysWithElement(DocumentParts*, DocumentParts*) override { return false; }

 private:
  std::vector<std::pair<AttrKey, Url>> entries_;
};

}  // namespace torvi
