#pragma once

#include <string_view>

#include "platform/kernel/event.h"

namespace torvi::platform {

/// Something that the processes of one device share by name. It lasts while any of them holds it, and a process that
/// dies lets go.
class NamedObject {
 public:
  NamedObject(const NamedObject&) = delete;
  NamedObject& operator=(const NamedObject&) = delete;

  /// Whether somebody held the name when this object was made.
  bool AlreadyExisted() const { return already_existed_; }

 protected:
  explicit NamedObject(std::string_view name);
  ~NamedObject();

  int descriptor_;

 private:
  bool already_existed_ = false;
};

/// A lock between processes.
class NamedMutex : public NamedObject {
 public:
  explicit NamedMutex(std::string_view name) : NamedObject(name) {}

  /// False when the time ran out.
  bool Acquire(int timeout_ms = kWaitForever);
  void Release();
};

/// A signal between processes, which stays set until it is reset.
class NamedEvent : public NamedObject {
 public:
  explicit NamedEvent(std::string_view name) : NamedObject(name) {}

  void Set();
  void Reset();
  /// False when the time ran out.
  bool Wait(int timeout_ms = kWaitForever);
};

}  // namespace torvi::platform
