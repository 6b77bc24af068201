/*
 * Holds an XML document as a tree of elements and text, with a cursor for reading and writing it.
 * The parse functions decode their input and feed it to a Parse, whose Builder makes the nodes;
 * Install() takes over the tree only when the document is complete. The cursor is current_, the
 * element it is in, together with positions_, one child index for each level from the root down.
 * Entering and leaving elements must keep the two in step. Serializing shows the same nodes to the
 * serializer through a Walker.
 */
#include "embedding/api/xml_tree.h"

#include <algorithm>
#include <array>

#include "foundation/files/file_base.h"
#include "foundation/strings/content_encoding.h"
#include "text/encodings/base64.h"
#include "text/encodings/char_converter.h"
#include "text/encodings/charset_sniffers.h"
#include "url/url.h"
#include "url/url_data_descriptor.h"
#include "xml/content/xml_content_handler.h"
#include "xml/content/xml_tree_walker.h"
#include "xml/names/xml_characters.h"
#include "xml/names/xml_names.h"
#include "xml/output/xml_serializer.h"
#include "xml/xml_parser.h"

namespace torvi {

// A parent owns its children, and `parent` points back without owning. Whoever moves a node to
// another element must set `parent` too, as LeaveElement() follows it.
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
  XmlNamespaceChain namespaces;  ///< Those in force at its start tag.
  size_t next_attribute = 0;     ///< Where NextAttribute goes on.
  bool keeps_text = false;       ///< Text was added to it as it stood.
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
    // A space is written only in front of the next letter, so one at the end never appears. "  a
    // b " gives "a b", or " a b" when it joins earlier text.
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
  // The prefix is not compared, so two prefixes for the same namespace match.
  return node.IsElement() && node.name.local_part == local_part && node.name.uri == uri;
}

/// A decoder for `charset`, else for what the bytes' byte-order mark or XML declaration names, else for UTF-8.
std::unique_ptr<CharDecoder> DecoderFor(std::string_view bytes, std::string_view charset) {
  // A charset named by the caller wins over the byte-order mark, and that over the XML
  // declaration. The result can be null, which the callers report as STATUS_NOT_SUPPORTED.
  if (charset.empty()) charset = SniffByteOrderMark(bytes);
  if (charset.empty()) charset = SniffXmlDeclarationCharset(bytes);
  return CreateCharsetDecoder(charset.empty() ? "utf-8" : charset);
}

void AppendAllText(const Node& node, WideString& text) {
  // Goes down into each element where it stands, so the text keeps document order: x, an element
  // with y, then z gives "xyz".
  for (const auto& child : node.children) {
    if (child->IsText())
      text += child->text;
    else
      AppendAllText(*child, text);
  }
}

/// Joins the text nodes that meet at `at` in `children`, if both sides are text.
void JoinTextAt(std::vector<std::unique_ptr<Node>>& children, size_t at) {
  // At 0 or at the end there is a node on one side only, and nothing to join.
  if (at == 0 || at >= children.size() || !children[at - 1]->IsText() || !children[at]->IsText()) return;
  children[at - 1]->text += children[at]->text;
  children.erase(children.begin() + static_cast<ptrdiff_t>(at));
}

}  // namespace

/// Builds the tree from the parser's events.
class ZupoXmlTree::Builder final : public XmlContentHandler {
 public:
  explicit Builder(Node& root) : current_(&root) {}

 private:
  Status StartElement(const XmlNameRef& name, bool, bool&) override {
    // Opened before the element's attributes arrive, as they are handled in this scope;
    // EndElement() closes it.
    StartElementScope();
    auto element = std::make_unique<Node>();
    element->name = XmlCompleteName(name);
    element->parent = current_;
    // Attributes and content that follow go to the new element until EndElement() steps back to
    // its parent.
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
    // White space between elements leaves no node, unless the scope preserves space. The cursor
    // functions therefore don't meet the indentation of a document.
    if (!keep && XmlIsAllSpace(text)) return STATUS_OK;
    auto& children = current_->children;
    // Text that arrives in several events, of whatever kind, grows one node, so two text nodes
    // never lie side by side.
    if (children.empty() || !children.back()->IsText()) children.push_back(MakeText({}, *current_));
    WideString& joined = children.back()->text;
    joined += keep ? WideString(text) : Collapsed(text, !joined.empty());
    return STATUS_OK;
  }

