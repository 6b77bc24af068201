#pragma once

#include <optional>
#include <vector>

#include "browsing/tabs/window_listeners.h"
#include "foundation/status.h"
#include "layout/selection/text_search_record.h"
#include "network/url_types.h"

namespace torvi {

class DisplayWindow;
class Tab;
enum class LinkKind : uint8_t;

/// The layout modes as the embedder counts them: LayoutMode's numbers, and one that lets each document choose.
enum class CommanderLayoutMode {
  Normal = 0,
  SmallScreen = 1,
  ColorSmallScreen = 2,
  Medium = 3,
  Wide = 4,
  Automatic = 5
};

enum class SaveFormat { AsItIs = 0, WithFiles = 1, Archive = 2 };

/// One step of a window's history.
struct HistoryItem {
  int number = 0;
  WideString address;
  WideString title;
};

/// One LINK element of the shown document.
struct LinkElementInfo {
  LinkKind kind;
  WideString title;
  WideString address;
  WideString rel;
  WideString type;
};

/// A group of style sheets that the user can choose by its title.
struct StyleSheetSetInfo {
  bool is_alternate = false;
  WideString title;
  bool disabled = false;
  WideString address;
};

/// The link that the keys have reached.
struct HighlightedLink {
  WideString address;
  WideString text;
};

/// A page icon as rows of 0xAARRGGBB pixels.
struct FaviconBitmap {
  Size size;
  std::vector<uint32_t> pixels;
};

/// How the embedder opens an address it was given.
struct TypedUrlOptions {
  bool entered_by_user = true;   ///< Typed or chosen by the user; skips the scheme check.
  bool replace_current = false;  ///< The new page takes the current step of the history.
};

/// Whether a change to the view's chrome lays the page out again for the new size at once.
enum class ViewReformat { Now, Later };

/// The embedder's handle on one tab. Apart from the listener calls, every operation needs the Tab, which exists
/// between OnUiWindowCreated and OnUiWindowDestroyed.
class WindowCommander {
 public:
  /// SetEncoding takes indexes below this.
  static constexpr int kEncodingCount = 45;

  WindowCommander() = default;
  WindowCommander(const WindowCommander&) = delete;
  WindowCommander& operator=(const WindowCommander&) = delete;
  ~WindowCommander();

  /// Makes the Tab, which fills `platform_window`. That must outlive it.
  Status OnUiWindowCreated(DisplayWindow& platform_window);
  /// Resets the listeners and deletes the Tab. Not to be called while the engine reports about this tab, except
  /// from UiWindowListener::CloseUiWindow.
  void OnUiWindowDestroyed();
  Tab* GetTab() const { return window_; }
  DisplayWindow* GetPlatformWindow() const { return platform_window_; }

  // Listeners are borrowed. Null selects the default.
  void SetLoadingListener(LoadingListener* listener) { listeners_.loading = listener; }
  void SetWindowListener(WindowCommanderListener* listener) { listeners_.window = listener; }
  void SetCertificateListener(CertificateListener* listener) { listeners_.certificate = listener; }
  void SetScriptObjectListener(ScriptObjectListener* listener) { listeners_.script_object = listener; }
  void SetNavigationEdgeListener(NavigationEdgeListener* listener) { listeners_.navigation_edge = listener; }
  void SetWebUiListener(WebUiListener* listener) { listeners_.web_ui = listener; }
  void SetInputModeListener(InputModeListener* listener) { listeners_.input_mode = listener; }
  LoadingListener& GetLoadingListener() const;
  WindowCommanderListener& GetWindowListener() const;
  DocumentInfoListener& GetDocumentInfoListener() const;
  CertificateListener& GetCertificateListener() const;
  NavigationEdgeListener& GetNavigationEdgeListener() const;
  WebUiListener& GetWebUiListener() const { return ListenerOrDefault(listeners_.web_ui); }
  InputModeListener& GetInputModeListener() const { return ListenerOrDefault(listeners_.input_mode); }

