#pragma once

#include <memory>

#include "document/parser/xml_source_token_handler.h"
#include "foundation/status.h"
#include "xml/xml_parser.h"

namespace torvi {

class DocumentParts;
class HtmlElement;

/// Parses an XML resource into a tree of its own and gives its content to a form or a list.
///
/// A form takes new values from a reply of "field" elements in the submission namespace, the format that the XML
/// encoding sends; a SELECT or DATALIST takes the options of the first SELECT or DATALIST of the reply.
class FormDataLoader final : private XmlFragmentListener, private XmlParserListener {
 public:
  enum class Mode { Form = 1, List = 2 };

  FormDataLoader(DocumentParts& document, HtmlElement& element, Mode mode);
  ~FormDataLoader();

  /// The whole text of the resource. The content is applied when the parser is done, which may be later.
  [[nodiscard]] Status Feed(WideView text, const Url& url);
  bool IsDone() const { return done_; }

 private:
  void Done(std::unique_ptr<HtmlElement> root) override;
  void NotFound() override { done_ = true; }
  void ParserStopped(XmlParser&) override { done_ = true; }

  void ApplyFormValues(HtmlElement& root);
  void SetControlByName(WideView name, int index, WideView text);
  void ApplyOptions(HtmlElement& root);

  DocumentParts& document_;
  HtmlElement& element_;
  const Mode mode_;
  std::unique_ptr<XmlSourceTokenHandler> handler_;
  std::unique_ptr<XmlParser> parser_;
  bool done_ = false;
};

}  // namespace torvi
