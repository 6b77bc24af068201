#include "prefs/language/language_manager.h"

#include "foundation/files/file_object.h"
#include "foundation/numbers/integer_text.h"
#include "foundation/services/system_info.h"
#include "prefs/collections/file_prefs.h"
#include "prefs/files/prefs_file.h"

namespace torvi {
namespace {

constexpr WideView kEnglishFile = u"english.lng";

/// Every Arabic of the device shares one file.
constexpr std::pair<uint16_t, WideView> kLanguageFiles[] = {
    {0x0406, u"da"},      {0x0407, u"de"}, {0x0408, u"el"},    {0x040A, u"es-ES"}, {0x0C0A, u"es-ES"},
    {0x040B, u"fi"},      {0x040C, u"fr"}, {0x0410, u"it"},    {0x0411, u"ja"},    {0x0413, u"nl"},
    {0x0415, u"pl"},      {0x0816, u"pt"}, {0x0404, u"zh-tw"}, {0x0804, u"zh-cn"}, {0x0412, u"ko"},
    {0x0405, u"cs"},      {0x040E, u"hu"}, {0x0418, u"ro"},    {0x041D, u"sv"},    {0x0809, u"en-GB"},
    {0x0409, u"english"}, {0x0419, u"ru"}, {0x0414, u"nb"},    {0x0416, u"pt-BR"}, {0x041F, u"tr"},
    {0x040D, u"he"},      {0x0401, u"ar"}, {0x1401, u"ar"},    {0x3C01, u"ar"},    {0x0C01, u"ar"},
    {0x0801, u"ar"},      {0x2C01, u"ar"}, {0x3401, u"ar"},    {0x3001, u"ar"},    {0x1001, u"ar"},
    {0x1801, u"ar"},      {0x2001, u"ar"}, {0x4001, u"ar"},    {0x2801, u"ar"},    {0x1C01, u"ar"},
    {0x3801, u"ar"},      {0x2401, u"ar"},
};

/// An id is written in signed decimal; 0 stands for a key that is no number, such as one written in hexadecimal.
uint32_t ParseStringId(WideView key) {
  return key.starts_with(u'-') ? static_cast<uint32_t>(UniAtoi(key)) : UniStrToUL(key, 10).value;
}

}  // namespace

LanguageManager::LanguageManager() { FilePrefs::Get().RegisterListener(this); }

LanguageManager::~LanguageManager() { FilePrefs::Get().UnregisterListener(this); }

Status LanguageManager::Load() {
  const WideString& chosen = FilePrefs::Get().GetFile(FilePref::Language);
  const WideString fallback = FilePrefs::Get().GetDefaultFile(FilePref::Language);
  PrefsFile file(chosen, PrefsFileFormat::Language);
  if (chosen != fallback) file.SetDownloadedFile(fallback);
  RETURN_IF_ERROR(file.LoadAll());

  const PrefsSection translation = file.GetSection(u"Translation");
  std::unordered_map<uint32_t, WideString> texts(translation.Entries().size());
  for (const auto& [key, text] : translation.Entries()) {
    if (const uint32_t id = ParseStringId(key); id != 0 && text) texts[id] = *text;
  }
  database_version_ = file.ReadInt(u"Info", u"DB.version");
  language_ = file.ReadString(u"Info", u"Language");
  texts_ = std::move(texts);
  loaded_ = true;
  return STATUS_OK;
}

void LanguageManager::EnsureLoaded() {
  if (!loaded_) IgnoreStatus(Load());
  loaded_ = true;
}

void LanguageManager::StringPrefChanged(PrefId pref, WideView /*text*/) {
  if (pref == FilePref::Language) loaded_ = false;
}

WideView LanguageManager::GetString(StringId id) {
  EnsureLoaded();
  const auto found = texts_.find(static_cast<uint32_t>(id));
  return found == texts_.end() ? WideView() : found->second;
}

WideView LanguageManager::GetLanguage() {
  EnsureLoaded();
  return language_;
}

int LanguageManager::GetDatabaseVersion() {
  EnsureLoaded();
  return database_version_;
}

WideString GetLanguageString(StringId id) {
  LanguageManager* manager = LanguageManager::TryGet();
  return manager && id != StringId{} ? WideString(manager->GetString(id)) : WideString();
}

WideString LanguageFileNameForUiLanguage(uint16_t language_id) {
  for (const auto& [id, name] : kLanguageFiles) {
    if (id == language_id) return Concat(name, u".lng");
  }
  return WideString(kEnglishFile);
}

WideString ChooseLanguageFile(WideView language_folder) {
  const WideString name = LanguageFileNameForUiLanguage(SystemInfo::GetUserDefaultUILanguage());
  return FileObject(Concat(language_folder, name)).Exists() ? name : WideString(kEnglishFile);
}

}  // namespace torvi
