// The texts of the browser's built-in sheets.
#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

struct StyleSettings;

/// How HTML looks when nothing says otherwise (CSS 2.1 appendix D).
WideView GetHtmlDefaultStyles();
/// What differs in quirks mode.
WideView GetQuirksModeStyles();
/// What differs in the layout modes that leave one column, and in the other narrow ones.
WideView GetSingleColumnStyles();
WideView GetFitToWidthStyles();
/// For an XML document that brings no style of its own: each element of a vocabulary that the browser does not know
/// on a line of its own, indented under its parent, so that the content can be read.
WideView GetUnstyledXmlStyles();

/// The default-style table: the user's fonts and colours for headings, preformatted text, controls and links.
WideString MakePreferenceStyles(const StyleSettings& settings);

}  // namespace torvi
