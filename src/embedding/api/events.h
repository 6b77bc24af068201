// What the engine reports and asks. An event is a plain value that may be copied to another thread and kept.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "embedding/api/types.h"

namespace torvi {

/// Each comment names the payload. An event is about a tab unless it is marked "global".
enum ZupoEventCode {
  ZUPO_EVENT_CURSOR_CHANGED = 0,            ///< ZupoCursor; global.
  ZUPO_EVENT_CLOSE_WINDOW = 1,              ///< The page wants its tab closed: call ZupoWindowDestroy.
  ZUPO_EVENT_MOVE_WINDOW = 2,               ///< Point.
  ZUPO_EVENT_WINDOW_CREATED = 3,            ///< ZupoNewWindow, for the new tab. Refusing destroys it.
  ZUPO_EVENT_NEW_WINDOW_REQUEST = 4,        ///< ZupoNewWindow, for the opener. Refusing makes no window.
  ZUPO_EVENT_AUTHENTICATION_REQUEST = 5,    ///< ZupoAuthentication; may be global.
  ZUPO_EVENT_URL_CHANGED = 6,               ///< WideString.
  ZUPO_EVENT_LOADING_STARTED = 7,           ///< Nothing.
  ZUPO_EVENT_LOADING_FINISHED = 8,          ///< ZupoLoading.
  ZUPO_EVENT_LOADING_PROGRESS = 9,          ///< ZupoLoading.
  ZUPO_EVENT_DATA_TRANSFER_STARTED = 10,    ///< Nothing: an upload has begun.
  ZUPO_EVENT_DATA_TRANSFER_ENDED = 11,      ///< ZupoLoading.
  ZUPO_EVENT_TITLE_CHANGED = 12,            ///< WideString.
  ZUPO_EVENT_SCROLL_POSITION_CHANGED = 13,  ///< Point.
  ZUPO_EVENT_PAGE_ICON = 14,                ///< bool: whether the page has one.
  ZUPO_EVENT_DOCUMENT_CHANGED = 15,         ///< Nothing: a link was followed.
  ZUPO_EVENT_SECURITY_LEVEL = 16,           ///< ZupoSecurity.
  ZUPO_EVENT_HOVER_TEXT = 17,               ///< ZupoLinkText of the focused link; nothing clears it.
  ZUPO_EVENT_STATUS_TEXT = 18,              ///< ZupoLinkText of the link under the pointer; nothing clears it.
  ZUPO_EVENT_DEFAULT_STATUS_TEXT = 19,      ///< WideString.
  ZUPO_EVENT_OPEN_WITH_OTHER_PROGRAM = 20,  ///< WideString: a mail address.
  ZUPO_EVENT_PHONE_LINK = 21,               ///< WideString: an address that the engine does not load. May be refused.
  ZUPO_EVENT_DOWNLOAD_REQUEST = 22,         ///< ZupoDownloadRequest.
  ZUPO_EVENT_TRANSFER_DATA = 23,            ///< ZupoTransferUpdate; global.
  ZUPO_EVENT_TRANSFER_STATE = 24,           ///< ZupoTransferUpdate; global.
  ZUPO_EVENT_CONTEXT_MENU = 25,             ///< ZupoContextMenu.
  ZUPO_EVENT_INSECURE_FORM_WARNING = 26,    ///< ZupoFormWarning.
  ZUPO_EVENT_INPUT_MODE = 27,               ///< UiInputModeRecord.
  ZUPO_EVENT_TEXT_INPUT_BEGIN = 28,         ///< ZupoTextInput. May be refused.
  ZUPO_EVENT_TEXT_INPUT_UPDATE = 29,        ///< ZupoTextInput, with only the rectangle.
  ZUPO_EVENT_TEXT_INPUT_END = 30,           ///< ZupoTextInput, with only whether the field keeps the text.
  ZUPO_EVENT_DIALOG_REQUEST = 31,           ///< ZupoDialog; may be global.
  ZUPO_EVENT_MESSAGE_BOX = 32,              ///< ZupoDialog; may be global. The engine stands still until answered.
  ZUPO_EVENT_INPUT_MODE_BEGIN = 33,         ///< Nothing; global.
  ZUPO_EVENT_INPUT_MODE_END = 34,           ///< Nothing; global.
  ZUPO_EVENT_OVERLAY_SHOW = 35,             ///< Nothing; global.
  ZUPO_EVENT_OVERLAY_HIDE = 36,             ///< Nothing; global.
  ZUPO_EVENT_OVERLAY_RECT = 37,             ///< Rect; global.
  ZUPO_EVENT_CLIPBOARD_HAS_TEXT = 38,       ///< Nothing; global. Refuse when there is no text.
  ZUPO_EVENT_CLIPBOARD_SET_TEXT = 39,       ///< WideString; global. Refuse on failure.
  ZUPO_EVENT_CLIPBOARD_GET_TEXT = 40,       ///< ZupoClipboardRequest; global.
  ZUPO_EVENT_SCHEME_REQUEST = 41,           ///< ZupoSchemeRequest; may be global. Refusing fails the load.
  ZUPO_EVENT_HISTORY_STATE = 42,            ///< ZupoHistoryInfo.
  ZUPO_EVENT_INPUT_ACTION = 43,             ///< ZupoInputAction. Refuse when it is not handled.
  ZUPO_EVENT_ROTATION_ANCHOR = 44,          ///< ZupoEdge: the keys have reached the edge of the page.
  ZUPO_EVENT_FEED_DOCUMENT = 45,            ///< WideString: the address.
  ZUPO_EVENT_VASP_LOGIN_PROMPT = 46,        ///< WideString: the server; global. See ZupoVaspPromptAnswer.
  ZUPO_EVENT_VASP_CHOOSE_LOGIN = 47,        ///< ZupoLoginChoice; global. See ZupoVaspSelectLogin.
  ZUPO_EVENT_VASP_PAGE_LOADED = 48,         ///< Nothing: ZupoVaspFillPage has a login for this page.
  ZUPO_EVENT_VIEW_NEEDS_PAINT = 49,         ///< ZupoScreen; global. Comes once until the next ZupoViewPaint.
  ZUPO_EVENT_DOCUMENT_SIZE_CHANGED = 50,    ///< Nothing; global.
  ZUPO_EVENT_FEED_LOADED = 51,              ///< WideString: the address; global.
  ZUPO_EVENT_FEED_FAILED = 52,              ///< Nothing; global.
  ZUPO_EVENT_FEED_ENTRY = 53,               ///< ZupoFeedEntry; global.
  ZUPO_EVENT_WML_ERROR_SHOWN = 59,          ///< Nothing.
  ZUPO_EVENT_SCREEN_UPDATED = 61,           ///< ZupoScreenUpdate; global. Ends every ZupoViewPaint.
  ZUPO_EVENT_SETTINGS_BRIDGE_REQUEST = 62,  ///< WideString: the request. Answer with ZupoPageScriptCall.
  ZUPO_EVENT_VASP_DIALOG = 63,              ///< ZupoNamedDialog.
  ZUPO_EVENT_POPUP_OPENED = 64,             ///< Rect, in buffer pixels; global.
  ZUPO_EVENT_POPUP_CLOSED = 65,             ///< Nothing; global.
  ZUPO_EVENT_CONTENT_HANDOFF = 69,          ///< Nothing; global.
  ZUPO_EVENT_LOW_MEMORY = 70,               ///< Nothing; global.
};

struct ZupoCursor {
  int shape = 2;  ///< 2 is the arrow, 3 a link, 13 text and 14 busy.
  ZupoScreen screen{};
};

struct ZupoNewWindow {
  WideString address;  ///< Empty when it is not known yet.
  Size size;
  bool in_background = false;
};

/// Answered with ZupoAuthenticationLogin or ZupoAuthenticationCancel.
struct ZupoAuthentication {
  ZupoRequest request{};
  bool for_proxy = false;
  bool is_retry = false;
  WideString server;
  uint16_t port = 0;
  WideString user_name;  ///< A proposal.
  WideString message;
  WideString realm;
  WideString address;
};

enum class ZupoLoadResult { Loaded = 0, InProgress = 1, HandedOn = 2, Failed = 3, Unknown = 4 };

struct ZupoLoading {
  ZupoLoadResult result = ZupoLoadResult::InProgress;
  int percent = 0;
  int total_inlines = 0;
  int loaded_inlines = 0;
  int64_t total_bytes = 0;
  int64_t loaded_bytes = 0;
  WideString text{};  ///< What the load is doing, or the address that failed.
  /// Not 0 only in the report of a failure.
  uint32_t failure_message_id = 0;
  /// The engine goes on to show a page of its own that says what failed; else what had come of the page stays.
  bool shows_error_page = false;
  bool uploading = false;
  int http_status = 0;
};

enum class ZupoSecurityLevel { None = 0, Low = 1, Medium = 2, High = 3, Unknown = 4 };

struct ZupoSecurity {
  ZupoSecurityLevel level = ZupoSecurityLevel::None;
  bool from_inline_load = false;
};

struct ZupoLinkText {
  WideString address;
  WideString title;
};

/// Content that the browser does not show. Accepted with ZupoTransferCreate, declined with ZupoWindowStopLoading.
struct ZupoDownloadRequest {
  enum class Kind { NoViewer = 0, SaveToFolder = 1, Ask = 2 };

