#pragma once

#include <memory>

#include "layout/cascade/style_ref.h"

namespace torvi {

class HtmlElement;
class LayoutBox;
class LayoutContent;
struct LayoutContext;

/// Chooses the content and the box of an element from its kind and its style; null if it gets none. `previous` is the
/// replaced content of its former box, which the new one may take over. `runs_in` makes a run-in inline.
std::unique_ptr<LayoutBox> CreateLayoutBox(LayoutContext& context, HtmlElement& element, StyleRef style,
                                           std::unique_ptr<LayoutContent>& previous, bool runs_in);

/// Whether a box made for one style can go on with the other.
bool CanKeepBox(const LayoutProperties& before, const LayoutProperties& after);

}  // namespace torvi
