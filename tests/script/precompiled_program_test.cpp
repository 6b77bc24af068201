/*
 * Builds precompiled programs byte by byte in memory, then checks which of them the loader takes
 * and how the taken ones run. Instruction words and constants are packed into a record, the record
 * is framed and given a digest, and the fixture loads the file and pushes its program onto the
 * context. A nested function is itself a constant that holds a record, so files nest by passing
 * one record into another. Since the digest is computed over whatever was built, malformed code
 * reaches the checks behind it.
 */
#include <random>

#include "script/bytecode/es_precompiled_program.h"
#include "script/compiler/es_emitter.h"
#include "script/script_test.h"

namespace torvi {
namespace {

using Op = EsOpcode;
using namespace std::string_literals;

constexpr std::string_view kPrefix = "0123456789abcdef0123456789abcdef";

// The braces pick the constructor from a list of characters, so zero bytes are kept: 258 gives the
// bytes 0, 0, 1, 2. Only the low 32 bits are written.
std::string BigEndian(size_t value) { return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)}; }

EsInstruction Word(Op opcode, uint32_t operand = 0) { return EsInstruction::Make(opcode, operand); }

// Constants are appended as they stand, so each must already carry its kind letter and length, as
// in "s\2ok". Their order gives the index that operands use.
std::string Record(const std::vector<EsInstruction>& words, const std::vector<std::string>& constants = {}) {
  std::string record = BigEndian(words.size()) + BigEndian(constants.size()) + BigEndian(0);
  for (const EsInstruction instruction : words) record += BigEndian(instruction.word);
  for (const std::string& constant : constants) record += constant;
  return record;
}

std::string File(const std::string& record, std::string_view prefix = kPrefix) {
  std::string content = "TORVI-TMF/0.2/0.0\n" + record + "\nTORVI\n";
  // Rounds the length up to an even one with a zero byte before the digest is taken: two words and
  // no constants make 18 + 20 + 7 = 45 bytes, padded to 46.
  content.resize((content.size() + 1) / 2 * 2);
  return content + EsTmfComputeDigest(prefix, content);
}

class PrecompiledProgramTest : public ScriptTest {
 protected:
  // The program is pushed only if it loaded, so a false result may come from either step.
  bool LoadFile(const std::string& file) {
    return IsOk(EsLoadPrecompiledProgram(file, kPrefix, program_)) && IsOk(context_.PushProgram(*program_));
  }
};

TEST_F(PrecompiledProgramTest, RunsLabelledCodeWithANestedFunction) {
  // The suffix s on the last piece covers the whole joined literal and keeps its zero bytes;
  // without it the text would end at the first one.
  const std::string function =
      "N"
      "y\1f"
      "\0\5\0\1"
      "\0\1\xFF\xFF"s +
      Record({EsInstruction::GetLocal(0), Word(Op::StringToUpperCase), Word(Op::Return)});
  // Constant 0 is the function and constant 1 its argument. The call's result passes through
  // temporary 9000 before it is returned, which gives "OK".
  const std::string record = Record({Word(Op::Nop, 3),
                                     Word(Op::JumpLong, 0),
                                     {0xFF},
                                     Word(Op::MakeClosure, 0),
                                     Word(Op::PushNull),
                                     Word(Op::PushString, 1),
                                     Word(Op::Call, 1),
                                     Word(Op::PutTemporary, 9000),
                                     Word(Op::GetTemporary, 9000),
                                     Word(Op::Return)},
                                    {function, "s\2ok"});
  ASSERT_TRUE(LoadFile(File(record)));
  EXPECT_EQ(Finish({}), "OK");
  EXPECT_FALSE(LoadFile(File(record, "another prefix")));
  // Each shortened record gets a digest of its own, so the refusal must come from reading the
  // record.
  for (size_t length = 0; length < record.size(); ++length)
    EXPECT_FALSE(LoadFile(File(record.substr(0, length)))) << length;
}

