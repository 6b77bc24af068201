/*
 * Passes a document's XML tokens on to whoever builds from them, and settles who that is while the
 * prolog goes by. Tokens are buffered until an XSLT instruction, the first element or the end of
 * the document decides. The buffer is then replayed to the chosen handler ahead of the deciding
 * token, and later tokens go straight through. The handler is chosen once and kept.
 */
#include "document/parser/xml_document_source.h"

#include "document/document_context.h"
#include "document/document_load_state.h"
#include "document/document_rendering.h"
#include "document/logical_document.h"
#include "foundation/messages/message_handler.h"
#include "url/url_api.h"
#include "url/url_data_descriptor.h"
#include "url/url_messages.h"

namespace torvi {
namespace {

/// The address in an xml-stylesheet instruction that names XSLT.
std::optional<WideView> XsltAddress(const XmlToken& token) {
  // Both pseudo-attributes are needed, and the type must be one of the three below exactly: a
  // text/css stylesheet gives no address and is left to the tree builder.
  if (token.type != XmlToken::Type::ProcessingInstruction || token.name.local_part != u"xml-stylesheet") return {};
  const XmlTokenAttribute* type = token.FindAttribute(u"type");
  const XmlTokenAttribute* href = token.FindAttribute(u"href");
  if (!type || !href) return {};
  if (type->value != u"text/xml" && type->value != u"text/xsl" && type->value != u"application/xml") return {};
  return href->value;
}

}  // namespace

XmlDocumentSource::XmlDocumentSource(LogicalDocument& document, XmlDocumentSourceListener& listener)
    : document_(document), listener_(listener), builder_(document) {}

XmlDocumentSource::~XmlDocumentSource() = default;

bool XmlDocumentSource::IsTransforming() const { return xslt_ && !xslt_->HasEnded(); }

XmlTokenResult XmlDocumentSource::HandleToken(const XmlToken& token) {
  // Null here means that the receiver is still undecided. The trap frame turns a failure while
  // buffering, starting or replaying into a result for the parser.
  if (!next_) {
    XmlTokenResult result = XmlTokenResult::Continue;
    const Status status = TrapFrame::Run([&] {
      WatchProlog(token);
      if (next_) result = ReplayProlog(token);
    });
    if (IsError(status)) return XmlTokenResult::OutOfMemory;
    // Either the token was buffered and there is nothing more to do, or the replay was stopped,
    // and then the current token is not passed on.
    if (!next_ || result != XmlTokenResult::Continue) return result;
  }
  return next_->HandleToken(token);
}

void XmlDocumentSource::WatchProlog(const XmlToken& token) {
  if (const std::optional<WideView> address = XsltAddress(token)) {
    // A stylesheet that cannot be had leaves the document as it is.
    DocumentLoadState* loading = DocumentContext(&document_).loading;
    xslt_ = loading ? loading->StartTransformation(document_, UrlApi::GetRelativeUrl(document_.url(), *address),
                                                   builder_, listener_)
                    : nullptr;
    // The instruction itself is not buffered. HandleToken passes it on after the replay, so the
    // receiver sees it in its place.
    next_ = xslt_ ? &xslt_->GetSourceHandler() : &builder_;
  } else if (token.StartsElement() || token.type == XmlToken::Type::EndOfDocument) {
    next_ = &builder_;
  } else {
    // Copied into strings of its own, since the token is only lent for the call.
    BufferedToken& copy = prolog_.emplace_back(
        BufferedToken{.type = token.type, .name = WideString(token.name.local_part), .text = WideString(token.text)});
    for (const XmlTokenAttribute& attribute : token.attributes) {
      copy.attributes.emplace_back(attribute.name.QName(), attribute.value);
    }
  }
}

XmlTokenResult XmlDocumentSource::ReplayProlog(const XmlToken& current) {
  // The exchange empties the member before any handler runs. The views in each rebuilt token point
  // into the copies, which live until the loop ends.
  for (const BufferedToken& copy : std::exchange(prolog_, {})) {
    // The parser and the document information were not buffered, so a replayed DOCTYPE gets them
    // from the token that ended the wait.
    XmlToken token{.type = copy.type,
                   .name = {.local_part = copy.name},
                   .text = copy.text,
                   .parser = current.parser,
                   .document_info = current.document_info};
    for (const auto& [name, value] : copy.attributes) token.attributes.push_back({XmlQNameSplit(name), value});
    if (const XmlTokenResult result = next_->HandleToken(token); result != XmlTokenResult::Continue) return result;
  }
  return XmlTokenResult::Continue;
}

void XmlDocumentSource::ParsingPaused(XmlParserResume& resume) {
  // While the prolog is watched, its tokens give Continue, so no pause has been asked for yet.
  if (next_) next_->ParsingPaused(resume);
}

std::optional<WideString> XmlDocumentSource::RereadText() {
  WideString text = ReadUrlText(document_.url(), ContentType::Xml);
  // Empty text is reported as no text at all.
  return text.empty() ? std::nullopt : std::optional(std::move(text));
}

void XmlDocumentSource::ContinueLoading() {
  if (const DocumentRendering* rendering = document_.rendering()) {
    const DocumentView& view = rendering->GetView();
    // Posted instead of called directly, so that the parser making this report can return before
    // it is fed again. A document without a rendering posts nothing.
    PostDelayedMessage(view.GetMessageHandler(), MSG_URL_DATA_LOADED, view.GetDocumentUrl().Id());
  }
}

}  // namespace torvi
