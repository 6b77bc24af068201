#include <algorithm>
#include <optional>

#include "foundation/status.h"
#include "foundation/strings/ascii.h"
#include "script/es_characters.h"
#include "script/regexp/es_regexp_program.h"

namespace torvi {
namespace {

using Kind = EsRegExpNode::Kind;
constexpr int kUnlimited = EsRegExpNode::kUnlimited;
constexpr int kMaxNesting = 256;

bool IsFormatCharacter(char16_t c) {
  return c == 0xAD || (c >= 0x200C && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2061 && c <= 0x2063) ||
         (c >= 0x206A && c <= 0x206F);
}

/// What "\d", "\s", "\w" and their capitals stand for.
std::optional<EsRegExpClass> PredefinedClass(char16_t letter) {
  WideView bounds;
  switch (ToLowerAscii(letter)) {
    case 'd': bounds = u"09"; break;
    case 'w': bounds = u"09AZ__az"; break;
    case 's': bounds = u"\t\r  \u00A0\u00A0\u1680\u1680\u2000\u200B\u2028\u2029\u202F\u202F\u3000\u3000"; break;
    default: return std::nullopt;
  }
  EsRegExpClass members;
  for (size_t index = 0; index < bounds.size(); index += 2) members.Add(bounds[index], bounds[index + 1]);
  members.Finish(IsAsciiUpper(letter));
  return members;
}

/// One pass over a pattern. A syntax error is raised as STATUS_ERROR.
class Compiler {
 public:
  /// A decimal escape above `group_total` is a character, not a back-reference.
  Compiler(WideView pattern, EsRegExpProgram& program, int group_total)
      : rest_(pattern), program_(program), nodes_(program.nodes), group_total_(group_total) {}

  /// Gives the highest group that is referred to.
  int Compile() {
    ParseDisjunction(0);
    Require(rest_.empty());
    Require(std::ranges::count(program_.names, 0, &EsRegExpProgram::NamedGroup::group) == 0);
    nodes_.push_back({Kind::Match});
    return highest_reference_;
  }

 private:
  struct Quantifier {
    int min;
    int max;
  };

  void ParseDisjunction(int depth) {
    Require(depth < kMaxNesting);
    std::vector<int> jumps_to_end;
    while (true) {
      const int start = Size();
      for (SkipIgnored(); !rest_.empty() && Peek() != '|' && Peek() != ')'; SkipIgnored()) ParseTerm(depth);
      if (!Take(u"|")) break;
      Insert(start, {{.kind = Kind::Alternative, .distance = Size() - start + 2}});
      jumps_to_end.push_back(Size());
      nodes_.push_back({Kind::Jump});
    }
    for (const int jump : jumps_to_end) nodes_[jump].distance = Size() - jump;
  }

  void ParseTerm(int depth) {
    constexpr std::pair<WideView, Kind> kAssertions[] = {
        {u"^", Kind::LineStart}, {u"$", Kind::LineEnd}, {u"\\b", Kind::WordBoundary}, {u"\\B", Kind::NotWordBoundary}};
    for (const auto& [text, kind] : kAssertions)
      if (Take(text)) return nodes_.push_back({kind});

    const int start = Size();
    const int first_group = program_.group_count + 1;
    ParseAtom(depth);
    if (const auto quantifier = ParseQuantifier()) Repeat(start, first_group, *quantifier, !Take(u"?"));
  }

  void ParseAtom(int depth) {
    Require(!AtQuantifier());
    switch (const char16_t c = Next()) {
      case '.': return nodes_.push_back({Kind::AnyChar});
      case '(': return ParseGroup(depth + 1);
      case '[': return ParseClass();
      case '\\': return ParseAtomEscape();
      default: return AddChar(c);
    }
  }

  bool AtQuantifier() const {
    return Peek() == '*' || Peek() == '+' || Peek() == '?' || (Peek() == '{' && IsAsciiDigit(Peek(1)));
  }

  std::optional<Quantifier> ParseQuantifier() {
    if (!AtQuantifier()) return std::nullopt;
    if (const char16_t c = Next(); c != '{') return Quantifier{c == '+', c == '?' ? 1 : kUnlimited};
    const int min = ParseDecimal();
    int max = min;
    if (Take(u",")) {
      if (!IsAsciiDigit(Peek()) && Peek() != '}') return Quantifier{0, kUnlimited};
      max = Peek() == '}' ? kUnlimited : ParseDecimal();
    }
    Require(Take(u"}") && min <= max);
    return Quantifier{min, max};
  }

