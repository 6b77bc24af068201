/*
 * Loads mail messages and web archives and compares the parts that the decoder makes of them, and
 * the page it generates, with what is expected. A message is written to the Temp folder or served
 * by a loopback server, loaded, and then looked at in two ways: RootOf and CollectLeaves reach the
 * tree of decoders, and ReadUrlBytes reads the page that a document would show. Parts have URLs of
 * their own, and addresses inside a message are resolved relative to the message or one of its
 * parts. Two tests need python3, whose email package serves as an independent judge of the
 * decoding. Pointers to leaves belong to the tree of their message and are used while it is
 * loaded.
 */
#include <gmock/gmock.h>

#include <cstdio>

#include "prefs/collections/display_prefs.h"
#include "support/engine/load_test.h"
#include "support/engine/loopback_server.h"
#include "url/mime/mime_display_storage.h"
#include "url/mime/mime_parts.h"
#include "url/storage/url_data_storage.h"
#include "url/url_rep.h"

namespace torvi {
namespace {

using testing::HasSubstr;
using testing::Not;

/// Writes mail made by Python's email package, and beside it the decoded payload of every leaf part in order.
constexpr std::string_view kMakeMail = R"PY(
import sys, os, email, email.policy
from email.message import EmailMessage
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText
from email.mime.image import MIMEImage
from email.mime.application import MIMEApplication
from email import charset
out = sys.argv[1]
png = bytes(range(256)) * 3
alt = MIMEMultipart('alternative')
qp = charset.Charset('utf-8'); qp.body_encoding = charset.QP
plain = MIMEText('', 'plain'); plain.set_payload('Grüße aus Zürich, trailing space \nand a long line ' + 'x' * 100 + '\n> quoted\n', qp)
alt.attach(plain)
alt.attach(MIMEText('<html><body><p>Hello <img src="cid:img1@x"></p></body></html>', 'html', 'utf-8'))
related = MIMEMultipart('related')
related.attach(alt)
image = MIMEImage(png, 'png'); image.add_header('Content-ID', '<img1@x>'); related.attach(image)
mixed = MIMEMultipart('mixed')
mixed['Subject'] = '=?utf-8?q?Gr=C3=BC=C3=9Fe?='
mixed['From'] = 'Ann <ann@example.com>'
mixed['To'] = 'bob@example.com'
mixed.attach(related)
latin = MIMEText('caf\xe9 cr\xe8me\n', 'plain', 'iso-8859-1'); latin.replace_header('Content-Transfer-Encoding', '8bit')
latin.set_payload('caf\xe9 cr\xe8me\n'.encode('latin-1'))
mixed.attach(latin)
att = MIMEApplication(os.urandom(3000) + b'\r\n\r\n--end', 'octet-stream'); att.add_header('Content-Disposition', 'attachment', filename='data.bin')
mixed.attach(att)
inner = EmailMessage(); inner['Subject'] = 'inner'; inner.set_content(b'\x00\x01binary\r\n', 'application', 'x-thing', cte='base64')
from email.mime.message import MIMEMessage
mixed.attach(MIMEMessage(inner))
raw = mixed.as_bytes()
open(os.path.join(out, 'mail.eml'), 'wb').write(raw)
parsed = email.message_from_bytes(raw)
n = 0
for part in parsed.walk():
    if part.is_multipart() or part.get_content_maintype() == 'message':
        continue
    open(os.path.join(out, 'part%d' % n), 'wb').write(part.get_payload(decode=True))
    n += 1
)PY";

/// A web archive as Python writes one: the page and its files under their addresses.
constexpr std::string_view kMakeArchive = R"PY(
import sys, os
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText
from email.mime.image import MIMEImage
from email.mime.base import MIMEBase
from email import charset, encoders
out = sys.argv[1]
archive = MIMEMultipart('related', type='text/html')
archive['Subject'] = 'Saved'
qp = charset.Charset('utf-8'); qp.body_encoding = charset.QP
page = MIMEText('', 'html'); page.set_payload('<link rel=stylesheet href="style.css"><p>Gr\u00fc\u00dfe</p><img src="img/a.png">\n', qp)
page['Content-Location'] = 'http://example.com/dir/index.html'
archive.attach(page)
css = MIMEText('p { color: red }\n', 'css'); css['Content-Location'] = 'style.css'
archive.attach(css)
image = MIMEImage(bytes(range(256)) * 2, 'png'); image['Content-Location'] = 'http://example.com/dir/img/a.png'
archive.attach(image)
raw = archive.as_bytes()
open(os.path.join(out, 'page.mht'), 'wb').write(raw)
for n, part in enumerate(archive.get_payload()):
    open(os.path.join(out, 'part%d' % n), 'wb').write(part.get_payload(decode=True))
)PY";

