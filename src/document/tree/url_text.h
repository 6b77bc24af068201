// From the text of an address, as a page writes it, to a URL.
#pragma once

#include "url/url.h"

namespace torvi {

class DocumentProfile;

/// Without tabs, line breaks and the blanks around it.
WideString StripUrlText(WideView text);

/// Resolves against `base`, with the query in the charset of the document, which may be null.
Url ResolveUrlText(WideView text, const Url& base, const DocumentProfile* profile);

}  // namespace torvi