  Status StartElementDone() override {
    // Taken only now, because each attribute of the start tag can still add a declaration.
    current_->namespaces = CurrentNamespaceDeclarations();
    return STATUS_OK;
  }

  Status EndElement(Flow&) override {
    EndElementScope();
    current_ = current_->parent;
    return STATUS_OK;
  }

  Node* current_;
};

/// One parse into a new document, fed in pieces.
class ZupoXmlTree::Parse {
 public:
  // The root is declared before these members and so exists when the builder takes its address.
  // The adapter needs the builder in turn, and the parser the adapter.
  Parse() : builder_(*root), adapter_(builder_), parser_(nullptr, nullptr, adapter_, Url()) {}

  /// Gives the parser the text, unless it has already finished. STATUS_ERROR once the document is malformed.
  Status Feed(WideView text, bool more_follows) {
    if (parser_.IsFinished()) return STATUS_OK;
    RETURN_IF_ERROR(parser_.Parse(text, more_follows));
    // A parse that returned normally can still have failed, so the parser's state is asked as
    // well, lack of memory first to keep it apart from malformed text.
    if (parser_.IsOutOfMemory()) return STATUS_NO_MEMORY;
    return parser_.IsFailed() ? STATUS_ERROR : STATUS_OK;
  }
  bool IsFinished() const { return parser_.IsFinished(); }

  std::unique_ptr<Node> root = std::make_unique<Node>();

 private:
  Builder builder_;
  XmlContentAdapter adapter_;
  XmlParser parser_;
};

/// Shows the tree to the serializer.
class ZupoXmlTree::Walker final : public XmlTreeWalker {
 public:
  // The path runs from the root to the node being shown, and each step knows its index, from which
  // the next sibling is found.
  explicit Walker(const TreeNode& root) : path_{{&root, 0}} { Read(); }

