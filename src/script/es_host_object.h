#pragma once

#include <optional>
#include <span>
#include <vector>

#include "foundation/status.h"
#include "script/es_exported_value.h"
#include "script/objects/es_read_cache.h"

namespace torvi {

class EsAtom;
class EsHeap;
class EsHostedObject;
class EsRuntime;

/// The embedder's side of one global object: whose script is running, and whose a host object is.
class EsHostRuntime {
 public:
  virtual EsRuntime& GetEngineRuntime() const = 0;
  /// A program has declared its variables and is about to run.
  virtual Status EngineNotify(int /*kind*/) { return STATUS_OK; }

 protected:
  ~EsHostRuntime() = default;
};

/// The circumstances of one property access.
struct EsHostAccess {
  EsHostRuntime& caller;
  EsObject& receiver;  ///< Where the access began, which differs from the host's own object when that is a prototype.
  /// What the host left in the value when it suspended this access; null on a first attempt.
  const EsExportedValue* restart = nullptr;
  /// The engine's atom of the name asked for, when the engine asks; its text is the name itself.
  EsAtom* name_atom = nullptr;
};

enum class EsGetResult { NotFound, Found, Suspend, SecurityError, NoMemory, Exception };

enum class EsPutResult {
  Done,
  NotHandled,  ///< The engine stores an ordinary property.
  NeedString,  ///< These three: the engine converts the value and asks once more.
  NeedNumber,
  NeedBoolean,
  SecurityError,
  NoMemory,
  Yield,  ///< Done, and the script stops until it is resumed.
  Suspend,
  Exception,
};

enum class EsCallResult {
  Value,
  ValueThenYield,
  Restart,  ///< Not complete: the call is made again, with the result as `restart`, when the script is resumed.
  Exception,
  Error,  ///< The engine throws a plain Error.
  NotConstructible,
  Abort,
  NoMemory,
};

struct EsHostCall {
  EsHostRuntime* caller;
  EsObject& this_object;
  /// Converted as the function's signature asks; empty on a restart.
  std::span<const EsExportedValue> arguments;
  const EsExportedValue* restart = nullptr;
};

/// Base of every object that native code shows to scripts. None of its operations may run script or block: to wait,
/// one suspends and is asked again. An exception or a restart object is left in the value.
class EsHostObject {
 public:
  EsHostObject(const EsHostObject&) = delete;
  EsHostObject& operator=(const EsHostObject&) = delete;
  virtual ~EsHostObject() = default;

  /// Runs before the first use after each binding. May raise.
  virtual void Initialize(EsHostRuntime&) {}
  /// Runs Initialize now, unless a use has run it already: for what native code reads of an object that no script
  /// may have used yet. May raise.
  void EnsureInitialized();
  virtual bool IsA(int /*kind*/) const { return false; }

  /// A null value only asks whether the property exists.
  virtual EsGetResult GetName(WideView, EsExportedValue*, const EsHostAccess&) { return EsGetResult::NotFound; }
  /// False when GetName would not find the name, so that a read may pass the object by without asking it. Reads keep
  /// where such a read ended, so a host whose false answer may become true must call AnswersChanged first.
  virtual bool MayFindName(EsAtom&) { return true; }
  /// The one notice that a host gives when its answers to reads of names may change (a name that it now finds, a
  /// window's frames or document replaced, a name of the user's scripts standing in the place of the host's): the
  /// engine then drops every read that it kept.
  static void AnswersChanged() { EsCachedRead::ForgetAll(); }
  /// After this host answered a read of `name` by a script of its own runtime: a getter that gives what GetName
  /// would give for that read of any host, declining the hosts it cannot answer for. A read keeps it for the next
  /// object read at the same place. Null to keep nothing.
  virtual EsHostGetter GetterFor(EsAtom& /*name*/) { return nullptr; }
  /// For the host of a global object: the object that a read of the global `name` by a script of `caller` gives,
  /// found without the general course of GetName and giving just what it would; null to have the read take that
  /// course. Asked only when the global object holds nothing of the name itself. `keep` is set when the read may keep
  /// the answer: the host then calls AnswersChanged first whenever that answer could change.
  virtual EsObject* GetGlobalAtOnce(EsAtom& /*name*/, EsHostRuntime& /*caller*/, bool& /*keep*/) { return nullptr; }
  virtual EsGetResult GetIndex(uint32_t, EsExportedValue*, const EsHostAccess&) { return EsGetResult::NotFound; }
  virtual EsPutResult PutName(WideView, EsExportedValue&, const EsHostAccess&) { return EsPutResult::NotHandled; }
  virtual EsPutResult PutIndex(uint32_t, EsExportedValue&, const EsHostAccess&) { return EsPutResult::NotHandled; }
  virtual bool DeleteName(WideView, EsHostRuntime&) { return false; }
  virtual bool DeleteIndex(uint32_t, EsHostRuntime&) { return false; }
  /// Whether a declaration, getter or setter may make an own property of this name.
  virtual bool AllowOverride(WideView) { return true; }

  virtual EsCallResult Call(const EsHostCall&, EsExportedValue& /*result*/) { return EsCallResult::Value; }
  virtual EsCallResult Construct(const EsHostCall&, EsExportedValue&) { return EsCallResult::NotConstructible; }
  virtual bool TypeofIsObject() const { return false; }

  /// What the host adds to a for-in loop.
  virtual std::vector<WideString> GetPropertyNames(EsHostRuntime&) { return {}; }
  virtual std::vector<uint32_t> GetIndexes(EsHostRuntime&) { return {}; }

  /// The object that really stands for this one; a proxy gives another's. May raise.
  virtual EsObject& GetTarget();
  /// Whether GetTarget may give another object than this host's own, so that it has to be asked at all.
  bool Forwards() const { return forwards_; }
  /// Marks the engine objects that the host holds in its fields.
  virtual void GCTrace(EsHeap&) {}
  virtual bool CanAccess(EsHostRuntime& caller) { return &caller == runtime_; }

  EsHostRuntime* GetRuntime() const { return runtime_; }
  void SetRuntime(EsHostRuntime& runtime) {
    runtime_ = &runtime;
    EsCachedRead::ForgetAll();
  }
  /// Null until EsRuntime has bound the host to an engine object, which then owns it.
  EsObject* GetEngineObject() const { return object_; }

  /// Numbered values that live as long as the engine object, out of any script's reach.
  std::optional<EsExportedValue> GetPrivate(int index) const;
  /// The object in a slot; null when the slot is empty or holds another kind of value. Costs no copy.
  EsObject* GetPrivateObject(int index) const;
  void PutPrivate(int index, const EsExportedValue& value);
  void DeletePrivate(int index);

 protected:
  EsHostObject() = default;
  /// Called by a proxy, whose GetTarget is its own, when it is made.
  void SetForwards() { forwards_ = true; }

 private:
  friend class EsHostedObject;

  EsObject* object_ = nullptr;  ///< An EsHostedObject.
  EsHostRuntime* runtime_ = nullptr;
  bool initialized_ = false;
  bool forwards_ = false;
  std::vector<std::pair<int, EsValue>> private_slots_;
};

}  // namespace torvi
