#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "forms/vasp/vasp_password_record.h"
#include "foundation/containers/flags.h"
#include "foundation/containers/weak.h"
#include "foundation/singleton.h"
#include "foundation/status.h"
#include "platform/geometry.h"

namespace torvi {

class DocumentRendering;
class DocumentTab;
class DocumentView;
class FileObject;
class DocumentParts;
class HtmlElement;

/// What an entry of a page shows in place of a user name.
enum class VaspDisplayKind { UserName, NeverOnServer, NeverOnPage, NoUserName };

/// One captured control of a login form.
struct VaspField {
  WideString name;
  WideString value;  ///< Empty for a password, which is in `password`.
  bool is_password = false;
  bool typed = false;  ///< The user changed it, or it is a select.
  VaspPasswordRecord password;
};

/// What the user chose for an entry, as the store file keeps it; bits of other values are kept as they were read.
enum class VaspEntryFlag : uint32_t { NeverStore = 0x1, AutosubmitAllowed = 0x10, EntireServer = 0x100 };
using VaspEntryFlags = Flags<VaspEntryFlag>;

/// The controls of a form that was submitted on a page, and where they belong.
struct VaspPageEntry {
  std::vector<VaspField> fields;
  WideString page_url;    ///< Without its query.
  WideString top_server;  ///< Empty when it is that of `page_url`.
  WideString action_server;
  WideString submit_name;
  int32_t form_number = 0;
  VaspEntryFlags flags;
  int32_t submit_x = 0;
  int32_t submit_y = 0;
  int32_t submit_detail = 0;
  int32_t submit_extra = 0;

  bool IsNever() const { return flags.Has(VaspEntryFlag::NeverStore); }
  bool IsForEntireServer() const { return flags.Has(VaspEntryFlag::EntireServer); }
  /// The user name that it fills in, or what stands for it. On a document, the user name is a field that fills one
  /// of its text inputs; without one, any field that is not a password.
  WideString GetDisplayName(DocumentParts* document = nullptr) const;
  VaspDisplayKind GetDisplayKind(DocumentParts* document = nullptr) const;
  /// Whether the field may be the user name: not a password, and on a document it fills a text input there.
  bool IsUsernameCandidate(const VaspField& field, DocumentParts* document) const;
  /// The same login of the same form: the same top server, form and user name, as read on the document if given.
  bool Equals(const VaspPageEntry& other, DocumentParts* document = nullptr) const;
  /// Whether it belongs to the document's address.
  bool MatchesDocument(const DocumentRendering& document) const;
  /// The field that fills this control, if any; under another top server than its own, none.
  const VaspField* FindFieldForElement(DocumentParts& document, const HtmlElement& element) const;
  /// The field of that control's name, for an entry of a personal profile, which belongs to no page. Never a
  /// password: those go only to the page that they were typed into.
  const VaspField* FindPersonalField(const HtmlElement& element) const;
};

/// How the user answered the question whether to store a login.
enum class VaspAnswer { Store = 0, StoreForServer = 1, NotNow = 2, NeverForPage = 3, NeverForServer = 4 };

/// How filling in may submit the form.
enum class VaspAutosubmit { Never, AsPreferred, Always };

/// A set of page entries: the log of what was captured, or a personal profile that answers any page.
struct VaspProfile {
  WideString name;
  bool personal = false;
  std::vector<VaspPageEntry> entries;
};

/// A login that belongs to a server rather than to a form. A server that begins with "*" matches the whole server.
struct VaspLogin {
  WideString server;
  WideString user_name;
  VaspPasswordRecord password;
};

/// Hears what the password manager stores and forgets.
class VaspListener {
 public:
  virtual ~VaspListener() = default;
  virtual void OnLoginAdded(size_t /*index*/) {}
  virtual void OnLoginRemoved(size_t /*index*/) {}
  virtual void OnPageAdded(size_t /*index*/) {}
  virtual void OnPageRemoved(size_t /*index*/) {}
  /// A password was not stored because master-password protection is on and the master password was not given.
  virtual void OnStoreRefused() {}
  /// Asks whether to store what was submitted on that page; false when nobody asks.
  virtual bool OnStoreQuery(WideView /*page_url*/) { return false; }
  /// Asks which of these logins to fill in; false when nobody asks.
  virtual bool OnChooseLogin(const std::vector<WideString>& /*display_names*/) { return false; }
};

/// The password manager. It keeps logins for servers and login forms of pages, in one file in which every text is
/// encrypted; passwords are encrypted a second time. Every change is saved at once.
class VaspManager : public Singleton<VaspManager> {
 public:
  /// Reads the store named by the preferences, with the key of this data folder.
  VaspManager();
  /// With a store file and key of the caller's own.
  VaspManager(WideView store_path, NarrowString default_key);
  ~VaspManager();

  /// Whether the store holds a login for the document.
  bool HasData(DocumentParts& document);
  /// Fills the document's form from the stored login, or offers the user names when several match.
  void UseOnDocument(DocumentParts& document) { UseOnDocument(document, VaspAutosubmit::AsPreferred); }
  void UseOnDocument(DocumentParts& document, VaspAutosubmit autosubmit);
  /// Fills in a page that has just loaded, where the preferences allow it. Never submits.
  void PrefillDocument(DocumentParts& document);

