#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

class DocumentParts;

/// How find-in-page matches.
struct TextSearchOptions {
  bool forward = true;
  bool match_case = false;
  bool whole_words = false;
  bool links_only = false;
  bool wrap = false;

  bool operator==(const TextSearchOptions&) const = default;
};

/// A window's running find-in-page.
class TextSearchRecord {
 public:
  /// Any real change starts the search afresh.
  void Set(WideView text, const TextSearchOptions& options) {
    if (text != text_ || options != options_) Restart();
    text_ = text;
    options_ = options;
  }
  void Restart() {
    document_ = nullptr;
    restart_ = true;
  }
  void ClearRestart() { restart_ = false; }

  const WideString& GetText() const { return text_; }
  const TextSearchOptions& GetOptions() const { return options_; }
  bool NeedsRestart() const { return restart_; }
  /// The document that holds the current match.
  DocumentParts* GetDocument() const { return document_; }
  void SetDocument(DocumentParts* document) { document_ = document; }

 private:
  WideString text_;
  TextSearchOptions options_;
  DocumentParts* document_ = nullptr;
  bool restart_ = true;
};

}  // namespace torvi
