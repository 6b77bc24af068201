#include "xslt/browser/loaded_tree.h"

#include "xml/xml_parser.h"

namespace torvi {

LoadedTree::LoadedTree(XsltResource kind, Url url, std::function<void(LoadedTree&)> ended)
    : kind_(kind), url_(std::move(url)), ended_(std::move(ended)) {}

XmlTokenResult LoadedTree::HandleToken(const XmlToken& token) {
  if (state_ != State::Loading) return XmlTokenResult::Continue;
  return tree_->HandleToken(token);
}

void LoadedTree::ParsingStopped(XmlParser& parser) {
  // A parser deleted before it ended is a cancelled load: nobody waits for it any more.
  if (parser.IsFinished()) return End(State::Done);
  if (parser.IsFailed()) End(parser.IsRefused() ? State::Refused : State::Failed);
}

void LoadedTree::End(State state) {
  if (state_ != State::Loading) return;
  state_ = state;
  if (state != State::Done) tree_.reset();
  if (ended_) ended_(*this);
}

}  // namespace torvi
