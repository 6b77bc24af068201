/*
 * Keeps a table of what to do with content by MIME type and answers from it whether content is
 * shown, saved, opened elsewhere or given to a plug-in. The constructor fills it in layers:
 * built-in rows, then stored preferences, then plug-ins, with later layers changing rows of
 * earlier ones. Lookups go by bare MIME type or by file extension, and DecisionOf turns the row
 * they find into a decision. Rows point to plug-ins that the manager owns in a second list, so the
 * two must be cleared in step.
 */
#include "url/viewers/viewer_manager.h"

#include <algorithm>

#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"
#include "network/headers/parameter_list.h"
#include "prefs/collections/network_prefs.h"
#include "prefs/collections/viewer_prefs.h"
#include "url/url.h"
#include "url/viewers/built_in_viewers.h"
#include "url/viewers/plugin_scan.h"

namespace torvi {
namespace {

constexpr std::string_view kBinaryType = "application/octet-stream";

// "Text/HTML; charset=utf-8" becomes "text/html". The lookups compare this form exactly, so the
// rows of BuiltInViewers() must already be written in it.
NarrowString BareType(std::string_view mime_type) {
  return ToLowerAscii(TrimAsciiSpace(mime_type.substr(0, mime_type.find(';'))));
}

bool TrustsServer(const Url& url) {
  return NetworkPrefs::Get().Boolean(NetworkPref::TrustServerTypes, url.UniHostName());
}

/// What servers say when they do not know.
bool IsVague(std::string_view mime_type) { return mime_type == kBinaryType || mime_type == "text/plain"; }

ViewerDecision DecisionOf(const Viewer& viewer) {
  const bool by_plugin = viewer.action == ViewerAction::Plugin && !viewer.plugins.empty();
  // A row can keep the action Plugin after ClearPluginViewers has emptied its list; the decision
  // then falls back to Ask.
  if (viewer.action == ViewerAction::Plugin && !by_plugin) return {ViewerAction::Ask, {}, viewer.mime_type};
  return {viewer.action, by_plugin ? viewer.plugins.front()->path : viewer.application, viewer.mime_type};
}

}  // namespace

ViewerManager::ViewerManager() {
  for (const BuiltInViewer& row : BuiltInViewers())
    viewers_.push_back(std::make_unique<Viewer>(
        Viewer{NarrowString(row.mime_type), row.content_type, row.action, NarrowString(row.extensions)}));
  // Has to come before the scan, so that AddPluginViewer sees the stored actions and locks.
  ReadStoredViewers();
  PluginDllScan(*this);
}

ViewerManager::~ViewerManager() = default;

/// A stored viewer reads "action,application,description,plug-in,extensions,|plug-in path" and "folder,flags".
void ViewerManager::ReadStoredViewers() {
  constexpr int kSaveWithoutAsking = 0x02;
  constexpr int kLocked = 0x80;
  for (const StoredFileType& stored : ViewerPrefs::Get().ReadFileTypes()) {
    // Drops the plug-in path at the end. "3,app,Text,,txt,log,|p.dll" leaves six fields, and as
    // extensions contain commas themselves, they run from field 4 to the last: "txt,log".
    const std::vector<WideView> fields = Split(WideView(stored.value).substr(0, stored.value.find(u",|")), ',');
    const int action = UniAtoi(fields[0]);
    // Rejects numbers outside 0 to 9, among them WaitForData and Undecided, before a row is made
    // for them.
    if (action < 0 || action > static_cast<int>(ViewerAction::InstallJava)) continue;
    Viewer& viewer = FindOrAdd(ToLatin1(stored.mime_type));
    viewer.action = static_cast<ViewerAction>(action);
    if (fields.size() > 1) viewer.application = fields[1];
    if (fields.size() > 2) viewer.description = fields[2];
    if (fields.size() > 4 && !fields[4].empty()) viewer.extensions = ToLatin1({fields[4].begin(), fields.back().end()});
    // The folder may contain commas, so the last one divides: "a,b,130" gives the folder "a,b" and
    // the flags 0x82, which set both bits.
    const size_t comma = stored.extension.rfind(u',');
    if (comma == WideString::npos) continue;
    const int flags = UniAtoi(WideView(stored.extension).substr(comma + 1));
    viewer.save_folder = stored.extension.substr(0, comma);
    viewer.save_without_asking = flags & kSaveWithoutAsking;
    viewer.locked = flags & kLocked;
  }
}

Viewer& ViewerManager::FindOrAdd(std::string_view mime_type) {
  const NarrowString bare = BareType(mime_type);
  for (const auto& viewer : viewers_)
    if (viewer->mime_type == bare) return *viewer;
  // The row lies on the heap, so the reference stays good when the vector grows. A new row starts
  // with the action Ask.
  return *viewers_.emplace_back(std::make_unique<Viewer>(Viewer{bare, ContentTypeFromMimeString(bare)}));
}

const Viewer* ViewerManager::FindViewerForContentType(std::string_view mime_type) const {
  const auto found = std::ranges::find(viewers_, BareType(mime_type), &Viewer::mime_type);
  return found == viewers_.end() ? nullptr : found->get();
}

const Viewer* ViewerManager::FindByExtension(std::string_view extension) const {
  if (extension.empty()) return nullptr;
  for (const auto& viewer : viewers_)
    for (std::string_view known : Split(viewer->extensions, ','))
      if (EqualsIgnoreCase(known, extension)) return viewer.get();
  return nullptr;
}

std::string_view ViewerManager::GetMimeTypeForExtension(std::string_view extension) const {
  const Viewer* viewer = FindByExtension(extension);
  return viewer ? std::string_view(viewer->mime_type) : std::string_view();
}

NarrowString ViewerManager::JudgeMimeType(const Url& url, std::string_view mime_type) const {
  // A definite type stands, and so does a vague one from a trusted server. Otherwise the extension
  // may decide, but "text/plain" on a name whose row is Html stays "text/plain"; only an absent
  // type becomes Html.
  if (!mime_type.empty() && (!IsVague(mime_type) || TrustsServer(url))) return NarrowString(mime_type);
  const Viewer* guess = FindByExtension(url.FileNameExtension());
  if (!guess) return NarrowString(mime_type);
  using enum ContentType;
  const ContentType type = guess->content_type;
  const bool can_run_scripts = type == Html || type == Xml || type == Svg || type == Wml || type == Mime;
  return mime_type.empty() || !can_run_scripts ? guess->mime_type : NarrowString(mime_type);
}

ViewerDecision ViewerManager::GetActionForContentType(const Url& url, std::string_view mime_type,
                                                      bool ignore_trust_preference) const {
  const NarrowString bare = BareType(mime_type);
  const bool judge_again = bare.empty() || (IsVague(bare) && (ignore_trust_preference || !TrustsServer(url)));
  const Viewer* viewer = judge_again ? FindByExtension(url.Final().FileNameExtension()) : nullptr;
  // With an unknown extension the given type decides after all.
  if (!viewer) viewer = FindViewerForContentType(bare);
  if (viewer) return DecisionOf(*viewer);
  return {ContentTypeFromMimeString(bare) == ContentType::Xml ? ViewerAction::Show : ViewerAction::Undecided, {}, bare};
}

ViewerDecision ViewerManager::GetActionForUrl(const Url& url) const {
  const ContentType type = url.GetContentType();
  if (type == ContentType::Undetermined) return {url.IsLoading() ? ViewerAction::WaitForData : ViewerAction::Undecided};
  const std::string_view mime_type = url.MimeType();
  const Viewer* viewer = FindViewerForContentType(mime_type);
  // The URL's content type outranks its MIME type: if the row disagrees, the row for the content
  // type's usual MIME type is taken.
  if (!viewer || viewer->content_type != type) viewer = FindViewerForContentType(ContentTypeToMimeString(type));
  if (!viewer) return {ViewerAction::Undecided, {}, NarrowString(mime_type)};
  ViewerDecision decision = DecisionOf(*viewer);
  const auto disposition =
      ParameterList::Parse(url.GetResponseHeader("Content-Disposition").value_or(""), kSemicolonParameters);
  if (disposition.Has("attachment") && decision.action != ViewerAction::Save) decision.action = ViewerAction::Ask;
  return decision;
}

void ViewerManager::AddPluginViewer(PluginViewer plugin, const std::vector<PluginType>& types, bool use_plugin) {
  const PluginViewer* added = plugins_.emplace_back(std::make_unique<PluginViewer>(std::move(plugin))).get();
  for (const PluginType& type : types) {
    // Must be asked before FindOrAdd, which creates the row.
    const bool is_new = !FindViewerForContentType(type.mime_type);
    Viewer& viewer = FindOrAdd(type.mime_type);
    // Goes to the end, so a plug-in that was there earlier remains the chosen one.
    viewer.plugins.push_back(added);
    if (viewer.extensions.empty()) viewer.extensions = type.extensions;
    if (viewer.description.empty()) viewer.description = type.description;
    if (is_new || (use_plugin && viewer.action == ViewerAction::Ask && !viewer.locked))
      viewer.action = ViewerAction::Plugin;
  }
}

void ViewerManager::ClearPluginViewers() {
  // The rows hold plain pointers to the plug-ins and must let go before those are destroyed. The
  // rows themselves stay, with their actions.
  for (const auto& viewer : viewers_) viewer->plugins.clear();
  plugins_.clear();
}

void ViewerManager::ReloadPluginViewers() {
  ClearPluginViewers();
  PluginDllScan(*this);
  if (source_) source_->ReloadPluginViewers(*this);
}

}  // namespace torvi
