/*
 * Runs scripts against objects whose properties native code answers, and checks that lookups,
 * conversions and waits give the right values. A host that is not ready returns Suspend; the run
 * stops, and the same access comes again with the first answer in its restart value. The tests
 * sharing the one-step pace also collect between steps, so a value held across a wait must survive
 * the collector. SlowHost drives the waiting cases, and TextHost the one where native code changes
 * a text between runs.
 */
#include "script/script_test.h"

namespace torvi {
namespace {

/// Has a "title" that takes strings, and makes a script wait once for every access to it.
class SlowHost : public EsHostObject {
 public:
  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) override {
    if (name != u"title") return EsGetResult::NotFound;
    // A null value only asks whether the name exists, which is answered at once and without a
    // wait.
    if (!value) return EsGetResult::Found;
    *value = access.restart ? std::get<WideString>(*access.restart) + title_ : WideString(u"the ");
    return access.restart ? EsGetResult::Found : EsGetResult::Suspend;
  }
  // A value that is no string is sent back for conversion before anything is stored, so the wait
  // begins only with a string in hand. The title is stored on the first pass and again on the
  // restart, which changes nothing.
  EsPutResult PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) override {
    if (name != u"title") return EsPutResult::NotHandled;
    if (!std::holds_alternative<WideString>(value)) return EsPutResult::NeedString;
    title_ = std::get<WideString>(value);
    return access.restart ? EsPutResult::Done : EsPutResult::Suspend;
  }
  std::vector<WideString> GetPropertyNames(EsHostRuntime&) override { return {u"title"}; }

 private:
  WideString title_;
};

/// Answers "text" and "other" with texts that native code changes between runs.
class TextHost : public EsHostObject {
 public:
  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess&) override {
    if (name != u"text" && name != u"other") return EsGetResult::NotFound;
    if (value) *value = name == u"text" ? text : WideString(u"other");
    return EsGetResult::Found;
  }

  WideString text = u"first";
};

class HostObjectTest : public ScriptTest {
 protected:
  struct OtherOrigin final : EsHostRuntime {
    EsRuntime& GetEngineRuntime() const override { return *runtime; }
    EsRuntime::Handle runtime = EsRuntime::Create();
  };

  // The object belongs to the owner's runtime, but its name goes into the shell's globals; an
  // owner with another runtime therefore puts a foreign object within reach of the shell's
  // scripts.
  EsObject& AddHost(WideView name, EsHostRuntime& owner) {
    EsRuntime& runtime = owner.GetEngineRuntime();
    EsObject& object = runtime.CreateHostObject(std::make_unique<SlowHost>(), owner,
                                                runtime.GetPrototype(EsStandardClass::Object), "Slow");
    EXPECT_EQ(shell_.GetEngineRuntime().PutName(name, &object), STATUS_OK);
    return object;
  }

  static constexpr Pace kStepByStep{.budget = 1, .collect_between_runs = true};
};

TEST_F(HostObjectTest, PropertiesSuspendConvertAndResume) {
  AddHost(u"host", shell_);
  EXPECT_EQ(Run(u"host.title = {toString: function () { return 'end'; }}; host.own = 1; var all = [];"
                u"for (var key in host) all.push(key); with (host) [title, all, host].join()",
                kStepByStep),
            "the end,own,title,[object Slow]");
  // One wait for the write and one for the read: the round that asks for a string and runs
  // toString is not counted, nor is listing the names.
  EXPECT_EQ(suspensions_, 2);
  // The getter fetched first still leads to the host after the script's own getter has taken its
  // place, so the result is "the end" with "!" behind it.
  EXPECT_EQ(Run(u"var get = host.__lookupGetter__('title');"
                u"host.__defineGetter__('title', function () { return get.call(this) + '!'; }); host.title",
                kStepByStep),
            "the end!");
}

TEST_F(HostObjectTest, AWindowSuppliesGlobalNames) {
  shell_.GetEngineRuntime().SetHostObject(std::make_unique<SlowHost>(), shell_);
  // The number 5 is stored as "5" and read back as "the 5"; the host does not handle "other",
  // which stays a plain global holding 1, and the sum joins to "the 51".
  EXPECT_EQ(Run(u"title = 5; other = Math.abs(-1); title + other", kStepByStep), "the 51");
  EXPECT_EQ(Run(u"typeof missing + ' ' + (function () { try { return missing; } catch (e) { return e.name; } })()"),
            "undefined ReferenceError");
}

TEST_F(HostObjectTest, TextsReadAgainFollowTheHostAcrossCollections) {
  EsRuntime& runtime = shell_.GetEngineRuntime();
  auto made = std::make_unique<TextHost>();
  // The reference is taken before the pointer is moved away; the host itself stays where it is, so
  // its text can still be changed from here.
  TextHost& host = *made;
  EsObject& object =
      runtime.CreateHostObject(std::move(made), shell_, runtime.GetPrototype(EsStandardClass::Object), "Text");
  ASSERT_EQ(runtime.PutName(u"host", &object), STATUS_OK);
  EXPECT_EQ(Run(u"var kept = host.text; var all = []; for (var i = 0; i < 3; i++) all.push(host.text, host.other);"
                u"all.join()",
                kStepByStep),
            "first,other,first,other,first,other");
  host.text = u"second";
  EXPECT_EQ(Run(u"[kept, host.text, host.text.length, host.other, kept == 'first'].join()", kStepByStep),
            "first,second,6,other,true");
  host.text = u"";
  EXPECT_EQ(Run(u"'[' + host.text + ']' + kept", kStepByStep), "[]first");
  // Read and dropped (a run in between leaves no register holding it), the text is held by the host alone when the
  // collector runs; handed out again, it must still be whole after texts of its size have been made.
  host.text = u"third";
  EXPECT_EQ(Run(u"host.text.length", kStepByStep), "5");
  EXPECT_EQ(Run(u"var sum = 0; for (var i = 0; i < 10; i++) sum += i; sum", kStepByStep), "45");
  EXPECT_EQ(Run(u"var again = host.text, made = []; for (var i = 0; i < 100; i++) made.push(String(10000 + i)); again",
                kStepByStep),
            "third");
}

