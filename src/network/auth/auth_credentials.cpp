/*
 * Turns a server's authentication challenge into credentials that write the authorization for
 * later requests. Choose splits the header into offers and picks one, Create builds the matching
 * credentials, and GetAuthorization is then asked once for each request. Digest credentials carry
 * the nonce, its use count and the hashed secret from request to request, and ProcessChallenge and
 * Update renew them through TakeNonce. Each Digest answer also returns a copy of that state,
 * against which the server's own proof can be checked later.
 */
#include "network/auth/auth_credentials.h"

#include <openssl/evp.h>

#include "foundation/services/random.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/content_encoding.h"
#include "foundation/strings/format.h"
#include "network/http/http_request.h"

namespace torvi {
namespace {

/// The header buffer that the encoded "user:password" and its terminator must fit.
constexpr size_t kBasicBufferSize = 8192;

/// The hash of the fields joined by colons.
NarrowString HashFields(std::initializer_list<std::string_view> fields) {
  Md5Hash hash;
  for (const std::string_view& field : fields) {
    // Compares addresses, not texts, so an empty or repeated field still gets its colon: {"a", "",
    // "b"} is hashed as "a::b".
    if (&field != fields.begin()) hash.Add(AsBytes(":"));
    hash.Add(AsBytes(field));
  }
  return hash.HashToHex();
}

// Without a body this gives the hash of no data. The first rewind makes the hash cover the whole
// body, the second lets the upload be read from its start again.
NarrowString HashBody(UploadStream* body) {
  Md5Hash hash;
  if (body) {
    body->Rewind();
    for (std::array<uint8_t, 8192> block; !body->AtEnd();) hash.Add(ByteView(block).first(body->Read(block)));
    body->Rewind();
  }
  return hash.HashToHex();
}

/// The strongest quality of protection on offer; empty without the parameter, none when no offer is usable.
std::optional<std::string_view> ChooseQop(const ParameterList& challenge) {
  // An empty text and no value differ: the first means an answer without the parameter, the second
  // makes CanAnswerDigest turn the challenge down.
  if (!challenge.Has("qop")) return "";
  const ParameterList offered = ParameterList::Parse(challenge.GetValue("qop"), kTokenList);
  // The result views a literal, not the challenge, so DigestState can keep it as a view after the
  // challenge is gone.
  for (std::string_view qop : {"auth-int", "auth"})
    if (offered.Has(qop)) return qop;
  return {};
}

bool CanAnswerDigest(const ParameterList& challenge) {
  const std::string_view algorithm = challenge.GetValue("algorithm");
  return ChooseQop(challenge) &&
         (algorithm.empty() || EqualsIgnoreCase(algorithm, "MD5") || EqualsIgnoreCase(algorithm, "MD5-sess"));
}

class BasicAuthCredentials final : public AuthCredentials {
 public:
  BasicAuthCredentials(std::string_view realm, std::string_view user_name, std::string_view password)
      : AuthCredentials(realm, user_name, password) {}

  Authorization GetAuthorization(HttpMethod, std::string_view, UploadStream*) override {
    return {MakeBasicCredentials(user_name_, password_)};
  }
  bool ProcessChallenge(const AuthChallenge& challenge) override {
    return challenge.scheme == AuthChallenge::Scheme::Basic;
  }
};

// Holds one nonce at a time. The count, client nonce and secret belong to that nonce and are
// renewed together in TakeNonce.
class DigestAuthCredentials final : public AuthCredentials {
 public:
  DigestAuthCredentials(std::string_view realm, std::string_view user_name, std::string_view password)
      : AuthCredentials(realm, user_name, password) {}

