#include "dom/window/dom_plugin_lists.h"

#include <algorithm>

#include "document/document_parts.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/nodes/node_values.h"
#include "prefs/collections/display_prefs.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {
namespace {

WideString Widened(std::string_view text) { return WideString(text.begin(), text.end()); }

bool PluginsEnabledFor(const DomObject& object) {
  const DocumentParts* document = DomEnvironment::DocumentPartsOf(object);
  const WideString host = document ? WideString(document->GetHostName()) : WideString();
  return DisplayPrefs::Get().Boolean(DisplayPref::Plugins, host);
}

bool ListsPlugin(const Viewer& viewer, WideView name) {
  return std::any_of(viewer.plugins.begin(), viewer.plugins.end(),
                     [&](const PluginViewer* plugin) { return plugin && plugin->name == name; });
}

template <typename Item, typename Record>
EsGetResult FoundCopy(const DomObject& owner, const Record& record, EsExportedValue* value) {
  if (!value) return EsGetResult::Found;
  DomRuntime* runtime = owner.GetDomRuntime();
  if (!runtime) return EsGetResult::NotFound;
  Item* made = DomObject::Bind(std::make_unique<Item>(record), *runtime,
                               runtime->GetEngineRuntime().GetPrototype(EsStandardClass::Object), Item::kClassName);
  return made ? FoundObject(value, made->GetEngineObject()) : EsGetResult::NoMemory;
}

std::vector<uint32_t> IndexesUpTo(size_t count) {
  std::vector<uint32_t> indexes(count);
  for (size_t i = 0; i < count; ++i) indexes[i] = static_cast<uint32_t>(i);
  return indexes;
}

EsPutResult ReadOnly(const DomObject& object, EsExportedValue& value) {
  return object.PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
}

}  // namespace

// The plug-in list.

EsGetResult DomPluginArray::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (atom != DomAtom::Length) return DomObject::GetByAtom(atom, value, access);
  const size_t count = PluginsEnabledFor(*this) ? ViewerManager::Get().Plugins().size() : 0;
  return FoundNumber(value, static_cast<double>(count));
}

EsGetResult DomPluginArray::GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess&) {
  const auto& plugins = ViewerManager::Get().Plugins();
  if (!PluginsEnabledFor(*this) || index >= plugins.size()) return EsGetResult::NotFound;
  return FoundCopy<DomPlugin>(*this, *plugins[index], value);
}

EsGetResult DomPluginArray::GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  if (PluginsEnabledFor(*this)) {
    for (const auto& plugin : ViewerManager::Get().Plugins())
      if (plugin->name == name) return FoundCopy<DomPlugin>(*this, *plugin, value);
  }
  return DomObject::GetName(name, value, access);
}

std::vector<uint32_t> DomPluginArray::GetIndexes(EsHostRuntime&) {
  return IndexesUpTo(PluginsEnabledFor(*this) ? ViewerManager::Get().Plugins().size() : 0);
}

DomResult<void> DomPluginArray::refresh(std::optional<bool>) {
  ViewerManager::Get().ReloadPluginViewers();
  return {};
}

DomPrototypeMethods DomPluginArrayPrototypeMethods() {
  static constexpr DomMethod kMethods[] = {DomBind<&DomPluginArray::refresh, "b-", "">("-refresh")};
  return {kMethods, {}};
}

// The content-type list.

EsGetResult DomMimeTypes::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (atom != DomAtom::Length) return DomObject::GetByAtom(atom, value, access);
  return FoundNumber(value, static_cast<double>(ViewerManager::Get().Viewers().size()));
}

EsGetResult DomMimeTypes::GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess&) {
  const auto& viewers = ViewerManager::Get().Viewers();
  if (index >= viewers.size()) return EsGetResult::NotFound;
  return FoundCopy<DomMimeType>(*this, *viewers[index], value);
}

