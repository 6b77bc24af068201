// What becomes of arrived content: a document, a download, or a file for another program.
#include "browsing/browsing_messages.h"
#include "browsing/document_manager.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames_document.h"
#include "browsing/handoff/content_handoff.h"
#include "browsing/navigation/site_prefs_loader.h"
#include "browsing/tab.h"
#include "browsing/tabs/tab_manager.h"
#include "display/paint_device.h"
#include "foundation/core/status_condition.h"
#include "foundation/files/file_object.h"
#include "foundation/services/system_info.h"
#include "network/url_errors.h"
#include "platform/registry/registry.h"
#include "prefs/collections/doc_prefs.h"
#include "prefs/files/prefs_file.h"
#include "url/pages/notice_pages.h"
#include "url/url_api.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {
namespace {

constexpr WideView kJavaDescriptorFile = u"temp.p";

const Viewer* ViewerOf(const Url& url) { return ViewerManager::Get().FindViewerForContentType(url.MimeType()); }

WideString PathInFolder(WideView folder, WideView name) {
  return Concat(folder, folder.ends_with(u'\\') || folder.ends_with(u'/') ? u"" : u"\\", name);
}

Url ReadInternetShortcut(const Url& shortcut) {
  if (IsError(shortcut.EnsureCacheLoaded())) return {};
  return UrlApi::GetUrl(PrefsFile(shortcut.LocalFilePath()).ReadString(u"InternetShortcut", u"URL"));
}

Status InstallJavaApplication(const Url& descriptor) {
  const platform::RegistryKey key(platform::RegistryHive::LocalMachine, "Software\\Torvi\\Downloads\\URL");
  if (key.Exists()) RETURN_IF_ERROR(key.Write("", descriptor.Name()));
  return ContentHandoffJad(descriptor.UniName());
}

}  // namespace

void DocumentManager::ApplyViewerDecision(const ViewerDecision& decision, bool header_flag) {
  using enum ViewerAction;
  const Url url = loading_url_;
  const ViewerAction action = decision.action == WaitForData && !url.IsLoading() ? Show : decision.action;
  if (action == WaitForData) return SetLoadState(LoadState::WaitingForContent);
  const bool in_archive = frame_ && window_.HasContextContent();
  if (action != Show && action != Save && in_archive && DocPrefs::Get().Boolean(DocPref::SuppressExternalEmbeds)) {
    return GiveUpLoad();
  }

  viewer_action_ = action;
  target_application_ = decision.application;
  bool shown = false;
  if ((action == Show || action == Plugin) && pending_navigation_) {
    SetLoadState(LoadState::GivenToScript);
    return std::exchange(pending_navigation_, nullptr)->OnContentArrived(header_flag, action == Plugin);
  } else if (action == Show || action == Plugin) {
    shown = ShowContentByType(action == Plugin);
  } else if (action == Save) {
    SaveWithDialog();
  } else if (action == OpenWithDevice || action == ExecuteFile ||
             (action == OpenWithApplication && !target_application_.empty())) {
    SaveToFile(ResolvePath(url.SuggestedFileName(), Folder::TempDownload), true);
  } else if (action == InstallJava) {
    const Viewer* viewer = ViewerOf(url);
    SaveToFile(viewer && !viewer->save_folder.empty() ? PathInFolder(viewer->save_folder, kJavaDescriptorFile)
                                                      : ResolvePath(kJavaDescriptorFile, Folder::TempDownload),
               false);
  } else if (action == PassUrl || action == Cancel) {
    GiveUpLoad();
    if (action == PassUrl && !decision.application.empty()) {
      RecordStatusCondition(SystemInfo::ExecuteApplication(decision.application, url.UniName()));
    }
  } else {
    // A viewer that names no application to open the content with leaves the choice to the user.
    OfferDownload(action != OpenWithApplication);
  }
  TabManager::Get().BroadcastUrlVisited(url, shown ? &window_ : nullptr);
  // What arrived replaces no document: a script's navigation that waited for it has nothing to show.
  if (pending_navigation_) std::exchange(pending_navigation_, nullptr)->Release();
}

/// True when a document takes the content.
bool DocumentManager::ShowContentByType(bool plugin_content) {
  using enum ContentType;
  switch (plugin_content ? Html : loading_url_.GetContentType()) {
    case InternetShortcut:
      // A handler that the device names for shortcuts takes the address; without one the browser opens the
      // shortcut's own address once it is loaded.
      if (!HasMimeHandler(loading_url_)) {
        SetLoadState(LoadState::HandledOutside);
        return false;
      }
      [[fallthrough]];
    case UserCertificate:
    case CaCertificate:
    case PemFile:
    case Pkcs12: {
      // The handler of the type loads the address itself, so this load ends here.
      const Url url = loading_url_;
      SetLoadState(LoadState::GivenToUi);
      RecordStatusCondition(StartContentHandoffOnHeaders(url, window_));
      GiveUpLoad();
      return false;
    }
    case OmaDrm:
      if (IsHandedOffOnFirstData(loading_url_)) {
        // The DRM agent takes the file from its first data on; the rest of the load goes on into it, without this
        // window waiting for it.
        const Url url = loading_url_;
        SetLoadState(LoadState::GivenToUi);
        RecordStatusCondition(StartContentHandoffOnHeaders(url, window_));
        EndLoadWithoutDocument();
        return false;
      }
      SetLoadState(LoadState::HandledOutside);
      return false;
    case Wav:
    case Midi:
    case JavaDescriptor:
    case OmaDownloadDescriptor: SetLoadState(LoadState::HandledOutside); return false;
    case Mime:
    case Multipart:
      // The decoder has yet to come to the part that is shown.
      loading_url_.IsLoading() ? SetLoadState(LoadState::WaitingForContent) : EndLoadWithoutDocument();
      return false;
    case SitePreferences: LoadSitePreferences(); return false;
    case Other:
    case Undetermined: loading_url_.ForceContentType(Text); break;
    case Wml: InheritWmlContext(); break;
    default: break;
  }
  SetLoadState(LoadState::DocumentLoading);
  const FramesDocument* document = GetCurrentDocument();
  if (document &&
      (std::exchange(reuse_document_, false) || (reload_state_set_ && document->GetDocumentUrl() == loading_url_))) {
    ReshowDocument(plugin_content);
  } else {
    CreateDocument(plugin_content ? DocumentRole::PluginWrapper : DocumentRole::Content);
  }
  return true;
}

