#pragma once

#include <algorithm>
#include <bit>
#include <memory>
#include <optional>

#include "foundation/containers/flags.h"
#include "script/bytecode/es_instruction.h"
#include "script/heap/es_string.h"
#include "script/objects/es_property_table.h"
#include "script/objects/es_read_cache.h"

namespace torvi {

/// The values are those of precompiled script files.
enum class EsCodeFlag : uint16_t {
  SlotForm = 0x01,  ///< Its variables are numbered; otherwise they are properties of an activation object.
  UsesArguments = 0x02,
  StackSlots = 0x04,  ///< Nothing can refer to its variables after it returns.
  Marked = 0x20,      ///< The embedder asked for it, and can test for it.
};

/// How far the embedder trusts a piece of code; the engine's own has the highest level.
enum class EsTrustLevel : uint8_t { Lowest, Low, High, Highest };

/// One compiled function or program, shared by all closures made of it.
class EsFunctionCode final : public EsCell {
 public:
  EsFunctionCode() : EsCell(EsCellKind::Code) {}

  bool IsSlotForm() const { return flags.Has(EsCodeFlag::SlotForm); }
  /// An arguments object may outlive the call, so its function's slots are never on the stack.
  bool HasSlotsOnStack() const {
    const Flags<EsCodeFlag> on_stack{EsCodeFlag::SlotForm, EsCodeFlag::StackSlots};
    return (flags & (on_stack | EsCodeFlag::UsesArguments)) == on_stack;
  }
  template <class T>
  T* Constant(uint32_t index) const {
    return static_cast<T*>(constants[index]);
  }

  std::vector<EsInstruction> words;
  std::vector<EsCell*> constants;
  std::vector<EsAtom*> parameter_names;  ///< Unless in slot form.
  /// The text of the script that a function was written in, shared by all its functions, and where the function
  /// stands in it, from its keyword to its closing brace; none for a program and for precompiled code.
  std::shared_ptr<const WideString> source;
  uint32_t source_start = 0;
  uint32_t source_length = 0;
  Flags<EsCodeFlag> flags;
  EsTrustLevel trust_level = EsTrustLevel::Lowest;
  bool is_program = false;  ///< It runs in the scope that it is given, without an activation.
  /// Verified, with the interpreter's fused instructions in place of the runs they do: verified once for good.
  bool runs_fused = false;
  uint16_t parameter_count = 0;
  uint16_t variable_count = 0;  ///< In slot form, with the parameters.
  std::optional<uint16_t> arguments_slot;
  /// Unless in slot form: how many names the parameters, declarations and arguments of a call give the object of its
  /// variables, which is made with room for them. Not stored with precompiled code.
  uint32_t declared_name_count = 0;
  // Found by EsVerifyCode.
  uint32_t temporary_count = 0;
  uint32_t max_stack_depth = 0;
  /// The variables and the greatest depth together: what a frame of it on the stack takes.
  uint32_t frame_size = 0;
  /// The caches of names below keep an entry for each of the code's constants, up to this many, by the constant of the
  /// name; past it, names share entries and take them from one another.
  static constexpr uint32_t kMostCacheEntries = 64;
  uint32_t CacheEntries() const {
    return std::min<uint32_t>(std::bit_ceil(std::max<size_t>(constants.size(), 1)), kMostCacheEntries);
  }
  /// What the code's last reads of host objects' properties found. Made at the first such read.
  std::unique_ptr<EsCachedRead[]> cached_reads;
  EsCachedRead& CachedReadAt(uint32_t name_index) const { return cached_reads[name_index & cache_mask_]; }
  void MakeCachedReads() { cached_reads = std::make_unique<EsCachedRead[]>(MakeCacheMask() + 1); }
  /// Where the code's last reads and writes of plain objects' own properties found them, in the same way.
  std::unique_ptr<EsCachedSlot[]> cached_slots;
  EsCachedSlot& CachedSlotAt(uint32_t name_index) {
    if (!cached_slots) {
      cached_slots = std::make_unique<EsCachedSlot[]>(MakeCacheMask() + 1);
      kept_slots_ = cached_slots.get();
    }
    return cached_slots[name_index & cache_mask_];
  }
  /// The entry that a read or write tests first: until the first is kept, one of entries shared by all code that
  /// hold nothing, so that the test needs no table.
  const EsCachedSlot& KeptSlotAt(uint32_t name_index) const { return kept_slots_[name_index & cache_mask_]; }
  /// Where the code's last reads of names that objects lacked found them on prototypes, in the same way. Made at the
  /// first such read.
  std::unique_ptr<EsCachedInherited[]> cached_inherited;
  EsCachedInherited* CachedInheritedAt(uint32_t name_index) const {
    return cached_inherited ? &cached_inherited[name_index & cache_mask_] : nullptr;
  }
  EsCachedInherited& KeptInheritedAt(uint32_t name_index) {
    if (!cached_inherited) cached_inherited = std::make_unique<EsCachedInherited[]>(MakeCacheMask() + 1);
    return cached_inherited[name_index & cache_mask_];
  }
  /// Where the code's declarations of variables in an object of them last led its shape, by the name's constant:
  /// each call of a function that calls eval declares the same names in an object of its own, in turn. Such a
  /// function is often a large one, of many constants, and the declarations of two names that shared an entry would
  /// each find the other's there at every call, so this cache has an entry for each constant up to a larger count.
  static constexpr uint32_t kMostDeclarationEntries = 256;
  std::unique_ptr<EsCachedSlot[]> cached_declarations;
  EsCachedSlot& CachedDeclarationAt(uint32_t name_index) {
    if (!cached_declarations) {
      declaration_mask_ =
          std::min<uint32_t>(std::bit_ceil(std::max<size_t>(constants.size(), 1)), kMostDeclarationEntries) - 1;
      cached_declarations = std::make_unique<EsCachedSlot[]>(declaration_mask_ + 1);
    }
    return cached_declarations[name_index & declaration_mask_];
  }
  /// How large the objects and arrays that a literal of the code makes turn out to be, so that the next one it makes
  /// has room for as many properties or elements at once: kept by the place of the literal, in a few places that
  /// literals share by their positions. Made at the first literal.
  std::unique_ptr<EsLiteralSite[]> literal_sites;
  static constexpr uint32_t kLiteralSites = 16;
  EsLiteralSite& LiteralSiteAt(uint32_t position) {
    if (!literal_sites) literal_sites = std::make_unique<EsLiteralSite[]>(kLiteralSites);
    return literal_sites[position % kLiteralSites];
  }
  /// Where the code's reads and writes of names last found them among the variables of a function that calls eval,
  /// by the name's constant: the shape of that object of variables and the slot. Each call of the function makes an
  /// object of its own, of the same shape while eval declares nothing new, so the slot holds from call to call and for
  /// closures of another call. An entry for each constant, up to a count; made at the first such find.
  static constexpr uint32_t kMostVariableEntries = 1024;
  std::unique_ptr<EsCachedVariable[]> cached_variables;
  uint32_t cached_variable_count = 0;  ///< Zero until they are made.
  EsCachedVariable* CachedVariableAt(uint32_t name_index) {
    if (!cached_variables) {
      cached_variable_count = std::min<uint32_t>(static_cast<uint32_t>(constants.size()), kMostVariableEntries);
      cached_variables = std::make_unique<EsCachedVariable[]>(cached_variable_count);
    }
    return name_index < cached_variable_count ? &cached_variables[name_index] : nullptr;
  }
  /// What the code's last reads and writes of globals found, in the same way. Until the first such access they are
  /// entries shared by all code that hold nothing, so that every access tests its entry and nothing before it.
  const EsCachedName* KeptNames() const { return cached_names_; }
  bool HasCachedNames() const { return owned_names_ != nullptr; }
  EsCachedName& CachedNameAt(uint32_t name_index) const { return owned_names_[name_index & cache_mask_]; }
  /// Of the caches of names, which all have as many entries, less one.
  uint32_t CacheMask() const { return cache_mask_; }
  void MakeCachedNames() {
    owned_names_ = std::make_unique<EsCachedName[]>(MakeCacheMask() + 1);
    cached_names_ = owned_names_.get();
  }

