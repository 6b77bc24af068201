#pragma once

#include "script/es_host_object.h"
#include "script/objects/es_object.h"

namespace torvi {

/// The engine object of a host object or host function. It owns its host.
class EsHostedObject : public EsObject {
 public:
  static bool Describes(const EsObject& object) { return object.HasHost(); }
  /// The texts must outlive the object. A signature has a letter for each argument, the last for all further ones:
  /// "s" string, "S" string or null, "n" number, "b" boolean, anything else as it comes.
  EsHostedObject(EsObject* prototype, EsClassId class_id, std::string_view class_name, std::string_view signature = {})
      : EsObject(prototype, class_id), class_name_(class_name), signature_(signature) {}
  ~EsHostedObject() override { EsHeap::Get().Unprotect(*this); }

  void SetHostObject(std::unique_ptr<EsHostObject> host, EsHostRuntime& runtime);
  EsHostObject* Host() const { return host_.get(); }
  /// Every access to the object comes here first, so the common case stays inline.
  EsHostObject& InitializedHost() {
    if (!host_->initialized_) InitializeHost();
    return *host_;
  }

  std::string_view GetClassName() const override { return class_name_; }
  std::string_view Signature() const { return signature_; }

  /// The engine string of a text that the host gave for the property. A host that is asked again and gives the
  /// same text gets the same string back, so that a loop reading a property of the object makes no garbage.
  EsString* StringFromHost(EsAtom* name, WideView text);

 protected:
  void Trace(EsHeap& heap) override;

 private:
  void InitializeHost();

  std::unique_ptr<EsHostObject> host_;
  EsAtom* last_string_name_ = nullptr;
  EsString* last_string_ = nullptr;
  std::string_view class_name_;
  std::string_view signature_;
};

}  // namespace torvi
