// The user's own scripts in one document: which files apply, and the threads that run them.
#pragma once

#include <memory>
#include <vector>

#include "dom/threads/es_thread.h"
#include "dom/userjs/user_js_script.h"

namespace torvi {

class DomEnvironment;
class UserJsManager;

/// The thread of one running user script.
class UserJsThread final : public EsThread {
 public:
  /// An exempt thread is not counted among the manager's running threads.
  UserJsThread(std::unique_ptr<EsContext> context, UserJsManager& manager, bool exempt);
  ~UserJsThread() override;

  WideString GetInfoString() const override { return u"User Javascript thread"; }
  /// The end of the thread lowers the manager's count of running user scripts.
  Status Signal(enum Signal signal) override;

 private:
  void CountDown();

  Weak<UserJsManager> manager_;
  bool exempt_;
  bool counted_down_ = false;
};

class UserJsManager final : public WeakTarget {
 public:
  /// Null when the document's host takes no user scripts, or the document is the browser's own.
  static std::unique_ptr<UserJsManager> Make(DomEnvironment& environment);
  explicit UserJsManager(DomEnvironment& environment) : environment_(environment) {}

  /// Loads the files that the "User JavaScript File" preference names and runs the ordinary ones, before the
  /// document's own scripts. STATUS_NO_MEMORY ends it.
  Status Start();
  /// The first pass runs the ordinary scripts, the second, once the document has loaded, the Greasemonkey ones.
  Status RunScripts(bool second_pass);

  const std::vector<std::unique_ptr<UserJsScript>>& GetScripts() const { return scripts_; }

  /// The ordinary user-script threads that have been made and have not ended.
  int GetRunningCount() const { return running_; }
  void OnThreadStarted() { ++running_; }
  void OnThreadEnded() { --running_; }

 private:
  Status RunScript(const UserJsScript& script);

  DomEnvironment& environment_;
  std::vector<std::unique_ptr<UserJsScript>> scripts_;
  int running_ = 0;
};

}  // namespace torvi
