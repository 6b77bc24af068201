// The page that tells about a document.

#include "browsing/documents/documents_string_ids.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/inlines/inline_loader.h"
#include "document/document_profile.h"
#include "foundation/arithmetic.h"
#include "prefs/language/language_manager.h"
#include "url/pages/internal_page_writer.h"

namespace torvi {
namespace {

void WriteFact(InternalPageWriter& page, StringId label, WideView value) {
  if (!value.empty()) page.WriteFormat(u" <dt>%s</dt><dd>%s</dd>\n", {GetLanguageString(label), value});
}

void WriteAddresses(InternalPageWriter& page, StringId heading, const std::vector<Url>& urls) {
  if (urls.empty()) return;
  page.WriteFormat(u"<h2>%s</h2>\n<ul>\n", {GetLanguageString(heading)});
  for (const Url& url : urls) {
    // This page may open addresses that the described one may not, so only those of the web become links.
    const bool linked = url.GetScheme() == SchemeType::Http || url.GetScheme() == SchemeType::Https;
    if (linked) {
      page.WriteFormat(u" <li><a href=\"%s\">%s</a></li>\n", {url.UniName(), url.UniName(NameForm::Display)});
    } else {
      page.WriteFormat(u" <li>%s</li>\n", {url.UniName(NameForm::Display)});
    }
  }
  page.Write(u"</ul>\n");
}

std::vector<Url> AddressesOfKind(const InlineLoader& loader, InlineKind kind) {
  std::vector<Url> urls;
  for (const InlineLoad& load : loader.GetLoads()) {
    if (load.HasRefOfKind(kind)) urls.push_back(load.GetUrl());
  }
  return urls;
}

}  // namespace

bool FramesDocument::WriteInfoPage(const Url& target) {
  if (!logical_document_) return false;
  const Url url = GetUrl();
  InlineCounts inlines;
  inline_loader_->SumInlineCounts(inlines);

  InternalPageWriter page(target);
  page.WriteHeadWithTitle(kStringPageInfoTitle, PageStyle::Info);
  page.OpenBody(GetTitle().empty() ? GetLanguageString(kStringPageInfoTitle) : GetTitle());
  page.Write(u"<dl>\n");
  WriteFact(page, kStringPageInfoAddress, url.UniName(NameForm::Display));
  WriteFact(page, kStringPageInfoType, FromLatin1(url.MimeType()));
  WriteFact(page, kStringPageInfoEncoding, FromLatin1(GetProfile()->charset()));
  WriteFact(page, kStringPageInfoSize, ToWideString(SaturateCast<long long>(url.GetContentSize())));
  WriteFact(page, kStringPageInfoInlineSize, ToWideString(inlines.loaded_bytes));
  WriteFact(page, kStringPageInfoSecurity,
            url.SecurityText().empty() ? GetLanguageString(kStringPageInfoNotSecure) : WideString(url.SecurityText()));
  page.Write(u"</dl>\n");

  std::vector<Url> frames;
  for (const FramesDocument* frame : frames_->GetDocuments()) frames.push_back(frame->GetUrl());
  WriteAddresses(page, kStringPageInfoFrames, frames);
  WriteAddresses(page, kStringPageInfoStyleSheets, AddressesOfKind(*inline_loader_, InlineKind::StyleSheet));
  WriteAddresses(page, kStringPageInfoScripts, AddressesOfKind(*inline_loader_, InlineKind::Script));
  page.EndDocument();
  return true;
}

}  // namespace torvi
