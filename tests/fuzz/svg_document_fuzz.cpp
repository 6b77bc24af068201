// A whole SVG document: parsed, its animations brought to a few moments, and drawn small at each.
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/svg_image.h"
#include "fuzz_support.h"
#include "images/bitmap.h"
#include "svg/animation/svg_document_timeline.h"
#include "svg/svg_engine.h"
#include "url/url_api.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEngineOnce();
  static const Url url = UrlApi::GetUrl(u"http://example.com/picture.svg");
  LogicalDocument document(nullptr);
  document.ForceSyntax(DocumentSyntax::Svg);
  document.LoadData(url, FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size)), false);
  HtmlElement* root = document.document_element();
  if (!root || !root->IsMatchingType(SvgElementType::Svg)) return 0;
  SvgImage* image = SvgEngine::Get().GetSvgImage(*root);
  for (SvgTime t : {0, 1500, 12000}) {
    IgnoreStatus(SvgApplyAnimationsAt(*root, t));
    if (image) (void)image->RenderToBitmap({40, 30});
  }
  return 0;
}
