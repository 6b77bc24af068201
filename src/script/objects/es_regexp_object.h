#pragma once

#include "script/objects/es_function.h"
#include "script/regexp/es_regexp_matcher.h"

namespace torvi {

/// A RegExp: a compiled pattern, its flags, and the properties that show them.
class EsRegExpObject final : public EsObject {
 public:
  static bool Describes(const EsObject& object) { return object.ClassId() == EsClassId::RegExp; }
  /// Throws a SyntaxError for a bad pattern or bad flags.
  static EsRegExpObject* Create(EsObject* prototype, EsString& pattern, WideView flags);
  /// From "/pattern/flags".
  static EsRegExpObject* FromLiteralText(EsObject* prototype, EsString& literal);
  explicit EsRegExpObject(EsObject* prototype) : EsObject(prototype, EsClassId::RegExp) {}

  /// False, with nothing changed, for a bad pattern or bad flags.
  bool SetPattern(EsString& pattern, WideView flags);
  EsRegExpObject* Clone(EsObject* prototype, bool global) const;

  const Ref<EsRegExpProgram>& Program() const { return program_; }
  EsString& Source() const { return *source_; }
  bool IsGlobal() const { return global_; }
  /// The "y" flag: it matches at lastIndex or not at all.
  bool IsNoSearch() const { return no_search_; }
  EsValue& LastIndex();

 private:
  void SetProperties();

  Ref<EsRegExpProgram> program_;
  EsString* source_ = nullptr;  ///< Its read-only property keeps it alive.
  bool global_ = false;
  bool no_search_ = false;
};

/// The RegExp constructor, whose "$1" to "$9", "leftContext" and "rightContext" describe the last match.
class EsRegExpConstructor final : public EsFunction {
 public:
  EsRegExpConstructor(EsRuntime& home, const EsNative& body);

  /// After every match of a script: a match of as many groups as the last one is copied in place.
  void SetLastMatch(EsString& subject, const EsRegExpMatch& match) {
    if (match.size() != match_.size()) return SetFirstMatchOfItsSize(subject, match);
    std::ranges::copy(match, match_.begin());
    unpublished_subject_ = &subject;
  }
  /// The same for a match of a pattern without groups, told only where it is.
  void SetLastMatch(EsString& subject, EsRegExpResult whole) {
    if (match_.size() != 1) return SetFirstMatchOfItsSize(subject, EsRegExpMatch{whole});
    match_.front() = whole;
    unpublished_subject_ = &subject;
  }

 private:
  void SetFirstMatchOfItsSize(EsString& subject, const EsRegExpMatch& match);
  void Trace(EsHeap& heap) override;
  void Refresh(EsAtom* name) override;
  void Publish();

  static constexpr size_t kShownCaptures = 9;
  std::array<EsAtom*, kShownCaptures> capture_names_;
  EsString* unpublished_subject_ = nullptr;
  EsRegExpMatch match_;
};

}  // namespace torvi
