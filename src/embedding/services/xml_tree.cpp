#include "embedding/api/xml_tree.h"

#include <algorithm>

#include "text/encodings/char_converter.h"
#include "text/encodings/charset_sniffers.h"
#include "url/url.h"
#include "xml/content/xml_content_handler.h"
#include "xml/content/xml_tree_walker.h"
#include "xml/names/xml_characters.h"
#include "xml/names/xml_names.h"
#include "xml/output/xml_serializer.h"
#include "xml/xml_parser.h"

namespace torvi {

struct ZupoXmlTree::Node {
  enum class Kind { Element, Text };

  struct Attribute {
    XmlCompleteName name;
    WideString value;
    bool is_id = false;
  };

  bool IsElement() const { return kind == Kind::Element; }
  bool IsText() const { return kind == Kind::Text; }

  Kind kind = Kind::Element;
  XmlCompleteName name;  ///< None for the root, which holds the top-level nodes.
  WideString text;
  std::vector<Attribute> attributes;
  std::vector<std::unique_ptr<Node>> children;
  Node* parent = nullptr;
  bool keeps_text = false;  ///< Text was added to it as it stood.
};

namespace {

using Node = ZupoXmlTree::Node;
/// The name that the walker, which has a Node of its own, uses.
using TreeNode = ZupoXmlTree::Node;

/// `text` with each run of white space made one space and none at its end. White space in front becomes a space only
/// when the text joins text that is already there.
WideString Collapsed(WideView text, bool joins_text) {
  WideString kept;
  bool after_space = false;
  for (const char16_t unit : text) {
    if (XmlIsSpace(unit)) {
      after_space = true;
      continue;
    }
    if (after_space && (joins_text || !kept.empty())) kept += u' ';
    after_space = false;
    kept += unit;
  }
  return kept;
}

std::unique_ptr<Node> MakeText(WideString text, Node& parent) {
  auto node = std::make_unique<Node>();
  node->kind = Node::Kind::Text;
  node->text = std::move(text);
  node->parent = &parent;
  return node;
}

bool HasName(const Node& node, WideView local_part, WideView uri) {
  return node.IsElement() && node.name.local_part == local_part && node.name.uri == uri;
}

}  // namespace

/// Builds the tree from the parser's events.
class ZupoXmlTree::Builder final : public XmlContentHandler {
 public:
  explicit Builder(Node& root) : current_(&root) {}

 private:
  Status StartElement(const XmlNameRef& name, bool, bool&) override {
    StartElementScope();
    auto element = std::make_unique<Node>();
    element->name = XmlCompleteName(name);
    element->parent = current_;
    current_ = current_->children.emplace_back(std::move(element)).get();
    return STATUS_OK;
  }

  Status Attribute(const XmlTokenAttribute& attribute) override {
    RETURN_IF_ERROR(HandleScopeAttribute(attribute));
    current_->attributes.push_back({XmlCompleteName(attribute.name), WideString(attribute.value), attribute.is_id});
    return STATUS_OK;
  }

  Status Text(TextKind, WideView text) override {
    const bool keep = XmlSpacePreserve();
    if (!keep && XmlIsAllSpace(text)) return STATUS_OK;
    auto& children = current_->children;
    if (children.empty() || !children.back()->IsText()) children.push_back(MakeText({}, *current_));
    WideString& joined = children.back()->text;
    joined += keep ? WideString(text) : Collapsed(text, !joined.empty());
    return STATUS_OK;
  }

  Status EndElement(Flow&) override {
    EndElementScope();
    current_ = current_->parent;
    return STATUS_OK;
  }

  Node* current_;
};

/// Shows the tree to the serializer.
class ZupoXmlTree::Walker final : public XmlTreeWalker {
 public:
  explicit Walker(const TreeNode& root) : path_{{&root, 0}} { Read(); }

  bool Move(Direction direction) override {
    const TreeNode& node = *path_.back().node;
    switch (direction) {
      case Direction::FirstChild:
        if (node.children.empty()) return false;
        path_.push_back({node.children.front().get(), 0});
        break;
      case Direction::NextSibling: {
        if (path_.size() < 2) return false;
        const TreeNode& parent = *path_[path_.size() - 2].node;
        const size_t next = path_.back().index + 1;
        if (next >= parent.children.size()) return false;
        path_.back() = {parent.children[next].get(), next};
        break;
      }
      case Direction::Parent:
        if (path_.size() < 2) return false;
        path_.pop_back();
        break;
    }
    Read();
    return true;
  }

 private:
  struct Step {
    const TreeNode* node;
    size_t index;  ///< Among its parent's children.
  };

  void Read() {
    const TreeNode& node = *path_.back().node;
    node_ = {};
    if (path_.size() == 1) return;
    if (node.IsText()) {
      node_.kind = Kind::Text;
      node_.text = node.text;
      return;
    }
    node_.kind = Kind::Element;
    node_.name = node.name.AsRef();
    node_.preserves_space = node.keeps_text;
    for (const TreeNode::Attribute& attribute : node.attributes)
      node_.attributes.push_back({.name = attribute.name.AsRef(), .value = attribute.value, .is_id = attribute.is_id});
  }

