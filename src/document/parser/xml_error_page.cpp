/*
 * Builds the page that reports an XML syntax error: a heading, the position, a link for reading
 * the document as HTML, the message with its reference, and the source excerpt. The excerpt's
 * items pass in order through one writer, which remembers the line and the emphasis between them
 * and is then finished once.
 */
#include "document/parser/xml_error_page.h"

#include "document/parser/xml_string_ids.h"
#include "foundation/strings/format.h"
#include "prefs/language/language_manager.h"
#include "url/pages/internal_page_writer.h"
#include "xml/xml_parser.h"

namespace torvi {
namespace {

/// Turns the items of an excerpt into markup. An emphasis is closed at each line's end and opened again on the next.
class ExcerptWriter {
 public:
  void Add(const XmlErrorExcerpt::Item& item) {
    using enum XmlErrorExcerpt::Kind;
    // The line number alone decides when a line starts, so several items can share a line.
    if (item.location.line != line_) StartLine(item.location.line);
    if (item.kind == Text || item.kind == RestOfLine) {
      markup_ += EscapeMarkup(item.text);
      if (item.kind == RestOfLine) EndLine();
      return;
    }
    // Closed before the state changes and opened again after it, so emphasis is never nested. An
    // error that starts inside a related range ends the plain emphasis, and the plain one returns
    // when the error ends.
    CloseEmphasis();
    (item.kind == ErrorStart || item.kind == ErrorEnd ? in_error_ : in_related_) =
        item.kind == ErrorStart || item.kind == RelatedStart;
    OpenEmphasis();
  }

  WideString Finish() {
    CloseEmphasis();
    // An excerpt without items opened no PRE, so the result is then empty.
    if (line_) markup_ += u"</pre>\n";
    return std::move(markup_);
  }

 private:
  void StartLine(int line) {
    CloseEmphasis();
    if (!line_ || line != *line_ + 1) markup_ += line_ ? u"</pre>\n<pre>" : u"<pre>";
    line_ = line;
    AppendFormat(markup_, u"%3u: ", line + 1);
    OpenEmphasis();
  }

  void EndLine() {
    // The emphasis ends before the line break, but its state is kept, and StartLine opens it again
    // after the next label.
    CloseEmphasis();
    markup_ += u'\n';
  }

  void OpenEmphasis() {
    // If both ranges are active, the error's style wins.
    emphasis_open_ = in_error_ || in_related_;
    if (emphasis_open_) markup_ += in_error_ ? u"<em class=\"error\">" : u"<em>";
  }

  void CloseEmphasis() {
    if (std::exchange(emphasis_open_, false)) markup_ += u"</em>";
  }

  WideString markup_;
  std::optional<int> line_;
  bool in_error_ = false;
  bool in_related_ = false;
  bool emphasis_open_ = false;
};

}  // namespace

WideString XmlErrorExcerptMarkup(const XmlErrorExcerpt& excerpt) {
  ExcerptWriter writer;
  for (const XmlErrorExcerpt::Item& item : excerpt.items) writer.Add(item);
  return writer.Finish();
}

void WriteXmlErrorPage(const Url& target, const XmlParser& parser) {
  InternalPageWriter page(target);
  page.WriteHeadWithTitle(kStringXmlErrorTitle, PageStyle::Error);
  page.OpenBody(kStringXmlParsingFailed);

  // Only the start of the error range is shown. The line is raised by 1 for display, while the
  // column is written as it is, or as 0 when the position is unknown.
  const XmlLocation place = parser.GetErrorPosition().start;
  page.WriteFormat(u"<p>%s: <dfn>%s</dfn> (%s %s, %s %s)</p>\n\n",
                   {GetLanguageString(kStringXmlParsingFailed), GetLanguageString(kStringXmlSyntaxError),
                    GetLanguageString(kStringXmlErrorLine), ToWideString(place.line + 1),
                    GetLanguageString(kStringXmlErrorColumn), ToWideString(place.IsKnown() ? place.column : 0)});
  page.WriteFormat(u"<p><a href=\"torvi:forcehtml\">%s</a></p>\n", {GetLanguageString(kStringXmlReparseAsHtml)});

  const XmlErrorText error = parser.GetErrorText();
  WideString link = FromLatin1(error.standard_url);
  // The fragment part is added only when the error has an anchor, so a link never ends in a bare
  // number sign.
  if (!error.anchor.empty()) link += u'#' + FromLatin1(error.anchor);
  page.WriteFormat(u"<dl>\n <dt>%s</dt><dd>%s</dd>\n <dt>%s</dt><dd><a href=\"%s\">%s</a></dd>\n</dl>\n",
                   {GetLanguageString(kStringXmlErrorLabel), FromLatin1(error.message),
                    GetLanguageString(kStringXmlStandardLabel), link, link});

  // The text in the excerpt was escaped by the writer, so the result goes out as finished markup.
  page.Write(XmlErrorExcerptMarkup(parser.GetErrorExcerpt()));
  page.EndDocument();
}

}  // namespace torvi
