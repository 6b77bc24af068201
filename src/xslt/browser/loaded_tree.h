// A document that a stylesheet or a transformation asked for, read into a stored tree as its parser delivers it.
#pragma once

#include <functional>
#include <memory>

#include "url/url.h"
#include "xml/xml_token.h"
#include "xslt/tree/stored_tree.h"
#include "xslt/xslt_stylesheet.h"

namespace torvi {

class LoadedTree final : public XmlTokenHandler {
 public:
  enum class State { Loading, Done, Failed, Refused };

  /// `ended` is called once, when the parse has finished or failed; it must not delete the tree.
  LoadedTree(XsltResource kind, Url url, std::function<void(LoadedTree&)> ended);

  XmlTokenResult HandleToken(const XmlToken& token) override;
  void ParsingStopped(XmlParser& parser) override;

  /// The load could not even start. One that is redirected where it may not go ends as Refused too.
  void Refuse() { state_ = State::Refused; }

  XsltResource kind() const { return kind_; }
  const Url& url() const { return url_; }
  State state() const { return state_; }
  /// Null unless the document was read whole.
  StoredTree* tree() const { return state_ == State::Done ? tree_.get() : nullptr; }

 private:
  void End(State state);

  XsltResource kind_;
  Url url_;
  std::function<void(LoadedTree&)> ended_;
  std::unique_ptr<StoredTree> tree_ = std::make_unique<StoredTree>();
  State state_ = State::Loading;
};

}  // namespace torvi
