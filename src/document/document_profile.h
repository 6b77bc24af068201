#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "document/access_keys.h"
#include "document/link_relation.h"
#include "document/names/color_names.h"
#include "document/names/html_names.h"
#include "foundation/strings/wide_string.h"
#include "url/url.h"

namespace torvi {

class DocumentParts;
class DocumentRendering;
class DocumentScripts;
class AuthorStyleSheet;
class AuthorStyleSheets;
class FramesDocument;
class HtmlElement;
class LayoutWorkplace;
class LogicalDocument;
class TreeLayout;
class WmlContext;
struct XmlDocumentInfo;

enum class CompatMode : uint8_t { Quirks, Standards };
/// Whose style settings the window shows documents with.
enum class DocumentViewMode : uint8_t { User = 0, Author = 1 };

/// What the preferences can switch off, so that the fallback content of its element is shown.
enum class DocumentFeature { Frames, InlineFrames, Plugins, Canvas };

/// What a META refresh asks for. An empty URL reloads the document.
struct RefreshOrder {
  Url url;
  int seconds = 0;
};

/// The parts of an HTML DOCTYPE.
struct HtmlDoctype {
  WideString name;
  WideString public_id;
  WideString system_id;
};

/// What has been learnt about one document while it was parsed, which style, layout and the browsing model then
/// consult. It points to elements but owns none.
///
/// The parsers make no boxes: InsertElement marks what it inserts, and the next reflow lays it out.
class DocumentProfile {
 public:
  /// What the parser should do after an insertion.
  enum class InsertResult { Inserted, StopParsing };

  explicit DocumentProfile(LogicalDocument& document);
  DocumentProfile(const DocumentProfile&) = delete;
  ~DocumentProfile();

  LogicalDocument& logical_document() const { return document_; }
  /// Null for a document that is not shown in any frame.
  FramesDocument* frames_document() const;
  /// The same document, as the tree reaches its parts.
  DocumentParts* document_parts() const;
  /// The same document, as far as style and layout read it; null where `frames_document` is.
  DocumentRendering* rendering() const;
  LayoutWorkplace* GetLayoutRoot() const;
  /// The same workplace, as the profile tells it what the document says of its view.
  TreeLayout* GetTreeLayout() const;
  const Url& GetUrl() const;
  /// For per-host preferences.
  WideView GetHostName() const;
  HtmlElement* GetRootElement() const;
  HtmlElement* GetDocumentElement() const;
  HtmlElement* GetHeadElement() const;
  HtmlElement* body_element() const { return body_element_; }
  void SetBodyElement(HtmlElement* body);
  HtmlElement* bgsound_element() const { return bgsound_element_; }

  bool IsXml() const;
  bool IsWml() const;
  bool HasWmlContext() const;
  /// Made when the frame has none; null without a frame.
  WmlContext* GetWmlContext() const;
  /// A WML deck's parse has come to the end of a card: the card's tasks may run.
  void EndWmlCard() const;
  bool IsScriptingEnabled() const;
  /// Scripts run here, or will once the first of them makes the script environment.
  bool ScriptsMayRun() const;
  bool IsEnabled(DocumentFeature feature) const;
  bool is_frameset() const { return is_frameset_; }
  void set_is_frameset(bool frameset) { is_frameset_ = frameset; }
  /// Whether anything visible has been parsed.
  bool content_seen() const { return content_seen_; }
  void set_content_seen(bool seen) { content_seen_ = seen; }

  /// Whether memory ran out in a parse step. Clearing the flag reports it to the user.
  bool out_of_memory() const { return out_of_memory_; }
  void SetOutOfMemory(bool out_of_memory);

  // Building the tree.

  /// The innermost open element, which the parser fills; null before and after the parse.
  HtmlElement* parse_position() const { return parse_position_; }
  void set_parse_position(HtmlElement* element) { parse_position_ = element; }
  bool IsTreeComplete() const;
  /// False for the elements that the parser may still add to.
  bool IsElementComplete(const HtmlElement& element) const;
  /// Links a new node as the last content of `parent` and does what its arrival asks for.
  InsertResult InsertElement(HtmlElement& parent, std::unique_ptr<HtmlElement> element);
  /// Does what the end of an element asks for. Scripts and style sheets are left to LogicalDocument::OnElementClosed.
  void EndElement(HtmlElement& element);
  /// Forgets an element that leaves the document.
  void ElementRemoved(HtmlElement& element);

  // The DOCTYPE.

  bool IsQuirksMode() const { return compat_mode_ == CompatMode::Quirks; }
  bool almost_standards() const { return almost_standards_; }
  /// The "CompatMode Override" preference wins over `mode`.
  void SetCompatMode(CompatMode mode);
  /// `text` is what follows "<!DOCTYPE".
  void HandleDoctype(WideView text);
  const HtmlDoctype& doctype() const { return doctype_; }
  void SetXmlDocumentInfo(const XmlDocumentInfo& info);
  const XmlDocumentInfo* xml_document_info() const { return xml_document_info_.get(); }

  // What the head says.

