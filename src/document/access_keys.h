#pragma once

#include <span>
#include <vector>

#include "foundation/strings/wide_string.h"

namespace torvi {

class DocumentRendering;
class DocumentTab;
class HtmlElement;

/// One key that activates an element, described so that the user interface can list it.
struct AccessKeyEntry {
  WideString GetDescription() const;
  WideString GetLinkAddress() const;

  char16_t key;
  HtmlElement* element;
  bool from_box;  ///< It came from the element's style, and goes with its box.
};

/// The upper-case form of a text of one character; 0 for any other text.
char16_t AccessKeyCode(WideView key_text);

/// The access keys of one document. The first element to claim a key keeps it. The window is told of each change.
class AccessKeys {
 public:
  /// `document` is null for a tree that no tab shows.
  explicit AccessKeys(const DocumentRendering* document) : document_(document) {}

  void Add(WideView key_text, HtmlElement& element);
  /// False when the key was taken.
  bool AddForBox(WideView key_text, HtmlElement& element);
  void Remove(WideView key_text);
  void RemoveOfElement(const HtmlElement& element, bool only_from_box);
  const AccessKeyEntry* Find(char16_t key) const;
  std::span<const AccessKeyEntry> entries() const { return entries_; }

 private:
  void ReportAdded(char16_t key, HtmlElement& element) const;
  DocumentTab* GetTab() const;
  void RemoveIf(const auto& unwanted);

  const DocumentRendering* document_;
  std::vector<AccessKeyEntry> entries_;
};

}  // namespace torvi
