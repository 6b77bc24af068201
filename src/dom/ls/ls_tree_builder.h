// Turns parsed XML text into DOM nodes and inserts them where a parse aims, offering them to a script filter on the
// way.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "dom/threads/es_async_interface.h"
#include "foundation/containers/weak.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "url/url.h"
#include "xml/names/xml_namespace_declaration.h"
#include "xml/xml_document_info.h"

namespace torvi {

class DomDocument;
class DomEnvironment;
class DomNode;
class DomRuntime;
class EsHeap;
class EsObject;
class EsThread;
class HtmlElement;
class LogicalDocument;

/// What parsing one text gave: the top-level nodes under a root element of no document, or the place it failed.
struct LSParsedText {
  std::unique_ptr<HtmlElement> fragment;
  XmlDocumentInfo info;
  bool failed = false;
  int error_line = 0;  ///< From 1; 0 when the position is unknown.
  int error_column = 0;
};

/// Parses the whole text at once. `fragment` allows text and several elements at the top, as at a context node,
/// with `namespaces` in scope. Elements are made for `document`, whose vocabulary tables they use.
LSParsedText LSParseText(LogicalDocument& document, WideView text, const Url& url, bool fragment,
                         const XmlNamespaceChain& namespaces);
/// The tree of a text parsed in one go for a document that nobody else fills: the children of the fragment move
/// into the document, which takes the declaration and DOCTYPE too.
Status LSMoveIntoDocument(LSParsedText& parsed, DomDocument& document);

/// The answers of a filter.
enum class LSFilterAnswer { Accept = 1, Reject = 2, Skip = 3, Interrupt = 4 };

/// Hears the end of a build.
class LSTreeBuilderClient {
 public:
  /// Every node has been taken; `first` is the first one inserted at the top, or null.
  virtual void BuildFinished(DomNode* first) = 0;

 protected:
  ~LSTreeBuilderClient() = default;
};

/// Builds bottom-up: a node's children are inserted into it while it is still detached, and it goes into its parent
/// at its end. With a filter, startElement is asked of each element as it starts and acceptNode of each node as it
/// ends; each answer arrives from a script thread of its own, and the build goes on when it has.
class LSTreeBuilder final {
 public:
  LSTreeBuilder(LSTreeBuilderClient& client, DomEnvironment& environment, DomDocument& owner, EsObject* filter,
                uint32_t what_to_show);
  ~LSTreeBuilder();

  /// Takes the parsed nodes, to go into `target` before `reference` (none appends), and builds as far as it can
  /// without waiting. The client hears of the end, which may come before this returns.
  Status Start(LSParsedText parsed, DomNode& target, DomNode* reference);
  /// The thread that filter calls run ahead of: the one that waits for a synchronous parse.
  void SetWaitingThread(EsThread* thread) { waiting_ = thread; }
  bool IsFinished() const { return finished_; }
  void GCTrace(EsHeap& heap) const;

 private:
  /// One node of the text, in document order, or the end of an element.
  struct Entry {
    std::unique_ptr<HtmlElement> element;
    DomNode* node = nullptr;
    bool end = false;
  };
  /// Where nodes go: into `parent` before `reference`. A skipped level's nodes go to the nearest kept level below.
  struct Level {
    DomNode* parent = nullptr;
    DomNode* reference = nullptr;
    bool skip = false;
    bool reject = false;
  };
  /// Wait: the entry is taken again once the filter has answered. Hold: the entry has been taken, and the build goes
  /// on once the handlers of the mutation events of its insertion have run.
  enum class Step { Continue, Wait, Hold, Fail };

  /// Takes the children out of `parent` into the entries, in document order.
  void Flatten(HtmlElement& parent);
  void Run();
  Step StartElement(Entry& entry);
  Step FinishNode(DomNode& node, bool at_end);
  Step Insert(DomNode& node);
  Step InsertChildrenOf(DomNode& node);
  /// Moves the children of `moving_from_` one by one, holding after each insertion whose handlers have to run.
  Step MoveChildren();
  Step InsertAt(const Level& level, DomNode& node);
  const Level& InsertionLevel() const;
  void PushLevel(DomNode* parent, DomNode* reference);
  void PopLevel();
  /// Starts the filter's method; false when it could not start, and the node then counts as accepted.
  bool CallFilter(const char16_t* method, DomNode& node, bool& failed);
  bool Shows(const DomNode& node) const;
  Status MakeNode(Entry& entry);
  void Finish();

  class AnswerRelay;
  void TakeAnswer(EsAsyncResultCallback::Outcome outcome, const EsExportedValue& value);
  /// Starts a thread that runs once the mutation events sent to it have been handled; null when none started.
  EsThread* StartHold();
  void EndHold();

  LSTreeBuilderClient& client_;
  DomEnvironment& environment_;
  DomDocument& owner_;
  EsObject* filter_;
  uint32_t what_to_show_;
  Weak<EsThread> waiting_;
  std::vector<Entry> entries_;
  size_t next_ = 0;
  Level current_;
  std::vector<Level> saved_;
  DomNode* target_ = nullptr;
  DomNode* first_ = nullptr;
  /// A skipped node whose children are being moved to `moving_level_`.
  DomNode* moving_from_ = nullptr;
  Level moving_level_;
  bool holding_ = false;
  bool waiting_for_answer_ = false;
  std::optional<LSFilterAnswer> answer_;
  bool running_ = false;
  bool finished_ = false;
  bool failed_ = false;
  /// The filter call under way; it forgets the builder when the builder goes first.
  AnswerRelay* relay_ = nullptr;
};

}  // namespace torvi
