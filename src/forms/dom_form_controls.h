// Form controls for scripts: what goes beyond a plain call of the control's FormValue. Each reports its change.
#pragma once

#include "document/html_element.h"

namespace torvi {

/// A page sees only the name of a chosen file, not its path.
WideString DomGetValue(const HtmlElement& control, const DocumentContext& context);
/// Does nothing to a file input.
Status DomSetValue(HtmlElement& control, const DocumentContext& context, WideView text);
Status DomStepValue(HtmlElement& control, const DocumentContext& context, int steps);

/// For an OUTPUT: the text that a form reset puts back, empty while the element is being parsed.
WideString DomGetOutputDefault(const HtmlElement& output);
void DomSetOutputDefault(HtmlElement& output, WideView text);

/// For a check box or radio button.
bool DomIsChecked(const HtmlElement& control);
void DomSetChecked(HtmlElement& control, const DocumentContext& context, bool checked);
/// Before the listeners of a click that a script sends hear of it: a check box toggles and a radio button is
/// checked, as a tap would; the click's default action undoes that when a listener cancels the click.
void DomPrepareClick(HtmlElement& control, const DocumentContext& context);

/// For a SELECT. An index of -1, or one that no option has, means no selection.
int DomGetSelectedIndex(const HtmlElement& select);
void DomSetSelectedIndex(HtmlElement& select, const DocumentContext& context, int index);
void DomSetOptionSelected(HtmlElement& select, const DocumentContext& context, int index, bool selected);
HtmlElement* DomGetOption(const HtmlElement& select, int index);

/// Selects all the text in the control's widget, which a reflow makes if need be.
void SelectControlText(HtmlElement& control, const DocumentContext& context);

}  // namespace torvi
