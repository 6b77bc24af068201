#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "document/document_tab.h"
#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"
#include "security/certificates/certificate_listener.h"

namespace torvi {

class DocumentManager;
class HtmlElement;
class WindowCommander;
struct DialogRequest;

/// The security of what a window shows, as the embedder sees it.
enum class SecurityMode { None = 0, Low = 1, Medium = 2, High = 3, Unknown = 5 };

/// The values of "Show Images".
enum class ImageMode { None = 1, Cached = 2, All = 3 };

enum class LoadResult { Success = 0, Failed = 2, Unknown = 3 };

/// The progress of a window's load.
struct LoadingInformation {
  int loaded_inlines = 0;
  int total_inlines = 0;
  int64_t loaded_bytes = 0;
  int64_t total_bytes = 0;
  WideString status_text;
  bool uploading = false;
};

/// What lies under a request for the context menu.
struct ContextRequest {
  enum Kind { kLink = 2, kImage = 4, kSelectedText = 8, kMailLink = 16, kSvg = 32 };
  /// The position of a request made with the keys.
  static constexpr Point kNoPosition{-10000, -10000};

  Point position = kNoPosition;
  int kinds = 0;
  WideString link;
  /// The boxes of the link, in the screen's pixels, to be highlighted while the menu is open.
  std::vector<Rect> link_area;
  WideString image;
  WideString selected_text;
};

/// Content that the browser does not show itself.
struct DownloadRequest {
  enum class Kind { NoViewer = 0, SaveToFolder = 1, Ask = 2 };

  WideString address;
  WideString suggested_name;
  NarrowString content_type;
  /// Bytes; -1 when the server did not say.
  int size = 0;
  Kind kind = Kind::NoViewer;
  WideString folder;
};

/// A form that is about to be sent.
struct FormSubmitNotice {
  WideString target_address;
  WideString source_address;
  bool plain_target = false;  ///< It would travel unencrypted.
  SecurityMode source_security = SecurityMode::None;
};

/// A page's wish for a new window.
struct NewWindowReport {
  WideString address;
  WideString target_name;
  bool open_in_place = false;
  bool direct_request = false;
};

/// Keep leaves the pop-up rules' decision standing; a blocked window is then handed back to the embedder, which may
/// open it later, as when the user asks for it after all.
enum class NewWindowAnswer { Refuse, Open, OpenInBackground, Keep };

/// A blocked window that the embedder holds. Deleting it without Perform drops the window, as Discard does.
class DeferredWindowOpen {
 public:
  virtual ~DeferredWindowOpen() = default;
  /// Opens the window now, once; nothing when the page that asked for it has gone.
  virtual void Perform() = 0;
  virtual void Discard() = 0;
};

/// Gives the deferred window when the answer is Keep and the window was blocked; null otherwise.
using NewWindowReply = std::function<std::unique_ptr<DeferredWindowOpen>(NewWindowAnswer)>;

/// A plug-in's POST from a page in a character set of its own, held until the user lets it go.
struct PluginPostNotice {
  WideString address;
  WideString server;
  NarrowString page_charset;
};

/// A listener interface is its own default, and has no state.
template <class Listener>
Listener& ListenerOrDefault(Listener* listener) {
  static Listener default_listener;
  return listener ? *listener : default_listener;
}

/// Answers a question of the engine. It may be called at once or later, on the core thread, and at most once.
using YesNoReply = std::function<void(bool yes)>;

/// The reports and questions of one window. The base class is the default listener.
class WindowCommanderListener {
 public:
  virtual ~WindowCommanderListener() = default;