  Authorization GetAuthorization(HttpMethod method, std::string_view uri, UploadStream* body) override {
    // Relies on the order of the enumeration: methods after Put get an empty answer, and the count
    // is not used up for them.
    if (method > HttpMethod::Put) return {};
    // Counted before hashing, so the first request with a new nonce carries 00000001.
    ++state_.count;
    state_.uri = uri.empty() ? "/" : uri;
    HeaderValueList fields(HeaderSeparator::Comma);
    const auto add_quoted = [&fields](std::string_view name, std::string_view value) {
      fields.AddParameter(name, Format("\"%s\"", value), Quoting::Quoted);
    };
    add_quoted("username", user_name_);
    add_quoted("realm", realm_);
    add_quoted("uri", state_.uri);
    fields.AddParameter("algorithm", per_session_ ? "MD5-SESS" : "MD5");
    add_quoted("nonce", state_.nonce);
    if (!state_.client_nonce.empty()) add_quoted("cnonce", state_.client_nonce);
    if (!opaque_.empty()) add_quoted("opaque", opaque_);
    // The count is written as in Response, eight hexadecimal digits (10 gives 0000000a); the two
    // must agree, since the server hashes what it reads here.
    if (!state_.qop.empty()) {
      fields.AddParameter("qop", state_.qop);
      fields.AddParameter("nc", Format("%08x", state_.count));
    }
    add_quoted("response", state_.Response(HttpMethodToken(method), state_.CoversBody() ? HashBody(body) : ""));
    // The copy keeps this request's count, nonce and URI, so a later request that changes the
    // state does not disturb the check of this one's reply.
    return {"Digest " + fields.Text(), state_};
  }

  bool ProcessChallenge(const AuthChallenge& challenge) override {
    if (challenge.scheme != AuthChallenge::Scheme::Digest) return false;
    // TakeNonce reads both the per-session flag and the quality of protection, so they must be set
    // before it is called.
    per_session_ = EqualsIgnoreCase(challenge.parameters.GetValue("algorithm"), "MD5-sess");
    opaque_ = challenge.parameters.GetValue("opaque");
    state_.qop = ChooseQop(challenge.parameters).value_or("");
    TakeNonce(challenge.parameters.GetValue("nonce"));
    return true;
  }

  void Update(const ParameterList& info) override {
    if (info.Has("nextnonce")) TakeNonce(info.GetValue("nextnonce"));
  }

 private:
  void TakeNonce(std::string_view nonce) {
    // Must come before the nonce is replaced. A repeated nonce goes on counting, from 3 to 4 say,
    // while a new one starts at 1 with the next request.
    if (nonce != state_.nonce) state_.count = 0;
    state_.nonce = nonce;
    state_.client_nonce.clear();
    // A client nonce is sent only with a quality of protection; without one, a per-session key hashes it empty.
    if (!state_.qop.empty()) {
      std::array<uint8_t, 32> random;
      RandomBytes(random);
      state_.client_nonce = ContentEncode(AsText(random), ContentEncoding::Base64);
    }
    state_.secret = HashFields({user_name_, realm_, password_});
    // A per-session secret covers both nonces, so it is made after them, and from the password's
    // hash each time rather than from the previous secret.
    if (per_session_) state_.secret = HashFields({state_.secret, state_.nonce, state_.client_nonce});
  }

  DigestState state_;
  NarrowString opaque_;
  bool per_session_ = false;
};

/// A login that the protocol sends as it stands, as FTP's: its authorization is the password itself.
class PlainAuthCredentials final : public AuthCredentials {
 public:
  PlainAuthCredentials(std::string_view user_name, std::string_view password)
      : AuthCredentials({}, user_name, password) {}

  Authorization GetAuthorization(HttpMethod, std::string_view, UploadStream*) override { return {password_}; }
  bool ProcessChallenge(const AuthChallenge&) override { return false; }
};

}  // namespace

std::optional<AuthChallenge> AuthChallenge::Choose(const ParameterList& headers, std::string_view header) {
  // Challenges and their parameters share one comma-separated list; a scheme's name is a word of its own.
  std::vector<std::pair<NarrowString, ParameterList>> offers;
  for (const ParameterElement& item :
       ParameterList::Parse(headers.GetJoinedValue(header).value_or(""), kCommaParameters)) {
    // For `Digest realm="a", nonce="b", Basic realm="c"` the names are "Digest realm", "nonce" and
    // "Basic realm": two words open an offer and give its first parameter, one word with a value
    // adds to the latest offer, and one without a value is a bare scheme.
    const std::vector<std::string_view> words = SplitOnAsciiSpace(item.name);
    if (words.empty()) continue;
    if (words.size() > 1 || !item.value) offers.emplace_back(ToLowerAscii(words.front()), ParameterList());
    if (item.value && !offers.empty()) offers.back().second.Add(words.back(), *item.value);
  }
  // Digest goes before Basic wherever it stands in the header. One with an unknown algorithm or no
  // usable protection is passed over, so that Basic can still be taken.
  for (auto& [name, parameters] : offers)
    if (name == "digest" && CanAnswerDigest(parameters)) return AuthChallenge{Scheme::Digest, std::move(parameters)};
  for (auto& [name, parameters] : offers)
    if (name == "basic") return AuthChallenge{Scheme::Basic, std::move(parameters)};
  return {};
}

Md5Hash::Md5Hash() : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
  // Raises when there is no context or the library refuses MD5, so the other methods can count on
  // a started hash.
  if (!context_ || !EVP_DigestInit_ex(context_.get(), EVP_md5(), nullptr)) RaiseError(STATUS_ERROR);
}