  /// Wraps the nodes from `start` on.
  void Repeat(int start, int first_group, Quantifier times, bool greedy) {
    if (greedy && Size() == start + 1 && nodes_[start].TakesOneUnit())
      return Insert(start, {{.kind = Kind::RepeatUnit, .min = times.min, .max = times.max}});
    if (first_group <= program_.group_count)
      Insert(start, {{.kind = Kind::ClearGroups, .min = first_group, .max = program_.group_count + 1}});
    const int loop = program_.loop_count++;
    const int length = Size() - start;
    Insert(start, {{.kind = Kind::StartLoop, .index = loop},
                   {.kind = Kind::Loop,
                    .greedy = greedy,
                    .index = loop,
                    .distance = length + 2,
                    .min = times.min,
                    .max = times.max}});
    nodes_.push_back({.kind = Kind::EndLoop, .index = loop, .distance = -length - 1, .min = times.min});
  }

  void ParseGroup(int depth) {
    const int start = Size();
    if (Take(u"?:")) {
      ParseDisjunction(depth);
    } else if (const bool positive = Take(u"?="); positive || Take(u"?!")) {
      nodes_.push_back({positive ? Kind::Lookahead : Kind::NegativeLookahead});
      ParseDisjunction(depth);
      nodes_.push_back({Kind::EndLookahead});
      nodes_[start].distance = Size() - start;
    } else if (Take(u"?#")) {
      TakeUntil(u")");
    } else if (Take(u"?P=")) {
      nodes_.push_back({.kind = Kind::NamedReference, .index = FindName(TakeUntil(u")"))});
    } else {
      ParseCapture(depth);
    }
    Require(Take(u")"));
  }

  void ParseCapture(int depth) {
    const int group = ++program_.group_count;
    if (Take(u"?P<")) {
      const int name = FindName(TakeUntil(u">)"));
      Require(Take(u">") && std::exchange(program_.names[name].group, group) == 0);
    }
    nodes_.push_back({.kind = Kind::OpenGroup, .index = group});
    ParseDisjunction(depth);
    nodes_.push_back({.kind = Kind::CloseGroup, .index = group});
  }

  int FindName(WideView name) {
    Require(!name.empty());
    auto& names = program_.names;
    const auto index = std::ranges::find(names, name, &EsRegExpProgram::NamedGroup::name) - names.begin();
    if (index == std::ssize(names)) names.push_back({WideString(name)});
    return static_cast<int>(index);
  }

  void ParseAtomEscape() {
    if (auto members = PredefinedClass(Peek())) {
      Next();
      return AddClass(std::move(*members));
    }
    if (Peek() < '1' || Peek() > '9') return AddChar(ParseCharacterEscape());
    const WideView digits = rest_;
    if (const int group = ParseDecimal(); group <= group_total_) {
      highest_reference_ = std::max(highest_reference_, group);
      return nodes_.push_back({.kind = Kind::BackReference, .index = group});
    }
    rest_ = digits;
    AddChar(static_cast<char16_t>(ParseDecimal(2)));
  }

  char16_t ParseCharacterEscape() {
    switch (const char16_t c = Next()) {
      case 'f': return '\f';
      case 'n': return '\n';
      case 'r': return '\r';
      case 't': return '\t';
      case 'v': return '\v';
      case 'c': Require(IsAsciiAlpha(Peek())); return Next() % 32;
      case 'x': return ParseHex(2).value_or(c);
      case 'u': return ParseHex(4).value_or(c);
      case '0': {
        char16_t value = 0;
        for (int count = 0; count < 2 && EsIsOctalDigit(Peek()); ++count) value = value * 8 + (Next() - '0');
        return value;
      }
      default: return c;
    }
  }

  void ParseClass() {
    const bool negated = Take(u"^");
    EsRegExpClass listed;
    EsRegExpClass predefined;
    for (SkipIgnored(); !Take(u"]"); SkipIgnored()) {
      const std::optional<char16_t> low = ParseClassAtom(predefined);
      if (!low) continue;
      std::optional<char16_t> high = low;
      SkipIgnored();
      if (Peek(1) != ']' && Take(u"-")) {
        SkipIgnored();
        high = ParseClassAtom(predefined);
      }
      Require(high && *low <= *high);
      listed.Add(*low, *high);
    }
    if (program_.options.ignore_case) listed.AddFoldedForms();
    listed.Add(predefined);
    listed.Finish(negated);
    AddClass(std::move(listed));
  }

