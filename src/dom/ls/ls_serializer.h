// LSSerializer: writes a node as XML text into a string, into a request's body, or to an address by an upload.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "dom/core/dom_native.h"
#include "dom/core/dom_object.h"
#include "dom/ls/ls_loader.h"
#include "dom/ls/ls_objects.h"
#include "foundation/containers/weak.h"

namespace torvi {

class DomDOMConfiguration;
class DomEnvironment;
class DomHTTPOutputStream;
class DomNode;
class EsThread;

class DomLSSerializer final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::LsSerializer;

  /// Null when memory runs out.
  static DomLSSerializer* Make(DomEnvironment& environment);

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  /// write, writeToURI and writeToString.
  enum class WriteKind { Write, WriteToUri, WriteToString };
  static EsCallResult Write(const DomCall& call, EsExportedValue& result, WriteKind kind);

  /// The node as XML text, with the configuration's settings; the document's declaration is written with
  /// `encoding` when one is given. STATUS_ERROR for a node that cannot be written.
  Status Serialize(DomNode& node, std::optional<std::string_view> encoding, WideString& text) const;

 private:
  class Upload;
  /// Where write and writeToURI send the text, and in which encoding.
  struct Destination {
    DomHTTPOutputStream* stream = nullptr;
    std::optional<WideString> uri;
    std::optional<std::string> encoding;
  };

  explicit DomLSSerializer(DomEnvironment& environment) : environment_(environment) {}

  /// An answer for the call when the LSOutput names no destination that can be written, or no known encoding.
  std::optional<EsCallResult> ReadDestination(const DomCall& call, WriteKind kind, Destination& out,
                                              EsExportedValue& result);
  /// Uploads the text to the destination's address; a call from a script waits for the answer.
  EsCallResult SendToUri(const Destination& destination, const WideString& text, EsThread* thread,
                         EsExportedValue& result);
  /// The restart of a call that waited for its upload.
  static EsCallResult ResumeUpload(const DomCall& call, EsExportedValue& result);

  DomEnvironment& environment_;
  DomDOMConfiguration* config_ = nullptr;
  std::optional<WideString> new_line_;
  LsFilter filter_;
};

/// The methods of the serializer's prototype.
DomPrototypeMethods DomLSSerializerPrototypeMethods();

}  // namespace torvi