EsGetResult DomMimeTypes::GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  const bool plugins_enabled = PluginsEnabledFor(*this);
  for (const auto& viewer : ViewerManager::Get().Viewers()) {
    if (Widened(viewer->mime_type) != name) continue;
    if (viewer->action == ViewerAction::Plugin && !plugins_enabled) continue;
    return FoundCopy<DomMimeType>(*this, *viewer, value);
  }
  return DomObject::GetName(name, value, access);
}

std::vector<uint32_t> DomMimeTypes::GetIndexes(EsHostRuntime&) {
  return IndexesUpTo(ViewerManager::Get().Viewers().size());
}

// One plug-in.

DomPlugin::DomPlugin(const PluginViewer& plugin)
    : name_(plugin.name), description_(plugin.description), file_name_(plugin.path) {
  // The library's own name, after the folders of its path.
  const size_t separator = file_name_.find_last_of(u"\\");
  if (separator != WideString::npos) file_name_.erase(0, separator + 1);
}

std::vector<const Viewer*> DomPlugin::Types() const {
  std::vector<const Viewer*> types;
  for (const auto& viewer : ViewerManager::Get().Viewers())
    if (ListsPlugin(*viewer, name_)) types.push_back(viewer.get());
  return types;
}

EsGetResult DomPlugin::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Name:
    case DomAtom::Description:
    case DomAtom::Filename:
    case DomAtom::Length: break;
    default: return DomObject::GetByAtom(atom, value, access);
  }
  if (!PluginsEnabledFor(*this)) return EsGetResult::NotFound;
  switch (atom) {
    case DomAtom::Name: return FoundText(value, name_);
    case DomAtom::Description: return FoundText(value, description_);
    case DomAtom::Filename: return FoundText(value, file_name_);
    default: return FoundNumber(value, static_cast<double>(Types().size()));
  }
}

EsPutResult DomPlugin::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Name:
    case DomAtom::Description:
    case DomAtom::Filename:
    case DomAtom::Length: return ReadOnly(*this, value);
    default: return DomObject::PutByAtom(atom, value, access);
  }
}

EsGetResult DomPlugin::GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess&) {
  if (!PluginsEnabledFor(*this)) return EsGetResult::NotFound;
  const std::vector<const Viewer*> types = Types();
  if (index >= types.size()) return EsGetResult::NotFound;
  return FoundCopy<DomMimeType>(*this, *types[index], value);
}

EsGetResult DomPlugin::GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  if (PluginsEnabledFor(*this)) {
    for (const Viewer* viewer : Types())
      if (Widened(viewer->mime_type) == name) return FoundCopy<DomMimeType>(*this, *viewer, value);
  }
  return DomObject::GetName(name, value, access);
}

// One content type.

DomMimeType::DomMimeType(const Viewer& viewer)
    : type_(Widened(viewer.mime_type)), suffixes_(Widened(viewer.extensions)), description_(viewer.description) {}

EsGetResult DomMimeType::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Type: return FoundText(value, type_);
    case DomAtom::Suffixes: return FoundText(value, suffixes_);
    case DomAtom::Description: return FoundText(value, description_);
    case DomAtom::EnabledPlugin: {
      // The record is found again: the table may have changed since this copy was made.
      const ViewerManager& viewers = ViewerManager::Get();
      const auto record = std::find_if(viewers.Viewers().begin(), viewers.Viewers().end(),
                                       [&](const auto& viewer) { return Widened(viewer->mime_type) == type_; });
      if (record == viewers.Viewers().end() || (*record)->plugins.empty() || !(*record)->plugins.front())
        return FoundNull(value);
      const WideView chosen = (*record)->plugins.front()->name;
      for (const auto& plugin : viewers.Plugins())
        if (plugin->name == chosen) return FoundCopy<DomPlugin>(*this, *plugin, value);
      return FoundNull(value);
    }
    default: return DomObject::GetByAtom(atom, value, access);
  }
}

EsPutResult DomMimeType::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Type:
    case DomAtom::Suffixes:
    case DomAtom::Description:
    case DomAtom::EnabledPlugin: return ReadOnly(*this, value);
    default: return DomObject::PutByAtom(atom, value, access);
  }
}

}  // namespace torvi
