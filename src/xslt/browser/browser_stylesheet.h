// A stylesheet read for a page, and its transformations of the page's source tree.
#pragma once

#include <memory>
#include <optional>

#include "xslt/browser/stylesheet_documents.h"

namespace torvi {

class LogicalTreeAccessor;
class XmlParser;

/// Compiled once; its transformations run one at a time with what it compiled to, and one that starts while
/// another runs compiles a copy of its own.
class BrowserStylesheet final : public XsltStylesheet {
 public:
  /// Null, with the reason in `error`, when the stylesheet does not compile.
  static std::unique_ptr<BrowserStylesheet> Compile(std::unique_ptr<StylesheetDocuments> documents, WideString& error);

  XsltOutputMethod GetOutputMethod() const override { return output_.method; }
  WideView GetMediaType() const override { return output_.media_type; }
  std::unique_ptr<XsltTransformation> CreateTransformation(LogicalDocument& document, HtmlElement& source_root,
                                                           XsltHost& host) override;

  StylesheetDocuments& documents() { return *documents_; }
  /// The compiled engine for a transformation to run; null when it must compile its own, which it reports.
  std::unique_ptr<XsltEngine> TakeEngine(XsltDocumentLoader& loader, WideString& error);
  /// A transformation gives the engine back when it ends.
  void GiveBackEngine(std::unique_ptr<XsltEngine> engine);

 private:
  BrowserStylesheet(std::unique_ptr<StylesheetDocuments> documents, std::unique_ptr<XsltEngine> engine)
      : documents_(std::move(documents)), output_(engine->output()), engine_(std::move(engine)) {}

  std::unique_ptr<StylesheetDocuments> documents_;
  XsltOutputSettings output_;
  /// While no transformation runs.
  std::unique_ptr<XsltEngine> engine_;
};

/// Runs the stylesheet over a page's source tree, a slice at a time. A document() that names a document not yet read
/// starts its load, and the run ends waiting: once every load has ended it runs again from the start, so that the
/// result, which is kept whole until the run finishes, is delivered once.
class BrowserTransformation final : public XsltTransformation, private XsltDocumentLoader {
 public:
  BrowserTransformation(BrowserStylesheet& stylesheet, LogicalDocument& document,
                        std::unique_ptr<LogicalTreeAccessor> source, XsltHost& host);
  ~BrowserTransformation() override;

  Step Transform() override;
  XsltOutputMethod GetDecidedMethod() const override { return method_; }
  void SetXmlOutput(XmlTokenHandler& handler) override { xml_output_ = &handler; }
  void SetTextOutput(XsltTextReceiver& receiver, XsltOutputMethod method) override;
  void SetParameter(const XmlExpandedName& name, const XsltParameterValue& value) override;
  bool SetNodeParameter(const XmlExpandedName& name, HtmlElement& node) override;

 private:
  XmlTreeAccessor* LoadTree(XsltResource kind, const Url& url) override;
  bool IsLoading() const;
  Step Run();
  Step Deliver();
  void Report(WideView message) const;

  BrowserStylesheet& stylesheet_;
  LogicalDocument& document_;
  std::unique_ptr<LogicalTreeAccessor> source_;
  XsltHost& host_;
  std::map<WideString, std::unique_ptr<LoadedTree>> loads_;
  std::vector<XsltParameter> parameters_;
  /// The trees of the nodes that parameters hold.
  std::vector<std::unique_ptr<LogicalTreeAccessor>> parameter_trees_;
  std::optional<WideString> result_;
  XsltOutputMethod method_ = XsltOutputMethod::Undecided;
  XmlTokenHandler* xml_output_ = nullptr;
  XsltTextReceiver* text_output_ = nullptr;
  std::unique_ptr<XmlParser> result_parser_;
  /// The run under way, between slices.
  std::unique_ptr<XsltEngine> engine_;
  std::unique_ptr<XsltSerializer> serializer_;
};

}  // namespace torvi
