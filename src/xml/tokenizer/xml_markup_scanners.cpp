/*
 * Reads the text of a comment and the target of a processing instruction from the input buffer,
 * raising an error there when either is malformed.
 */
#include "xml/tokenizer/xml_markup_scanners.h"

#include "foundation/strings/ascii.h"

namespace torvi {

WideView XmlScanComment(XmlInputBuffer& input) {
  const WideView text = input.ScanTo(u"--");
  // The first "--" has to be the comment's end, so "a--b-->" fails at its first pair of hyphens.
  if (!input.Take(u'>')) input.Fail(XmlErrorCode::DoubleHyphenInComment, WideView(input.Here() - 2, 2));
  return text;
}

WideView XmlScanInstructionTarget(XmlInputBuffer& input) {
  const WideView target = input.ScanNCName();
  if (target.empty()) input.Fail(XmlErrorCode::InvalidProcessingInstruction);
  if (target == u"xml")
    input.Fail(input.SkipSpace() ? XmlErrorCode::MisplacedXmlDeclaration : XmlErrorCode::InvalidXmlDeclaration, target);
  // This catches "XML" and other mixes of case.
  if (EqualsIgnoreCase(target, "xml")) input.Fail(XmlErrorCode::InvalidProcessingInstruction, target);
  if (!input.SkipSpace() && !input.LookingAt(u"?>")) input.Fail(XmlErrorCode::InvalidProcessingInstruction);
  return target;
}

}  // namespace torvi
