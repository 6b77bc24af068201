// Reads a page's stylesheet from its parser's events, then loads what it imports and includes, each through the
// host and each once, and tells the host when every document has been read.

#include "foundation/console/message_console.h"
#include "url/url_api.h"
#include "xml/content/xml_content_handler.h"
#include "xslt/browser/browser_stylesheet.h"

namespace torvi {
namespace {

/// Deeper chains of imports and includes are refused by the compiler as well.
constexpr int kMaxModuleDepth = 32;

// Main document events build documents_->main(), and the end of the outermost entity starts the
// loads of the modules it names. Each module that ends comes back through ModuleEnded, which may
// ask for more. CheckFinished runs after every such step and calls the host once, when nothing is
// loading any more. GetStylesheet gives a result only from then on.
class StylesheetParser final : public XsltStylesheetParser, private XmlContentHandler {
 public:
  explicit StylesheetParser(XsltHost& host) : host_(host), documents_(std::make_unique<StylesheetDocuments>()) {}
  // The callbacks of the modules hold `this`, so loads still under way are cancelled before the
  // parser goes.
  ~StylesheetParser() override { CancelLoads(); }

  XmlContentHandler& GetContentHandler() override { return *this; }
  std::unique_ptr<XsltStylesheet> GetStylesheet() override;

 private:
  // The main document's events. Only the root element and what lies below it is kept.
  Status StartEntity(const Url& url, const XmlDocumentInfo&, bool nested) override;
  Status StartElement(const XmlNameRef& name, bool fragment_root, bool& skip) override;
  Status Attribute(const XmlTokenAttribute& attribute) override;
  Status Text(TextKind kind, WideView text) override;
  Status ProcessingInstruction(WideView target, WideView data) override;
  Status EndElement(Flow& flow) override;
  Status EndEntity() override;
  void ParsingFailed() override;

  // True from the start of the kept root element until its end. Events outside that span leave the
  // tree as it is.
  bool IsInside() const { return depth_ > 0 && !root_ended_; }
  /// Asks for the modules that a document's top-level xsl:import and xsl:include name.
  void LoadModules(XmlTreeAccessor& tree, const Url& base, int depth);
  void ModuleEnded(LoadedTree& module, int depth);
  void CheckFinished();
  void CancelLoads();

