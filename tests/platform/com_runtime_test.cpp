/*
 * Registers class factories with the COM runtime and creates objects through them to see which
 * factory answers. A factory hands out its tag where an object pointer would go, so the pointer
 * that comes back names its maker. Its count starts at 1 for the test's own reference, and a count
 * of 1 after a revocation shows that the runtime has let go.
 */
#include "platform/com/com_runtime.h"

#include <gtest/gtest.h>

#include "platform/com/xml_http_class.h"
#include "support/temporary_device.h"

namespace torvi::platform {
namespace {

constexpr Guid kClass = MakeGuid("{5B1C9E02-7A44-4D0B-8F3E-61A2C4D8E9F1}");

/// Makes objects that tell which factory made them.
class TaggingFactory final : public IClassFactory {
 public:
  explicit TaggingFactory(uint32_t tag) : tag_(tag) {}
  HRESULT QueryInterface(const Guid&, void**) override { return E_NOINTERFACE; }
  uint32_t AddRef() override { return ++references; }
  // Only counts: the factories are locals of the tests, so reaching 0 must not delete them.
  uint32_t Release() override { return --references; }
  // The result is a number dressed as a pointer and must not be dereferenced or released. The
  // requested interface is ignored.
  HRESULT CreateInstance(IUnknown*, const Guid&, void** object) override {
    *object = reinterpret_cast<void*>(static_cast<uintptr_t>(tag_));
    return S_OK;
  }
  HRESULT LockServer(bool) override { return S_OK; }
  uint32_t references = 1;

 private:
  uint32_t tag_;
};

class ComRuntimeTest : public testing::Test {
 protected:
  ComRuntimeTest() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
  ~ComRuntimeTest() override { CoUninitialize(); }

  /// The tag of the object made, 0 when none was.
  uintptr_t Made() {
    void* object = nullptr;
    // 0 can stand for failure because the tags in use start at 1.
    if (Failed(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object))) return 0;
    return reinterpret_cast<uintptr_t>(object);
  }

  TemporaryDevice device_;
};

TEST_F(ComRuntimeTest, ARegisteredFactoryServesItsClassUntilItIsRevokedAndTheNewestServesFirst) {
  TaggingFactory first(1), second(2);
  uint32_t first_cookie = 0, second_cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(kClass, &first, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &first_cookie), S_OK);
  ASSERT_EQ(CoRegisterClassObject(kClass, &second, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &second_cookie), S_OK);
  EXPECT_EQ(Made(), 2u);
  EXPECT_EQ(CoRevokeClassObject(second_cookie), S_OK);
  EXPECT_EQ(second.references, 1u);
  EXPECT_EQ(Made(), 1u);
  EXPECT_EQ(CoRevokeClassObject(first_cookie), S_OK);
  // A cookie is good for one revocation.
  EXPECT_EQ(CoRevokeClassObject(first_cookie), E_INVALIDARG);
  EXPECT_EQ(Made(), 0u);
  EXPECT_EQ(first.references, 1u);
}

TEST_F(ComRuntimeTest, TheXmlHttpClassIsFoundByEitherProgramId) {
  TaggingFactory factory(3);
  uint32_t cookie = 0;
  ASSERT_EQ(RegisterXmlHttpClass(factory, &cookie), S_OK);
  // Both names must lead to the one class id that the registration used.
  for (const char16_t* program_id : {u"Microsoft.XMLHTTP", u"Msxml2.XMLHTTP"}) {
    Guid found;
    ASSERT_EQ(CLSIDFromProgID(program_id, &found), S_OK);
    EXPECT_EQ(found, CLSID_XMLHTTP);
  }
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

}  // namespace
}  // namespace torvi::platform
