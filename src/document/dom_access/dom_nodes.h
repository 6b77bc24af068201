// Making, moving and editing nodes for scripts. What is made belongs to the caller until it is inserted.
#pragma once

#include <memory>

#include "document/html_element.h"

namespace torvi {

std::unique_ptr<HtmlElement> DomCreateElement(const DocumentContext& context, WideView name, NamespaceIndex ns);
/// A root without a document, to hold the nodes of a document fragment.
std::unique_ptr<HtmlElement> CreateEmptyElement();
/// `type` is Text, Cdata or Comment.
std::unique_ptr<HtmlElement> DomCreateTextOrComment(const DocumentContext& context, ElementType type, WideView text);
std::unique_ptr<HtmlElement> DomCreateProcessingInstruction(const DocumentContext& context, WideView target,
                                                            WideView data);
std::unique_ptr<HtmlElement> DomCreateDoctype(const DocumentContext& context, const XmlDocumentInfo& info);
std::unique_ptr<HtmlElement> DomCloneNode(const DocumentContext& context, const HtmlElement& source, bool deep);

/// Parses HTML into `target`, after its children. A `target` that is a root is filled as `context_element` would be.
/// The scripts in it never run. Fails while the document's own parser stands inside the target.
Status ParseFragment(HtmlElement& target, const DocumentContext& context, WideView text,
                     const HtmlElement* context_element = nullptr);

/// Links a subtree that is in no tree before `before`, or last when that is null.
void InsertParsedSubtree(HtmlElement& parent, const DocumentContext& context, HtmlElement& element,
                         HtmlElement* before);
/// Unlinks a subtree, which then has no owner.
void RemoveChildForDom(HtmlElement& element, const DocumentContext& context);
/// While it lasts, a subtree that leaves its place in the document and goes back in elsewhere, with nothing run
/// between, keeps what the document registered of it, so that a move costs the same however much the subtree holds.
/// Without effect where the subtree or `destination` is outside the document. Of the nodes of kinds that the document
/// reacts to as they enter or leave, style sheets, frames, controls and the like, the subtree keeps what was
/// registered only if it goes back in at the same place in the order of the tree, as a node that is wrapped in a new
/// parent does; elsewhere they are forgotten and enter again. If the subtree did not go back in, the document forgets
/// it at the end.
class DomMoveScope {
 public:
  DomMoveScope(const DocumentContext& context, HtmlElement& top, const HtmlElement& destination);
  DomMoveScope(const DomMoveScope&) = delete;
  DomMoveScope& operator=(const DomMoveScope&) = delete;
  ~DomMoveScope();

 private:
  const DocumentContext context_;
  HtmlElement* top_ = nullptr;
};
/// Frees the children that no script object holds.
void RemoveAllChildrenForDom(HtmlElement& parent, const DocumentContext& context);
/// Makes the documents that still load something for elements of a tree that is in none, such as a picture that a
/// script made and dropped, forget those elements before the tree is freed.
void DropLoadsOfDetachedTree(HtmlElement& top);

/// Replaces the data of a text, comment or processing instruction, or the source of an external script.
void DomSetText(HtmlElement& node, const DocumentContext& context, WideView text);
WideString GetDomTextContent(const HtmlElement& node);
/// In upper case for the known elements of a document parsed as HTML.
WideString GetDomTagName(const HtmlElement& element);

/// Whether the resource of a SCRIPT, IMG or style-sheet LINK has arrived.
bool LoadFinished(const HtmlElement& element);

}  // namespace torvi
