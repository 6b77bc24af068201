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
  EsHostObject& InitializedHost();

  std::string_view GetClassName() const override { return class_name_; }
  std::string_view Signature() const { return signature_; }

 protected:
  void Trace(EsHeap& heap) override;

 private:
  std::unique_ptr<EsHostObject> host_;
  std::string_view class_name_;
  std::string_view signature_;
};

}  // namespace torvi
