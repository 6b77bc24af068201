/*
 * Lets the user interface answer the password manager's prompts and list, look up, add and remove
 * logins. CallVasp waits for a result and gives a fallback when no manager is running, while
 * PostToVasp returns at once and then does nothing in that case. The logins of pages and of
 * servers form one sequence with the pages first. ZupoVaspGetLogins, ZupoVaspGetEntryCount and
 * LoginAt must keep to that order, so that a number means the same login in all of them.
 */
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "embedding/api/credentials.h"
#include "embedding/core/zupo_instance.h"
#include "embedding/tabs/window_entry.h"
#include "forms/vasp/vasp_manager.h"

namespace torvi {
namespace {

/// Runs `work` on the password manager, if it is running.
template <class Function, class Result = std::invoke_result_t<Function, VaspManager&>>
Result CallVasp(Awaited operation, Function work, Result fallback = {}) {
  // The fallback serves twice: as the answer when no manager is running, and as the result handed
  // to CallEngine for its own use.
  return CallEngine(
      operation, [&]() -> Result { return VaspManager::TryGet() ? work(VaspManager::Get()) : fallback; }, fallback);
}

template <class Function>
void PostToVasp(Posted operation, Function work) {
  // The manager is looked for when the work runs, as it may have gone since the post. The closure
  // is mutable so that `work` needn't be callable as a const object.
  PostToEngine(operation, [work = std::move(work)]() mutable {
    if (VaspManager::TryGet()) work(VaspManager::Get());
  });
}

/// Never entries and entries with no user field have an empty user name.
ZupoLogin ToApi(const VaspPageEntry& entry) {
  const bool has_user_name = !entry.IsNever() && entry.GetDisplayKind() == VaspDisplayKind::UserName;
  return {ZupoLoginKind::Page, entry.page_url, has_user_name ? entry.GetDisplayName() : WideString()};
}

/// The login of a number over both lists, those of pages first.
std::optional<ZupoLogin> LoginAt(const VaspManager& manager, int number) {
  const auto& pages = manager.LogProfile().entries;
  const auto& logins = manager.Logins();
  // Negative numbers must go before the cast, which would turn them into huge ones. With 3 pages
  // and 2 server logins, 0 to 2 are pages, 3 and 4 are servers, and 5 gives nullopt.
  if (number < 0) return std::nullopt;
  const size_t index = static_cast<size_t>(number);
  if (index < pages.size()) return ToApi(pages[index]);
  // The difference can't wrap around, because the line above has already returned for an index
  // below the number of pages.
  if (index - pages.size() < logins.size()) {
    const VaspLogin& login = logins[index - pages.size()];
    return ZupoLogin{ZupoLoginKind::Server, login.server, login.user_name};
  }
  return std::nullopt;
}

}  // namespace

void ZupoVaspPromptAnswer(ZupoVaspChoice choice) {
  PostToVasp(Posted::VaspPromptAnswer, [choice](VaspManager& manager) {
    using enum ZupoVaspChoice;
    // Every case but Discard returns. Discard, and any value without a case, falls through to
    // NotNow, so the manager's question is answered whatever comes in.
    switch (choice) {
      case Store: return manager.AnswerStoreQuery(VaspAnswer::Store);
      case StoreForServer: return manager.AnswerStoreQuery(VaspAnswer::StoreForServer);
      case NeverForPage: return manager.AnswerStoreQuery(VaspAnswer::NeverForPage);
      case NeverForServer: return manager.AnswerStoreQuery(VaspAnswer::NeverForServer);
      case Discard: break;
    }
    manager.AnswerStoreQuery(VaspAnswer::NotNow);
  });
}

// A negative index means that the user chose nothing and cancels the choice.
void ZupoVaspSelectLogin(int index) {
  PostToVasp(Posted::VaspSelectLogin, [index](VaspManager& manager) {
    if (index >= 0) return manager.ChooseLogin(static_cast<size_t>(index));
    manager.CancelChoice();
  });
}

// Here a negative index is ignored, and the choice stays open.
void ZupoVaspDeleteListEntry(int index) {
  PostToVasp(Posted::VaspDeleteListEntry, [index](VaspManager& manager) {
    if (index >= 0) manager.DeleteChosenLogin(static_cast<size_t>(index));
  });
}

void ZupoVaspPromptCancel() {
  PostToVasp(Posted::VaspPromptCancel, [](VaspManager& manager) { manager.CancelChoice(); });
}

// Goes through the window and not through PostToVasp, so it has to check for the manager itself. A
// window without a document is left alone.
void ZupoVaspFillPage(ZupoWindow window) {
  PostToWindow(Posted::VaspFillPage, window, [](ZupoWindowEntry& tab) {
    FramesDocument* document = tab.GetTab().GetCurrentDocument();
    if (document && VaspManager::TryGet()) VaspManager::Get().UseOnDocument(*document);
  });
}

std::vector<ZupoLogin> ZupoVaspGetLogins() {
  return CallVasp(Awaited::VaspGetLogins, [](VaspManager& manager) {
    std::vector<ZupoLogin> logins;
    for (const VaspPageEntry& entry : manager.LogProfile().entries) logins.push_back(ToApi(entry));
    for (const VaspLogin& login : manager.Logins())
      logins.push_back({ZupoLoginKind::Server, login.server, login.user_name});
    return logins;
  });
}

// Numbers from 0 to one less than this count are valid for ZupoVaspGetEntryName and
// ZupoVaspGetEntryUser.
int ZupoVaspGetEntryCount() {
  return CallVasp(Awaited::VaspGetEntryCount, [](VaspManager& manager) {
    return static_cast<int>(manager.LogProfile().entries.size() + manager.Logins().size());
  });
}

std::optional<WideString> ZupoVaspGetEntryName(int number) {
  return CallVasp(Awaited::VaspGetEntryName, [number](VaspManager& manager) -> std::optional<WideString> {
    std::optional<ZupoLogin> login = LoginAt(manager, number);
    if (!login) return std::nullopt;
    WideString name = std::move(login->address);
    // The scheme must go first, or the search for a slash would stop inside the separator. With
    // the separator at position 4, the first 7 characters are removed. What is left is then cut at
    // its first slash, and an empty rest counts as no name.
    if (const size_t scheme_end = name.find(u"://"); scheme_end != WideString::npos) name.erase(0, scheme_end + 3);
    if (const size_t slash = name.find(u'/'); slash != WideString::npos) name.resize(slash);
    if (name.empty()) return std::nullopt;
    return name;
  });
}

// A number out of range and an entry without a user name both give nullopt.
std::optional<WideString> ZupoVaspGetEntryUser(int number) {
  return CallVasp(Awaited::VaspGetEntryUser, [number](VaspManager& manager) -> std::optional<WideString> {
    std::optional<ZupoLogin> login = LoginAt(manager, number);
    if (!login || login->user_name.empty()) return std::nullopt;
    return std::move(login->user_name);
  });
}

// The login is copied for the posted work. A page entry is found by comparing its address and user
// name as ToApi gives them, and only the first match is deleted. Returning straight away also
// means that the list isn't walked further after it has changed.
void ZupoVaspRemoveLogin(const ZupoLogin& login) {
  PostToVasp(Posted::VaspRemoveLogin, [login](VaspManager& manager) {
    if (login.kind == ZupoLoginKind::Server) return IgnoreStatus(manager.DeleteLogin(login.address, login.user_name));
    const auto& entries = manager.LogProfile().entries;
    for (size_t i = 0; i < entries.size(); ++i) {
      const ZupoLogin each = ToApi(entries[i]);
      if (each.address == login.address && each.user_name == login.user_name)
        return IgnoreStatus(manager.DeletePageAt(i));
    }
  });
}

// Waits until the deletion is done but drops the outcome. The work still returns a bool, because
// CallVasp can't take a function that returns nothing.
void ZupoVaspForgetLogin(WideView server, WideView user_name) {
  CallVasp(Awaited::VaspForgetLogin,
           [&](VaspManager& manager) { return IsOk(manager.DeleteLogin(server, user_name)); });
}

std::optional<ZupoCredentials> ZupoVaspFindLogin(WideView server, int index) {
  // Refused before the cast below, which would make a huge index of it.
  if (index < 0) return std::nullopt;
  return CallVasp(Awaited::VaspFindLogin, [&](VaspManager& manager) -> std::optional<ZupoCredentials> {
    const VaspLogin* login = manager.FindLogin(server, static_cast<size_t>(index));
    if (!login) return std::nullopt;
    std::optional<WideString> password = manager.GetLoginPassword(*login);
    // A login whose password can't be fetched is reported like one that doesn't exist, so the
    // caller never gets a user name alone.
    if (!password) return std::nullopt;
    return ZupoCredentials{login->user_name, std::move(*password)};
  });
}

// False means either that storing failed or that no manager is running.
bool ZupoVaspAddLogin(WideView server, WideView user_name, WideView password) {
  return CallVasp(Awaited::VaspAddLogin,
                  [&](VaspManager& manager) { return IsOk(manager.StoreLogin(server, user_name, password)); });
}

}  // namespace torvi
