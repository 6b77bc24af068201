// The documents of one stylesheet: the one a page named, and those that it imports and includes.
#pragma once

#include <map>
#include <memory>

#include "xslt/browser/loaded_tree.h"
#include "xslt/engine/xslt_engine.h"

namespace torvi {

class StylesheetDocuments final : public XsltDocumentLoader {
 public:
  StylesheetDocuments() = default;
  StylesheetDocuments(const StylesheetDocuments&) = delete;
  StylesheetDocuments& operator=(const StylesheetDocuments&) = delete;

  StoredTree& main() { return main_; }
  const Url& main_url() const { return main_url_; }
  void set_main_url(Url url) { main_url_ = std::move(url); }

  /// The modules by address; each is loaded once, however often it is named.
  std::map<WideString, std::unique_ptr<LoadedTree>>& modules() { return modules_; }

  XmlTreeAccessor* LoadTree(XsltResource kind, const Url& url) override {
    if (kind != XsltResource::Import && kind != XsltResource::Include) return nullptr;
    const auto found = modules_.find(url.UniName());
    return found == modules_.end() ? nullptr : found->second->tree();
  }

 private:
  StoredTree main_;
  Url main_url_;
  std::map<WideString, std::unique_ptr<LoadedTree>> modules_;
};

}  // namespace torvi
