/*
 * Attaches a record to an SVG node on demand and hands it back to later walks. Once attached, the
 * record belongs to its node, and callers hold a plain pointer. Cached answers are guarded by
 * state bits, so a reader checks the bit before it uses the value.
 */
#include "svg/render/svg_element_context.h"

#include <new>

#include "svg/render/svg_conditions.h"

namespace torvi {

SvgElementContext* SvgElementContext::Get(const HtmlElement& node) {
  return static_cast<SvgElementContext*>(node.GetSvgContext());
}

SvgElementContext* SvgElementContext::GetOrCreate(HtmlElement& node) {
  if (SvgElementContext* context = Get(node)) return context;
  std::unique_ptr<SvgElementContext> context(new (std::nothrow) SvgElementContext);
  if (!context) return nullptr;
  SvgElementContext* made = context.get();
  node.SetSvgContext(std::move(context));
  return made;
}

void SvgElementContext::SetInvalidLevel(SvgInvalidLevel level) {
  if (level > level_) level_ = level;
  state_.Clear({SvgContextState::BoxValid, SvgContextState::ScreenRectValid});
  // Of the three levels only Changed passes this test, so an ancestor of a change is not marked
  // for a new style.
  if (level > SvgInvalidLevel::BelowChanged) state_.Set(SvgContextState::NeedsRestyle);
}

void SvgElementContext::SetScreenRect(const Rect& rect, bool unite) {
  // A rectangle that is no longer valid is replaced even when a union is asked for; its old place
  // must not widen the new one.
  screen_rect_ = unite && IsScreenRectValid() ? screen_rect_.Union(rect) : rect;
  SetScreenRectValid(true);
}

bool SvgElementContext::IsExcluded(const HtmlElement& element) {
  if (!HasState(SvgContextState::ExclusionComputed)) {
    SetState(SvgContextState::Excluded, !SvgPassesConditions(element));
    SetState(SvgContextState::ExclusionComputed);
  }
  return HasState(SvgContextState::Excluded);
}

SvgElementContext::ScriptTimes& SvgElementContext::GetOrCreateScriptTimes() {
  if (!script_times_) script_times_ = std::make_unique<ScriptTimes>();
  return *script_times_;
}

}  // namespace torvi
