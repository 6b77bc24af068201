#include "shell/device/device_link.h"

#include <algorithm>
#include <vector>

#include "foundation/strings/ascii.h"
#include "platform/controls/notification.h"
#include "platform/services/programs.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"
#include "shell/dialogs/message_dialogs.h"
#include "shell/framework/format_string.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

using Action = DeviceLink::Action;

constexpr uint32_t kTextUnknownFunction = 0x5E744D84;
constexpr uint32_t kTextSaveContact = 0x146C51A3;
constexpr uint32_t kTextDial = 0x51E11001;
constexpr uint32_t kTextVideoPhone = 0x51E11002;
constexpr uint32_t kTextNoProgram = 0x51E11003;
constexpr int kVideoCallOfferMs = 60'000;

/// An escape is read as a hexadecimal number of up to two digits, and only one of an ASCII character is undone; two
/// characters that begin with no digit stand for a blank. A "%" without two characters after it ends the text, and so
/// does an escaped NUL.
WideString PercentDecode(WideView text) {
  constexpr int kNoDigits = u' ';
  WideString decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'%') {
      if (i + 2 >= text.size()) break;
      const int high = HexDigitValue(text[i + 1]);
      const int low = HexDigitValue(text[i + 2]);
      const int value = high < 0 ? kNoDigits : low < 0 ? high : high * 16 + low;
      if (value <= 0x7F) {
        if (value == 0) break;
        c = static_cast<char16_t>(value);
        i += 2;
      }
    }
    decoded += c;
  }
  return decoded;
}

bool TakePrefix(WideView& text, WideView prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

/// What stands before and after the first `separator`.
std::pair<WideView, WideView> SplitAt(WideView text, WideView separator) {
  const size_t at = text.find(separator);
  if (at == text.npos) return {text, {}};
  return {text.substr(0, at), text.substr(at + separator.size())};
}

/// The phone program is handed the number as it stands; it alone knows what it can dial. A number that begins with a
/// hyphen would reach that program as one of its options, so such a link is left to the page.
std::optional<DeviceLink> NumberLink(Action action, WideView number) {
  if (number.empty() || number.starts_with(u'-')) return std::nullopt;
  return DeviceLink{action, WideString(number)};
}

DeviceLink SmsLink(WideView text) {
  const auto [to, query] = SplitAt(text, u"?");
  return {.action = Action::Compose,
          .message = {.to = WideString(to), .body = WideString(SplitAt(query, u"body=").second)}};
}

DeviceLink MmsLink(WideView text) {
  const auto [to, query] = SplitAt(text, u"?");
  MessageComposer message{.kind = MessageComposer::Kind::Mms, .to = WideString(to)};
  // A key may be cut short, as "sub" for "subject"; the first field that it begins wins.
  const std::pair<WideView, WideString*> fields[] = {{u"bcc", &message.bcc},
                                                     {u"body", &message.body},
                                                     {u"cc", &message.cc},
                                                     {u"subject", &message.subject},
                                                     {u"to", &message.to}};
  for (const WideView pair : Split(query, u'&')) {
    const auto [key, value] = SplitAt(pair, u"=");
    if (key.empty() || value.empty()) continue;
    const auto field = std::ranges::find_if(fields, [key](const auto& entry) { return entry.first.starts_with(key); });
    if (field == std::end(fields)) continue;
    WideString& text = *field->second;
    const bool is_list = field->second == &message.bcc || field->second == &message.cc || field->second == &message.to;
    if (is_list)
      text = text.empty() ? WideString(value) : Concat(text, u';', value);
    else if (text.empty())
      text = value;
  }
  return {.action = Action::Compose, .message = std::move(message)};
}

std::optional<DeviceLink> WtaiLink(WideView link, WideView function) {
  if (TakePrefix(function, u"//wp/sd;")) return std::nullopt;  // Tones need a call in progress.
  if (TakePrefix(function, u"//wp/mc;") && !function.empty()) return NumberLink(Action::Call, function);
  if (TakePrefix(function, u"//wp/ap;") && !function.empty()) {
    const auto [number, name] = SplitAt(function, u";");
    std::optional<DeviceLink> contact = NumberLink(Action::AddContact, number);
    if (contact) contact->contact_name = name;
    return contact;
  }
  return DeviceLink{Action::UnknownFunction, WideString(link)};
}

void ReportMissingProgram() {
  platform::WindowManager::Get().ShowNotification(
      {GetLocalizedString(kTextProductName), GetLocalizedString(kTextNoProgram), {}});
}

void Launch(std::string_view program, const std::vector<std::string>& arguments) {
  if (IsError(platform::LaunchProgram(program, arguments))) ReportMissingProgram();
}

bool Confirm(uint32_t question, WideView subject) {
  return ConfirmDialog::Run(GetLocalizedString(kTextProductName), FormatLocalizedString(question, {subject}));
}

void OfferVideoCall(const WideString& number) {
  const platform::theme::Words& words = platform::theme::GetWords();
  platform::WindowManager::Get().ShowNotification({
      GetLocalizedString(kTextVideoPhone),
      FormatLocalizedString(kTextDial, {number}),
      {{words.yes, [number] { Launch("\\windows\\VideoCall.exe", {ToUtf8(number)}); }}, {words.no, {}}},
      kVideoCallOfferMs,
  });
}

}  // namespace

std::optional<DeviceLink> ParseDeviceLink(WideView address) {
  if (address.starts_with(u"rtsp:")) return DeviceLink{Action::Stream, WideString(address)};
  const WideString link = PercentDecode(address);
  const auto [scheme, rest] = SplitAt(link, u":");
  if (scheme == u"tel" || scheme == u"cti" || scheme == u"callto") return NumberLink(Action::Call, rest);
  if (scheme == u"tel-av") return NumberLink(Action::VideoCall, rest);
  if (scheme == u"sms" || scheme == u"smsto") return SmsLink(rest);
  if (scheme == u"mmsto") return MmsLink(rest);
  if (scheme == u"wtai") return WtaiLink(link, rest);
  return std::nullopt;
}

void HandleDeviceLink(const DeviceLink& link) {
  switch (link.action) {
    case Action::Call:
      if (Confirm(kTextDial, link.target)) Launch("phone.exe", {ToUtf8(link.target)});
      return;
    case Action::VideoCall: return OfferVideoCall(link.target);
    case Action::AddContact:
      if (Confirm(kTextSaveContact, link.contact_name.empty() ? link.target : link.contact_name))
        Launch("contacts.exe", {"-number", ToUtf8(link.target), "-name", ToUtf8(link.contact_name)});
      return;
    case Action::Compose:
      if (!link.message.Send()) ReportMissingProgram();
      return;
    case Action::Stream: return OpenWithShell(link.target);
    case Action::UnknownFunction:
      return MessageDialog::Run(GetLocalizedString(kTextProductName),
                                Concat(GetLocalizedString(kTextUnknownFunction), u' ', link.target));
  }
}

void OpenWithShell(WideView address) {
  const WideView scheme = SplitAt(address, u":").first;
  // Starting with a scheme, the address cannot be taken for an option.
  if (scheme.empty() || scheme.size() == address.size() || !std::ranges::all_of(scheme, IsAsciiAlpha)) return;
  Launch(ToUtf8(scheme) + ':', {ToUtf8(address)});
}

}  // namespace torvi
