// The questions that the secure layer puts to the user, and who answers them.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "foundation/strings/wide_string.h"

namespace torvi {

class MessageHandler;
class WindowCommander;

/// The texts by which the user knows a certificate.
struct CertificateSummary {
  WideString short_name;
  WideString full_name;
  WideString issuer;
  WideString valid_from;
  WideString valid_to;
  WideString details;
};

enum class CertificateAnswer {
  Reject,
  RejectAndRemember,
  AcceptOnce,
  AcceptAndRemember,
  /// The chain's own root becomes a trusted authority.
  Install,
};

/// A question about the certificates of a secure connection.
struct CertificateQuestion {
  WideString title;
  WideString message;
  WideString address;
  std::vector<CertificateSummary> certificates;
  std::vector<WideString> comments;  ///< What is wrong with them.
  bool may_accept = true;
  bool may_remember = false;
  /// The chain ends in a root that is not among the authorities, which the user may install.
  bool may_install = false;
};

/// A question for the master password.
struct PasswordQuestion {
  WideString title;
  WideString message;
};

/// A server asks who the user is: one of the personal certificates that fit its request may be sent.
struct ClientCertificateQuestion {
  WideString address;
  std::vector<CertificateSummary> candidates;
};

/// Puts the secure layer's questions to the user. The commander is null for a connection that belongs to no window.
/// The base class is the default listener.
class CertificateListener {
 public:
  virtual ~CertificateListener() = default;
  virtual void OnCertificateQuestion(WindowCommander*, const CertificateQuestion&,
                                     std::function<void(CertificateAnswer)> reply) {
    reply(CertificateAnswer::Reject);
  }
  /// The reply gets the index of the chosen candidate, or none to send no certificate.
  virtual void OnClientCertificateChoice(WindowCommander*, const ClientCertificateQuestion&,
                                         std::function<void(std::optional<size_t>)> reply) {
    reply(std::nullopt);
  }
  virtual void OnPasswordRequired(WindowCommander*, const PasswordQuestion&,
                                  std::function<void(std::optional<WideString>)> reply) {
    reply(std::nullopt);
  }
  /// The same question, waiting for the answer. None when the user cancels or cannot be asked while the caller waits.
  virtual std::optional<WideString> AskPasswordNow(WindowCommander*, const PasswordQuestion&) { return std::nullopt; }
};

/// The window whose pages a handler loads, which the secure layer names when it asks about one of its connections.
/// The layer that keeps the windows installs the lookup; without it, and for a handler of no window, null.
using WindowOfHandler = WindowCommander* (*)(const MessageHandler&);
void SetWindowOfHandler(WindowOfHandler lookup);
WindowCommander* WindowOf(const MessageHandler* handler);

/// The listener that the embedder has installed, or the default one.
CertificateListener& GetCertificateListener();
/// Null brings the default listener back. The listener must stay until it is replaced.
void SetCertificateListener(CertificateListener* listener);

}  // namespace torvi
