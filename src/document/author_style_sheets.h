// A document's own style sheets, as its profile puts them in force and its tree asks after them.
#pragma once

#include <memory>

#include "document/media_type.h"
#include "foundation/containers/ref.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class DocumentProfile;
class HtmlElement;
class StyleSheet;

/// The sheet of a STYLE, a LINK, an xml-stylesheet instruction or an import, as the profile puts it in force: style's
/// StyleSheet, which StyleEngine::ParseAuthorStyleSheet makes.
class AuthorStyleSheet : public RefCounted<AuthorStyleSheet> {
 public:
  virtual ~AuthorStyleSheet() = default;

  /// Null once the sheet has left its document.
  virtual HtmlElement* owner() const = 0;
  /// The media that the sheet's @media and @import rules name.
  virtual MediaTypeBits GetMediaTypes() const = 0;
  /// Of the set of sheets that the first titled sheet names, which gives way to a sheet of another title.
  virtual bool IsPreferred() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  /// For each @import, appends a LINK of kind StyleImport to the owner and hands it to the profile to be loaded.
  /// Call it once, after the sheet was added to the document. True when there were any.
  virtual bool LoadImports(DocumentProfile& profile) = 0;
  /// Whether any rule matches the element, which then has to be restyled when the sheet comes or goes.
  virtual bool ApplyToElement(HtmlElement& element, DocumentProfile& profile) const = 0;
};

/// The author style sheets of one document, in cascade order: style's DocumentStyleSheets, which the profile makes
/// with StyleEngine::CreateAuthorStyleSheets and owns, and which style reads as its own (DocumentStyleSheets::Of).
class AuthorStyleSheets {
 public:
  virtual ~AuthorStyleSheets() = default;

  /// Inserts in document order of the owners, imported sheets before the sheet that imports them.
  /// A sheet that the same element owned before is dropped.
  virtual void AddSheet(AuthorStyleSheet& sheet) = 0;
  /// Removes the element's sheet and those it imports; true when there was one.
  virtual bool RemoveForElement(const HtmlElement* element) = 0;
  virtual StyleSheet* FindForElement(const HtmlElement* element) const = 0;
  /// Call it when the media or rel attribute of an owner changed.
  virtual void MarkChanged() = 0;
  /// How many following siblings a change of an element can restyle: the longest chain of "+" in any selector in use,
  /// or the largest int when one has "~" or counts siblings.
  virtual int MaxEnabledOrder() const = 0;
};

}  // namespace torvi
