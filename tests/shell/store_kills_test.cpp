// The browser is killed at random moments while its user keeps changing every store: each time it starts again on
// the same device, it must find in its preferences, cookies, bookmarks, saved pages, history, visited links, logins,
// cache index, download records, authorities and accepted site certificates at least all that it had said was saved,
// whole; and no store may be left unreadable.
//
// The browser runs in a child process, a second run of this program, and reports on a pipe:
//   loaded STORE STATE   what a store held when it started
//   ready                every store has been reported
//   saving STORE STATE   what the store will hold once the next save has returned; the change starts now
//   writing STORE        the save is about to be called
//   saved STORE          it has returned, and succeeded
//   refused STORE        it has returned a failure, as it must on a full disk
//   filled               every store has tried to save to a full disk
// A state is "key=value" items joined by ';', in the order of their keys. After a kill, every store must hold what it
// held at its last "saved", or what the save under way would have given it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "browsing/stores/global_history.h"
#include "embedding/api/core.h"
#include "embedding/api/credentials.h"
#include "embedding/api/network.h"
#include "embedding/api/settings.h"
#include "embedding/api/stores.h"
#include "forms/vasp/vasp_manager.h"
#include "foundation/files/low_level_file.h"
#include "foundation/time/clock.h"
#include "platform/files/device.h"
#include "platform/services/device_clock.h"
#include "prefs/prefs_manager.h"
#include "running_browser.h"
#include "security/certificates/authority_store.h"
#include "security/certificates/certificate_manager_context.h"
#include "security/stores/security_options.h"
#include "shell/files/paths.h"
#include "shell/main_window/main_window.h"
#include "shell/page/page_view.h"
#include "shell/panels/transfer_list.h"
#include "shell/panels/transfers_window.h"
#include "support/engine/loopback_server.h"
#include "support/temporary_device.h"
#include "support/test_authority.h"
#include "url/storage/url_cache.h"
#include "url/url_api.h"
#include "url/url_manager.h"

extern char** environ;

namespace torvi {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using State = std::map<std::string, std::string>;
using platform::VirtualKey;

constexpr int kReportDescriptor = 3;
constexpr char kProfileVariable[] = "TORVI_KILLS_PROFILE";
constexpr char kPortVariable[] = "TORVI_KILLS_PORT";
constexpr char kRoundVariable[] = "TORVI_KILLS_ROUND";
constexpr char kSeedVariable[] = "TORVI_KILL_SEED";
constexpr char kFullDiskVariable[] = "TORVI_KILLS_FULL_DISK";
/// The visited links cannot be listed, so the parent names every address that a child may have visited.
constexpr char kVisitedVariable[] = "TORVI_KILLS_VISITED";
/// The folder of the authorities' certificate files, which the parent makes.
constexpr char kCertificatesVariable[] = "TORVI_KILLS_CERTIFICATES";
constexpr char kChildTest[] = "BrowserUnderKills.DISABLED_ChangesEveryStoreUntilKilled";
const std::vector<std::string> kStores = {"prefs",  "cookies", "bookmarks", "saved",       "history",    "visited",
                                          "logins", "cache",   "downloads", "authorities", "acceptances"};
/// The authorities that the user imports, by common name; each has a file "NAME.pem" in the certificates' folder.
const std::vector<std::string> kAuthorities = {"KC1", "KC2", "KC3", "KC4"};
/// The server whose certificates the user accepts, on some ports.
constexpr char kAcceptedServer[] = "accepted.test";
constexpr ZupoHotlist kBookmarks = ZupoHotlist::Bookmarks;
/// The tree of saved pages, which changes as the bookmarks do.
ZupoHotlist ListOf(const std::string& store) { return store == "saved" ? ZupoHotlist::SavedPages : kBookmarks; }
/// How often the browser saves its cookies and its disk cache's index, and a little more.
constexpr int64_t kHousekeepingMs = 61'000;

std::string Encode(const State& state) {
  std::string text;
  for (const auto& [key, value] : state) text += (text.empty() ? "" : ";") + key + "=" + value;
  return text;
}

State Decode(std::string_view text) {
  State state;
  while (!text.empty()) {
    const std::string_view item = text.substr(0, text.find(';'));
    text.remove_prefix(std::min(item.size() + 1, text.size()));
    const size_t equals = item.find('=');
    state[std::string(item.substr(0, equals))] = equals == item.npos ? "" : std::string(item.substr(equals + 1));
  }
  return state;
}

/// The query's pairs, as the cookie page of the server takes them.
std::vector<std::pair<std::string, std::string>> QueryPairs(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (!query.empty()) {
    const std::string_view pair = query.substr(0, query.find('&'));
    query.remove_prefix(std::min(pair.size() + 1, query.size()));
    const size_t equals = pair.find('=');
    if (equals != pair.npos) pairs.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
  }
  return pairs;
}

// The pages. Every title says what the page did, so that the user can wait for it.
constexpr char kHtml[] = "Content-Type: text/html\r\n";
constexpr char kInputStyle[] = "style='display: block; width: 300px; height: 50px; margin-bottom: 20px'";
constexpr Point kPasswordField = {100, 95};

void ServePage(const LoopbackServer::Exchange& exchange) {
  const std::string path = exchange.Path();
  const size_t mark = path.find('?');
  const std::string name = path.substr(0, mark);
  if (name.starts_with("/c/")) {
    // Sets the cookies of the query; an empty value deletes one.
    std::string headers = kHtml;
    for (const auto& [cookie, value] : QueryPairs(mark == path.npos ? "" : path.substr(mark + 1)))
      headers += "Set-Cookie: " + cookie + "=" + value + (value.empty() ? "; Max-Age=0" : "; Max-Age=31536000") +
                 "; Path=/\r\n";
    return exchange.Respond("<title>" + name.substr(3) + "</title>", headers);
  }
  if (name.starts_with("/d/"))
    return exchange.Respond(std::string(2000, 'd') + name,
                            "Content-Type: application/octet-stream\r\nContent-Disposition: attachment\r\n");
  if (name.starts_with("/h/") || name.starts_with("/v/") || name.starts_with("/k/"))
    return exchange.Respond("<title>" + name.substr(3) + "</title><p>A page to remember",
                            std::string(kHtml) + "Cache-Control: max-age=3600\r\n");
  if (name == "/login")
    return exchange.Respond(
        std::string("<meta name=viewport content='width=device-width'><title>Login</title>") +
            "<body style='margin: 0'><form action=/session method=post><input name=user value=kim " + kInputStyle +
            "><input name=pass type=password " + kInputStyle + "><input type=submit name=go value=Go " + kInputStyle +
            "></form>",
        kHtml);
  if (name == "/session") {
    std::string title = "Welcome";
    for (const auto& [field, value] : QueryPairs(exchange.body))
      if (field != "go") title += " " + value;
    return exchange.Respond("<title>" + title + "</title>", kHtml);
  }
  exchange.Respond("<title>Nothing</title>", kHtml, "404 Not Found");
}

// The child: the browser and its user.

/// Changes whenever a save puts a new file in the old one's place, even one that takes the old one's inode again;
/// the inode is 0 while there is none. Moving the old file aside does not change it: a rename sets the moved file's
/// change time while its old name may still lead to it for a moment, so the change time would tell of a new file that
/// is not there yet. The times of birth and of the last write stay with the file when it is renamed.
struct FileIdentity {
  explicit FileIdentity(const std::string& host_path) {
    struct statx info {};
    if (statx(AT_FDCWD, host_path.c_str(), 0, STATX_INO | STATX_MTIME | STATX_BTIME, &info) != 0) return;
    inode = info.stx_ino;
    const auto nanoseconds = [](const statx_timestamp& time) { return time.tv_sec * 1'000'000'000LL + time.tv_nsec; };
    written_ns = nanoseconds(info.stx_mtime);
    if (info.stx_mask & STATX_BTIME) born_ns = nanoseconds(info.stx_btime);
  }
  bool operator==(const FileIdentity&) const = default;

  uint64_t inode = 0;
  int64_t written_ns = 0;
  /// 0 where the file system keeps no time of birth.
  int64_t born_ns = 0;
};

/// Tells of changes to the entries of a folder: a file made, written and closed, or moved in.
class FolderWatch {
 public:
  explicit FolderWatch(const std::string& folder) : watch_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    inotify_add_watch(watch_, folder.c_str(), IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO);
  }
  FolderWatch(const FolderWatch&) = delete;
  ~FolderWatch() { close(watch_); }

