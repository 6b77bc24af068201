#pragma once

#include <vector>

namespace torvi {

class DocumentRendering;
class LayoutProperties;

/// The styles that speak for the viewport: the root element's, then the body's (CSS 2.1 §11.1.1).
std::vector<const LayoutProperties*> ViewportStyles(const DocumentRendering* document);
/// The frames of such a document scroll by themselves.
bool IsPlainFrameset(const DocumentRendering* document);

}  // namespace torvi
