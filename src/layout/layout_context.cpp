/*
 * Gathers the settings for a layout pass from the document's rendering, so that boxes can read
 * them from one place. The constructor takes the document, device and profile first, then the
 * display mode, and reads the narrow-screen settings only for modes other than Normal.
 */
#include "layout/layout_context.h"

#include "display/text/font_fallback.h"
#include "document/document_profile.h"
#include "document/document_rendering.h"
#include "document/document_view.h"
#include "document/layout_mode.h"
#include "layout/layout_workplace.h"
#include "prefs/collections/display_prefs.h"

namespace torvi {
namespace {

/// An inline frame's document is laid into the pages of the document around it.
bool IsLaidIntoPages(DocumentRendering& document) {
  // Climbs through inline frames only; a frame of a frameset is judged by its own medium.
  DocumentRendering* paged = &document;
  while (paged->IsInlineFrame() && paged->GetParentDocument()) paged = paged->GetParentDocument();
  return paged->GetDisplayMode().GetMode().IsPagedMedia();
}

}  // namespace

LayoutContext::LayoutContext(LayoutWorkplace& owner)
    : workplace(&owner), frames_doc(owner.frames_doc()), rendering(owner.rendering()) {
  // Without a rendering, all other members keep the defaults from their declarations.
  if (!rendering) return;
  pages = &rendering->GetPages();
  device = rendering->GetView().GetVisualDevice();
  profile = rendering->GetProfile();
  standards_mode = profile && !profile->IsQuirksMode();
  // `standards_mode` is true only with a profile, so the profile is not read when it is null.
  line_height_quirk = !standards_mode || profile->almost_standards();
  paginate = IsLaidIntoPages(*rendering);
  font_script = GetFontScript(rendering);
  max_paragraph_width = rendering->GetDisplayMode().GetTextColumnWidth();
  layout_mode = rendering->GetDisplayMode().GetMode().layout;
  // Normal layout keeps the defaults, such as tables that are never linearized.
  if (layout_mode == LayoutMode::Normal) return;

  const auto read = [this](RenderingSetting setting) {
    return rendering->GetDisplayMode().GetRenderingSetting(setting);
  };
  table_column_mode = read(RenderingSetting::Tcs);
  table_mode = static_cast<TableTransformation>(read(RenderingSetting::Ttt));
  table_fit_columns = read(RenderingSetting::Tfc) == 1;
  image_fit = static_cast<ImageFit>(read(RenderingSetting::Ifs));
  break_at_nbsp = read(RenderingSetting::Tcn) == 1;
  break_long_words = read(RenderingSetting::Tsh) >= 1;
  break_at_punctuation = rendering->GetDisplayMode().GetMode().word_break_rule == WordBreakRule::Punctuation;
}

}  // namespace torvi