 private:
  void Trace(EsHeap& heap) override {
    heap.Account(words.size() * sizeof(EsInstruction) + constants.size() * sizeof(EsCell*) +
                 source_length * sizeof(char16_t));
    const uint32_t entries = cache_mask_ + 1;
    if (cached_reads) heap.Account(entries * sizeof(EsCachedRead));
    if (owned_names_) heap.Account(entries * sizeof(EsCachedName));
    if (cached_inherited) heap.Account(entries * sizeof(EsCachedInherited));
    if (literal_sites) heap.Account(kLiteralSites * sizeof(EsLiteralSite));
    for (const auto& [slots, count] :
         {std::pair(cached_slots.get(), entries), std::pair(cached_declarations.get(), declaration_mask_ + 1)}) {
      if (!slots) continue;
      heap.Account(count * sizeof(EsCachedSlot));
      for (uint32_t index = 0; index < count; ++index) {
        heap.Mark(const_cast<EsShape*>(slots[index].shape));
        heap.Mark(const_cast<EsShape*>(slots[index].added));
      }
    }
    if (cached_variables) {
      heap.Account(cached_variable_count * sizeof(EsCachedVariable));
      for (uint32_t index = 0; index < cached_variable_count; ++index)
        heap.Mark(const_cast<EsShape*>(cached_variables[index].shape));
    }
    for (EsCell* constant : constants) heap.Mark(constant);
    for (EsAtom* name : parameter_names) heap.Mark(name);
  }
  /// Every cache of names has the number of entries that the first one was made with.
  uint32_t MakeCacheMask() {
    if (!cached_reads && !cached_slots && !owned_names_ && !cached_inherited) cache_mask_ = CacheEntries() - 1;
    return cache_mask_;
  }

  /// As many as a cache has at most: none is the entry of any name.
  static inline const EsCachedName kNoCachedNames[kMostCacheEntries] = {};
  static inline const EsCachedSlot kNoCachedSlots[kMostCacheEntries] = {};

  std::unique_ptr<EsCachedName[]> owned_names_;
  const EsCachedName* cached_names_ = kNoCachedNames;
  const EsCachedSlot* kept_slots_ = kNoCachedSlots;
  uint32_t cache_mask_ = 0;
  uint32_t declaration_mask_ = 0;
};

/// Checks all that the interpreter takes on trust in a program or function and the functions inside it: opcodes,
/// branch targets, constants, slots and stack depths. It also numbers the temporaries from 0 and records their count
/// and the greatest depth. No code may run that has not passed.
bool EsVerifyCode(EsFunctionCode& code);

/// A compiled program, kept alive.
class EsProgram final : public EsRootHolder {
 public:
  explicit EsProgram(EsFunctionCode& code) : code_(code) {}
  EsFunctionCode& Code() const { return code_; }

 private:
  void Trace(EsHeap& heap) override { heap.Mark(&code_); }

  EsFunctionCode& code_;
};

}  // namespace torvi
