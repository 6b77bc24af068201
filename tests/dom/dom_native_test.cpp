/*
 * Tests the path of a script call into a native method: the signature in the method table converts
 * the arguments, the method checks them, and its result or exception goes back to the script. The
 * small methods at the top each show one part of that path, and kMethods puts them on a prototype
 * object. The fixture binds that prototype and a Holder that inherits from it, and exposes them as
 * the globals "proto" and "doc". Scripts therefore reach the methods through the prototype chain,
 * while the tests can still ask the prototype what it holds itself.
 */
#include "dom/core/dom_native.h"

#include "dom/core/dom_exception.h"
#include "dom/dom_core_test.h"

namespace torvi {
namespace {

/// What a method saw of its arguments, as text: "n:5 s:x" for a number and a string.
WideString Describe(std::span<const EsExportedValue> arguments) {
  WideString text;
  for (const EsExportedValue& argument : arguments) {
    if (!text.empty()) text += u' ';
    // The cast drops the fraction, so 5.0 is written as "n:5". Values that are neither a number
    // nor a string all become "?".
    if (const auto* number = std::get_if<double>(&argument))
      text += u"n:" + ToWideString(static_cast<long long>(*number));
    else if (const auto* string = std::get_if<WideString>(&argument))
      text += u"s:" + *string;
    else
      text += u"?";
  }
  return text;
}

EsCallResult Echo(const DomCall& call, EsExportedValue& result) {
  // Describes the arguments as they are after the signature has converted them, which is what the
  // conversion tests compare.
  result = Describe(call.Arguments());
  return EsCallResult::Value;
}

/// Checks "Ss-" and answers the number of its arguments.
EsCallResult Checked(const DomCall& call, EsExportedValue& result) {
  // An answer means the check has failed and already put the exception in the result, so the
  // method must return it at once and leave the result alone.
  if (auto answer = DomCheckArguments(call, "Ss-", result)) return *answer;
  result = static_cast<double>(call.Count());
  return EsCallResult::Value;
}

// Leaves the result unset when the check passes, which the script sees as undefined.
EsCallResult Finite(const DomCall& call, EsExportedValue& result) {
  if (auto answer = DomCheckArguments(call, "n", result)) return *answer;
  return EsCallResult::Value;
}

/// Checks "ns": the first argument that fails decides which exception is thrown.
EsCallResult FiniteThenString(const DomCall& call, EsExportedValue& result) {
  if (auto answer = DomCheckArguments(call, "ns", result)) return *answer;
  return EsCallResult::Value;
}

/// The object that a suspended call leaves: how many times it has been asked.
class Progress final : public DomObject {
 public:
  int calls = 0;
};

// Starts at 0 so that the -1 expected after a restart can only have been written by the second
// pass of Twice.
int g_restart_counts_seen = 0;

/// Waits once, then answers its first argument doubled, which it kept in its restart state.
EsCallResult Twice(const DomCall& call, EsExportedValue& result) {
  // The method runs twice for one script call. The first pass stores what it needs in a Progress
  // object and suspends with it; the second gets that object back as its restart state.
  if (!call.IsRestart()) {
    Progress* progress = DomObject::BindPlain(std::make_unique<Progress>(), *call.Caller());
    if (!progress) return EsCallResult::NoMemory;
    // The argument has to be kept here because the restarted call has none. The signature "n" has
    // already made it a number, which the std::get<double> in the second pass relies on.
    progress->PutPrivate(1, call.Argument(0));
    return DomCall::Suspend(result, *progress->GetEngineObject());
  }
  g_restart_counts_seen = call.Count();
  Progress* progress = call.RestartState<Progress>();
  if (!progress) return EsCallResult::Error;
  result = 2 * std::get<double>(*progress->GetPrivate(1));
  return EsCallResult::Value;
}

EsCallResult OnlyPlain(const DomCall& call, EsExportedValue& result) {
  if (auto answer = DomCheckThis(call, DomKind::Window, result)) return *answer;
  return EsCallResult::Value;
}

EsCallResult Integer(const DomCall& call, EsExportedValue& result) {
  // The -7 is the answer for an argument that is missing or no number, and differs from the 0 that
  // NaN gives.
  result = static_cast<double>(call.IntegerArgument<int32_t>(0, -7));
  return EsCallResult::Value;
}

EsCallResult Write(const DomCall&, EsExportedValue& result) {
  result = u"written";
  return EsCallResult::Value;
}

// In a signature each letter converts one argument. A closing dash leaves the rest as they came,
// while without it the last letter goes on for the rest, so "s" turns 1, 2, 3 into three strings.
// A name that starts with "!" is found by lookup but is no property of the prototype, and one that
// starts with "-" is a property that for-in does not list.
constexpr DomMethod kMethods[] = {
    {Echo, "number", "n-"},
    {Echo, "strings", "s"},
    {Checked, "checked", "-"},
    {Finite, "finite", "-"},
    {Twice, "twice", "n"},
    {OnlyPlain, "onlyWindow", {}},
    {Integer, "integer", "-"},
    {Write, "!write", "s-"},
    {Echo, "-hidden", {}},
    {DomObjectToString, "toString", {}},
    {FiniteThenString, "finiteThen", "-"},
};

class Holder final : public DomObject {};

class DomNativeTest : public DomCoreTest {
 protected:
  DomNativeTest() : runtime_(NewRuntime()) {
    // The prototype must be bound first, since the Holder below takes its engine object as its own
    // prototype.
    prototype_ = DomObject::Bind(std::make_unique<DomPrototypeObject>(DomPrototypeMethods{kMethods, {}}), runtime_,
                                 runtime_.GetEngineRuntime().GetPrototype(EsStandardClass::Object), "Object");
    Holder* holder =
        DomObject::Bind(std::make_unique<Holder>(), runtime_, prototype_->GetEngineObject(), "HTMLDocument");
    RaiseIfError(runtime_.GetEngineRuntime().PutName(u"doc", holder->GetEngineObject()));
    RaiseIfError(runtime_.GetEngineRuntime().PutName(u"proto", prototype_->GetEngineObject()));
  }