class MimeTest : public LoadTest {
 protected:
  // Passes the Temp folder to the script as its only argument, where the script leaves the message
  // and the expected payloads. The ASSERT leaves only this helper, so after a failed script the
  // test goes on and fails at the missing file.
  void RunPython(std::string_view script) {
    device_.WriteFile(u"make.py", script, Folder::Temp);
    const std::string command =
        "python3 '" + device_.HostPath(u"make.py", Folder::Temp) + "' '" + device_.HostPath(u"", Folder::Temp) + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  // Loads a file that is already there, such as one written by a script; the overload below writes
  // the content first and then comes here.
  Url LoadMessage(WideView name) { return Load(UrlApi::GetFileUrl(ResolvePath(name, Folder::Temp))); }

  Url LoadMessage(WideView name, std::string_view content) {
    device_.WriteFile(name, content, Folder::Temp);
    return LoadMessage(name);
  }

  // Throws when the URL's data are not those of a decoded message, which fails the test with a
  // reason instead of a null dereference. The reference is into the URL's storage and does not own
  // the tree.
  static const MimeDecoder& RootOf(const Url& url) {
    const auto* storage = dynamic_cast<const MimeDisplayStorage*>(url.GetRep()->Storage()->Data().get());
    if (!storage) throw std::runtime_error("not decoded");
    return *storage->Root();
  }

  /// The leaves of the tree in the order of the message.
  static void CollectLeaves(const MimeDecoder& decoder, std::vector<const MimeDecoder*>& leaves) {
    // A container is never a leaf itself, so one without children adds nothing. The walk goes
    // depth first and appends to the list without clearing it.
    if (const auto* container = dynamic_cast<const MimeContainerDecoder*>(&decoder)) {
      for (const auto& child : container->Children()) CollectLeaves(*child, leaves);
    } else {
      leaves.push_back(&decoder);
    }
  }

  static std::string Bytes(const Url& url) { return ReadUrlBytes(url); }
};

TEST_F(MimeTest, MailFromPythonDecodesByteForByte) {
  RunPython(kMakeMail);
  const Url message = LoadMessage(u"mail.eml");
  ASSERT_TRUE(message.IsLoaded());
  std::vector<const MimeDecoder*> leaves;
  CollectLeaves(RootOf(message), leaves);
  // The plain and HTML alternatives, the picture, the Latin-1 text, the attachment and the content
  // of the enclosed message. The script skips multiparts and message wrappers in the same way, so
  // its part0 to part5 match these indexes.
  ASSERT_EQ(leaves.size(), 6u);
  for (size_t index = 0; index < leaves.size(); ++index) {
    SCOPED_TRACE(index);
    const Url part = leaves[index]->GetPartUrl();
    ASSERT_FALSE(part.IsEmpty());
    // The attachment holds random bytes followed by a line that looks much like a boundary, so a
    // decoder that ends a part too early or alters a line break shows up here.
    EXPECT_EQ(Bytes(part), device_.ReadFile(FromUtf8("part" + std::to_string(index)), Folder::Temp));
  }

  // A document shows the page that the message became.
  EXPECT_EQ(message.GetContentType(), ContentType::Html);
  const std::string page = ReadUrlBytes(message);
  // The subject was sent as an encoded word and has to appear decoded; the sender's angle brackets
  // below have to appear escaped.
  EXPECT_THAT(page, HasSubstr("<title>Grüße</title>"));
  EXPECT_THAT(page, HasSubstr("<v>Ann &lt;ann@example.com&gt;</v>"));
  // The first body shown is the HTML one: of the two alternatives, the plain text is left out.
  EXPECT_THAT(page, HasSubstr("tmf_body_part_1\" type=\"text/html\""));
  EXPECT_THAT(page, HasSubstr(">data.bin</a>"));
  // The picture that the HTML refers to is its own, not an attachment.
  EXPECT_THAT(page, Not(HasSubstr("image/png")));

  // The HTML part finds the picture by its Content-Id, and so does the page; nobody else does.
  const Url html = leaves[1]->GetPartUrl();
  // The address is resolved against the HTML part and so finds the picture of this message. The
  // same cid address without such a base, in the next line, leads to nothing loaded.
  EXPECT_EQ(Bytes(UrlApi::GetRelativeUrlNarrow(html, "cid:img1@x")), std::string(Bytes(leaves[2]->GetPartUrl())));
  EXPECT_FALSE(UrlApi::GetUrlNarrow("cid:img1@x").IsLoaded());
  // Sent as 8bit, the Latin-1 bytes must come through unconverted; the charset is kept beside them
  // on the URL for whoever reads the text.
  EXPECT_EQ(Bytes(leaves[3]->GetPartUrl()), "caf\xe9 cr\xe8me\n");
  EXPECT_EQ(leaves[3]->GetPartUrl().Charset(), "iso-8859-1");
}

TEST_F(MimeTest, ArchiveFromPythonResolvesItsOwnAddresses) {
  RunPython(kMakeArchive);
  const Url archive = LoadMessage(u"page.mht");
  ASSERT_TRUE(archive.IsLoaded());
  std::vector<const MimeDecoder*> leaves;
  CollectLeaves(RootOf(archive), leaves);
  ASSERT_EQ(leaves.size(), 3u);
  for (size_t index = 0; index < leaves.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(Bytes(leaves[index]->GetPartUrl()),
              device_.ReadFile(FromUtf8("part" + std::to_string(index)), Folder::Temp));
  }
  // The page finds its style sheet, whose address is relative to the page's, and its picture.
  const Url page = leaves[0]->GetPartUrl();
  // The part goes by the address in its Content-Location, not by that of the archive file, so
  // relative addresses in the page resolve as they did where it was saved from.
  EXPECT_EQ(page.Name(), "http://example.com/dir/index.html");
  EXPECT_EQ(UrlApi::GetRelativeUrlNarrow(page, "style.css"), leaves[1]->GetPartUrl());
  EXPECT_EQ(UrlApi::GetRelativeUrlNarrow(page, "img/a.png"), leaves[2]->GetPartUrl());
  // Only the page is shown; what it uses is not offered as attachments.
  const std::string shown = ReadUrlBytes(archive);
  EXPECT_THAT(shown, HasSubstr("data=\"http://example.com/dir/index.html\""));
  EXPECT_THAT(shown, Not(HasSubstr("attachments")));
}

TEST_F(MimeTest, UuencodedFilesAndTnefAttachmentsBecomeParts) {
  // "begin" ... "end" blocks inside the text; uuencode of "Cat" and of 45 bytes.
  const std::string uu = "begin 644 cat.txt\r\n#0V%T\r\n`\r\nend\r\n";
  const Url message = LoadMessage(u"uu.eml", "Subject: u\r\n\r\nbefore\r\n" + uu + "after\r\nbegin nothing\r\n");
  ASSERT_TRUE(message.IsLoaded());
  std::vector<const MimeDecoder*> leaves;
  CollectLeaves(RootOf(message), leaves);
  // The file in the middle splits the text in two. The last line starts like a file but gives no
  // mode, so it stays in the text after it.
  ASSERT_EQ(leaves.size(), 3u);
  EXPECT_EQ(Bytes(leaves[0]->GetPartUrl()), "before\r\n");
  EXPECT_EQ(Bytes(leaves[1]->GetPartUrl()), "Cat");
  // The block carries no type, so its name, cat.txt, has to supply it.
  EXPECT_EQ(leaves[1]->GetPartUrl().MimeType(), "text/plain");
  EXPECT_EQ(Bytes(leaves[2]->GetPartUrl()), "after\r\nbegin nothing\r\n");

  // Builds one TNEF attribute: level, id, length, data and checksum, with the numbers in
  // little-endian order. The checksum is the sum of the data bytes modulo 65536: "GIF89a" adds up
  // to 424, or 01A8, and is stored as A8 01.
  const auto attribute = [](uint8_t level, uint32_t id, std::string_view data) {
    std::string bytes(1, static_cast<char>(level));
    uint16_t sum = 0;
    // The cast to an unsigned byte keeps characters above 7F from being added as negative numbers
    // where char is signed.
    for (const char c : data) sum = static_cast<uint16_t>(sum + static_cast<uint8_t>(c));
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(id >> shift);
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(data.size() >> shift);
    return bytes + std::string(data) + static_cast<char>(sum) + static_cast<char>(sum >> 8);
  };
  // The lengths 6 and 8 are spelled out because both literals contain zero bytes, at which a plain
  // C string would end.
  const std::string tnef = std::string("\x78\x9F\x3E\x22\x01\x00", 6) +
                           attribute(2, 0x00018010, std::string("a\\b.gif\0", 8)) + attribute(2, 0x0006800F, "GIF89a");
  const Url mail = LoadMessage(u"tnef.eml", "Subject: t\r\nContent-Type: application/ms-tnef\r\n\r\n" + tnef);
  // CollectLeaves appends, so the leaves of the first message have to go before the second is
  // counted.
  leaves.clear();
  CollectLeaves(RootOf(mail), leaves);
  ASSERT_EQ(leaves.size(), 1u);
  EXPECT_EQ(Bytes(leaves[0]->GetPartUrl()), "GIF89a");
  // The attachment's title is "a\b.gif"; the folder before the backslash is not taken into the
  // file name.
  EXPECT_EQ(static_cast<const MimePayloadDecoder*>(leaves[0])->FileName(), u"b.gif");
  EXPECT_FALSE(RootOf(mail).HasDecodingError());
}

// A "begin" line is read as "begin %*3o %255[^\r\n]" reads it; one that names no file stays text.
TEST_F(MimeTest, TheBeginLineOfAUuencodedFileIsReadAsItsScanFormatReadsIt) {
  // The mode takes at most three octal digits and needs no space after it: "600photo.jpg" names
  // photo.jpg, and of "6449 x.txt" the 9 falls to the name. An 8 is not octal, so that line is no
  // beginning. Spaces before the name are skipped, those after it kept, and 300 letters are cut to
  // 255. An empty name here means that the block stays text.
  const struct {
    std::string line;
    std::u16string name;
  } kCases[] = {
      {"begin 644 photo.jpg", u"photo.jpg"},
      {"begin  644 two spaces.txt", u"two spaces.txt"},
      {"begin 600photo.jpg", u"photo.jpg"},
      {"begin 6449 x.txt", u"9 x.txt"},
      {"begin 644 kept.txt  ", u"kept.txt  "},
      {"begin 644 " + std::string(300, 'n'), std::u16string(255, u'n')},
      {"begin 644 ", u""},
      {"begin 8 x.txt", u""},
      {"begin nothing", u""},
  };
  for (const auto& [line, name] : kCases) {
    SCOPED_TRACE(line);
    const Url message = LoadMessage(u"begin.eml", "Subject: u\r\n\r\nbefore\r\n" + line + "\r\n#0V%T\r\n`\r\nend\r\n");
    ASSERT_TRUE(message.IsLoaded());
    std::vector<const MimeDecoder*> leaves;
    CollectLeaves(RootOf(message), leaves);
    if (name.empty()) {
      // The begin line, the data and the end line all remain in the one text part.
      EXPECT_EQ(leaves.size(), 1u);
      continue;
    }
    // The text before, the file, and a third leaf after the end line, although no text follows
    // there.
    ASSERT_EQ(leaves.size(), 3u);
    EXPECT_EQ(static_cast<const MimePayloadDecoder*>(leaves[1])->FileName(), name);
    EXPECT_EQ(Bytes(leaves[1]->GetPartUrl()), "Cat");
  }
}

TEST_F(MimeTest, APartNamingAnotherOriginStaysInsideItsMessage) {
  // Both parts claim addresses of a site that the message did not come from. The file name, once
  // its quoting is undone, is "..\..\logo.png." with folders and a final dot.
  const Url message = LoadMessage(
      u"spoof.mht",
      "Content-Type: multipart/related; boundary=b\r\n\r\n"
      "--b\r\nContent-Type: text/html\r\nContent-Location: http://bank.example/\r\n\r\n"
      "<p>fake</p>\r\n"
      "--b\r\nContent-Type: image/png\r\nContent-Disposition: attachment; filename=\"..\\\\..\\\\logo.png.\"\r\n"
      "Content-Location: http://bank.example/logo.png\r\n\r\nPNG\r\n--b--\r\n");
  ASSERT_TRUE(message.IsLoaded());
  // Looked up without the message as its base, the address has context 0, and the part that claims
  // it must not appear there.
  const Url outside = UrlApi::GetUrlNarrow("http://bank.example/");
  EXPECT_FALSE(outside.IsLoaded());
  EXPECT_EQ(outside.ContextId(), 0u);
  // Resolved against the message, the same address has the message's context and leads to its
  // part. The context passes on: the relative address of the picture, resolved against that part,
  // stays inside too.
  const Url inside = UrlApi::GetRelativeUrlNarrow(message, "http://bank.example/");
  EXPECT_NE(inside.ContextId(), 0u);
  EXPECT_EQ(Bytes(inside), "<p>fake</p>");
  EXPECT_EQ(Bytes(UrlApi::GetRelativeUrlNarrow(inside, "logo.png")), "PNG");
  std::vector<const MimeDecoder*> leaves;
  CollectLeaves(RootOf(message), leaves);
  ASSERT_EQ(leaves.size(), 2u);
  // The folders and the final dot are gone from the name.
  EXPECT_EQ(static_cast<const MimePayloadDecoder*>(leaves[1])->FileName(), u"logo.png");
}

TEST_F(MimeTest, NestingBeyondTheBoundIsNotUnpacked) {
  std::string body;
  // Each level opens its boundary and puts the next multipart's headers straight after it; no
  // boundary is ever closed. The 200 levels have to stay above kMaxMimeNesting for the test to
  // mean anything.
  for (int depth = 0; depth < 200; ++depth)
    body += "Content-Type: multipart/mixed; boundary=b" + std::to_string(depth) + "\r\n\r\n--b" +
            std::to_string(depth) + "\r\n";
  body += "Content-Type: text/plain\r\n\r\ndeep\r\n";
  const Url message = LoadMessage(u"deep.eml", "Subject: deep\r\n" + body);
  ASSERT_TRUE(message.IsLoaded());
  int depth = 0;
  // Follows the first child from level to level and stops at a leaf or at a container that was not
  // unpacked. The depth of the last decoder reached has to be the bound exactly.
  for (const MimeDecoder* decoder = &RootOf(message);
       const auto* container = dynamic_cast<const MimeContainerDecoder*>(decoder);) {
    if (container->Children().empty()) break;
    decoder = container->Children().front().get();
    depth = decoder->Depth();
  }
  EXPECT_EQ(depth, kMaxMimeNesting);
}

TEST_F(MimeTest, BoundariesTransferEncodingsAndPlainText) {
  // Spaces after a boundary are allowed, but "--zzx" is no boundary and stays text. Preamble and
  // epilogue belong to no part.
  const Url message =
      LoadMessage(u"text.eml",
                  "Subject: t\r\nContent-Type: multipart/mixed; boundary=\"zz\"\r\n\r\npreamble\r\n--zz  \r\n"
                  "Content-Type: text/plain; format=flowed\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
                  "Hi =41=\r\nB=G1 \r\n\r\n> one\r\n>> two\r\nback\r\n--=20\r\nsig\r\n"
                  "--zzx\r\n--zz\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                  "AAEC\r\nAw==\r\n--zz--  \r\nepilogue\r\n");
  ASSERT_TRUE(message.IsLoaded());
  std::vector<const MimeDecoder*> leaves;
  CollectLeaves(RootOf(message), leaves);
  ASSERT_EQ(leaves.size(), 2u);
  // "=41" becomes A, and the "=" at the line's end joins the next line to it. "=G1" is not a valid
  // code and is left as it stands, while the space after it goes. The line break before a boundary
  // counts as the boundary's, so the text ends in "--zzx" without one.
  EXPECT_EQ(Bytes(leaves[0]->GetPartUrl()), "Hi AB=G1\r\n\r\n> one\r\n>> two\r\nback\r\n-- \r\nsig\r\n--zzx");
  // The base64 runs over two lines: "AAEC" gives 0, 1, 2 and "Aw==" gives 3. The length is stated
  // because the first byte is zero.
  EXPECT_EQ(Bytes(leaves[1]->GetPartUrl()), std::string("\0\1\2\3", 4));
  // The bad "=G1" does not stop the message from loading, but it is noted on the root.
  EXPECT_TRUE(RootOf(message).HasDecodingError());

  const std::string page = ReadUrlBytes(message);
  // The frame takes its height from the message's style sheet.
  EXPECT_THAT(page, HasSubstr("<div class=\"plainpart\"><object id=\"tmf_body_part_1\" "
                              "type=\"application/vnd.torvi.tmf+xml\" data=\""));
  // Finds the address of the first plain part in the page: the 6 is the length of the searched
  // text up to and including its quote, and the address runs to the next quote. It is resolved
  // against the message, so that it is found in the message's context.
  const size_t data = page.find("data=\"", page.find("plainpart")) + 6;
  const std::string text = Bytes(UrlApi::GetRelativeUrlNarrow(message, page.substr(data, page.find('"', data) - data)));
  // The quote level becomes the class, L0 for unquoted lines, and the markers are removed from the
  // text. The "-- " line, whose space came encoded as "=20", starts the signature.
  EXPECT_THAT(text, HasSubstr("<tmf:ql html:class='L0'>"));
  EXPECT_THAT(text, HasSubstr("<tmf:ql html:class='L1'>\r\n  <tmf:p><tmf:l>one</tmf:l>"));
  EXPECT_THAT(text, HasSubstr("<tmf:ql html:class='L2'>\r\n  <tmf:p><tmf:l>two</tmf:l>"));
  EXPECT_THAT(text, HasSubstr("<tmf:sig><tmf:p><tmf:l>-- </tmf:l>"));
}

// Web addresses in plain text become links of the display markup; quote markers count only where they stand
// together.
TEST_F(MimeTest, PlainTextLinksItsAddressesAndCountsQuoteMarkers) {
  const Url message = LoadMessage(u"links.eml",
                                  "Content-Type: text/plain\r\n\r\nSee http://example.com/a?b=1&c=2.\r\n"
                                  "> > twice?\r\n>> two\r\n");
  ASSERT_TRUE(message.IsLoaded());
  const std::string page = ReadUrlBytes(message);
  const size_t data = page.find("data=\"", page.find("plainpart")) + 6;
  const std::string text = Bytes(UrlApi::GetRelativeUrlNarrow(message, page.substr(data, page.find('"', data) - data)));
  // The "&" is escaped in the link and in the visible text alike, and the full stop that ends the
  // sentence is not part of the address.
  EXPECT_THAT(text, HasSubstr("<tmf:l>See <html:a href=\"http://example.com/a?b=1&amp;c=2\">"
                              "http://example.com/a?b=1&amp;c=2</html:a>.</tmf:l>"));
  // In "> > twice?" the space ends the run of markers, so the line has level 1 and keeps its
  // second marker as text; ">> two" has level 2.
  EXPECT_THAT(text, HasSubstr("<tmf:ql html:class='L1'>\r\n  <tmf:p><tmf:l>&gt; twice?</tmf:l>"));
  EXPECT_THAT(text, HasSubstr("<tmf:ql html:class='L2'>\r\n  <tmf:p><tmf:l>two</tmf:l>"));
}

// A line that ends in a space runs on into the next in the same paragraph, whether or not the text says it is
// flowed; flowed text also takes off one leading space, and with delsp the trailing one.
TEST_F(MimeTest, LinesJoinedByTrailingSpacesShareAParagraph) {
  // In each case "one " ends in a space and is joined by the next line, while "two" does not, so
  // "three" begins a new paragraph. The cases differ only in the spaces left: both kept, the
  // leading one of " two" removed, and with delsp the trailing one of "one " as well.
  const struct {
    std::string_view parameters;
    std::string_view joined;
  } kCases[] = {
      {"", "<tmf:p><tmf:l>one </tmf:l><tmf:l> two</tmf:l></tmf:p>\r\n  <tmf:p><tmf:l>three</tmf:l>"},
      {"; format=flowed", "<tmf:p><tmf:l>one </tmf:l><tmf:l>two</tmf:l></tmf:p>\r\n  <tmf:p><tmf:l>three</tmf:l>"},
      {"; format=flowed; delsp=yes",
       "<tmf:p><tmf:l>one</tmf:l><tmf:l>two</tmf:l></tmf:p>\r\n  <tmf:p><tmf:l>three</tmf:l>"},
  };
  for (const auto& [parameters, joined] : kCases) {
    const Url message = LoadMessage(
        u"joined.eml", "Content-Type: text/plain" + std::string(parameters) + "\r\n\r\none \r\n two\r\nthree\r\n");
    ASSERT_TRUE(message.IsLoaded());
    const std::string page = ReadUrlBytes(message);
    const size_t data = page.find("data=\"", page.find("plainpart")) + 6;
    const std::string text =
        Bytes(UrlApi::GetRelativeUrlNarrow(message, page.substr(data, page.find('"', data) - data)));
    EXPECT_THAT(text, HasSubstr(joined)) << parameters;
  }
}

// Flowed text may break a long web address where it likes; the link leads to the whole address from each of its
// pieces. Text that is not flowed ends an address at the line's end.
TEST_F(MimeTest, AWebAddressThatASoftLineBreakCutsLinksWhole) {
  // Each piece of a cut address must carry this link, whatever piece of the address it shows.
  const std::string_view whole = "href=\"http://example.com/a/b/c\"";
  const struct {
    std::string_view parameters;
    std::string_view text;
    // Pieces of one expected run of markup, split only so that the whole address can be put
    // between them; they are joined without separators before the search.
    std::vector<std::string_view> shown;
  } kCases[] = {
      {"; format=flowed",
       "see http://example.com/a/ \r\nb/c now\r\n",
       {"<tmf:l>see <html:a ", whole, ">http://example.com/a/</html:a> </tmf:l><tmf:l><html:a ", whole,
        ">b/c</html:a> now</tmf:l>"}},
      {"; format=flowed; delsp=yes",
       "> http://example.com/a/ \r\n> b/ \r\n> c.\r\n",
       {"<tmf:l><html:a ", whole, ">http://example.com/a/</html:a></tmf:l><tmf:l><html:a ", whole,
        ">b/</html:a></tmf:l><tmf:l><html:a ", whole, ">c</html:a>.</tmf:l>"}},
      {"",
       "see http://example.com/a/ \r\nb/c now\r\n",
       {"<tmf:l>see <html:a href=\"http://example.com/a/\">http://example.com/a/</html:a> </tmf:l>"
        "<tmf:l>b/c now</tmf:l>"}},
  };
  // In the second case the quote markers have to be removed before the pieces are joined, or the
  // address would contain them: "a/", "b/" and "c" make one link target, and the full stop stays
  // outside. In the last case the address ends with its line, and "b/c" is no link.
  for (const auto& [parameters, text, shown] : kCases) {
    const Url message =
        LoadMessage(u"cut.eml", "Content-Type: text/plain" + std::string(parameters) + "\r\n\r\n" + std::string(text));
    ASSERT_TRUE(message.IsLoaded());
    const std::string page = ReadUrlBytes(message);
    const size_t data = page.find("data=\"", page.find("plainpart")) + 6;
    const std::string document =
        Bytes(UrlApi::GetRelativeUrlNarrow(message, page.substr(data, page.find('"', data) - data)));
    std::string expected;
    for (std::string_view piece : shown) expected += piece;
    EXPECT_THAT(document, HasSubstr(expected)) << parameters;
  }
}

// A part that names no type is ASCII text, read as Latin-1, unless the user has chosen an encoding; the encoding
// that the user chose is that of every part, also of one that names its own, which it keeps only without a choice.
TEST_F(MimeTest, TextThatNamesNoCharsetIsReadInTheUsersEncoding) {
  // Three text parts: one without any headers, an attachment without a charset, and an attachment
  // that names UTF-8 and holds C3 81, which is Á in that charset.
  const std::string mail =
      "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\n\xC1\r\n--b\r\n"
      "Content-Type: text/plain\r\nContent-Disposition: attachment; filename=a.txt\r\n\r\n\xC1\r\n--b\r\n"
      "Content-Type: text/plain; charset=utf-8\r\nContent-Disposition: attachment; filename=b.txt\r\n\r\n"
      "\xC3\x81\r\n--b--\r\n";
  // The first three strings after the setting are the charsets expected on the three parts in
  // order; the last is the text read from the third.
  const struct {
    std::u16string setting;
    std::string untyped;
    std::string text;
    std::string own;
    // With windows-1251 forced, the third part's C3 81 becomes the two letters U+0413 and U+0403
    // in spite of its own charset. An AUTODETECT setting names no charset to force, so the third
    // part keeps utf-8 and the others are left without one.
    std::u16string read;
  } kCases[] = {{u"", "iso-8859-1", "", "utf-8", u"\u00C1"},
                {u"windows-1251", "windows-1251", "windows-1251", "windows-1251", u"\u0413\u0403"},
                {u"AUTODETECT-JP", "", "", "utf-8", u"\u00C1"}};
  for (const auto& [setting, untyped, text, own, read] : kCases) {
    // Has to come before the load, because the parts take their charsets as the message is
    // decoded.
    ASSERT_EQ(DisplayPrefs::Get().Write(DisplayStringPref::ForceEncoding, setting), STATUS_OK);
    const Url message = LoadMessage(u"untyped.eml", mail);
    std::vector<const MimeDecoder*> leaves;
    CollectLeaves(RootOf(message), leaves);
    ASSERT_EQ(leaves.size(), 3u);
    EXPECT_EQ(leaves[0]->GetPartUrl().MimeType(), "text/plain");
    EXPECT_EQ(leaves[0]->GetPartUrl().Charset(), untyped) << ToUtf8(setting);
    EXPECT_EQ(leaves[1]->GetPartUrl().Charset(), text) << ToUtf8(setting);
    EXPECT_EQ(leaves[2]->GetPartUrl().Charset(), own) << ToUtf8(setting);
    EXPECT_EQ(ReadUrlText(leaves[2]->GetPartUrl()), read) << ToUtf8(setting);
    // Comes after all the checks, since the leaves belong to a message that was loaded in the
    // engine now being restarted.
    RestartEngine();
  }
}

// A style sheet or script in a message is embedded as a document as wide as the message and without a frame; an
// attachment of the same type is only listed.
TEST_F(MimeTest, EmbeddedDocumentsSpanTheMessage) {
  const Url message = LoadMessage(u"sheet.eml",
                                  "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
                                  "Content-Type: text/css\r\n\r\np { color: red }\r\n--b\r\n"
                                  "Content-Type: text/javascript\r\nContent-Disposition: attachment\r\n\r\n"
                                  "f()\r\n--b--\r\n");
  ASSERT_TRUE(message.IsLoaded());
  const std::string page = ReadUrlBytes(message);
  // The markup shared by any embedded document, up to but without its type, so that it can be
  // counted as well as matched.
  const std::string embedded =
      "    <div class='document'>\r\n      <object frameborder=\"0\" style=\"min-width:100%; height:auto;\"";
  ASSERT_THAT(page, HasSubstr(embedded + " type=\"text/css\""));
  // Searches on from just past the first match. A second one would mean that the script, which is
  // marked as an attachment, was embedded too.
  EXPECT_EQ(page.find(embedded, page.find(embedded) + 1), std::string::npos) << page;
  // Where the sheet cannot be shown, a link to its address stands in its place.
  const size_t data = page.find("data=\"", page.find(embedded)) + 6;
  const std::string address = page.substr(data, page.find('"', data) - data);
  EXPECT_THAT(page, HasSubstr("data=\"" + address + "\">\r\n        <a href=\"" + address + "\">" + address +
                              "</a>\r\n      </object>\r\n    </div>\r\n"));
  // The script still has to be reachable, as a link in the list of attachments.
  EXPECT_THAT(page, HasSubstr("<div class=\"attachments\"><a href=\""));
}

TEST_F(MimeTest, AMultipartBodyFromAServerTakesItsTypeFromTheResponse) {
  // Which of a plain part and an HTML part each kind shows: an alternative the richer one, a related group its root
  // (listing the other, which nothing refers to), the others both.
  const struct {
    std::string type;
    MimeTypeCode code;
    bool shows_plain;
    bool shows_html;
  } cases[] = {
      {"multipart/alternative", MimeTypeCode::Alternative, false, true},
      {"multipart/related", MimeTypeCode::Related, true, false},
      {"multipart/signed", MimeTypeCode::Multipart, true, true},
  };
  // Has no headers of its own before the first boundary, so both the kind of multipart and the
  // boundary can come only from the response.
  const std::string body =
      "--BB\r\nContent-Type: text/plain\r\n\r\nPLAIN\r\n"
      "--BB\r\nContent-Type: text/html\r\n\r\n<p>HTML</p>\r\n--BB--\r\n";
  // The same body is served under three types. It decodes to the same two leaves each time; only
  // the page made of them differs.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.type);
    // A new server for each round; its handler refers to the type and the body by reference, and
    // both outlive it.
    LoopbackServer server([&](const LoopbackServer::Exchange& exchange) {
      exchange.Respond(body, "Content-Type: " + test.type + "; boundary=BB\r\n");
    });
    const Url message = Load(server.Address("/message"));
    ASSERT_TRUE(message.IsLoaded());
    EXPECT_EQ(RootOf(message).TypeCode(), test.code);
    std::vector<const MimeDecoder*> leaves;
    CollectLeaves(RootOf(message), leaves);
    ASSERT_EQ(leaves.size(), 2u);
    // The line break before the next boundary is not part of the content.
    EXPECT_EQ(Bytes(leaves[0]->GetPartUrl()), "PLAIN");
    EXPECT_EQ(Bytes(leaves[1]->GetPartUrl()), "<p>HTML</p>");
    const std::string page = ReadUrlBytes(message);
    // Compares presence with the expectation, so that a part shown where it should be left out
    // fails as well as one that is missing.
    EXPECT_EQ(page.find(" type=\"application/vnd.torvi.tmf+xml\"") != std::string::npos, test.shows_plain) << page;
    EXPECT_EQ(page.find(" type=\"text/html\"") != std::string::npos, test.shows_html) << page;
    // Only the related group lists anything: its HTML part is neither the root nor referred to by
    // it, so it is offered as an attachment.
    EXPECT_EQ(page.find("class=\"attachments\"") != std::string::npos, test.code == MimeTypeCode::Related) << page;
  }
}

}  // namespace
}  // namespace torvi