  /// Gives a single character, or adds a class escape to `predefined`.
  std::optional<char16_t> ParseClassAtom(EsRegExpClass& predefined) {
    if (!Take(u"\\")) return Next();
    if (Take(u"b")) return '\b';
    if (Peek() >= '1' && Peek() <= '9') return static_cast<char16_t>(ParseDecimal());
    const auto members = PredefinedClass(Peek());
    if (!members) return ParseCharacterEscape();
    Next();
    predefined.Add(*members);
    return std::nullopt;
  }

  int ParseDecimal(int max_digits = kUnlimited) {
    int64_t value = 0;
    for (int count = 0; count < max_digits && IsAsciiDigit(Peek()); ++count) {
      value = value * 10 + (Next() - '0');
      Require(value < kUnlimited);
    }
    return static_cast<int>(value);
  }

  std::optional<char16_t> ParseHex(size_t digits) {
    const std::optional<char16_t> value = EsHexUnit(rest_, digits);
    if (value) rest_.remove_prefix(digits);
    return value;
  }

  void SkipIgnored() {
    while (program_.options.extended && !rest_.empty()) {
      if (Peek() == '#')
        TakeUntil(u"\n\r\u2028\u2029");
      else if (IsAsciiSpace(Peek()) || Peek() == '\v' || EsIsWideSpace(Peek()) || IsFormatCharacter(Peek()))
        Next();
      else
        return;
    }
  }

  void AddChar(char16_t c) {
    nodes_.push_back({.kind = Kind::Char, .index = program_.options.ignore_case ? EsRegExpFold(c) : c});
  }

  void AddClass(EsRegExpClass members) {
    nodes_.push_back({.kind = Kind::Class, .index = static_cast<int>(program_.classes.size())});
    program_.classes.push_back(std::move(members));
  }

  void Insert(int position, std::initializer_list<EsRegExpNode> nodes) {
    nodes_.insert(nodes_.begin() + position, nodes);
  }
  int Size() const { return static_cast<int>(nodes_.size()); }

  char16_t Peek(size_t ahead = 0) const { return ahead < rest_.size() ? rest_[ahead] : 0; }

  char16_t Next() {
    Require(!rest_.empty());
    return std::exchange(rest_, rest_.substr(1)).front();
  }

  bool Take(WideView text) { return rest_.starts_with(text) && (rest_.remove_prefix(text.size()), true); }

  WideView TakeUntil(WideView stops) {
    const WideView taken = rest_.substr(0, rest_.find_first_of(stops));
    rest_.remove_prefix(taken.size());
    return taken;
  }

  static void Require(bool well_formed) {
    if (!well_formed) RaiseError(STATUS_ERROR);
  }

