#pragma once

#include <optional>
#include <vector>

#include "url/url.h"
#include "xml/names/xml_characters.h"
#include "xml/xml_token.h"

namespace torvi {

/// The text of a document or external entity as it arrives. Text is admitted with its line ends normalised and its
/// characters checked, so that no scanner has to do either; the terminating zero of Text() is then the only zero.
class XmlInputSource {
 public:
  explicit XmlInputSource(Url url) : url_(std::move(url)) {}

  const Url& GetBaseUrl() const { return url_; }
  void SetBaseUrl(Url url) { url_ = std::move(url); }

  /// Holds the text until the next Admit, so that views of Text() stay valid.
  void Append(WideView text, bool more_follows);
  bool HasAllData() const { return !more_follows_; }

  /// Whether the text begins with an XML or text declaration; nothing until enough of it is there to tell.
  std::optional<bool> StartsWithDeclaration() const;
  /// The version decides what a line end is. Until it is set, only the declaration is admitted.
  void SetVersion(XmlVersion version) { version_ = version; }
  void Admit();

  const WideString& Text() const { return text_; }
  /// Whether Text() can grow no further.
  bool IsDataComplete() const;
  /// Whether Text() ends because the next character is not allowed.
  bool StopsAtInvalidCharacter() const { return invalid_character_; }

  /// May drop the text before `offset`. Gives how much it dropped.
  size_t Consume(size_t offset);
  size_t ConsumedLength() const { return consumed_; }

  /// Cheap for offsets asked in rising order. Only LF, CR and CR LF as they stood end a line here: a NEL or LS that
  /// XML 1.1 turns into a line end of the text counts as one column, as in the document the user sees.
  XmlLocation Locate(size_t offset);

 private:
  struct Mark {
    size_t offset = 0;
    XmlLocation location{0, 0};
  };

  size_t AdmitUnusual(WideView rest, XmlVersion version);
  bool AwaitsVersion() const { return !version_ && text_.ends_with(u'>'); }

  Url url_;
  WideString held_;
  WideString text_;
  std::optional<XmlVersion> version_;
  size_t consumed_ = 0;
  /// Where a NEL or LS became a LF, counted from the start of the source; rising.
  std::vector<size_t> unbroken_line_ends_;
  Mark floor_;  ///< Nothing before it is asked for again.
  Mark last_located_;
  bool started_ = false;
  bool more_follows_ = true;
  bool after_carriage_return_ = false;
  bool invalid_character_ = false;
};

}  // namespace torvi
