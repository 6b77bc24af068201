// Functions and variables that user scripts define on the window, whose code runs in threads of their own: the page
// calls or reads them as ordinary globals, and waits for them without knowing.
#pragma once

#include <vector>

#include "dom/core/dom_object.h"

namespace torvi {

class DomMagicCallResult;

/// A global function whose implementation runs with a data object of its own as `this`, and receives null, the
/// caller's `this` and the caller's arguments.
class DomMagicFunction final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::MagicFunction;

  /// Null when memory runs out.
  static DomMagicFunction* Make(DomRuntime& runtime, WideView name, EsObject& implementation);

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsCallResult Call(const EsHostCall& call, EsExportedValue& result) override;
  void GCTrace(EsHeap& heap) override;

  const WideString& name() const { return name_; }
  void SetBusy(bool busy) { busy_ = busy; }

 private:
  DomMagicFunction(WideView name, EsObject& implementation) : name_(name), implementation_(implementation) {}

  WideString name_;
  EsObject& implementation_;
  EsObject* data_ = nullptr;
  bool busy_ = false;
};

/// A global variable whose reads and writes go through a getter and a setter, each in a thread of its own.
class DomMagicVariable final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::MagicVariable;

  /// Either function may be missing. Null when memory runs out.
  static DomMagicVariable* Make(DomRuntime& runtime, WideView name, EsObject* getter, EsObject* setter);

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  void GCTrace(EsHeap& heap) override;

  EsGetResult Get(EsExportedValue* value, const EsHostAccess& access);
  EsPutResult Put(EsExportedValue& value, const EsHostAccess& access);

  const WideString& name() const { return name_; }
  void EndGetter() { getter_running_ = false; }
  void EndSetter() { setter_running_ = false; }

 private:
  DomMagicVariable(WideView name, EsObject* getter, EsObject* setter) : name_(name), getter_(getter), setter_(setter) {}

  WideString name_;
  EsObject* getter_;
  EsObject* setter_;
  EsExportedValue cached_;
  bool getter_running_ = false;
  bool setter_running_ = false;
};

/// The window's magic names, newest first; at most one of a name in each list.
class DomMagicNames {
 public:
  /// Replaces one of the same name.
  void AddFunction(DomMagicFunction& function);
  void AddVariable(DomMagicVariable& variable);
  DomMagicFunction* FindFunction(WideView name) const;
  DomMagicVariable* FindVariable(WideView name) const;
  /// A script that assigns the name of a function makes it an ordinary property again.
  void ForgetFunction(WideView name);
  void GCTrace(EsHeap& heap) const;

 private:
  std::vector<DomMagicFunction*> functions_;
  std::vector<DomMagicVariable*> variables_;
};

}  // namespace torvi
