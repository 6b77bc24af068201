#pragma once

#include <cstdint>

namespace torvi {

/// The number of an engine message. Each folder names the messages that it owns.
enum class MessageId : int {};

/// A message's parameter: a number, an id or a pointer.
using MessageParam = intptr_t;

template <class T>
MessageParam ToMessageParam(T* pointer) {
  return reinterpret_cast<MessageParam>(pointer);
}

}  // namespace torvi
