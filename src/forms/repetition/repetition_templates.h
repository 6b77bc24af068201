// Repetition templates: an element marked repeat="template" whose copies, the blocks, the user adds, removes and
// moves with buttons and scripts drive through element methods. The state lives in attributes.
#pragma once

#include <optional>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class DocumentParts;
class HtmlElement;

/// A block's index: an optional "-" and decimal digits, nothing else.
std::optional<int> ParseRepeatIndex(WideView text);
/// An element whose repeat attribute is an index.
bool ElementIsRepetitionBlock(const HtmlElement& element);
/// 0 when the repeat attribute is no index.
int GetRepeatIndex(const HtmlElement& element);

/// The template that the block was made from: the one its repeat-template names, else the next template sibling.
HtmlElement* GetTemplateOfBlock(DocumentParts& document, const HtmlElement& block);
/// Whether the block belongs to the template: the one whose id its repeat-template names, else, without that
/// attribute, the nearest template among its following siblings.
bool RepetitionBlockBelongsTo(const HtmlElement& block, const HtmlElement& repetition_template);
/// Sets the lowest index that the template's next new block may get.
void RepetitionTemplateSetIndex(HtmlElement& repetition_template, int index);
/// The template that a button's template attribute names.
HtmlElement* GetTemplateOfButton(DocumentParts& document, const HtmlElement& button);

/// Adds a block after `after`, or before the template's blocks' end. With `index`, a larger one is taken.
/// Null when repeat-max allows no more; STATUS_ERROR when the template has no parent.
[[nodiscard]] Status AddRepetitionBlock(DocumentParts& document, HtmlElement& repetition_template, HtmlElement* after,
                                        std::optional<int> index, HtmlElement** added = nullptr);
/// Moves the block past `distance` other blocks, up for a negative distance, never past a template.
void MoveRepetitionBlock(DocumentParts& document, HtmlElement& block, int distance);
/// Takes the block out, then adds blocks again until repeat-min is met: at once when a script holds the block, else
/// from the message loop.
void RemoveRepetitionBlock(DocumentParts& document, HtmlElement& block);
/// The same at once, for a script that asks: it sees the block gone when its call returns.
void RemoveRepetitionBlockNow(DocumentParts& document, HtmlElement& block);

/// Whether an add, remove, move-up or move-down button can act now.
bool RepetitionButtonEnabled(DocumentParts& document, const HtmlElement& button);

}  // namespace torvi