TEST_F(PrecompiledProgramTest, RefusesUnsafeCode) {
  const EsInstruction push = Word(Op::PushNull), done = Word(Op::Return);
  const auto double_words = EsEncodeDouble(0);
  // The only constant is a string at index 0, so index 1 is out of range and MakeClosure finds no
  // function at 0. Jumps count from the word after them: JumpBack 2 at word 1 returns to word 0
  // with one more value on the stack each time, the JumpIfFalse case reaches Return with one value
  // or two, and Jump 1 before the double lands on its second word.
  const std::vector<EsInstruction> kCases[] = {
      {push},
      {done},
      {{60}, push, done},
      {Word(Op::Jump, 9), push, done},
      {push, Word(Op::JumpBack, 2)},
      {Word(Op::PushString, 1), done},
      {Word(Op::MakeClosure, 0), done},
      {push, Word(Op::GetProperty, 0), done},
      {EsInstruction::GetLocal(0), done},
      {push, push, Word(Op::Call, 1), done},
      {push, Word(Op::TryEnter, 1), done, done},
      {push, Word(Op::PushBoolean), Word(Op::JumpIfFalse, 1), push, done},
      {Word(Op::JumpLong, 1), push, done},
      {Word(Op::Jump, 1), double_words[0], double_words[1], double_words[2], done},
      {{static_cast<uint32_t>(EsEmitter::kLabelMark)}, push, done},
  };
  for (const auto& words : kCases) EXPECT_FALSE(LoadFile(File(Record(words, {"s\2xy"})))) << &words - kCases;
}

/// A nested function in slot form: its flags and parameter count, then its variable count and "arguments" slot.
std::string SlotFunction(std::string_view header, const std::vector<EsInstruction>& words) {
  // The header must be passed with its length, since it holds zero bytes; each of its four numbers
  // takes two bytes, high byte first.
  return "A"s.append(header) + Record(words);
}

TEST_F(PrecompiledProgramTest, RefusesNestedFunctionsThatReachOutsideTheirSlots) {
  const std::vector<EsInstruction> closure = {Word(Op::MakeClosure, 0), Word(Op::Return)};
  const EsInstruction done = Word(Op::Return);
  // The accepted form, with one parameter and one variable. The refused ones below each depart
  // from it, for instance by reading local 1 or by declaring two parameters for one variable.
  ASSERT_TRUE(LoadFile(File(Record(closure, {SlotFunction("\0\1\0\1\0\1\0\0"s, {EsInstruction::GetLocal(0), done})}))));
  const std::string kCases[] = {
      SlotFunction("\0\1\0\1\0\1\0\0"s, {EsInstruction::GetLocal(1), done}),
      SlotFunction("\0\1\0\1\0\1\0\0"s, {Word(Op::GetSlot, 0 | 1 << 16), done}),
      SlotFunction("\0\1\0\2\0\1\0\0"s, {EsInstruction::GetLocal(0), done}),
      SlotFunction("\0\1\0\1\0\1\0\1"s, {EsInstruction::GetLocal(0), done}),
      SlotFunction("\0\1\0\1\0\1\0\0"s, {Word(Op::PushNull), Word(Op::PushScope), Word(Op::PushNull), done}),
      SlotFunction("\0\1\0\1\0\1\0\0"s, {Word(Op::GetTemporary, 0), done}),
  };
  for (const std::string& function : kCases)
    EXPECT_FALSE(LoadFile(File(Record(closure, {function})))) << &function - kCases;
}

TEST_F(PrecompiledProgramTest, RefusesFunctionsNestedTooDeeply) {
  // Wraps from the inside out: the innermost function returns null, and each level holds the one
  // before as its constant 0. With flags of zero the header ends after the parameter count.
  const auto nested = [](int depth) {
    std::string function = "A\0\0\0\0"s + Record({Word(Op::PushNull), Word(Op::Return)});
    for (int level = 1; level < depth; ++level)
      function = "A\0\0\0\0"s + Record({Word(Op::MakeClosure, 0), Word(Op::Return)}, {function});
    return File(Record({Word(Op::MakeClosure, 0), Word(Op::Return)}, {function}));
  };
  EXPECT_TRUE(LoadFile(nested(200)));
  EXPECT_FALSE(LoadFile(nested(300)));
}

