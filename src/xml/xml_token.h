#pragma once

#include <vector>

#include "xml/names/xml_names.h"

namespace torvi {

class XmlParser;
struct XmlDocumentInfo;

/// A place in a document, counted from 0; -1 when unknown.
struct XmlLocation {
  int line = -1;
  int column = -1;

  bool IsKnown() const { return line >= 0; }
  bool operator==(const XmlLocation&) const = default;
};

struct XmlRange {
  XmlLocation start;
  XmlLocation end;

  bool operator==(const XmlRange&) const = default;
};

struct XmlTokenAttribute {
  XmlNameRef name;
  WideView value;
  bool specified = true;  ///< False for a default from the DTD.
  bool is_id = false;
  XmlRange location;
};

/// One markup construct or one run of character data. Its texts are valid only while it is being handled.
struct XmlToken {
  enum class Type {
    XmlDeclaration = 1,
    ProcessingInstruction,
    Comment,
    Cdata,
    Doctype,
    StartTag,
    EndTag,
    EmptyElementTag,
    Text,
    EndOfDocument,
  };

  const XmlTokenAttribute* FindAttribute(WideView qualified_name) const;
  bool StartsElement() const { return type == Type::StartTag || type == Type::EmptyElementTag; }
  bool EndsElement() const { return type == Type::EndTag || type == Type::EmptyElementTag; }

  Type type = Type::EndOfDocument;
  XmlNameRef name;  ///< An element's name; a processing instruction's target is the local part.
  WideView text;    ///< Of text, CDATA or a comment, in one piece however long; a processing instruction's data.
  std::vector<XmlTokenAttribute> attributes;  ///< Also the pseudo-attributes of "xml-stylesheet".
  XmlRange location;
  XmlParser* parser = nullptr;
  const XmlDocumentInfo* document_info = nullptr;
};

enum class XmlTokenResult { Continue, Pause, Error, OutOfMemory };

enum class XmlOutcome { Done, Failed, OutOfMemory };

/// Lets whoever paused a stream of XML continue it, or end it with a failure.
class XmlParserResume {
 public:
  virtual void Resume(XmlOutcome outcome = XmlOutcome::Done) = 0;

 protected:
  ~XmlParserResume() = default;
};

/// Receives the tokens of a document.
class XmlTokenHandler {
 public:
  virtual ~XmlTokenHandler() = default;

  virtual XmlTokenResult HandleToken(const XmlToken& token) = 0;
  /// Called once, when the parser finishes, fails or is deleted.
  virtual void ParsingStopped(XmlParser&) {}
  /// Follows an answer of Pause. The object lives as long as the parser.
  virtual void ParsingPaused(XmlParserResume&) {}
};

}  // namespace torvi
