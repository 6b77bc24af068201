#include "embedding/api/core.h"
#include "embedding/core/platform_state.h"
#include "embedding/screens/screen_record.h"
#include "foundation/core/status_condition.h"
#include "foundation/memory/allocator.h"
#include "platform/gdi/system_font_list.h"

namespace torvi {
namespace {

void PostAnswer(Posted operation, ZupoRequest request, UserAnswer answer) {
  PostToEngine(operation, [request, answer = std::move(answer)] { ZupoInstance::Get().Answer(request, answer); });
}

}  // namespace

Status PlatformStartup() {
  return CoreThread::Get().Start([] {
    PlatformState state;
    CoreThread::Get().Loop();
    state.instance.reset();
    const ZupoScreenRecord::Locked record;
    record->screen = {};
    record->owns_screen = false;
  });
}

Status ZupoCreateInstance(ZupoEventCallback callback, const ZupoFontNames& fonts) {
  return CoreThread::Get().Send(Awaited::InstanceCreate, [&] {
    PlatformState& state = PlatformState::Get();
    if (state.instance) RaiseError(STATUS_ERROR);
    state.instance = std::make_unique<ZupoInstance>(std::move(callback), fonts);
    for (const auto& [handle, screen] : state.screens) screen->RequestPaint();
  });
}

void ZupoEnableAsync() { CoreThread::Get().EnableAsync(); }

void ZupoShutdown() { CoreThread::Get().Stop(); }

void CoreUserActivityBegin() { CoreThread::Get().BeginUserActivity(); }

void CoreUserActivityEnd() { CoreThread::Get().EndUserActivity(); }

void ZupoRunOnCoreThread(std::function<void()> work) {
  CoreThread::Get().Post(Posted::RunOnCoreThread, std::move(work));
}

bool ZupoRunOnCoreThreadSync(const std::function<void()>& work) {
  return IsOk(CoreThread::Get().Send(Awaited::RunOnCoreThreadSync, work));
}

void ZupoSetMemoryLimits(size_t heap_limit, size_t allocation_limit) {
  CoreThread::Get().Post(Posted::SetMemoryLimits, [=] {
    AllocatorSetHeapLimit(heap_limit);
    AllocatorSetLimit(allocation_limit);
  });
}

void ZupoRecordOutOfMemory() {
  PostToEngine(Posted::RecordOutOfMemory, [] { RecordStatusCondition(STATUS_NO_MEMORY); });
}

void ZupoAddFontFile(WideView path) {
  CoreThread::Get().Post(Posted::AddFontFile,
                         [path = ToUtf8(path)] { platform::SystemFontList::Get().AddFontFile(path); });
}

void ZupoUiRequestAnswer(ZupoRequest request, ZupoAnswer answer, WideView text) {
  PostAnswer(Posted::UiRequestAnswer, request, {answer, WideString(text)});
}

void ZupoAuthenticationLogin(ZupoRequest request, WideView user_name, WideView password) {
  PostAnswer(Posted::AuthenticationLogin, request, {ZupoAnswer::Ok, WideString(user_name), WideString(password)});
}

void ZupoAuthenticationCancel(ZupoRequest request) { PostAnswer(Posted::AuthenticationCancel, request, {}); }

}  // namespace torvi