  XsltHost& host_;
  std::unique_ptr<StylesheetDocuments> documents_;
  // Entities open now, nested ones included; the main document ends when this falls back to 0.
  int entities_ = 0;
  int depth_ = 0;
  bool root_ended_ = false;
  bool main_ended_ = false;
  bool failed_ = false;
  // Set once the host has been told; it keeps CheckFinished from telling it again and lets
  // GetStylesheet compile.
  bool reported_ = false;
};

Status StylesheetParser::StartEntity(const Url& url, const XmlDocumentInfo&, bool nested) {
  // The address of the outermost entity becomes the base for relative hrefs; a nested entity must
  // not replace it.
  if (!nested && entities_ == 0) documents_->set_main_url(url);
  ++entities_;
  return STATUS_OK;
}

Status StylesheetParser::StartElement(const XmlNameRef& name, bool fragment_root, bool&) {
  return TrapFrame::Run([&] {
    // Until the element flagged as fragment root arrives, depth_ stays 0, so what comes before it
    // is passed over. After that element has ended, nothing more is added.
    if (root_ended_ || (depth_ == 0 && !fragment_root)) return;
    ++depth_;
    documents_->main().AddElement(name);
  });
}

Status StylesheetParser::Attribute(const XmlTokenAttribute& attribute) {
  return TrapFrame::Run([&] {
    if (IsInside()) documents_->main().AddAttribute(attribute.name, attribute.value, {.is_id = attribute.is_id});
  });
}

Status StylesheetParser::Text(TextKind, WideView text) {
  return TrapFrame::Run([&] {
    if (IsInside()) documents_->main().AddText(text);
  });
}

Status StylesheetParser::ProcessingInstruction(WideView target, WideView data) {
  return TrapFrame::Run([&] {
    if (IsInside()) documents_->main().AddProcessingInstruction(target, data);
  });
}

Status StylesheetParser::EndElement(Flow&) {
  if (!IsInside()) return STATUS_OK;
  documents_->main().EndCurrentElement();
  // With a root and one child, depth_ goes 1, 2, 1, 0, and the last step marks the root as ended.
  root_ended_ = --depth_ == 0;
  return STATUS_OK;
}

Status StylesheetParser::EndEntity() {
  if (--entities_ > 0 || main_ended_) return STATUS_OK;
  main_ended_ = true;
  return TrapFrame::Run([&] {
    // Without a complete root element there is no stylesheet, but the host is still told through
    // CheckFinished.
    if (!root_ended_) {
      failed_ = true;
    } else {
      LoadModules(documents_->main(), documents_->main_url(), 0);
    }
    CheckFinished();
  });
}

void StylesheetParser::ParsingFailed() {
  failed_ = true;
  // No EndEntity is needed after a failure: the main document counts as ended, so that the host
  // hears of it.
  main_ended_ = true;
  CheckFinished();
}

void StylesheetParser::LoadModules(XmlTreeAccessor& tree, const Url& base, int depth) {
  const XmlTreeNode stylesheet = tree.GetDocumentElement();
  if (stylesheet == XmlTreeNode::None) return;
  for (XmlTreeNode child = tree.GetFirstChild(stylesheet); child != XmlTreeNode::None;
       child = tree.GetNextSibling(child)) {
    if (tree.GetNodeType(child) != XmlTreeNodeType::Element) continue;
    const XmlNameRef name = tree.GetName(child);
    if (name.uri != kXsltNamespaceUri || (name.local_part != u"import" && name.local_part != u"include")) continue;
    XmlTreeAttribute href;
    WideString buffer;
    // Without an href the compiler says what is wrong.
    if (IsError(tree.GetAttribute(child, {.local_part = u"href"}, href, buffer))) continue;
    const Url url = UrlApi::GetRelativeUrl(base, href.value);
    const WideString address = url.UniName();
    // An address already in the map, or that of the main document, is not asked for again. This
    // also ends circles of modules that name each other.
    if (documents_->modules().contains(address) || url == documents_->main_url()) continue;
    // The main document is at depth 0 and its modules look for theirs at depth 1, so a chain of 32
    // modules passes and a new one named by the last of them fails the stylesheet.
    if (depth >= kMaxModuleDepth) {
      failed_ = true;
      return;
    }
    const XsltResource kind = name.local_part == u"import" ? XsltResource::Import : XsltResource::Include;
    auto module =
        std::make_unique<LoadedTree>(kind, url, [this, depth](LoadedTree& loaded) { ModuleEnded(loaded, depth + 1); });
    LoadedTree& loaded = *module;
    // The module is in the map before its load starts, so it has an owner and its address is found
    // if it is named again.
    documents_->modules().emplace(address, std::move(module));
    // Refuse() takes the module out of Loading without calling ModuleEnded; the CheckFinished that
    // follows LoadModules in both callers accounts for it.
    if (!host_.LoadResource(kind, url, loaded)) loaded.Refuse();
  }
}

void StylesheetParser::ModuleEnded(LoadedTree& module, int depth) {
  const Status status = TrapFrame::Run([&] {
    // A module that failed or was refused has no tree and names nothing further. It does not set
    // failed_ either: the compiler gets null for it from LoadTree.
    if (StoredTree* tree = module.tree()) LoadModules(*tree, module.url(), depth);
  });
  if (IsError(status)) failed_ = true;
  CheckFinished();
}

void StylesheetParser::CheckFinished() {
  if (!main_ended_ || reported_) return;
  for (const auto& [address, module] : documents_->modules()) {
    if (module->state() == LoadedTree::State::Loading) return;
  }
  // Set before the call, because the host may ask for the stylesheet from inside it and
  // GetStylesheet returns null until this is true.
  reported_ = true;
  host_.OnStylesheetParsed();
}

void StylesheetParser::CancelLoads() {
  if (!documents_) return;
  for (const auto& [address, module] : documents_->modules()) {
    if (module->state() == LoadedTree::State::Loading) host_.CancelLoad(*module);
  }
}

std::unique_ptr<XsltStylesheet> StylesheetParser::GetStylesheet() {
  if (failed_ || !documents_ || !reported_) return nullptr;
  WideString error;
  // Copied before the documents are moved away, since the message below still needs the address.
  // After the move a second call returns null.
  const Url url = documents_->main_url();
  std::unique_ptr<BrowserStylesheet> stylesheet = BrowserStylesheet::Compile(std::move(documents_), error);
  if (!stylesheet) PostConsoleMessage({.source = ConsoleSource::Xslt, .url = url.UniName(), .message = error});
  return stylesheet;
}

}  // namespace

std::unique_ptr<XsltStylesheetParser> XsltStylesheetParser::Create(XsltHost& host) {
  return std::make_unique<StylesheetParser>(host);
}

}  // namespace torvi
