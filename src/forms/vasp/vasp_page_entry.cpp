// The logins of pages: what is captured from a form that is submitted, and how it is filled in again.
#include <algorithm>

#include "document/document_context.h"
#include "document/document_events.h"
#include "document/document_frame_tree.h"
#include "document/document_parts.h"
#include "document/document_rendering.h"
#include "document/document_tab.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/page_interaction.h"
#include "forms/form_elements.h"
#include "forms/form_values.h"
#include "forms/values/form_value_list.h"
#include "forms/values/form_value_radio_check.h"
#include "forms/vasp/vasp_manager.h"
#include "foundation/strings/ascii.h"
#include "prefs/collections/core_prefs.h"
#include "prefs/collections/doc_prefs.h"
#include "prefs/collections/network_prefs.h"
#include "prefs/language/language_manager.h"
#include "security/stores/security_options.h"
#include "url/url.h"

namespace torvi {
namespace {

constexpr WideView kNeverOnServer = u"<never on entire server>";
constexpr WideView kNeverOnPage = u"<never on this page>";
constexpr WideView kNoUserName = u"<no username found>";
/// Stands for an entry without a user name in a choice of logins.
constexpr StringId kStringNoUserName{0x3B8931C2};
/// Frames are searched this deep for the document that holds the forms.
constexpr int kMaxFrameDepth = 16;
/// A select's stored choice is a list of option indexes; longer numbers are not indexes.
constexpr size_t kMaxOptionIndexDigits = 6;

using DisplayKind = VaspDisplayKind;

WideView CutQuery(WideView url) { return url.substr(0, url.rfind(u'?')); }

WideString ServerOf(const Url& url) { return VaspCutUrlToServer(CutQuery(url.UniName())); }

/// The document as the password manager reads it.
DocumentRendering& RenderingOf(DocumentParts& document) { return *DocumentContext(&document).rendering; }

WideString PageUrlOf(const DocumentRendering& document) {
  return WideString(CutQuery(document.GetUrl().UniNameWithRelative()));
}

WideString CurrentTopServer(const DocumentRendering& document) {
  const DocumentTab* window = document.GetView().GetTab();
  return window ? ServerOf(window->GetCurrentUrl()) : WideString();
}

bool IsCapturable(const HtmlElement& element) {
  using enum InputType;
  if (element.IsMatchingType(ElementType::Select)) return true;
  return element.IsMatchingType(ElementType::Input) &&
         !ElementIsInput(element, {Submit, Reset, Button, PushButton, File, Image, Add, Remove, MoveUp, MoveDown});
}

/// A site may have its own say on whether the page's autocomplete="off" is honoured.
bool AutocompleteOffApplies(const DocumentRendering& document, const HtmlElement& element) {
  return element.IsAutocompleteOff() &&
         CorePrefs::Get().Boolean(CorePref::AutocompleteOffDisablesVasp, document.GetHostName());
}

/// The controls of the document in document order that the password manager may read or fill.
template <class Visit>
void ForEachCapturable(const DocumentRendering& document, Visit visit) {
  const LogicalDocument* logical = document.GetLogicalDocument();
  for (HtmlElement* element = logical ? logical->root() : nullptr; element; element = element->Next()) {
    if (IsCapturable(*element) && !element->GetNameAttr().empty() && element->GetFormValue()) visit(*element);
  }
}

WideString JoinIndexes(const std::vector<int>& indexes) {
  WideString text;
  for (const int index : indexes) {
    if (!text.empty()) text += u',';
    text += ToWideString(index);
  }
  return text;
}

DisplayKind KindOf(const VaspPageEntry& entry, WideString* text, DocumentParts* document) {
  if (entry.IsNever()) return entry.IsForEntireServer() ? DisplayKind::NeverOnServer : DisplayKind::NeverOnPage;
  const VaspField* candidate = nullptr;
  for (const VaspField& field : entry.fields) {
    if (field.value.empty() || !entry.IsUsernameCandidate(field, document)) continue;
    if (field.typed) {
      candidate = &field;
      break;
    }
    if (!candidate) candidate = &field;
  }
  if (!candidate) return DisplayKind::NoUserName;
  if (text) *text = candidate->value;
  return DisplayKind::UserName;
}

/// Sets a control as the user would have, but without a change event.
std::optional<int> ParseOptionIndex(WideView digits) {
  if (digits.empty() || digits.size() > kMaxOptionIndexDigits || !std::ranges::all_of(digits, IsAsciiDigit))
    return std::nullopt;
  int index = 0;
  for (const char16_t c : digits) index = index * 10 + (c - u'0');
  return index;
}

bool SetControlValue(DocumentParts& document, HtmlElement& element, WideView text) {
  FormValue* value = element.GetFormValue();
  if (!value || ElementIsInput(element, {InputType::File})) return false;
  if (ElementIsInput(element, {InputType::Checkbox, InputType::Radio})) {
    const std::optional<WideView> own = element.GetValueAttr();
    const bool checked = own ? EqualsIgnoreCase(text, *own) : EqualsIgnoreCase(text, WideView(u"on"));
    static_cast<FormValueRadioCheck*>(value)->SetChecked(element, checked, &document);
  } else if (element.IsMatchingType(ElementType::Select)) {
    auto* list = static_cast<FormValueList*>(value);
    list->DeselectAll(element);
    for (size_t start = 0; !text.empty() && start <= text.size();) {
      const size_t end = std::min(text.find(u',', start), text.size());
      const WideView digits = text.substr(start, end - start);
      if (const std::optional<int> index = ParseOptionIndex(digits))
        IgnoreStatus(list->SelectIndex(element, *index, true));
      start = end + 1;
    }
  } else if (IsError(value->SetValueText(element, text))) {
    return false;
  }
  FormValueChanged(document, element);
  return true;
}

/// Takes what a new capture of the form holds into a stored entry, which keeps its addresses and what the user chose
/// for it.
void Recapture(VaspPageEntry& stored, VaspPageEntry&& captured) {
  stored.fields = std::move(captured.fields);
  stored.submit_name = std::move(captured.submit_name);
  stored.form_number = captured.form_number;
  stored.submit_x = captured.submit_x;
  stored.submit_y = captured.submit_y;
  stored.submit_detail = captured.submit_detail;
  stored.submit_extra = captured.submit_extra;
  if (captured.flags.Has(VaspEntryFlag::AutosubmitAllowed)) stored.flags.Set(VaspEntryFlag::AutosubmitAllowed);
}

}  // namespace

bool VaspPageEntry::IsUsernameCandidate(const VaspField& field, DocumentParts* document) const {
  if (field.is_password) return false;
  if (!document) return true;
  bool fills_text = false;
  ForEachCapturable(RenderingOf(*document), [&](HtmlElement& element) {
    fills_text =
        fills_text || (ElementIsInput(element, {InputType::Text}) && FindFieldForElement(*document, element) == &field);
  });
  return fills_text;
}

WideString VaspPageEntry::GetDisplayName(DocumentParts* document) const {
  WideString text;
  switch (KindOf(*this, &text, document)) {
    case DisplayKind::UserName: return text;
    case DisplayKind::NeverOnServer: return WideString(kNeverOnServer);
    case DisplayKind::NeverOnPage: return WideString(kNeverOnPage);
    case DisplayKind::NoUserName: break;
  }
  return WideString(kNoUserName);
}

VaspDisplayKind VaspPageEntry::GetDisplayKind(DocumentParts* document) const {
  return KindOf(*this, nullptr, document);
}

bool VaspPageEntry::Equals(const VaspPageEntry& other, DocumentParts* document) const {
  WideString mine;
  WideString theirs;
  return EqualsIgnoreCase(top_server, other.top_server) && form_number == other.form_number &&
         KindOf(*this, &mine, document) == KindOf(other, &theirs, document) && mine == theirs;
}

bool VaspPageEntry::MatchesDocument(const DocumentRendering& document) const {
  const WideString url = PageUrlOf(document);
  if (IsForEntireServer()) return EqualsIgnoreCase(VaspCutUrlToServer(url), VaspCutUrlToServer(page_url));
  return EqualsIgnoreCase(url, page_url);
}

const VaspField* VaspPageEntry::FindFieldForElement(DocumentParts& document, const HtmlElement& element) const {
  const WideView name = element.GetNameAttr();
  if (name.empty() || !IsCapturable(element)) return nullptr;
  HtmlElement* form = FindFormOfElement(&document, element);
  if (form_number != 0 && (!form || form->GetNumberAttr(InternalAttr::SerialNumber, -1) != form_number)) return nullptr;
  const DocumentRendering& rendering = RenderingOf(document);
  if (action_server.find(u"://") != WideString::npos) {
    if (!form || ServerOf(form->GetUrlAttr(HtmlAttr::Action, rendering.GetLogicalDocument())) != action_server)
      return nullptr;
  }
  // A page shown in the frame of another site gets nothing that it was not given there.
  WideString current_top = CurrentTopServer(rendering);
  if (current_top == VaspCutUrlToServer(PageUrlOf(rendering))) current_top.clear();
  if (!EqualsIgnoreCase(current_top, top_server)) return nullptr;

  const auto field =
      std::ranges::find_if(fields, [&](const VaspField& each) { return EqualsIgnoreCase(each.name, name); });
  if (field == fields.end() || (field->value.empty() && !field->is_password)) return nullptr;
  if (ElementIsInput(element, {InputType::Radio}) &&
      !EqualsIgnoreCase(field->value, element.GetValueAttr().value_or(u"")))
    return nullptr;
  return &*field;
}

const VaspField* VaspPageEntry::FindPersonalField(const HtmlElement& element) const {
  const WideView name = element.GetNameAttr();
  if (name.empty() || !IsCapturable(element) || ElementIsInput(element, {InputType::Password, InputType::Hidden}))
    return nullptr;
  const auto field = std::ranges::find_if(
      fields, [&](const VaspField& each) { return !each.is_password && EqualsIgnoreCase(each.name, name); });
  if (field == fields.end() || field->value.empty()) return nullptr;
  if (ElementIsInput(element, {InputType::Radio}) &&
      !EqualsIgnoreCase(field->value, element.GetValueAttr().value_or(u"")))
    return nullptr;
  return &*field;
}

VaspPageEntry VaspManager::Capture(DocumentParts& document, HtmlElement& form, HtmlElement* submitter, Point offset) {
  VaspPageEntry entry{.submit_name = submitter ? WideString(submitter->GetNameAttr()) : WideString(),
                      .form_number = form.GetNumberAttr(InternalAttr::SerialNumber, 0),
                      .submit_x = offset.x,
                      .submit_y = offset.y};
  const DocumentRendering& rendering = RenderingOf(document);
  entry.page_url = PageUrlOf(rendering);
  entry.action_server = ServerOf(form.GetUrlAttr(HtmlAttr::Action, rendering.GetLogicalDocument()));
  entry.top_server = CurrentTopServer(rendering);
  if (EqualsIgnoreCase(entry.top_server, VaspCutUrlToServer(entry.page_url))) entry.top_server.clear();
  if (AutocompleteOffApplies(rendering, form)) return entry;

  int typed_texts = 0;
  int passwords = 0;
  ForEachCapturable(rendering, [&](HtmlElement& element) {
    if (AutocompleteOffApplies(rendering, element) || FindFormOfElement(&document, element) != &form) return;
    const FormValue& value = *element.GetFormValue();
    const bool is_select = element.IsMatchingType(ElementType::Select);
    const bool is_password = ElementIsInput(element, {InputType::Password});
    const bool is_text = ElementIsInput(element, {InputType::Text});
    WideString text;
    if (is_select) {
      text = JoinIndexes(static_cast<const FormValueList&>(value).GetSelectedIndexes(element));
    } else {
      if (ElementIsInput(element, {InputType::Checkbox, InputType::Radio}) &&
          !static_cast<const FormValueRadioCheck&>(value).IsChecked(element))
        return;
      text = value.GetValueText(element);
      if (text.empty()) return;
    }
    const bool typed = value.IsChangedByUser() || is_select;
    if (!typed && !is_text && !is_password) return;
    VaspField& field = entry.fields.emplace_back(
        VaspField{.name = WideString(element.GetNameAttr()), .is_password = is_password, .typed = typed});
    if (is_password) {
      // Kept under the default key until the user agrees to store it.
      RaiseIfError(field.password.Encrypt(text, keys_));
      Wipe(text);
      ++passwords;
    } else {
      field.value = std::move(text);
      if (is_text && typed) ++typed_texts;
    }
  });
  if (typed_texts <= 1 && passwords == 1) entry.flags.Set(VaspEntryFlag::AutosubmitAllowed);
  return entry;
}

int VaspManager::FillControls(DocumentParts& document, const VaspPageEntry& entry) {
  if (entry.IsNever()) return 0;
  int filled = 0;
  DocumentRendering& rendering = RenderingOf(document);
  ForEachCapturable(rendering, [&](HtmlElement& element) {
    const VaspField* field = entry.FindFieldForElement(document, element);
    if (!field) return;
    std::optional<WideString> text = field->is_password ? field->password.Decrypt(keys_) : field->value;
    if (!text) return;
    if (SetControlValue(document, element, *text)) {
      element.GetFormValue()->SetHasStoredLogin(true);
      rendering.GetEvents().HandleEvent(DomEventType::DomControlValueChanged, element);
      ++filled;
    }
    Wipe(*text);
  });
  return filled;
}

void VaspManager::Fill(DocumentParts& document, const VaspPageEntry& entry, VaspAutosubmit autosubmit) {
  if (!enabled_) return;
  int filled = 0;
  {
    const VaspUnlockScope unlocked(keys_, uses_master_password_);
    if (!unlocked) return;
    filled = FillControls(document, entry);
  }
  HtmlElement* form = nullptr;
  HtmlElement* button = nullptr;
  DocumentRendering& rendering = RenderingOf(document);
  const LogicalDocument* logical = rendering.GetLogicalDocument();
  for (HtmlElement* element = logical ? logical->root() : nullptr; element && !button; element = element->Next()) {
    if (element->IsMatchingType(ElementType::Form) && !form &&
        element->GetNumberAttr(InternalAttr::SerialNumber, 0) == entry.form_number)
      form = element;
    if (form && ElementIsInput(*element, {InputType::Submit, InputType::Image}) &&
        FindFormOfElement(&document, *element) == form && element->GetNameAttr() == entry.submit_name)
      button = element;
  }
  const bool submits = autosubmit == VaspAutosubmit::Always || (autosubmit == VaspAutosubmit::AsPreferred &&
                                                                CorePrefs::Get().Boolean(CorePref::VaspAutosubmit));
  if (form && filled > 0 && submits && entry.flags.Has(VaspEntryFlag::AutosubmitAllowed) && !entry.IsNever()) {
    rendering.GetEvents().HandleMouseEvent(DomEventType::Submit, *form, {.offset = {entry.submit_x, entry.submit_y}},
                                           button);
  } else if (button && rendering.GetInteraction()) {
    rendering.GetInteraction()->HighlightElement(button);
  }
}

void VaspManager::OnFormSubmit(DocumentParts& document, HtmlElement& form, HtmlElement* submitter, Point offset) {
  if (!enabled_) return;
  const DocumentRendering& rendering = RenderingOf(document);
  DocumentTab* window = rendering.GetView().GetTab();
  const bool asking =
      std::ranges::any_of(store_queries_, [&](const StoreQuery& query) { return query.window == window; });
  const auto& log = log_profile_.entries;
  if (asking || std::ranges::any_of(log, [&](const VaspPageEntry& entry) {
        return entry.IsNever() && entry.MatchesDocument(rendering);
      }))
    return;
  VaspPageEntry entry = Capture(document, form, submitter, offset);
  if (std::ranges::count_if(entry.fields, &VaspField::is_password) != 1) return;
  // A protection mode that cannot be brought in line stores nothing, and the user is told so rather than asked.
  const MasterPasswordHold hold;
  if (!SyncMasterPasswordMode()) return RefuseStore();
  // A page keeps the login that was stored for it first: whoever logs in there later brings that one up to date.
  const auto stored = std::ranges::find_if(
      log_profile_.entries, [&](const VaspPageEntry& candidate) { return candidate.MatchesDocument(rendering); });
  if (stored != log_profile_.entries.end()) {
    const VaspUnlockScope unlocked(keys_, uses_master_password_);
    if (!unlocked) return RefuseStore();
    for (VaspField& field : entry.fields) {
      if (field.is_password && IsError(field.password.ToWorkingKey(keys_))) return;
    }
    Recapture(*stored, std::move(entry));
    return IgnoreStatus(Save());
  }
  // The user is asked about one login at a time: a question still open is dropped for the new one.
  const WideString page = entry.page_url;
  store_queries_.clear();
  store_queries_.push_back({window, std::move(entry)});
  bool asked = false;
  for (VaspListener* listener : std::vector(listeners_)) asked |= listener->OnStoreQuery(page);
  if (!asked) store_queries_.pop_back();
}

void VaspManager::AnswerStoreQuery(VaspAnswer answer) {
  if (store_queries_.empty()) return;
  VaspPageEntry entry = std::move(store_queries_.front().entry);
  store_queries_.erase(store_queries_.begin());
  switch (answer) {
    case VaspAnswer::NotNow: return;
    case VaspAnswer::NeverForPage: entry.flags.Set(VaspEntryFlag::NeverStore); break;
    case VaspAnswer::StoreForServer: entry.flags.Set(VaspEntryFlag::EntireServer); break;
    case VaspAnswer::NeverForServer: entry.flags.Set({VaspEntryFlag::NeverStore, VaspEntryFlag::EntireServer}); break;
    case VaspAnswer::Store: break;
  }
  IgnoreStatus(StoreEntry(std::move(entry)));
}

std::vector<size_t> VaspManager::FindCandidates(DocumentParts& document) {
  std::vector<size_t> candidates;
  const DocumentRendering& rendering = RenderingOf(document);
  const auto& log = log_profile_.entries;
  for (size_t i = 0; i < log.size(); ++i) {
    if (!log[i].MatchesDocument(rendering)) continue;
    // An entry for the whole server counts only where it fills something in: one of never, which keeps no fields,
    // only stops the questions there.
    if (log[i].IsForEntireServer()) {
      int fillable = 0;
      ForEachCapturable(rendering, [&](HtmlElement& element) {
        fillable += log[i].FindFieldForElement(document, element) != nullptr;
      });
      if (fillable == 0) continue;
    }
    candidates.push_back(i);
  }
  return candidates;
}

namespace {

/// The document of a frame tree that `wanted` takes: the document itself, or the first frame that it takes.
template <class Wanted>
DocumentParts* FindFormsDocument(DocumentParts& document, const Wanted& wanted, int depth) {
  const DocumentFrameTree& frames = RenderingOf(document).GetFrameTree();
  if (!frames.IsFrameset()) return wanted(document) ? &document : nullptr;
  if (depth >= kMaxFrameDepth) return nullptr;
  for (DocumentParts* inner : frames.GetFramesetDocumentParts()) {
    if (DocumentParts* found = FindFormsDocument(*inner, wanted, depth + 1)) return found;
  }
  return nullptr;
}

/// The document of a frame tree that has a stored login.
DocumentParts* FindFormsDocument(DocumentParts& document, const std::vector<VaspPageEntry>& log) {
  return FindFormsDocument(
      document,
      [&](DocumentParts& each) {
        const DocumentRendering& rendering = RenderingOf(each);
        return std::ranges::any_of(log, [&](const VaspPageEntry& entry) { return entry.MatchesDocument(rendering); });
      },
      0);
}

}  // namespace

bool VaspManager::HasData(DocumentParts& document) {
  return enabled_ && FindFormsDocument(document, log_profile_.entries) != nullptr;
}

void VaspManager::UseOnDocument(DocumentParts& top, VaspAutosubmit autosubmit) {
  if (!enabled_ || !SyncMasterPasswordMode()) return;
  DocumentParts* document = FindFormsDocument(top, log_profile_.entries);
  // A page without a stored login gets what the user keeps in the current personal profile, when asked for it.
  if (!document && autosubmit != VaspAutosubmit::Never) {
    if (const VaspPageEntry* personal = PersonalEntry()) FillFromPersonalProfile(top, *personal);
  }
  if (!document) return;
  if (std::ranges::any_of(choice_requests_,
                          [&](const ChoiceRequest& request) { return request.view && request.document == document; }))
    return;
  const std::vector<size_t> candidates = FindCandidates(*document);
  if (candidates.empty()) return;
  const auto& log = log_profile_.entries;
  if (candidates.size() == 1 && !log[candidates[0]].IsNever()) return Fill(*document, log[candidates[0]], autosubmit);

  std::vector<WideString> names;
  for (const size_t index : candidates) {
    WideString text;
    names.push_back(
        KindOf(log[index], &text, document) == DisplayKind::UserName ? text : GetLanguageString(kStringNoUserName));
  }
  choice_requests_.push_back({document, &RenderingOf(*document).GetView(), candidates});
  bool asked = false;
  for (VaspListener* listener : std::vector(listeners_)) asked |= listener->OnChooseLogin(names);
  if (!asked) ChooseLogin(0);
}

const VaspPageEntry* VaspManager::PersonalEntry() const {
  if (current_profile_ < 0 || static_cast<size_t>(current_profile_) >= profiles_.size()) return nullptr;
  const VaspProfile& profile = *profiles_[static_cast<size_t>(current_profile_)];
  return profile.personal && !profile.entries.empty() ? &profile.entries.front() : nullptr;
}

void VaspManager::FillFromPersonalProfile(DocumentParts& top, const VaspPageEntry& entry) {
  const auto fillable = [&](DocumentParts& document) {
    bool any = false;
    ForEachCapturable(RenderingOf(document),
                      [&](HtmlElement& element) { any |= entry.FindPersonalField(element) != nullptr; });
    return any;
  };
  DocumentParts* const document = FindFormsDocument(top, fillable, 0);
  if (!document) return;
  DocumentRendering& rendering = RenderingOf(*document);
  ForEachCapturable(rendering, [&](HtmlElement& element) {
    const VaspField* const field = entry.FindPersonalField(element);
    if (field && SetControlValue(*document, element, field->value))
      rendering.GetEvents().HandleEvent(DomEventType::DomControlValueChanged, element);
  });
}

void VaspManager::PrefillDocument(DocumentParts& document) {
  if (NetworkPrefs::Get().Boolean(NetworkPref::UseParanoidMailpassword)) return;
  if (!DocPrefs::Get().Boolean(DocPref::PrefillFormFields, RenderingOf(document).GetHostName())) return;
  if (HasData(document)) UseOnDocument(document, VaspAutosubmit::Never);
}

void VaspManager::ChooseLogin(size_t index) {
  if (choice_requests_.empty()) return;
  const ChoiceRequest request = choice_requests_.front();
  choice_requests_.erase(choice_requests_.begin());
  if (!request.view || index >= request.entries.size()) return;
  const size_t entry = request.entries[index];
  if (entry < log_profile_.entries.size())
    Fill(*request.document, log_profile_.entries[entry], VaspAutosubmit::AsPreferred);
}

void VaspManager::DeleteChosenLogin(size_t index) {
  if (choice_requests_.empty() || index >= choice_requests_.front().entries.size()) return;
  IgnoreStatus(DeletePageAt(choice_requests_.front().entries[index]));
}

void VaspManager::CancelChoice() {
  if (!choice_requests_.empty()) choice_requests_.erase(choice_requests_.begin());
}

void VaspManager::ForgetPageIndex(size_t index) {
  for (ChoiceRequest& request : choice_requests_) {
    std::erase(request.entries, index);
    for (size_t& entry : request.entries) entry -= entry > index ? 1 : 0;
  }
}

}  // namespace torvi