  virtual void OnImageModeChanged(WindowCommander&, ImageMode) {}
  virtual void OnSecurityModeChanged(WindowCommander&, SecurityMode, bool /*from_inline_load*/) {}
  virtual void OnUserModeChanged(WindowCommander&, bool /*user_mode*/) {}
  virtual void OnHandheldDocument(WindowCommander&, bool /*handheld*/) {}
  virtual void OnTitleChanged(WindowCommander&, WideView /*title*/) {}
  virtual void OnPageIconChanged(WindowCommander&) {}
  virtual void OnScaleChanged(WindowCommander&, int /*percent*/) {}
  virtual void OnViewportChanged(WindowCommander&, const ViewportReport&) {}
  virtual void OnDocumentSizeChanged(WindowCommander&, Size) {}
  virtual void OnViewUpdated(WindowCommander&, DocumentManager&) {}
  virtual void OnFeedDetected(WindowCommander&, WideView /*address*/) {}
  virtual void OnWmlError(WindowCommander&, WideView /*text*/) {}

  virtual void OnLinkActivated(WindowCommander&) {}
  virtual void OnFocusStatus(WindowCommander&, WideView /*address*/, WideView /*title*/) {}
  virtual void OnFocusStatusCleared(WindowCommander&) {}
  virtual void OnHoverLink(WindowCommander&, WideView /*address*/, WideView /*title*/) {}
  virtual void OnHoverLinkNone(WindowCommander&) {}
  virtual void OnHoverRects(WindowCommander&, const Rect& /*box*/, const Rect& /*paragraph*/) {}
  virtual void OnStatusText(WindowCommander&, WideView /*text*/) {}
  virtual void OnContextRequest(WindowCommander&, const ContextRequest&) {}
  virtual void OnElementLeft(WindowCommander&, HtmlElement&) {}
  virtual void OnAccessKeyAdded(WindowCommander&, HtmlElement&, char16_t /*key*/) {}
  virtual void OnAccessKeyRemoved(WindowCommander&, char16_t /*key*/) {}

  virtual void OnPositionHint(WindowCommander&, Point) {}
  virtual Size GetScreenSize(WindowCommander&) { return {}; }
  virtual Point GetOuterPosition(WindowCommander&) { return {}; }
  virtual Size GetOuterSize(WindowCommander&) { return {}; }
  virtual void OnMoveWindow(WindowCommander&, Point) {}
  virtual void OnResizeWindow(WindowCommander&, Size) {}
  virtual void OnRaiseWindow(WindowCommander&) {}
  virtual void OnLowerWindow(WindowCommander&) {}
  virtual void OnClosing(WindowCommander&) {}

  virtual void OnMailAddress(WindowCommander&, WideView /*address*/) {}
  /// True when the embedder took the address.
  virtual bool OnExternalAddress(WindowCommander&, WideView /*address*/) { return false; }
  virtual void OnDownloadRequest(WindowCommander&, const DownloadRequest&) {}
  /// Content is about to go to the device's download agent, which comes to the front.
  virtual void OnContentHandoff(WindowCommander&) {}
  virtual bool MayRefresh(WindowCommander&, WideView /*address*/) { return true; }

  virtual void OnScriptAlert(WindowCommander&, WideView /*origin*/, WideView /*message*/, std::function<void()> done) {
    done();
  }
  virtual void OnScriptConfirm(WindowCommander&, WideView /*origin*/, WideView /*message*/, YesNoReply reply) {
    reply(false);
  }
  virtual void OnScriptPrompt(WindowCommander&, WideView /*origin*/, WideView /*message*/, WideView /*default_text*/,
                              std::function<void(std::optional<WideString>)> reply) {
    reply(std::nullopt);
  }
  virtual void OnNewWindowRequest(WindowCommander&, const NewWindowReport&, NewWindowReply reply) {
    reply(NewWindowAnswer::Refuse);
  }
  virtual void OnFormSubmit(WindowCommander&, const FormSubmitNotice&, YesNoReply reply) { reply(true); }
  /// Unasked, the data is sent.
  virtual void OnPluginPostRequest(WindowCommander&, const PluginPostNotice&, YesNoReply reply) { reply(true); }
  /// Whether the user's own scripts may run on secure pages; unasked, they may not.
  virtual void OnUserJsHttpsQuestion(WindowCommander&, YesNoReply reply) { reply(false); }
  virtual void OnGoOnlineQuestion(WindowCommander&, WideView /*question*/, YesNoReply reply) { reply(true); }
  /// Two texts that the user is asked about together: "first @ second", with the origin of the question.
  virtual void OnQuestionWithPlace(WindowCommander&, WideView /*origin*/, WideView /*first*/, WideView /*second*/,
                                   YesNoReply reply) {
    reply(true);
  }
  /// Two texts that the user is asked about together: "first -> second", with the tab's address; yes or no.
  virtual void OnQuestionWithTarget(WindowCommander&, WideView /*first*/, WideView /*second*/, YesNoReply reply) {
    reply(true);
  }
};

/// The progress reports of one window. The base class is the default listener.
class LoadingListener {
 public:
  virtual ~LoadingListener() = default;

