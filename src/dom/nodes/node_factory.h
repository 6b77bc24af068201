// Which script object stands for which kind of tree element.
#pragma once

#include "foundation/status.h"

namespace torvi {

class DomDocument;
class DomNode;
class DomRuntime;
class HtmlElement;

/// A new node object for `element`, of `owner`'s document, for the environment to keep on the element: text,
/// CDATA sections, comments, processing instructions, document types and elements. The document root stands for
/// the document itself, which this does not make. A node made for an element outside any tree owns that tree.
Status DomMakeNodeObject(HtmlElement& element, DomDocument* owner, DomRuntime& runtime, DomNode*& node);

}  // namespace torvi
