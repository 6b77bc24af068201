#include "plugins/activex/activex_module.h"

#include "foundation/strings/ascii.h"
#include "platform/com/com_runtime.h"
#include "plugins/activex/activex_content.h"
#include "plugins/activex/xml_http_control.h"
#include "url/pages/internal_page_dispatcher.h"
#include "url/pages/internal_page_writer.h"

namespace torvi {
namespace {

using namespace platform;

constexpr size_t kLongestClassIdText = 254;

HRESULT CreateByClsidText(WideView text, const Guid& iid, void** object) {
  const WideString terminated(text);
  Guid class_id;
  if (const HRESULT parsed = CLSIDFromString(terminated.c_str(), &class_id); Failed(parsed)) return parsed;
  return CoCreateInstance(class_id, nullptr, CLSCTX_INPROC_SERVER, iid, object);
}

}  // namespace

ActiveXModule::ActiveXModule() : controls_(std::make_unique<ActiveXControls>()) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  xml_http_ = std::make_unique<XmlHttpControlRegistration>();
  allowed_objects_.Load(kAllowedObjectsFile);
  if (ViewerManager* viewers = ViewerManager::TryGet()) {
    allowed_objects_.AddViewers(*viewers);
    viewers->SetPluginViewerSource(this);
  }
  InternalPageDispatcher::Get().Register("activex", [this](const Url& target, std::string_view) {
    InternalPageWriter page(target);
    page.WriteHeadWithTitle(u"ActiveX", PageStyle::None);
    page.OpenBody(u"ActiveX");
    allowed_objects_.WriteInfoPage(page);
    page.EndDocument();
    return STATUS_OK;
  });
}

ActiveXModule::~ActiveXModule() {
  if (ViewerManager* viewers = ViewerManager::TryGet()) viewers->SetPluginViewerSource(nullptr);
  if (InternalPageDispatcher* pages = InternalPageDispatcher::TryGet()) pages->Unregister("activex");
  xml_http_.reset();
  CoUninitialize();
}

bool ActiveXModule::IsListed(const PluginViewer& plugin) const {
  const AllowedObjectEntry* entry = allowed_objects_.FindById(plugin.path);
  return !entry || AllowedObjectList::IsInstalled(*entry);
}

void ActiveXModule::ReloadPluginViewers(ViewerManager& viewers) {
  IgnoreStatus(allowed_objects_.Read());
  allowed_objects_.AddViewers(viewers);
}

ComPluginObject* ComObjectRegistry::Find(const DomRuntime& runtime, IDispatch* dispatch) const {
  const auto found = wrappers_.find({&runtime, dispatch});
  return found == wrappers_.end() ? nullptr : found->second;
}

void ComObjectRegistry::Add(const DomRuntime& runtime, IDispatch* dispatch, ComPluginObject& wrapper) {
  wrappers_[{&runtime, dispatch}] = &wrapper;
}

void ComObjectRegistry::Remove(const DomRuntime& runtime, IDispatch* dispatch, const ComPluginObject& wrapper) {
  const auto found = wrappers_.find({&runtime, dispatch});
  if (found != wrappers_.end() && found->second == &wrapper) wrappers_.erase(found);
}

Status HResultToStatus(HRESULT result) {
  if (Succeeded(result)) return STATUS_OK;
  switch (result) {
    case E_NOTIMPL:
    case E_NOINTERFACE: return STATUS_NOT_SUPPORTED;
    case E_POINTER: return STATUS_NULL_POINTER;
    case E_OUTOFMEMORY: return STATUS_NO_MEMORY;
    case E_INVALIDARG: return STATUS_BAD_ARGUMENT;
    default: return STATUS_ERROR;
  }
}

HRESULT CreateComObjectByClassId(WideView class_id, const Guid& iid, void** object, AllowFlags usage) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (class_id.empty()) return S_OK;
  if (class_id.size() > kLongestClassIdText) return E_FAIL;
  const WideString text(class_id);
  Guid guid;
  const HRESULT parsed =
      text.starts_with(u'{') ? CLSIDFromString(text.c_str(), &guid) : CLSIDFromProgID(text.c_str(), &guid);
  if (Failed(parsed)) return parsed;

  const ActiveXModule* module = ActiveXModule::TryGet();
  if (!module) return E_INVALIDARG;
  const WideString formatted = FromUtf8(FormatGuid(guid));
  const AllowedObjectList& list = module->AllowedObjects();
  const AllowedObjectEntry* entry = list.FindById(formatted);
  if ((usage & (entry ? entry->allow : list.DefaultFlags())) == 0) return E_INVALIDARG;

  const HRESULT first = CreateByClsidText(formatted, iid, object);
  if (Succeeded(first) || !entry) return first;
  for (const std::optional<WideString>& identifier : entry->identifiers) {
    if (identifier && Succeeded(CreateByClsidText(*identifier, iid, object))) return S_OK;
  }
  return first;
}

void ViewWindowList::Set(const void* view, std::optional<Rect> clip, std::vector<Rect> excluded) {
  entries_[view] = {clip, std::move(excluded)};
}

ViewWindowList::Place ViewWindowList::Lookup(const void* view, const Rect& client) const {
  const auto found = entries_.find(view);
  if (found == entries_.end() || !found->second.clip) return {client, {}};
  return {*found->second.clip, found->second.excluded};
}

std::vector<Rect> ClipRegionForRect(const Rect& rect, std::span<const Rect> excluded) {
  std::vector<Rect> left{rect};
  for (const Rect& cut : excluded) {
    std::vector<Rect> next;
    for (const Rect& piece : left) {
      const Rect common = piece.Intersection(cut);
      if (common.IsEmpty()) {
        next.push_back(piece);
        continue;
      }
      // The bands above and below the cut, then the parts beside it.
      const Rect bands[] = {Rect::FromEdges(piece.x, piece.y, piece.Right(), common.y),
                            Rect::FromEdges(piece.x, common.Bottom(), piece.Right(), piece.Bottom()),
                            Rect::FromEdges(piece.x, common.y, common.x, common.Bottom()),
                            Rect::FromEdges(common.Right(), common.y, piece.Right(), common.Bottom())};
      for (const Rect& band : bands)
        if (!band.IsEmpty()) next.push_back(band);
    }
    left = std::move(next);
  }
  // Pieces that do not overlap make a plain rectangle when they fill the box around them.
  Rect around;
  int64_t area = 0;
  for (const Rect& piece : left) {
    around = around.IsEmpty() ? piece : around.Union(piece);
    area += int64_t{piece.width} * piece.height;
  }
  if (left.empty() || area == int64_t{around.width} * around.height) return {};
  return left;
}

}  // namespace torvi
