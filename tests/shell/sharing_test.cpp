#include "shell/chrome/sharing.h"

#include <gtest/gtest.h>

namespace torvi {
namespace {

using Kind = MessageComposer::Kind;

// A telephone link addresses a text message to its number; anything else, and every mail, carries the link.
TEST(SharingTest, ALinkIsSentToItsNumberOrAsTheBody) {
  const struct {
    Kind kind;
    std::u16string_view link;
    std::u16string_view to;
    std::u16string_view body;
  } kCases[] = {
      {Kind::Sms, u"tel:+123", u"+123", u""},
      {Kind::Mms, u"TEL:456", u"456", u""},
      {Kind::Sms, u"wtai://wp/mc;789", u"789", u""},
      // The make-call prefix alone names an empty number.
      {Kind::Sms, u"wtai://wp/mc;", u"", u""},
      {Kind::Sms, u"wtai:", u"", u"wtai:"},
      {Kind::Sms, u"http://example.com/", u"", u"http://example.com/"},
      {Kind::Mail, u"tel:+123", u"", u"tel:+123"},
  };
  for (const auto& [kind, link, to, body] : kCases) {
    const MessageComposer message = ComposeForLink(kind, link);
    EXPECT_EQ(message.kind, kind);
    EXPECT_EQ(ToUtf8(message.to), ToUtf8(to)) << ToUtf8(link);
    EXPECT_EQ(ToUtf8(message.body), ToUtf8(body)) << ToUtf8(link);
  }
}

}  // namespace
}  // namespace torvi
