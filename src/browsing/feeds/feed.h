#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "foundation/containers/ref.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "url/url.h"

namespace torvi {

class Feed;
class FeedListener;
class DomObject;

/// How the last load or update of a feed went; scripts see these numbers.
enum class FeedStatus : int {
  Ok = 0,
  Aborted = 1,
  RefreshPostponed = 2,  ///< Loaded too recently, or not due.
  NotModified = 3,
  OutOfMemory = 4,
  ServerTimeout = 5,
  LoadingError = 6,
  ParsingError = 7,
};

/// A title, description or body: text, or the bytes of base64 content, with its media type.
class FeedContent {
 public:
  const WideString& GetText() const { return text_; }
  const std::vector<uint8_t>& GetBytes() const { return bytes_; }
  bool HasData() const { return !text_.empty() || !bytes_.empty(); }
  const WideString& GetType() const { return type_; }
  void SetType(WideView type) { type_ = type; }
  const WideString& GetBaseUri() const { return base_; }
  void SetBaseUri(WideView base) { base_ = base; }
  void SetText(WideView text);
  void SetBytes(std::vector<uint8_t> bytes);

  /// An empty type counts as plain text.
  bool IsPlainText() const;
  /// HTML, or an XML type of the "application/" kind.
  bool IsMarkup() const;
  bool IsBinary() const { return !type_.empty() && !IsPlainText() && !IsMarkup(); }

 private:
  WideString text_;
  std::vector<uint8_t> bytes_;
  WideString type_;
  WideString base_;
};

enum class FeedLinkKind { Alternate = 0, Related = 1, Via = 2, Enclosure = 3 };

struct FeedLink {
  WideString title;
  WideString type;
  Url address;
  FeedLinkKind kind = FeedLinkKind::Alternate;
};

struct FeedAuthor {
  WideString name;
  WideString email;
};

/// The store's side of a feed: its id, address, schedule, validators and counts. It lives and dies with its feed.
struct FeedRecord {
  /// Minutes between updates when the feed asks for nothing: the store's default, or its own.
  int GetUpdateInterval() const;
  /// Never below the feed's minimum.
  void SetUpdateInterval(int minutes);
  /// "torvi:feed-id/" and the id in eight hexadecimal digits.
  WideString GetFeedIdUrl() const;

  uint32_t id = 0;  ///< 0 until the store has the feed.
  FeedStatus status = FeedStatus::Ok;
  WideString title;          ///< The user's; the feed's own until the user gives one.
  double last_update = 0;    ///< When a load last gave a feed, in ms since 1970; 0 before.
  int update_interval = 0;   ///< Minutes; 0 for the store's.
  int minimum_interval = 0;  ///< Minutes that the feed itself asks to be left alone.
  Url address;
  time_t last_modified = 0;  ///< Of the last successful load.
  NarrowString etag;         ///< Of the last successful load.
  int total = 0;
  int unread = 0;
  bool subscribed = false;
  bool updating = false;
  /// Whether the feed's pages show its pictures.
  bool show_images = true;
};

/// One entry of a feed. It stays readable when its feed drops it while somebody holds it, but is then removed.
class FeedEntry final : public RefCounted<FeedEntry> {
 public:
  enum class ReadStatus { Unread = 0, Read = 1, Deleted = 2 };

  explicit FeedEntry(Feed& feed) : feed_(&feed) {}

  /// The script object that shows the entry, if there is one; it clears this when it goes.
  DomObject* script_object = nullptr;

  /// Null once the feed is gone.
  Feed* GetFeed() const { return feed_; }
  uint32_t GetId() const { return id_; }
  const WideString& GetGuid() const { return guid_; }
  void SetGuid(WideView guid) { guid_ = guid; }
  bool GetKeep() const { return keep_; }
  void SetKeep(bool keep) { keep_ = keep; }
  bool IsRemoved() const { return removed_; }
  ReadStatus GetStatus() const { return status_; }
  /// Keeps the feed's count of unread entries.
  void SetStatus(ReadStatus status);
  /// Ms since 1970; 0 for none.
  double GetDate() const { return date_; }
  void SetDate(double date) { date_ = date; }

  FeedContent& GetTitle() { return title_; }
  const FeedContent& GetTitle() const { return title_; }
  FeedContent& GetContent() { return content_; }
  const FeedContent& GetContent() const { return content_; }
  FeedAuthor& GetAuthor() { return author_; }
  const FeedAuthor& GetAuthor() const { return author_; }
  const std::vector<FeedLink>& GetLinks() const { return links_; }
  FeedLink& AddLink(FeedLinkKind kind);
  /// The first link's address, whatever its kind; empty without links.
  Url GetUri() const;