  /// Waits for the next changes, and takes them all; false when none has come by `deadline`.
  bool WaitForChange(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd ready{watch_, POLLIN, 0};
    if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) return false;
    alignas(inotify_event) char events[4096];
    while (read(watch_, events, sizeof events) > 0) {
    }
    return true;
  }

 private:
  int watch_;
};

std::string CertificatePath(const std::string& name) {
  const char* folder = std::getenv(kCertificatesVariable);
  return std::string(folder ? folder : "") + "/" + name + ".pem";
}

TransferList& Transfers() { return MainWindow::Get().GetTransfers(); }

void Report(const std::string& line) {
  const std::string text = line + "\n";
  if (write(kReportDescriptor, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(3);
}

/// The host's clock, which can be moved ahead as when the device has slept, so that the browser's own saves come due
/// without waiting for them.
class JumpingClock final : public platform::Clock {
 public:
  int64_t TickMs() const override { return platform::Clock::TickMs() + ahead_ms_; }
  int64_t WallMs() const override { return platform::Clock::WallMs() + ahead_ms_; }
  void Jump(int64_t milliseconds) { ahead_ms_ += milliseconds; }

 private:
  std::atomic<int64_t> ahead_ms_ = 0;
};

/// The user, who changes one store at each step and says what the store holds once it is saved.
class StoreWorkload {
 public:
  StoreWorkload(DeviceRobot& robot, JumpingClock& clock, uint16_t port, int round, uint32_t seed)
      : robot_(robot),
        clock_(clock),
        server_("http://127.0.0.1:" + std::to_string(port)),
        login_server_("127.0.0.1:" + std::to_string(port)),
        round_(round),
        random_(seed) {}

  /// Reports what every store holds, and takes it as the starting point.
  void ReportLoaded() {
    for (const std::string& store : kStores) {
      model_[store] = Read(store);
      Report("loaded " + store + " " + Encode(model_[store]));
    }
    Report("ready");
  }

  void Step() {
    ++step_;
    switch (std::uniform_int_distribution(0, 10)(random_)) {
      case 0: return ChangePreferences();
      case 1: return ChangeCookies();
      case 2: return ChangeHotlist("bookmarks");
      case 3: return ChangeHotlist("saved");
      case 4: return VisitOrClearHistory();
      case 5: return VisitOrClearLinks();
      case 6: return CacheOrClearPage();
      case 7: return DownloadOrRemoveFile();
      case 8: return ChangeAuthorities();
      case 9: return AcceptCertificate();
      default: return ChangeLogin(Pick(2) == 0);
    }
  }

  /// From now on no file can grow: every save must fail, and leave the file as it was.
  void FillDisk() {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit none{0, 0};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    disk_full_ = true;
  }

  /// Changes every store once.
  void ChangeEach() {
    ChangePreferences();
    ChangeCookies();
    ChangeHotlist("bookmarks");
    ChangeHotlist("saved");
    VisitOrClearHistory();
    VisitOrClearLinks();
    ChangeLogin(/*through_page=*/false);
    CacheOrClearPage();
    DownloadOrRemoveFile();
    ChangeAuthorities();
    AcceptCertificate();
  }

 private:
  std::string Sequence() const { return std::to_string(round_ * 1000 + step_); }
  int Pick(int count) { return std::uniform_int_distribution(0, count - 1)(random_); }

  State Read(const std::string& store) {
    State state;
    if (store == "prefs") {
      robot_.Do([&] {
        state["prefix"] = ToUtf8(ZupoGetStringSetting(ZupoStringSetting::HostNamePrefix));
        state["postfix"] = ToUtf8(ZupoGetStringSetting(ZupoStringSetting::HostNamePostfix));
      });
    } else if (store == "cookies") {
      robot_.Do([&] {
        for (const ZupoCookie& cookie : ZupoCookieListGet()) state[cookie.name] = cookie.value;
      });
    } else if (store == "bookmarks" || store == "saved") {
      const ZupoHotlist list = ListOf(store);
      robot_.Do([&] {
        for (const ZupoNodeId id : ZupoHotlistWalk(list)) {
          const std::optional<ZupoNode> node = ZupoHotlistGetNode(list, id);
          if (!node || id == ZupoHotlistGetRoot(list)) continue;
          state[ToUtf8(node->title)] =
              ToUtf8(ZupoHotlistGetFolderPath(list, node->parent)) + "|" + ToUtf8(node->address);
        }
      });
    } else if (store == "visited") {
      const char* names = std::getenv(kVisitedVariable);
      EXPECT_TRUE(ZupoRunOnCoreThreadSync([&] {
        for (const auto& [address, unused] : Decode(names ? names : ""))
          if (UrlApi::GetUrlNarrow(address).IsVisited()) state[address] = "1";
      }));
    } else if (store == "cache") {
      EXPECT_TRUE(ZupoRunOnCoreThreadSync([&] {
        for (const Url& url : UrlManager::Get().Cache().Urls())
          if (url.Name().starts_with(server_ + "/k/")) state[url.Name()] = url.IsLoaded() ? "1" : "unloaded";
      }));
    } else if (store == "downloads") {
      robot_.Do([&] {
        for (const auto& record : MainWindow::Get().GetTransfers().Records())
          if (ToUtf8(record->GetTarget().address).starts_with(server_ + "/d/"))
            state[ToUtf8(record->GetTarget().address)] = ToUtf8(record->GetTarget().target_path);
      });
    } else if (store == "authorities") {
      EXPECT_TRUE(ZupoRunOnCoreThreadSync([&] {
        const auto list = CertificateManagerContext::Open(CertificateManagerContext::Store::Authorities);
        if (!list) return;
        for (int i = 0; i < list->GetCount(); ++i) {
          const std::optional<CertificateManagerContext::Item> item = list->GetItem(i);
          if (item && ToUtf8(item->summary.short_name).starts_with("KC"))
            state[ToUtf8(item->summary.short_name)] =
                std::string(item->warn ? "warn" : "") + (item->allow ? "" : "deny");
        }
      }));
    } else if (store == "acceptances") {
      EXPECT_TRUE(ZupoRunOnCoreThreadSync([&] {
        for (const SslCertificateEntry& entry : SecurityOptions::Get().Store(CertificateCategory::Trusted).Entries())
          if (entry.server == kAcceptedServer)
            state[entry.server + ":" + std::to_string(entry.port)] = ToUtf8(entry.name);
      }));
    } else if (store == "history") {
      robot_.Do([&] {
        for (int i = 0; i < ZupoHistoryGetCount(); ++i) {
          const std::optional<ZupoHistoryEntry> entry = ZupoHistoryGetItem(i);
          if (entry && ToUtf8(entry->address).starts_with(server_ + "/h/"))
            state[ToUtf8(entry->address)] = ToUtf8(entry->title);
        }
      });
    } else {
      EXPECT_TRUE(ZupoRunOnCoreThreadSync([&] {
        VaspManager& manager = VaspManager::Get();
        for (const VaspPageEntry& entry : manager.LogProfile().entries) {
          std::string user;
          std::string password;
          for (const VaspField& field : entry.fields) {
            if (field.is_password)
              password = ToUtf8(manager.GetFieldPassword(field).value_or(u"(unreadable)"));
            else if (field.name == u"user")
              user = ToUtf8(field.value);
          }
          state["page:" + user] = password;
        }
        for (const VaspLogin& login : manager.Logins())
          state["server:" + ToUtf8(login.user_name)] =
              ToUtf8(manager.GetLoginPassword(login).value_or(u"(unreadable)"));
      }));
    }
    return state;
  }

  /// Says what the store is to hold, before anything of the change has begun.
  void Announce(const std::string& store, const State& next) {
    model_[store] = next;
    Report("saving " + store + " " + Encode(next));
  }

  void Finish(const std::string& store, bool saved) {
    if (disk_full_ && !saved) return Report("refused " + store);
    ASSERT_TRUE(saved) << store;
    Report("saved " + store);
  }

  /// Lets the time pass after which the browser saves the store by itself, and waits until the store's file has been
  /// replaced.
  void AwaitOwnSave(const std::string& store, WideView file_name, int64_t delay_ms) {
    const std::string path = HostPathOf(ResolvePath(file_name, Folder::Home));
    const auto identity = [&path] { return FileIdentity(path); };
    FolderWatch watch(std::filesystem::path(path).parent_path().string());
    const FileIdentity before = identity();
    Report("writing " + store);
    clock_.Jump(delay_ms);
    ZupoRunOnCoreThread([] {});  // the engine sleeps until its next timer was due before the jump
    const auto give_up = Clock::now() + 20s;
    // A store may move its file aside before its new one takes the name.
    const auto replaced = [&] { return identity() != before && identity().inode != 0; };
    // Asked at each change of the folder: a later save may move the new file aside again.
    bool saved = replaced();
    while (!saved && watch.WaitForChange(give_up)) saved = replaced();
    Finish(store, saved);
  }

  void Load(const std::string& path, const std::string& title) {
    robot_.Do([&] { MainWindow::Get().OpenUrl(FromUtf8(server_ + path)); });
    ASSERT_TRUE(robot_.WaitUntil([&] { return MainWindow::Get().CurrentTab().GetTitle() == FromUtf8(title); })) << path;
  }

  /// Runs `save` on the engine's thread, as the browser's own saves run; it raises when the save fails.
  void SaveOnEngine(const std::string& store, const std::function<void()>& save, bool report_writing = true) {
    bool saved = false;
    robot_.Do([&] {
      saved = ZupoRunOnCoreThreadSync([&] {
        if (report_writing) Report("writing " + store);
        save();
      });
    });
    Finish(store, saved);
  }

  void ChangePreferences() {
    const State next = {{"prefix", "p" + Sequence() + "."}, {"postfix", ".s" + Sequence()}};
    Announce("prefs", next);
    robot_.Do([&] {
      ZupoSetStringSetting(ZupoStringSetting::HostNamePrefix, FromUtf8(next.at("prefix")));
      ZupoSetStringSetting(ZupoStringSetting::HostNamePostfix, FromUtf8(next.at("postfix")));
      // Calls to the engine run in turn, so this comes just before the commit.
      ZupoRunOnCoreThread([] { Report("writing prefs"); });
      ZupoCommitSettings();
    });
    // Once the settings have been committed, nothing is left for a second commit to write.
    SaveOnEngine(
        "prefs", [] { RaiseIfError(PrefsManager::Get().Commit()); }, /*report_writing=*/false);
  }

  /// A page sets some cookies, changes others and deletes one; a minute later the browser's housekeeping saves them.
  void ChangeCookies() {
    State next = model_["cookies"];
    // A long value, which must come back whole.
    const std::string whole = "w" + Sequence() + std::string(300, 'x') + Sequence();
    std::string query = "counter=" + Sequence() + "&whole=" + whole;
    next["counter"] = Sequence();
    next["whole"] = whole;
    const std::string added = "k" + std::to_string(Pick(6));
    next[added] = Sequence();
    query += "&" + added + "=" + Sequence();
    if (const std::string gone = "k" + std::to_string(Pick(6)); gone != added && Pick(3) == 0) {
      next.erase(gone);
      query += "&" + gone + "=";
    }
    Announce("cookies", next);
    Load("/c/C" + Sequence() + "?" + query, "C" + Sequence());
    if (disk_full_) return SaveOnEngine("cookies", [] { RaiseIfError(UrlApi::SaveCookies()); });
    AwaitOwnSave("cookies", u"cookies4.dat", kHousekeepingMs);
  }

  /// Adds an entry or a folder, moves one to another folder, or deletes one, as the bookmark and saved-page managers
  /// do.
  void ChangeHotlist(const std::string& store) {
    const ZupoHotlist list = ListOf(store);
    State next = model_[store];
    std::vector<std::string> entries;
    for (const auto& [title, place] : next)
      if (!place.ends_with("|")) entries.push_back(title);
    const std::vector<std::string> folders = {"F1", "F2"};
    const std::string folder = folders[Pick(2)];
    std::function<bool()> change;
    if (!next.contains(folder)) {
      next[folder] = "/|";
      change = [folder, list] { return ZupoHotlistAdd(list, 0, {.title = FromUtf8(folder), .is_folder = true}) != 0; };
    } else if (entries.size() < 4 || (entries.size() < 12 && Pick(2) == 0)) {
      const std::string title = "B" + Sequence();
      const std::string address = server_ + "/h/" + title;
      const std::string parent = Pick(2) == 0 ? "/" : folder;
      next[title] = parent + "|" + address;
      change = [=] {
        const ZupoNodeId into = parent == "/" ? 0 : ZupoHotlistFindByTitle(list, FromUtf8(parent));
        return ZupoHotlistAdd(list, into, {.title = FromUtf8(title), .address = FromUtf8(address)}) != 0;
      };
    } else if (Pick(2) == 0) {
      const std::string title = entries[Pick(static_cast<int>(entries.size()))];
      const std::string address = next[title].substr(next[title].find('|') + 1);
      const std::string parent = next[title].starts_with("/|") ? folder : "/";
      next[title] = parent + "|" + address;
      change = [=] {
        const ZupoNodeId into =
            parent == "/" ? ZupoHotlistGetRoot(list) : ZupoHotlistFindByTitle(list, FromUtf8(parent));
        return ZupoHotlistMove(list, ZupoHotlistFindByTitle(list, FromUtf8(title)), into);
      };
    } else {
      const std::string title = entries[Pick(static_cast<int>(entries.size()))];
      next.erase(title);
      change = [=] { return ZupoHotlistDelete(list, ZupoHotlistFindByTitle(list, FromUtf8(title))); };
    }
    Announce(store, next);
    bool changed = false;
    bool saved = false;
    robot_.Do([&] {
      changed = change();
      Report("writing " + store);
      saved = ZupoHotlistSave(list);
    });
    ASSERT_TRUE(changed);
    Finish(store, saved);
  }

  /// Visits a new page, which the history saves a little later; now and then, when the history grows long, clears it
  /// as the history panel does.
  void VisitOrClearHistory() {
    int count = 0;
    robot_.Do([&] { count = ZupoHistoryGetCount(); });
    // An empty history would fit on a full disk.
    if (count >= 30 && !disk_full_) {
      Announce("history", {});
      bool cleared = false;
      robot_.Do([&] {
        Report("writing history");
        cleared = ZupoHistoryClear();
      });
      Finish("history", cleared);
      return;
    }
    State next = model_["history"];
    const std::string title = "H" + Sequence();
    next[server_ + "/h/" + title] = title;
    Announce("history", next);
    Load("/h/" + title, title);
    if (disk_full_) return SaveOnEngine("history", [] { RaiseIfError(GlobalHistory::Get().Save()); });
    AwaitOwnSave("history", u"global.dat", GlobalHistory::kSaveDelayMs);
  }

  /// Visits a new address, which the visited links remember from the load on; now and then, when they grow many, clears
  /// them as clearing the private data does.
  void VisitOrClearLinks() {
    State next = model_["visited"];
    const auto save = [] { RaiseIfError(UrlManager::Get().Visited().SaveIfChanged()); };
    if (next.size() >= 20 && !disk_full_) {
      Announce("visited", {});
      return SaveOnEngine("visited", [] { RaiseIfError(UrlManager::Get().Visited().Clear()); });
    }
    const std::string title = "V" + Sequence();
    next[server_ + "/v/" + title] = "1";
    Announce("visited", next);
    Load("/v/" + title, title);
    SaveOnEngine("visited", save);
  }

  /// Visits a new page that may be kept, and writes the cache's index as the browser's housekeeping does; now and then
  /// empties the cache as clearing the private data does.
  void CacheOrClearPage() {
    State next = model_["cache"];
    const std::string index = HostPathOf(ResolvePath(u"dcache4.url", Folder::Cache));
    if (next.size() >= 8 && !disk_full_) {
      Announce("cache", {});
      return SaveOnEngine("cache", [] {
        UrlCache& cache = UrlManager::Get().Cache();
        cache.Clear();
        RaiseIfError(cache.WriteIndexIfChanged());
      });
    }
    const std::string title = "K" + Sequence();
    const std::string address = server_ + "/k/" + title;
    next[address] = "1";
    Announce("cache", next);
    Load("/k/" + title, title);
    bool loaded = false;
    for (const auto give_up = Clock::now() + 20s; !loaded && Clock::now() < give_up;)
      ASSERT_TRUE(ZupoRunOnCoreThreadSync([&] { loaded = UrlApi::GetUrlNarrow(address).IsLoaded(); }));
    ASSERT_TRUE(loaded) << address;
    // On a full disk the page stays in memory alone, and the index has nothing new to say.
    const FileIdentity before(index);
    bool written = false;
    robot_.Do([&] {
      written = ZupoRunOnCoreThreadSync([] {
        Report("writing cache");
        UrlCache& cache = UrlManager::Get().Cache();
        cache.CheckSize();
        RaiseIfError(cache.WriteIndexIfChanged());
      });
    });
    Finish("cache", written && FileIdentity(index) != before);
  }

  /// Downloads a new file, as the download dialog's Save does, or removes a download from the list as the transfers
  /// window does.
  void DownloadOrRemoveFile() {
    State next = model_["downloads"];
    const std::string records = platform::ToHostPath(ToUtf8(CombinePath(kProgramDataFolder, u"downloads.txt")));
    const FileIdentity before(records);
    if (!next.empty() && (next.size() >= 6 || Pick(3) == 0)) {
      auto gone = next.begin();
      std::advance(gone, Pick(static_cast<int>(next.size())));
      const WideString address = FromUtf8(gone->first);
      next.erase(gone);
      Announce("downloads", next);
      bool removed = false;
      robot_.Do([&] {
        TransferRecord* record = Transfers().FindByAddress(address);
        if (!record) return;
        Report("writing downloads");
        Transfers().Remove(*record);
        removed = true;
      });
      ASSERT_TRUE(removed) << ToUtf8(address);
      return Finish("downloads", FileIdentity(records) != before);
    }
    const std::string title = "D" + Sequence();
    const std::string address = server_ + "/d/" + title;
    const std::string target = "\\My Documents\\" + title + ".bin";
    next[address] = target;
    Announce("downloads", next);
    robot_.Do([&] {
      Report("writing downloads");
      Transfers().Start(
          {.address = FromUtf8(address), .target_path = FromUtf8(target), .content_type = u"application/octet-stream"},
          MainWindow::Get().CurrentApiWindow());
    });
    // The record is kept when the download starts, and again when it ends.
    std::optional<TransferState> ended;
    EXPECT_TRUE(robot_.WaitUntil([&] {
      const TransferRecord* record = Transfers().FindByAddress(FromUtf8(address));
      if (record && (record->State() == TransferState::Done || record->State() == TransferState::Failed))
        ended = record->State();
      return ended.has_value();
    })) << address;
    robot_.Do([] {
      if (TransfersWindow* window = Transfers().Window()) window->Close(kCommandClose);
    });
    Finish("downloads", ended == TransferState::Done && FileIdentity(records) != before);
  }

  /// Imports an authority, deletes one, or changes whether the user is warned about the sites that it certifies and
  /// whether they are refused, as the certificate manager does.
  void ChangeAuthorities() {
    State next = model_["authorities"];
    std::vector<std::string> absent;
    for (const std::string& name : kAuthorities)
      if (!next.contains(name)) absent.push_back(name);
    std::function<void(CertificateManagerContext&)> change;
    if (!absent.empty() && (next.empty() || Pick(2) == 0)) {
      const std::string name = absent[Pick(static_cast<int>(absent.size()))];
      next[name] = "";
      change = [path = CertificatePath(name)](CertificateManagerContext& list) {
        RaiseIfError(list.Import(FromUtf8(path)));
      };
    } else {
      auto chosen = next.begin();
      std::advance(chosen, Pick(static_cast<int>(next.size())));
      const std::string name = chosen->first;
      const auto index_of = [name](const CertificateManagerContext& list) {
        for (int i = 0; i < list.GetCount(); ++i)
          if (ToUtf8(list.GetItem(i)->summary.short_name) == name) return i;
        RaiseError(STATUS_NOT_FOUND);
      };
      if (Pick(3) == 0) {
        next.erase(chosen);
        change = [index_of](CertificateManagerContext& list) {
          if (!list.Delete(index_of(list))) RaiseError(STATUS_ERROR);
        };
      } else {
        // Some other of the four answers.
        const std::vector<std::string> answers = {"", "warn", "deny", "warndeny"};
        const auto current = std::ranges::find(answers, chosen->second) - answers.begin();
        const size_t answer = (static_cast<size_t>(current) + 1 + static_cast<size_t>(Pick(3))) % answers.size();
        chosen->second = answers[answer];
        change = [index_of, answer](CertificateManagerContext& list) {
          list.SetFlags(index_of(list), /*warn=*/answer % 2 == 1, /*allow=*/answer < 2);
        };
      }
    }
    Announce("authorities", next);
    SaveOnEngine("authorities", [change] {
      const auto list = CertificateManagerContext::Open(CertificateManagerContext::Store::Authorities);
      if (!list) RaiseError(STATUS_ERROR);
      change(*list);
      RaiseIfError(list->Commit());
    });
  }

  /// Accepts an authority's certificate for a port of a server, as the warning about a certificate that is not trusted
  /// lets the user do; it takes the place of the port's earlier acceptance.
  void AcceptCertificate() {
    State next = model_["acceptances"];
    const uint16_t port = static_cast<uint16_t>(4430 + Pick(3));
    const std::string place = std::string(kAcceptedServer) + ":" + std::to_string(port);
    std::string name = kAuthorities[Pick(static_cast<int>(kAuthorities.size()))];
    if (next[place] == place + " " + name) name = name == kAuthorities[0] ? kAuthorities[1] : kAuthorities[0];
    next[place] = place + " " + name;
    Announce("acceptances", next);
    SaveOnEngine("acceptances", [port, path = CertificatePath(name)] {
      const std::vector<ByteVector> certificates = ReadCertificatesFromFile(path);
      if (certificates.empty()) RaiseError(STATUS_NOT_FOUND);
      RaiseIfError(SecurityOptions::Get().RememberAcceptance(certificates.front(), kAcceptedServer, port,
                                                             /*validity_problem=*/false, CurrentTimeSeconds()));
    });
  }

  /// Replaces the text of the page's field at that point.
  void TypeInto(Point point, const std::string& text) {
    Rect page;
    robot_.Do([&] { page = MainWindow::Get().GetPageView().ScreenRect(); });
    robot_.Tap(page.Origin() + point);
    ASSERT_TRUE(robot_.WaitUntil([] { return MainWindow::Get().GetPageView().IsEditing(); }));
    robot_.Press(VirtualKey::A, {.control = true});
    robot_.Type(FromUtf8(text));
  }

  /// Logs in through the page's form, which the password manager stores or brings up to date, or stores a server's
  /// login as the authentication dialog does.
  void ChangeLogin(bool through_page) {
    State next = model_["logins"];
    const std::string password = "pw" + Sequence();
    if (!through_page) {
      next["server:ann"] = password;
      Announce("logins", next);
      bool stored = false;
      robot_.Do([&] {
        Report("writing logins");
        stored = ZupoVaspAddLogin(FromUtf8(login_server_), u"ann", FromUtf8(password));
      });
      Finish("logins", stored);
      return;
    }
    const bool first = !next.contains("page:kim");
    next["page:kim"] = password;
    Announce("logins", next);
    Load("/login", "Login");
    TypeInto(kPasswordField, password);
    robot_.Press(VirtualKey::Return);
    if (first) {
      ASSERT_TRUE(robot_.WaitForText(u"Store it for this page"));
      robot_.Tap(u"OK");
    }
    ASSERT_TRUE(robot_.WaitUntil(
        [&] { return MainWindow::Get().CurrentTab().GetTitle() == FromUtf8("Welcome kim " + password); }));
    SaveOnEngine("logins", [] { RaiseIfError(VaspManager::Get().Save()); });
  }

  DeviceRobot& robot_;
  JumpingClock& clock_;
  const std::string server_;
  const std::string login_server_;
  const int round_;
  int step_ = 0;
  bool disk_full_ = false;
  std::mt19937 random_;
  std::map<std::string, State> model_;
};

// Run by the test below, in a process of its own, which it kills.
TEST(BrowserUnderKills, DISABLED_ChangesEveryStoreUntilKilled) {
  const char* profile = std::getenv(kProfileVariable);
  if (!profile) GTEST_SKIP() << "runs only under BrowserKills";
  std::setvbuf(stdout, nullptr, _IONBF, 0);  // whatever it said stays in its log when it is killed
  platform::SetDeviceRoot(profile);
  static JumpingClock clock;
  platform::SetClock(&clock);
  const std::unique_ptr<DeviceRobot> robot = StartBrowser("torvi:blank", {480, 800});
  ASSERT_FALSE(robot->HasEnded());
  const int round = std::atoi(std::getenv(kRoundVariable));
  StoreWorkload user(*robot, clock, static_cast<uint16_t>(std::atoi(std::getenv(kPortVariable))), round,
                     static_cast<uint32_t>(std::strtoul(std::getenv(kSeedVariable), nullptr, 10)) + round);
  user.ReportLoaded();
  if (std::getenv(kFullDiskVariable)) {
    user.FillDisk();
    user.ChangeEach();
    Report("filled");
    for (;;) pause();
  }
  for (;;) {
    user.Step();
    if (testing::Test::HasFailure()) {
      std::fflush(stdout);
      _exit(2);
    }
  }
}

// A save moves the old file aside before the new one takes its name; the old file, asked for by its name in the
// meantime, is not yet the new one.
TEST(FileIdentityTest, TheOldFileMovedAsideIsNotTakenForItsReplacement) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("torvi-identity-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "store.dat").string();
  int taken_early = 0;
  int replacements_missed = 0;
  for (int round = 0; round < 200; ++round) {
    std::ofstream(file) << "old " << round;
    // Dated back, so that its replacement, written within the same tick of the file system's clock, bears another
    // time of its last write.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) - std::chrono::seconds(1));
    const FileIdentity before(file);
    std::atomic<bool> asking = false;
    std::atomic<bool> moved = false;
    std::thread asker([&] {
      for (; !moved; asking = true)
        if (const FileIdentity now(file); now.inode != 0 && now != before) ++taken_early;
    });
    while (!asking) std::this_thread::yield();
    std::filesystem::rename(file, folder / "store.old");
    moved = true;
    asker.join();
    std::ofstream(folder / "store.new") << "new " << round;
    std::filesystem::rename(folder / "store.new", file);
    if (FileIdentity(file) == before) ++replacements_missed;
  }
  std::filesystem::remove_all(folder);
  EXPECT_EQ(taken_early, 0);
  EXPECT_EQ(replacements_missed, 0);
}

// The parent: kills and checks.

enum class KillPlan { DuringStartUp, AtRandom, InsideSave, AfterFullDisk };

/// Where a kill landed.
enum class KillMoment { StartUp, InsideSave, BetweenSaves };

class BrowserKills : public testing::Test {
 protected:
  struct Child {
    pid_t process = 0;
    int reports = -1;
    std::string pending_bytes;
  };

  BrowserKills()
      : log_path_(std::filesystem::temp_directory_path() / ("torvi-kills-" + std::to_string(getpid()))),
        certificates_(log_path_.string() + "-certificates") {
    std::filesystem::create_directories(certificates_);
    for (const std::string& name : kAuthorities) MakeAuthority(name);
  }
  ~BrowserKills() override {
    std::filesystem::remove(log_path_);
    std::filesystem::remove_all(certificates_);
  }

  /// A self-signed authority of that common name, in PEM.
  void MakeAuthority(const std::string& name) {
    const std::string out = (certificates_ / (name + ".pem")).string();
    ASSERT_TRUE(MakeTestAuthority(name, out)) << "openssl could not make " << out;
  }

  Child Spawn(int round, bool full_disk = false) {
    int pipe_ends[2];
    EXPECT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], kReportDescriptor);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<std::string> variables = {std::string(kProfileVariable) + "=" + device_.Root(),
                                          std::string(kPortVariable) + "=" + std::to_string(server_.Port()),
                                          std::string(kRoundVariable) + "=" + std::to_string(round),
                                          std::string(kSeedVariable) + "=" + std::to_string(seed_),
                                          std::string(kCertificatesVariable) + "=" + certificates_.string()};
    if (full_disk) variables.push_back(std::string(kFullDiskVariable) + "=1");
    State visited;
    for (const std::string& address : visited_addresses_) visited[address] = "1";
    variables.push_back(std::string(kVisitedVariable) + "=" + Encode(visited));
    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    for (char** variable = environ; *variable; ++variable)
      if (!std::string_view(*variable).starts_with("TORVI_KILL")) environment.push_back(*variable);
    environment.push_back(nullptr);
    std::string filter = std::string("--gtest_filter=") + kChildTest;
    std::string disabled = "--gtest_also_run_disabled_tests";
    std::string program = "/proc/self/exe";
    char* arguments[] = {program.data(), filter.data(), disabled.data(), nullptr};
    Child child;
    EXPECT_EQ(posix_spawn(&child.process, program.c_str(), &actions, nullptr, arguments, environment.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    child.reports = pipe_ends[0];
    return child;
  }

  /// Reads what has come, waiting at most `timeout`; false once the child has closed its end.
  bool ReadReports(Child& child, std::chrono::microseconds timeout) {
    pollfd ready = {.fd = child.reports, .events = POLLIN, .revents = 0};
    if (poll(&ready, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(timeout).count())) <= 0)
      return true;
    char buffer[4096];
    const ssize_t count = read(child.reports, buffer, sizeof buffer);
    if (count <= 0) return false;
    child.pending_bytes.append(buffer, static_cast<size_t>(count));
    for (size_t end; (end = child.pending_bytes.find('\n')) != std::string::npos;) {
      Take(child.pending_bytes.substr(0, end));
      child.pending_bytes.erase(0, end + 1);
    }
    return true;
  }

  /// Follows one line of the child's reports.
  void Take(const std::string& line) {
    const auto now = Clock::now();
    const std::string timed =
        std::to_string(round_) + " +" +
        std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now - started_).count()) + " us " + line;
    if (tracing_) std::cerr << timed << "\n";
    recent_reports_.push_back(timed.substr(0, 160));
    if (recent_reports_.size() > kRecentReports) recent_reports_.pop_front();
    std::istringstream words(line);
    std::string verb;
    std::string store;
    words >> verb >> store;
    const std::string state =
        line.size() > verb.size() + store.size() + 2 ? line.substr(verb.size() + store.size() + 2) : std::string();
    if (verb == "ready") {
      if (ready_times_.empty()) first_ready_ = std::filesystem::file_time_type::clock::now();
      ready_ = true;
      ready_times_.push_back(now - started_);
    } else if (verb == "loaded") {
      CheckLoaded(store, Decode(state));
    } else if (verb == "saving") {
      pending_[store] = Decode(state);
      if (store == "visited")
        for (const auto& [address, unused] : pending_[store]) visited_addresses_.insert(address);
    } else if (verb == "writing") {
      writing_ = store;
      writing_since_ = now;
      ++writings_[store];
    } else if (verb == "refused") {
      pending_.erase(store);
      ++refusals_;
      writing_.reset();
    } else if (verb == "filled") {
      filled_ = true;
    } else if (verb == "saved") {
      ASSERT_TRUE(pending_.contains(store)) << line;
      committed_[store] = pending_[store];
      pending_.erase(store);
      ++saves_[store];
      if (writing_ == store) save_times_[store].push_back(now - writing_since_);
      writing_.reset();
    }
  }

  void CheckLoaded(const std::string& store, const State& loaded) {
    if (committed_.contains(store)) {
      const bool as_saved = loaded == committed_[store];
      const bool as_pending = pending_.contains(store) && loaded == pending_[store];
      EXPECT_TRUE(as_saved || as_pending)
          << "round " << round_ << ": " << store << " after a kill " << Describe(last_moment_)
          << "\n  saved:   " << Encode(committed_[store])
          << "\n  pending: " << (pending_.contains(store) ? Encode(pending_[store]) : "")
          << "\n  loaded:  " << Encode(loaded) << "\nthe last reports:\n"
          << RecentReports() << "the files written since the first start:\n"
          << ChangedFiles() << "the killed browser's output:\n"
          << killed_child_log_;
    }
    committed_[store] = loaded;
    pending_.erase(store);
  }

  std::string Describe(KillMoment moment) const {
    switch (moment) {
      case KillMoment::StartUp: return "during start-up";
      case KillMoment::InsideSave: return "inside a save";
      case KillMoment::BetweenSaves: return "between saves";
    }
    return {};
  }

  std::chrono::microseconds TypicalSaveTime(const std::string& store) const {
    const auto found = save_times_.find(store);
    if (found == save_times_.end() || found->second.empty()) return 2ms;
    std::vector<Clock::duration> times = found->second;
    std::ranges::nth_element(times, times.begin() + times.size() / 2);
    return std::chrono::duration_cast<std::chrono::microseconds>(times[times.size() / 2]);
  }

  /// The safe writes that a kill cut short leave their temporary files.
  std::set<std::string> TemporaryFiles() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(device_.Root()))
      if (entry.path().extension() == ".tmp") names.insert(entry.path().string());
    return names;
  }

  std::vector<std::string> SetAsideFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(device_.Root()))
      if (entry.path().string().find(".unread") != std::string::npos) names.push_back(entry.path().string());
    return names;
  }

  std::string RecentReports() const {
    std::string text;
    for (const std::string& line : recent_reports_) text += "  " + line + "\n";
    return text;
  }

  /// The files that changed after the first start, with their inodes, sizes and times, for telling which rewrite a
  /// store's file came from.
  std::string ChangedFiles() const {
    const auto time = [](const timespec& at) {
      const std::string nanoseconds = std::to_string(at.tv_nsec);
      return std::to_string(at.tv_sec) + "." + std::string(9 - nanoseconds.size(), '0') + nanoseconds;
    };
    std::string text;
    // The browser that has just started may be changing them.
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator entry(device_.Root(), error), end; !error && entry != end;
         entry.increment(error)) {
      struct stat info {};
      std::error_code gone;
      if (stat(entry->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
          entry->last_write_time(gone) < first_ready_)
        continue;
      text += "  " + entry->path().string().substr(device_.Root().size()) + ": inode " + std::to_string(info.st_ino) +
              ", " + std::to_string(info.st_size) + " bytes, written " + time(info.st_mtim) + ", changed " +
              time(info.st_ctim) + "\n";
    }
    return text;
  }

  std::string ChildLog() const {
    std::ifstream log(log_path_);
    return {std::istreambuf_iterator<char>(log), {}};
  }

  /// Runs one child until it is killed as planned.
  void RunRound(KillPlan plan, std::mt19937& random) {
    ready_ = false;
    writing_.reset();
    started_ = Clock::now();
    Child child = Spawn(round_, plan == KillPlan::AfterFullDisk);
    // At random, from the start to some steps after the stores were loaded, or while they load.
    const Clock::duration start_up = ready_times_.empty() ? Clock::duration(100ms) : ready_times_.back();
    const auto horizon = plan == KillPlan::DuringStartUp ? start_up : start_up + 700ms;
    const auto random_moment =
        started_ + std::chrono::microseconds(std::uniform_int_distribution<int64_t>(
                       0, std::chrono::duration_cast<std::chrono::microseconds>(horizon).count())(random));
    // Or within the first or second save of a store, at some point of the time a save of it takes.
    const std::string store = kStores[std::uniform_int_distribution<size_t>(0, kStores.size() - 1)(random)];
    const int occurrence = writings_[store] + std::uniform_int_distribution(1, 2)(random);
    const auto aim =
        std::chrono::microseconds(std::uniform_int_distribution<int64_t>(0, TypicalSaveTime(store).count())(random));
    const auto is_due = [&] {
      switch (plan) {
        case KillPlan::DuringStartUp:
        case KillPlan::AtRandom: return Clock::now() >= random_moment;
        case KillPlan::InsideSave: return writing_ == store && writings_[store] >= occurrence;
        case KillPlan::AfterFullDisk: return filled_;
      }
      return true;
    };
    const auto give_up = started_ + 20s;
    while (!is_due() && Clock::now() < give_up) {
      const bool at_random = plan == KillPlan::AtRandom || plan == KillPlan::DuringStartUp;
      const auto wait = at_random ? random_moment - Clock::now() : Clock::duration(10ms);
      if (!ReadReports(child, std::chrono::ceil<std::chrono::microseconds>(std::max(wait, Clock::duration(0))))) break;
    }
    if (plan == KillPlan::InsideSave) std::this_thread::sleep_until(writing_since_ + aim);
    kill(child.process, SIGKILL);
    int status = 0;
    waitpid(child.process, &status, 0);
    while (ReadReports(child, 0ms)) {
    }
    close(child.reports);
    killed_child_log_ = ChildLog();
    if (tracing_) std::cerr << killed_child_log_;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "round " << round_ << ": the browser ended by itself\n"
        << ChildLog();
    if (plan == KillPlan::AfterFullDisk) {
      EXPECT_TRUE(filled_) << "the saves to a full disk did not end\n" << ChildLog();
    }

    last_moment_ = !ready_ ? KillMoment::StartUp : writing_ ? KillMoment::InsideSave : KillMoment::BetweenSaves;
    ++moments_[last_moment_];
    if (writing_) ++kills_inside_[*writing_];
    const std::set<std::string> temporary = TemporaryFiles();
    for (const std::string& name : temporary)
      if (!temporary_.contains(name)) ++cut_writes_;
    temporary_ = temporary;
    EXPECT_EQ(SetAsideFiles(), std::vector<std::string>()) << "round " << round_;
  }

  /// Shows every report, and what each child printed.
  const bool tracing_ = std::getenv("TORVI_KILLS_TRACE") != nullptr;
  TemporaryDevice device_;
  LoopbackServer server_{ServePage};
  uint32_t seed_ = 0;
  int round_ = 0;
  const std::filesystem::path log_path_;
  const std::filesystem::path certificates_;

  std::map<std::string, State> committed_;
  std::map<std::string, State> pending_;
  std::map<std::string, int> saves_;
  std::map<std::string, int> writings_;
  std::map<std::string, int> kills_inside_;
  std::map<std::string, std::vector<Clock::duration>> save_times_;
  std::map<KillMoment, int> moments_;
  std::set<std::string> temporary_;
  static constexpr size_t kRecentReports = 80;
  std::deque<std::string> recent_reports_;
  std::string killed_child_log_;
  std::filesystem::file_time_type first_ready_;
  std::set<std::string> visited_addresses_;
  int cut_writes_ = 0;
  int refusals_ = 0;
  bool filled_ = false;
  bool ready_ = false;
  std::vector<Clock::duration> ready_times_;
  std::optional<std::string> writing_;
  Clock::time_point started_;
  Clock::time_point writing_since_;
  KillMoment last_moment_ = KillMoment::StartUp;
};

