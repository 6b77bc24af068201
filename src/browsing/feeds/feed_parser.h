#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "browsing/feeds/feed.h"
#include "foundation/messages/timer.h"
#include "url/url.h"
#include "xml/xml_parser.h"

namespace torvi {

/// Hears what a FeedParser makes.
class FeedParserListener {
 public:
  virtual ~FeedParserListener() = default;
  /// The document has begun to arrive.
  virtual void OnFirstElement() = 0;
  /// An entry is finished; `is_new` when its feed kept it.
  virtual void OnEntryDone(FeedEntry& entry, bool is_new) = 0;
  /// Once, after the end of the document, from a message of its own: the parser may be deleted then. `feed` is
  /// null when the document held none.
  virtual void OnFeedDone(Feed* feed, FeedStatus status) = 0;
};

/// Turns one XML document into a Feed: RSS 0.91 to 0.94, 1.0 and 2.0 and Atom 0.3 and 1.0. It works on the tokens of
/// the XML parser, with a stack of its own for the open elements, and captures XHTML bodies as markup.
class FeedParser final : private XmlTokenHandler, private XmlParserListener {
 public:
  explicit FeedParser(FeedParserListener& listener);
  ~FeedParser() override;

  /// Loads and parses `address`, filling `feed` or a new one.
  Status ParseUrl(const Url& address, Feed* feed);
  /// Parses a document that is at hand, as if it had come from `address`.
  Status ParseText(const Url& address, Feed* feed, WideView text);

 private:
  enum class State { Document = 1, Done, RssRoot, Channel, Item, AtomFeed, Author, AtomEntry };
  /// How the text of an Atom content element is kept.
  enum class ContentMode { None = 0, Markup = 1, Escaped = 2, Base64 = 3, Text = 4 };

  struct Attribute {
    WideString uri;
    WideString local;
    WideString value;
  };
  struct Element {
    WideString uri;
    WideString local;
    WideString prefix;  ///< The table's prefix for the namespace; empty when it has none.
    WideString prefixed;
    std::map<WideString, Attribute, std::less<>> attributes;  ///< By prefixed name.
    WideString base;                                          ///< The resolved xml:base, when the element has one.

    /// By name, ignoring case: a test without prefix also matches the RSS 1.0 and Atom forms.
    bool Is(std::string_view name) const;
    const WideString* Find(std::string_view name) const;
  };
  struct Capture {
    int depth = 0;
    bool skip_wrapper = false;  ///< Atom XHTML: the capturing element's own children are not written.
    WideString uri;
    WideString local;
  };

  Status SetUp(const Url& address, Feed* feed);
  XmlTokenResult HandleToken(const XmlToken& token) override;
  void ParsingStopped(XmlParser& parser) override;
  bool AllowRedirect(XmlParser& parser, const Url& target) override;
  void ReportDone();

  Element MakeElement(const XmlToken& token);
  WideString PrefixedName(WideView uri, WideView local) const;
  void StartElement(const XmlToken& token);
  void EndElement(const XmlToken& token);
  void StartCaptured(const Element& element);
  /// Whether the capture goes on.
  bool EndCaptured(const XmlToken& token);
  void AddText(WideView text, bool cdata);

  void Start(const Element& element);
  void End(const Element& element);
  void StartDocument(const Element& element);
  void StartChannel(const Element& element);
  void EndChannel(const Element& element);
  void StartItem(const Element& element);
  void EndItem(const Element& element);
  void StartAtomFeed(const Element& element);
  void EndAtomFeed(const Element& element);
  void EndAuthor(const Element& element);
  void StartAtomEntry(const Element& element);
  void EndAtomEntry(const Element& element);
  void SetState(State state);

  void PrepareRssContent(FeedContent& content, const Element& element);
  void StoreRssContent(FeedContent& content);
  void PrepareAtomContent(FeedContent& content, const Element& element);
  void StoreAtomContent(FeedContent& content);
  void StartCapture(const Element& element, bool skip_wrapper);
  void SetInterval(int minutes);
  void EntryDone();
  WideString CurrentBase() const;
  std::optional<Url> Resolve(WideView address) const;

  FeedParserListener& listener_;
  std::unique_ptr<XmlParser> xml_;
  Url address_;
  Ref<Feed> feed_;
  Ref<FeedEntry> entry_;
  std::vector<Element> stack_;
  std::map<WideString, WideString, std::less<>> prefixes_;  ///< Namespace to prefix.
  std::optional<Capture> capture_;
  WideString text_;
  State state_ = State::Document;
  State author_return_ = State::AtomFeed;
  FeedAuthor* author_ = nullptr;
  int version_ = 0;
  bool items_at_root_ = false;
  bool guid_is_permalink_ = false;
  bool author_seen_ = false;
  bool rich_content_ = false;
  ContentMode content_mode_ = ContentMode::None;
  bool first_element_seen_ = false;
  bool closing_ = false;
  FeedStatus end_status_ = FeedStatus::Ok;
  Timer done_timer_{[this] { ReportDone(); }};
};

}  // namespace torvi
