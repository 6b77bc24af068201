// How the documents of a window lie in each other and on the screen. Everything is in document units.
#pragma once

#include "platform/geometry.h"

namespace torvi {

class DocumentRendering;

/// What a document's own view shows of it: for a tab, the part that the embedder has on the screen.
Rect GetOwnVisibleRect(const DocumentRendering& document);
/// What is left of that inside the views of the documents around it.
Rect GetUnclippedVisibleRect(const DocumentRendering& document);

/// Turns the coordinates of a frame's document into those of the document that holds the frame.
Point GetOffsetInParent(const DocumentRendering& document);
Point GetOffsetInTopDocument(const DocumentRendering& document);

}  // namespace torvi
