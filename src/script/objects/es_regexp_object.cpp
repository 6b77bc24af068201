/*
 * Builds RegExp objects around a compiled program and keeps the constructor's properties for the
 * last match. Create and FromLiteralText both go through SetPattern, which fills the object before
 * defining its properties. The constructor publishes its first match at once; later ones of the
 * same size are just stored until Refresh calls Publish.
 */
#include "script/objects/es_regexp_object.h"

#include "script/es_engine.h"

namespace torvi {

EsRegExpObject* EsRegExpObject::Create(EsObject* prototype, EsString& pattern, WideView flags) {
  auto* object = EsHeap::New<EsRegExpObject>(prototype);
  if (!object->SetPattern(pattern, flags)) EsThrowError(EsErrorKind::SyntaxError);
  return object;
}

EsRegExpObject* EsRegExpObject::FromLiteralText(EsObject* prototype, EsString& literal) {
  const WideView text = literal.Text();
  // The pattern may hold slashes itself, so the last one ends it: in "/a\/b/gi" that is at 5, and
  // Substring(1, 4) gives "a\/b".
  const size_t end = text.rfind(u'/');
  auto* object = EsHeap::New<EsRegExpObject>(prototype);
  if (end == text.npos || end == 0 || !object->SetPattern(*literal.Substring(1, end - 1), text.substr(end + 1)))
    EsThrowError(EsErrorKind::SyntaxError, text);
  return object;
}

bool EsRegExpObject::SetPattern(EsString& pattern, WideView flags) {
  size_t known_flags = 0;
  // Counts each known letter once, so an unknown or repeated flag leaves the count short: "gg"
  // counts 1 of 2 and is refused. All five letters must be asked for before the comparison below.
  const auto has = [&](char16_t letter) { return flags.find(letter) != flags.npos && ++known_flags; };
  const EsRegExpOptions options{.ignore_case = has('i'), .multiline = has('m'), .extended = has('x')};
  const bool global = has('g');
  const bool no_search = has('y');
  Ref<EsRegExpProgram> program =
      known_flags == flags.size() ? EsRegExpProgram::Compile(pattern.Text(), options) : nullptr;
  if (!program) return false;

  EsHeap::Get().Account(program->nodes.size() * sizeof(EsRegExpNode));
  program_ = std::move(program);
  source_ = &pattern;
  global_ = global;
  no_search_ = no_search;
  SetProperties();
  return true;
}

EsRegExpObject* EsRegExpObject::Clone(EsObject* prototype, bool global) const {
  auto* clone = EsHeap::New<EsRegExpObject>(prototype);
  // The compiled program is shared, while lastIndex starts over at 0.
  clone->program_ = program_;
  clone->source_ = source_;
  clone->global_ = global;
  clone->no_search_ = no_search_;
  clone->SetProperties();
  return clone;
}

void EsRegExpObject::SetProperties() {
  const EsNames& names = EsPredefined();
  DefineProperty(names.last_index, EsValue::Int32(0), kEsHidden | kEsPermanent);
  DefineProperty(names.source, EsValue(source_), kEsConstant);
  DefineProperty(names.global, EsValue::Boolean(global_), kEsConstant);
  DefineProperty(names.ignore_case, EsValue::Boolean(program_->options.ignore_case), kEsConstant);
  DefineProperty(names.multiline, EsValue::Boolean(program_->options.multiline), kEsConstant);
  DefineProperty(names.extended, EsValue::Boolean(program_->options.extended), kEsConstant);
  DefineProperty(names.no_search, EsValue::Boolean(no_search_), kEsConstant);
}

EsValue& EsRegExpObject::LastIndex() { return *Properties().Find(EsPredefined().last_index).value; }

EsRegExpConstructor::EsRegExpConstructor(EsRuntime& home, const EsNative& body) : EsFunction(home, body) {
  for (char16_t digit = '1'; EsAtom * &name : capture_names_) {
    name = EsAtom::FromText(WideString{u'$', digit++});
    name->names_lazy = true;
    DefineProperty(name, EsValue(EsPredefined().empty), kEsPermanent);
  }
}

void EsRegExpConstructor::SetFirstMatchOfItsSize(EsString& subject, const EsRegExpMatch& match) {
  const bool is_first = match_.empty();
  match_ = match;
  unpublished_subject_ = &subject;
  if (is_first) Publish();  // From now on the contexts are there to be enumerated.
}

void EsRegExpConstructor::Refresh(EsAtom* name) {
  EsFunction::Refresh(name);
  if (unpublished_subject_ && name != EsPredefined().prototype) Publish();
}

void EsRegExpConstructor::Publish() {
  // Cleared before the writes below, so a Refresh reached during them would find nothing to
  // publish.
  EsString& subject = *std::exchange(unpublished_subject_, nullptr);
  const auto put = [&](EsAtom* name, EsRegExpResult range) {
    PutProperty(name, EsValue(subject.Substring(range.start, range.length)));
  };
  for (size_t group = 1; EsAtom * name : capture_names_) {
    // Entry 0 is the whole match. With two groups match_ holds three entries, so "$3" to "$9" get
    // the default range, replacing what an earlier match left there.
    put(name, group < match_.size() ? match_[group].value_or(EsRegExpResult()) : EsRegExpResult());
    ++group;
  }
  put(EsPredefined().left_context, {0, match_[0]->start});
  put(EsPredefined().right_context, {match_[0]->End(), static_cast<int>(subject.Length()) - match_[0]->End()});
}

void EsRegExpConstructor::Trace(EsHeap& heap) {
  EsFunction::Trace(heap);
  // Until Publish runs, this pointer may be all that refers to the subject.
  heap.Mark(unpublished_subject_);
}

}  // namespace torvi