  // Navigation. The open calls answer false when memory ran out.
  /// Opens a typed address or search.
  bool OpenURL(WideView text, TypedUrlOptions options = {});
  bool OpenURLWithReferrer(WideView address, WideView referrer, bool entered_by_user);
  void Reload();
  void Stop();
  bool HasNext() const;
  bool HasPrevious() const;
  /// False when there is no such step.
  bool Next();
  bool Previous();
  bool IsLoading() const;
  int GetCurrentHistoryNumber() const;
  std::optional<HistoryItem> GetHistoryItem(int number) const;
  /// Drops every step but the current one.
  void ClearHistory();

  // The answers to LoadingListener::OnAuthenticationRequired.
  void HandOffActivate(WideView user_name, WideView password, UrlId request_id);
  void HandOffCancel(UrlId request_id);

  // The page.
  WideString GetCurrentUrlName(bool with_password = false) const;
  const WideString& GetTitle() const;
  SecurityMode GetSecurityMode() const;
  bool HasFavicon() const;
  std::optional<FaviconBitmap> GetFaviconBitmap() const;
  std::optional<WideString> GetFaviconUrl() const;
  int GetLinkElementCount() const;
  std::optional<LinkElementInfo> GetLinkElement(int index) const;
  std::optional<StyleSheetSetInfo> GetStyleSheetSet(int index) const;
  void SelectStyleSheetSet(WideView title);
  std::optional<HighlightedLink> GetHighlightedLink() const;
  Status ExecuteScript(WideView text);

  // Saving.
  /// Of the address being loaded, or of the one shown.
  WideString GetSuggestedFileName(bool loading) const;
  Status SaveDocument(WideView path, SaveFormat format, bool active_frame);
  /// Accepts a DownloadRequest: the load becomes an item of the TransferManager, and the tab keeps its page.
  Status StartTransfer(WideView address, WideView path);

  // Display settings.
  CommanderLayoutMode GetLayoutMode() const;
  void SetLayoutMode(CommanderLayoutMode mode);
  bool IsSmallScreenMode() const { return GetLayoutMode() == CommanderLayoutMode::SmallScreen; }
  void SetSmallScreenMode(bool on);
  int GetScale() const;
  void SetScale(int percent);
  bool GetScreenScaleLayout() const;
  void SetScreenScaleLayout(bool on);
  ImageMode GetImageMode() const;
  void SetImageMode(ImageMode mode);
  bool GetUserMode() const;
  void SetUserMode(bool on);
  void SetShowScrollbars(bool show, ViewReformat reformat = ViewReformat::Now);
  /// Index 0 stands for no forced encoding, as does one outside the table.
  int GetEncoding() const;
  void SetEncoding(int index);

  // Find, selection and focus.
  /// With `advance` the search goes on from the last match.
  bool Search(WideView text, const TextSearchOptions& options, bool advance);
  bool HasSelection() const;
  WideString GetSelectedText() const;
  void CopySelection();
  bool HasContextImage() const;
  /// True when the image under the context menu has begun to load.
  bool LoadContextImage();
  void FocusView();

  // Switches that the Tab keeps for scripts, layout and spatial navigation.
  bool IsScriptingDisabled() const;
  void SetScriptingDisabled(bool disabled);
  bool AreScriptsSuspended() const;
  void SetScriptsSuspended(bool suspended);
  void SetSpatialNavigationEnabled(bool enabled);
  void SetLayoutFlag(bool on);

 private:
  struct Listeners {
    LoadingListener* loading = nullptr;
    WindowCommanderListener* window = nullptr;
    DocumentInfoListener* document_info = nullptr;
    CertificateListener* certificate = nullptr;
    ScriptObjectListener* script_object = nullptr;
    NavigationEdgeListener* navigation_edge = nullptr;
    WebUiListener* web_ui = nullptr;
    InputModeListener* input_mode = nullptr;
  };

  Tab* window_ = nullptr;
  DisplayWindow* platform_window_ = nullptr;
  Listeners listeners_;
};

}  // namespace torvi
