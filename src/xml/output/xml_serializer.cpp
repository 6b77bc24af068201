/*
 * Appends a tree to a string as XML text, following a walker. WriteTree loops instead of
 * recursing: OpenNode writes a node up to its children, open_ holds the nodes whose end is still
 * due, and CloseNode writes those ends. Start tags pass through the namespace normalizer, which
 * needs its StartElement and EndElement in pairs. Text, CDATA, comments and attribute values go
 * through WriteCharacters, which decides between literal characters and references. Failures are
 * raised, and Serialize turns them into a status.
 */
#include "xml/output/xml_serializer.h"

#include "text/encodings/char_converter.h"
#include "xml/output/xml_markup.h"
#include "xml/output/xml_namespace_normalizer.h"

namespace torvi {

using Direction = XmlTreeWalker::Direction;
using Kind = XmlTreeWalker::Kind;

/// One run of a serializer. It raises its failures.
class XmlSerializer::Writer {
 public:
  Writer(XmlSerializer& serializer, XmlTreeWalker& walker, WideString& output)
      : config_(serializer.config_), error_(serializer.error_), walker_(walker), output_(output) {
    if (config_.charset.empty()) return;
    // The encoder merely tells what the charset can express; its output is not used. Without a
    // charset, everything counts as encodable.
    encoder_ = CreateCharsetEncoder(config_.charset, true);
    if (!encoder_) RaiseError(STATUS_NOT_SUPPORTED);
  }

  void WriteTree() {
    while (true) {
      if (OpenNode()) continue;
      // After a node without children, the walk goes to the next sibling or climbs, closing one
      // entry of open_ per level. Testing open_ first keeps it from moving on to siblings of the
      // node it began at.
      while (!open_.empty() && !walker_.Move(Direction::NextSibling)) {
        walker_.Move(Direction::Parent);
        CloseNode();
      }
      if (open_.empty()) return;
    }
  }

 private:
  enum class Context { Text, Cdata, Comment };
  struct OpenElement {
    WideString name;  ///< Empty for the document.
    // Both modes as they were before this element's start tag, for EndElement to restore.
    bool outer_preserve_mode;
    bool outer_xml_space;
  };

  /// Writes the current node's start, or all of it. True when the walker has moved to its first child.
  bool OpenNode() {
    const XmlTreeWalker::Node& node = walker_.Current();
    switch (node.kind) {
      case Kind::Document: return OpenDocument();
      case Kind::Element: return OpenElementNode(node);
      case Kind::Text: WriteText(node.text); break;
      case Kind::Cdata: WriteCdata(node.text); break;
      case Kind::Comment: WriteComment(node.text); break;
      case Kind::ProcessingInstruction: WriteInstruction(node.name.local_part, node.text); break;
      case Kind::Doctype: WriteDoctype(); break;
    }
    return false;
  }

  bool OpenDocument() {
    if (config_.document_info.has_xml_declaration) WriteLine(XmlDeclarationMarkup(config_.document_info));
    if (!walker_.Move(Direction::FirstChild)) return false;
    while (walker_.Current().kind != Kind::Doctype && walker_.Move(Direction::NextSibling)) continue;
    if (walker_.Current().kind != Kind::Doctype) WriteDoctype();
    walker_.Move(Direction::Parent);
    // The entry's empty name makes CloseNode write nothing for the document.
    open_.push_back({});
    return walker_.Move(Direction::FirstChild);
  }

  bool OpenElementNode(const XmlTreeWalker::Node& node) {
    namespaces_.StartElement(ResolveColon(node.name));
    for (const XmlTokenAttribute& attribute : node.attributes)
      if (attribute.specified || !config_.discard_default_content)
        RaiseIfError(namespaces_.AddAttribute(ResolveColon(attribute.name), attribute.value, true));
    // Trees parsed as HTML get their declarations applied, but no repairs.
    RaiseIfError(namespaces_.FixUp(config_.fix_namespaces && !node.is_html));

    // The modes must be saved before WriteAttributes, which may change xml_space_.
    OpenElement element{namespaces_.ElementName().AsRef().QName(), preserve_mode_, xml_space_};
    BreakLine();
    Write(u'<' + element.name);
    WriteAttributes(node.preserves_space);
    if (!walker_.Move(Direction::FirstChild)) {
      EndElement(element, u"/>");
      return false;
    }
    open_.push_back(std::move(element));
    ++depth_;
    // Set before the ">" and its line break, so that nothing is added inside an element that
    // preserves space. An inner xml:space="default" does not switch the mode off again; it lasts
    // until the end of the element that set it.
    preserve_mode_ |= xml_space_;
    Write(u">");
    EndLine();
    return true;
  }