TEST_F(PrecompiledProgramTest, TheDigestNeedsTheWholePrefix) {
  // Made and loaded with the same prefix, so a differing digest cannot explain the refusal.
  // LoadFile will not do here, as it is tied to kPrefix.
  const std::string file = File(Record({Word(Op::PushNull), Word(Op::Return)}), "");
  EXPECT_FALSE(IsOk(EsLoadPrecompiledProgram(file, "", program_)));
}

TEST_F(PrecompiledProgramTest, CodeThatPassesEndsWithinItsLimits) {
  // A handler entered again and again, never left.
  ASSERT_TRUE(LoadFile(File(Record({Word(Op::TryEnter, 1), Word(Op::JumpBack, 2), Word(Op::Return)}))));
  // JumpBack returns to TryEnter, so the code never reaches Return and has to be stopped from
  // outside.
  EXPECT_EQ(Finish({}), "terminated");
  std::vector<EsInstruction> deep(100'000, Word(Op::PushNull));
  deep.push_back(Word(Op::Return));
  ASSERT_TRUE(LoadFile(File(Record(deep))));
  EXPECT_EQ(Finish({}), "null");
}

TEST_F(PrecompiledProgramTest, ACallPaysForTheSlotsItClears) {
  // Calls a function of the given variable count a hundred times, counting down in a temporary.
  const auto calls = [](std::string_view variable_count) {
    const std::string function =
        SlotFunction("\0\5\0\0"s.append(variable_count) + "\xFF\xFF", {Word(Op::PushNull), Word(Op::Return)});
    // JumpIfTrueBack is word 11 and goes back 10 from word 12, to MakeClosure, so the counter is
    // set only once. A round is 10 words here and 2 in the function, about 1,200 for the hundred
    // calls.
    return File(Record({Word(Op::PushInt, 100), Word(Op::PutTemporary, 0), Word(Op::MakeClosure, 0), Word(Op::PushNull),
                        Word(Op::Call, 0), Word(Op::Pop), Word(Op::GetTemporary, 0),
                        Word(Op::AddImmediate, EsInstruction::kMaxOperand), Word(Op::Dup), Word(Op::PutTemporary, 0),
                        Word(Op::ToBoolean), Word(Op::JumpIfTrueBack, 10), Word(Op::PushNull), Word(Op::Return)},
                       {function}));
  };
  // Gives the number of the slice in which the program stopped, or 0 if a thousand were not
  // enough, which fails both expectations below.
  const auto slices_to_finish = [&](std::string_view variable_count) {
    EXPECT_TRUE(LoadFile(calls(variable_count)));
    for (int slice = 1; slice <= 1000; ++slice) {
      int budget = 10'000;
      if (context_.Execute(budget) != EsRunResult::BudgetUsed) return slice;
    }
    return 0;
  };
  // The instructions alone fit well within one slice of 10,000, so the many slices needed below
  // come from the variable count, the one thing that differs.
  EXPECT_EQ(slices_to_finish("\0\4"s), 1);
  // The most a file can declare: a few calls use up a slice.
  EXPECT_GE(slices_to_finish("\xFF\xFF"s), 30);
}

TEST_F(PrecompiledProgramTest, RandomCodeThatPassesIsHarmless) {
  // A fixed seed, so that a failing round comes up again when the same build is run.
  std::mt19937 random(1);
  int accepted = 0;
  for (int round = 0; round < 20'000; ++round) {
    std::vector<EsInstruction> words;
    for (int count = 0; count < 5; ++count) words.push_back(Word(static_cast<Op>(28 + random() % 10), random() % 2));
    // Operands reach 2 while the constants are only 0 and 1, so some words point past them.
    for (int count = 0; count < 3; ++count) words.push_back(Word(static_cast<Op>(random() % 207), random() % 3));
    words.push_back(Word(Op::Return));
    if (!LoadFile(File(Record(words, {"y\6length", "s\3/a/"})))) continue;
    ++accepted;
    int budget = 50;
    // The result is not looked at: random code may end in any way, or use up its budget, so long
    // as the test itself survives.
    context_.Execute(budget, {.want_exceptions = true});
  }
  // Keeps the test from passing merely because nearly everything was refused and never run.
  EXPECT_GT(accepted, 1000);
}

}  // namespace
}  // namespace torvi