#ifdef TORVI_SANITIZE
constexpr int kRounds = 16;
#else
constexpr int kRounds = 60;
#endif
/// Late enough for every store to have a file.
constexpr int kFullDiskRound = 6;

TEST_F(BrowserKills, EveryStoreKeepsWhatItSavedWheneverTheBrowserIsKilled) {
  const char* given_seed = std::getenv(kSeedVariable);
  seed_ = given_seed ? static_cast<uint32_t>(std::strtoul(given_seed, nullptr, 10)) : std::random_device()();
  std::cout << "kill seed " << seed_ << " (" << kSeedVariable << "=" << seed_ << " repeats it)" << std::endl;
  RecordProperty("seed", std::to_string(seed_));
  std::mt19937 random(seed_);
  for (round_ = 0; round_ < kRounds && !HasFailure(); ++round_) {
    const KillPlan plan = round_ == kFullDiskRound ? KillPlan::AfterFullDisk
                          : round_ % 2 == 1        ? KillPlan::InsideSave
                          : round_ % 10 == 4       ? KillPlan::DuringStartUp
                                                   : KillPlan::AtRandom;
    RunRound(plan, random);
  }
  ASSERT_FALSE(HasFailure()) << "seed " << seed_;

  // A last start, which is not cut short, checks the last kill.
  started_ = Clock::now();
  Child child = Spawn(round_);
  ready_ = false;
  while (!ready_ && Clock::now() - started_ < 20s && ReadReports(child, 10ms)) {
  }
  kill(child.process, SIGKILL);
  waitpid(child.process, nullptr, 0);
  close(child.reports);
  EXPECT_TRUE(ready_) << ChildLog();

  std::cout << "kills: " << moments_[KillMoment::StartUp] << " during start-up, " << moments_[KillMoment::InsideSave]
            << " inside saves, " << moments_[KillMoment::BetweenSaves] << " between saves; " << cut_writes_
            << " cut a file's rewrite short\n";
  for (const std::string& store : kStores)
    std::cout << "  " << store << ": " << saves_[store] << " saves, " << kills_inside_[store]
              << " kills inside one, typically " << TypicalSaveTime(store).count() << " us\n";
  for (const std::string& store : kStores) EXPECT_GT(saves_[store], 0) << store << " was never saved";
  EXPECT_GT(moments_[KillMoment::InsideSave], 0) << "no kill came inside a save";
  EXPECT_EQ(refusals_, static_cast<int>(kStores.size())) << "not every store refused to save to the full disk";
  EXPECT_FALSE(HasFailure()) << "seed " << seed_;
}

}  // namespace
}  // namespace torvi