  DomRuntime& runtime_;
  DomPrototypeObject* prototype_ = nullptr;
};

TEST_F(DomNativeTest, SignaturesConvertArgumentsBeforeTheCall) {
  EXPECT_EQ(Run(runtime_, u"doc.number('5', 'x')"), "n:5 s:x");
  EXPECT_EQ(Run(runtime_, u"doc.strings(1, 2, 3)"), "s:1 s:2 s:3");
}

TEST_F(DomNativeTest, ArgumentChecksThrowTheirExceptions) {
  // The dash in the check "Ss-" stands for a third argument of whatever type, so two strings are
  // one argument short.
  EXPECT_EQ(Run(runtime_, u"try { doc.checked('a', 'b') } catch (e) { e.message + e.code }"), "WRONG_ARGUMENTS_ERR6");
  EXPECT_EQ(Run(runtime_, u"doc.checked(null, 'b', 3)"), "3");
  EXPECT_EQ(Run(runtime_, u"doc.checked(undefined, 'b', 3)"), "3");
  // The "S" takes null or undefined in place of a string, as the calls above show, but not a
  // number.
  EXPECT_EQ(Run(runtime_, u"try { doc.checked(1, 'b', 3) } catch (e) { e.code }"), "6");
  EXPECT_EQ(Run(runtime_, u"try { doc.finite(NaN) } catch (e) { e.message + e.code }"), "NOT_SUPPORTED_ERR9");
  EXPECT_EQ(Run(runtime_, u"try { doc.finite(-Infinity) } catch (e) { e.code }"), "9");
  EXPECT_EQ(Run(runtime_, u"String(doc.finite(1.5))"), "undefined");
  // Arguments are checked from left to right and the first failure decides. With "ns", a lone NaN
  // gives 9 although the string is missing too, and ('x', NaN) gives 6 because 'x' is no number.
  for (const auto& [call, code] : std::initializer_list<std::pair<const char16_t*, const char*>>{
           {u"doc.finiteThen(NaN)", "9"},
           {u"doc.finiteThen(Infinity, 1)", "9"},
           {u"doc.finiteThen(1)", "6"},
           {u"doc.finiteThen(1, 2)", "6"},
           {u"doc.finiteThen('x', NaN)", "6"},
       })
    EXPECT_EQ(Run(runtime_, WideString(u"try { ") + call + u"; 'passed' } catch (e) { String(e.code) }"), code) << code;
  EXPECT_EQ(Run(runtime_, u"String(doc.finiteThen(1, 'x'))"), "undefined");
  EXPECT_EQ(Run(runtime_, u"try { doc.onlyWindow() } catch (e) { e.message + e.code }"), "WRONG_THIS_ERR7");
}

TEST_F(DomNativeTest, NumberArgumentsSaturateAsIntegers) {
  // Fractions are cut off toward zero, values out of range stop at the limits of int32_t, and NaN
  // becomes 0. The signature "-" converts nothing, so '5' is still a string and gives the fallback
  // -7, just as no argument does.
  EXPECT_EQ(Run(runtime_,
                u"[doc.integer(2.9), doc.integer(-2.9), doc.integer(1e12), doc.integer(-1e12), "
                u"doc.integer(NaN), doc.integer(Infinity), doc.integer('5'), doc.integer()].join()"),
            "2,-2,2147483647,-2147483648,0,2147483647,-7,-7");
}

TEST_F(DomNativeTest, ASuspendedMethodIsCalledAgainWithItsStateAndNoArguments) {
  // '20' becomes 20 before the first pass, the second pass answers 40, and the addition around the
  // call gives 42 only if the suspended expression kept its left operand.
  EXPECT_EQ(Run(runtime_, u"1 + doc.twice('20') + 1"), "42");
  EXPECT_EQ(suspensions_, 1);
  EXPECT_EQ(g_restart_counts_seen, -1);
}

TEST_F(DomNativeTest, InternalMethodsAreFoundThroughThePrototypeButAreNoProperties) {
  EXPECT_EQ(Run(runtime_, u"doc.write('x')"), "written");
  EXPECT_EQ(Run(runtime_, u"String(proto.hasOwnProperty('write')) + proto.hasOwnProperty('number')"), "falsetrue");
  // The list lacks "write" and "hidden", whose table names carry a prefix, but both can be called
  // or read through doc.
  EXPECT_EQ(Run(runtime_, u"var names = []; for (var name in proto) names.push(name); names.sort().join()"),
            "checked,finite,finiteThen,integer,number,onlyWindow,strings,toString,twice");
  EXPECT_EQ(Run(runtime_, u"typeof doc.hidden"), "function");
  EXPECT_EQ(Run(runtime_, u"doc.toString()"), "[object HTMLDocument]");
}

TEST_F(DomNativeTest, ACheckedMethodRefusesAThisObjectOfAnotherOrigin) {
  DomRuntime& foreign = NewRuntime();
  Holder* other = DomObject::BindPlain(std::make_unique<Holder>(), foreign);
  RaiseIfError(runtime_.GetEngineRuntime().PutName(u"other", other->GetEngineObject()));
  EXPECT_EQ(Run(runtime_, u"try { doc.number.call(other, 1); 'ran' } catch (e) { 'refused' }"), "refused");
  // A this value that is no DOM object has no origin to compare and is let through, so the call
  // runs.
  EXPECT_EQ(Run(runtime_, u"doc.number.call({}, 1)"), "n:1");
}

TEST_F(DomNativeTest, AConstructorShowsItsPrototypeAndMakesNothing) {
  DomAddConstructor(*prototype_, "Node", DomPrototype::Node);
  RaiseIfError(runtime_.GetEngineRuntime().PutName(u"nodePrototype", runtime_.GetPrototype(DomPrototype::Node)));
  EXPECT_EQ(Run(runtime_, u"doc.Node.prototype === nodePrototype"), "true");
  // The assignment is ignored without an exception, and the property still gives the node
  // prototype.
  EXPECT_EQ(Run(runtime_, u"doc.Node.prototype = 5; doc.Node.prototype === nodePrototype"), "true");
  EXPECT_EQ(Run(runtime_, u"try { new doc.Node(); 'made' } catch (e) { e.message + e.code }"), "NOT_SUPPORTED_ERR9");
  EXPECT_EQ(Run(runtime_, u"proto.propertyIsEnumerable('Node')"), "false");
}

TEST_F(DomNativeTest, ConstantsAndInternalValuesAreStoredOnTheObject) {
  DomAddIntegerConstant(*prototype_, "ELEMENT_NODE", 1);
  EXPECT_EQ(Run(runtime_, u"doc.ELEMENT_NODE"), "1");
  ASSERT_EQ(DomPutInternalValue(*prototype_, u"onclick", u"handler"), STATUS_OK);
  EXPECT_EQ(DomGetInternalValue(*prototype_, u"onclick"), EsExportedValue(u"handler"));
  // A name that was not stored gives nullopt, which differs from a stored value that is empty.
  EXPECT_EQ(DomGetInternalValue(*prototype_, u"onload"), std::nullopt);
  EXPECT_EQ(Run(runtime_, u"String(proto.hasOwnProperty('onclick'))"), "false");
}

TEST_F(DomNativeTest, APrototypeIsAskedForInternalValuesGivenAfterItWasPassedBy) {
  auto* bare = DomObject::Bind(std::make_unique<DomPrototypeObject>(DomPrototypeMethods{}), runtime_,
                               runtime_.GetEngineRuntime().GetPrototype(EsStandardClass::Object), "Object");
  Holder* holder = DomObject::Bind(std::make_unique<Holder>(), runtime_, bare->GetEngineObject(), "Holder");
  RaiseIfError(runtime_.GetEngineRuntime().PutName(u"bare", holder->GetEngineObject()));
  // This read passes over the prototype while it holds nothing and finds "shared" one step further
  // up, on Object.prototype.
  EXPECT_EQ(Run(runtime_, u"Object.prototype.shared = 1; typeof bare.later + bare.shared"), "undefined1");
  ASSERT_EQ(DomPutInternalValue(*bare, u"later", u"given"), STATUS_OK);
  // If the first lookup had settled for good that the prototype can be skipped, "later" would
  // still be undefined here.
  EXPECT_EQ(Run(runtime_, u"bare.later + bare.shared + typeof bare.other"), "given1undefined");
}

}  // namespace
}  // namespace torvi
