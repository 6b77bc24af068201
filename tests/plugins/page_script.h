// Running a script in a shown page from a test, to its end.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "browsing/frames_document.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "script/es_context.h"

namespace torvi {

/// The script's completion value as text, or what kept it from one.
inline std::string RunPageScript(FramesDocument& document, std::string_view script) {
  IgnoreStatus(document.GetScripts().ConstructScriptEnvironment());
  if (!DomEnvironment::Of(document.GetScripts())) return "no scripts";
  DomRuntime& runtime = DomEnvironment::Of(document.GetScripts())->GetRuntime();
  const WideString source = FromUtf8(script);
  const WideView pieces[] = {source};
  std::unique_ptr<EsProgram> program;
  const DomCompileRequest request{.source_pieces = pieces, .options = {.keep_completion_value = true}};
  if (IsError(runtime.CompileProgram(request, program))) return "syntax error";
  std::unique_ptr<EsContext> context = runtime.CreateContext(nullptr);
  if (!context || IsError(context->PushProgram(*program))) return "no context";
  int budget = 100'000;
  switch (context->Execute(budget, {.want_string_result = true, .want_exceptions = true})) {
    case EsRunResult::Finished: return ToUtf8(std::get<WideString>(context->GetResultValue()));
    case EsRunResult::FinishedUndefined: return "undefined";
    case EsRunResult::Exception: return "exception";
    default: return "unfinished";
  }
}

}  // namespace torvi
