// How a host, the XSLT engine, gives XPath its variables and extension functions.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "foundation/containers/flags.h"
#include "foundation/containers/ref.h"
#include "foundation/status.h"
#include "xslt/xpath/xpath_value.h"

namespace torvi {

class XPathNode;
class XPathValueExpr;
struct XPathContext;

/// What a host answers when asked for a value.
enum class XPathHostStatus : uint8_t { Finished = 0, CallAgain = 1, Paused = 2, Failed = 3, OutOfMemory = 4 };

enum class XPathHostType : uint8_t { Number = 1, Boolean = 2, String = 4, NodeSet = 8 };
using XPathHostTypes = Flags<XPathHostType>;
inline constexpr XPathHostTypes kXPathAnyHostType{XPathHostType::Number, XPathHostType::Boolean, XPathHostType::String,
                                                  XPathHostType::NodeSet};

/// The kind that a set of host types stands for; Empty (not known until evaluated) for any mix.
XPathValueKind XPathKindOfHostTypes(XPathHostTypes types);
XPathHostTypes XPathHostTypesOfKind(XPathValueKind kind);

/// What a host keeps between the calls of one evaluation, also across a pause.
class XPathHostState {
 public:
  virtual ~XPathHostState() = default;
};

/// Where a host delivers a value.
class XPathValueReceiver {
 public:
  explicit XPathValueReceiver(bool one_at_a_time = false) : one_at_a_time_(one_at_a_time) {}

  void SetNumber(double number) { value_ = XPathValue::Number(number); }
  void SetBoolean(bool boolean) { value_ = XPathValue::Boolean(boolean); }
  Status SetString(WideView text);
  /// `in_order` tells that the nodes come in document order.
  Status BeginNodeSet(bool in_order);
  /// `return_now` tells the host to return after this node.
  Status AddNode(const XPathNode& node, bool& return_now);
  /// Delivers a whole value at once; a node-set is shared rather than copied node by node.
  void SetValue(XPathValue value);

  /// The value delivered; the nodes of a node-set in document order.
  XPathValue TakeValue();

 private:
  bool one_at_a_time_;
  bool collecting_nodes_ = false;
  XPathNodeSet nodes_;
  XPathValue value_;
};

/// One argument of an extension call, read in whatever form the host wants. Getters answer XPATH_DONE,
/// XPATH_PAUSED, STATUS_ERROR or STATUS_NO_MEMORY.
class XPathFunctionArgument {
 public:
  explicit XPathFunctionArgument(std::unique_ptr<XPathValueExpr> expression);
  ~XPathFunctionArgument();

  /// The codes that GetType gives for each kind: by default 1, 2, 4 and 32. The node-set code's bit 0x100 asks
  /// for nodes in document order, which they always are here.
  void SetConversions(int number, int boolean, int string, int node_set);
  void SetAllConversions(int code) { SetConversions(code, code, code, code); }

  Status GetType(int& code);
  Status GetNumber(double& number);
  Status GetBoolean(bool& boolean);
  /// Valid until the argument is read again or the call ends.
  Status GetString(WideView& text);
  /// The first node; every later call gives the same one.
  Status GetSingleNode(Ref<XPathNode>& node);
  /// Null at the end.
  Status GetNextNode(Ref<XPathNode>& node);
  /// Null when the argument reported no error.
  const WideString* ErrorMessage() const;

  const XPathValueExpr& expression() const { return *expression_; }
  /// For the call that reads it: the context of this call, and forgetting what was read for the last one.
  void Bind(const XPathContext* context);

 private:
  Status Evaluate();

  std::unique_ptr<XPathValueExpr> expression_;
  int codes_[4] = {1, 2, 4, 32};
  const XPathContext* context_ = nullptr;
  std::optional<XPathValue> value_;
  WideString text_;
  size_t next_node_ = 0;
  Ref<XPathNode> single_node_;
  bool failed_ = false;
  WideString message_;
};

/// What an extension function is called with.
struct XPathCallRecord {
  Ref<XPathNode> context_node;
  uint32_t position = 0;  ///< 0 unless the function's flags ask for it.
  uint32_t size = 0;      ///< Likewise.
  std::span<XPathFunctionArgument* const> arguments;
};

/// A variable of the host.
class XPathVariable {
 public:
  enum class Flag : uint32_t { UsesContextNode = 1 };

  virtual ~XPathVariable() = default;
  virtual XPathHostTypes ResultKinds() const = 0;
  virtual Flags<Flag> GetFlags() const { return {}; }
  /// `host_argument` is what the owner of the evaluation gave it.
  virtual XPathHostStatus GetValue(XPathValueReceiver& receiver, uintptr_t host_argument,
                                   std::unique_ptr<XPathHostState>& state) = 0;
};

/// A function of the host.
class XPathExtensionFunction {
 public:
  enum class Flag : uint32_t { UsesPosition = 1, UsesSize = 2, UsesContextNode = 4 };

  virtual ~XPathExtensionFunction() = default;
  /// The types of the result for arguments of these types; empty when they are not acceptable.
  virtual XPathHostTypes ResultType(std::span<const XPathHostTypes> arguments) const = 0;
  virtual Flags<Flag> GetFlags() const { return {}; }
  virtual XPathHostStatus Call(XPathValueReceiver& receiver, uintptr_t host_argument, XPathCallRecord& call,
                               std::unique_ptr<XPathHostState>& state) = 0;
};

/// Finds the host's variables and functions by name while an expression is compiled.
class XPathResolver {
 public:
  virtual ~XPathResolver() = default;
  /// STATUS_ERROR for an unknown name.
  virtual Status ResolveFunction(std::unique_ptr<XPathExtensionFunction>& function, const XmlExpandedName& name) = 0;
  /// STATUS_ERROR for a name that is unknown or not allowed here.
  virtual Status ResolveVariable(std::unique_ptr<XPathVariable>& variable, const XmlExpandedName& name) = 0;
};

/// One variable name that a compiled expression refers to; every reference to it shares one fetch per run.
struct XPathVariableBinding {
  XmlExpandedName name;
  std::unique_ptr<XPathVariable> variable;
};
using XPathVariableBindings = std::vector<std::unique_ptr<XPathVariableBinding>>;

}  // namespace torvi
