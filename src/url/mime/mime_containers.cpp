// The decoders whose body holds further parts.
#include "foundation/strings/ascii.h"
#include "foundation/strings/format.h"
#include "url/mime/mime_parts.h"

namespace torvi {
namespace {

/// A boundary longer than this, or with other characters, is cut (RFC 2046 allows 70; senders go further).
constexpr size_t kMaxBoundaryLength = 84;
/// Longer header blocks are taken as they are.
constexpr size_t kMaxHeaderBlock = 64 * 1024;
// A body line whose end has not come is held back up to this length; past it the bytes are passed
// on in pieces.
constexpr size_t kLongLine = 1024;
// SetBoundary cuts at the first character outside this set. The double quote is not in it, so a
// boundary does not run on past one.
constexpr std::string_view kBoundaryCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789'()+_-,./:=?@%#<>[]!&;{}\\^~|* $";

// TNEF: a signature and a key, then attributes, each a level, an id, a length, its data and a checksum.
constexpr uint32_t kTnefSignature = 0x223E9F78;
/// The signature, an attribute's id and its length are each this long, little-endian.
constexpr size_t kTnefFieldSize = 4;
constexpr size_t kTnefKeySize = 2;
constexpr size_t kTnefChecksumSize = 2;
// Attributes come at these two levels, and the decoder acts on the three ids below. Other
// attributes are read past, though their checksum is still compared.
constexpr int kTnefMessageLevel = 1;
constexpr int kTnefAttachmentLevel = 2;
constexpr uint32_t kTnefAttachmentTitle = 0x00018010;
constexpr uint32_t kTnefMessageBody = 0x0002800C;
constexpr uint32_t kTnefAttachmentData = 0x0006800F;

/// The length of the line that `text` begins with, with its end; npos when it has no end yet.
size_t LineLength(std::string_view text) {
  // "ab\r\ncd" gives 4, "ab\rcd" gives 3 and "ab\n" gives 3. "ab\r" gives npos, because the next
  // bytes may begin with the LF that belongs to it.
  const size_t end = text.find_first_of("\r\n");
  if (end == text.npos) return end;
  if (text[end] == '\n') return end + 1;
  if (end + 1 == text.size()) return text.npos;  // a CR LF may be cut in two
  return text[end + 1] == '\n' ? end + 2 : end + 1;
}

std::string_view WithoutLineEnd(std::string_view line) {
  // Without a line end the search gives npos, and the minimum turns that into the whole line.
  return line.substr(0, std::min(line.size(), line.find_first_of("\r\n")));
}

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view SkipCSpace(std::string_view text) {
  while (!text.empty() && IsCSpace(text.front())) text.remove_prefix(1);
  return text;
}

/// The file name of a uuencoded block's "begin" line, read as "begin %*3o %255[^\r\n]" reads it: spaces may stand
/// around the mode, which is up to three octal digits with an optional sign, and the name runs to the line's end,
/// trailing spaces and all, for at most 255 bytes. Empty when the line names no file.
std::string_view UuencodedFileName(std::string_view line) {
  constexpr size_t kModeWidth = 3;
  constexpr size_t kLongestName = 255;
  std::string_view rest = SkipCSpace(line.substr(std::string_view("begin").size()));
  // The sign counts toward the width of three, so a signed mode has room for two digits. "begin
  // 644 a.txt" takes "644" and gives "a.txt".
  size_t mode = rest.starts_with('+') || rest.starts_with('-') ? 1 : 0;
  const size_t digits_start = mode;
  while (mode < std::min(rest.size(), kModeWidth) && rest[mode] >= '0' && rest[mode] <= '7') ++mode;
  // Prose such as "begin with this" has no octal digit here and stays text, since the caller opens
  // a block only for a name.
  if (mode == digits_start) return {};
  rest = SkipCSpace(rest.substr(mode));
  return rest.substr(0, std::min({rest.size(), rest.find_first_of("\r\n"), kLongestName}));
}

bool IsBoundaryPadding(char c) {
  return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ' || c == '\xA0';
}

uint32_t ReadLittleEndian(std::string_view bytes) {
  uint32_t value = 0;
  // Goes from the last byte to the first, so the bytes 78 9F 3E 22 give 0x223E9F78. The cast to
  // unsigned char keeps a byte above 0x7F from being sign-extended into the higher bits.
  for (size_t i = bytes.size(); i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

// Describes an unpacked file as if it had come as a MIME part, so that CreateMimeDecoder can
// choose its decoder. The encoding is left for the child's own transfer decoder to undo. A named
// file gets the disposition "attachment", which sends text files to the object decoder instead of
// the inline text decoder.
ParameterList AttachmentHeaders(std::string_view type, std::string_view encoding, WideView file_name) {
  ParameterList headers;
  headers.Add("Content-Type", type);
  headers.Add("Content-Transfer-Encoding", encoding);
  if (!file_name.empty()) {
    NarrowString quoted;
    for (const char c : ToUtf8(file_name)) {
      // Unescaped, a quote in the file name would end the quoted value early and a backslash would
      // swallow the character after it.
      if (c == '"' || c == '\\') quoted += '\\';
      quoted += c;
    }
    headers.Add("Content-Disposition", "attachment; filename=\"" + quoted + "\"");
  }
  return headers;
}

}  // namespace

// MimeContainerDecoder

MimeDecoder& MimeContainerDecoder::AddChild(std::unique_ptr<MimeDecoder> child) {
  // One child is open at a time, so the previous one is finished before the next takes its place.
  // ChildAdded runs last, when the child is in the list and its headers have been read; the
  // related decoder depends on both. The list holds pointers, so the returned reference outlives a
  // growth of the vector.
  FinishSubPart();
  children_.push_back(std::move(child));
  current_ = children_.back().get();
  ChildAdded(*current_);
  return *current_;
}

void MimeContainerDecoder::ProcessSubPartHeaders(std::string_view block) {
  AddChild(CreateMimeDecoder(ParameterList::ParseHeaderBlock(block), Tree(), this));
}

void MimeContainerDecoder::FeedSubPart(std::string_view bytes) {
  // Empty input is accepted even with no part open, which lets callers pass on a held line end or
  // a gap without checking it first. Real bytes with no part to take them are a decoding error.
  if (bytes.empty()) return;
  if (!current_) return SetDecodingError();
  current_->LoadData(bytes);
}

void MimeContainerDecoder::FeedAll() {
  FeedSubPart(decoded_);
  decoded_.clear();
}

void MimeContainerDecoder::FinishSubPart() {
  // current_ is cleared before the child is finished, so a second call finds nothing to end.
  if (MimeDecoder* child = std::exchange(current_, nullptr)) child->FinishLoading();
}

void MimeContainerDecoder::WriteDisplay(MimeDisplayWriter& display) {
  for (const auto& child : children_) child->Display(display);
}

void MimeContainerDecoder::WriteAttachmentLinks(MimeDisplayWriter& display, bool write) {
  // A container that has turned its list off still visits its children, but hands them false.
  for (const auto& child : children_) child->WriteAttachmentLinks(display, write && list_children_);
}

bool MimeContainerDecoder::HasDecodingError() const {
  // Errors of the children count as well, so asking the root covers the tree.
  return MimeDecoder::HasDecodingError() ||
         std::ranges::any_of(children_, [](const auto& child) { return child->HasDecodingError(); });
}

bool MimeContainerDecoder::HasAttachmentLinks() const {
  return list_children_ &&
         std::ranges::any_of(children_, [](const auto& child) { return child->HasAttachmentLinks(); });
}

// MimeMultipartDecoder

void MimeMultipartDecoder::ProcessHeaders() {
  MimeContainerDecoder::ProcessHeaders();
  const NarrowString boundary = ToUtf8(ContentTypeParameter("boundary"));
  // A missing or unusable boundary is an error but does not stop the decoding: HandleLine can
  // still take one from the body.
  if (boundary.empty() || !SetBoundary(boundary)) SetDecodingError();
}

bool MimeMultipartDecoder::SetBoundary(std::string_view text) {
  // For a clean text of 30 characters the search gives npos and the cut is 84, which is past the
  // end, so nothing is lost. A text of 100 is cut to 84 and marked as an error. If the first
  // character is already outside the set, nothing remains and the result is false.
  const size_t cut = std::min(text.find_first_not_of(kBoundaryCharacters), kMaxBoundaryLength);
  if (cut < text.size()) SetDecodingError();
  boundary_ = NarrowString(text.substr(0, cut));
  boundary_known_ = !boundary_.empty();
  return boundary_known_;
}

bool MimeMultipartDecoder::IsBoundaryLine(std::string_view line) const {
  // Expects the line without its end, since the text after the boundary is judged below.
  if (!boundary_known_ || !line.starts_with("--") || line.substr(2, boundary_.size()) != boundary_) return false;
  const std::string_view rest = line.substr(2 + boundary_.size());
  // With the boundary "abc", the lines "--abc", "--abc--" and "--abc" with trailing spaces match,
  // but "--abcd" does not. At the full 84 characters the boundary may have been cut, so whatever
  // follows is accepted.
  return rest.empty() || rest[0] == '-' || boundary_.size() == kMaxBoundaryLength || IsBoundaryPadding(rest[0]);
}

void MimeMultipartDecoder::ProcessDecodedData(bool more) {
  // A view into decoded_, which therefore must not change until the loop is over. The lines used
  // are erased in one step at the end.
  std::string_view rest = decoded_;
  while (!rest.empty() && scan_ != Scan::Epilogue) {
    size_t length = LineLength(rest);
    if (length == rest.npos) {
      // A long line without an end is taken as it stands: as data in a body, where no boundary line is that long,
      // and elsewhere once it is longer than a header block may be.
      const size_t wait_limit = scan_ == Scan::Body && !rest.starts_with("--") ? kLongLine : kMaxHeaderBlock;
      // The unfinished line stays in decoded_ and is looked at again with the next bytes. Once no
      // more will come, it is taken as the last line.
      if (more && rest.size() <= wait_limit) break;
      length = rest.size();
    }
    HandleLine(rest.substr(0, length));
    rest.remove_prefix(length);
  }
  // What follows the closing boundary is dropped, including whatever later calls bring.
  if (scan_ == Scan::Epilogue) rest = {};
  decoded_.erase(0, decoded_.size() - rest.size());
}

void MimeMultipartDecoder::HandleLine(std::string_view line) {
  const std::string_view text = WithoutLineEnd(line);
  // Where the headers gave no usable boundary, the first line that begins with two hyphens
  // supplies it, and the test below then recognizes that same line as a boundary line.
  if (!boundary_known_ && text.starts_with("--")) SetBoundary(text.substr(2));
  if (IsBoundaryLine(text)) {
    // The line end before a boundary line belongs to the boundary and not to the part, so it is
    // dropped here instead of being fed.
    held_line_end_.clear();
    // A boundary line may come before the empty line that ends the headers. The part is then made
    // from what was read and stays without a body; two boundary lines in a row give a part with
    // neither headers nor body.
    if (scan_ == Scan::Headers) StartPartFromHeaders();
    FinishSubPart();
    const bool is_final = text.substr(2 + boundary_.size()).starts_with("--");
    scan_ = is_final ? Scan::Epilogue : Scan::Headers;
    header_block_.clear();
    return;
  }
  switch (scan_) {
    case Scan::Preamble:
    case Scan::Epilogue: return;
    case Scan::Headers:
      header_block_ += line;
      // An empty first line gives a part without headers. A block that outgrows the limit is
      // parsed as it stands, and the lines after it count as body.
      if (text.empty() || header_block_.size() > kMaxHeaderBlock) StartPartFromHeaders();
      return;
    case Scan::Body:
      // A line's end is held until the next line shows whether it was data. For "a\r\nb\r\n"
      // before a boundary line the part gets "a", then "\r\n" and "b", and the last "\r\n" is
      // discarded. A piece of a long line has no end to hold, so the pieces join without a break.
      FeedSubPart(std::exchange(held_line_end_, NarrowString(line.substr(text.size()))));
      FeedSubPart(text);
      return;
  }
}

void MimeMultipartDecoder::StartPartFromHeaders() {
  ProcessSubPartHeaders(header_block_);
  header_block_.clear();
  held_line_end_.clear();
  scan_ = Scan::Body;
}

void MimeMultipartDecoder::Finished() {
  // Still in the preamble at the end means that no boundary line was found, so no part was made.
  if (scan_ == Scan::Preamble) SetDecodingError();
  // Data that stop within the headers still yield a part, with the headers read so far.
  if (scan_ == Scan::Headers && !header_block_.empty()) StartPartFromHeaders();
  // Without its closing boundary line the last part ends with the data.
  if (scan_ == Scan::Body) FeedSubPart(std::exchange(held_line_end_, {}));
  FinishSubPart();
}

void MimeMultipartDecoder::WriteAttachmentLinks(MimeDisplayWriter& display, bool) {
  // The caller's flag is not used: what the children get depends on this part's own
  // list_children_.
  for (const auto& child : Children()) child->WriteAttachmentLinks(display, list_children_);
}

// MimeAlternativeDecoder

MimeDecoder* MimeAlternativeDecoder::Choose() const {
  enum class Verdict { Chosen, Fallback, Skipped };
  const auto judge = [prefer_plain = Tree().prefer_plain_text](MimeTypeCode code) {
    switch (code) {
      case MimeTypeCode::Gif:
      case MimeTypeCode::Jpeg:
      case MimeTypeCode::Png:
      case MimeTypeCode::Bmp:
      case MimeTypeCode::Svg:
      case MimeTypeCode::Message:
      case MimeTypeCode::ApplicationMime: return Verdict::Chosen;
      case MimeTypeCode::Alternative:
      case MimeTypeCode::Multipart:
      case MimeTypeCode::Related: return prefer_plain ? Verdict::Skipped : Verdict::Chosen;
      case MimeTypeCode::Html:
      case MimeTypeCode::Xml: return prefer_plain ? Verdict::Fallback : Verdict::Chosen;
      case MimeTypeCode::TextPlain: return prefer_plain ? Verdict::Chosen : Verdict::Fallback;
      default: return Verdict::Skipped;
    }
  };
  MimeDecoder* fallback = nullptr;
  MimeDecoder* multipart = nullptr;
  // RFC 2046 puts the richest version last, so the search runs backwards and the first Chosen
  // wins. For text/plain followed by text/html that is the HTML. With prefer_plain the HTML is
  // only remembered as a fallback, and the plain text before it is taken.
  for (auto child = Children().rbegin(); child != Children().rend(); ++child) {
    const MimeTypeCode code = (*child)->TypeCode();
    const Verdict verdict = judge(code);
    if (verdict == Verdict::Chosen) return child->get();
    if (verdict == Verdict::Fallback && !fallback) fallback = child->get();
    const bool is_multipart =
        code == MimeTypeCode::Alternative || code == MimeTypeCode::Multipart || code == MimeTypeCode::Related;
    if (is_multipart && !multipart) multipart = child->get();
  }
  // A multipart is remembered here only when plain text is preferred, since otherwise it would
  // have been chosen in the loop. It is the last resort, and null means that nothing can be shown.
  return fallback ? fallback : multipart;
}

void MimeAlternativeDecoder::WriteDisplay(MimeDisplayWriter& display) {
  // The last version may be the best one, so nothing is chosen until the whole part has come.
  if (!IsFinished()) return;
  if (MimeDecoder* chosen = Choose()) {
    chosen->ShowInline();
    chosen->Display(display);
  }
  // The versions not chosen are marked as well, so that a later Display does not write them. With
  // the list off, HasAttachmentLinks answers false for this part.
  for (const auto& child : Children()) child->SetDisplayed();
  list_children_ = false;
  SetDisplayed();
}

// MimeRelatedDecoder

void MimeRelatedDecoder::ProcessHeaders() {
  MimeMultipartDecoder::ProcessHeaders();
  NarrowString start = ToUtf8(ContentTypeParameter("start"));
  // The parameter may carry the angle brackets of a Content-Id, which a cid URL does not have:
  // "<a@b>" becomes "cid:a@b".
  if (start.starts_with('<') && start.ends_with('>')) start = start.substr(1, start.size() - 2);
  if (!start.empty()) start_url_ = Tree().PartUrl("cid:" + start);
  // The parts of a group without an address resolve their names against one of their own.
  if (BaseUrl().IsEmpty()) {
    // has_own_base_ is cleared with it, which allows ChildAdded to replace this stand-by address
    // by that of the first part.
    SetBaseUrl(Tree().NewPartUrl("index.html"));
    has_own_base_ = false;
  }
}

// A decoder copies its parent's base when it is constructed. The base must therefore change here,
// after the first child was added and before the second is made, for the later parts to resolve
// against it.
void MimeRelatedDecoder::ChildAdded(MimeDecoder& child) {
  // Web archives name the page's files relative to the page.
  if (!has_own_base_ && Children().size() == 1 && !child.LocationUrl().IsEmpty()) SetBaseUrl(child.LocationUrl());
}

void MimeRelatedDecoder::WriteDisplay(MimeDisplayWriter& display) {
  // The start parameter may name a part that comes late, so the root is looked for only when the
  // parts are complete. Without a match the first part is the root.
  if (!IsFinished() || Children().empty()) return;
  MimeDecoder* root = Children().front().get();
  for (const auto& child : Children()) {
    const Url cid = child->GetPartUrl();
    NarrowString id(TrimAsciiSpace(child->Headers().GetValue("Content-Id")));
    if (id.starts_with('<') && id.ends_with('>')) id = id.substr(1, id.size() - 2);
    if (!start_url_.IsEmpty() && (cid == start_url_ || (!id.empty() && Tree().PartUrl("cid:" + id) == start_url_))) {
      root = child.get();
      break;
    }
  }
  // A part with neither Content-Id nor Content-Location has no name by which the root could refer
  // to it. One such part besides the root is enough to keep the list on; otherwise the parts are
  // marked as shown below.
  list_children_ = std::ranges::any_of(Children(), [root](const auto& child) {
    return child.get() != root && !child->Headers().Has("Content-Id") && !child->Headers().Has("Content-Location");
  });
  root->Display(display);
  if (!list_children_) {
    for (const auto& child : Children()) child->SetDisplayed();
  }
  SetDisplayed();
}

// MimeMessageDecoder

void MimeMessageDecoder::ProcessDecodedData(bool more) {
  if (Children().empty()) {
    size_t end = decoded_.npos;
    // Looks for an LF followed by another line end. In "A: b\r\n\r\nHi" the LF at 5 is followed by
    // CR LF, so end is 8 and the body begins at "Hi". An empty line cut in two does not match yet
    // and is found with the next bytes.
    for (size_t lf = decoded_.find('\n'); lf != decoded_.npos; lf = decoded_.find('\n', lf + 1)) {
      if (decoded_.compare(lf + 1, 1, "\n") == 0) {
        end = lf + 2;
        break;
      }
      if (decoded_.compare(lf + 1, 2, "\r\n") == 0) {
        end = lf + 3;
        break;
      }
    }
    // Without an empty line the headers are waited for up to the limit. After that, or at the end
    // of the data, the whole buffer is taken as headers; even an empty message thus gets its
    // child.
    if (end == decoded_.npos && more && decoded_.size() <= kMaxHeaderBlock) return;
    end = std::min(end, decoded_.size());
    // A message that begins with its empty line has no headers.
    if (decoded_.starts_with("\r\n") || decoded_.starts_with('\n')) end = decoded_.find('\n') + 1;
    ProcessSubPartHeaders(std::string_view(decoded_).substr(0, end));
    // The sender, subject and the like are in the block just parsed, so the child shows them and
    // not this decoder.
    Current()->SetShowHeaders();
    decoded_.erase(0, end);
  }
  FeedAll();
}

// MimeUuTextDecoder

void MimeUuTextDecoder::ProcessHeaders() {
  MimeContainerDecoder::ProcessHeaders();
  // A text part is open from the start, so text before the first "begin" line has somewhere to go.
  AddTextChild();
}

void MimeUuTextDecoder::AddTextChild() {
  ParameterList headers;
  if (const std::string_view type = Headers().GetValue("Content-Type"); !type.empty())
    headers.Add("Content-Type", type);
  if (const std::string_view disposition = Headers().GetValue("Content-Disposition"); !disposition.empty())
    headers.Add("Content-Disposition", disposition);
  // Made directly, because the factory would answer a text type with another decoder of this
  // class, which would again add a text child. The transfer encoding is not among the copied
  // headers, as this decoder has already undone it. The headers must be read here, which the
  // factory would otherwise do.
  auto child = std::make_unique<MimePlainTextDecoder>(std::move(headers), Tree(), this);
  child->ProcessHeadersEntry();
  AddChild(std::move(child));
}

void MimeUuTextDecoder::ProcessDecodedData(bool more) {
  const std::string_view data = decoded_;
  // Bytes before given have been fed to a child; scan is the start of the line under test. The
  // bytes between them are whole lines that go to the child now open.
  size_t given = 0;
  size_t scan = 0;
  while (scan < data.size()) {
    size_t length = LineLength(data.substr(scan));
    if (length == data.npos) {
      if (more && data.size() - scan <= kLongLine) break;
      length = data.size() - scan;
    }
    const std::string_view line = WithoutLineEnd(data.substr(scan, length));
    if (!in_block_ && line.size() > 6 && line.starts_with("begin ")) {
      const WideString name = FromUtf8(UuencodedFileName(line));
      if (!name.empty()) {
        // The text before the block must be fed before AddChild finishes its part. In "Hi\r\nbegin
        // 644 a.txt" the text part gets the first 4 bytes, and the "begin" line goes to the
        // attachment.
        FeedSubPart(data.substr(given, scan - given));
        given = scan;
        AddChild(CreateMimeDecoder(AttachmentHeaders(MimeTypeForFileName(name), "x-uuencode", name), Tree(), this));
        in_block_ = true;
      }
    } else if (in_block_ && line.size() == 3 && EqualsIgnoreCase(line, std::string_view("end"))) {
      // The "end" line still belongs to the attachment; a new text part takes what follows.
      FeedSubPart(data.substr(given, scan + length - given));
      given = scan + length;
      in_block_ = false;
      AddTextChild();
    }
    scan += length;
  }
  // Lines already tested are passed on at once. An unfinished line stays, so a "begin" line split
  // between two calls is still recognized whole.
  FeedSubPart(data.substr(given, scan - given));
  decoded_.erase(0, scan);
}

// MimeTnefDecoder

void MimeTnefDecoder::OpenAttributeChild() {
  // The name is used up here, so that the next attachment does not inherit it. It is cut at the
  // first of the three characters and then reduced to what follows the last slash or backslash:
  // "C:\tmp\a.doc;1" becomes "a.doc".
  WideString name = std::exchange(file_name_, {});
  if (const size_t cut = name.find_first_of(u"?#;"); cut != name.npos) name.resize(cut);
  if (const size_t slash = name.find_last_of(u'/'); slash != name.npos) name.erase(0, slash + 1);
  if (const size_t backslash = name.find_last_of(u'\\'); backslash != name.npos) name.erase(0, backslash + 1);
  AddChild(CreateMimeDecoder(AttachmentHeaders(MimeTypeForFileName(name), "binary", name), Tree(), this));
  to_child_ = true;
}

void MimeTnefDecoder::ProcessDecodedData(bool) {
  std::string_view data = decoded_;
  // The position is kept in members, so the data may be split at any byte. A step that lacks bytes
  // leaves them in decoded_ and is repeated when more have come.
  while (step_ != Step::Done && TakeStep(data)) {
  }
  if (step_ == Step::Done) data = {};
  decoded_.erase(0, decoded_.size() - data.size());
}

/// Reads what the current step needs from the front of `data`; false when it has to wait for more.
bool MimeTnefDecoder::TakeStep(std::string_view& data) {
  const auto take = [&data](size_t count) {
    const std::string_view bytes = data.substr(0, count);
    data.remove_prefix(count);
    return bytes;
  };
  switch (step_) {
    case Step::NotTnef: FeedSubPart(take(data.size())); return false;
    case Step::Signature: return ReadSignature(data);
    case Step::Key:
      if (data.size() < kTnefKeySize) return false;
      take(kTnefKeySize);
      step_ = Step::Level;
      return true;
    case Step::Level:
      if (data.empty()) return false;
      ReadLevel(static_cast<unsigned char>(take(1)[0]));
      return true;
    case Step::Id:
      if (data.size() < kTnefFieldSize) return false;
      attribute_id_ = ReadLittleEndian(take(kTnefFieldSize));
      // The child is made before its data are read, so its name must come from a title attribute
      // that has already been read.
      if (attribute_id_ == kTnefMessageBody || attribute_id_ == kTnefAttachmentData) OpenAttributeChild();
      step_ = Step::Length;
      return true;
    case Step::Length:
      if (data.size() < kTnefFieldSize) return false;
      // With a length of 0 the data step takes nothing and goes straight on to the checksum.
      attribute_length_ = ReadLittleEndian(take(kTnefFieldSize));
      attribute_read_ = 0;
      checksum_ = 0;
      title_.clear();
      step_ = Step::Data;
      return true;
    case Step::Data: return ReadAttributeData(take(std::min<size_t>(data.size(), attribute_length_ - attribute_read_)));
    case Step::Checksum:
      if (data.size() < kTnefChecksumSize) return false;
      // The child already has the data by now, so a wrong sum marks an error and the reading goes
      // on.
      if (ReadLittleEndian(take(kTnefChecksumSize)) != checksum_) SetDecodingError();
      step_ = Step::Level;
      return true;
    case Step::Done: return false;
  }
  return false;
}

/// Data that do not begin with the signature are no TNEF, and are passed on as they are.
bool MimeTnefDecoder::ReadSignature(std::string_view& data) {
  if (data.size() < kTnefFieldSize) return false;
  // The four bytes are only looked at. They stay in the data, so that the child receives them too.
  if (ReadLittleEndian(data.substr(0, kTnefFieldSize)) != kTnefSignature) {
    SetDecodingError();
    AddChild(CreateMimeDecoder(Headers(), Tree(), this));
    step_ = Step::NotTnef;
    return true;
  }
  data.remove_prefix(kTnefFieldSize);
  step_ = Step::Key;
  return true;
}

/// The message's attributes come first; once an attachment's have begun, no message attribute may follow.
void MimeTnefDecoder::ReadLevel(int level) {
  // The levels 1, 1, 2, 2 are accepted. A 1 after a 2, or another value, ends the reading, and the
  // rest of the data is dropped.
  if (level == kTnefAttachmentLevel) attachment_level_ = true;
  const bool known = level == kTnefMessageLevel || level == kTnefAttachmentLevel;
  if (!known || (attachment_level_ && level != kTnefAttachmentLevel)) {
    SetDecodingError();
    step_ = Step::Done;
    return;
  }
  step_ = Step::Id;
}

bool MimeTnefDecoder::ReadAttributeData(std::string_view bytes) {
  attribute_read_ += static_cast<uint32_t>(bytes.size());
  // The sum of the bytes modulo 65536: FF and 02 give 0x0101. It is kept between calls, since an
  // attribute may come in several pieces.
  for (const char c : bytes) checksum_ = static_cast<uint16_t>(checksum_ + static_cast<unsigned char>(c));
  if (to_child_) FeedSubPart(bytes);
  if (attribute_id_ == kTnefAttachmentTitle && title_.size() < kMaxHeaderBlock) title_ += bytes;
  if (attribute_read_ < attribute_length_) return false;
  // The title ends at its first zero byte. It waits in file_name_ until the next child is opened.
  if (attribute_id_ == kTnefAttachmentTitle) file_name_ = FromLatin1(title_.substr(0, title_.find('\0')));
  if (std::exchange(to_child_, false)) FinishSubPart();
  step_ = Step::Checksum;
  return true;
}

}  // namespace torvi