  const NarrowString& charset() const { return charset_; }
  void SetCharset(std::string_view name);
  /// The document's URL until a BASE names another.
  const Url& base_url() const;
  void SetBaseUrl(const Url& url) { base_url_ = url; }
  const std::optional<RefreshOrder>& refresh() const { return refresh_; }
  void SetRefresh(RefreshOrder order) { refresh_ = std::move(order); }
  const WideString& description() const { return description_; }
  void SetDescription(WideView text) { description_ = text; }
  int base_font_size() const { return base_font_size_; }
  void set_base_font_size(int size) { base_font_size_ = size; }
  /// The BODY's bgcolor, link, vlink or alink; kNoColor when it has none.
  ColorValue GetBodyColor(HtmlAttr which) const;
  bool IsVisitedLink(const Url& url) const;

  // Style sheets and links.

  /// Style reads them as its DocumentStyleSheets.
  AuthorStyleSheets& style_sheets() const { return *style_sheets_; }
  std::span<const LinkRelation> link_records() const { return link_records_; }
  DocumentViewMode view_mode() const { return view_mode_; }
  void SetViewMode(DocumentViewMode mode);
  /// The media types that the document has style for.
  MediaTypeBits style_flags() const { return style_flags_; }
  void AddStyleFlags(MediaTypeBits media);
  /// Whether the layout mode and the preferences let the document's own style sheets in.
  bool WantsAuthorStyle() const;
  /// Whether a style sheet was passed over because they did not.
  bool style_blocked() const { return style_blocked_; }
  /// Loads and parses the style sheets that were passed over.
  void LoadStyleLinks();
  /// Records a LINK or xml-stylesheet instruction and loads the style sheet or icon that it names.
  void HandleStyleLink(HtmlElement& element);
  /// Makes the sheet of a complete STYLE, if it is wanted.
  void ProcessStyleElement(HtmlElement& style);
  /// Makes the sheet of a LINK, instruction or import whose data has arrived. False when there is none.
  bool LoadImportedStyleSheet(HtmlElement& element);
  /// Parses `text` as the element's sheet and puts it in force.
  void MakeStyleSheet(HtmlElement& owner, WideView text, const Url& base);
  /// Drops the element's sheet and those that it imports.
  void RemoveStyleSheet(HtmlElement& element);
  void RemoveLinksOfElement(const HtmlElement& element);
  /// Restyles the elements that `sheet` matches, or all of them.
  void RequestRootReflow(const AuthorStyleSheet* sheet = nullptr);

  void SetHoverElement(HtmlElement* element);

  AccessKeys& access_keys() { return access_keys_; }
  /// See document/scripts/document_scripts.h.
  DocumentScripts& scripts() const { return *scripts_; }

  /// How far the numbering of forms and their controls has come.
  struct FormNumbering {
    HtmlElement* current_form = nullptr;
    int form_count = 0;
    int control_count = 0;
    bool form_closed = false;
  };
  FormNumbering& form_numbering() { return form_numbering_; }
  int NextEmbedNumber() { return ++embed_count_; }

 private:
  InsertResult ReactToInsertion(HtmlElement& element);
  InsertResult ReactToHtmlInsertion(HtmlElement& element);
  void NoteInsertedUnderRoot(HtmlElement& element);
  void NoteFrameset(HtmlElement& frameset);
  void SetBgsoundElement(HtmlElement& element);
  void StartForm(HtmlElement& form);
  void NumberFormControl(HtmlElement& control);
  void SetFormNumber(HtmlElement& control) const;
  void EndHtmlElement(HtmlElement& element);
  void CheckMobileDoctype(WideView name, WideView public_id);
  /// Tells the window of a top document, once, whether the document is a handheld one.
  void ReportHandheld(bool handheld);
  bool WantsHandheldStyle() const;
  bool AdmitStyleSheet(MediaTypeBits media);
  void LoadStyleSheet(HtmlElement& link);
  void AddStyleSheet(AuthorStyleSheet& sheet);
  bool IsOutrankedByTitle(const HtmlElement& owner) const;

  LogicalDocument& document_;
  HtmlElement* parse_position_ = nullptr;
  HtmlElement* body_element_ = nullptr;
  HtmlElement* bgsound_element_ = nullptr;
  HtmlElement* hover_element_ = nullptr;
  FormNumbering form_numbering_;
  int embed_count_ = 0;
  int base_font_size_ = 3;
  MediaTypeBits style_flags_;
  CompatMode compat_mode_ = CompatMode::Quirks;
  DocumentViewMode view_mode_ = DocumentViewMode::Author;
  bool out_of_memory_ = false;
  bool content_seen_ = false;
  bool is_frameset_ = false;
  bool almost_standards_ = false;
  bool handheld_reported_ = false;
  bool is_xhtml_ = false;
  bool style_blocked_ = false;
  Url base_url_;
  std::optional<RefreshOrder> refresh_;
  NarrowString charset_;
  WideString description_;
  HtmlDoctype doctype_;
  std::unique_ptr<XmlDocumentInfo> xml_document_info_;
  std::vector<LinkRelation> link_records_;
  std::unique_ptr<AuthorStyleSheets> style_sheets_;
  std::unique_ptr<DocumentScripts> scripts_;
  AccessKeys access_keys_;
};

}  // namespace torvi
