#pragma once

namespace torvi {

class DocumentManager;

/// What scripts of other documents hold of a frame. It outlives the frame's documents.
class ScriptWindowProxy {
 public:
  explicit ScriptWindowProxy(DocumentManager& manager) : manager_(manager) {}

  DocumentManager& GetManager() const { return manager_; }
  /// The frame's document has a new script environment.
  void Reset();

 private:
  DocumentManager& manager_;
};

/// A navigation that a script asked for, which waits to see what arrives.
class ScriptNavigationConsumer {
 public:
  virtual void OnContentArrived(bool header_flag, bool plugin_content) = 0;
  /// The load has ended; the manager forgets the consumer.
  virtual void Release() = 0;

 protected:
  ~ScriptNavigationConsumer() = default;
};

}  // namespace torvi