  void CloseNode() {
    const OpenElement element = std::move(open_.back());
    open_.pop_back();
    if (element.name.empty()) return;
    // Lowered first, so that the end tag lines up with the start tag.
    --depth_;
    BreakLine();
    EndElement(element, Concat(u"</", element.name, u'>'));
  }

  void EndElement(const OpenElement& element, WideView markup) {
    Write(markup);
    // Restored between the tag and EndLine: a break before the end tag would fall inside the
    // element, one after it is up to the outer mode.
    preserve_mode_ = element.outer_preserve_mode;
    xml_space_ = element.outer_xml_space;
    EndLine();
    namespaces_.EndElement();
  }

  /// A tree parsed as HTML keeps prefixes in its local parts.
  XmlNameRef ResolveColon(const XmlNameRef& name) const {
    // A name whose prefix is not bound is kept whole, which writes the same characters. The
    // declarations consulted are those of the elements around this one, since its own are applied
    // later, in FixUp.
    if (!name.uri.empty() || !name.prefix.empty()) return name;
    XmlNameRef split = XmlQNameSplit(name.local_part);
    return namespaces_.Declarations().Resolve(split, false) ? split : name;
  }

  void WriteAttributes(bool preserves_space) {
    // Where the first attribute name starts, which the names on wrapped lines align with: after
    // "<item" at the start of a line this is 6.
    const size_t wrap_column = Column() + 1;
    bool wrote_xml_space = false;
    for (const auto& [name, value] : namespaces_.Attributes()) {
      if (name.uri == kXmlNamespaceUri && name.local_part == u"space") {
        xml_space_ = value == u"preserve";
        wrote_xml_space = true;
      }
      WriteAttribute(name.AsRef().QName(), value, wrap_column);
    }
    // An xml:space attribute of the tree takes precedence. Otherwise one is added just where the
    // state changes, not on each element.
    if (!wrote_xml_space && config_.write_xml_space && preserves_space != xml_space_) {
      xml_space_ = preserves_space;
      WriteAttribute(u"xml:space", preserves_space ? u"preserve" : u"default", wrap_column);
    }
  }

  void WriteAttribute(WideView name, WideView value, size_t wrap_column) {
    // The 3 stands for the equals sign and two quotes. After `<item a="1"`, at column 11, a name
    // of 5 and a value of 70 characters would end at 89 and wrap at a width of 80. The first
    // attribute stays on the tag's line however long it is, as the column is not yet past
    // wrap_column.
    const size_t end_column = Column() + name.size() + value.size() + 3;
    const bool wraps = IsPretty() && Column() > wrap_column && end_column > static_cast<size_t>(config_.line_width);
    Write(wraps ? u'\n' + WideString(wrap_column, u' ') : u" ");
    Write(Concat(name, u"=\""));
    WriteCharacters(XmlEscapeAttributeValue(value, Version()), Context::Text);
    Write(u"\"");
  }

  /// Text that ends in a line break and blanks loses the blanks, also when the output is not indented: they are
  /// taken for the indentation of the markup that follows, which the output gives its own way.
  void WriteText(WideView text) {
    if (XmlIsAllSpace(text)) return WriteCharacters(XmlEscapeText(text), Context::Text);
    constexpr WideView kSpaces = u" \t\r\n";
    constexpr WideView kLineEnds = u"\r\n";
    // True when something other than white space comes before the first line end, or there is no
    // line end: the text then brings no line break of its own to start with.
    if (text.find_first_of(kLineEnds) > text.find_first_not_of(kSpaces)) BreakLine();
    // The first line end after the last visible character; what follows it is cut, so "a\n   " is
    // written as "a\n".
    const size_t trailing_line_end = text.find_first_of(kLineEnds, text.find_last_not_of(kSpaces));
    if (trailing_line_end != text.npos) text = text.substr(0, trailing_line_end + 1);
    WriteCharacters(XmlEscapeText(text), Context::Text);
    if (trailing_line_end == text.npos) EndLine();
  }

  void WriteCdata(WideView text) {
    while (true) {
      // A section cannot contain its own terminator, so the text is split inside it: "a]]>b"
      // becomes a section with "a", a plain "]" and a section with "]>b".
      const size_t terminator = text.find(u"]]>");
      BreakLine();
      WriteCharacters(text.substr(0, terminator), Context::Cdata);
      EndLine();
      if (terminator == text.npos) return;
      Write(u"]");
      EndLine();
      text.remove_prefix(terminator + 1);
    }
  }