  std::vector<Step> path_;
};

ZupoXmlTree::ZupoXmlTree() = default;

ZupoXmlTree::~ZupoXmlTree() = default;

Status ZupoXmlTree::ParseText(WideView text) {
  root_.reset();
  current_ = nullptr;
  positions_.clear();
  auto root = std::make_unique<Node>();
  Builder builder(*root);
  XmlContentAdapter adapter(builder);
  XmlParser parser(nullptr, nullptr, adapter, Url());
  RETURN_IF_ERROR(parser.Parse(text, /*more_follows=*/false));
  if (!parser.IsFinished()) return STATUS_ERROR;
  root_ = std::move(root);
  Restart();
  return STATUS_OK;
}

Status ZupoXmlTree::ParseBytes(std::string_view bytes, std::string_view charset) {
  if (charset.empty()) charset = SniffByteOrderMark(bytes);
  if (charset.empty()) charset = SniffXmlDeclarationCharset(bytes);
  const std::unique_ptr<CharDecoder> decoder = CreateCharsetDecoder(charset.empty() ? "utf-8" : charset);
  if (!decoder) {
    root_.reset();
    Restart();
    return STATUS_NOT_SUPPORTED;
  }
  return ParseText(decoder->Decode(bytes));
}

void ZupoXmlTree::MakeEmptyDocument() {
  root_ = std::make_unique<Node>();
  Restart();
}

void ZupoXmlTree::Restart() {
  current_ = root_.get();
  positions_.assign(root_ ? 1 : 0, 0);
}

bool ZupoXmlTree::EnterNextElement() { return current_ && EnterElement({}, {}); }

bool ZupoXmlTree::EnterElement(WideView local_part, WideView uri) {
  if (!current_) return false;
  const auto& children = current_->children;
  const auto next = std::find_if(children.begin() + static_cast<ptrdiff_t>(std::min(Position(), children.size())),
                                 children.end(), [](const auto& child) { return child->IsElement(); });
  if (next == children.end()) return false;
  // Any element will do when no name is asked for.
  if (!local_part.empty() && !HasName(**next, local_part, uri)) return false;
  Position() = static_cast<size_t>(next - children.begin());
  positions_.push_back(0);
  current_ = next->get();
  return true;
}

void ZupoXmlTree::LeaveElement() {
  if (positions_.size() < 2) return;
  positions_.pop_back();
  current_ = current_->parent;
  ++Position();
}

bool ZupoXmlTree::HasMoreElements() const {
  if (!current_) return false;
  const auto& children = current_->children;
  return std::any_of(children.begin() + static_cast<ptrdiff_t>(std::min(Position(), children.size())), children.end(),
                     [](const auto& child) { return child->IsElement(); });
}

WideString ZupoXmlTree::GetText() const {
  if (!current_ || Position() >= current_->children.size()) return {};
  const Node& node = *current_->children[Position()];
  return node.IsText() ? node.text : WideString();
}

void ZupoXmlTree::OpenElement(WideView qualified_name, WideView uri) {
  if (!root_) MakeEmptyDocument();
  auto element = std::make_unique<Node>();
  const XmlNameRef split = XmlQNameSplit(qualified_name);
  element->name = XmlCompleteName({.uri = uri, .local_part = split.local_part, .prefix = split.prefix});
  element->parent = current_;
  auto& children = current_->children;
  const size_t at = std::min(Position(), children.size());
  current_ = children.insert(children.begin() + static_cast<ptrdiff_t>(at), std::move(element))->get();
  positions_.back() = at;
  positions_.push_back(0);
}

void ZupoXmlTree::AddText(WideView text, TextMode mode) {
  if (!root_) MakeEmptyDocument();
  const bool keep = mode == TextMode::Keep;
  if (!keep && XmlIsAllSpace(text)) return;
  if (keep) current_->keeps_text = true;
  const auto piece = [&](const WideString& joined) {
    return keep ? WideString(text) : Collapsed(text, !joined.empty());
  };
  auto& children = current_->children;
  const size_t at = std::min(Position(), children.size());
  if (at > 0 && children[at - 1]->IsText()) {
    WideString& joined = children[at - 1]->text;
    joined += piece(joined);
    return;
  }
  if (at < children.size() && children[at]->IsText()) {
    WideString& joined = children[at]->text;
    joined.insert(0, piece(joined));
  } else {
    children.insert(children.begin() + static_cast<ptrdiff_t>(at), MakeText(piece({}), *current_));
  }
  Position() = at + 1;
}

void ZupoXmlTree::AddElementWithText(WideView qualified_name, WideView text, TextMode mode) {
  OpenElement(qualified_name);
  AddText(text, mode);
  LeaveElement();
}

Status ZupoXmlTree::Serialize(WideString& output, bool with_declaration, WideView encoding) const {
  const Node empty;
  XmlSerializerConfig config;
  config.document_info.has_xml_declaration = with_declaration;
  config.document_info.encoding = encoding;
  Walker walker(root_ ? *root_ : empty);
  return XmlSerializer(std::move(config)).Serialize(walker, output);
}

}  // namespace torvi
