#include "dom/debug/debug_connection.h"

#include "dom/debug/xml_text_tree.h"
#include "foundation/messages/message_handler.h"
#include "network/socket_comm.h"
#include "prefs/collections/dev_tools_prefs.h"
#include "url/url_api.h"

namespace torvi {
namespace {

/// Starts the connection, a second after start-up.
constexpr MessageId MSG_DEBUG_START{154};
constexpr uint32_t kStartDelayMs = 1000;
constexpr WideView kLoopback = u"127.0.0.1";
/// A length has at most this many digits.
constexpr size_t kMaxLengthDigits = 19;
constexpr size_t kReadSize = 8192;
constexpr WideView kXmlStart = u"<?xml ";

void AppendBigEndian(std::u16string_view text, ByteVector& bytes) {
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
  }
}

}  // namespace

DebugConnection::~DebugConnection() { Disconnect(); }

Status DebugConnection::Connect(WideView host, uint16_t port) {
  Disconnect();
  const std::optional<platform::SocketAddress> address = platform::SocketAddress::FromText(ToUtf8(host), port);
  ServerName* server = address ? UrlApi::GetServerName(host, true) : nullptr;
  if (!server) return STATUS_ERROR;
  RETURN_IF_ERROR(TrapFrame::Run([&] {
    auto socket = MakeComm<SocketComm>(*server, port, SocketComm::Counting::NotCounted);
    socket->SetFixedAddress(*address);
    AttachLower(std::move(socket));
  }));
  lower_->Load();
  return STATUS_OK;
}

void DebugConnection::Disconnect() {
  incoming_.clear();
  saved_byte_.reset();
  if (!lower_) return;
  for (DebugService* service : services_) {
    if (service->enabled) service->OnDisable(service->GetName());
  }
  lower_.reset();
}

void DebugConnection::Send(WideView service, WideView payload) {
  if (!lower_) return;
  const WideString text = Concat(service, u" ", payload);
  ByteVector bytes;
  AppendBigEndian(FromUtf8(std::to_string(text.size()) + " "), bytes);
  AppendBigEndian(text, bytes);
  lower_->SendData(bytes);
}

void DebugConnection::AnnounceServices() {
  WideString names;
  for (const DebugService* service : services_) {
    if (!names.empty()) names += u',';
    names += service->GetName();
  }
  Send(u"*services", names);
}

void DebugConnection::ConnectionEstablished() { AnnounceServices(); }

void DebugConnection::ProcessReceivedData() {
  uint8_t buffer[kReadSize];
  while (lower_) {
    const size_t read = lower_->ReadData(buffer);
    if (read == 0) return;
    if (RanOutOfMemory(Receive(ByteView(buffer, read)))) return;
  }
}

void DebugConnection::ConnectionClosed(UrlError) {
  // No new attempt is made: the proxy is gone until the browser starts again.
  Disconnect();
}

Status DebugConnection::Receive(ByteView bytes) {
  RETURN_IF_ERROR(TrapFrame::Run([&] {
    for (const uint8_t byte : bytes) {
      if (!saved_byte_) {
        saved_byte_ = byte;
        continue;
      }
      incoming_.push_back(static_cast<char16_t>(*saved_byte_ << 8 | byte));
      saved_byte_.reset();
    }
  }));
  return ParseIncoming();
}

Status DebugConnection::ParseIncoming() {
  for (;;) {
    size_t digits = 0;
    uint64_t length = 0;
    while (digits < incoming_.size() && digits <= kMaxLengthDigits && incoming_[digits] >= u'0' &&
           incoming_[digits] <= u'9') {
      length = length * 10 + (incoming_[digits] - u'0');
      ++digits;
    }
    if (digits == incoming_.size() && digits <= kMaxLengthDigits) return STATUS_OK;
    // A length must be followed by a space, be one at least, and fit its digits; anything else loses the stream.
    if (digits == 0 || digits > kMaxLengthDigits || incoming_[digits] != u' ' || length == 0) {
      incoming_.clear();
      return STATUS_ERROR;
    }
    if (incoming_.size() - digits - 1 < length) return STATUS_OK;
    const std::u16string message = incoming_.substr(digits + 1, length);
    incoming_.erase(0, digits + 1 + length);
    RETURN_IF_ERROR(TrapFrame::Run([&] { Dispatch(message); }));
  }
}

void DebugConnection::Dispatch(WideView message) {
  constexpr WideView kEnable = u"*enable ";
  constexpr WideView kDisable = u"*disable ";
  // A service may leave while it handles a message.
  const std::vector<DebugService*> services = services_;
  if (message.starts_with(kEnable) || message.starts_with(kDisable)) {
    const bool enable = message.starts_with(kEnable);
    const WideView name = message.substr(enable ? kEnable.size() : kDisable.size());
    for (DebugService* service : services) enable ? service->OnEnable(name) : service->OnDisable(name);
    return;
  }
  const size_t space = message.find(u' ');
  const WideView service_name = space == message.npos ? WideView(u"*data") : message.substr(0, space);
  const WideView payload = space == message.npos ? message : message.substr(space + 1);
  if (payload.starts_with(kXmlStart)) {
    std::unique_ptr<XmlTextNode> root;
    const Status parsed = XmlTextTree::Parse(payload, root);
    if (parsed == STATUS_NO_MEMORY) RaiseOutOfMemory();
    if (IsOk(parsed)) {
      for (DebugService* service : services) service->OnXmlMessage(service_name, *root);
      return;
    }
  }
  for (DebugService* service : services) service->OnMessage(service_name, payload);
}

DebugStarter::DebugStarter() : connection_(std::make_unique<DebugConnection>()) {
  if (!DevToolsPrefs::Get().Boolean(DevToolsPref::EnableDebugging)) return;
  MessageHandler* handler = MainMessageHandler();
  if (!handler) return;
  handler->SetCallBack(this, MSG_DEBUG_START);
  PostDelayedMessage(handler, MSG_DEBUG_START, 0, 0, kStartDelayMs);
}

DebugStarter::~DebugStarter() {
  if (MessageHandler* handler = MainMessageHandler()) handler->UnsetCallBacks(this);
}

void DebugStarter::HandleCallback(MessageId message, MessageParam, MessageParam) {
  if (message != MSG_DEBUG_START) return;
  const DevToolsPrefs& prefs = DevToolsPrefs::Get();
  // The proxy runs on the device itself: no other host is ever connected to.
  const WideString& host = prefs.String(DevToolsStringPref::ProxyHost);
  if (host != kLoopback) return;
  IgnoreStatus(connection_->Connect(host, static_cast<uint16_t>(prefs.Integer(DevToolsPref::ProxyPort))));
}

}  // namespace torvi
