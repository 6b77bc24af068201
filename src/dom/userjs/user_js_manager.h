// The user's own scripts in one document: which files apply, and the threads that run them.
#pragma once

#include <memory>
#include <vector>

#include "dom/threads/es_thread.h"
#include "dom/userjs/user_js_event.h"
#include "dom/userjs/user_js_script.h"

namespace torvi {

class DomEnvironment;
class DomEvent;
class DomObject;
class EsJavascriptUrlThread;
class HtmlElement;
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

/// The question whether user scripts may run on secure pages. It is asked once, of every window whose documents
/// wait for it, and the answer holds for every document until the engine is started again.
class UserJsHttpsQuestion {
 public:
  /// Where the question stands: not asked (or to be asked again), or answered.
  enum class Decision { Unasked, Allowed, Refused };

  /// The open question, made for the first manager that waits; null when none is open.
  static UserJsHttpsQuestion* GetOpen();
  /// Adds the manager, and asks its window unless that window was asked already. The answer may come at once.
  static void Wait(UserJsManager& manager);
  /// Must the user be asked, and did they allow the scripts last time.
  static bool MustAsk();
  static bool IsAllowed();
  static void SetState(Decision decision);
  /// As when the engine starts: the next secure page asks again. The managers still waiting get no answer.
  static void Forget();

  bool IsWaiting(const UserJsManager& manager) const;
  void Leave(UserJsManager& manager);
  /// The user's answer, for every waiting manager.
  void Answer(bool yes);

 private:
  std::vector<Weak<UserJsManager>> waiting_;
  std::vector<Weak<WeakTarget>> asked_windows_;
};

class UserJsManager final : public WeakTarget {
 public:
  /// Null when the document's host takes no user scripts, or the document is the browser's own.
  static std::unique_ptr<UserJsManager> Make(DomEnvironment& environment);
  explicit UserJsManager(DomEnvironment& environment) : environment_(environment) {}
  ~UserJsManager();

  /// Loads the files that the "User JavaScript File" preference names and runs the ordinary ones, before the
  /// document's own scripts. STATUS_NO_MEMORY ends it.
  Status Start();
  /// The first pass runs the ordinary scripts, the second, once the document has loaded, the Greasemonkey ones.
  Status RunScripts(bool second_pass);

  const std::vector<std::shared_ptr<UserJsScript>>& GetScripts() const { return scripts_; }
  DomEnvironment& GetEnvironment() const { return environment_; }

  /// The answer to the secure-page question that this manager waited for; the waiting pass runs now.
  void OnQuestionAnswered(bool yes);

  void OnThreadStarted() {
    ++running_;
    ++started_;
  }
  void OnThreadEnded() { --running_; }

  // The hooks. Each answers STATUS_SCRIPT_QUEUED when it sent its event, which then runs before `thread` goes on and
  // decides what becomes of the script or the address; STATUS_SCRIPT_NOT_STARTED when nothing was sent.
  /// Sent while an ordinary user script has started, or when a user script listens for it, for a script that is not
  /// being run from its own hook's outcome.
  Status BeforeScript(HtmlElement& script, EsThread* thread);
  Status BeforeExternalScript(HtmlElement& script, EsThread* thread);
  /// Sent only when a user script listens for it.
  Status AfterScript(HtmlElement& script, EsThread* thread);
  Status PluginInitialized(HtmlElement& element);
  /// Sent under the event's own hook name, then the general one, each when a user script listens for it; not for
  /// the hooks' own events.
  Status BeforeEvent(DomEvent& event, EsThread& thread);
  Status AfterEvent(DomEvent& event, EsThread& thread);
  /// Whether a user script listens to the hooks of events of this kind, so that the event must be sent although the
  /// page does not listen for it.
  bool HasEventHooks(WideView type_name) const;
  /// Before the page's listener `function` runs in `handler`; the hooks after it are sent when that thread ends.
  Status BeforeEventListener(DomEvent& event, EsObject& function, EsThread& handler);
  Status BeforeJavascriptUrl(EsJavascriptUrlThread& thread);
  Status AfterJavascriptUrl(EsJavascriptUrlThread& thread);
  /// Whether `thread`, or one that it interrupts, runs a user script or delivers a hook event to one. The walk ends at
  /// the thread of any other event, whose listeners are the page's.
  bool IsUserJsThread(const EsThread* thread) const;
  /// Whether `thread` or one that it interrupts delivers the BeforeScript or BeforeExternalScript event of `script`.
  bool IsHandlingScriptElement(const EsThread* thread, const HtmlElement& script) const;

  /// Runs or loads a script that its hook let through, without asking the hook again.
  void RunHeldScript(HtmlElement& script, bool external);

 private:
  Status RunScript(const UserJsScript& script, EsThread* interrupted);
  /// The secure page's part of a pass: true when the scripts marked allowed may run now.
  [[nodiscard]] Status MayRunOnSecurePage(bool second_pass, bool& may_run);
  /// Holds the page's later threads back behind an empty blocked one while the user is asked.
  Status QueueWaitingThread();
  /// The waiting thread, unblocked and forgotten; null when there was none.
  EsThread* ReleaseWaitingThread();
  bool IsWaitingForAnswer() const;
  bool AnyApplies(bool second_pass, bool only_unmarked) const;
  /// The browser object, whose listeners hear the hooks; null while the window has none.
  DomObject* GetHookTarget() const;
  bool HasHookListener(UserJsHook hook) const;
  bool HasListener(WideView name) const;
  Status SendEventHooks(UserJsHook hook, DomEvent& event, EsThread& thread, EsObject* listener = nullptr,
                        bool propagation_was_stopped = false);

  class ListenerWatch;
  Status SendScriptHook(UserJsHook hook, HtmlElement& script, EsThread* thread);

  DomEnvironment& environment_;
  std::vector<std::shared_ptr<UserJsScript>> scripts_;
  Weak<EsThread> waiting_thread_;
  bool run_again_ = false;
  int running_ = 0;
  int started_ = 0;
  /// The script that is being run or loaded from its hook's outcome.
  const HtmlElement* script_guard_ = nullptr;
  const HtmlElement* external_script_guard_ = nullptr;
};

}  // namespace torvi
