// Moving between the cards of WML decks: tasks, events and timers (WML 1.3 §9, §11, §12.5).

#include "document/wml/wml_context.h"

#include <algorithm>

#include "document/document_context.h"
#include "document/document_rendering.h"
#include "document/document_tab.h"
#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "document/wml/wml_context_owner.h"
#include "foundation/messages/timer.h"
#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"
#include "network/server_name.h"

namespace torvi {

/// The running timer of a card, and the variable that keeps what is left of it.
struct WmlTimer {
  // The name is copied, so the time left can still be stored after the timer element has gone.
  WmlTimer(std::function<void()> action, WideView name) : timer(std::move(action)), variable(name) {}
  Timer timer;
  WideString variable;
};

namespace {

using Wml = WmlElementType;

constexpr uint32_t kMillisecondsPerTick = 100;
// Ten ticks make a second, so this is 864,000 ticks, or 24 hours. In milliseconds that is
// 86,400,000, which fits the uint32_t that StartTimer passes on.
constexpr int kMaxTicks = 24 * 60 * 60 * 10;

// Looks at direct children only. A null parent gives null, which lets StartTimer ask without a
// current card.
HtmlElement* FindChild(const HtmlElement* parent, Wml type) {
  return parent ? FindElement(ActualChildren(*parent),
                              [type](const HtmlElement& child) { return child.IsMatchingType(type); })
                : nullptr;
}

HtmlElement* TemplateOf(const HtmlElement& card) { return FindChild(card.ParentActual(), Wml::Template); }

// A do without a name goes by its type, so a card's unnamed do of type "accept" hides a template's
// do named "accept".
WideView NameOfDo(const HtmlElement& element) {
  return element.GetNameAttr().empty() ? element.GetTextAttr(WmlAttr::Type) : element.GetNameAttr();
}

/// A do is not shown when its task is noop, or when it is the template's and the card has one of the same name.
bool IsInactiveDo(const HtmlElement& element, const HtmlElement* card) {
  const HtmlElement* task = WmlContext::GetTaskOfElement(element);
  if (task && task->IsMatchingType(Wml::Noop)) return true;
  // With a null card only the noop test counts. ElementEnded asks that way during parsing, when
  // the card may still lack elements; RefreshCard repeats the test with the card.
  return card && !card->IsAncestorOf(&element) &&
         FindElement(ActualSubtree(*card), [&element](const HtmlElement& other) {
           return other.IsMatchingType(Wml::Do) && NameOfDo(other) == NameOfDo(element);
         });
}

// The prefix must end where a path segment ends: "/a" takes in "/a" and "/a/b", but not "/ab".
bool IsBelowPath(std::string_view path, std::string_view prefix) {
  return path.starts_with(prefix) &&
         (prefix.ends_with('/') || path.size() == prefix.size() || path[prefix.size()] == '/');
}

}  // namespace

WmlContext::WmlContext(WmlContextOwner* owner) : owner_(owner), flags_(WmlCardFlag::SendReferrer) {}

// Defined here, where WmlTimer is complete, as the unique_ptr needs the whole type to delete it.
WmlContext::~WmlContext() = default;

void WmlContext::CopyFrom(const WmlContext& source) { variables_ = source.variables_; }

DocumentParts* WmlContext::CurrentDocument() const { return owner_ ? owner_->GetCurrentDocumentParts() : nullptr; }

bool WmlContext::IsInCurrentCard(const HtmlElement& element) const {
  return current_card_ && current_card_->IsAncestorOf(&element);
}

// The timer stops first, so that its time left is among the variables when they are copied. The
// copy is made only if none is held: a second BeginCard before EndCard keeps the state from before
// the first.
void WmlContext::BeginCard() {
  StopTimer();
  if (HasFlag(WmlCardFlag::NewContext)) variables_.clear();
  if (!previous_variables_) previous_variables_ = variables_;
  current_card_ = nullptr;
  flags_.Clear({WmlCardFlag::AccessDenied, WmlCardFlag::MovedBackwards, WmlCardFlag::CardFound});
  flags_.Set(WmlCardFlag::Entering);
  flags_.Set(WmlCardFlag::FirstInContext, start_number_ < 0);
}

void WmlContext::EndCard() {
  DocumentParts* document = CurrentDocument();
  const DocumentContext context(document);
  // Before the deck is parsed this leaves Entering set for a later call. Once the flag is cleared
  // below, further calls do nothing, so the entry event runs once for a move.
  if (!HasFlag(WmlCardFlag::Entering) || !context.logical_document || !context.logical_document->IsParsed()) return;
  // No card was entered during parsing, for instance because the deck had been parsed already.
  // Entering must still be set here, as Register enters a card only then.
  if (!current_card_) RegisterDeck(*document);
  flags_.Clear(WmlCardFlag::Entering);
  // Returns before the copy of the variables is dropped, so ShowError or ResetToPreviousCard can
  // still put them back.
  if (HasFlag(WmlCardFlag::AccessDenied)) {
    current_card_ = nullptr;
    context.profile->RequestRootReflow();
    return;
  }
  previous_variables_.reset();
  RefreshCard(*document);
  // The timer is started here only if no task took over: a go leaves the card, and a refresh
  // starts the timer itself.
  if (!RunCardEvent(HasFlag(WmlCardFlag::MovedBackwards) ? WmlAttr::Onenterbackward : WmlAttr::Onenterforward))
    StartTimer();
}

// The copy is not used up, and BeginCard does not replace one that is held, so the move can be
// undone again.
void WmlContext::ResetToPreviousCard() {
  if (previous_variables_) variables_ = *previous_variables_;
  BeginCard();
}

void WmlContext::ShowError() {
  // Takes the copy out, so that the next BeginCard makes a new one.
  if (previous_variables_) variables_ = *std::exchange(previous_variables_, std::nullopt);
  flags_.Clear(WmlCardFlag::Entering);
}

void WmlContext::Register(HtmlElement& element, DocumentParts& document) {
  if (element.IsMatchingType(Wml::Access)) CheckAccess(element, document);
  if (!element.IsMatchingType(Wml::Card) || current_card_ || !HasFlag(WmlCardFlag::Entering)) return;
  // The first card that fits wins, as current_card_ is then set. With the fragment "menu" that is
  // the card whose id is "menu"; without a fragment it is the first card.
  const WideView wanted = owner_ ? owner_->GetLoadingUrl().RelativeName() : WideView();
  if (wanted.empty() || element.GetId() == wanted) EnterCard(element);
}

void WmlContext::ElementEnded(HtmlElement& element, DocumentParts& document) {
  // The task is a descendant of the do, so it can be looked for only when the do has ended.
  if (element.IsMatchingType(Wml::Do) && IsInactiveDo(element, nullptr)) {
    element.SetAttr(InternalAttr::WmlNoopDo, AttrValue::Bool(true));
    element.MarkSiblingsForRestyle(DocumentContext(&document).rendering);
  }
  if (&element == current_card_) DocumentContext(&document).tab()->UpdateTitle(true);
}

void WmlContext::RegisterDeck(DocumentParts& document) {
  const HtmlElement* deck = DocumentContext(&document).logical_document->document_element();
  if (!deck) return;
  for (HtmlElement& element : ActualSubtree(*deck)) Register(element, document);
  // A fragment that names no card leads to the first.
  if (HtmlElement* first = current_card_ ? nullptr : FindChild(deck, Wml::Card)) EnterCard(*first);
}

// current_card_ does not own its element, so it must be reset when that is removed. Stopping the
// timer also stores its time left.
void WmlContext::ElementRemoved(const HtmlElement& element) {
  if (&element != current_card_) return;
  StopTimer();
  current_card_ = nullptr;
}

// A step back keeps the variables even if the card has newcontext. Clearing them does not touch
// previous_variables_, so the move can still be undone.
void WmlContext::EnterCard(HtmlElement& card) {
  if (HasFlag(WmlCardFlag::AccessDenied)) return;
  current_card_ = &card;
  flags_.Set(WmlCardFlag::CardFound);
  if (!card.GetBoolAttr(WmlAttr::Newcontext) || HasFlag(WmlCardFlag::MovedBackwards)) return;
  variables_.clear();
  flags_.Set(WmlCardFlag::NewContext);
}

/// The access element says which other decks may lead to this one.
void WmlContext::CheckAccess(const HtmlElement& access, DocumentParts& document) {
  if (!owner_) return;
  const Url& referrer = owner_->GetCurrentUrl();
  // An empty referrer, a move within the same deck and a step back are not checked.
  if (referrer.IsEmpty() || referrer == DocumentContext(&document).rendering->GetUrl() ||
      HasFlag(WmlCardFlag::MovedBackwards))
    return;
  const NarrowString domain = ToLowerAscii(ToLatin1(access.GetTextAttr(WmlAttr::Domain)));
  const WideView path = access.GetTextAttr(WmlAttr::Path);
  // An empty domain or path restricts nothing; if both are given, the referrer must fit both.
  const bool domain_fits = domain.empty() || (referrer.GetServerName() && referrer.GetServerName()->IsInDomain(domain));
  const bool path_fits = path.empty() || IsBelowPath(referrer.Path(), access.ResolveUrlAttr(path).Path());
  if (!domain_fits || !path_fits) flags_.Set(WmlCardFlag::AccessDenied);
}

/// Shows the current card with the variables as they are now.
void WmlContext::RefreshCard(DocumentParts& document) {
  if (!current_card_) return;
  const DocumentContext context(&document);
  for (const HtmlElement* part : {current_card_, TemplateOf(*current_card_)}) {
    if (!part) continue;
    // The controls go first: they may set the variables that the texts show.
    for (HtmlElement& element : ActualSubtree(*part)) {
      if (element.IsMatchingType(ElementType::Input)) ApplyInputVariable(element);
      if (element.IsMatchingType(ElementType::Select)) ApplySelectVariables(element);
      if (element.IsMatchingType(Wml::Do))
        element.SetAttr(InternalAttr::WmlNoopDo, AttrValue::Bool(IsInactiveDo(element, current_card_)));
    }
    // The attribute keeps the text with its references, and only the child gets the substituted
    // form. Each refresh can therefore start again from the source.
    for (HtmlElement& group : ActualSubtree(*part))
      if (const auto source = group.FindTextAttr(InternalAttr::WmlText); source && group.FirstChildActual())
        group.FirstChildActual()->SetTextAndNotify(context, SubstituteVariables(*source));
  }
  context.profile->RequestRootReflow();
  context.tab()->UpdateTitle(true);
}

// Elements of other kinds give null even with a task below them, so an option does not pass for
// the task of its onevent.
HtmlElement* WmlContext::GetTaskOfElement(const HtmlElement& element) {
  const auto is_task = [](const HtmlElement& node) {
    return node.IsAnyOf(Wml::Go, Wml::Prev, Wml::Refresh, Wml::Noop);
  };
  return is_task(element) || element.IsAnyOf(Wml::Do, Wml::Anchor, Wml::Onevent)
             ? FindElement(ActualSubtree(element), is_task)
             : nullptr;
}

Url WmlContext::ResolveElementUrl(const HtmlElement& element) const {
  const HtmlElement* task = GetTaskOfElement(element);
  if (!task || task->IsMatchingType(Wml::Noop)) return {};
  // The other two tasks have no address of their own, but are links all the same.
  return task->ResolveUrlAttr(task->IsMatchingType(Wml::Go) ? task->GetTextAttr(WmlAttr::Href) : WideView(),
                              WmlAttr::Href);
}

void WmlContext::RunTask(HtmlElement& element, DocumentParts& document) {
  HtmlElement* task = GetTaskOfElement(element);
  if (!task || task->IsMatchingType(Wml::Noop)) return;
  // Must come before the setvars, which may read the time left or overwrite it, and so decide
  // where a refresh starts the timer again. A noop has returned above and leaves the timer
  // running.
  StopTimer();
  CollectSetvars(*task);
  if (task->IsMatchingType(Wml::Refresh)) {
    RefreshCard(document);
    StartTimer();
  } else if (task->IsMatchingType(Wml::Prev)) {
    DocumentContext(&document).tab()->PostHistoryBack();
  } else {
    flags_.Set(WmlCardFlag::SendReferrer, task->GetBoolAttr(WmlAttr::Sendreferer));
    // A go with postfields is submitted by the owner even if its method is not post.
    if (FindChild(task, Wml::Postfield) || task->GetFormMethod() == FormMethod::Post) {
      if (owner_) owner_->SubmitGoTask(document, *task);
    } else {
      Go(ResolveElementUrl(*task), document, task->GetNumberAttr(WmlAttr::CacheControl, 1) == 0);
    }
  }
}

/// From the message loop, as a task may run while its own deck is being loaded.
void WmlContext::Go(const Url& url, DocumentParts& document, bool reload) {
  if (url.IsEmpty() || !owner_) return;
  owner_->OpenUrlLater(url, DocumentContext(&document).rendering->GetUrl(), reload);
}

/// Nothing when `owner` binds no task to the event; else whether the task leaves the card or starts its timer.
std::optional<bool> WmlContext::RunEvent(HtmlElement& owner, WmlAttr event, DocumentParts& document) {
  // An address in the owner's own event attribute goes before an onevent child.
  if (const std::optional<WideView> address = owner.FindTextAttr(event)) {
    StopTimer();
    Go(owner.ResolveUrlAttr(*address, WmlAttr::Href), document, false);
    return true;
  }
  const WideView name = AttrNameFromCode(static_cast<AttrCode>(event), NamespaceType::Wml);
  HtmlElement* binding = FindElement(ActualChildren(owner), [name](const HtmlElement& child) {
    return child.IsMatchingType(Wml::Onevent) && child.GetTextAttr(WmlAttr::Type) == name;
  });
  if (!binding) return std::nullopt;
  const HtmlElement* task = GetTaskOfElement(*binding);
  const bool acts = task && !task->IsMatchingType(Wml::Noop);
  RunTask(*binding, document);
  return acts;
}

bool WmlContext::RunCardEvent(WmlAttr event) {
  DocumentParts* document = CurrentDocument();
  if (!document || !current_card_) return false;
  // The card goes before the template. A noop bound in the card gives false rather than nothing,
  // which ends the search and so hides the template's task.
  for (HtmlElement* owner : {current_card_, TemplateOf(*current_card_)})
    if (const std::optional<bool> acted = owner ? RunEvent(*owner, event, *document) : std::nullopt) return *acted;
  return false;
}

void WmlContext::StartTimer() {
  const HtmlElement* element = FindChild(current_card_, Wml::Timer);
  if (!element) return;
  // The variable goes before the value attribute, so a timer stopped with 20 ticks left goes on
  // from 20. A kept "0" is not empty either, and the timer then stays off.
  const WideView kept = GetVariable(element->GetNameAttr());
  const int ticks = UniAtoi(kept.empty() ? SubstituteVariables(element->GetValueAttr().value_or(u"")) : kept);
  if (ticks <= 0) return;
  timer_ = std::make_unique<WmlTimer>([this] { OnTimer(); }, element->GetNameAttr());
  timer_->timer.Start(static_cast<uint32_t>(std::min(ticks, kMaxTicks)) * kMillisecondsPerTick);
}

void WmlContext::OnTimer() {
  // The task may cause other references to this context to be dropped; this one holds it until the
  // function returns.
  const Ref<WmlContext> keep_alive(this);
  StopTimer();
  // The frame may have gone on to another kind of document, leaving this context in its history.
  if (owner_ && owner_->GetWmlContext() == this) RunCardEvent(WmlAttr::Ontimer);
}

// Emptying timer_ first makes a second call do nothing. Only whole ticks are stored: 1950 ms left
// gives 19, and less than 100 ms gives "0". Without a name nothing is stored, and the next start
// uses the value attribute.
void WmlContext::StopTimer() {
  if (const std::unique_ptr<WmlTimer> running = std::move(timer_))
    SetVariable(running->variable, ToWideString(running->timer.Stop() / kMillisecondsPerTick));
}

}  // namespace torvi