  WideView rest_;
  EsRegExpProgram& program_;
  std::vector<EsRegExpNode>& nodes_;
  int group_total_;
  int highest_reference_ = 0;
};

/// Adds the units that the node, which takes one, can match.
void AddUnitsOf(const EsRegExpProgram& program, const EsRegExpNode& node, EsRegExpProgram::UnitSet& units) {
  const bool fold = program.options.ignore_case;
  // Folding keeps a unit within ASCII or beyond it, so a Char of ASCII matches nothing beyond.
  const bool beyond = node.kind == Kind::AnyChar ? true
                      : node.kind == Kind::Char  ? node.index >= kEsAsciiCount
                                                 : program.classes[node.index].ReachesBeyondAscii();
  if (beyond) units.AddBeyondAscii();
  for (char16_t c = 0; c < kEsAsciiCount; ++c) {
    const char16_t compared = fold ? EsRegExpFold(c) : c;
    const bool matches = node.kind == Kind::AnyChar ? !EsIsLineTerminator(c)
                         : node.kind == Kind::Char  ? compared == node.index
                                                    : program.classes[node.index].Matches(compared);
    if (matches) units.Add(c);
  }
}

/// The units of \\w.
const EsRegExpProgram::UnitSet& WordUnits() {
  static const EsRegExpProgram::UnitSet kWordUnits = [] {
    EsRegExpProgram::UnitSet word;
    for (char16_t c = 0; c < kEsAsciiCount; ++c)
      if (IsAsciiAlphanumeric(c) || c == '_') word.Add(c);
    return word;
  }();
  return kWordUnits;
}

/// Marks each RepeatUnit that need not give back what it took, since the node after it, past the bounds of groups,
/// could then never match:
/// one whose units it could not have taken, the end of the subject, or a word boundary between two of its units.
void MarkRepeatsThatKeepTheirUnits(EsRegExpProgram& program) {
  const EsRegExpProgram::UnitSet& word_units = WordUnits();
  EsRegExpProgram::UnitSet line_terminators;
  for (const char16_t c : {u'\n', u'\r'}) line_terminators.Add(c);
  line_terminators.AddBeyondAscii();
  auto& nodes = program.nodes;
  for (size_t at = 0; at + 2 < nodes.size(); ++at) {
    EsRegExpNode& repeat = nodes[at];
    if (repeat.kind != Kind::RepeatUnit) continue;
    EsRegExpProgram::UnitSet taken;
    AddUnitsOf(program, nodes[at + 1], taken);
    // The ends and starts of groups take nothing and always pass, so what matters is the node after them.
    size_t after = at + 2;
    while (nodes[after].kind == Kind::OpenGroup || nodes[after].kind == Kind::CloseGroup) ++after;
    const EsRegExpNode& next = nodes[after];
    switch (next.kind) {
      case Kind::Char:
      case Kind::AnyChar:
      case Kind::Class: {
        EsRegExpProgram::UnitSet wanted;
        AddUnitsOf(program, next, wanted);
        repeat.keeps_units = !taken.SharesUnitWith(wanted);
        break;
      }
      case Kind::Match: repeat.keeps_units = true; break;
      case Kind::LineEnd:
        repeat.keeps_units = !program.options.multiline || !taken.SharesUnitWith(line_terminators);
        break;
      // A unit given back leaves two of the run's units around the position when at least one must be taken.
      case Kind::WordBoundary:
        repeat.keeps_units = repeat.min > 0 && (taken.IsWithin(word_units) || !taken.SharesUnitWith(word_units));
        break;
      default: break;
    }
  }
}

/// Marks a program that never goes back, for the matcher to run in one pass at each start.
void MarkStraight(EsRegExpProgram& program) {
  bool taken = false, skips_run = false;
  for (const EsRegExpNode& node : program.nodes) {
    switch (node.kind) {
      case Kind::RepeatUnit:
        if (!node.keeps_units && node.min != node.max) return;
        if (!taken) skips_run = node.max == kUnlimited;
        taken = true;
        break;
      // The unit of a RepeatUnit comes after it, and is taken already.
      case Kind::Char:
      case Kind::AnyChar:
      case Kind::Class: taken = true; break;
      case Kind::LineStart:
      case Kind::LineEnd:
      case Kind::WordBoundary:
      case Kind::NotWordBoundary:
      case Kind::OpenGroup:
      case Kind::CloseGroup:
      case Kind::Match: break;
      default: return;
    }
  }
  program.straight = true;
  program.skips_run = skips_run;
  const auto& nodes = program.nodes;
  size_t at = 0;
  const bool before = nodes[at].kind == Kind::WordBoundary;
  at += before;
  if (nodes[at].kind != Kind::RepeatUnit || nodes[at].min < 1 || nodes[at].max != kUnlimited) return;
  const size_t unit = at + 1;
  const bool after = nodes[unit + 1].kind == Kind::WordBoundary;
  if (nodes[unit + 1 + after].kind != Kind::Match) return;
  program.lone_run = static_cast<int>(unit);
  program.boundary_before_run = before;
  program.boundary_after_run = after;
  program.run_min = nodes[at].min;
  program.run_match_node = static_cast<int>(nodes.size()) - 1;
  EsRegExpProgram::UnitSet run_units;
  AddUnitsOf(program, nodes[unit], run_units);
  for (char16_t c = 0; c < kEsAsciiCount; ++c) program.run_units[c] = run_units.Has(c);
  // A run of the word units and no others ends where a word does, so a boundary after it always holds.
  if (run_units.IsWithin(WordUnits()) && WordUnits().IsWithin(run_units)) program.boundary_after_run = false;
}

/// Finds a unit that every match holds: one that a Char node on each way from the start to the end takes. A search
/// that finds no such unit ahead of a place has no match to find from there. Ways are followed as PrefixFinder does,
/// through loops and past lookaheads and assertions.
class RequiredUnitFinder {
 public:
  explicit RequiredUnitFinder(EsRegExpProgram& program) : program_(program) {}