TEST_F(HostObjectTest, GlobalsOfAHostsWindowAreItsOwnUntilTheHostAnswers) {
  shell_.GetEngineRuntime().SetHostObject(std::make_unique<SlowHost>(), shell_);
  EXPECT_EQ(Run(u"var n = 0; for (var i = 0; i < 5; i++) n += i; (function () { n += 10; })(); n", kStepByStep), "20");
  // Reading g makes got 1, the setter makes it 8, and the second read of g makes it 9 before got
  // is listed.
  EXPECT_EQ(Run(u"var got = 0; this.__defineGetter__('g', function () { return ++got; });"
                u"this.__defineSetter__('s', function (v) { got = v * 2; }); g; s = 4; [g, got].join()",
                kStepByStep),
            "9,9");
  // The host's own name suspends on every read and write, however often it is asked.
  suspensions_ = 0;
  EXPECT_EQ(Run(u"for (var k = 0; k < 2; k++) title = 'x' + k; title", kStepByStep), "the x1");
  // Two writes in the loop and the final read, one wait each.
  EXPECT_EQ(suspensions_, 3);
}

TEST_F(HostObjectTest, FunctionsGetConvertedArgumentsAndCanRestart) {
  shell_.AddFunction(u"wait", "nbs", [](const EsHostCall& call, EsExportedValue& result) {
    // The second pass returns the value given at the first, so the arguments are checked only
    // once.
    if (call.restart) return result = *call.restart, EsCallResult::Value;
    // Three letters cover four arguments: the last one, "s", also turns [1, 2] into "1,2".
    EXPECT_TRUE(std::ranges::equal(call.arguments, std::vector<EsExportedValue>{2.0, true, u"null", u"1,2"}));
    result = u"waited";
    return EsCallResult::Restart;
  });
  EXPECT_EQ(Run(u"wait.call(0, [2], {}, null, [1, 2])", kStepByStep), "waited");
  EXPECT_EQ(suspensions_, 1);
  EXPECT_EQ(Run(u"try { new wait } catch (error) { error.name }"), "TypeError");
}

TEST_F(HostObjectTest, AnotherOriginsObjectGivesNothingAway) {
  OtherOrigin other;
  EsObject& foreign = AddHost(u"foreign", other);
  // Native code may still write to the object directly; the refusals below concern scripts of the
  // other runtime.
  ASSERT_EQ(foreign.PutName(u"secret", true), STATUS_OK);
  for (const WideView attempt : {u"foreign.secret", u"foreign.toString", u"foreign.x = 1", u"delete foreign.secret",
                                 u"({}).__defineGetter__.call(foreign, 'x', isNaN)", u"with (foreign) secret"})
    EXPECT_EQ(Run(Concat(u"try {", attempt, u"; 'allowed' } catch (error) { error.name }")), "ReferenceError");
  // Enumerating is not refused but finds no names, so seen keeps its first value.
  EXPECT_EQ(Run(u"var seen = 'nothing'; for (seen in foreign); seen"), "nothing");
}

TEST_F(HostObjectTest, PrivateSlotsLiveUnseen) {
  EsHostObject& host = *AddHost(u"host", shell_).GetHostObject();
  host.PutPrivate(65537, u"kept");
  // The script uses the slot's own number as a property name; neither its write nor its delete may
  // touch the private value.
  EXPECT_EQ(Run(u"host[65537] = 1; delete host[65537]; host['65537']", kStepByStep), "undefined");
  EXPECT_TRUE(host.GetPrivate(65537) == EsExportedValue(u"kept"));
}

TEST_F(HostObjectTest, CallsAFunctionCompiledWithItsScopes) {
  EsRuntime& runtime = shell_.GetEngineRuntime();
  EsObject* scope = runtime.NewObject();
  ASSERT_EQ(scope->PutName(u"x", 2.0), STATUS_OK);
  const WideView parameters[] = {u"event"};
  EsObject* handler = nullptr;
  // The source is split inside the word "event", so the pieces must be joined with nothing between
  // them. With "a" as event and x found as 2 in the scope object, the call gives "a2".
  ASSERT_EQ(runtime.CompileFunction({{u"return ev", u"ent + x"}, parameters}, {&scope, 1}, handler), STATUS_OK);
  ASSERT_EQ(context_.PushCall(*handler, {{EsExportedValue(u"a")}}), STATUS_OK);
  EXPECT_EQ(Finish(kStepByStep), "a2");
}

}  // namespace
}  // namespace torvi
