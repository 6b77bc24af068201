/*
 * Carries out the actions that concern a whole tab by handing them to its window commander, its
 * tab or, for external actions, an event. The boolean result tells whether the action was taken,
 * so a Stop with nothing loading or a switch to the mode already in force gives false. A GetState
 * action carries a second action in `referred`; the answer is written into that one, and nothing
 * in the tab changes.
 */
#include "embedding/tabs/browser_input_context.h"

#include "embedding/tabs/window_entry.h"
#include "prefs/input/input_action.h"

namespace torvi {

bool ZupoBrowserInputContext::OnInputAction(InputAction& action) {
  WindowCommander& commander = entry_.Commander();
  switch (action.id) {
    case Action::Go: commander.OpenURL(action.text); return true;
    case Action::Back: return commander.Previous();
    case Action::Forward: return commander.Next();
    case Action::Reload: commander.Reload(); return true;
    case Action::Stop:
      if (!commander.IsLoading()) return false;
      commander.Stop();
      return true;
    case Action::ZoomTo:
      // A zoom to no scale is taken and dropped.
      if (action.data != 0) commander.SetScale(action.data);
      return true;
    case Action::EnableHandheldMode:
    case Action::DisableHandheldMode: {
      // One flag serves both cases: disabling a mode that is already off compares false with false
      // and returns before the layout is touched.
      const bool on = action.id == Action::EnableHandheldMode;
      if (entry_.GetTab().IsAutomaticLayoutMode() == on) return false;
      entry_.GetTab().SetAutomaticLayoutMode(on);
      return true;
    }
    case Action::ExternalAction: return RaiseInputAction(action);
    // Without a referred action there is nowhere to write the answer, so the query counts as not
    // taken.
    case Action::GetState: return action.referred && GetActionState(*action.referred);
    default: return false;
  }
}

bool ZupoBrowserInputContext::GetActionState(InputAction& asked) const {
  const WindowCommander& commander = entry_.Commander();
  switch (asked.id) {
    case Action::Back: asked.SetEnabledState(commander.HasPrevious()); return true;
    case Action::Forward: asked.SetEnabledState(commander.HasNext()); return true;
    case Action::Reload: asked.SetEnabledState(entry_.GetTab().GetCurrentDocument() != nullptr); return true;
    case Action::Stop: asked.SetEnabledState(commander.IsLoading()); return true;
    case Action::GoToStart: return true;
    case Action::EnableHandheldMode:
    case Action::DisableHandheldMode:
      asked.SetEnabledState(true);
      asked.SetSelectedByActionNumber(Action::EnableHandheldMode, entry_.GetTab().IsAutomaticLayoutMode());
      return true;
    default: return false;
  }
}

// With only `text` set to `a` and `data` 3, the event carries `a`, `3` and 3. With both texts
// empty they stay empty, and the number travels in its own field alone.
bool ZupoBrowserInputContext::RaiseInputAction(const InputAction& action) const {
  // The number stands in for one missing text, but not for both.
  const WideString number = action.text.empty() && action.text2.empty() ? u"" : ToWideString(action.data);
  return entry_.Raise(ZUPO_EVENT_INPUT_ACTION,
                      ZupoInputAction{action.text.empty() ? number : action.text,
                                      action.text2.empty() ? number : action.text2, action.data});
}

}  // namespace torvi
