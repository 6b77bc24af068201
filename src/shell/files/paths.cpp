#include "shell/files/paths.h"

#include <algorithm>
#include <vector>

#include "foundation/strings/ascii.h"
#include "platform/files/device.h"
#include "platform/files/file_system.h"

namespace torvi {
namespace {

/// Leaves room for a number within the 255 bytes that a file system takes.
constexpr size_t kMaxNameBytes = 200;
constexpr size_t kMaxExtensionLength = 16;

bool Exists(WideView path) { return platform::StatHostPath(platform::ToHostPath(ToUtf8(path))).has_value(); }

/// With its dot; empty when the file's name has none.
WideView ExtensionOf(WideView path) {
  const WideView name = FileNameOf(path);
  const size_t dot = name.rfind(u'.');
  return dot == name.npos ? WideView() : name.substr(dot);
}

/// Takes a "(7)" off the end of `stem` and gives its number; 0 when there is none.
int TakeCopyNumber(WideView& stem) {
  const size_t open = stem.rfind(u'(');
  if (open == stem.npos || !stem.ends_with(u')')) return 0;
  const WideView digits = stem.substr(open + 1, stem.size() - open - 2);
  if (digits.size() > 8 || !std::ranges::all_of(digits, IsAsciiDigit)) return 0;
  int number = 0;
  for (const char16_t digit : digits) number = number * 10 + (digit - u'0');
  stem = stem.substr(0, open);
  return number;
}

}  // namespace

WideString CanonicalizePath(WideView path) {
  std::vector<WideView> names;
  for (const WideView name : Split(path, u'\\')) {
    if (name == u"..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != u".") {
      names.push_back(name);
    }
  }
  WideString result;
  for (const WideView name : names) {
    if (!result.empty() || path.starts_with(u'\\')) result += u'\\';
    result += name;
  }
  return result.empty() ? u"\\" : result;
}

WideString CombinePath(WideView folder, WideView file) {
  if (folder.empty() || file.starts_with(u'\\')) return CanonicalizePath(file);
  return CanonicalizePath(Concat(folder, u'\\', file));
}

WideView FileNameOf(WideView path) { return path.substr(path.find_last_of(u"\\/") + 1); }

WideString SafeFileName(WideView name, WideView fallback) {
  name = FileNameOf(name);
  const size_t first = name.find_first_not_of(u". ");
  if (first == name.npos) return WideString(fallback);
  name = name.substr(first, name.find_last_not_of(u". ") + 1 - first);

  const WideView extension = ExtensionOf(name).size() <= kMaxExtensionLength ? ExtensionOf(name) : WideView();
  WideString safe(name.substr(0, std::min(name.size() - extension.size(), kMaxNameBytes)));
  while (ToUtf8(safe).size() > kMaxNameBytes - kMaxExtensionLength) safe.pop_back();
  safe += extension;
  std::ranges::replace_if(
      safe, [](char16_t c) { return c < u' ' || WideView(u":*?\"<>|").find(c) != WideView::npos; }, u'_');
  return safe;
}

WideString MakeUniqueFileName(WideView path) {
  WideString candidate(path);
  const WideView extension = ExtensionOf(path);
  WideView stem = path.substr(0, path.size() - extension.size());
  for (int number = TakeCopyNumber(stem) + 1; Exists(candidate); ++number)
    candidate = Concat(stem, u'(', ToWideString(number), u')', extension);
  return candidate;
}

WideString FileAddress(WideView path) {
  WideString address = u"file://localhost";
  for (const char16_t c : path) {
    if (c <= u' ' || WideView(u"%#?\"").find(c) != WideView::npos)
      address += {u'%', static_cast<char16_t>(UpperHexDigit(c >> 4)), static_cast<char16_t>(UpperHexDigit(c))};
    else
      address += c == u'\\' ? u'/' : c;
  }
  return address;
}

WideString MakeSavedPagePath(WideView suggested_name) {
  IgnoreStatus(platform::MakeHostFolders(platform::ToHostPath(ToUtf8(kSavedPagesFolder))));
  WideString name = SafeFileName(suggested_name, u"page.html");
  // A compiled deck is saved as text.
  if (EndsWithIgnoreCase(name, ".wmlc")) name.pop_back();
  return MakeUniqueFileName(CombinePath(kSavedPagesFolder, name));
}

}  // namespace torvi
