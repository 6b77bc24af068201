#pragma once

#include <memory>
#include <optional>

#include "style/parser/css_token.h"
#include "style/sheets/css_rule.h"

namespace torvi {

/// The valid rules of a sheet. Its @namespace rules are added to the options.
CssRuleList ParseStyleSheetRules(WideView text, CssParseOptions& options);

/// Null unless the text is exactly one valid rule.
std::unique_ptr<CssRule> ParseSingleRule(WideView text, const CssParseOptions& options);

/// The normal form of what stands between "@page" and its block.
std::optional<WideString> ParsePageSelector(CssTokenRange tokens);

/// Whether `later` may stand after `earlier` in a sheet: @charset, @import and @namespace come first, in that order.
bool MayFollow(const CssRule& earlier, const CssRule& later);
bool MayStandInMediaRule(const CssRule& rule);

}  // namespace torvi