  virtual void OnAddressChanged(WindowCommander&, WideView /*address*/) {}
  virtual void OnLoadingStarted(WindowCommander&) {}
  virtual void OnLoadingProgress(WindowCommander&, const LoadingInformation&) {}
  virtual void OnLoadingFinished(WindowCommander&, LoadResult) {}
  /// False when nobody can be asked. Answer with WindowCommander::HandOffActivate or HandOffCancel.
  virtual bool OnAuthenticationRequired(WindowCommander&, const DialogRequest&) { return false; }
  virtual void OnUploadStarted(WindowCommander&) {}
  virtual void OnUploadFinished(WindowCommander&) {}
  /// True when the embedder shows the failure itself, so that no error page is made.
  virtual bool OnLoadingFailed(WindowCommander&, uint32_t /*message_id*/, WideView /*address*/) { return false; }
};

/// Hears what a loaded document has to offer. The base class is the default listener.
class DocumentInfoListener {
 public:
  virtual ~DocumentInfoListener() = default;

  virtual void OnLinkElementsAvailable(WindowCommander&) {}
  virtual void OnStyleSheetSetsAvailable(WindowCommander&) {}
};

/// Takes what the browser's own pages ask of the user interface by script. The base class is the default listener.
class ScriptObjectListener {
 public:
  virtual ~ScriptObjectListener() = default;
  virtual WideString OnScriptUiRequest(WindowCommander&, WideView /*request*/) { return {}; }
  virtual void OnOpenNamedDialog(WindowCommander&, WideView /*name*/, WideView /*argument*/) {}
};

/// Exchanges the texts of the device's interface with a page of the browser's own. The base class is the default
/// listener, which knows no text.
class WebUiListener {
 public:
  virtual ~WebUiListener() = default;
  virtual WideString GetUiString(WindowCommander&, WideView /*id*/) { return {}; }
  virtual void SetUiString(WindowCommander&, WideView /*id*/, WideView /*text*/) {}
};

/// Hears the input mode of the focused text field, one property at a time. The base class is the default listener.
class InputModeListener {
 public:
  /// Properties count from 1; the last one carries no value.
  static constexpr int kPropertyCount = 8;

  virtual ~InputModeListener() = default;
  /// False for a property or value that is not known, which is not passed on; else the user interface's answer.
  virtual bool OnInputModeProperty(WindowCommander&, int /*property*/, int /*value*/) { return false; }
  virtual void OnInputModeBegin(WindowCommander&) {}
  virtual void OnInputModeEnd(WindowCommander&) {}
};

/// Hears that spatial navigation has nowhere left to go. The base class is the default listener.
class NavigationEdgeListener {
 public:
  virtual ~NavigationEdgeListener() = default;
  /// `angle` is in degrees, counter-clockwise from the right; `exit` is the middle of that edge of the highlight.
  virtual void OnLeftDocument(WindowCommander&, int /*angle*/, std::optional<Point> /*exit*/) {}
};

}  // namespace torvi