  bool Move(Direction direction) override {
    const TreeNode& node = *path_.back().node;
    switch (direction) {
      case Direction::FirstChild:
        // A move that isn't possible returns false and leaves the path and the node shown as they
        // were.
        if (node.children.empty()) return false;
        path_.push_back({node.children.front().get(), 0});
        break;
      case Direction::NextSibling: {
        if (path_.size() < 2) return false;
        const TreeNode& parent = *path_[path_.size() - 2].node;
        const size_t next = path_.back().index + 1;
        if (next >= parent.children.size()) return false;
        // Only the last step changes, as the level stays the same: from child 0 the path goes to
        // child 1 of the same parent.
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
    // Cleared first, so that a text node doesn't keep the name or attributes of the element shown
    // before it.
    node_ = {};
    // The root has no name or text of its own and is shown as an empty default node.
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

Status ZupoXmlTree::Install(Parse& parse, Status status) {
  // A parse without an error whose document has not ended counts as a failure too, for instance
  // when the text stops inside an element.
  if (IsOk(status) && !parse.IsFinished()) status = STATUS_ERROR;
  if (IsOk(status)) root_ = std::move(parse.root);
  // Done on failure as well; root_ is then null and the cursor stands nowhere.
  Restart();
  return status;
}

Status ZupoXmlTree::ParseText(WideView text) {
  root_.reset();
  // The cursor pointed into the tree just released, so it is reset before anything can return. A
  // failed parse leaves no document, not the earlier one.
  Restart();
  Parse parse;
  return Install(parse, parse.Feed(text, /*more_follows=*/false));
}

Status ZupoXmlTree::ParseBytes(std::string_view bytes, std::string_view charset) {
  root_.reset();
  Restart();
  const std::unique_ptr<CharDecoder> decoder = DecoderFor(bytes, charset);
  if (!decoder) return STATUS_NOT_SUPPORTED;
  Parse parse;
  return Install(parse, parse.Feed(decoder->Decode(bytes), /*more_follows=*/false));
}

Status ZupoXmlTree::ParseFile(FileBase* file, std::string_view charset) {
  root_.reset();
  Restart();
  if (!file || !IsOk(file->Open(FILE_READ))) return STATUS_ERROR;
  Parse parse;
  std::unique_ptr<CharDecoder> decoder;
  std::array<uint8_t, 4096> block;
  Status status = STATUS_OK;
  // Stops as soon as the document is finished, even if the file has more.
  for (bool at_end = false; IsOk(status) && !at_end && !parse.IsFinished();) {
    size_t count = 0;
    status = file->Read(block, count);
    if (!IsOk(status)) break;
    // An empty read counts as the end, and the round still goes on to Feed(), which tells the
    // parser that no more follows.
    at_end = count == 0 || file->AtEnd();
    const std::string_view bytes(reinterpret_cast<const char*>(block.data()), count);
    // The charset is settled from the first block, where a byte-order mark or declaration stands;
    // later blocks use the same decoder.
    if (!decoder && !(decoder = DecoderFor(bytes, charset))) {
      status = STATUS_NOT_SUPPORTED;
      // Leaves the loop and not the function, so that the file is closed.
      break;
    }
    // The decoder holds a sequence that the block cut in two until the next block completes it.
    WideString text;
    decoder->Append(bytes, text);
    if (at_end) text += decoder->Finish();
    status = parse.Feed(text, !at_end);
  }
  IgnoreStatus(file->Close());
  return Install(parse, status);
}

Status ZupoXmlTree::ParseUrl(const Url& url) {
  root_.reset();
  Restart();
  const std::unique_ptr<UrlDataDescriptor> descriptor = url.GetDescriptor({.content_type = ContentType::Xml});
  if (!descriptor) return STATUS_NO_MEMORY;
  Parse parse;
  Status status = STATUS_OK;
  for (bool more = true; IsOk(status) && more && !parse.IsFinished();) {
    size_t retrieved = 0;
    // RetrieveData() reports failure by leaving, which the trap turns into a status.
    status = TrapFrame::Run([&] { retrieved = descriptor->RetrieveData(more); });
    if (!IsOk(status)) break;
    // What has not arrived yet cannot be waited for here: the document stays unfinished.
    if (retrieved == 0 && more) break;
    const WideView text = descriptor->Text();
    status = parse.Feed(text, more);
    // What the parser has been given is released, so the next round doesn't feed it twice.
    descriptor->ConsumeText(text.size());
  }
  // Stopping for data that hasn't arrived leaves the status OK, and Install() makes it
  // STATUS_ERROR because the parse is unfinished.
  return Install(parse, status);
}

void ZupoXmlTree::MakeEmptyDocument() {
  root_ = std::make_unique<Node>();
  Restart();
}

void ZupoXmlTree::Restart() {
  current_ = root_.get();
  // One index for the root level, or none without a document. LeaveElement() relies on this count
  // to know when it is at the root.
  positions_.assign(root_ ? 1 : 0, 0);
}

bool ZupoXmlTree::EnterNextElement() { return current_ && EnterElement({}, {}); }

bool ZupoXmlTree::EnterElement(WideView local_part, WideView uri) {
  if (!current_) return false;
  const auto& children = current_->children;
  // Looks only from the cursor on and skips text. The index is limited to the child count before
  // it becomes an iterator.
  const auto next = std::find_if(children.begin() + static_cast<ptrdiff_t>(std::min(Position(), children.size())),
                                 children.end(), [](const auto& child) { return child->IsElement(); });
  if (next == children.end()) return false;
  // Any element will do when no name is asked for.
  if (!local_part.empty() && !HasName(**next, local_part, uri)) return false;
  // Remembers where the element was found, past any skipped text, so that LeaveElement() can go on
  // behind it. An element at index 1 leaves the cursor at 2.
  Position() = static_cast<size_t>(next - children.begin());
  positions_.push_back(0);
  current_ = next->get();
  return true;
}

void ZupoXmlTree::LeaveElement() {
  // At the root, or without a document, there is nothing to leave and the call does nothing.
  if (positions_.size() < 2) return;
  positions_.pop_back();
  current_ = current_->parent;
  ++Position();
}

bool ZupoXmlTree::HasMoreElements() const {
  if (!current_) return false;
  const auto& children = current_->children;
  // Text that is left doesn't count; HasMoreContent() is the one that includes it.
  return std::any_of(children.begin() + static_cast<ptrdiff_t>(std::min(Position(), children.size())), children.end(),
                     [](const auto& child) { return child->IsElement(); });
}

WideString ZupoXmlTree::GetText() const {
  // Gives text only when the cursor stands right at it, and doesn't move past it.
  if (!current_ || Position() >= current_->children.size()) return {};
  const Node& node = *current_->children[Position()];
  return node.IsText() ? node.text : WideString();
}

ZupoXmlTree::ContentKind ZupoXmlTree::NextContentKind() const {
  if (current_ && Position() < current_->children.size())
    return current_->children[Position()]->IsText() ? ContentKind::Text : ContentKind::Element;
  // Without a document the answer is EndOfDocument, the same as behind the last top-level node.
  return IsInElement() ? ContentKind::EndOfElement : ContentKind::EndOfDocument;
}

bool ZupoXmlTree::HasMoreContent() const { return current_ && Position() < current_->children.size(); }

bool ZupoXmlTree::IsInElement() const { return current_ && current_ != root_.get(); }

void ZupoXmlTree::RestartElement() {
  if (!current_) return;
  // The attribute walk starts over together with the content.
  current_->next_attribute = 0;
  Position() = 0;
}

XmlCompleteName ZupoXmlTree::GetName() const { return current_ ? current_->name : XmlCompleteName(); }

XmlNamespaceChain ZupoXmlTree::GetNamespaces() const { return current_ ? current_->namespaces : XmlNamespaceChain(); }

const WideString* ZupoXmlTree::GetAttribute(WideView local_part, WideView uri) const {
  if (!current_) return nullptr;
  // The result points into the node, so it holds only while the attribute and its tree stay
  // unchanged.
  for (const Node::Attribute& attribute : current_->attributes)
    if (attribute.name.local_part == local_part && attribute.name.uri == uri) return &attribute.value;
  return nullptr;
}

WideString ZupoXmlTree::GetAttribute(WideView local_part, WideView uri, WideView fallback) const {
  const WideString* value = GetAttribute(local_part, uri);
  // The fallback stands for a missing attribute only; one with an empty value gives the empty
  // text.
  return value ? *value : WideString(fallback);
}

const WideString* ZupoXmlTree::GetIdAttribute() const {
  if (!current_) return nullptr;
  for (const Node::Attribute& attribute : current_->attributes)
    if (attribute.is_id) return &attribute.value;
  return nullptr;
}

bool ZupoXmlTree::NextAttribute(XmlCompleteName& name, WideString& value) {
  if (!current_ || current_->next_attribute >= current_->attributes.size()) return false;
  // The count is kept in the node and not in the cursor, so leaving the element and entering it
  // again goes on with the next attribute. RestartElement() sets it back.
  const Node::Attribute& attribute = current_->attributes[current_->next_attribute++];
  name = attribute.name;
  value = attribute.value;
  return true;
}

WideString ZupoXmlTree::GetAllText() const {
  WideString text;
  // Takes all of the current element, wherever the cursor stands in it.
  if (current_) AppendAllText(*current_, text);
  return text;
}

std::optional<WideString> ZupoXmlTree::GetElementText(WideView local_part, WideView uri) {
  // No value means that another element, or none, comes next, and the cursor has not moved. An
  // empty element gives an empty text instead and is passed.
  if (!EnterElement(local_part, uri)) return std::nullopt;
  WideString text = GetAllText();
  LeaveElement();
  return text;
}

ZupoXmlTree::BinaryResult ZupoXmlTree::GetElementBinary(WideView local_part, WideView uri, NarrowString& bytes) {
  const std::optional<WideString> text = GetElementText(local_part, uri);
  if (!text) return BinaryResult::OtherElement;
  NarrowString letters = ToUtf8(*text);
  // Line breaks and indentation inside the data all become one character, which makes the check of
  // the rest below simple. The cast keeps bytes above 0x7F from turning negative.
  for (char& letter : letters)
    if (XmlIsSpace(static_cast<unsigned char>(letter))) letter = '\n';
  NarrowString decoded;
  const Base64Result result = Base64Decode(letters, decoded);
  // Letters left over that make no whole group are as malformed as letters outside the alphabet.
  const bool rest_is_space = std::all_of(letters.begin() + static_cast<ptrdiff_t>(result.consumed), letters.end(),
                                         [](char letter) { return letter == '\n'; });
  // Had decoding stopped after 4 of 6 letters, the last 2 would make the data malformed. The
  // cursor is already behind the element then, but `bytes` is untouched.
  if (result.bad_input || !rest_is_space) return BinaryResult::Malformed;
  // Appends, so what the caller already had in `bytes` stays in front.
  bytes += decoded;
  return BinaryResult::Decoded;
}

void ZupoXmlTree::SetAttribute(WideView qualified_name, WideView value, TextMode mode, WideView uri) {
  if (!root_) MakeEmptyDocument();
  const XmlNameRef split = XmlQNameSplit(qualified_name);
  const XmlCompleteName name({.uri = uri, .local_part = split.local_part, .prefix = split.prefix});
  // Collapsing also drops white space at the front, as an attribute value joins no earlier text.
  WideString kept = mode == TextMode::Keep ? WideString(value) : Collapsed(value, false);
  for (Node::Attribute& attribute : current_->attributes) {
    if (attribute.name.local_part == name.local_part && attribute.name.uri == name.uri) {
      // An attribute that is already there keeps its place and prefix and gets the new value, so
      // that a name never occurs twice.
      attribute.value = std::move(kept);
      return;
    }
  }
  current_->attributes.push_back({name, std::move(kept)});
}

Status ZupoXmlTree::AddElementWithBinary(WideView qualified_name, std::string_view bytes) {
  NarrowString letters;
  // Encoding can leave by a trap; the element is added only afterwards, so a failure doesn't leave
  // an empty one behind.
  RETURN_IF_ERROR(TrapFrame::Run([&] { letters = ContentEncode(bytes, ContentEncoding::Base64); }));
  AddElementWithText(qualified_name, FromUtf8(letters), TextMode::Keep);
  return STATUS_OK;
}

void ZupoXmlTree::InsertTree(ZupoXmlTree& other) {
  if (!other.root_ || other.root_->children.empty()) return;
  if (!root_) MakeEmptyDocument();
  auto& moved = other.root_->children;
  auto& children = current_->children;
  size_t at = std::min(Position(), children.size());
  const size_t count = moved.size();
  // The nodes are moved and not copied. With the old parent they would lead LeaveElement() back
  // into the other tree.
  for (auto& node : moved) node->parent = current_;
  children.insert(children.begin() + static_cast<ptrdiff_t>(at), std::make_move_iterator(moved.begin()),
                  std::make_move_iterator(moved.end()));
  moved.clear();
  // Index of the first node behind the moved ones: 2 nodes put in at 1 end at 3. If the first of
  // them then joins the text in front, everything shifts down and `end` becomes 2.
  size_t end = at + count;
  // The last moved node meets the text after it first, so that joining in front does not shift it.
  JoinTextAt(children, end);
  if (at > 0 && children[at - 1]->IsText() && children[at]->IsText()) {
    JoinTextAt(children, at);
    --end;
  }
  Position() = end;
  // The other tree's cursor may stand in a node that now belongs here; it goes back to its root,
  // which is empty.
  other.Restart();
}

void ZupoXmlTree::OpenElement(WideView qualified_name, WideView uri) {
  if (!root_) MakeEmptyDocument();
  auto element = std::make_unique<Node>();
  const XmlNameRef split = XmlQNameSplit(qualified_name);
  element->name = XmlCompleteName({.uri = uri, .local_part = split.local_part, .prefix = split.prefix});
  element->parent = current_;
  auto& children = current_->children;
  const size_t at = std::min(Position(), children.size());
  // The new element goes in at the cursor, in front of what follows, and becomes the current one.
  current_ = children.insert(children.begin() + static_cast<ptrdiff_t>(at), std::move(element))->get();
  // Its own index is stored at the level above, so that LeaveElement() steps behind it and the
  // next element follows it.
  positions_.back() = at;
  positions_.push_back(0);
}

void ZupoXmlTree::AddText(WideView text, TextMode mode) {
  if (!root_) MakeEmptyDocument();
  const bool keep = mode == TextMode::Keep;
  if (!keep && XmlIsAllSpace(text)) return;
  // Marks the whole element, and the walker passes the mark to the serializer as preserved space.
  if (keep) current_->keeps_text = true;
  const auto piece = [&](const WideString& joined) {
    return keep ? WideString(text) : Collapsed(text, !joined.empty());
  };
  auto& children = current_->children;
  const size_t at = std::min(Position(), children.size());
  // Text joins a text node next to the cursor, so that two never meet. Here the cursor already
  // stands behind the joined node and stays: adding "a" and then " b" gives one node, "a b".
  if (at > 0 && children[at - 1]->IsText()) {
    WideString& joined = children[at - 1]->text;
    joined += piece(joined);
    return;
  }
  if (at < children.size() && children[at]->IsText()) {
    WideString& joined = children[at]->text;
    // With text only behind the cursor, the new piece goes in front of it, and the cursor then
    // moves past the joined node.
    joined.insert(0, piece(joined));
  } else {
    children.insert(children.begin() + static_cast<ptrdiff_t>(at), MakeText(piece({}), *current_));
  }
  Position() = at + 1;
}

void ZupoXmlTree::AddElementWithText(WideView qualified_name, WideView text, TextMode mode) {
  // The cursor ends up behind the new element, so repeated calls add elements in the order of the
  // calls.
  OpenElement(qualified_name);
  AddText(text, mode);
  LeaveElement();
}

Status ZupoXmlTree::Serialize(WideString& output, bool with_declaration, WideView encoding, bool pretty_print) const {
  // Stands in for the root when there is no document, so that the walker always has a node to
  // start from. It must outlive the walker, which keeps a pointer to it.
  const Node empty;
  XmlSerializerConfig config;
  config.document_info.has_xml_declaration = with_declaration;
  config.document_info.encoding = encoding;
  config.pretty_print = pretty_print;
  // Text that was kept as it stood is marked so, or reading the document again would collapse it.
  config.write_xml_space = true;
  // What the charset lacks becomes a character reference where the context allows one.
  config.charset = ToUtf8(encoding);
  Walker walker(root_ ? *root_ : empty);
  return XmlSerializer(std::move(config)).Serialize(walker, output);
}

Status ZupoXmlTree::SerializeBytes(NarrowString& output, bool with_declaration, std::string_view encoding,
                                   bool pretty_print) const {
  // Bytes cannot be made without a charset. This and an unknown charset fail before anything is
  // serialized.
  if (encoding.empty()) return STATUS_ERROR;
  const std::unique_ptr<CharEncoder> encoder = CreateCharsetEncoder(encoding);
  if (!encoder) return STATUS_ERROR;
  WideString text;
  // Serialized under the same charset name as the encoder's, so the declaration, if there is one,
  // names the charset that the bytes are really in.
  RETURN_IF_ERROR(Serialize(text, with_declaration, FromUtf8(encoding), pretty_print));
  // The bytes are added behind what `output` already holds.
  RETURN_IF_ERROR(TrapFrame::Run([&] { output += encoder->Encode(text); }));
  return STATUS_OK;
}

}  // namespace torvi
