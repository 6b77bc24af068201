#pragma once

#include <array>
#include <limits>
#include <optional>
#include <unordered_map>

#include "script/es_error.h"
#include "script/heap/es_atom_table.h"
#include "script/heap/es_string.h"

namespace torvi {

class EsFunctionCode;
class EsInterpreter;

/// The names that the engine itself looks up or gives out.
struct EsNames {
#define ES_NAME(member, text) EsAtom* member = EsAtom::FromText(text);
#include "script/es_names.inc"
#undef ES_NAME
};

/// What all runtimes and contexts of the process share. Core thread only.
class EsEngine final : public Singleton<EsEngine> {
 public:
  struct PendingException {
    EsValue value;  ///< With an error kind: the message of an error object that is still to be made.
    std::optional<EsErrorKind> error_kind;
  };

  /// For tests that look for objects freed while something still points at them: every context runs one step at a
  /// time, each after a full collection, and each script thread is suspended after every step. It outlasts the engine,
  /// which a test may start and shut down several times.
  static inline bool collect_every_step = false;

  static Status Startup();
  /// Every context and program must be gone.
  static void Shutdown();
  ~EsEngine();

  /// Collects when enough has been allocated to make it worth while.
  void MaybeCollect();
  void CollectIfOverThreshold();
  /// Does nothing while a script is running.
  void RunCollection();

  EsHeap heap;
  EsAtomTable atom_table;
  std::optional<EsNames> names;
  /// The strings of one unit below this are shared atoms, made when first asked for.
  static constexpr size_t kSharedUnitCount = 256;
  std::array<EsAtom*, kSharedUnitCount> single_units{};
  /// The texts of the whole numbers from 0 below this are shared atoms too, made when first asked for: counters,
  /// indexes and the fields of dates are turned into text over and over.
  static constexpr int32_t kSharedIntegerCount = 1024;
  std::array<EsAtom*, kSharedIntegerCount> small_integers{};
  /// The compiled part of the library that is written in script.
  std::vector<EsFunctionCode*> library;
  /// The programs of one call, by argument count, that host code runs to call a function: a listener of an event
  /// is called so at every dispatch. Made when first needed.
  static constexpr size_t kCallStubCount = 8;
  std::array<EsFunctionCode*, kCallStubCount> call_stubs{};
  /// The code of short texts given to eval lately, by a hash of the text: pages eval the same few texts over and over.
  /// Each hash has a set of places, the one used last first, so that texts of one hash taken in turn are all kept.
  struct EvalCode {
    EsString* text = nullptr;
    EsFunctionCode* code = nullptr;
  };
  static constexpr size_t kEvalCodeSets = 32;
  static constexpr size_t kEvalCodeWays = 2;
  static constexpr size_t kEvalCodeCount = kEvalCodeSets * kEvalCodeWays;
  static constexpr size_t kMaxEvalTextToKeep = 512;
  std::array<EvalCode, kEvalCodeCount> eval_codes{};

  EsInterpreter* running = nullptr;
  /// An evaluation stack of the first size that an interpreter gave back, for the next one to start with: a listener
  /// of an event starts a new interpreter at every dispatch.
  std::vector<EsValue> spare_stack;
  PendingException pending_exception;
  bool has_index_accessors = false;
  /// What local time is ahead of UTC, read once in each slice of a script's run and forgotten as the next begins, so
  /// that a date's fields, which scripts read one by one, do not ask the device each time. NaN until read.
  double local_offset_ms = std::numeric_limits<double>::quiet_NaN();

 private:
  struct Roots final : EsRootHolder {
    void Trace(EsHeap& heap) override;
  };

  EsEngine() = default;
  /// A script of many names leaves the name table with room for all of them after they have died.
  void ShrinkAtomTable();

  Roots roots_;
};

inline const EsNames& EsPredefined() { return *EsEngine::Get().names; }

}  // namespace torvi
