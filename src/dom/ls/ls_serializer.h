// LSSerializer: writes a node as XML text into a string, into a request's body, or to an address by an upload.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "dom/core/dom_binding.h"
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

  DomResult<bool> write(const DomCall& call, EsObject& node, EsObject& destination);
  DomResult<bool> writeToURI(const DomCall& call, EsObject& node, WideView uri);
  DomResult<WideString> writeToString(const DomCall& call, EsObject& node);
  class Upload;
  /// The restart of a call that waited for its upload.
  static DomResult<bool> ResumeUpload(const DomCall& call, Upload& upload);

  /// The node as XML text, with the configuration's settings; the document's declaration is written with
  /// `encoding` when one is given. STATUS_ERROR for a node that cannot be written.
  Status Serialize(DomNode& node, std::optional<std::string_view> encoding, WideString& text) const;

 private:
  /// Where write and writeToURI send the text, and in which encoding.
  struct Destination {
    DomHTTPOutputStream* stream = nullptr;
    std::optional<WideString> uri;
    std::optional<std::string> encoding;
  };

  explicit DomLSSerializer(DomEnvironment& environment) : environment_(environment) {}

  /// NOT_SUPPORTED_ERR when the LSOutput names no destination that can be written, or no known encoding.
  DomResult<void> ReadDestination(EsObject& output, Destination& out);
  /// The node argument of a write, serialized for the destination; nullopt for a node that cannot be written.
  DomResult<std::optional<WideString>> WriteNode(const DomCall& call, EsObject& node, const Destination& destination);
  /// Writes the text to the destination's stream, or uploads it to its address; a call from a script waits for
  /// the answer.
  DomResult<bool> Send(const DomCall& call, const Destination& destination, const WideString& text);

  DomEnvironment& environment_;
  DomDOMConfiguration* config_ = nullptr;
  std::optional<WideString> new_line_;
  LsFilter filter_;
};

/// The methods of the serializer's prototype.
DomPrototypeMethods DomLSSerializerPrototypeMethods();

}  // namespace torvi
