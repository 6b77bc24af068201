#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "document/document_profile.h"
#include "document/dom_event_type.h"
#include "document/svg_support.h"
#include "document/tree_layout.h"
#include "foundation/containers/flags.h"
#include "platform/geometry.h"
#include "url/url.h"

namespace torvi {

class DocumentLoader;
class DocumentParts;
class DocumentRendering;
class FramesDocument;
class XmlParserContext;
class HtmlElement;
class LayoutWorkplace;
class LogicalTreeAccessor;
class NamedElements;
struct XmlDocumentInfo;
enum class XmlTreeNode : uintptr_t;

/// The language that a document's text is parsed as.
enum class DocumentSyntax : uint8_t { Html, PlainText, Xml, Svg, Wml };
enum class DocumentKind : uint8_t { Undecided, Body, Frameset };
enum class FeedState : uint8_t { NotFeed, Possibly, Feed };
enum class NameKind : uint8_t { Id = 1, Name = 2 };

/// The owner of one document's element tree, of the parser that builds it and of the workplace that lays it out.
class LogicalDocument {
 public:
  /// Starts with an empty root. `document` is null for a tree that is not shown.
  explicit LogicalDocument(DocumentParts* document);
  LogicalDocument(const LogicalDocument&) = delete;
  ~LogicalDocument();
  /// Makes the workplace that lays the tree out, of the layout's class, and the SVG manager with it.
  template <class Workplace>
  void CreateLayoutWorkplace() {
    auto workplace = std::make_unique<Workplace>(document_parts_);
    layout_workplace_ = workplace.get();
    tree_layout_ = std::move(workplace);
    CreateSvgManager();
  }

  FramesDocument* frames_document() const { return frames_document_; }
  /// The document that shows the tree, as the tree reaches its parts; null for a tree that is not shown.
  DocumentParts* document_parts() const { return document_parts_; }
  /// The same document, as layout and style read it.
  DocumentRendering* rendering() const { return rendering_; }
  /// What the XML parser asks of the document that shows the tree; null for a tree that is not shown.
  XmlParserContext* parser_context() const;
  DocumentProfile& profile() { return profile_; }
  const DocumentProfile& profile() const { return profile_; }
  LayoutWorkplace* layout_workplace() const { return layout_workplace_; }
  /// The same workplace, as the tree and the profile tell it of changes.
  TreeLayout* tree_layout() const { return tree_layout_.get(); }
  /// Made with the layout workplace.
  SvgDocumentManager* svg_manager() const { return svg_manager_.get(); }
  const Url& url() const { return url_; }
  /// Never null.
  HtmlElement* root() const { return root_.get(); }
  HtmlElement* document_element() const { return document_element_; }
  void SetDocumentElement(HtmlElement* element);
  /// The BODY, or the FRAMESET of a frameset document, or the document element of an XML one with neither.
  HtmlElement* GetBodyElement() const;
  HtmlElement* FindFirstOfType(ElementType type) const;
  bool Contains(const HtmlElement& element) const;
  WideString GetTitle() const;
  DocumentKind GetDocumentKind() const;

  // Parsing.

  /// Overrides the content type of the URL. To be called before the first LoadData.
  void ForceSyntax(DocumentSyntax syntax) { syntax_ = syntax; }
  DocumentSyntax syntax() const { return syntax_.value_or(DocumentSyntax::Html); }
  bool IsXml() const { return syntax() >= DocumentSyntax::Xml; }
  bool IsWml() const { return syntax() == DocumentSyntax::Wml; }
  /// Takes all of the newly arrived text, keeping what cannot be parsed yet; an empty text resumes a parse that
  /// waited. The first call fixes the document's URL. A lack of memory is left in the profile.
  void LoadData(const Url& url, WideView text, bool more);
  /// Ends the parse for good with the text that has arrived.
  void StopParsing();
  /// Parses what a script has written. False when the parser cannot take it now.
  bool ParseWrittenText();
  /// Goes back to where the HTML parser was when it met a script that is still queued.
  void RewindParser(size_t offset);
  /// Has the frame call LoadData again, from the message loop.
  void ContinueLoading();
  /// Whether the whole text has been parsed.
  bool IsParsed() const { return parsed_; }
  /// Whether a META named another charset than the text was decoded with. The parse has then stopped, the URL
  /// carries the charset, and the document must be made again.
  bool NeedsRedecoding() const { return needs_redecoding_; }
  void RequestRedecoding();
  /// Whether the document shows the error page of a failed XML parse.
  bool CanReparseAsHtml() const { return xml_failed_; }
  /// Whether the XSLT transformation that the document named failed, so that it shows what came before the failure.
  bool TransformationFailed() const { return transformation_failed_; }
  /// For the XML tree builder: takes in a closed STYLE, runs a closed SCRIPT and ends the element.
  /// True when a script now blocks the parser.
  bool OnElementClosed(HtmlElement& element);
  FeedState feed_state() const { return feed_state_; }
  void set_feed_state(FeedState state) { feed_state_ = state; }
  /// Registers the cards, tasks and timers of the whole tree with the frame's WML context.
  void RegisterWmlTasks();

