/*
 * Builds a feed and its entries from the tokens of an XML document, as a state machine over the
 * open elements. HandleToken turns tokens into starts, ends and text; state_ picks the handler,
 * which readies a content at its start tag and stores the gathered text_ at its end tag. Both
 * halves share text_, content_mode_ and capture_, so a Store call relies on the Prepare call of
 * the same element. A finished entry goes to the feed and then to the listener. SetUp clears the
 * state of an earlier run, and the end is reported later through a timer.
 */
#include "browsing/feeds/feed_parser.h"

#include <cmath>

#include "browsing/feeds/feed_manager.h"
#include "browsing/feeds/feed_text.h"
#include "foundation/messages/message_handler.h"
#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/string_utilities.h"
#include "foundation/time/date_text.h"
#include "network/http/http_response_reader.h"
#include "url/url_api.h"

namespace torvi {
namespace {

// The version codes of the two families.
constexpr int kRss091 = 1, kRss10 = 5, kRss20 = 6;
// The codes of the two families overlap: 1 is RSS 0.91 as well as Atom 0.3. A test of version_
// therefore belongs in code that runs for one family, as in the Rss and Atom content methods.
constexpr int kAtom03 = 1, kAtom10 = 2;

// Gives known namespaces one fixed prefix, so that the handlers can test for "dc:date" whatever
// prefix the document itself declares. Both Atom namespaces map to the same prefix, and so share
// their handlers.
constexpr std::pair<WideView, WideView> kFixedPrefixes[] = {
    {u"http://www.w3.org/XML/1998/namespace", u"xml"},
    {u"http://purl.org/atom/ns#", u"atom"},
    {u"http://www.w3.org/2005/Atom", u"atom"},
    {u"http://purl.org/rss/1.0/modules/content/", u"content"},
    {u"http://purl.org/dc/elements/1.1/", u"dc"},
    {u"http://www.w3.org/1999/02/22-rdf-syntax-ns#", u"rdf"},
    {u"http://purl.org/rss/1.0/", u"rss"},
    {u"http://purl.org/rss/1.0/modules/syndication/", u"sy"},
    {u"http://www.w3.org/1999/xhtml", u"xhtml"},
};

// A version that is not listed here, or a missing one, counts as 2.0 in StartDocument.
constexpr std::pair<std::string_view, int> kRssVersions[] = {{"0.91", 1}, {"0.92", 2}, {"0.93", 3}, {"0.94", 4}};

/// In minutes; a feed is looked at no less often than once a week.
constexpr std::pair<std::string_view, int> kIntervalWords[] = {
    {"hourly", 60}, {"daily", 1440}, {"weekly", 10080}, {"monthly", 10080}, {"yearly", 10080}};
/// A feed's intervals and frequencies go no higher.
constexpr int kLargestNumber = 1'000'000;

// An entry link whose rel is not in this table is dropped by StartAtomEntry.
constexpr std::pair<std::string_view, FeedLinkKind> kAtomLinkKinds[] = {{"alternate", FeedLinkKind::Alternate},
                                                                        {"related", FeedLinkKind::Related},
                                                                        {"via", FeedLinkKind::Via},
                                                                        {"enclosure", FeedLinkKind::Enclosure}};

/// A decimal number at the start of a text, after any space; 0 for none.
int ReadNumber(WideView text) { return static_cast<int>(ReadLeadingDigits(StripSpace(text), kLargestNumber)); }

// Takes a word or a count of minutes: "daily" gives 1440, " 90 " gives 90. Any other text gives 0,
// which SetInterval ignores.
int ReadIntervalText(WideView text) {
  for (const auto& [word, minutes] : kIntervalWords)
    if (EqualsIgnoreCase(StripSpace(text), word)) return minutes;
  return ReadNumber(text);
}

/// A date of RFC 822 or ISO 8601; the strict ISO form first, as the general reader takes only its day.
double ReadDate(WideView text) {
  text = StripSpace(text);
  // NaN stands for a text that could not be read, since 0 is a possible date. It can also be the
  // final result, so callers test for it before they set a date.
  const double date = IsoDateTimeParse(text);
  return std::isnan(date) ? DateTimeParse(text) : date;
}

// Generic because Element is a private type of FeedParser and cannot be named in a free function.
bool IsXhtmlBody(const auto& element) {
  return element.Is("xhtml:body") || element.Is("xhtml:div") || element.Is("body") || element.Is("div");
}

}  // namespace

// Elements.

bool FeedParser::Element::Is(std::string_view name) const {
  // An element without a namespace, or in one that has no known prefix, has its bare local name in
  // `prefixed` and matches here. In the RSS 1.0 namespace "rss:title" matches "title" through the
  // second test, while "dc:title" does not match it.
  if (EqualsIgnoreCase(prefixed, name)) return true;
  return name.find(':') == std::string_view::npos && (prefix == u"rss" || prefix == u"atom") &&
         EqualsIgnoreCase(local, name);
}

// Unlike Is, this respects case. The pointer leads into the element's own map, so it must not
// outlive the element.
const WideString* FeedParser::Element::Find(std::string_view name) const {
  const auto found = attributes.find(FromLatin1(name));
  return found == attributes.end() ? nullptr : &found->second.value;
}

// Set-up.

FeedParser::FeedParser(FeedParserListener& listener) : listener_(listener) {
  // Entered before any document is read. As emplace keeps an existing key, a declaration in a
  // document cannot rename these namespaces.
  for (const auto& [uri, prefix] : kFixedPrefixes) prefixes_.emplace(uri, prefix);
}

FeedParser::~FeedParser() {
  // The XML parser says that it stopped when it goes, which is no end of the document.
  closing_ = true;
  // Reset here and not left to member destruction, which would destroy done_timer_ and other later
  // members before xml_, while the parser can still call back into this object.
  xml_.reset();
}

// Readies the parser for a new run, also when an earlier one is still going. Dropping the old XML
// parser makes it report a stop, which closing_ mutes; stopping the timer keeps a pending end of
// the old document from being reported for the new one.
Status FeedParser::SetUp(const Url& address, Feed* feed) {
  closing_ = true;
  xml_.reset();
  closing_ = false;
  done_timer_.Stop();
  first_element_seen_ = false;
  address_ = address;
  XmlParserConfig config;
  config.external_entities = XmlParserConfig::ExternalEntities::Never;
  xml_ = std::make_unique<XmlParser>(static_cast<XmlParserListener*>(this), MainMessageHandler(),
                                     static_cast<XmlTokenHandler&>(*this), address, config);
  stack_.clear();
  text_.clear();
  capture_.reset();
  // May be null; StartDocument then makes a feed once it meets a feed's root element.
  feed_ = feed;
  entry_ = nullptr;
  state_ = State::Document;
  end_status_ = FeedStatus::Ok;
  return STATUS_OK;
}

Status FeedParser::ParseUrl(const Url& address, Feed* feed) {
  RETURN_IF_ERROR(SetUp(address, feed));
  return xml_->Load(Url());
}

Status FeedParser::ParseText(const Url& address, Feed* feed, WideView text) {
  RETURN_IF_ERROR(SetUp(address, feed));
  return xml_->Parse(text, false);
}

bool FeedParser::AllowRedirect(XmlParser&, const Url& target) {
  // A feed that has moved for good is known by its new address from now on.
  if (address_.HttpResponseCode() == kHttpMovedPermanently) {
    // Changed besides the record because there may be no feed yet: StartDocument copies address_
    // into the record later, and CurrentBase falls back on it for relative links.
    address_ = target;
    if (feed_) feed_->GetRecord().address = target;
  }
  return true;
}

void FeedParser::ParsingStopped(XmlParser& parser) {
  if (closing_) return;
  // A document that was read to its end counts as Ok even if it held no feed; the listener tells
  // that case by the null feed.
  end_status_ = parser.IsFinished() ? FeedStatus::Ok : FeedStatus::ParsingError;
  // The XML parser is still on the stack, so the end is reported from a message of its own.
  done_timer_.Start(0);
}

// The listener may delete this parser during the call. The feed is therefore held by a local
// reference, and no member is touched after OnFeedDone.
void FeedParser::ReportDone() {
  Ref<Feed> feed = std::move(feed_);
  entry_ = nullptr;
  listener_.OnFeedDone(feed.get(), end_status_);
}

// Tokens.

XmlTokenResult FeedParser::HandleToken(const XmlToken& token) {
  using enum XmlToken::Type;
  // Whatever follows the end of the feed's root element is ignored.
  if (state_ == State::Done) return XmlTokenResult::Continue;
  // The handlers return no status of their own; the trap turns a failure inside them into one,
  // which is then mapped to the result the XML parser expects.
  const Status status = TrapFrame::Run([&] {
    // A token can both start and end an element, as an empty tag does, so these are separate tests
    // and the start must run first: EndElement pops what StartElement pushed.
    if (token.StartsElement()) StartElement(token);
    if (token.EndsElement()) EndElement(token);
    if (token.type == Text || token.type == Cdata) AddText(token.text, token.type == Cdata);
  });
  if (IsOk(status)) return XmlTokenResult::Continue;
  return status == STATUS_NO_MEMORY ? XmlTokenResult::OutOfMemory : XmlTokenResult::Error;
}

// The bare local name comes back for an empty or unknown namespace, otherwise the table's prefix
// with the name, such as "content:encoded".
WideString FeedParser::PrefixedName(WideView uri, WideView local) const {
  const auto found = prefixes_.find(uri);
  return found == prefixes_.end() || uri.empty() ? WideString(local) : Concat(found->second, u":", local);
}

FeedParser::Element FeedParser::MakeElement(const XmlToken& token) {
  // Declarations first, so that the element's own name can use them. An address keeps its first prefix.
  for (const XmlTokenAttribute& attribute : token.attributes)
    if (attribute.name.prefix == u"xmlns" && !attribute.value.empty())
      prefixes_.emplace(WideString(attribute.value), WideString(attribute.name.local_part));

  Element element{.uri = WideString(token.name.uri), .local = WideString(token.name.local_part)};
  // The prefix is also kept by itself, because Is needs it to let names without a prefix match RSS
  // 1.0 and Atom elements.
  const auto prefix = prefixes_.find(token.name.uri);
  if (prefix != prefixes_.end() && !token.name.uri.empty()) element.prefix = prefix->second;
  element.prefixed = PrefixedName(token.name.uri, token.name.local_part);
  for (const XmlTokenAttribute& attribute : token.attributes) {
    // Declarations have done their work in prefixes_ above and are not kept as attributes, so
    // captured markup is written without them.
    if (attribute.name.IsNamespaceDeclaration()) continue;
    element.attributes.emplace(
        PrefixedName(attribute.name.uri, attribute.name.local_part),
        Attribute{WideString(attribute.name.uri), WideString(attribute.name.local_part), WideString(attribute.value)});
  }
  // The element is not on the stack yet, so CurrentBase gives the base of its parent and nested
  // relative bases build on each other. A base that cannot be resolved is kept as written.
  if (const WideString* base = element.Find("xml:base"))
    element.base = ResolveFeedAddress(*base, CurrentBase()).value_or(*base);
  return element;
}

void FeedParser::StartElement(const XmlToken& token) {
  if (!first_element_seen_) {
    first_element_seen_ = true;
    listener_.OnFirstElement();
  }
  Element element = MakeElement(token);
  // Captured elements do not go on the stack, so EndCaptured has to swallow their end tags;
  // otherwise EndElement would pop the wrong element.
  if (capture_) return StartCaptured(element);
  stack_.push_back(std::move(element));
  // Each start tag outside a capture drops the text so far, while an end tag leaves it. A title
  // with "a", a child holding "c", and then "d" ends with text_ as "cd".
  text_.clear();
  // Runs after the push, since SetState reads the attributes of a new item from stack_.back() and
  // CurrentBase must see the element's own xml:base.
  Start(stack_.back());
}

void FeedParser::EndElement(const XmlToken& token) {
  // True means that the tag belonged to the captured markup and is dealt with. False lets the end
  // of the capturing element go on to End, which stores the text.
  if (capture_ && EndCaptured(token)) return;
  if (stack_.empty()) return;
  // Popped before End runs, so addresses resolved there use the bases of the enclosing elements.
  const Element element = std::move(stack_.back());
  stack_.pop_back();
  End(element);
}

// Outside a capture the text is kept as it is. Inside one text_ holds markup, so characters must
// be escaped again and CDATA sections rewrapped, or they would turn into tags when the markup is
// read.
void FeedParser::AddText(WideView text, bool cdata) {
  if (!capture_) {
    text_ += text;
  } else if (cdata) {
    text_ += Concat(u"<![CDATA[", text, u"]]>");
  } else {
    text_ += EscapeFeedText(text);
  }
}

// Captured markup: the elements of an XHTML body, written back as text.

void FeedParser::StartCapture(const Element& element, bool skip_wrapper) {
  // The capturing element is on the stack and not counted in depth, which starts at 0 and counts
  // the open elements below it. Its name is kept so that EndCaptured knows its end tag.
  capture_ = Capture{.skip_wrapper = skip_wrapper, .uri = element.uri, .local = element.local};
}

void FeedParser::StartCaptured(const Element& element) {
  // With skip_wrapper an element at depth 0, such as the div around Atom XHTML, is not written,
  // but its descendants are. Without it, everything below the capturing element is written.
  if (!capture_->skip_wrapper || capture_->depth > 0) {
    WideString attributes;
    // The page that shows the markup trusts it no more than its text.
    for (const auto& [name, attribute] : element.attributes)
      attributes += Concat(name, u"=\"", EscapeFeedAttribute(attribute.value), u"\" ");
    // Each attribute is written with a space after it; trimming removes the last one and shows
    // whether there were any.
    const WideView trimmed = StripSpace(attributes);
    text_ += trimmed.empty() ? Concat(u"<", element.local, u">") : Concat(u"<", element.local, u" ", trimmed, u">");
  }
  // Counted even when the tag was not written, so that its end tag brings the depth back.
  ++capture_->depth;
}

bool FeedParser::EndCaptured(const XmlToken& token) {
  // The name alone is not enough, as a div may hold another div. The inner one raises depth to 1
  // and its end lowers it to 0; only the next div end, met at depth 0, closes the capture.
  if (capture_->depth == 0 && token.name.uri == capture_->uri && token.name.local_part == capture_->local) {
    capture_.reset();
    return false;
  }
  capture_->depth = std::max(capture_->depth - 1, 0);
  // Depth 0 after the decrement means the wrapper itself has ended. Its start tag was not written,
  // so its end tag is left out too. For a p inside the wrapper depth goes from 2 to 1, and the end
  // is written.
  if (capture_->skip_wrapper && capture_->depth == 0) return true;
  if (token.type == XmlToken::Type::EmptyElementTag) {
    // StartCaptured wrote the start tag for this same token, so text_ ends with its closing
    // bracket. The slash goes in front of that bracket.
    if (!text_.empty()) text_.insert(text_.size() - 1, u"/");
  } else {
    text_ += Concat(u"</", token.name.local_part, u">");
  }
  return true;
}

// The states.

void FeedParser::Start(const Element& element) {
  switch (state_) {
    case State::Document: return StartDocument(element);
    case State::RssRoot:
      if (element.Is("channel")) return SetState(State::Channel);
      if (element.Is("item")) {
        // In RSS 1.0 the items stand beside the channel and not in it. EndItem uses this to return
        // to the right state.
        items_at_root_ = true;
        return SetState(State::Item);
      }
      return;
    case State::Channel: return StartChannel(element);
    case State::Item: return StartItem(element);
    case State::AtomFeed: return StartAtomFeed(element);
    case State::AtomEntry: return StartAtomEntry(element);
    case State::Author:
    case State::Done: return;
  }
}

void FeedParser::End(const Element& element) {
  switch (state_) {
    case State::RssRoot:
      if (element.Is("rss") || (version_ == kRss10 && element.Is("rdf:RDF"))) SetState(State::Done);
      return;
    case State::Channel: return EndChannel(element);
    case State::Item: return EndItem(element);
    case State::AtomFeed: return EndAtomFeed(element);
    case State::Author: return EndAuthor(element);
    case State::AtomEntry: return EndAtomEntry(element);
    case State::Document:
    case State::Done: return;
  }
}

void FeedParser::StartDocument(const Element& element) {
  // The feed's element may lie anywhere in the document.
  State next = State::Document;
  if (element.Is("rss")) {
    const WideString* version = element.Find("version");
    // The default, replaced when the version attribute equals a table entry: "0.92" gives code 2.
    version_ = kRss20;
    for (const auto& [text, code] : kRssVersions)
      if (version && *version == FromLatin1(text)) version_ = code;
    next = State::RssRoot;
  } else if (element.Is("rdf:RDF")) {
    version_ = kRss10;
    next = State::RssRoot;
  } else if (element.Is("feed")) {
    const WideString* version = element.Find("version");
    // Atom 1.0 has no version attribute, so anything but "0.3" counts as 1.0.
    version_ = version && *version == u"0.3" ? kAtom03 : kAtom10;
    next = State::AtomFeed;
  }
  if (next == State::Document) return;
  if (!feed_) feed_ = MakeRef<Feed>();
  feed_->GetRecord().address = address_;
  SetState(next);
}

void FeedParser::SetState(State state) {
  // Setting the present state again does nothing, so the entry actions below run on real changes
  // only.
  if (state == state_) return;
  const State from = state_;
  state_ = state;
  switch (state) {
    case State::Done:
      // Reached at the end of the root element, before the listener hears OnFeedDone. A document
      // that breaks off earlier does not get here, so its feed is not handed over.
      if (feed_ && FeedManager::TryGet()) FeedManager::Get().AddFeed(*feed_);
      return;
    case State::Item:
      entry_ = MakeRef<FeedEntry>(*feed_);
      guid_is_permalink_ = author_seen_ = rich_content_ = false;
      // The item's element is on top of the stack at this point. Its rdf:about serves as the guid
      // until a guid element replaces it.
      if (const WideString* about = stack_.back().Find("rdf:about"); about && !about->empty()) entry_->SetGuid(*about);
      return;
    case State::Author:
      author_return_ = from;
      // Points into the entry or feed that is being filled, so it is good only while entry_ or
      // feed_ still holds that object.
      author_ = from == State::AtomEntry && entry_ ? &entry_->GetAuthor() : &feed_->GetAuthor();
      return;
    case State::AtomEntry:
      // This state is also entered again when an author element ends, and the entry must then be
      // kept. EntryDone empties entry_, so the next entry element gets a new one.
      if (!entry_) entry_ = MakeRef<FeedEntry>(*feed_);
      author_seen_ = rich_content_ = false;
      return;
    default: return;
  }
}

void FeedParser::StartChannel(const Element& element) {
  if (element.Is("item")) return SetState(State::Item);
  // At any depth: the title of an image that follows the channel's own replaces it.
  if (element.Is("title")) PrepareRssContent(feed_->GetTitleContent(), element);
  if (element.Is("description")) PrepareRssContent(feed_->GetSubtitle(), element);
}

void FeedParser::SetInterval(int minutes) {
  // 0 means that no usable interval was read; the feed keeps the one it has.
  if (minutes == 0) return;
  feed_->GetRecord().minimum_interval = minutes;
  feed_->SetUpdateInterval(minutes);
}

void FeedParser::EndChannel(const Element& element) {
  if (element.Is("title")) return StoreRssContent(feed_->GetTitleContent());
  if (element.Is("description")) return StoreRssContent(feed_->GetSubtitle());
  if (element.Is("link")) {
    if (const auto link = Resolve(StripSpace(text_))) feed_->GetLink().address = *link;
    return;
  }
  if (element.Is("dc:creator") || element.Is("author") || element.Is("managingEditor"))
    return FillAuthor(feed_->GetAuthor(), text_);
  if (element.Is("webMaster")) {
    // The web master is a fallback and must not replace an author whose email is known.
    if (feed_->GetAuthor().email.empty()) FillAuthor(feed_->GetAuthor(), text_);
    return;
  }
  if ((element.Is("ttl") || element.Is("sy:updatePeriod")) && !text_.empty())
    return SetInterval(ReadIntervalText(text_));
  if (element.Is("sy:updateFrequency")) {
    const int frequency = ReadNumber(text_);
    // Divides the interval set so far, and so counts on sy:updatePeriod having come first: "daily"
    // with 4 gives 1440 / 4 = 360 minutes. A frequency above the interval gives 0, as 60 / 100
    // does, and SetInterval leaves the interval alone.
    if (frequency != 0) SetInterval(feed_->GetUpdateInterval() / frequency);
    return;
  }
  if (element.Is("channel")) SetState(State::RssRoot);
}

void FeedParser::StartItem(const Element& element) {
  FeedEntry& entry = *entry_;
  if (element.Is("title")) return PrepareRssContent(entry.GetTitle(), element);
  if (element.Is("guid")) {
    const WideString* permalink = element.Find("isPermaLink");
    // A guid is a permalink unless the attribute says "false", in any case, or "0". EndItem then
    // makes a link of it.
    guid_is_permalink_ = !permalink || !(EqualsIgnoreCase(*permalink, "false") || *permalink == u"0");
    return;
  }
  if (element.Is("description")) {
    // A type that is already set shows that another element has claimed the content, so a later
    // description leaves it alone.
    if (entry.GetContent().GetType().empty()) PrepareRssContent(entry.GetContent(), element);
    return;
  }
  if (element.Is("content:encoded")) {
    // Replaces a description, whichever comes first, but gives way to an XHTML body seen before
    // it.
    if (!rich_content_) PrepareRssContent(entry.GetContent(), element);
    return;
  }
  if (IsXhtmlBody(element)) {
    PrepareRssContent(entry.GetContent(), element);
    rich_content_ = true;
    return;
  }
  if (element.Is("enclosure")) {
    FeedLink& link = entry.AddLink(FeedLinkKind::Enclosure);
    if (const WideString* url = element.Find("url"))
      if (const auto address = Resolve(*url)) link.address = *address;
    if (const WideString* type = element.Find("type")) link.type = *type;
  }
}

void FeedParser::EndItem(const Element& element) {
  FeedEntry& entry = *entry_;
  if (element.Is("title")) return StoreRssContent(entry.GetTitle());
  if (element.Is("link")) {
    FeedLink& link = entry.AddLink(FeedLinkKind::Alternate);
    if (const auto address = Resolve(StripSpace(text_))) link.address = *address;
    return;
  }
  if (element.Is("dc:creator") || element.Is("author") || element.Is("managingEditor")) {
    FillAuthor(entry.GetAuthor(), text_);
    // Keeps a later webMaster from replacing this author.
    author_seen_ = true;
    return;
  }
  if (element.Is("webMaster")) {
    if (!author_seen_) FillAuthor(entry.GetAuthor(), text_);
    return;
  }
  if (element.Is("source")) {
    if (entry.GetAuthor().name.empty()) FillAuthor(entry.GetAuthor(), text_);
    return;
  }
  if (element.Is("guid")) {
    entry.SetGuid(StripSpace(text_));
    if (guid_is_permalink_) {
      FeedLink& link = entry.AddLink(FeedLinkKind::Alternate);
      if (const auto address = Resolve(StripSpace(text_))) link.address = *address;
    }
    return;
  }
  if (element.Is("pubDate") || element.Is("lastBuildDate") || element.Is("dc:date")) {
    // A date that cannot be read leaves the entry's date as it was.
    if (const double date = ReadDate(text_); !std::isnan(date)) entry.SetDate(date);
    return;
  }
  if (element.Is("description")) {
    if (!entry.GetContent().HasData()) StoreRssContent(entry.GetContent());
    return;
  }
  if (element.Is("content:encoded")) {
    if (!rich_content_) StoreRssContent(entry.GetContent());
    return;
  }
  if (IsXhtmlBody(element)) return StoreRssContent(entry.GetContent());
  if (element.Is("item")) {
    // The state is left before EntryDone calls the listener, which thus runs when the item is
    // closed.
    SetState(items_at_root_ ? State::RssRoot : State::Channel);
    EntryDone();
  }
}

void FeedParser::StartAtomFeed(const Element& element) {
  if (element.Is("title")) return PrepareAtomContent(feed_->GetTitleContent(), element);
  if (element.Is("subtitle") || element.Is("tagline")) return PrepareAtomContent(feed_->GetSubtitle(), element);
  if (element.Is("link")) {
    const WideString* rel = element.Find("rel");
    // A link without rel is accepted like "self" and "alternate". They all fill the feed's single
    // link, so a field given by a later element replaces the earlier value.
    if (rel && !EqualsIgnoreCase(*rel, "self") && !EqualsIgnoreCase(*rel, "alternate")) return;
    FeedLink& link = feed_->GetLink();
    if (const WideString* title = element.Find("title")) link.title = *title;
    if (const WideString* type = element.Find("type")) link.type = *type;
    if (const WideString* href = element.Find("href"))
      if (const auto address = Resolve(*href)) link.address = *address;
    return;
  }
  if (element.Is("author")) return SetState(State::Author);
  if (element.Is("entry")) SetState(State::AtomEntry);
}

void FeedParser::EndAtomFeed(const Element& element) {
  if (element.Is("title")) return StoreAtomContent(feed_->GetTitleContent());
  if (element.Is("subtitle") || element.Is("tagline")) return StoreAtomContent(feed_->GetSubtitle());
  if (element.Is("icon")) return feed_->SetIcon(StripSpace(text_));
  if (element.Is("feed")) SetState(State::Done);
}

void FeedParser::EndAuthor(const Element& element) {
  if (element.Is("name")) {
    author_->name = StripMarkupTags(text_);
  } else if (element.Is("email")) {
    // Takes the part around the "@"; a text without one leaves the email unchanged.
    if (const AuthorParts parts = SplitAuthorText(text_); parts.email) author_->email = *parts.email;
  } else if (element.Is("author")) {
    // Back to the feed or the entry, whichever held the author. For an entry, SetState keeps the
    // open entry_.
    SetState(author_return_);
  }
}

void FeedParser::StartAtomEntry(const Element& element) {
  FeedEntry& entry = *entry_;
  if (element.Is("title")) return PrepareAtomContent(entry.GetTitle(), element);
  if (element.Is("content")) return PrepareAtomContent(entry.GetContent(), element);
  if (element.Is("summary")) {
    // The summary stands in for the content as long as nothing has set its type; a content element
    // that follows takes its place.
    if (entry.GetContent().GetType().empty()) PrepareAtomContent(entry.GetContent(), element);
    return;
  }
  if (element.Is("author")) return SetState(State::Author);
  if (!element.Is("link")) return;
  const WideString* rel = element.Find("rel");
  // No rel means "alternate". An unknown rel leaves this empty, and no link is added.
  std::optional<FeedLinkKind> kind = rel ? std::nullopt : std::optional(FeedLinkKind::Alternate);
  for (const auto& [name, link_kind] : kAtomLinkKinds)
    if (rel && EqualsIgnoreCase(*rel, name)) kind = link_kind;
  if (!kind) return;
  FeedLink& link = entry.AddLink(*kind);
  if (const WideString* title = element.Find("title")) link.title = *title;
  if (const WideString* type = element.Find("type")) link.type = *type;
  if (const WideString* href = element.Find("href"))
    if (const auto address = Resolve(*href)) link.address = *address;
}

void FeedParser::EndAtomEntry(const Element& element) {
  FeedEntry& entry = *entry_;
  if (element.Is("title")) return StoreAtomContent(entry.GetTitle());
  if (element.Is("summary")) {
    if (!entry.GetContent().HasData()) StoreAtomContent(entry.GetContent());
    return;
  }
  if (element.Is("content")) return StoreAtomContent(entry.GetContent());
  const bool updated = element.Is("updated") || element.Is("modified");
  // An update date replaces any date, while a publication date counts only when none is set. The
  // update thus wins in either order.
  if (updated || ((element.Is("published") || element.Is("created")) && entry.GetDate() == 0)) {
    if (const double date = ReadDate(text_); !std::isnan(date)) entry.SetDate(date);
    return;
  }
  if (element.Is("id")) return entry.SetGuid(StripSpace(text_));
  if (element.Is("entry")) {
    SetState(State::AtomFeed);
    EntryDone();
  }
}

// Contents.

void FeedParser::PrepareRssContent(FeedContent& content, const Element& element) {
  if (element.Is("description") && element.Find("type")) {
    content.SetType(*element.Find("type"));
  } else if (element.Is("content:encoded")) {
    content.SetType(u"text/html");
  } else if (IsXhtmlBody(element)) {
    content.SetType(u"application/xhtml+xml");
    // The capture starts with an empty text_, cleared by StartElement. False keeps the body's
    // direct children in the markup.
    StartCapture(element, false);
  } else {
    content.SetType(version_ == kRss091 || version_ == kRss10 ? u"text/plain" : u"text/html");
  }
  // Taken at the start tag, while the element is still on the stack, so that its own xml:base
  // counts.
  if (content.GetBaseUri().empty()) content.SetBaseUri(CurrentBase());
}

void FeedParser::StoreRssContent(FeedContent& content) {
  // The early versions say nothing of what their texts are.
  if ((version_ == kRss091 || version_ == kRss10) && LooksLikeMarkup(text_)) content.SetType(u"text/html");
  content.SetText(text_);
}

void FeedParser::PrepareAtomContent(FeedContent& content, const Element& element) {
  if (element.Is("content") && element.Find("src")) {
    // The content lies elsewhere, so nothing of this element is stored. Its type is not touched,
    // which lets a later summary fill an otherwise empty content.
    content_mode_ = ContentMode::None;
    return;
  }
  const WideString* type = element.Find("type");
  if (!type || EqualsIgnoreCase(*type, "text") || EqualsIgnoreCase(*type, "text/plain")) {
    content.SetType(u"text/plain");
    content_mode_ = ContentMode::Text;
  } else if (EqualsIgnoreCase(*type, "html") || EqualsIgnoreCase(*type, "text/html")) {
    content.SetType(u"text/html");
    content_mode_ = ContentMode::Escaped;
  } else if (EqualsIgnoreCase(*type, "xhtml") ||
             (StartsWithIgnoreCase(*type, "application/") && EndsWithIgnoreCase(*type, "xml"))) {
    content.SetType(u"application/xhtml+xml");
    content_mode_ = ContentMode::Markup;
  } else {
    content.SetType(*type);
    content_mode_ = ContentMode::None;
  }
  // The mode attribute overrules what the type suggested. Without it, Atom 0.3 content of another
  // type is taken as markup, and its other texts as escaped.
  if (const WideString* mode = element.Find("mode")) {
    if (EqualsIgnoreCase(*mode, "xml")) content_mode_ = ContentMode::Markup;
    if (EqualsIgnoreCase(*mode, "escaped")) content_mode_ = ContentMode::Escaped;
    if (EqualsIgnoreCase(*mode, "base64")) content_mode_ = ContentMode::Base64;
  } else if (version_ == kAtom03 && content_mode_ == ContentMode::None) {
    content_mode_ = element.Is("content") ? ContentMode::Markup : ContentMode::Escaped;
  }
  // Decided last, since the mode can still change above. True leaves out the element that wraps
  // the markup.
  if (content_mode_ == ContentMode::Markup) StartCapture(element, true);
  if (content.GetBaseUri().empty()) content.SetBaseUri(CurrentBase());
}

// Goes by the content_mode_ that PrepareAtomContent left. Only plain text is trimmed, and Base64
// data that cannot be decoded leaves the content unchanged.
void FeedParser::StoreAtomContent(FeedContent& content) {
  switch (content_mode_) {
    case ContentMode::Markup:
    case ContentMode::Escaped: return content.SetText(text_);
    case ContentMode::Base64:
      if (auto bytes = DecodeBase64Content(StripSpace(text_))) content.SetBytes(std::move(*bytes));
      return;
    case ContentMode::Text: return content.SetText(StripSpace(text_));
    case ContentMode::None: return;
  }
}

void FeedParser::EntryDone() {
  if (!feed_ || !entry_) return;
  // Moved out so that entry_ is empty for the next Atom entry, while the local reference keeps
  // this one alive through the listener's call.
  Ref<FeedEntry> entry = std::move(entry_);
  const bool added = feed_->AddEntry(*entry);
  if (entry->GetContent().GetBaseUri().empty()) entry->GetContent().SetBaseUri(CurrentBase());
  listener_.OnEntryDone(*entry, added);
}

// The innermost xml:base wins. MakeElement has already resolved it against the outer ones, so
// nothing needs joining here.
WideString FeedParser::CurrentBase() const {
  for (auto element = stack_.rbegin(); element != stack_.rend(); ++element)
    if (!element->base.empty()) return element->base;
  return address_.UniName();
}

// Empty when the address is empty or cannot be resolved; callers then leave the link's address as
// it is.
std::optional<Url> FeedParser::Resolve(WideView address) const {
  const std::optional<WideString> resolved = ResolveFeedAddress(address, CurrentBase());
  return resolved ? std::optional(UrlApi::GetUrl(*resolved)) : std::nullopt;
}

}  // namespace torvi
