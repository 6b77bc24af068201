#include "embedding/api/credentials.h"
#include "embedding/core/zupo_instance.h"
#include "forms/vasp/vasp_manager.h"

namespace torvi {
namespace {

/// Runs `work` on the password manager, if it is running.
template <class Function, class Result = std::invoke_result_t<Function, VaspManager&>>
Result CallVasp(Awaited operation, Function work, Result fallback = {}) {
  return CallEngine(
      operation, [&]() -> Result { return VaspManager::TryGet() ? work(VaspManager::Get()) : fallback; }, fallback);
}

template <class Function>
void PostToVasp(Posted operation, Function work) {
  PostToEngine(operation, [work = std::move(work)]() mutable {
    if (VaspManager::TryGet()) work(VaspManager::Get());
  });
}

/// The text of the field that most likely holds the user name: the first typed one, else the first.
WideString UserNameOf(const VaspPageEntry& entry) {
  const VaspField* candidate = nullptr;
  for (const VaspField& field : entry.fields) {
    if (field.is_password || field.value.empty()) continue;
    if (field.typed) return field.value;
    if (!candidate) candidate = &field;
  }
  return candidate ? candidate->value : WideString();
}

}  // namespace

std::vector<ZupoLogin> ZupoVaspGetLogins() {
  return CallVasp(Awaited::VaspGetLogins, [](VaspManager& manager) {
    std::vector<ZupoLogin> logins;
    for (const VaspPageEntry& entry : manager.LogProfile().entries)
      logins.push_back({ZupoLoginKind::Page, entry.page_url, entry.IsNever() ? WideString() : UserNameOf(entry)});
    for (const VaspLogin& login : manager.Logins())
      logins.push_back({ZupoLoginKind::Server, login.server, login.user_name});
    return logins;
  });
}

void ZupoVaspRemoveLogin(const ZupoLogin& login) {
  PostToVasp(Posted::VaspRemoveLogin, [login](VaspManager& manager) {
    if (login.kind == ZupoLoginKind::Server) return IgnoreStatus(manager.DeleteLogin(login.address, login.user_name));
    const auto& entries = manager.LogProfile().entries;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].page_url == login.address) return IgnoreStatus(manager.DeletePageAt(i));
    }
  });
}

void ZupoVaspForgetLogin(WideView server, WideView user_name) {
  PostToVasp(Posted::VaspForgetLogin,
             [server = WideString(server), user_name = WideString(user_name)](VaspManager& manager) {
               IgnoreStatus(manager.DeleteLogin(server, user_name));
             });
}

std::optional<ZupoCredentials> ZupoVaspFindLogin(WideView server, int index) {
  if (index < 0) return std::nullopt;
  return CallVasp(Awaited::VaspFindLogin, [&](VaspManager& manager) -> std::optional<ZupoCredentials> {
    const VaspLogin* login = manager.FindLogin(server, static_cast<size_t>(index));
    if (!login) return std::nullopt;
    std::optional<WideString> password = manager.GetLoginPassword(*login);
    if (!password) return std::nullopt;
    return ZupoCredentials{login->user_name, std::move(*password)};
  });
}

bool ZupoVaspAddLogin(WideView server, WideView user_name, WideView password) {
  return CallVasp(Awaited::VaspAddLogin,
                  [&](VaspManager& manager) { return IsOk(manager.StoreLogin(server, user_name, password)); });
}

}  // namespace torvi
