// The navigator's views of the plug-ins and of the content types that the browser knows.
#pragma once

#include "dom/core/dom_binding.h"
#include "dom/core/dom_object.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

struct DomPrototypeMethods;
struct PluginViewer;
struct Viewer;

/// navigator.plugins: the plug-in list, empty where plug-ins are switched off.
class DomPluginArray final : public DomObject {
 public:
  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) override;
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) override;
  std::vector<uint32_t> GetIndexes(EsHostRuntime& caller) override;

  /// Scans the plug-in folder again and lets the content types find their plug-ins anew.
  /// The plug-ins are looked for again; the pages that show them are not reloaded.
  DomResult<void> refresh(std::optional<bool> reload_pages);

  static constexpr DomKind kKind = DomKind::PluginArray;
};

/// navigator.mimeTypes: every content type of the viewer table.
class DomMimeTypes final : public DomObject {
 public:
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) override;
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) override;
  std::vector<uint32_t> GetIndexes(EsHostRuntime& caller) override;
};

/// A copy of one plug-in record, made anew on every access.
class DomPlugin final : public DomObject {
 public:
  explicit DomPlugin(const PluginViewer& plugin);

  static constexpr std::string_view kClassName = "Plugin";

  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) override;
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) override;

 private:
  /// The viewer records that list a plug-in of this one's name, in table order.
  std::vector<const Viewer*> Types() const;

  WideString name_;
  WideString description_;
  WideString file_name_;
};

/// A copy of one viewer record, made anew on every access.
class DomMimeType final : public DomObject {
 public:
  explicit DomMimeType(const Viewer& viewer);

  static constexpr std::string_view kClassName = "MimeType";

  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;

 private:
  WideString type_;
  WideString suffixes_;
  WideString description_;
};

/// The methods of the plug-in list's prototype.
DomPrototypeMethods DomPluginArrayPrototypeMethods();

}  // namespace torvi
