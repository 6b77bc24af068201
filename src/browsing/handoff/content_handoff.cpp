// Content that the browser does not show is passed to the device's programs for it.
#include "browsing/handoff/content_handoff.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browsing/handoff/content_handoff_parts.h"
#include "browsing/handoff/drm_types.h"
#include "browsing/handoff/handoff_strings.h"
#include "browsing/handoff/mime_handler.h"
#include "browsing/tab.h"
#include "browsing/tabs/window_commander.h"
#include "foundation/arithmetic.h"
#include "foundation/files/file_object.h"
#include "foundation/files/folder_manager.h"
#include "foundation/messages/message_handler.h"
#include "foundation/services/system_info.h"
#include "foundation/strings/ascii.h"
#include "network/url_errors.h"
#include "platform/com/com_runtime.h"
#include "platform/files/device.h"
#include "platform/kernel/dynamic_library.h"
#include "platform/kernel/system_error.h"
#include "platform/registry/registry.h"
#include "platform/services/programs.h"
#include "platform/windows/copy_data.h"
#include "prefs/language/language_manager.h"
#include "url/url.h"
#include "url/url_api.h"
#include "url/url_data_descriptor.h"
#include "url/url_messages.h"
#include "url/url_moniker.h"

namespace torvi {
namespace {

using platform::RegistryHive;
using platform::RegistryKey;

// Looked up by name among the device's programs before it is launched, so the name here must match
// the registry value's name.
constexpr std::string_view kJavaInstaller = "jbed.exe";
/// Where a running Java installer takes further addresses.
constexpr std::string_view kJavaInstallerWindow = "Jbed_NativeUI";
constexpr std::string_view kJavaStorageOption = "-DFile.maxStorageSize=20M";
constexpr std::string_view kJavaInstallOption = "-ginstall";
constexpr std::string_view kDownloadAgent = "DownloadAgent.exe";
// StartOnLoaded writes the address of a Java descriptor here before the descriptor itself is
// opened.
constexpr std::string_view kDownloadsKey = "Software\\Torvi\\Downloads\\URL";
constexpr std::string_view kMimeDatabaseKey = "MIME\\Database\\Content Type\\";
constexpr WideView kJavaDescriptorExtension = u".jad";
constexpr std::string_view kDrmClientLibrary = "LsOmaClient.dll";
constexpr std::string_view kDrmUiLibrary = "LsOmaUi.dll";
/// The device's libraries export their entry points by number.
constexpr const char* kDrmClientEntry = "#221";
constexpr const char* kDrmUiEntry = "#6";
// In bytes. Divided by the pointer size it gives 260 slots where a pointer takes four bytes, and
// 130 where it takes eight.
constexpr size_t kDrmResultBlockSize = 1040;

// The root ends in a backslash, so the type is simply appended: "image/png" gives
// "MIME\Database\Content Type\image/png".
std::string MimeDatabaseKey(std::string_view mime_type) { return std::string(kMimeDatabaseKey).append(mime_type); }

// Only the presence of a value named after the program counts; its text is not looked at.
bool IsMapped(std::string_view program) {
  return RegistryKey(RegistryHive::LocalMachine, platform::kProgramsKey).ReadString(program).has_value();
}

/// The device's DRM agent, loaded once and kept.
using DrmStoreEntry = int (*)(void* owner, const char16_t* file, const char* const* types, int count, uint64_t id,
                              int reserved1, int reserved2, void* result_block, uint32_t* result_flag);
// Null when a library or an entry point is missing. `entry` is set only at the end, so a failed
// attempt is repeated on the next call. The library objects are never deleted, which keeps the
// returned function valid.
DrmStoreEntry LoadOmaLibraries() {
  static DrmStoreEntry entry = nullptr;
  if (entry) return entry;
  static auto* const client = new platform::DynamicLibrary;
  static auto* const ui = new platform::DynamicLibrary;
  // The client's entry point is looked up only as a condition for going on; the function that gets
  // called comes from the UI library.
  if (IsError(client->Load(kDrmClientLibrary)) || !client->GetSymbol(kDrmClientEntry)) return nullptr;
  if (IsError(ui->Load(kDrmUiLibrary))) return nullptr;
  entry = reinterpret_cast<DrmStoreEntry>(ui->GetSymbol(kDrmUiEntry));
  return entry;
}

// The agent writes here through the pointer that PassToOmaLibrary gives it. Nonzero becomes `open`
// in the DrmEntry.
uint32_t g_drm_result_flag = 0;

}  // namespace

// Both kinds of slash count as separators, whatever the platform's own is. "..\x/a:b.jad" gives
// "ab.jad", and "x/" leaves nothing and so gives "download".
WideString HandoffBaseName(WideView name) {
  const size_t separator = name.find_last_of(u"\\/");
  WideString base(separator == name.npos ? name : name.substr(separator + 1));
  // Characters are removed before the names are tested, since removal can produce a special name:
  // ":.." turns into ".." and must still end as "download".
  std::erase_if(base, [](char16_t c) { return c < 0x20 || c == u':'; });
  if (base.empty() || base == u"." || base == u"..") return WideString(u"download");
  return base;
}

// Created on first use and never destroyed. Adding an entry can move the others, so a pointer from
// FindById or FindByPath holds only until the next Add.
std::vector<DrmEntry>& DrmEntries() {
  static auto* const entries = new std::vector<DrmEntry>;
  return *entries;
}

const DrmEntry* DrmEntryList::FindById(UrlId id) {
  for (const DrmEntry& entry : DrmEntries())
    if (entry.url_id == id) return &entry;
  return nullptr;
}

// The comparison is exact: a path that differs in case or in its slashes is not found.
const DrmEntry* DrmEntryList::FindByPath(WideView path) {
  for (const DrmEntry& entry : DrmEntries())
    if (entry.path == path) return &entry;
  return nullptr;
}

// The first entry for an id wins; a later call with another path or flag changes nothing.
void DrmEntryList::Add(UrlId id, WideView path, bool open) {
  if (!FindById(id)) DrmEntries().push_back({id, WideString(path), open});
}

// The address kept for messages is that of the URL as given, while the content type comes from its
// Final().
ContentHandoff::ContentHandoff(const Url& url, Tab* window)
    : url_text_(url.UniName()), content_type_(url.Final().GetContentType()), url_(url), in_use_(url), window_(window) {}

// Covers an object that goes while it still waits: the handler would otherwise call back into
// freed memory.
ContentHandoff::~ContentHandoff() {
  if (waits_on_) waits_on_->UnsetCallBacks(this);
}

// Either hands the content on at once or parks the object until data come. OnDataLoaded calls it a
// second time, then with data present, so that call takes the direct path.
Status ContentHandoff::StartOnFirstData(std::unique_ptr<ContentHandoff> handoff) {
  const Url data = handoff->url_.Final();
  // Waiting makes sense only while nothing is stored and a load is under way. With data there, or
  // with no loading handler, the agent is tried immediately.
  MessageHandler* handler = data.GetContentSize() == 0 ? data.FirstLoadingHandler() : nullptr;
  if (!handler) {
    if (handoff->PassToOmaLibrary()) return STATUS_OK;
    // Nobody takes the rest.
    data.StopLoading(nullptr);
    return STATUS_ERROR;
  }
  // Registered under the id of the final URL, the same id that HandleCallback compares with.
  handler->SetCallBackList(handoff.get(), data.Id(), {MSG_URL_DATA_LOADED, MSG_URL_LOADING_FAILED});
  handoff->waits_on_ = handler;
  // It goes when the data come, or when the load fails first.
  handoff.release();
  return STATUS_OK;
}

// A message for another URL is ignored and the object keeps waiting. Otherwise the object may be
// deleted before this returns, so nothing may touch its members after the call to OnDataLoaded.
void ContentHandoff::HandleCallback(MessageId message, MessageParam par1, MessageParam) {
  if (par1 != url_.Final().Id()) return;
  if (message == MSG_URL_DATA_LOADED) return OnDataLoaded();
  // The load failed before any data came: nothing is handed on.
  std::unique_ptr<ContentHandoff> self(this);
  // Clearing the pointer after unregistering keeps the destructor from doing it a second time.
  waits_on_->UnsetCallBacks(this);
  waits_on_ = nullptr;
}

void ContentHandoff::OnDataLoaded() {
  // A message that arrives with nothing stored yet leaves the callbacks in place, and the wait
  // goes on.
  if (url_.Final().GetContentSize() == 0) return;
  // Takes back the ownership that StartOnFirstData released; from here the object is deleted on
  // every path.
  std::unique_ptr<ContentHandoff> self(this);
  waits_on_->UnsetCallBacks(this);
  waits_on_ = nullptr;
  // Ownership moves into the call, so `this` is gone afterwards and no member may be used.
  IgnoreStatus(StartOnFirstData(std::move(self)));
}

// Marks the user as told even if no handler can show the message, which keeps Start and
// StartOnHeaders from adding their general one. Without a window the main handler is used.
void ContentHandoff::TellUser(StringId text, WideView detail) {
  told_user_ = true;
  MessageHandler* handler = window_ ? window_->GetMessageHandler() : MainMessageHandler();
  if (!handler) return;
  WideString message = GetLanguageString(text);
  if (!detail.empty()) message = Concat(message, u"\n", detail);
  handler->PostUiRequest({.kind = UiRequestKind::MessageBox,
                          .first_text = WideString(u"Torvi"),
                          .second_text = message,
                          .icon = MessageIcon::Information});
}

Status ContentHandoff::Start() {
  const std::string_view mime_type = url_.Final().MimeType();
  Status status;
  // Rights objects are OmaDrm too, but have other MIME types; they fail this test and reach the
  // download agent through StartOnLoaded.
  if (content_type_ == ContentType::OmaDrm && (mime_type == kDrmMessageType || mime_type == kDrmContentType)) {
    status = PassToOmaLibrary() ? STATUS_OK : STATUS_ERROR;
  } else if (content_type_ == ContentType::UserCertificate || content_type_ == ContentType::CaCertificate ||
             content_type_ == ContentType::PemFile || content_type_ == ContentType::Pkcs12 ||
             content_type_ == ContentType::InternetShortcut) {
    status = ToMimeHandler(url_.Final().UniName());
  } else {
    status = StartOnLoaded();
  }
  // The general message is a last resort: it is left out when a more specific one was given, and
  // when memory ran out.
  if (IsError(status) && status != STATUS_NO_MEMORY && !told_user_) TellUser(kStringNoProgramForContent, url_text_);
  return status;
}

Status ContentHandoff::StartOnHeaders() {
  const Status status = ToMimeHandler(url_.Final().UniName());
  if (IsError(status) && status != STATUS_NO_MEMORY && !told_user_) TellUser(kStringNoProgramForContent, url_text_);
  return status;
}

// Chooses by the content type fixed in the constructor. Descriptors and other DRM types try the
// download agent first and the MIME handler second; rights objects have no such second choice.
Status ContentHandoff::StartOnLoaded() {
  const std::string_view mime_type = url_.Final().MimeType();
  switch (content_type_) {
    case ContentType::JavaDescriptor: {
      const RegistryKey key(RegistryHive::LocalMachine, kDownloadsKey);
      // A failed write ends the hand-off here, before any file is saved.
      RETURN_IF_ERROR(key.Write("", ToUtf8(url_text_)));
      return SaveAndOpenJad();
    }
    case ContentType::OmaDrm:
      if (mime_type.empty()) return STATUS_ERROR;
      if (mime_type == kDrmRightsXmlType || mime_type == kDrmRightsWbxmlType) return HandToDownloadAgent();
      [[fallthrough]];
    case ContentType::OmaDownloadDescriptor:
      // The listener is told before the attempt, so it hears of the hand-off even when no program
      // takes the content.
      if (window_) window_->GetListener().OnContentHandoff(window_->GetCommander());
      if (IsOk(HandToDownloadAgent())) return STATUS_OK;
      return ToMimeHandler(url_text_);
    default: return ToMimeHandler(url_text_);
  }
}

// Saves the data to the cache folder, then starts the agent with a switch for the type and the
// host path of the file. A rights object in XML gives the arguments "xr" and the path.
Status ContentHandoff::HandToDownloadAgent() {
  const std::string_view mime_type = url_.Final().MimeType();
  if (mime_type.empty()) return STATUS_ERROR;
  // Only the last segment of the name: "../" in an address must not place the file elsewhere.
  const WideString path = ResolvePath(HandoffBaseName(url_.Final().SuggestedFileName()), Folder::Cache);
  if (url_.CopyDataToFile(path) != UrlError::None) return STATUS_ERROR;

  std::vector<std::string> arguments;
  if (mime_type == kDrmRightsWbxmlType) arguments.emplace_back("br");
  if (mime_type == kDrmRightsXmlType) arguments.emplace_back("xr");
  if (mime_type == "application/vnd.oma.dd+xml") arguments.emplace_back("dl");
  // The path goes only with a switch; for a type without one the agent starts with no arguments.
  if (!arguments.empty()) arguments.push_back(platform::ToHostPath(ToUtf8(path)));
  return IsOk(platform::LaunchProgram(kDownloadAgent, arguments)) ? STATUS_OK : STATUS_ERROR;
}

Status ContentHandoff::SaveAndOpenJad() {
  WideString name = HandoffBaseName(url_.Final().SuggestedFileName());
  // The file is opened by its path alone, so the name must carry the extension: "game.txt" becomes
  // "game.txt.jad", while "game.JAD" stays.
  if (!EndsWithIgnoreCase(name, kJavaDescriptorExtension) || name.size() < kJavaDescriptorExtension.size())
    name.append(kJavaDescriptorExtension);
  const WideString path = ResolvePath(name, Folder::TempDownload);
  if (const UrlError error = url_.SaveCachedDataAs(path); error != UrlError::None)
    return MapPlatformErrorToStatus(error);
  return SystemInfo::ExecuteApplication(path);
}

// Type and address both come from `url_text`, which callers give either as the original or as the
// final address.
Status ContentHandoff::ToMimeHandler(WideView url_text) {
  const Url url = UrlApi::GetUrl(url_text);
  const NarrowString mime_type(url.MimeType());
  // An empty type reads the value of the root itself.
  const RegistryKey key(RegistryHive::ClassesRoot, mime_type.empty() ? std::string() : MimeDatabaseKey(mime_type));
  const std::optional<std::string> class_id = key.ReadString("CLSID");
  // No message has been shown at this point, so `told_user_` stays false and the caller gives the
  // general one.
  if (!class_id) return STATUS_ERROR;
  const Status status = OpenWithMimeHandler(*class_id, url_text, FromUtf8(mime_type));
  // A handler that fails has said why.
  if (IsError(status)) told_user_ = true;
  return status;
}

// Reads the types from the first block, copies the data to the cache folder and has the agent
// store that file. False can also follow a successful store, when the device has no entry for the
// inner type.
bool ContentHandoff::PassToOmaLibrary() {
  const std::string_view mime_type = url_.Final().MimeType();
  DrmTypes types;
  const Status read = TrapFrame::Run([&] {
    const auto reader = url_.GetDescriptor({.read_as = ReadAs::Bytes});
    if (!reader) return;
    bool more = false;
    reader->RetrieveData(more);
    types = ReadDrmTypes(mime_type, reader->Bytes());
  });
  // Only lack of memory stops here. After another failure, or without a reader, the types keep
  // their defaults: a count of 1 and no inner type.
  if (RanOutOfMemory(read)) return false;

  const DrmStoreEntry store = LoadOmaLibraries();
  if (!store) return false;
  const WideString file = ResolvePath(HandoffBaseName(url_.Final().SuggestedFileName()), Folder::Cache);
  if (url_.CopyDataToFile(file) != UrlError::None) return false;
  const NarrowString outer(mime_type);
  // The pointers borrow from `outer` and `types`, which must outlive the agent's call.
  // `types.count` tells the agent how many of the two to read.
  const char* type_list[2] = {outer.c_str(), types.inner_type.c_str()};
  // Pointer elements give the block the alignment its first slot needs, and the null fill lets an
  // untouched slot be recognised below.
  std::vector<void*> result_block(kDrmResultBlockSize / sizeof(void*), nullptr);
  // The file may still be filling: the agent learns how much is to come.
  const uint64_t length = url_.Final().ContentLength().value_or(0);
  const int result =
      store(nullptr, file.c_str(), type_list, types.count, length, 0, 0, result_block.data(), &g_drm_result_flag);
  // Zero means success. The first slot then points to the stored path as zero-terminated text,
  // which is copied before use.
  if (result == 0 && result_block[0]) {
    const WideString stored(static_cast<const char16_t*>(result_block[0]));
    // StoreDrmContent later finds this entry by its path: a flag of 0 is kept as `open` false,
    // which makes it open the document.
    DrmEntryList::Add(url_.Id(), stored, g_drm_result_flag != 0);
    // The embedder learns where the agent keeps the content, as a download into that place.
    if (window_) {
      // A length beyond the range of int is clamped: 3000000000 is reported as 2147483647.
      window_->GetListener().OnDownloadRequest(
          window_->GetCommander(),
          {url_text_, stored, outer, SaturateCast<int>(length), DownloadRequest::Kind::SaveToFolder, file});
    }
  }
  // Checked before the agent's result, so when both go wrong the user reads that the content
  // cannot be shown, not that it was not stored.
  const bool handled = RegistryKey(RegistryHive::ClassesRoot, MimeDatabaseKey(types.inner_type)).Exists();
  if (!handled) {
    TellUser(kStringProtectedContentNotShown, {});
    return false;
  }
  if (result != 0) {
    TellUser(kStringProtectedContentNotStored, {});
    return false;
  }
  return true;
}

// The handler classes of the MIME database.

namespace {

/// Tells the user that a step of the hand-off failed: its result, and the system's words for the error that the
/// failing call left. An error the system has no words for is not told.
void ShowComError(platform::HRESULT result) {
  // Read first, because later system calls may replace the thread's last error.
  const int error = platform::GetLastError();
  if (platform::Succeeded(result)) return;
  const std::optional<std::string> message = platform::FormatSystemMessage(error);
  MessageHandler* handler = MainMessageHandler();
  if (!message || !handler) return;
  // The result appears as a signed decimal number: 0x80004005 reads -2147467259.
  const WideString text = Concat(u"Error: ", FromUtf8(std::to_string(result)), u"\n", FromUtf8(*message));
  handler->PostUiRequest({.kind = UiRequestKind::MessageBox,
                          .first_text = WideString(u"Torvi"),
                          .second_text = text,
                          .icon = MessageIcon::Error});
}

/// Releases what it holds when it goes.
template <class Interface>
struct ComReference {
  ~ComReference() {
    if (pointer) pointer->Release();
  }
  // Overwrites the pointer without releasing an earlier one, so each reference is to be filled
  // only once.
  void** Out() { return reinterpret_cast<void**>(&pointer); }
  Interface* pointer = nullptr;
};

}  // namespace

// Each step runs only if those before it succeeded, so `result` keeps the first failure. The
// references release whatever was obtained, on failure as well as on success.
Status OpenWithMimeHandler(std::string_view class_id, WideView url_text, WideView mime_type) {
  using namespace platform;
  const WideString class_text = FromUtf8(class_id);
  Guid guid;
  ComReference<IUnknown> handler;
  ComReference<IPersistMoniker> persist;
  ComReference<IMimeHandlerType> type_receiver;
  ComReference<IMoniker> moniker;
  HRESULT result = CLSIDFromString(class_text.c_str(), &guid);
  if (Succeeded(result)) result = CoCreateInstance(guid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, handler.Out());
  if (Succeeded(result)) result = handler.pointer->QueryInterface(IID_IPersistMoniker, persist.Out());
  if (Succeeded(result)) result = handler.pointer->QueryInterface(kMimeHandlerTypeIid, type_receiver.Out());
  if (Succeeded(result)) result = UrlMonikerCreate(nullptr, nullptr, url_text, nullptr, &moniker.pointer);
  if (Failed(result)) {
    // The user has been told already.
    ShowComError(result);
    return STATUS_NOT_SUPPORTED;
  }
  const WideString type(mime_type);
  // The handler must know the type before Load gives it the address.
  type_receiver.pointer->SetContentType(0, type.c_str());
  ComReference<IBindCtx> context;
  // STATUS_OK stands for a handler that was created and has its moniker; the outcome of Load is
  // not part of it.
  if (Succeeded(CreateBindCtx(0, &context.pointer))) persist.pointer->Load(false, moniker.pointer, context.pointer, 0);
  return STATUS_OK;
}

// A temporary object is enough, since Start never waits for messages.
Status StartContentHandoff(const Url& url, Tab& window) { return ContentHandoff(url, &window).Start(); }

// Protected content may have to wait for data, so its object lives on the heap and can outlast
// this call; the other route ends within it.
Status StartContentHandoffOnHeaders(const Url& url, Tab& window) {
  if (IsHandedOffOnFirstData(url))
    return ContentHandoff::StartOnFirstData(std::make_unique<ContentHandoff>(url, &window));
  return ContentHandoff(url, &window).StartOnHeaders();
}

// Must name the same types as the first branch of Start, since both lead to PassToOmaLibrary.
bool IsHandedOffOnFirstData(const Url& url) {
  const Url data = url.Final();
  return data.GetContentType() == ContentType::OmaDrm &&
         (data.MimeType() == kDrmMessageType || data.MimeType() == kDrmContentType);
}

// Makes the same lookup as ToMimeHandler. A class id that is present may still fail to create its
// handler.
bool HasMimeHandler(const Url& url) {
  const std::string_view mime_type = url.Final().MimeType();
  return RegistryKey(RegistryHive::ClassesRoot, mime_type.empty() ? std::string() : MimeDatabaseKey(mime_type))
      .ReadString("CLSID")
      .has_value();
}

// Tries a running installer first and launches one only if its window does not take the address.
// The ContentHandoff serves only to show messages, through the main handler as it has no window.
Status ContentHandoffJad(WideView address) {
  ContentHandoff handoff(UrlApi::GetUrl(address), nullptr);
  if (!IsMapped(kJavaInstaller)) {
    handoff.TellUser(kStringNoProgramForContent, address);
    return STATUS_ERROR;
  }
  if (platform::SendCopyData(kJavaInstallerWindow, address)) return STATUS_OK;
  // Each part its own argument: the address goes to the installer as it is, whatever it holds.
  const std::vector<std::string> arguments = {std::string(kJavaStorageOption), std::string(kJavaInstallOption),
                                              ToUtf8(address)};
  if (IsOk(platform::LaunchProgram(kJavaInstaller, arguments))) return STATUS_OK;
  handoff.TellUser(kStringNoProgramForContent, address);
  return STATUS_ERROR;
}

}  // namespace torvi
