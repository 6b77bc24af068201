/*
 * Turns the text of an XML message into a tree of XmlTextNode, with the parser pushing its tokens
 * into a handler. The handler keeps a stack of the open elements, and each new element or text
 * goes to the one on top. The caller's pointer is set only once the parser has finished without an
 * error, so a failure leaves it as it was.
 */
#include "dom/debug/xml_text_tree.h"

#include "url/url.h"
#include "xml/xml_parser.h"
#include "xml/xml_token.h"

namespace torvi {
namespace {

/// Builds the tree as the tokens come, the open elements on a stack.
class TreeBuilder final : public XmlTokenHandler {
 public:
  XmlTokenResult HandleToken(const XmlToken& token) override {
    return IsOk(TrapFrame::Run([&] { Take(token); })) ? XmlTokenResult::Continue : XmlTokenResult::OutOfMemory;
  }

  std::unique_ptr<XmlTextNode> root;

 private:
  void Take(const XmlToken& token) {
    if (token.StartsElement()) {
      auto element = std::make_unique<XmlTextNode>();
      element->name = token.name.QName();
      for (const XmlTokenAttribute& attribute : token.attributes)
        element->attributes.emplace_back(attribute.name.QName(), WideString(attribute.value));
      // Taken before the move, which empties `element`. The node stays where it is on the heap
      // when a vector of children grows, so the stack may hold its bare address.
      XmlTextNode* added = element.get();
      if (open_.empty()) {
        root = std::move(element);
      } else {
        open_.back()->children.push_back(std::move(element));
      }
      open_.push_back(added);
    }
    // Comes after the push, since one token may both start and end an element: it then joins its
    // parent and leaves the stack as it was.
    if (token.EndsElement() && !open_.empty()) open_.pop_back();
    const bool text = token.type == XmlToken::Type::Text || token.type == XmlToken::Type::Cdata;
    if (!text || open_.empty()) return;
    auto node = std::make_unique<XmlTextNode>();
    node->kind = XmlTextNode::Kind::Text;
    node->text = token.text;
    open_.back()->children.push_back(std::move(node));
  }

  std::vector<XmlTextNode*> open_;
};

}  // namespace

Status XmlTextTree::Parse(WideView text, std::unique_ptr<XmlTextNode>& root) {
  TreeBuilder builder;
  XmlParserConfig config;
  config.external_entities = XmlParserConfig::ExternalEntities::Never;
  config.token_budget = 0;
  XmlParser parser(nullptr, static_cast<MessageHandler*>(nullptr), builder, Url(), config);
  const Status status = parser.Parse(text, false);
  if (status == STATUS_NO_MEMORY || parser.IsOutOfMemory()) return STATUS_NO_MEMORY;
  if (IsError(status) || !parser.IsFinished() || !builder.root) return STATUS_ERROR;
  root = std::move(builder.root);
  return STATUS_OK;
}

}  // namespace torvi