void Md5Hash::Add(ByteView data) { EVP_DigestUpdate(context_.get(), data.data(), data.size()); }

// MD5's 16 bytes become 32 characters. The context is finished afterwards and takes no more data.
NarrowString Md5Hash::HashToHex() {
  uint8_t digest[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  EVP_DigestFinal_ex(context_.get(), digest, &size);
  NarrowString hex;
  for (uint8_t byte : ByteView(digest, size)) AppendFormat(hex, "%02x", byte);
  WipeMemory(digest, size);
  return hex;
}

NarrowString DigestState::Response(std::string_view method, std::string_view body_hash) const {
  // With "auth", GET and "/a" the request hash is that of "GET:/a"; "auth-int" appends the body's
  // hash. An empty method leaves ":/a", the form that the server's proof uses.
  const NarrowString request_hash = CoversBody() ? HashFields({method, uri, body_hash}) : HashFields({method, uri});
  if (qop.empty()) return HashFields({secret, nonce, request_hash});
  return HashFields({secret, nonce, Format("%08x", count), client_nonce, qop, request_hash});
}

bool DigestState::VerifyAuthenticationInfo(const ParameterList& info, std::string_view body_hash) const {
  // Each value is compared only if the server sent it; the proof itself comes last, as it takes
  // the most hashing.
  if (info.Has("qop") && !EqualsIgnoreCase(info.GetValue("qop"), qop)) return false;
  if (info.Has("cnonce") && info.GetValue("cnonce") != client_nonce) return false;
  const ParameterElement* echoed_count = info.FindParameter(info.Has("nc") ? "nc" : "nonce-count");
  if (echoed_count && echoed_count->GetIntValue(16) != count) return false;
  return !info.Has("rspauth") || EqualsIgnoreCase(info.GetValue("rspauth"), Response("", body_hash));
}

std::shared_ptr<AuthCredentials> AuthCredentials::Create(const AuthChallenge& challenge, std::string_view user_name,
                                                         std::string_view password) {
  if (challenge.scheme == AuthChallenge::Scheme::Basic)
    return std::make_shared<BasicAuthCredentials>(challenge.Realm(), user_name, password);
  auto credentials = std::make_shared<DigestAuthCredentials>(challenge.Realm(), user_name, password);
  // Loads the nonce and the protection, without which the first answer could not be made. Basic
  // needs only the realm.
  credentials->ProcessChallenge(challenge);
  return credentials;
}

std::shared_ptr<AuthCredentials> AuthCredentials::CreatePlain(std::string_view user_name, std::string_view password) {
  return std::make_shared<PlainAuthCredentials>(user_name, password);
}

NarrowString MakeBasicCredentials(std::string_view user_name, std::string_view password) {
  const size_t joined_length = user_name.size() + 1 + password.size();
  // The first test also keeps the multiplication small. A joined pair of 6140 bytes gives 8191 and
  // passes, one of 6141 gives 8193 and is refused.
  if (joined_length + 1 > kBasicBufferSize || (joined_length + 3) * 4 / 3 + 1 >= kBasicBufferSize) return {};
  NarrowString pair = Format("%s:%s", user_name, password);
  NarrowString text = "Basic " + ContentEncode(pair, ContentEncoding::Base64);
  // The pair holds the password in clear, so it does not outlive the encoding.
  Wipe(pair);
  return text;
}

}  // namespace torvi
