/*
 * Drives EsAsyncInterface with a runtime and a scheduler but no page, and checks what its requests
 * report. A request only queues a thread; RunDueMessages then lets the scheduler run it, and the
 * outcome arrives at the callback passed with the request. Recorder keeps these results in order
 * of arrival, so the tests first queue, then run the messages, then compare the list.
 */
#include "dom/threads/es_async_interface.h"

#include <gtest/gtest.h>

#include "dom/core/dom_object.h"
#include "dom/core/dom_runtime.h"
#include "dom/threads/script_scheduler.h"
#include "support/engine/engine_test.h"

namespace torvi {
namespace {

using Outcome = EsAsyncResultCallback::Outcome;
using Source = EsAsyncResultCallback::Source;

struct Result {
  Source source;
  Outcome outcome;
  EsExportedValue value;
};

class Recorder final : public EsAsyncResultCallback {
 public:
  Status HandleResult(Source source, Outcome outcome, const EsExportedValue& value) override {
    results.push_back({source, outcome, value});
    return STATUS_OK;
  }
  std::vector<Result> results;
};

class EsAsyncInterfaceTest : public EngineTest {
 protected:
  static DomRuntime* MakeRuntime() {
    DomRuntime* runtime = nullptr;
    RaiseIfError(DomRuntime::Create(nullptr, nullptr, {}, runtime));
    return runtime;
  }

  /// Runs the program to its end and gives its value, kept alive for the test.
  EsObject& MakeObject(WideView source) {
    // A recorder of its own keeps this result out of recorder_, whose entries the tests count from
    // zero.
    Recorder recorder;
    EXPECT_EQ(async_.Evaluate(source, &recorder, nullptr), STATUS_OK);
    RunDueMessages();
    // A program that reported nothing makes at() throw, and one whose value is not an object makes
    // std::get throw, so a wrong source ends the test here.
    EsObject* object = std::get<EsObject*>(recorder.results.at(0).value);
    // The program is over and may have left no reference to its value, so without this a
    // collection could take the object while the test still uses it.
    EsHeap::Get().Protect(*object);
    return *object;
  }