  void WriteComment(WideView text) {
    WideString spaced;
    // XML forbids "--" in a comment and "-" right before its end. "a--b" becomes "a- -b", and a
    // final "-" gets a space after it.
    for (const char16_t c : text) spaced += c == '-' && spaced.ends_with(u'-') ? u" -" : WideView(&c, 1);
    BreakLine();
    Write(u"<!--");
    WriteCharacters(spaced, Context::Comment);
    Write(spaced.ends_with(u'-') ? u" -->" : u"-->");
    EndLine();
  }

  void WriteInstruction(WideView target, WideView data) {
    // References are not recognised in an instruction, so what cannot be written literally fails
    // here instead of being replaced.
    if (!XmlIsNCName(Version(), target)) Fail(Error::InvalidTarget);
    if (!CanEncode(target)) Fail(Error::UnencodableTarget);
    if (data.find(u"?>") != data.npos || !CanEncode(data)) Fail(Error::InvalidInstructionData);
    WriteLine(Concat(u"<?", target, u' ', data, u"?>"));
  }

  void WriteDoctype() {
    if (config_.document_info.has_doctype) WriteLine(XmlDoctypeMarkup(config_.document_info));
  }

  void WriteCharacters(WideView text, Context context) {
    size_t run_start = 0;
    for (size_t index = 0; index < text.size();) {
      const size_t start = index;
      const char32_t c = NextCodePoint(text, index);
      // ASCII skips the encoder. The substring covers both halves of a surrogate pair, which have
      // to be encoded together.
      if (XmlIsLiteralChar(Version(), c) && (c < 0x80 || CanEncode(text.substr(start, index - start)))) continue;
      WriteRun(text.substr(run_start, start - run_start), context);
      run_start = index;
      // A reference has no meaning inside a CDATA section, so the section must be split around it.
      // With an ASCII charset, "aéb" gives a section with "a", then "&#xe9;", then a section with
      // "b". Comments cannot hold references either and get "?".
      const bool may_refer = XmlIsChar(Version(), c) && (context != Context::Cdata || config_.split_cdata_sections);
      if (context != Context::Comment && !may_refer) Fail(Error::UnwritableCharacter);
      Write(context == Context::Comment ? u"?" : XmlCharacterReference(c, config_.decimal_references));
    }
    WriteRun(text.substr(run_start), context);
  }

  void WriteRun(WideView run, Context context) {
    // An empty run writes nothing, so no empty CDATA section appears beside a reference.
    if (!run.empty()) context == Context::Cdata ? Write(Concat(u"<![CDATA[", run, u"]]>")) : Write(run);
  }

  bool CanEncode(WideView text) {
    if (!encoder_) return true;
    encoder_->Reset();
    encoder_->Encode(text);
    return encoder_->GetInvalidCount() == 0;
  }

  void Write(WideView text) {
    const size_t line_end = text.find_last_of(u"\r\n");
    // Computed before the append, while the size of the output is still the offset at which the
    // text will start.
    if (line_end != text.npos) line_start_ = output_.size() + line_end + 1;
    output_ += text;
  }

  void WriteLine(WideView markup) {
    BreakLine();
    Write(markup);
    EndLine();
  }

  void BreakLine() {
    if (!IsPretty()) return;
    // No second line break after one that EndLine wrote, so the two can be called back to back
    // without leaving a blank line.
    if (Column() > 0) Write(u"\n");
    output_.append(2 * depth_, u' ');
  }

  void EndLine() {
    if (IsPretty()) Write(u"\n");
  }

  [[noreturn]] void Fail(Error error) {
    error_ = error;
    RaiseError(STATUS_ERROR);
  }

  bool IsPretty() const { return config_.pretty_print && !preserve_mode_; }
  size_t Column() const { return output_.size() - line_start_; }
  XmlVersion Version() const { return config_.document_info.version; }

  const XmlSerializerConfig& config_;
  Error& error_;
  XmlTreeWalker& walker_;
  WideString& output_;
  // Text already in the output counts as finished, so writing starts at column 0. The initialiser
  // reads output_, which therefore has to be declared before it.
  size_t line_start_ = output_.size();
  std::unique_ptr<CharEncoder> encoder_;
  XmlNamespaceNormalizer namespaces_;
  std::vector<OpenElement> open_;
  size_t depth_ = 0;
  bool preserve_mode_ = false;  ///< No white space may be added.
  bool xml_space_ = false;      ///< The xml:space="preserve" state that the output is in.
};

Status XmlSerializer::Serialize(XmlTreeWalker& walker, WideString& output) {
  error_ = Error::None;
  // The Writer is built inside the trap, because its constructor raises for an unsupported
  // charset.
  return TrapFrame::Run([&] { Writer(*this, walker, output).WriteTree(); });
}

}  // namespace torvi
