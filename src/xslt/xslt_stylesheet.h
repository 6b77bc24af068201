#pragma once

#include <memory>
#include <variant>

#include "document/parser/xslt_output.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "xml/names/xml_names.h"

namespace torvi {

class HtmlElement;
class LogicalDocument;
class Url;
class XmlContentHandler;
class XmlTokenHandler;

/// Why the XSLT machinery wants a resource.
enum class XsltResource { Stylesheet = 0, Import = 1, Include = 2, Document = 3 };

/// What a stylesheet's parser and its transformation need from their user.
class XsltHost {
 public:
  /// Parses `url` into `handler`. False when the load is refused.
  virtual bool LoadResource(XsltResource kind, const Url& url, XmlTokenHandler& handler) = 0;
  virtual void CancelLoad(XmlTokenHandler& handler) = 0;
  virtual void OnStylesheetParsed() = 0;
  /// A transformation that waited for a resource can run again.
  virtual void ContinueLater() = 0;

 protected:
  ~XsltHost() = default;
};

/// The value of a top-level parameter given from outside the stylesheet.
using XsltParameterValue = std::variant<WideString, double, bool>;

/// One run of a stylesheet over a source tree.
class XsltTransformation {
 public:
  enum class Step { More, Waiting, OutputMethodKnown, Finished, Failed };

  virtual ~XsltTransformation() = default;
  /// Runs one slice.
  virtual Step Transform() = 0;
  virtual XsltOutputMethod GetDecidedMethod() const = 0;
  virtual void SetXmlOutput(XmlTokenHandler& handler) = 0;
  virtual void SetTextOutput(XsltTextReceiver& receiver, XsltOutputMethod method) = 0;
  /// A top-level parameter, by its expanded name; before the first slice.
  virtual void SetParameter(const XmlExpandedName& name, const XsltParameterValue& value) = 0;
  /// The same as a node-set of the node; false when the node cannot be read as a tree.
  virtual bool SetNodeParameter(const XmlExpandedName& name, HtmlElement& node) = 0;
};

/// A compiled XSLT 1.0 stylesheet.
class XsltStylesheet {
 public:
  virtual ~XsltStylesheet() = default;
  virtual XsltOutputMethod GetOutputMethod() const = 0;
  virtual WideView GetMediaType() const = 0;
  /// The source, a free-standing tree made for `document`, loses its white space where the stylesheet says so. It
  /// must not change while the transformation lives.
  virtual std::unique_ptr<XsltTransformation> CreateTransformation(LogicalDocument& document, HtmlElement& source_root,
                                                                   XsltHost& host) = 0;
};

/// Reads a stylesheet, and through its host those that it imports and includes.
class XsltStylesheetParser {
 public:
  /// Null when XSLT is not available.
  static std::unique_ptr<XsltStylesheetParser> Create(XsltHost& host);
  virtual ~XsltStylesheetParser() = default;

  virtual XmlContentHandler& GetContentHandler() = 0;
  /// Null when the stylesheet cannot be compiled.
  virtual std::unique_ptr<XsltStylesheet> GetStylesheet() = 0;
};

}  // namespace torvi