  // The order of these members matters: scheduler_ is built from runtime_, and async_ from both.
  DomRuntime* runtime_ = MakeRuntime();
  ScriptScheduler scheduler_{runtime_, nullptr};
  EsAsyncInterface async_{*runtime_, scheduler_};
  Recorder recorder_;
};

TEST_F(EsAsyncInterfaceTest, EvaluatesAProgramInAThreadOfItsOwnAndReportsItsValue) {
  ASSERT_EQ(async_.Evaluate(u"var a = 2; a * 21", &recorder_, nullptr), STATUS_OK);
  EXPECT_TRUE(recorder_.results.empty());  // nothing runs before the scheduler's slice
  EXPECT_NE(async_.GetLastStartedThread(), nullptr);
  RunDueMessages();
  ASSERT_EQ(recorder_.results.size(), 1u);
  EXPECT_EQ(recorder_.results[0].source, Source::Eval);
  EXPECT_EQ(recorder_.results[0].outcome, Outcome::Finished);
  EXPECT_EQ(recorder_.results[0].value, EsExportedValue(42.0));
  EXPECT_EQ(async_.GetLastStartedThread(), nullptr);  // gone with its end
}

TEST_F(EsAsyncInterfaceTest, OptionsApplyToTheNextRequestOnly) {
  async_.SetWantExceptions();
  async_.SetWantStringResult();
  // The first request uses up both options and reports the thrown 7. The second runs the same
  // program without them and reports a plain failure.
  ASSERT_EQ(async_.Evaluate(u"throw 7", &recorder_, nullptr), STATUS_OK);
  ASSERT_EQ(async_.Evaluate(u"throw 7", &recorder_, nullptr), STATUS_OK);
  ASSERT_EQ(async_.Evaluate(u"6", &recorder_, nullptr), STATUS_OK);
  RunDueMessages();
  ASSERT_EQ(recorder_.results.size(), 3u);
  EXPECT_EQ(recorder_.results[0].outcome, Outcome::FailedWithValue);
  EXPECT_EQ(recorder_.results[0].value, EsExportedValue(7.0));
  EXPECT_EQ(recorder_.results[1].outcome, Outcome::Failed);
  EXPECT_EQ(recorder_.results[2].value, EsExportedValue(6.0));  // a number, not the string "6"
}

TEST_F(EsAsyncInterfaceTest, CallsAMethodWithItsObjectAndCopiedArguments) {
  EsObject& object = MakeObject(u"({k: 40, add: function (a, b) { return this.k + a + b; }})");
  // 40 + 1 is added as numbers to 41, and the string "1" then turns the sum into the string "411",
  // which shows that both the types and the order of the arguments are kept.
  const EsExportedValue arguments[] = {1.0, WideString(u"1")};
  ASSERT_EQ(async_.CallMethod(object, u"add", arguments, &recorder_, nullptr), STATUS_OK);
  // A missing method is no error of the request itself: it is accepted here and fails once its
  // look-up runs.
  ASSERT_EQ(async_.CallMethod(object, u"missing", arguments, &recorder_, nullptr), STATUS_OK);
  RunDueMessages();
  ASSERT_EQ(recorder_.results.size(), 2u);
  // The call runs in front of the look-up that found it, before the second look-up.
  EXPECT_EQ(recorder_.results[0].source, Source::CallMethod);
  EXPECT_EQ(recorder_.results[0].outcome, Outcome::Finished);
  EXPECT_EQ(recorder_.results[0].value, EsExportedValue(WideString(u"411")));
  EXPECT_EQ(recorder_.results[1].source, Source::CallMethod);
  EXPECT_EQ(recorder_.results[1].outcome, Outcome::Failed);
}

TEST_F(EsAsyncInterfaceTest, CallsAFunctionWithTheGlobalObjectByDefault) {
  EsObject& function = MakeObject(u"(function (x) { return this === eval('this') ? x * 2 : 'wrong this'; })");
  const EsExportedValue arguments[] = {4.0};
  ASSERT_EQ(async_.CallFunction(function, nullptr, arguments, &recorder_, nullptr), STATUS_OK);
  RunDueMessages();
  ASSERT_EQ(recorder_.results.size(), 1u);
  EXPECT_EQ(recorder_.results[0].source, Source::CallFunction);
  EXPECT_EQ(recorder_.results[0].value, EsExportedValue(8.0));
}

TEST_F(EsAsyncInterfaceTest, BridgesPropertiesOfScriptObjects) {
  EsObject& array = MakeObject(u"[10, 20, 30, 40]");
  ASSERT_EQ(async_.HasProperty(array, 3.0, &recorder_, nullptr), STATUS_OK);
  ASSERT_EQ(async_.HasProperty(array, 4.0, &recorder_, nullptr), STATUS_OK);
  ASSERT_EQ(async_.SetProperty(array, WideString(u"name"), WideString(u"n"), &recorder_, nullptr), STATUS_OK);
  ASSERT_EQ(async_.GetProperty(array, WideString(u"name"), &recorder_, nullptr), STATUS_OK);
  ASSERT_EQ(async_.DeleteProperty(array, WideString(u"name"), &recorder_, nullptr), STATUS_OK);
  ASSERT_EQ(async_.GetProperty(array, 1.0, &recorder_, nullptr), STATUS_OK);
  RunDueMessages();
  std::vector<EsExportedValue> values;
  for (const Result& result : recorder_.results) values.push_back(result.value);
  // One value for each request, in the order they were made: index 3 exists, index 4 is past the
  // end, setting gives an empty value, the name reads back as "n", deleting it gives true, and
  // index 1 holds 20. Reading the name has to stand between setting and deleting it.
  EXPECT_EQ(values, (std::vector<EsExportedValue>{true, false, std::monostate(), WideString(u"n"), true, 20.0}));
}

TEST_F(EsAsyncInterfaceTest, ARefusedRequestStartsNothing) {
  // After this the scheduler takes no new thread, so the request fails at once and its callback
  // hears nothing, even when the messages run.
  scheduler_.RemoveThreads(ThreadRemoval::Runnable);
  EXPECT_EQ(async_.Evaluate(u"1", &recorder_, nullptr), STATUS_ERROR);
  EXPECT_EQ(async_.GetLastStartedThread(), nullptr);
  RunDueMessages();
  EXPECT_TRUE(recorder_.results.empty());
}

}  // namespace
}  // namespace torvi
