#include "browsing/navigation/site_prefs_loader.h"

#include <vector>

#include "browsing/tab.h"
#include "foundation/core/status_condition.h"
#include "foundation/messages/message_handler.h"
#include "foundation/strings/string_utilities.h"
#include "prefs/language/message_dialog.h"
#include "prefs/prefs_string_ids.h"
#include "prefs/site_prefs.h"
#include "url/url_data_descriptor.h"
#include "url/url_messages.h"
#include "xml/xml_parser.h"

namespace torvi {
namespace {

/// Passes the tags of the file on to its SitePrefs.
struct TagReader final : XmlTokenHandler {
  XmlTokenResult HandleToken(const XmlToken& token) override {
    if (token.StartsElement()) {
      std::vector<SitePrefs::Attribute> attributes;
      for (const XmlTokenAttribute& attribute : token.attributes)
        attributes.push_back({attribute.name.local_part, attribute.value});
      prefs.StartElement(token.name.local_part, attributes);
    }
    if (token.EndsElement()) prefs.EndElement(token.name.local_part);
    return XmlTokenResult::Continue;
  }

  SitePrefs prefs;
};

}  // namespace

SitePrefsLoader::SitePrefsLoader(const Url& url, MessageHandler& asker) : url_(url), asker_(&asker) {}

Status SitePrefsLoader::Start() {
  if (!url_.Get().Load(MainMessageHandler(), Url())) return STATUS_ERROR;
  Listen();
  return STATUS_OK;
}

void SitePrefsLoader::Listen() {
  MainMessageHandler()->SetCallBackList(this, url_.Get().FinalId(),
                                        {MSG_URL_DATA_LOADED, MSG_URL_MOVED, MSG_URL_LOADING_FAILED});
}

void SitePrefsLoader::HandleCallback(MessageId message, MessageParam /*par1*/, MessageParam /*par2*/) {
  if (message == MSG_URL_MOVED) return Listen();
  if (message == MSG_URL_DATA_LOADED && url_.Get().Final().IsLoading()) return;
  MainMessageHandler()->UnsetCallBacks(this);
  done_ = true;
  if (url_.Get().Final().IsLoaded() && asker_) AskAndApply();
}

void SitePrefsLoader::AskAndApply() {
  TagReader reader;
  XmlParser parser(nullptr, nullptr, reader, Url());
  RaiseIfError(parser.Parse(StripSpace(ReadUrlText(url_.Get(), ContentType::SitePreferences)), false));

  // The loader may be deleted while the dialog is up, so nothing of it is used afterwards.
  const MessageDialogRequest question{
      .kind = DialogKind::YesNo, .title_id = kStringSitePrefsTitle, .message = reader.prefs.Question()};
  if (ShowMessageDialog(asker_->GetTab(), question) == DialogAnswer::Yes) RecordStatusCondition(reader.prefs.Apply());
}

}  // namespace torvi
