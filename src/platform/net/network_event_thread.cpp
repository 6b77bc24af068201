/*
 * Waits on a helper thread for watched handles and has the owner collect their events. Watch puts
 * handles into an epoll set, and Run polls the set's own descriptor without taking events from it.
 * Once the owner has been woken, Run sleeps on a semaphore until Resume, so a round is wake,
 * Collect, Resume.
 */
#include "platform/net/network_event_thread.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

namespace torvi::platform {

NetworkEventThread::NetworkEventThread(std::function<bool()> wake_owner)
    : wake_owner_(std::move(wake_owner)),
      watched_(epoll_create1(EPOLL_CLOEXEC)),
      stop_event_(eventfd(0, EFD_CLOEXEC)) {}

NetworkEventThread::~NetworkEventThread() {
  if (thread_.Handle()) {
    // The flag goes first, so that the thread finds it set whether the event ends its poll or the
    // semaphore its wait. The descriptors are closed after the join because the thread polls them
    // until then.
    stopping_ = true;
    eventfd_write(stop_event_, 1);
    resumed_.release();
    thread_.WaitForExit();
  }
  close(watched_);
  close(stop_event_);
}

bool NetworkEventThread::Watch(NetHandle handle, uint64_t token, NetInterest interest) {
  // A process that opens no connection, such as one that only transforms files, never starts the thread.
  if (!thread_.Handle() && IsError(thread_.Start([this] { Run(); }))) return false;
  epoll_event event{.events = (interest.read ? EPOLLIN : 0u) | (interest.write ? EPOLLOUT : 0u),
                    .data = {.u64 = token}};
  // Changing fails for a handle not yet in the set, which is then added; so a second Watch
  // replaces the token and interest.
  return epoll_ctl(watched_, EPOLL_CTL_MOD, handle, &event) == 0 ||
         epoll_ctl(watched_, EPOLL_CTL_ADD, handle, &event) == 0;
}

void NetworkEventThread::Forget(NetHandle handle) { epoll_ctl(watched_, EPOLL_CTL_DEL, handle, nullptr); }

std::span<NetEvent> NetworkEventThread::Collect(std::span<NetEvent> buffer) {
  constexpr size_t kEventsPerCall = 32;
  epoll_event ready[kEventsPerCall];
  // A timeout of 0 returns at once. A buffer of 100 still gets at most 32 events; an empty one
  // makes the call fail, and the result is empty.
  const int count = epoll_wait(watched_, ready, static_cast<int>(std::min(buffer.size(), std::size(ready))), 0);
  for (int i = 0; i < count; ++i) {
    const uint32_t events = ready[i].events;
    // A hang-up or error counts as readable, so that the owner reads and finds out.
    buffer[i] = {ready[i].data.u64, (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0, (events & EPOLLOUT) != 0};
  }
  return buffer.first(std::max(count, 0));
}

void NetworkEventThread::Resume() {
  if (thread_.Handle()) resumed_.release();
}

void NetworkEventThread::Run() {
  constexpr int kRetryMs = 50;
  while (!stopping_) {
    pollfd handles[] = {{watched_, POLLIN, 0}, {stop_event_, POLLIN, 0}};
    if (poll(handles, std::size(handles), -1) <= 0 || stopping_) continue;
    bool woken = wake_owner_();
    while (!woken && !stopping_) {
      pollfd stop = {stop_event_, POLLIN, 0};
      // Waits on the stop event instead of sleeping, so that destruction need not sit out the
      // retry time.
      poll(&stop, 1, kRetryMs);
      woken = !stopping_ && wake_owner_();
    }
    // Handles stay ready until the owner deals with them, so without this wait the loop would wake
    // it over and over.
    if (woken) resumed_.acquire();
  }
}

}  // namespace torvi::platform