  void Find() {
    // Each candidate costs a walk of the program.
    constexpr size_t kMostNodes = 512;
    const auto& nodes = program_.nodes;
    if (nodes.size() > kMostNodes) return;
    for (int at = static_cast<int>(nodes.size()) - 1; at >= 0; --at) {
      const EsRegExpNode& node = nodes[at];
      if (node.kind != Kind::Char || !IsOneUnit(node) || EndReachableWithout(at)) continue;
      program_.required_unit = static_cast<char16_t>(node.index);
      return;
    }
  }

 private:
  /// Whether only that unit matches the node: with case ignored, a letter stands for two.
  bool IsOneUnit(const EsRegExpNode& node) const {
    if (!program_.options.ignore_case) return true;
    return node.index < kEsAsciiCount && !IsAsciiAlpha(static_cast<char16_t>(node.index));
  }

  static int State(int at, bool again = false) { return 2 * at + again; }

  bool EndReachableWithout(int blocked) {
    const auto& nodes = program_.nodes;
    std::vector<bool> seen(2 * nodes.size());
    std::vector<int> pending = {State(0)};
    while (!pending.empty()) {
      const int state = pending.back();
      pending.pop_back();
      const int at = state / 2;
      if (at == blocked || seen[state]) continue;
      seen[state] = true;
      const EsRegExpNode& node = nodes[at];
      const bool again = state % 2 == 1;
      switch (node.kind) {
        case Kind::Match: return true;
        // The unit of a RepeatUnit follows it, and leads to the node after both.
        case Kind::RepeatUnit:
          pending.push_back(State(at + 1));
          if (node.min == 0) pending.push_back(State(at + 2));
          break;
        case Kind::Alternative:
          pending.push_back(State(at + 1));
          pending.push_back(State(at + node.distance));
          break;
        case Kind::Loop:
          pending.push_back(State(at + 1));
          if (node.min == 0 || again) pending.push_back(State(at + node.distance));
          break;
        case Kind::EndLoop: pending.push_back(State(at + node.distance, true)); break;
        case Kind::Jump:
        case Kind::Lookahead:
        case Kind::NegativeLookahead: pending.push_back(State(at + node.distance)); break;
        default: pending.push_back(State(at + 1)); break;
      }
    }
    return false;
  }

  EsRegExpProgram& program_;
};

/// Works out a program's prefix by following every way through it at once, one unit further each round, for a match
/// that begins past the start of the subject. Loops are
/// entered and left freely and assertions are passed over, so each place's set holds at least what a match can hold
/// there; the prefix ends where a match could end, or where what comes next is not followed (a back-reference).
class PrefixFinder {
 public:
  explicit PrefixFinder(EsRegExpProgram& program) : program_(program), seen_(2 * program.nodes.size()) {}

  void Find() {
    std::vector<int> states = {State(0)};
    std::vector<int> takers;
    auto& prefix = program_.prefix;
    while (prefix.size() < EsRegExpProgram::kMaxPrefix && Close(states, takers)) {
      EsRegExpProgram::UnitSet& place = prefix.emplace_back();
      for (const int state : takers) {
        const int at = state / 2;
        const bool repeats = program_.nodes[at].kind == Kind::RepeatUnit;
        AddUnitsOf(program_, program_.nodes[repeats ? at + 1 : at], place);
        states.push_back(repeats ? State(at, true) : State(at + 1));
      }
      // No match begins past the start of the subject.
      if (takers.empty()) break;
    }
    FindEntries();
    // A place that may hold anything tells a search nothing when nothing follows it.
    while (!prefix.empty() && prefix.back().HasAll()) prefix.pop_back();
    const int count = static_cast<int>(prefix.size());
    for (char16_t unit = 0; unit <= kEsAsciiCount; ++unit) {
      // Beyond ASCII, the places are asked for a unit that stands for all of those units.
      int skip = 1;
      while (skip < count && !prefix[count - 1 - skip].Has(unit)) ++skip;
      program_.prefix_skips[unit] = static_cast<uint8_t>(skip);
      for (int place = 0; place < count; ++place)
        if (prefix[place].Has(unit)) program_.prefix_places[unit] |= static_cast<uint8_t>(1 << place);
    }
    // A last place of more than a few units is found nearly everywhere, and tells a search to move on by little.
    constexpr int kFewUnits = 4;
    if (count < 2 || prefix.back().Count() <= kFewUnits) return;
    for (int place = 0; place < count; ++place) {
      if (prefix[place].Count() != 1) continue;
      program_.anchor_place = place;
      program_.anchor_unit = prefix[place].OnlyUnit();
      return;
    }
  }

