/*
 * Builds document trees straight from text, with no frame, so that tests can inspect them. Load
 * keeps its tree in `document_`, which ById reads, so Load has to come first; Parse leaves the
 * fixture alone and hands its tree to the caller. MarkupOf and Outline turn a tree into a string
 * to compare.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/markup_writer.h"
#include "support/engine/engine_test.h"
#include "url/url_api.h"

namespace torvi {

/// Parses documents that are shown in no frame.
class ParsedDocumentTest : public EngineTest {
 protected:
  // `piece` is the most characters given to one LoadData call, and npos gives the text whole. It
  // must not be 0 for a text that is not empty, or the loop would never use the text up.
  std::unique_ptr<LogicalDocument> Parse(WideView text, size_t piece = WideView::npos,
                                         DocumentSyntax syntax = DocumentSyntax::Html) const {
    auto document = std::make_unique<LogicalDocument>(nullptr);
    document->ForceSyntax(syntax);
    // The body runs once even for an empty text, so the document still gets the call whose last
    // argument, false, says that no more is coming.
    do {
      const WideView part = text.substr(0, piece);
      text.remove_prefix(part.size());
      document->LoadData(url_, part, !text.empty());
    } while (!text.empty());
    return document;
  }

  /// Replaces `document_`.
  LogicalDocument& Load(std::string_view text) { return *(document_ = Parse(FromUtf8(text))); }
  // The id must exist in the loaded document: the result is dereferenced unchecked.
  HtmlElement& ById(WideView id) const { return *document_->GetElementById(id); }

  static WideString MarkupOf(const LogicalDocument& document) {
    return WriteMarkup(*document.root(), MarkupForm::Html, MarkupExtent::Content);
  }

  /// The children as "p('a' b('c'))", with "~" after an element that misnested markup has ended.
  static std::string Outline(const HtmlElement& parent) {
    std::string outline;
    for (const HtmlElement* node = parent.first_child(); node; node = node->next()) {
      if (node->previous()) outline += ' ';
      if (node->IsTextOrGroup()) {
        outline += "'" + ToUtf8(node->GetTextContent()) + "'";
        continue;
      }
      // A node that is neither text nor element, such as a comment, shows as "#".
      for (char c : node->IsElement() ? ToUtf8(node->GetName()) : "#") outline += static_cast<char>(std::tolower(c));
      if (node->aux_link()) outline += '~';
      if (node->first_child()) outline += "(" + Outline(*node) + ")";
    }
    return outline;
  }

  Url url_ = UrlApi::GetUrl(u"http://example.com/folder/page.html");
  std::unique_ptr<LogicalDocument> document_;
};

}  // namespace torvi