void DocumentManager::OfferDownload(bool notice_in_frame) {
  const Url url = loading_url_;
  // A visible frame offers a link instead of raising the dialog unasked; following that link does raise it.
  const bool asked_for = entered_by_user_ || referrer_.GetScheme() == SchemeType::Internal;
  if (notice_in_frame && frame_ && !asked_for && frame_->GetWidth() > 0 && frame_->GetHeight() > 0) {
    const Url notice = UrlApi::GetNewUniqueUrl();
    RaiseIfError(NoticePageGenerator(notice, url, NoticePageGenerator::Mode::CannotShow).Generate());
    return OpenURL(notice, parent_document_->GetUrl(), {.from_document = true, .trusted_source = true});
  }
  SetLoadState(LoadState::GivenToUi);
  if (frame_) ReportLoadEnded(false);
  window_.OnDownloadRequest(url);
}

void DocumentManager::SaveWithDialog() {
  const Viewer* viewer = ViewerOf(loading_url_);
  if (viewer && viewer->save_without_asking && !viewer->save_folder.empty()) {
    return SaveToFile(PathInFolder(viewer->save_folder, loading_url_.SuggestedFileName()), true);
  }
  using enum DownloadRequest::Kind;
  SetLoadState(LoadState::GivenToUi);
  if (frame_) ReportLoadEnded(false);
  window_.OnDownloadRequest(Url(loading_url_), !viewer ? NoViewer : viewer->save_without_asking ? SaveToFolder : Ask);
}

void DocumentManager::SaveToFile(WideString path, bool make_unique) {
  const bool named = !make_unique || IsOk(MakeUniqueFileName(path));
  const UrlError error = named ? loading_url_.CopyDataToFile(path) : UrlError::AccessDenied;
  if (error == UrlError::None) return SetLoadState(LoadState::HandledOutside);
  GiveUpLoad();
  window_.GetMessageHandler()->PostUiRequest({.first_text = ErrorText(error), .second_text = path});
}

void DocumentManager::LoadSitePreferences() {
  std::erase_if(site_prefs_loaders_, [](const auto& loader) { return loader->IsDone(); });
  auto loader = std::make_unique<SitePrefsLoader>(loading_url_, *message_handler_);
  if (IsOk(loader->Start())) site_prefs_loaders_.push_back(std::move(loader));
  GiveUpLoad();
}

void DocumentManager::ActOnLoadedContent() {
  const UrlInUse content(loading_url_);
  const Url& url = content.Get();
  const ViewerAction action = viewer_action_.value_or(ViewerAction::Cancel);
  EndLoadWithoutDocument();
  if (!url.IsLoaded()) return;

  const WideString file = url.LocalFilePath();
  switch (action) {
    case ViewerAction::Show: return OpenShownContent(url);
    case ViewerAction::OpenWithApplication:
      RecordStatusCondition(SystemInfo::ExecuteApplication(target_application_, file));
      break;
    case ViewerAction::OpenWithDevice:
    case ViewerAction::ExecuteFile: window_.OpenDownloadedFile(file); break;
    case ViewerAction::InstallJava: RecordStatusCondition(InstallJavaApplication(url)); break;
    default: break;
  }
  CloseWindowOpenedForContent();
}

/// A window that the embedder's own window opened for an address whose content went to a file or to another
/// program has nothing to show, and goes.
void DocumentManager::CloseWindowOpenedForContent() {
  const Tab* opener = window_.GetOpenerWindow();
  if (frame_ || GetCurrentDocument() || !opener || opener->GetType() != WindowType::Embedded) return;
  // Not at once: the window and this manager are still in use up the stack.
  PostDelayedMessage(window_.GetMessageHandler(), MSG_CLOSE_WINDOW);
}

/// For the types that the browser takes itself, but makes no document of.
void DocumentManager::OpenShownContent(const Url& url) {
  const ContentType type = url.GetContentType();
  if (type == ContentType::InternetShortcut) {
    // The shortcut is the referrer, so that one from the web leads only where a web page could.
    const Url target = ReadInternetShortcut(url);
    if (target.IsEmpty() || target.GetScheme() == SchemeType::Javascript) return;
    if (window_.TestFlags(WindowCapability::InternetShortcuts)) OpenURL(target, url, {.user_initiated = true});
  } else if (type == ContentType::Wav || type == ContentType::Midi) {
    if (IsError(url.EnsureCacheLoaded())) return;
    PaintDevice& device = *window_.GetVisualDevice();
    type == ContentType::Wav ? device.PlayWaveSound(url.LocalFilePath()) : device.PlayMidiSound(url.LocalFilePath());
  } else if (type == ContentType::JavaDescriptor || type == ContentType::OmaDownloadDescriptor ||
             type == ContentType::OmaDrm) {
    window_.HandOffUrl(url);
  } else if (GetCurrentDocument()) {
    // A document that shows the content has it all now.
    UpdateTitle();
  }
}

}  // namespace torvi