  /// Captures the login that a form is about to submit, before its submit event, and stores it or asks whether to.
  void OnFormSubmit(DocumentParts& document, HtmlElement& form, HtmlElement* submitter, Point offset);
  /// Answers the oldest question whether to store a login.
  void AnswerStoreQuery(VaspAnswer answer);
  /// Answers the oldest choice among logins: fills in the chosen one.
  void ChooseLogin(size_t index);
  /// Forgets the login at that place of the oldest choice; the choice stays open, with the later ones moved up.
  void DeleteChosenLogin(size_t index);
  void CancelChoice();

  // Logins of servers.

  /// The `n`th login of the server.
  const VaspLogin* FindLogin(WideView server, size_t n) const;
  std::optional<WideString> GetLoginPassword(const VaspLogin& login);
  /// Replaces the password of the server's login of that user name, or adds one. Nothing is stored, and
  /// STATUS_ACCESS_DENIED returned, while master-password protection is on.
  Status StoreLogin(WideView server, WideView user_name, WideView password);
  Status DeleteLogin(WideView server, WideView user_name);
  Status DeleteLoginAt(size_t index);
  const std::vector<VaspLogin>& Logins() const { return logins_; }

  // Entries of pages.

  const VaspProfile& LogProfile() const { return log_profile_; }
  const std::vector<std::unique_ptr<VaspProfile>>& Profiles() const { return profiles_; }
  /// Adds a personal profile, named as a new one is, and returns its index.
  size_t AddProfile();
  /// Gives a personal profile the entry that it fills into any page, and saves.
  Status SetProfileEntry(size_t profile, VaspPageEntry entry);
  /// The personal profile that fills pages for which no login is stored.
  Status SetCurrentProfile(size_t profile);
  int32_t GetCurrentProfile() const { return current_profile_; }
  /// Stores an entry. Its password fields take the texts of `passwords` in order, where they are given, and are
  /// otherwise brought under the working key. A never entry keeps no fields.
  Status StoreEntry(VaspPageEntry entry, std::vector<WideString> passwords = {});
  Status DeletePageAt(size_t index);
  /// Forgets all pages and logins; without `all`, the logins of the browser's own pages stay.
  Status ClearAll(bool all);
  /// The plain password of a field of a stored entry.
  std::optional<WideString> GetFieldPassword(const VaspField& field);

  /// Whether storing and filling in are on.
  bool IsEnabled() const { return enabled_; }
  bool UsesMasterPassword() const { return uses_master_password_; }

  void AddListener(VaspListener& listener) { listeners_.push_back(&listener); }
  void RemoveListener(VaspListener& listener) { std::erase(listeners_, &listener); }

  /// Rewrites the store file. The old file stays when anything fails.
  Status Save();
  /// Reads the store file; a missing, unreadable or damaged file gives an empty store, and a file that holds data that
  /// could not be read is moved aside first so that the next save does not destroy it.
  Status Load();

 private:
  void UseDefaults();
  /// Brings the protection mode in line with its preference, moving every password under the new key; false when
  /// it cannot change, as the master password was not given.
  bool SyncMasterPasswordMode();
  /// Every stored password, in the order of the store file.
  std::vector<VaspPasswordRecord*> PasswordRecords();
  void RefuseStore();
  void Notify(void (VaspListener::*event)(size_t), size_t index);
  void SetAsideUnreadable(FileObject& file);

  struct StoreQuery {
    Weak<DocumentTab> window;
    VaspPageEntry entry;
  };
  struct ChoiceRequest {
    DocumentParts* document;
    /// The document's own view, which lets go when the document goes.
    Weak<const DocumentView> view;
    std::vector<size_t> entries;  ///< In the log profile.
  };

  /// Reads the form's controls into an entry; passwords are encrypted at once.
  VaspPageEntry Capture(DocumentParts& document, HtmlElement& form, HtmlElement* submitter, Point offset);
  /// Fills in the controls of the document that the entry has fields for; the number filled in.
  int FillControls(DocumentParts& document, const VaspPageEntry& entry);
  void Fill(DocumentParts& document, const VaspPageEntry& entry, VaspAutosubmit autosubmit);
  std::vector<size_t> FindCandidates(DocumentParts& document);
  /// The entry of the current personal profile, or null.
  const VaspPageEntry* PersonalEntry() const;
  /// Fills the first document of the frame tree that has controls of the entry's names. Never submits.
  void FillFromPersonalProfile(DocumentParts& top, const VaspPageEntry& entry);
  /// A page entry has gone: choices no longer offer it, and later ones move up.
  void ForgetPageIndex(size_t index);

  WideString store_path_;
  VaspKeys keys_;
  std::vector<std::unique_ptr<VaspProfile>> profiles_;
  VaspProfile log_profile_;
  std::vector<VaspLogin> logins_;
  int32_t current_profile_ = 0;
  std::vector<VaspListener*> listeners_;
  bool enabled_ = true;
  bool uses_master_password_ = false;
  /// Off while a store file that could not be read is still in the way.
  bool save_allowed_ = true;
  std::vector<StoreQuery> store_queries_;
  std::vector<ChoiceRequest> choice_requests_;
};

/// The key text of the data folder, made at random the first time and kept where only the user can read it. Empty
/// when it can be neither read nor made.
NarrowString VaspDataFolderKey(WideView key_path);
/// Keeps the text up to the server: the scheme, its two slashes and the host.
WideString VaspCutUrlToServer(WideView url);
/// Whether two login servers are the same; one that begins with "*" stands for its whole server.
bool VaspServerPatternsEqual(WideView first, WideView second);

}  // namespace torvi
