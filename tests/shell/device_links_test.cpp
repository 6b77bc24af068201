#include <gtest/gtest.h>

#include "shell/device/device_link.h"

namespace torvi {
namespace {

using Action = DeviceLink::Action;

struct LinkCase {
  std::u16string_view link;
  Action action;
  std::u16string_view target;  // The number, or for messages the recipients.
  std::u16string_view body = u"";
  std::u16string_view subject = u"";
  std::u16string_view contact_name = u"";
};

// What each kind of link asks of the device, escapes and query included.
TEST(DeviceLinks, ReadWhatTheLinkAsksFor) {
  const LinkCase cases[] = {
      {u"tel:%2B123", Action::Call, u"+123"},
      // The number is what follows the scheme, as the phone is to dial it; an escape beyond ASCII stays as it is.
      {u"tel:12%FF", Action::Call, u"12%FF"},
      // An escape is read as far as its characters are hexadecimal digits; without any it stands for a blank.
      {u"tel:12%7e3", Action::Call, u"12~3"},
      {u"tel:12%3x4", Action::Call, u"12\u00034"},
      {u"tel:12%xy4", Action::Call, u"12 4"},
      {u"tel:12%004", Action::Call, u"12"},
      {u"tel:12%4", Action::Call, u"12"},
      {u"tel:abc", Action::Call, u"abc"},
      {u"tel:555;ext=1", Action::Call, u"555;ext=1"},
      {u"callto:555", Action::Call, u"555"},
      {u"cti:555", Action::Call, u"555"},
      {u"tel-av:555", Action::VideoCall, u"555"},
      {u"sms:123?body=Hello", Action::Compose, u"123", u"Hello"},
      {u"smsto:123", Action::Compose, u"123"},
      {u"mmsto:1?to=2&to=3&subject=a&subject=b", Action::Compose, u"1;2;3", u"", u"a"},
      {u"mmsto:1?cc&body=&body=Hi", Action::Compose, u"1", u"Hi"},
      {u"mmsto:1?t=2&su=Hey&bo=Hi&x=9", Action::Compose, u"1;2", u"Hi", u"Hey"},
      {u"wtai://wp/mc;555", Action::Call, u"555"},
      {u"wtai://wp/ap;555;Ann", Action::AddContact, u"555", u"", u"", u"Ann"},
      {u"wtai://wp/ap;office", Action::AddContact, u"office"},
      {u"wtai://wp/mc;555;x", Action::Call, u"555;x"},
      {u"wtai://wp/xx;1", Action::UnknownFunction, u"wtai://wp/xx;1"},
      {u"wtai://wp/mc;", Action::UnknownFunction, u"wtai://wp/mc;"},
      {u"rtsp://host/clip", Action::Stream, u"rtsp://host/clip"},
  };
  for (const LinkCase& expected : cases) {
    SCOPED_TRACE(ToUtf8(expected.link));
    const std::optional<DeviceLink> link = ParseDeviceLink(expected.link);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->action, expected.action);
    EXPECT_EQ(expected.action == Action::Compose ? link->message.to : link->target, expected.target);
    EXPECT_EQ(link->message.body, expected.body);
    EXPECT_EQ(link->message.subject, expected.subject);
    EXPECT_EQ(link->contact_name, expected.contact_name);
  }
}

// A link without a number is left to the page, as are the tones of a call and mail. A number that the phone program
// would read as one of its options is not handed to it.
TEST(DeviceLinks, LeaveLinksWithoutANumberAlone) {
  for (const std::u16string_view link :
       {u"callto:", u"tel-av:", u"tel:-555", u"wtai://wp/sd;1", u"mailto:a@b.example"}) {
    SCOPED_TRACE(ToUtf8(link));
    EXPECT_FALSE(ParseDeviceLink(link));
  }
}

}  // namespace
}  // namespace torvi
