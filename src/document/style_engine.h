// What the document tier asks of the style engine: the parsed forms of author style sheets and of the style and media
// attributes, which only style can make. Style's module implements it while it runs.
#pragma once

#include <memory>

#include "document/attributes/attr_value.h"
#include "document/media_type.h"
#include "foundation/containers/ref.h"
#include "foundation/singleton.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class AuthorStyleSheet;
class AuthorStyleSheets;
class DocumentProfile;
class HtmlElement;
class Url;

class StyleEngine : public Singleton<StyleEngine> {
 public:
  virtual ~StyleEngine() = default;

  /// The sheets of a new document.
  virtual std::unique_ptr<AuthorStyleSheets> CreateAuthorStyleSheets() = 0;
  /// The sheet of `owner` parsed from `text`, whose kind follows from the owner's title and rel. `base` is the sheet's
  /// own address, or the document's base for a STYLE.
  virtual Ref<AuthorStyleSheet> ParseAuthorStyleSheet(HtmlElement& owner, WideView text, const Url& base,
                                                      const DocumentProfile* profile) = 0;

  /// The declarations of a style attribute; null when there are none that parse.
  virtual std::unique_ptr<AttrObject> ParseStyleAttr(WideView text, DocumentProfile& profile) = 0;
  /// The queries of a media attribute.
  virtual std::unique_ptr<AttrObject> ParseMediaAttr(WideView text) = 0;
  /// The media that the element's media attribute names, whatever their conditions; none without one.
  virtual MediaTypeBits GetMediaAttrTypes(const HtmlElement& element) = 0;
};

}  // namespace torvi
