#pragma once

#include <cstdint>
#include <memory>

namespace torvi {

class DocumentProfile;
class HtmlElement;
class LayoutBox;
struct LayoutContext;
enum class ElementType : uint16_t;

/// An HTML element that only layout sees.
std::unique_ptr<HtmlElement> MakeGeneratedElement(DocumentProfile& profile, ElementType type);

/// Tables, row groups, rows and columns, which hold no text.
bool TakesOnlyTableParts(const LayoutBox& box);

/// Puts generated tables, row groups, rows and cells around the children of `parent` that lack them
/// (CSS 2.1 §17.2.1). True if it made any.
bool WrapTableParts(LayoutContext& context, LayoutBox& parent);

/// Takes those wrappers away again; what they held keeps its boxes. True if there were any.
bool UnwrapTableParts(LayoutContext& context, HtmlElement& parent);

}  // namespace torvi
