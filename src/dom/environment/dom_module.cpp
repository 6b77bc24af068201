/*
 * Keeps process-wide lists of native functions and puts them on script globals as those are made.
 * Registration appends to a list, installation walks it in order and shutdown empties it, so an
 * object gets just what was registered before its installation. The engine's own functions go
 * through the same registration, into list 1.
 */
#include "dom/environment/dom_module.h"

#include <array>
#include <string>
#include <vector>

#include "dom/dom_messages.h"
#include "foundation/messages/message_handler.h"

namespace torvi {
namespace {

struct GlobalNativeFunction {
  DomNativeRoutine routine;
  std::string name;
  std::string signature;
};

std::array<std::vector<GlobalNativeFunction>, DomModule::kGlobalFunctionLists>& GlobalFunctionLists() {
  static std::array<std::vector<GlobalNativeFunction>, DomModule::kGlobalFunctionLists> lists;
  return lists;
}

/// The build and engine version that pages may ask for.
constexpr std::u16string_view kBuildNumber = u"1000";
constexpr std::u16string_view kEngineVersion = u"0";

EsCallResult BuildNumber(const DomCall&, EsExportedValue& result) {
  result = WideString(kBuildNumber);
  return EsCallResult::Value;
}

EsCallResult Version(const DomCall&, EsExportedValue& result) {
  result = WideString(kEngineVersion);
  return EsCallResult::Value;
}

/// Asks for a collection as soon as the core thread is idle; the collector cannot run while a script is on the stack.
EsCallResult Collect(const DomCall&, EsExportedValue& result) {
  (void)PostDelayedMessage(MainMessageHandler(), MSG_ES_COLLECT);
  return DomReturnUndefined(result);
}

}  // namespace

Status DomModule::RegisterGlobalFunction(DomNativeRoutine routine, int list, std::string_view name,
                                         std::string_view signature) {
  // Checked before the cast, since -1 turned into a size_t would index far past the array.
  if (list < 0 || list >= kGlobalFunctionLists) return STATUS_OK;
  return TrapFrame::Run([&] {
    GlobalFunctionLists()[static_cast<size_t>(list)].push_back({routine, std::string(name), std::string(signature)});
  });
}

void DomModule::InstallGlobalFunctions(int list, DomObject& object) {
  if (list < 0 || list >= kGlobalFunctionLists) return;
  for (const GlobalNativeFunction& function : GlobalFunctionLists()[static_cast<size_t>(list)])
    DomAddFunction(object, function.routine, function.name, function.signature);
}

void DomModule::Shutdown() {
  for (auto& list : GlobalFunctionLists()) list.clear();
}

// Stops at the first failure and leaves the earlier entries in the list.
// EsEngineManager::EnsureEngineStarted answers a failure with DomModule::Shutdown, so that a later
// attempt does not register them twice.
Status EsGlobalExtras::Register() {
  constexpr int kList = 1;
  RETURN_IF_ERROR(DomModule::RegisterGlobalFunction(BuildNumber, kList, "buildNumber", "s"));
  RETURN_IF_ERROR(DomModule::RegisterGlobalFunction(Version, kList, "version"));
  return DomModule::RegisterGlobalFunction(Collect, kList, "collect");
}

}  // namespace torvi
