/*
 * Joins an engine object to the host it owns, runs the host's initialization at the first access
 * and remembers the last string the host gave.
 */
#include "script/objects/es_hosted_object.h"

#include "script/es_error.h"

namespace torvi {

void EsHostedObject::SetHostObject(std::unique_ptr<EsHostObject> host, EsHostRuntime& runtime) {
  host_ = std::move(host);
  host_->object_ = this;
  host_->runtime_ = &runtime;
  has_host_ = true;
  Properties().Watch();
  EsCachedRead::ForgetAll();
}

void EsHostedObject::InitializeHost() {
  // Set before Initialize runs, so that an access from within it gets the host instead of starting
  // over. A failed initialization is not repeated.
  host_->initialized_ = true;
  const Status status = TrapFrame::Run([this] { host_->Initialize(*host_->runtime_); });
  if (status == STATUS_NO_MEMORY) RaiseOutOfMemory();
  if (IsError(status)) EsThrowError(EsErrorKind::Error);
}

void EsHostObject::EnsureInitialized() {
  if (object_) static_cast<EsHostedObject*>(object_)->InitializedHost();
}

EsString* EsHostedObject::StringFromHost(EsAtom* name, WideView text) {
  // One name and text are remembered, so reading two properties in turn makes a new string each
  // time.
  if (name == last_string_name_ && EsSameText(last_string_->Text(), text)) return last_string_;
  EsString* string = EsString::FromHostText(text);
  last_string_name_ = name;
  last_string_ = string;
  return string;
}

void EsHostedObject::Trace(EsHeap& heap) {
  EsObject::Trace(heap);
  heap.Mark(last_string_name_);
  heap.Mark(last_string_);
  if (!host_) return;
  for (const auto& [index, value] : host_->private_slots_) heap.Mark(value);
  host_->GCTrace(heap);
}

}  // namespace torvi
