// The password manager and the certificate stores.
#pragma once

#include <optional>
#include <vector>

#include "embedding/api/types.h"

namespace torvi {

enum class ZupoVaspChoice { Store = 0, StoreForServer = 1, Discard = 2, NeverForPage = 3, NeverForServer = 4 };
/// Answers ZUPO_EVENT_VASP_LOGIN_PROMPT.
void ZupoVaspPromptAnswer(ZupoVaspChoice choice);

// The answers to ZUPO_EVENT_VASP_CHOOSE_LOGIN. After a deletion the question stays open, and later numbers move up.
void ZupoVaspSelectLogin(int index);
void ZupoVaspDeleteListEntry(int index);
void ZupoVaspPromptCancel();

/// Fills in the page's stored login, or asks which of them.
void ZupoVaspFillPage(ZupoWindow window);

enum class ZupoLoginKind { Server = 0, Page = 1 };

struct ZupoLogin {
  ZupoLoginKind kind = ZupoLoginKind::Server;
  WideString address{};  ///< Of the page, or the server's name.
  /// Empty for a page on which nothing is to be stored, and for a form that has no user name.
  WideString user_name{};
};

/// Those of pages first.
std::vector<ZupoLogin> ZupoVaspGetLogins();
void ZupoVaspRemoveLogin(const ZupoLogin& login);
// The same logins by number, those of pages first.
int ZupoVaspGetEntryCount();
/// The host that the login is for: an address loses its scheme and everything from its first "/" on. Nothing for a
/// number out of range and for a login without a name.
std::optional<WideString> ZupoVaspGetEntryName(int number);
/// Nothing for a number out of range and for a login without a user name.
std::optional<WideString> ZupoVaspGetEntryUser(int number);
/// Forgets the server's login of that user name.
void ZupoVaspForgetLogin(WideView server, WideView user_name);

struct ZupoCredentials {
  WideString user_name;
  WideString password;
};

/// The `index`th login of a server.
std::optional<ZupoCredentials> ZupoVaspFindLogin(WideView server, int index = 0);
/// Stores a login of a server, replacing the password of one with that user name. False when nothing was stored,
/// as under master-password protection.
bool ZupoVaspAddLogin(WideView server, WideView user_name, WideView password);

enum class ZupoCertificateList { Personal = 0, Authorities = 1 };

struct ZupoCertificate {
  ZupoCertificateTexts texts;
  bool allow = true;
  bool warn = false;
};

// Changes to an open list take effect when it is closed with `keep`.
bool ZupoCertificateListOpen(ZupoCertificateList list);
void ZupoCertificateListClose(ZupoCertificateList list, bool keep);
int ZupoCertificateListCount(ZupoCertificateList list);
std::optional<ZupoCertificate> ZupoCertificateGetInfo(ZupoCertificateList list, int index);
void ZupoCertificateSetFlags(ZupoCertificateList list, int index, bool warn, bool allow);
void ZupoCertificateDelete(ZupoCertificateList list, int index);
void ZupoCertificateImport(ZupoCertificateList list, WideView path);

}  // namespace torvi
