#pragma once

namespace torvi {

class FramesDocument;
class ServerName;
class Url;

/// The host whose preferences apply to the document's scripts: a blank page takes its parent's or opener's.
ServerName* GetDocumentHost(const FramesDocument& document);
/// The same, for a caller that holds the document's address already.
ServerName* GetDocumentHost(const FramesDocument& document, const Url& document_url);

/// Whether two documents have one origin, which a blank document takes from its parent or opener.
bool AreRelatedDocuments(const FramesDocument* a, const FramesDocument* b);
/// Whether a page at `url` has the document's origin, taken as AreRelatedDocuments takes it.
bool HasOriginOf(const FramesDocument& document, const Url& url);

}  // namespace torvi
