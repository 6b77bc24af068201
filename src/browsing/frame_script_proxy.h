#pragma once

namespace torvi {

/// What scripts of other documents hold of a frame. The DOM makes it when a script first asks and hands it to the
/// frame's document manager, which keeps it for as long as the frame lives.
class FrameScriptProxy {
 public:
  virtual ~FrameScriptProxy() = default;
  /// The frame's document has a new script environment, or none: the proxy looks for its targets afresh.
  virtual void Reset() = 0;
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
