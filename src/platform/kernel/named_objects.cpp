/*
 * Builds locks and events between processes out of files in one shared folder. The constructor
 * opens the file for the name and learns from locks on single bytes whether there is another
 * holder; the first holder empties the file. A mutex then locks a further byte, while an event
 * changes the file's length. Event waits and timed mutex waits try again every few milliseconds.
 */
#include "platform/kernel/named_objects.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "platform/files/device.h"
#include "platform/files/file_system.h"

namespace torvi::platform {
namespace {

/// An object is a file: locks on these bytes are its state, and an event is set while the file is not empty.
enum LockByte { kOpening, kHeld, kOwned };

bool Lock(int descriptor, int command, short type, LockByte byte) {
  // The members left out are zero, which open file description locks require of l_pid.
  flock range{.l_type = type, .l_whence = SEEK_SET, .l_start = byte, .l_len = 1};
  return fcntl(descriptor, command, &range) == 0;
}

void SetLength(int descriptor, off_t length) { [[maybe_unused]] const int result = ftruncate(descriptor, length); }

template <class Condition>
bool Poll(int timeout_ms, Condition is_met) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + milliseconds(timeout_ms);
  while (!is_met()) {
    // Tested after the condition, so a timeout of 0 still makes one attempt; a negative one never
    // runs out.
    if (timeout_ms >= 0 && steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

}  // namespace

NamedObject::NamedObject(std::string_view name) {
  std::string file_name(name);
  std::ranges::replace(file_name, '/', '_');
  descriptor_ = open((SharedObjectsFolder() + '/' + file_name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kPrivateFileMode);
  if (descriptor_ < 0) return;
  Lock(descriptor_, F_OFD_SETLKW, F_WRLCK, kOpening);
  // The exclusive lock fails while another holder has its shared one, so success means that nobody
  // holds the name and a length left by earlier holders can go. kOpening keeps the next opener
  // waiting until the shared lock below has replaced the exclusive one.
  already_existed_ = !Lock(descriptor_, F_OFD_SETLK, F_WRLCK, kHeld);
  if (!already_existed_) SetLength(descriptor_, 0);
  Lock(descriptor_, F_OFD_SETLK, F_RDLCK, kHeld);
  Lock(descriptor_, F_OFD_SETLK, F_UNLCK, kOpening);
}

NamedObject::~NamedObject() {
  // The locks belong to the open file description, so closing it lets go of them; the file itself
  // stays.
  if (descriptor_ >= 0) close(descriptor_);
}

bool NamedMutex::Acquire(int timeout_ms) {
  if (timeout_ms < 0) return Lock(descriptor_, F_OFD_SETLKW, F_WRLCK, kOwned);
  return Poll(timeout_ms, [this] { return Lock(descriptor_, F_OFD_SETLK, F_WRLCK, kOwned); });
}

void NamedMutex::Release() { Lock(descriptor_, F_OFD_SETLK, F_UNLCK, kOwned); }

void NamedEvent::Set() { SetLength(descriptor_, 1); }

void NamedEvent::Reset() { SetLength(descriptor_, 0); }

bool NamedEvent::Wait(int timeout_ms) {
  return descriptor_ >= 0 && Poll(timeout_ms, [this] { return lseek(descriptor_, 0, SEEK_END) > 0; });
}

}  // namespace torvi::platform
