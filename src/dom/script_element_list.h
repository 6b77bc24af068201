#pragma once

#include <optional>

#include "foundation/strings/wide_string.h"

namespace torvi {

class DocumentProfile;
class EsThread;
class HtmlElement;

enum class ScriptLanguage { Other, JavaScript, VbScript };

/// What the type and language attributes of a SCRIPT name.
ScriptLanguage ScriptTypeRecognize(std::optional<WideView> type, std::optional<WideView> language);

/// The SCRIPT elements of one document that are loading or running, and the text that they have written.
class ScriptElementList {
 public:
  explicit ScriptElementList(DocumentProfile& profile) : profile_(profile) {}

  DocumentProfile& profile() const { return profile_; }
  void Add(HtmlElement& script, bool external, EsThread* thread);
  void Remove(HtmlElement& script);
  /// Compiles and starts the source of a listed element. False when it does not run.
  bool Run(HtmlElement& script, WideView source);
  void CancelAll();

  /// The element that the parser must wait for, if any.
  HtmlElement* GetBlockingScript() const;
  /// True while a script waits for its source or blocks the parser.
  bool HasPendingScript() const;
  bool IsIdle() const;

  /// A document that a script has opened takes its text from here until it is closed.
  void Open();
  bool IsOpen() const;
  /// True when the list was closed and no script remains.
  bool IsFinished() const;
  bool Write(EsThread* thread, WideView text, bool close);
  void Close(EsThread* thread);
  /// Hands the parser what has been written since the last call.
  WideString TakeWrittenText();

 private:
  DocumentProfile& profile_;
};

}  // namespace torvi
