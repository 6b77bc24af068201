#pragma once

namespace torvi {

/// Owns the engine-wide objects of one folder. The constructor starts the module and raises when it cannot; modules
/// start in the order of the module table and are destroyed in reverse.
class EngineModule {
 public:
  EngineModule() = default;
  EngineModule(const EngineModule&) = delete;
  EngineModule& operator=(const EngineModule&) = delete;
  virtual ~EngineModule() = default;

  /// Drops what can be made again and says whether anything went. With `top_level`, no engine code is on the stack.
  virtual bool FreeCachedData(bool /*top_level*/) { return false; }
  /// Memory is very short: drops even what is costly to get back, such as the cache's loaded data.
  virtual void FreeCacheFiles() {}
};

}  // namespace torvi
