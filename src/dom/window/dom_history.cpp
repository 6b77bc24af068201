/*
 * Answers reads and writes of a window's history object and turns back, forward and go into queued
 * steps. The three methods share Step, which finds the window behind the object they were called
 * on, limits the target to the entries the tab has and hands the step to the scheduler as a
 * terminating action. A step of zero goes to the window's location object instead. Reads and
 * writes look up the window's current document each time, so the object keeps no state but its
 * reference to the window.
 */
#include "dom/window/dom_history.h"

#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/dom_environment.h"
#include "dom/nodes/node_values.h"
#include "dom/threads/script_scheduler.h"
#include "dom/threads/terminating_actions.h"
#include "dom/window/dom_location.h"
#include "dom/window/dom_window.h"
#include "script/heap/es_heap.h"

namespace torvi {
namespace {

constexpr std::pair<std::u16string_view, HistoryNavigationMode> kModes[] = {
    {u"automatic", HistoryNavigationMode::Automatic},
    {u"compatible", HistoryNavigationMode::Compatible},
    {u"fast", HistoryNavigationMode::Fast},
};

// Folds only A to Z, so "FAST" equals "fast" while letters outside ASCII must match exactly.
bool EqualsIgnoringAsciiCase(WideView a, WideView b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char16_t c) { return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace

namespace {

// The caller must reach whatever object the steps are called on, also one they do nothing for.
constexpr DomMethod kHistoryMethods[] = {
    DomBind<&DomHistory::back, "", "">("back"),
    DomBind<&DomHistory::forward, "", "">("forward"),
    DomBind<&DomHistory::go, "", "">("go"),
};

}  // namespace

DomPrototypeMethods DomHistoryPrototypeMethods() { return {.methods = kHistoryMethods}; }

void DomHistory::GCTrace(EsHeap& heap) {
  // A script may keep the history object alone, and its methods still reach the window, so the
  // window's engine object has to live as long.
  if (EsObject* window = window_.GetEngineObject()) heap.Mark(window);
}

EsGetResult DomHistory::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  FramesDocument* document = window_.GetDomEnvironment().GetFramesDocument();
  // This first switch sends other names to the base class before the document is checked, so they
  // are answered in a window without one too.
  switch (atom) {
    case DomAtom::Current:
    case DomAtom::Length:
    case DomAtom::NavigationMode: break;
    default: return DomObject::GetByAtom(atom, value, access);
  }
  if (!document) return EsGetResult::NotFound;
  switch (atom) {
    case DomAtom::Current:
      return FoundText(value, document->GetDocManager()->GetShownUrl().UniName(NameForm::WithoutUserInfo));
    case DomAtom::Length: {
      const Tab* tab = document->GetTab();
      // The distance from the tab's first entry to the current one, not the count of entries:
      // first 3 and current 5 give 2.
      return FoundNumber(value, tab ? tab->GetCurrentHistoryNumber() - tab->GetFirstHistoryNumber() : 0);
    }
    default: {
      // The page's own choice, not what the preference or the user's script made of it.
      const HistoryNavigationMode mode = document->GetHistoryModeRequests().page;
      return FoundText(value, mode == HistoryNavigationMode::Automatic    ? u"automatic"
                              : mode == HistoryNavigationMode::Compatible ? u"compatible"
                                                                          : u"fast");
    }
  }
}

EsPutResult DomHistory::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Current:
    case DomAtom::Length: return PutThrowDomException(DomExceptionCode::InvalidModification, value);
    case DomAtom::NavigationMode: {
      FramesDocument* document = window_.GetDomEnvironment().GetFramesDocument();
      // Comes before the type check, so without a document a value of any type is dropped quietly.
      if (!document) return EsPutResult::Done;
      const WideString* text = AsString(value);
      if (!text) return EsPutResult::NeedString;
      // A text that matches no name leaves the mode as it was, and the write still counts as done.
      for (const auto& [name, mode] : kModes)
        if (EqualsIgnoringAsciiCase(*text, name)) document->GetHistoryModeRequests().page = mode;
      return EsPutResult::Done;
    }
    default: return DomObject::PutByAtom(atom, value, access);
  }
}

DomResult<void> DomHistory::back(DomIfKind<DomObject> self, const DomCall& call) { return Step(self.object, call, -1); }

DomResult<void> DomHistory::forward(DomIfKind<DomObject> self, const DomCall& call) {
  return Step(self.object, call, 1);
}

DomResult<void> DomHistory::go(DomIfKind<DomObject> self, const DomCall& call, const EsExportedValue& delta) {
  // Both go() and go("2") leave `delta` without a number. The argument list tells them apart, so
  // that only the first goes on as a reload.
  if (!call.Arguments().empty() && !std::holds_alternative<double>(delta)) return {};
  const double* number = std::get_if<double>(&delta);
  return Step(self.object, call, number ? SaturateCast<int>(*number) : 0);
}

/// `delta` 0 reloads the page.
DomResult<void> DomHistory::Step(DomObject* self, const DomCall& call, std::optional<int> delta) {
  DomWindow* window = nullptr;
  if (self && self->Is(kKind))
    window = &static_cast<DomHistory*>(self)->window_;
  else if (self && self->Is(DomWindow::kKind))
    window = static_cast<DomWindow*>(self);
  if (!window) return {};
  DomEnvironment& environment = window->GetDomEnvironment();
  FramesDocument* document = environment.GetFramesDocument();
  Tab* tab = document ? document->GetTab() : nullptr;
  if (!tab) return {};

  const int steps = delta.value_or(0);
  if (steps == 0) {
    // go() and go(0) load the page again, as the location's reload would.
    DomLocation* location = DomLocationOf(*window);
    if (!location) return {};
    return location->reload(call, std::nullopt);
  }
  // Summed in 64 bits, as go(2147483647) from entry 3 would overflow an int. With entries 1 to 5
  // that call ends at 5.
  const int64_t wanted = int64_t{tab->GetCurrentHistoryNumber()} + steps;
  const int target =
      static_cast<int>(std::clamp<int64_t>(wanted, tab->GetFirstHistoryNumber(), tab->GetLastHistoryNumber()));
  // The target is fixed now, before the action runs, so two calls of back() from entry 4 in one
  // script both aim at entry 3.
  auto go = [tab, target] { tab->SetCurrentHistoryNumber(target, true); };
  // A step that the scheduler does not take, as when the window is going, goes nowhere.
  return DomOnlyMemory(
      environment.GetScheduler().AddTerminatingAction(std::make_unique<EsHistoryStepAction>(std::move(go))),
      DomPassOver::NothingToDo);
}

}  // namespace torvi
