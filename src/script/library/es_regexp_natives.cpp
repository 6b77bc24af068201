#include "foundation/strings/ascii.h"
#include "script/interpreter/es_interpreter.h"
#include "script/library/es_native.h"

namespace torvi {
namespace {

using Request = EsCall::Request;

EsRegExpObject& RegExpIn(EsValue value) {
  EsRegExpObject* regexp = EsObject::Cast<EsRegExpObject>(value);
  if (!regexp) EsThrowError(EsErrorKind::TypeError);
  return *regexp;
}

EsString& TextOrEmpty(EsValue value) { return value.IsUndefined() ? *EsPredefined().empty : *EsToString(value); }

EsValue ConstructRegExp(EsCall& call) {
  if (!call.is_construct && (call.arguments.empty() || call.arguments.size() > 2)) EsThrowError(EsErrorKind::TypeError);
  EsObject* const prototype = call.runtime.GetPrototype(EsStandardClass::RegExp);
  if (const EsRegExpObject* original = EsObject::Cast<EsRegExpObject>(call[0])) {
    if (!call[1].IsUndefined()) EsThrowError(EsErrorKind::TypeError);
    return call.is_construct ? EsValue(original->Clone(prototype, original->IsGlobal())) : call[0];
  }
  for (const size_t index : {0, 1})
    if (call[index].IsObject()) return call.Ask(Request::ConvertToString, index);
  return EsValue(EsRegExpObject::Create(prototype, TextOrEmpty(call[0]), TextOrEmpty(call[1]).Text()));
}

EsValue ToText(EsCall& call) {
  const EsRegExpObject& regexp = RegExpIn(call.this_value);
  const EsRegExpOptions& options = regexp.Program()->options;
  return EsValue(EsString::FromText(Concat(u'/', regexp.Source().Text(), u'/', regexp.IsGlobal() ? u"g" : u"",
                                           options.ignore_case ? u"i" : u"", options.multiline ? u"m" : u"")));
}

EsValue Compile(EsCall& call) {
  EsString& pattern = call.arguments.empty() ? *ToText(call).AsString() : TextOrEmpty(call[0]);
  if (!RegExpIn(call.this_value).SetPattern(pattern, TextOrEmpty(call[1]).Text()))
    EsThrowError(EsErrorKind::SyntaxError);
  return call.this_value;
}

EsValue CaptureText(EsString& subject, const std::optional<EsRegExpResult>& capture) {
  return capture ? EsValue(subject.Substring(capture->start, capture->length)) : EsValue();
}

EsValue MatchArray(EsCall& call, const EsRegExpObject& regexp, EsString& subject) {
  const EsRegExpMatch& match = call.interpreter.LastMatch();
  EsArray* array = call.runtime.NewArray();
  for (uint32_t group = 0; group < match.size(); ++group)
    if (match[group]) array->PutElement(group, CaptureText(subject, match[group]));
  array->SetLength(static_cast<uint32_t>(match.size()));
  array->Properties().Add(EsPredefined().index, EsValue::Int32(match[0]->start), {});
  array->Properties().Add(EsPredefined().input, EsValue(&subject), {});
  for (const auto& [name, group] : regexp.Program()->names) {
    const EsKey key = EsKey::FromString(*EsAtom::FromText(name));
    if (match[group] && key.name != EsPredefined().length) array->PutProperty(key, CaptureText(subject, match[group]));
  }
  return EsValue(array);
}

/// Nothing when the match goes on in the next slice.
std::optional<bool> MatchFrom(EsCall& call, EsRegExpObject& regexp, EsString& subject, uint32_t position, bool search) {
  const std::optional<bool> matched = call.interpreter.Match(regexp, subject, position, search);
  if (!matched) call.Ask(Request::NextSlice);
  if (matched == true) call.runtime.RegExpConstructor().SetLastMatch(subject, call.interpreter.LastMatch());
  return matched;
}

/// MatchFrom for a pattern that is a lone run of units, with the match in `whole`: it is found without the
/// interpreter's matcher, whose match would only be read back again. A search that goes on in the next slice moves
/// `from` to where it does.
[[gnu::always_inline]] inline std::optional<bool> FindRunFrom(EsCall& call, const EsRegExpProgram& program,
                                                              EsString& subject, uint32_t& from, bool search,
                                                              EsRegExpResult& whole) {
  if (from > subject.Length()) return false;
  const EsRegExpMatcher::RunFound found = EsRegExpMatcher::FindRun(program, subject.Text(), static_cast<int>(from),
                                                                   search, EsInterpreter::kMatchStepsPerSlice);
  const EsRegExpMatcher::Outcome outcome = found.GetOutcome();
  if (outcome == EsRegExpMatcher::Outcome::Failed) return false;
  if (outcome == EsRegExpMatcher::Outcome::Suspended) {
    from = static_cast<uint32_t>(found.start);
    return std::nullopt;
  }
  whole = found.Place();
  call.runtime.RegExpConstructor().SetLastMatch(subject, whole);
  return true;
}

/// The next match for a course that goes on after each one, by FindRunFrom where the pattern lets it: `whole` is the
/// match, and `groups` the match with its groups for a pattern that has them, or null.
[[gnu::always_inline]] inline std::optional<bool> NextMatch(EsCall& call, EsRegExpObject& regexp, EsString& subject,
                                                            uint32_t& from, EsRegExpResult& whole,
                                                            const EsRegExpMatch*& groups) {
  const EsRegExpProgram& program = *regexp.Program();
  const bool search = !regexp.IsNoSearch();
  groups = nullptr;
  if (program.lone_run >= 0) return FindRunFrom(call, program, subject, from, search, whole);
  const std::optional<bool> matched = MatchFrom(call, regexp, subject, from, search);
  if (matched == true) {
    groups = &call.interpreter.LastMatch();
    whole = *groups->front();
  }
  return matched;
}

/// As exec() does it, by way of lastIndex.
bool ExecAt(EsCall& call, EsRegExpObject& regexp, EsString& subject) {
  const bool keeps_place = regexp.IsGlobal() || regexp.IsNoSearch();
  const uint32_t position = keeps_place ? EsToUint32(regexp.LastIndex()) : 0;
  const std::optional<bool> matched = MatchFrom(call, regexp, subject, position, !regexp.IsNoSearch());
  if (matched == false) regexp.LastIndex() = EsValue::Int32(0);
  if (matched == true && keeps_place) regexp.LastIndex() = EsValue::Int32(call.interpreter.LastMatch()[0]->End());
  return matched == true;
}

EsValue Exec(EsCall& call) {
  EsRegExpObject& regexp = RegExpIn(call.this_value);
  EsString& subject = call.arguments.empty() ? *EsPredefined().empty : *EsToString(call[0]);
  return ExecAt(call, regexp, subject) ? MatchArray(call, regexp, subject) : EsValue::Null();
}

EsValue Test(EsCall& call) {
  if (call.arguments.size() != 1) EsThrowError(EsErrorKind::TypeError);
  return EsValue::Boolean(ExecAt(call, RegExpIn(call.this_value), *EsToString(call[0])));
}

constexpr EsNative kConstructor{"RegExp", ConstructRegExp, 2};
constexpr EsNative kMethods[] = {
    {"compile", Compile, 1, "-ss-"}, {"exec", Exec, 1, "-s-"}, {"test", Test, 1, "-s-"}, {"toString", ToText}};

// For string.js. After find, the others describe its match, until script runs that may match something else.

/// find(regexp, subject, position): where the next match starts, or -1. It leaves lastIndex alone.
EsValue Find(EsCall& call) {
  EsRegExpObject& regexp = RegExpIn(call[0]);
  const bool matched = MatchFrom(call, regexp, *call[1].AsString(), EsToUint32(call[2]), !regexp.IsNoSearch()) == true;
  return EsValue::Int32(matched ? call.interpreter.LastMatch()[0]->start : -1);
}

/// captures(subject): the matched text and every group's.
EsValue Captures(EsCall& call) {
  EsArray* array = call.runtime.NewArray();
  for (const auto& capture : call.interpreter.LastMatch()) array->Append(CaptureText(*call[0].AsString(), capture));
  return EsValue(array);
}

/// ECMA-262 §15.5.4.11. Takes what follows a "$" off `rest`, if it is one of the forms.
std::optional<WideView> TakeDollarForm(WideView& rest, WideView subject, const EsRegExpMatch& match) {
  const auto part = [&](size_t length, WideView text) { return rest.remove_prefix(length), text; };
  const auto group_text = [&](size_t group) {
    return match[group] ? subject.substr(match[group]->start, match[group]->length) : u"";
  };
  const char16_t c = rest.empty() ? 0 : rest.front();
  if (c == '$') return part(1, u"$");
  if (c == '&') return part(1, group_text(0));
  if (c == '`') return part(1, subject.substr(0, match[0]->start));
  if (c == '\'') return part(1, subject.substr(match[0]->End()));
  if (c < '1' || c > '9') return std::nullopt;
  const size_t group = c - '0';
  const size_t longer = rest.size() > 1 && IsAsciiDigit(rest[1]) ? group * 10 + (rest[1] - '0') : match.size();
  if (longer < match.size()) return part(2, group_text(longer));
  return group < match.size() ? std::optional(part(1, group_text(group))) : std::nullopt;
}

/// Adds to `text` what `replacement` makes of the match, its "$" forms replaced.
void ExpandInto(WideString& text, WideView replacement, WideView subject, const EsRegExpMatch& match) {
  WideView rest = replacement;
  for (size_t dollar; (dollar = rest.find(u'$')) != rest.npos;) {
    text += rest.substr(0, dollar);
    rest.remove_prefix(dollar + 1);
    text += TakeDollarForm(rest, subject, match).value_or(u"$");
  }
  text += rest;
}

/// expand(replacement, subject) for the match of find; with a start and a length, for a piece of plain text.
EsValue Expand(EsCall& call) {
  const WideView replacement = call[0].AsString()->Text();
  if (replacement.find(u'$') == replacement.npos) return call[0];
  const EsRegExpMatch match = call.arguments.size() > 2
                                  ? EsRegExpMatch{EsRegExpResult{EsToInt32(call[2]), EsToInt32(call[3])}}
                                  : call.interpreter.LastMatch();
  WideString text;
  ExpandInto(text, replacement, call[1].AsString()->Text(), match);
  return EsValue(EsString::FromText(text));
}

/// The pieces of a non-empty subject between the places of a separator that is not a pattern.
EsArray* SplitByText(EsRuntime& runtime, EsString& subject, WideView separator, uint32_t limit) {
  const WideView text = subject.Text();
  EsArray* pieces = runtime.NewArray();
  size_t copied = 0;
  for (size_t from = 0; pieces->Length() < limit;) {
    const size_t start = text.find(separator, from);
    if (start == text.npos || start == text.size()) break;
    const size_t end = start + separator.size();
    if (end == copied) {
      ++from;
      continue;
    }
    pieces->Append(EsValue(subject.Substring(copied, start - copied)));
    copied = from = end;
  }
  if (pieces->Length() < limit) pieces->Append(EsValue(subject.Substring(copied, text.size() - copied)));
  return pieces;
}

/// splitText(subject, separator, limit): split without a pattern. Nothing calls back into script, so it runs at once.
EsValue SplitText(EsCall& call) {
  return EsValue(SplitByText(call.runtime, *call[0].AsString(), call[1].AsString()->Text(), EsToUint32(call[2])));
}

constexpr EsNative kPrivates[] = {
    {"isRegExp", [](EsCall& call) { return EsValue::Boolean(EsObject::Cast<EsRegExpObject>(call[0]) != nullptr); }},
    {"find", Find},
    {"matchEnd", [](EsCall& call) { return EsValue::Int32(call.interpreter.LastMatch()[0]->End()); }},
    {"captures", Captures},
    {"expand", Expand},
    {"splitText", SplitText},
};

/// Replace with a RegExp and a function written in script, which is called back for each match; the body runs again
/// with what the function returned. Between its calls it keeps the text made so far (a string that grows in place,
/// which nothing else sees until it is the result), how much of the subject that covers and where the next search
/// begins.
EsValue ReplaceByFunction(EsCall& call, EsRegExpObject& regexp, EsFunction& function) {
  enum Kept { kMade, kCopied, kFrom, kReturned };
  const std::span<const EsValue> kept = call.kept;
  EsString& subject = *call.this_value.AsString();
  EsString* made = nullptr;
  uint32_t copied = 0, from = 0;
  // What the function returned last goes on the end of `made` together with the text that follows it.
  WideView returned_text;
  if (!kept.empty()) {
    made = kept[kMade].IsUndefined() ? nullptr : kept[kMade].AsString();
    copied = static_cast<uint32_t>(kept[kCopied].AsInt32());
    from = static_cast<uint32_t>(kept[kFrom].AsInt32());
  }
  if (kept.size() > kReturned) {
    const EsValue returned = kept[kReturned];
    if (returned.IsObject()) return call.Ask(Request::ConvertToString, call.arguments.size() + kReturned);
    // The string lives on in what the call keeps.
    returned_text = (returned.IsString() ? returned.AsString() : EsToString(returned))->Text();
  }
  const WideView all = subject.Text();
  const auto keep = [&] {
    call.Keep(made ? EsValue(made) : EsValue(), EsValue::Int32(static_cast<int32_t>(copied)),
              EsValue::Int32(static_cast<int32_t>(from)));
  };
  const bool replaced_once = !regexp.IsGlobal() && kept.size() > kReturned;
  const EsRegExpProgram& program = *regexp.Program();
  // The match, and for a pattern with groups the groups too.
  EsRegExpResult whole;
  const EsRegExpMatch* groups = nullptr;
  std::optional<bool> matched = false;
  if (!replaced_once) {
    if (call.interpreter.SliceSpent()) {
      matched = std::nullopt;
    } else if (program.lone_run >= 0) {
      matched = FindRunFrom(call, program, subject, from, !regexp.IsNoSearch(), whole);
    } else if ((matched = MatchFrom(call, regexp, subject, from, !regexp.IsNoSearch())) == true) {
      groups = &call.interpreter.LastMatch();
      whole = *groups->front();
    }
  }
  if (!matched) {
    made = EsString::Append(made, returned_text);
    keep();
    return call.Ask(Request::NextSlice);
  }
  if (!*matched) {
    if (!made && returned_text.empty()) return EsValue(subject.Substring(copied, all.size() - copied));
    return EsValue(EsString::Append(made, returned_text, all.substr(copied)));
  }
  const auto start = static_cast<uint32_t>(whole.start), end = static_cast<uint32_t>(whole.End());
  // The result is seldom much shorter than the subject, and often longer.
  if (!made) made = EsString::Builder(all.size());
  made = EsString::AppendPiece(made, returned_text, all, copied, start - copied);
  copied = end;
  from = end > start ? end : end + 1;
  call.interpreter.Charge(1);
  EsValue* values = call.CallBackArgumentRoom((groups ? groups->size() : 1) + 2, call.interpreter.CallBackArguments());
  if (groups) {
    for (const auto& capture : *groups) *values++ = CaptureText(subject, capture);
  } else {
    *values++ = EsValue(subject.Substring(start, end - start));
  }
  values[0] = EsValue::Int32(static_cast<int32_t>(start));
  values[1] = call.this_value;
  keep();
  return call.CallBack(function);
}

EsValue ReplaceEach(EsCall& call, EsRegExpObject* regexp, EsFunction* function);

/// String.prototype.replace on a string, while the pattern is a RegExp or a primitive and the replacement a primitive
/// or a function written in script; the method's script does the rest. Between its calls it keeps the text made so
/// far, how much of the subject that covers, where the next search begins and, after a call of the replacement, what
/// that returned. The text made so far is a string that grows in place, which nothing else sees until it is the
/// result.
EsValue Replace(EsCall& call) {
  const EsValue pattern = call[0], replacement = call[1];
  EsRegExpObject* const regexp = EsObject::Cast<EsRegExpObject>(pattern);
  EsFunction* const function = EsObject::Cast<EsFunction>(replacement);
  const std::span<const EsValue> kept = call.kept;
  if (kept.empty()) {
    const bool plain_function = function && !function->native && function->code;
    if (!call.this_value.IsString() || (pattern.IsObject() && !regexp) || (replacement.IsObject() && !plain_function))
      return call.Ask(Request::FallBack);
    if (regexp && regexp->IsGlobal()) regexp->LastIndex() = EsValue::Int32(0);
  }
  return regexp && function ? ReplaceByFunction(call, *regexp, *function) : ReplaceEach(call, regexp, function);
}

/// Replace in every case but a RegExp with a function written in script, which is called back once for each match and
/// so runs the body again each time: the text and the match that only this course needs are made here alone.
[[gnu::noinline]] EsValue ReplaceEach(EsCall& call, EsRegExpObject* regexp, EsFunction* function) {
  enum Kept { kMade, kCopied, kFrom, kReturned };
  const EsValue pattern = call[0], replacement = call[1];
  const std::span<const EsValue> kept = call.kept;
  EsString& subject = *call.this_value.AsString();
  const WideView all = subject.Text();
  const bool repeat = regexp && regexp->IsGlobal();
  EsString* made = kept.empty() || kept[kMade].IsUndefined() ? nullptr : kept[kMade].AsString();
  auto copied = static_cast<uint32_t>(kept.empty() ? 0 : kept[kCopied].AsInt32());
  auto from = static_cast<uint32_t>(kept.empty() ? 0 : kept[kFrom].AsInt32());
  // The text of the last replacements when they are not made by a function; it joins `made` when the call ends.
  WideString text;
  // What the function returned last goes on the end of `made` together with the text that follows it.
  WideView returned_text;
  const auto made_value = [&] { return made ? EsValue(made) : EsValue(); };
  const auto finish = [&] {
    if (!made && returned_text.empty()) {
      if (text.empty() && copied == 0) return EsValue(&subject);
      return EsValue(EsString::FromText(text, all.substr(copied)));
    }
    made = EsString::Append(made, returned_text, text);
    return EsValue(EsString::Append(made, all.substr(copied)));
  };
  if (kept.size() > kReturned) {
    const EsValue returned = kept[kReturned];
    if (returned.IsObject()) return call.Ask(Request::ConvertToString, call.arguments.size() + kReturned);
    // The string lives on in what the call keeps.
    returned_text = (returned.IsString() ? returned.AsString() : EsToString(returned))->Text();
    if (!repeat) return finish();
  }

  const EsString* const wanted = regexp ? nullptr : EsToString(pattern);
  const EsString* const replacing = function ? nullptr : EsToString(replacement);
  EsRegExpMatch one_place;
  while (true) {
    const EsRegExpMatch* match = &one_place;
    if (regexp) {
      EsRegExpResult whole;
      const EsRegExpMatch* groups;
      const std::optional<bool> matched =
          call.interpreter.SliceSpent() ? std::nullopt : NextMatch(call, *regexp, subject, from, whole, groups);
      if (!matched) {
        made = EsString::Append(made, std::exchange(returned_text, {}), text);
        call.Keep(made_value(), EsValue::Int32(static_cast<int32_t>(copied)),
                  EsValue::Int32(static_cast<int32_t>(from)));
        return call.Ask(Request::NextSlice);
      }
      if (!*matched) break;
      if (groups)
        match = groups;
      else
        one_place = {whole};
    } else {
      const size_t place = all.find(wanted->Text());
      if (place == all.npos) break;
      one_place = {EsRegExpResult{static_cast<int>(place), static_cast<int>(wanted->Length())}};
    }
    const auto start = static_cast<uint32_t>((*match)[0]->start), end = static_cast<uint32_t>((*match)[0]->End());
    const WideView before = all.substr(copied, start - copied);
    copied = end;
    from = end > start ? end : end + 1;
    call.interpreter.Charge(1);
    if (function) {
      EsValue* values = call.CallBackArgumentRoom(match->size() + 2, call.interpreter.CallBackArguments());
      for (const auto& capture : *match) *values++ = CaptureText(subject, capture);
      values[0] = EsValue::Int32(static_cast<int32_t>(start));
      values[1] = call.this_value;
      // Nothing is left in `text`: the replacements before this one were made by the function too.
      made = EsString::Append(made, std::exchange(returned_text, {}), before);
      call.Keep(made_value(), EsValue::Int32(static_cast<int32_t>(copied)), EsValue::Int32(static_cast<int32_t>(from)));
      return call.CallBack(*function);
    }
    text += before;
    ExpandInto(text, replacing->Text(), all, *match);
    if (!repeat) break;
  }
  return finish();
}

/// Where a global search goes on after a match: past its end, or one place further after an empty one.
uint32_t PastMatch(const EsRegExpResult& match) {
  return static_cast<uint32_t>(match.length > 0 ? match.End() : match.End() + 1);
}

/// String.prototype.match on a string with a global RegExp: the texts of all its matches, or null. Between its calls
/// it keeps the array of those found so far and where the next search begins; the method's script does the rest.
EsValue MatchAll(EsCall& call) {
  enum Kept { kMatches, kFrom };
  EsRegExpObject* const regexp = EsObject::Cast<EsRegExpObject>(call[0]);
  const std::span<const EsValue> kept = call.kept;
  if (kept.empty()) {
    if (!call.this_value.IsString() || !regexp || !regexp->IsGlobal()) return call.Ask(Request::FallBack);
    regexp->LastIndex() = EsValue::Int32(0);
  }
  EsString& subject = *call.this_value.AsString();
  EsArray* const matches = kept.empty() ? call.runtime.NewArray() : EsObject::Cast<EsArray>(kept[kMatches]);
  auto from = static_cast<uint32_t>(kept.empty() ? 0 : kept[kFrom].AsInt32());
  while (true) {
    EsRegExpResult whole;
    const EsRegExpMatch* groups;
    const std::optional<bool> matched =
        call.interpreter.SliceSpent() ? std::nullopt : NextMatch(call, *regexp, subject, from, whole, groups);
    if (!matched) {
      call.Keep(EsValue(matches), EsValue::Int32(static_cast<int32_t>(from)));
      return call.Ask(Request::NextSlice);
    }
    if (!*matched) break;
    matches->Append(EsValue(subject.Substring(whole.start, whole.length)));
    from = PastMatch(whole);
    call.interpreter.Charge(1);
  }
  return matches->Length() > 0 ? EsValue(matches) : EsValue::Null();
}

/// String.prototype.split on a non-empty string by a RegExp or a string, with no limit or a number: the pieces between
/// the matches, each followed by the match's groups. Between its calls it keeps the pieces so far, how much of the
/// subject they cover and where the next search begins; the method's script does the rest.
EsValue SplitByPattern(EsCall& call) {
  enum Kept { kPieces, kCopied, kFrom };
  EsRegExpObject* const regexp = EsObject::Cast<EsRegExpObject>(call[0]);
  const EsValue maximum = call[1];
  const std::span<const EsValue> kept = call.kept;
  const bool by_text = call[0].IsString();
  if (kept.empty() && (!call.this_value.IsString() || call.this_value.AsString()->Length() == 0 ||
                       !(regexp || by_text) || !(maximum.IsUndefined() || maximum.IsNumber())))
    return call.Ask(Request::FallBack);
  EsString& subject = *call.this_value.AsString();
  const uint32_t length = subject.Length();
  const uint32_t limit = maximum.IsUndefined() ? UINT32_MAX : EsToUint32(maximum);
  if (by_text)
    return limit == 0 ? EsValue(call.runtime.NewArray())
                      : EsValue(SplitByText(call.runtime, subject, call[0].AsString()->Text(), limit));
  EsArray* const pieces = kept.empty() ? call.runtime.NewArray() : EsObject::Cast<EsArray>(kept[kPieces]);
  auto copied = static_cast<uint32_t>(kept.empty() ? 0 : kept[kCopied].AsInt32());
  auto from = static_cast<uint32_t>(kept.empty() ? 0 : kept[kFrom].AsInt32());
  while (pieces->Length() < limit) {
    EsRegExpResult whole;
    const EsRegExpMatch* groups;
    const std::optional<bool> matched =
        call.interpreter.SliceSpent() ? std::nullopt : NextMatch(call, *regexp, subject, from, whole, groups);
    if (!matched) {
      call.Keep(EsValue(pieces), EsValue::Int32(static_cast<int32_t>(copied)),
                EsValue::Int32(static_cast<int32_t>(from)));
      return call.Ask(Request::NextSlice);
    }
    if (!*matched || static_cast<uint32_t>(whole.start) == length) break;
    const auto start = static_cast<uint32_t>(whole.start), end = static_cast<uint32_t>(whole.End());
    call.interpreter.Charge(1);
    // An empty match where the last piece ended splits nothing off.
    if (end == copied) {
      ++from;
      continue;
    }
    pieces->Append(EsValue(subject.Substring(copied, start - copied)));
    for (size_t group = 1; groups && group < groups->size() && pieces->Length() < limit; ++group)
      pieces->Append(CaptureText(subject, (*groups)[group]));
    copied = from = end;
  }
  if (pieces->Length() < limit) pieces->Append(EsValue(subject.Substring(copied, length - copied)));
  return EsValue(pieces);
}

constexpr EsNative kStringShortcuts[] = {{"replace", Replace}, {"match", MatchAll}, {"split", SplitByPattern}};

}  // namespace

const EsClassNatives kEsRegExpNatives{&kConstructor, {}, kMethods};
const EsNativeTable kEsStringShortcuts = kStringShortcuts;
const EsNativeTable kEsRegExpPrivates = kPrivates;

}  // namespace torvi