  WideString address;
  WideString suggested_name;
  NarrowString content_type;
  int size = 0;
  Kind kind = Kind::NoViewer;
  /// The file that the data load into already, when there is one: for protected content, the file that the device's
  /// DRM agent took at its first data. A download of it must load into this file, or the agent's file stays short.
  WideString folder;
};

enum class ZupoTransferState { Started = 0, Progress = 1, Done = 2, Failed = 3 };

struct ZupoTransferUpdate {
  ZupoTransfer transfer{};
  int64_t bytes = 0;
  ZupoTransferState state = ZupoTransferState::Started;
};

/// What lies under a request for the context menu.
struct ZupoContextMenu {
  std::optional<Point> position;  ///< In buffer pixels; none for a request made with the keys.
  WideString link{};              ///< Empty when there is none, like the image.
  std::vector<Rect> link_area{};  ///< The link's boxes in buffer pixels, to be highlighted while the menu is open.
  WideString image{};
  bool is_mail_link = false;
  /// The menu of a text field, whose commands go to ZupoEditFieldCommand.
  bool is_edit_field = false;
  bool is_password = false;
  bool has_text = false;
  /// Text is selected: on a page, under the point of the request.
  bool has_selection = false;
};

/// A form is about to travel unencrypted. Answered with Ok or Cancel.
struct ZupoFormWarning {
  ZupoRequest request{};
  WideString subject;
};

struct ZupoTextInput {
  Rect field;  ///< In buffer pixels.
  WideString text{};
  WideString typed_text{};  ///< What the user typed to start the editing.
  int mode = 0;
  bool password = false;
  std::optional<int> max_length{};
  WideString input_style{};  ///< The page's name for the kind of text the field wants, such as "numeric".
  bool commit = false;       ///< At the end: the field keeps what was typed, rather than the editing being dropped.
};

/// One property of the focused text field's input mode. Of the eight, only the one reported is not 0: it holds the
/// engine's value plus one, or 1 for the eighth, which has no value.
struct UiInputModeRecord {
  static constexpr size_t kPropertyCount = 8;
  std::array<int32_t, kPropertyCount> properties{};
};

enum class ZupoDialogKind {
  Alert = 1,
  Prompt = 2,  ///< Ok comes with the text.
  Confirm = 3,
  Question = 4,  ///< Whether to go online, and every message box.
  /// Ok accepts once, AcceptAndRemember for good; RejectAndRemember refuses for good; Install trusts the chain's
  /// root, where `may_install` offers it.
  Certificate = 7,
  Password = 8,             ///< The master password. Ok comes with the text.
  OpenFile = 9,             ///< FilesChosen comes with one path, or with several, each in double quotes.
  QuestionWithPlace = 10,   ///< Two texts asked about together, with the origin; Ok or Cancel.
  QuestionWithTarget = 11,  ///< Two texts asked about together, with the tab's address; worded yes or no.
  ClientCertificate = 12,   ///< Ok comes with the place of the chosen certificate in `certificates`, in decimal.
};

/// The icon beside a message box's text.
enum class ZupoDialogIcon { None = 0, Error = 1, Question = 2, Warning = 3, Information = 4 };

enum class ZupoAnswer {
  Ok = 1,
  Cancel = 2,
  FilesChosen = 4,
  AcceptAndRemember = 8,
  RejectAndRemember = 16,
  Install = 32,
};

/// A kind of file that an OpenFile dialog offers: a description and name patterns such as "*.gif;*.jpg".
struct ZupoFileFilter {
  WideString description;
  WideString patterns;
};

/// Every dialog must be answered with ZupoUiRequestAnswer; one that cannot be shown, with Cancel.
struct ZupoDialog {
  ZupoRequest request{};
  ZupoDialogKind kind = ZupoDialogKind::Alert;
  WideString title{};
  WideString message{};
  WideString default_text{};  ///< Of a prompt, or the path at which to start choosing files.
  WideString origin{};
  bool has_ok = true;
  bool has_cancel = true;
  bool yes_no_wording = false;
  bool retry_wording = false;
  bool may_remember = false;
  bool may_install = false;
  bool multiple_files = false;
  /// Of an OpenFile dialog: the kinds of file that the page asks for, the first to show first. Empty for any file.
  std::vector<ZupoFileFilter> file_filters{};
  uint32_t message_id = 0;                     ///< The text of the language file that a message box shows, if any.
  ZupoDialogIcon icon = ZupoDialogIcon::None;  ///< Of a message box.
  std::vector<ZupoCertificateTexts> certificates{};
  std::vector<WideString> comments{};  ///< What is wrong with the certificates.
};

/// To be filled before the callback returns.
struct ZupoClipboardRequest {
  std::optional<WideString>* text = nullptr;
};

struct ZupoSchemeRequest {
  ZupoStream stream{};
  WideString address;
  WideString scheme;
};

/// How many steps of a tab's history lie on either side of the current one.
struct ZupoHistoryInfo {
  int before = 0;
  int after = 0;
};

/// An action of the key bindings that the engine does not know.
struct ZupoInputAction {
  WideString text;
  WideString second_text;
  int value = 0;
};

enum class ZupoDirection { Right = 0, Up = 1, Left = 2, Down = 3 };

struct ZupoEdge {
  ZupoDirection direction = ZupoDirection::Right;
  Point point;
};

struct ZupoLoginChoice {
  std::vector<WideString> user_names;
};

/// A new entry of a subscribed feed.
struct ZupoFeedEntry {
  WideString feed_address;
  WideString entry_title;
  WideString entry_author;  ///< The author's name; empty when the entry names none.
};

/// The outcome of one ZupoViewPaint.
struct ZupoScreenUpdate {
  ZupoScreen screen{};
  std::vector<Rect> changed{};   ///< In buffer pixels; may be empty.
  ZupoWindow window{};           ///< The tab that the buffer now shows, if any.
  ZupoDocumentState document{};  ///< Of that tab, for ZupoViewSetDocumentState.
};

struct ZupoNamedDialog {
  WideString name;
  WideString argument;
};

using ZupoPayload =
    std::variant<std::monostate, bool, int, WideString, Point, Rect, ZupoScreen, ZupoCursor, ZupoNewWindow,
                 ZupoAuthentication, ZupoLoading, ZupoSecurity, ZupoLinkText, ZupoDownloadRequest, ZupoTransferUpdate,
                 ZupoContextMenu, ZupoFormWarning, UiInputModeRecord, ZupoTextInput, ZupoDialog, ZupoClipboardRequest,
                 ZupoSchemeRequest, ZupoHistoryInfo, ZupoInputAction, ZupoEdge, ZupoLoginChoice, ZupoFeedEntry,
                 ZupoScreenUpdate, ZupoNamedDialog>;

struct ZupoEvent {
  ZupoEventCode code{};
  ZupoWindow window{};  ///< None for a global event.
  ZupoPayload payload{};

  template <class Payload>
  const Payload& Get() const {
    return std::get<Payload>(payload);
  }
  /// Null when the event carries something else, or nothing.
  template <class Payload>
  const Payload* TryGet() const {
    return std::get_if<Payload>(&payload);
  }
};

/// Runs on the core thread and must not wait for the user interface's. False refuses, for the events that allow it.
using ZupoEventCallback = std::function<bool(const ZupoEvent&)>;

/// Answers a dialog, a message box or a form warning. Only the first answer counts.
void ZupoUiRequestAnswer(ZupoRequest request, ZupoAnswer answer, WideView text = {});
void ZupoAuthenticationLogin(ZupoRequest request, WideView user_name, WideView password);
void ZupoAuthenticationCancel(ZupoRequest request);

}  // namespace torvi
