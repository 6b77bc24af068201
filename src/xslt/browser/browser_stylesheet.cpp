/*
 * Compiles a stylesheet once and runs it over page documents in slices. A BrowserTransformation
 * borrows an engine from its BrowserStylesheet, runs it into a serializer, keeps the result, and
 * then hands it to a text receiver or parses it for a token consumer. The caller repeats Transform
 * as the returned steps direct, setting an output once the method is known. Documents that the
 * stylesheet asks for are loaded through the host, and the run starts over when they have ended.
 */
#include "xslt/browser/browser_stylesheet.h"

#include "document/logical_document.h"
#include "document/tree/logical_tree_accessor.h"
#include "foundation/console/message_console.h"
#include "xml/xml_parser.h"

namespace torvi {

// The engine is built on the documents, so the stylesheet takes over both. On failure `error` is
// set and null is returned.
std::unique_ptr<BrowserStylesheet> BrowserStylesheet::Compile(std::unique_ptr<StylesheetDocuments> documents,
                                                              WideString& error) {
  auto engine = std::make_unique<XsltEngine>(*documents);
  if (IsError(engine->Compile(documents->main(), documents->main_url()))) {
    error = engine->error();
    return nullptr;
  }
  return std::unique_ptr<BrowserStylesheet>(new BrowserStylesheet(std::move(documents), std::move(engine)));
}

// Lends out the compiled engine. While that is away, a second transformation compiles another from
// the same documents, so two runs never share an engine. The loader is set to the borrower, so
// that the run's requests reach it.
std::unique_ptr<XsltEngine> BrowserStylesheet::TakeEngine(XsltDocumentLoader& loader, WideString& error) {
  std::unique_ptr<XsltEngine> engine = std::move(engine_);
  if (!engine) {
    engine = std::make_unique<XsltEngine>(*documents_);
    if (IsError(engine->Compile(documents_->main(), documents_->main_url()))) {
      error = engine->error();
      return nullptr;
    }
  }
  engine->SetLoader(loader);
  return engine;
}

void BrowserStylesheet::GiveBackEngine(std::unique_ptr<XsltEngine> engine) {
  // What the run made is let go of now rather than when the next run begins.
  engine->EndRun();
  // The borrower may be about to be deleted, so the engine must not keep it as its loader.
  engine->SetLoader(*documents_);
  // One spare engine is enough; a second one returned is deleted here.
  if (!engine_) engine_ = std::move(engine);
}

std::unique_ptr<XsltTransformation> BrowserStylesheet::CreateTransformation(LogicalDocument& document,
                                                                            HtmlElement& source_root, XsltHost& host) {
  std::unique_ptr<LogicalTreeAccessor> source;
  XmlTreeNode start{};
  if (IsError(document.CreateTreeAccessor(&source_root, &document.url(), nullptr, source, start))) return nullptr;
  return std::make_unique<BrowserTransformation>(*this, document, std::move(source), host);
}

BrowserTransformation::BrowserTransformation(BrowserStylesheet& stylesheet, LogicalDocument& document,
                                             std::unique_ptr<LogicalTreeAccessor> source, XsltHost& host)
    : stylesheet_(stylesheet), document_(document), source_(std::move(source)), host_(host) {}

// The stylesheet must outlive the transformation, as an engine in mid-run goes back to it here.
// Loads still under way are cancelled because the host was given references to trees that are
// deleted with loads_.
BrowserTransformation::~BrowserTransformation() {
  if (engine_) stylesheet_.GiveBackEngine(std::move(engine_));
  for (auto& [address, load] : loads_) {
    if (load->state() == LoadedTree::State::Loading) host_.CancelLoad(*load);
  }
}

void BrowserTransformation::SetParameter(const XmlExpandedName& name, const XsltParameterValue& value) {
  XPathValue bound;
  if (const WideString* text = std::get_if<WideString>(&value)) bound = XPathValue::String(*text);
  if (const double* number = std::get_if<double>(&value)) bound = XPathValue::Number(*number);
  if (const bool* flag = std::get_if<bool>(&value)) bound = XPathValue::Boolean(*flag);
  // Parameters are appended, so a name that is set twice is in the list twice.
  parameters_.push_back({name, std::move(bound)});
}

// The node set refers to a node of the new tree, so parameter_trees_ keeps that tree as long as
// the transformation. On failure no parameter is added.
bool BrowserTransformation::SetNodeParameter(const XmlExpandedName& name, HtmlElement& node) {
  std::unique_ptr<LogicalTreeAccessor> tree;
  XmlTreeNode start{};
  if (IsError(document_.CreateTreeAccessor(&node, nullptr, nullptr, tree, start))) return false;
  parameters_.push_back({name, XPathValue::Nodes(XPathNodeSet{XPathTreeNode::Of(*tree, start)})});
  parameter_trees_.push_back(std::move(tree));
  return true;
}

void BrowserTransformation::SetTextOutput(XsltTextReceiver& receiver, XsltOutputMethod method) {
  text_output_ = &receiver;
  method_ = method;
}

// Once there is a result, further calls skip the run. Without an output the caller gets
// OutputMethodKnown, sets a receiver and calls again, and the kept result is delivered.
XsltTransformation::Step BrowserTransformation::Transform() {
  if (!result_) {
    const Step step = Run();
    if (step != Step::Finished) return step;
  }
  if (!xml_output_ && !text_output_) return Step::OutputMethodKnown;
  return Deliver();
}

namespace {

/// The instructions of one slice: short enough that the page stays responsive between slices.
constexpr int kSliceSteps = 10000;

}  // namespace

XsltTransformation::Step BrowserTransformation::Run() {
  if (!engine_) {
    WideString error;
    engine_ = stylesheet_.TakeEngine(*this, error);
    if (!engine_) {
      Report(error);
      return Step::Failed;
    }
  }
  // Kept across slices, since the engine writes to the same serializer until the run ends.
  if (!serializer_) serializer_ = std::make_unique<XsltSerializer>(engine_->output());
  bool finished = false;
  // Only the first slice begins the run; later ones continue it.
  Status status = engine_->Begun() ? STATUS_OK : engine_->Begin(*source_, document_.url(), parameters_, *serializer_);
  if (IsOk(status)) status = engine_->Continue(kSliceSteps, finished);
  // What a run without the documents that it asked for makes is of no use: it runs again once they are read.
  if (IsLoading()) {
    engine_->EndRun();
    // The next run writes from the start, so what this one wrote must go. The entries of loads_
    // stay, and the new run finds its documents there.
    serializer_.reset();
    return Step::Waiting;
  }
  if (IsOk(status) && !finished) return Step::More;
  const std::unique_ptr<XsltSerializer> serializer = std::move(serializer_);
  // Reported before the engine is given back, as engine_ is null after that.
  if (IsError(status)) Report(engine_->error());
  stylesheet_.GiveBackEngine(std::move(engine_));
  if (IsError(status)) return Step::Failed;
  result_ = serializer->result();
  // A method that the caller set stays; only an undecided one is taken from what the serializer
  // found.
  if (method_ == XsltOutputMethod::Undecided) method_ = serializer->method();
  return Step::Finished;
}

XsltTransformation::Step BrowserTransformation::Deliver() {
  // The text receiver comes first if both outputs are set. If there is none, Transform has made
  // sure that xml_output_ is not null.
  if (text_output_) {
    text_output_->ReceiveText(*result_, true);
    return Step::Finished;
  }
  // A result tree may hold text beside its document element, or no element at all, and is shown as it is.
  XmlParserConfig config;
  config.fragment = true;
  // With neither listener nor message handler, Parse runs as far as it can in one call and reads
  // no external entities. The parser is a member so that a consumer that paused it can still
  // resume it later.
  result_parser_ = std::make_unique<XmlParser>(nullptr, static_cast<MessageHandler*>(nullptr), *xml_output_,
                                               document_.url(), std::move(config));
  // Parse returns an error only for lack of memory; malformed text shows in IsFailed.
  RaiseIfError(result_parser_->Parse(*result_, false));
  if (!result_parser_->IsFailed()) return Step::Finished;
  Report(u"the result is not well-formed XML");
  return Step::Failed;
}

bool BrowserTransformation::IsLoading() const {
  return std::ranges::any_of(loads_,
                             [](const auto& each) { return each.second->state() == LoadedTree::State::Loading; });
}

// Gives the tree for an address, starting a load the first time it is asked for. Resources other
// than documents come from the stylesheet's own set. When a load ends, the host is asked to
// continue, which leads to the next run.
XmlTreeAccessor* BrowserTransformation::LoadTree(XsltResource kind, const Url& url) {
  if (kind != XsltResource::Document) return stylesheet_.documents().LoadTree(kind, url);
  const WideString address = url.UniName();
  if (const auto found = loads_.find(address); found != loads_.end()) return found->second->tree();
  auto load = std::make_unique<LoadedTree>(kind, url, [this](LoadedTree& ended) {
    if (ended.state() == LoadedTree::State::Refused) Report(u"refused to load " + ended.url().UniName());
    host_.ContinueLater();
  });
  LoadedTree& loaded = *load;
  // Entered before the host is asked, so the address is known from then on: a stylesheet that
  // names one document twice causes one load.
  loads_.emplace(address, std::move(load));
  if (!host_.LoadResource(kind, url, loaded)) {
    Report(u"refused to load " + address);
    // The refused entry stays in loads_, so a later run does not ask the host for it again.
    loaded.Refuse();
  }
  return loaded.tree();
}

void BrowserTransformation::Report(WideView message) const {
  PostConsoleMessage({.source = ConsoleSource::Xslt,
                      .url = stylesheet_.documents().main_url().UniName(),
                      .context = u"Transforming " + document_.url().UniName(),
                      .message = WideString(message)});
}

}  // namespace torvi