  /// The next newer or older entry of the feed that is still in it; with `skip_unread`, also not unread.
  FeedEntry* GetPrevious(bool skip_unread) const;
  FeedEntry* GetNext(bool skip_unread) const;

 private:
  friend class Feed;

  Feed* feed_;
  uint32_t id_ = 0;
  WideString guid_;
  FeedContent title_;
  FeedContent content_;
  FeedAuthor author_;
  std::vector<FeedLink> links_;
  double date_ = 0;
  ReadStatus status_ = ReadStatus::Unread;
  bool keep_ = false;
  bool removed_ = false;
  bool in_feed_ = false;  ///< In the feed's list and counts.
  bool undated_ = false;  ///< The feed gave no date; the date is when the entry came.
};

/// One web feed and its entries, newest first. Shared by counted references; the store holds one for every feed
/// that it knows.
class Feed final : public RefCounted<Feed> {
 public:
  Feed();
  ~Feed();

  /// The script object that shows the feed, if there is one; it clears this when it goes.
  DomObject* script_object = nullptr;

  FeedRecord& GetRecord() { return record_; }
  const FeedRecord& GetRecord() const { return record_; }
  uint32_t GetId() const { return record_.id; }
  FeedStatus GetStatus() const { return record_.status; }
  WideString GetAddress() const;
  const Url& GetUri() const { return record_.address; }
  /// The feed's own title, as text.
  WideString GetTitle() const;
  FeedContent& GetTitleContent() { return title_; }
  const FeedContent& GetTitleContent() const { return title_; }
  /// The user's title when there is one, else the feed's own.
  WideString GetUserDefinedTitle() const;
  void SetUserDefinedTitle(WideView title) { record_.title = title; }
  FeedContent& GetSubtitle() { return subtitle_; }
  const FeedContent& GetSubtitle() const { return subtitle_; }
  FeedAuthor& GetAuthor() { return author_; }
  const FeedAuthor& GetAuthor() const { return author_; }
  FeedLink& GetLink() { return link_; }
  const FeedLink& GetLink() const { return link_; }
  const WideString& GetIcon() const { return icon_; }
  void SetIcon(WideView icon) { icon_ = icon; }

  bool IsSubscribed() const { return record_.subscribed; }
  void Subscribe() { record_.subscribed = true; }
  void Unsubscribe() { record_.subscribed = false; }
  /// Loads the feed again unless it asked to be left alone for longer.
  Status Update(FeedListener* listener);
  double GetLastUpdate() const { return record_.last_update; }
  int GetUpdateInterval() const { return record_.GetUpdateInterval(); }
  int GetMinUpdateInterval() const { return record_.minimum_interval; }
  /// 0 counts as 1.
  void SetUpdateInterval(int minutes);
  int GetMaxAge() const { return max_age_; }
  void SetMaxAge(int minutes) { max_age_ = minutes; }
  int GetMaxEntries() const { return max_entries_; }
  void SetMaxEntries(int count) { max_entries_ = count; }
  int GetTotal() const { return record_.total; }
  int GetUnread() const { return record_.unread; }

  FeedEntry* GetFirstEntry() const;
  FeedEntry* GetLastEntry() const;
  FeedEntry* GetEntryById(uint32_t id) const;
  /// Admits a finished entry, unless it is too old, a duplicate, or older than all of a full feed. Keeps the entries
  /// ordered by date, newest first.
  bool AddEntry(FeedEntry& entry, uint32_t id = 0);
  /// Removes the oldest entries that are not kept, until `extra` more fit within the limit.
  void TrimEntries(int extra);
  /// Removes the entries older than the maximum age that are not kept.
  void ExpireEntries();

  /// Writes the feeds page, showing this feed, into `target`.
  Status WritePage(const Url& target);

 private:
  friend class FeedEntry;
  using Entries = std::list<Ref<FeedEntry>>;

  Entries::const_iterator Find(const FeedEntry& entry) const;
  /// Takes the entry out of the feed and its counts.
  void Remove(FeedEntry& entry);
  int MaxAge() const;
  int MaxEntries() const;
  /// False for a dated entry that is too old, or older than all of a full feed.
  bool HasRoomFor(const FeedEntry& entry, double now) const;
  /// False when the feed holds the entry already, as new as it is. An older copy gives way and leaves it its status.
  bool SettleCopies(FeedEntry& entry);
  void InsertByDate(FeedEntry& entry);

  FeedRecord record_;
  WideString icon_;
  FeedContent title_;
  FeedContent subtitle_;
  FeedLink link_;
  FeedAuthor author_;
  Entries entries_;  ///< Newest first.
  uint32_t next_entry_id_ = 1;
  int max_age_ = 0;      ///< Minutes; 0 for the store's.
  int max_entries_ = 0;  ///< 0 for the store's.
};

}  // namespace torvi