 private:
  /// Works out, for each Alternative and greedy Loop, the units that what follows it must take first when it cannot
  /// match without taking one: a way or a round that could not take the unit at hand is passed by at once.
  void FindEntries() {
    anywhere_ = true;
    auto& nodes = program_.nodes;
    std::vector<int> states;
    std::vector<int> takers;
    for (size_t at = 0; at + 1 < nodes.size(); ++at) {
      EsRegExpNode& node = nodes[at];
      const bool chooses = node.kind == Kind::Alternative || (node.kind == Kind::Loop && node.greedy);
      if (!chooses || program_.entry_sets.size() > static_cast<size_t>(std::numeric_limits<int8_t>::max())) continue;
      states = {State(static_cast<int>(at) + 1)};
      if (!Close(states, takers)) continue;
      EsRegExpProgram::UnitSet first;
      for (const int state : takers) {
        const int taker = state / 2;
        AddUnitsOf(program_, nodes[nodes[taker].kind == Kind::RepeatUnit ? taker + 1 : taker], first);
      }
      if (first.HasAll()) continue;
      node.entry = static_cast<int8_t>(program_.entry_sets.size());
      program_.entry_sets.push_back(first);
    }
    anywhere_ = false;
  }

  /// A node, and for a RepeatUnit or a Loop whether it has taken a unit or gone round already (and so may be left
  /// however few it needs).
  static int State(int at, bool again = false) { return 2 * at + again; }

  /// Follows the states in `pending` through the nodes that take nothing, into `takers`, the states that take the
  /// next unit. False when a match may end there, or the way on is not followed.
  bool Close(std::vector<int>& pending, std::vector<int>& takers) {
    seen_.assign(seen_.size(), false);
    takers.clear();
    while (!pending.empty()) {
      const int state = pending.back();
      pending.pop_back();
      if (seen_[state]) continue;
      seen_[state] = true;
      const int at = state / 2;
      const EsRegExpNode& node = program_.nodes[at];
      switch (node.kind) {
        case Kind::Char:
        case Kind::AnyChar:
        case Kind::Class: takers.push_back(state); break;
        case Kind::RepeatUnit:
          takers.push_back(state);
          if (node.min == 0 || state % 2 == 1) pending.push_back(State(at + 2));
          break;
        case Kind::Alternative:
          pending.push_back(State(at + 1));
          pending.push_back(State(at + node.distance));
          break;
        case Kind::Loop:
          // A loop that must go round is left only after a round.
          pending.push_back(State(at + 1));
          if (node.min == 0 || state % 2 == 1) pending.push_back(State(at + node.distance));
          break;
        case Kind::EndLoop: pending.push_back(State(at + node.distance, true)); break;
        // What follows an assertion is what comes next, since it takes nothing of the subject.
        case Kind::Lookahead:
        case Kind::NegativeLookahead:
        case Kind::Jump: pending.push_back(State(at + node.distance)); break;
        // Without the multiline option, "^" holds only at the start of the subject, where no search looks at the
        // prefix.
        case Kind::LineStart:
          if (program_.options.multiline || anywhere_) pending.push_back(State(at + 1));
          break;
        case Kind::LineEnd:
        case Kind::WordBoundary:
        case Kind::NotWordBoundary:
        case Kind::OpenGroup:
        case Kind::CloseGroup:
        case Kind::ClearGroups:
        case Kind::StartLoop: pending.push_back(State(at + 1)); break;
        default: pending.clear(); return false;
      }
    }
    return true;
  }

  EsRegExpProgram& program_;
  std::vector<bool> seen_;
  bool anywhere_ = false;  ///< Whether the states may be at the start of the subject too.
};

}  // namespace

Ref<EsRegExpProgram> EsRegExpProgram::Compile(WideView pattern, EsRegExpOptions options) {
  Ref<EsRegExpProgram> program;
  const auto run_pass = [&](int group_total) {
    program = MakeRef<EsRegExpProgram>();
    program->options = options;
    return Compiler(pattern, *program, group_total).Compile();
  };
  const Status status = TrapFrame::Run([&] {
    // Only the first pass can tell which decimal escapes name a group.
    const int highest_reference = run_pass(kUnlimited);
    if (highest_reference > program->group_count) run_pass(program->group_count);
  });
  if (status == STATUS_NO_MEMORY) RaiseOutOfMemory();
  if (status != STATUS_OK) return nullptr;
  PrefixFinder(*program).Find();
  MarkRepeatsThatKeepTheirUnits(*program);
  MarkStraight(*program);
  RequiredUnitFinder(*program).Find();
  return program;
}

}  // namespace torvi