  /// Forgets a node that leaves the document.
  void ElementRemoved(HtmlElement& element);

  // Ids and names.

  HtmlElement* GetElementById(WideView id) const;
  /// The actual elements with that id or name, in document order; only those inside `scope` when one is given.
  std::vector<HtmlElement*> SearchNamedElements(WideView text, Flags<NameKind> kinds,
                                                const HtmlElement* scope = nullptr) const;
  NamedElements& named_elements() const { return *named_elements_; }
  /// A subtree that is to leave its place and enter the document again elsewhere at once, with nothing run between,
  /// so that its ids, names and access keys stay registered throughout; null when none is. A subtree with nodes of a
  /// kind that the document reacts to as they enter or leave keeps what the document registered of them only if it
  /// goes back in right after `moving_after`, the node that came right before it, so that the order of the tree stays
  /// as it was.
  HtmlElement* moving_subtree() const { return moving_subtree_; }
  const HtmlElement* moving_after() const { return moving_after_; }
  void set_moving_subtree(HtmlElement* top, const HtmlElement* after = nullptr) {
    moving_subtree_ = top;
    moving_after_ = after;
  }
  /// Whether the subtree of `top` keeps its registrations as it leaves its place.
  bool IsMovingWithin(const HtmlElement& top) const { return moving_subtree_ == &top; }

  /// Counts the MouseOver, MouseMove and MouseOut handler attributes, so that moving the pointer over a page
  /// without any costs nothing. There is no count for other events.
  void AddHandlerCount(DomEventType type);
  void RemoveHandlerCount(DomEventType type);
  std::optional<int> GetHandlerCount(DomEventType type) const;

  // XPath and XSLT.

  /// Reads the tree through XPath's tree interface: the whole document when `element` is null or in it, else the
  /// detached subtree that holds `element`. The document information and base URL default to the document's own;
  /// `start` is `element`, or the root.
  Status CreateTreeAccessor(HtmlElement* element, const Url* base_url, const XmlDocumentInfo* info,
                            std::unique_ptr<LogicalTreeAccessor>& accessor, XmlTreeNode& start);

  // Layout.

  /// Does nothing while the parse goes on or, unless forced, while the root is dirty.
  void SetLayoutComplete(bool force = false);
  /// Drops every box and marks the whole tree for style and layout.
  void ReflowAll();
  /// Runs a pending reflow.
  void UpdateLayout();
  /// The bounding rectangle of the element's box after UpdateLayout, in document coordinates.
  std::optional<Rect> GetElementRect(const HtmlElement& element);
  /// The element's rectangle in view, in document coordinates, after UpdateLayout; none when something painted after
  /// it covers any of it, or when none of it is in view.
  std::optional<Rect> GetVisibleElementRect(const HtmlElement& element);

 private:
  friend class DocumentLoader;

  void CreateSvgManager();
  void RunParser(const std::function<void()>& step);

  FramesDocument* frames_document_;
  DocumentParts* document_parts_;
  DocumentRendering* rendering_;
  XmlParserContext* parser_context_;
  Url url_;
  std::optional<DocumentSyntax> syntax_;
  FeedState feed_state_ = FeedState::NotFeed;
  bool parsed_ = false;
  bool needs_redecoding_ = false;
  bool xml_failed_ = false;
  bool transformation_failed_ = false;
  bool layout_complete_ = false;
  int handler_counts_[3] = {};
  DocumentProfile profile_;
  std::unique_ptr<TreeLayout> tree_layout_;
  LayoutWorkplace* layout_workplace_ = nullptr;
  SvgDocumentManagerPtr svg_manager_{nullptr, nullptr};
  std::unique_ptr<NamedElements> named_elements_;
  std::unique_ptr<HtmlElement> root_;
  HtmlElement* document_element_ = nullptr;
  HtmlElement* moving_subtree_ = nullptr;
  const HtmlElement* moving_after_ = nullptr;
  std::unique_ptr<DocumentLoader> loader_;
};

}  // namespace torvi
