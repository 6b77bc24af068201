#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "document/names/wml_names.h"
#include "foundation/containers/flags.h"
#include "foundation/containers/ref.h"
#include "foundation/strings/wide_string.h"
#include "url/url.h"

namespace torvi {

class DocumentParts;
class HtmlElement;
class WmlContextOwner;
struct WmlTimer;

enum class WmlCardFlag : uint16_t {
  AccessDenied = 0x2,      ///< The deck's access element shuts the referrer out.
  Entering = 0x4,          ///< Between BeginCard and EndCard.
  MovedBackwards = 0x8,    ///< The card is entered by a step back in history.
  NewContext = 0x100,      ///< Older WML history is to be dropped.
  FirstInContext = 0x800,  ///< With Entering: this step is where the context starts.
  CardFound = 0x2000,
  SendReferrer = 0x8000,
};

/// What is escaped when a variable reference names no conversion of its own.
enum class WmlEscaping : bool { None, Url };

/// The WML state of one frame: its variables, and the current card with its events and timer.
/// The frame that owns it and the frame's history steps share it.
class WmlContext : public RefCounted<WmlContext> {
 public:
  /// `owner` is null for a context that no frame keeps.
  explicit WmlContext(WmlContextOwner* owner);
  ~WmlContext();
  /// Takes over the variables of another frame's context.
  void CopyFrom(const WmlContext& source);

  // Moving between cards.

  /// Starts a move to a card, keeping the state before it until EndCard.
  void BeginCard();
  /// Completes the move once the deck is parsed: runs the card's entry event, or else starts its timer.
  void EndCard();
  /// Undoes the move and begins it again.
  void ResetToPreviousCard();
  /// Undoes the move, as the deck is closed to the referrer.
  void ShowError();
  bool HasFlag(Flags<WmlCardFlag> flags) const { return flags_.Has(flags); }
  void SetFlag(Flags<WmlCardFlag> flags, bool on = true) { flags_.Set(flags, on); }
  /// The history number at which the context starts, or -1.
  int start_number() const { return start_number_; }
  void set_start_number(int number) { start_number_ = number; }
  /// The one card of the deck that is shown.
  HtmlElement* current_card() const { return current_card_; }

  /// Notes a card, template, do, timer, access or other element that the parser has made.
  void Register(HtmlElement& element, DocumentParts& document);
  void ElementEnded(HtmlElement& element, DocumentParts& document);
  /// The same for every element of a deck that has been parsed already.
  void RegisterDeck(DocumentParts& document);
  void ElementRemoved(const HtmlElement& element);

  // Variables.

  /// Empty for a variable that is not set.
  WideView GetVariable(WideView name) const;
  void SetVariable(WideView name, WideView value);
  /// Replaces $name, $(name), $(name:conversion) and $$, giving at most 4096 characters.
  WideString SubstituteVariables(WideView text, WmlEscaping escaping = WmlEscaping::None) const;
  static bool HasVariableReferences(WideView text) { return text.find(u'$') != WideView::npos; }
  /// Stores the value of an INPUT or TEXTAREA in the variable that it names.
  void InputChanged(HtmlElement& control);
  /// Gives an INPUT the value of its variable, or the variable the default of the INPUT.
  void ApplyInputVariable(HtmlElement& input);
  /// Stores the selection of a SELECT in its variables; with `run_onpick` the picked option's task runs.
  void SelectChanged(HtmlElement& select, bool run_onpick = false);
  /// Selects the options that the variables or defaults of a SELECT name.
  void ApplySelectVariables(HtmlElement& select);

  // Tasks.

  /// The go, prev, refresh or noop of a do, anchor or onevent.
  static HtmlElement* GetTaskOfElement(const HtmlElement& element);
  /// Where a do, anchor or go leads; empty when it leads nowhere.
  Url ResolveElementUrl(const HtmlElement& element) const;
  /// Performs the setvar elements of a task.
  void CollectSetvars(const HtmlElement& task);
  /// Performs the task of a do, anchor or onevent.
  void RunTask(HtmlElement& element, DocumentParts& document);

 private:
  using Variables = std::map<WideString, WideString, std::less<>>;

  DocumentParts* CurrentDocument() const;
  bool IsInCurrentCard(const HtmlElement& element) const;
  void EnterCard(HtmlElement& card);
  void CheckAccess(const HtmlElement& access, DocumentParts& document);
  void RefreshCard(DocumentParts& document);
  std::optional<bool> RunEvent(HtmlElement& owner, WmlAttr event, DocumentParts& document);
  bool RunCardEvent(WmlAttr event);
  void StartTimer();
  void StopTimer();
  void OnTimer();
  void Go(const Url& url, DocumentParts& document, bool reload);

  WmlContextOwner* owner_;
  Variables variables_;
  std::optional<Variables> previous_variables_;
  Flags<WmlCardFlag> flags_;
  int start_number_ = -1;
  HtmlElement* current_card_ = nullptr;
  std::unique_ptr<WmlTimer> timer_;
};

}  // namespace torvi
