// What the rest of the engine must hear when a script, or anything but a parser, changes a document's tree.
#pragma once

#include "document/html_element.h"

namespace torvi {

class EsThread;

/// `element` has just been linked.
void InsertedHook(const DocumentContext& context, HtmlElement& element, bool mark_dirty);
/// `element` has just been unlinked from `old_parent`, which is in the document.
void RemovedHook(const DocumentContext& context, HtmlElement& element, HtmlElement& old_parent);
/// Text at or below `node` has changed.
void ContentChanged(const DocumentContext& context, HtmlElement& node, bool inserted);

/// Has the document forget what a subtree moving within it kept registered, once it is known that it did not go back
/// in, or not where it keeps the order of the tree.
void ForgetUnmovedSubtree(const DocumentContext& context, HtmlElement& top);
/// The node right before `node` in the order of its tree, where one step finds it: its previous sibling when that has
/// no children, or its parent when it has no previous sibling. Null otherwise.
const HtmlElement* AdjacentPredecessor(const HtmlElement& node);
/// Drops the addresses that have been resolved in a subtree.
void ClearUrlCaches(HtmlElement& top);
/// Takes the document's base from its first BASE that has an href.
void UpdateBaseUrl(LogicalDocument& document);
/// Frees the LINK elements that were made for the imports of a style owner.
void RemoveStyleImports(const DocumentContext& context, HtmlElement& owner);
/// Makes the frame of an IFRAME, if the document may have it.
void CreateFrameOfIframe(DocumentProfile& profile, HtmlElement& iframe);
/// Restyles an element whose children have changed, or are complete, if a structural selector waits for that.
void RecheckStructure(DocumentRendering* document, HtmlElement& element);

}  // namespace torvi
