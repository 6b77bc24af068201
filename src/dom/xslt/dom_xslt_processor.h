// XSLTProcessor: scripts import a stylesheet from a node, set parameters, and transform a node into a new document
// or a fragment. Loads that the stylesheet needs suspend the calling script until they have ended.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_object.h"
#include "foundation/containers/weak.h"
#include "xslt/xslt_stylesheet.h"

namespace torvi {

class DomEnvironment;
class DomNode;
class EsThread;
class XmlParser;
class XmlTreeFeeder;

class DomXSLTProcessor final : public DomObject, public WeakTarget, private XsltHost {
 public:
  static constexpr DomKind kKind = DomKind::XsltProcessor;
  static DomXSLTProcessor* Make(DomEnvironment& environment);
  ~DomXSLTProcessor() override;
  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  void GCTrace(EsHeap& heap) override;

  class ImportWait;
  class Run;

  DomResult<void> importStylesheet(const DomCall& call, EsObject& node);
  static DomResult<void> ResumeImport(const DomCall& call, ImportWait& wait);
  DomResult<EsExportedValue> getParameter(std::optional<WideView> uri, WideView name);
  DomResult<void> setParameter(std::optional<WideView> uri, WideView name, const EsExportedValue& value);
  DomResult<void> removeParameter(std::optional<WideView> uri, std::optional<WideView> name);
  DomResult<void> clearParameters();
  DomResult<void> reset();
  DomResult<EsExportedValue> transformToDocument(const DomCall& call, EsObject& source);
  DomResult<EsExportedValue> transformToFragment(const DomCall& call, EsObject& source, EsObject& owner);
  static DomResult<EsExportedValue> ResumeTransform(const DomCall& call, Run& run);

  /// Adds the "XSLTProcessor" constructor to a window. May raise.
  static void InstallConstructor(DomObject& window, DomEnvironment& environment);

  /// The document goes: a stylesheet still being imported is dropped, transformations under way end with an
  /// error, and a waiting script goes on to meet it. An imported stylesheet and the parameters stay.
  void Stop();
  /// The environment is going before the processor, which must not look for it again.
  void LeaveEnvironment() { listed_ = false; }

 private:
  struct Parameter {
    std::optional<WideString> uri;
    WideString name;
    EsExportedValue value;
  };
  struct Load {
    XmlTokenHandler* handler;
    std::unique_ptr<XmlParser> parser;
  };
  explicit DomXSLTProcessor(DomEnvironment& environment);

  // The host of the stylesheet's parser and of the transformations.
  bool LoadResource(XsltResource kind, const Url& url, XmlTokenHandler& handler) override;
  void CancelLoad(XmlTokenHandler& handler) override;
  void OnStylesheetParsed() override;
  void ContinueLater() override;

  DomResult<void> FinishImport();
  /// Blocks the thread and suspends the call until ContinueLater or OnStylesheetParsed.
  DomFailure Wait(const DomCall& call, EsObject& state);
  void Unblock();
  void ReleaseAll();
  /// The namespace and the local name of a parameter; a name that is no NCName is INVALID_CHARACTER_ERR.
  static DomResult<void> ParameterName(std::optional<WideView> given_uri, std::optional<WideView> given_name,
                                       std::optional<WideString>& uri, WideString& name);
  DomResult<EsExportedValue> Transform(const DomCall& call, EsObject& source, EsObject* owner);
  /// Runs the transformation's slices until it waits or ends, and makes its result.
  DomResult<EsExportedValue> Step(const DomCall& call, Run& run);
  Parameter* FindParameter(const std::optional<WideString>& uri, WideView name);

  DomEnvironment& environment_;
  bool listed_ = true;  ///< In the environment's list of processors.
  std::unique_ptr<XsltStylesheetParser> parser_;
  std::unique_ptr<XmlTreeFeeder> feeder_;
  std::unique_ptr<XsltStylesheet> stylesheet_;
  std::vector<Load> loads_;
  std::vector<Parameter> parameters_;
  /// The transformations under way, which must end before what they read.
  std::vector<Run*> runs_;
  Weak<EsThread> blocked_;
  bool parsed_ = false;
  bool feed_failed_ = false;
};

DomPrototypeMethods DomXsltProcessorPrototypeMethods();

}  // namespace torvi
