/*
 * Checks the COM value types: counted strings, variants and their conversions, one-dimensional
 * arrays, and ids in text form. Strings and arrays are owned by hand here, so what a test
 * allocates it later frees, mostly through VariantClear, which releases what the variant's type
 * says it holds.
 */
#include "platform/com/com_variant.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/com/com_runtime.h"

namespace torvi::platform {
namespace {

// The variant owns the new string, and VariantClear frees it.
Variant Text(const char16_t* text) {
  Variant value;
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(text);
  return value;
}

Variant Number(double number) {
  Variant value;
  value.vt = VT_R8;
  value.dblVal = number;
  return value;
}

// Takes the length from the string itself, so embedded zeros survive. The type is not checked, so
// the value must already be a VT_BSTR.
std::u16string TextOf(const Variant& value) { return {value.bstrVal, SysStringLen(value.bstrVal)}; }

TEST(ComVariantTest, TextsKeepTheirLengthAndEmbeddedZeros) {
  const Bstr text = SysAllocStringLen(u"a\0b", 3);
  EXPECT_EQ(SysStringLen(text), 3u);
  EXPECT_EQ(std::u16string(text, 3), std::u16string(u"a\0b", 3));
  SysFreeString(text);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  // 2^30 characters would take 2 GiB, and the answer has to be null.
  EXPECT_EQ(SysAllocStringLen(nullptr, 1u << 30), nullptr);
}

TEST(ComVariantTest, ChangesTypeBetweenTextsNumbersAndTruthValues) {
  struct Case {
    Variant from;
    VarType to;
    HRESULT result;
    std::u16string text;  ///< The value after conversion to a text.
  };
  // 4e9 is above 2,147,483,647 and 300 above 255, hence overflow. U+0661 is a digit in Unicode,
  // yet it must not be read as a number. For failures the text column is only used in the trace.
  const Case cases[] = {
      {Text(u"42"), VT_I4, S_OK, u"42"},
      {Text(u" 2.5"), VT_R8, S_OK, u"2.5"},
      {Text(u"2.5"), VT_I4, S_OK, u"2"},  // rounded to even
      {Text(u"x"), VT_I4, DISP_E_TYPEMISMATCH, u""},
      {Text(u"4e9"), VT_I4, DISP_E_OVERFLOW, u""},
      {Text(u"300"), VT_UI1, DISP_E_OVERFLOW, u""},
      {Text(u"\u0661"), VT_I4, DISP_E_TYPEMISMATCH, u""},
      {Number(7), VT_BSTR, S_OK, u"7"},
      {Number(0.25), VT_BSTR, S_OK, u"0.25"},
      {Number(1), VT_BOOL, S_OK, u"True"},
      {Text(u"false"), VT_BOOL, S_OK, u"False"},
      {Variant(), VT_BSTR, S_OK, u""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::PrintToString(test.text));
    Variant from = test.from;
    Variant to;
    EXPECT_EQ(VariantChangeType(&to, &from, 0, test.to), test.result);
    if (Succeeded(test.result)) {
      EXPECT_EQ(to.vt, test.to);
      Variant text;
      // A second conversion, back to text, lets one column check results of every type.
      ASSERT_EQ(VariantChangeType(&text, &to, 0, VT_BSTR), S_OK);
      EXPECT_EQ(TextOf(text), test.text);
      VariantClear(&text);
    }
    VariantClear(&to);
    VariantClear(&from);
  }
  // In place.
  Variant value = Text(u"12");
  // Source and target are the same variant, so the text must be read before the number takes its
  // place.
  ASSERT_EQ(VariantChangeType(&value, &value, 0, VT_I2), S_OK);
  EXPECT_EQ(value.iVal, 12);
}

TEST(ComVariantTest, ArraysOfOneDimensionCopyTheirElements) {
  // Lower bound 1 and two elements: the valid indexes are 1 and 2, so 0 and 3 below fall just
  // outside.
  SafeArray* array = SafeArrayCreateVector(VT_VARIANT, 1, 2);
  ASSERT_NE(array, nullptr);
  Variant element = Text(u"first");
  int32_t index = 1;
  EXPECT_EQ(SafeArrayPutElement(array, &index, &element), S_OK);
  // The array keeps a copy of its own, so the element can be cleared before it is read back.
  VariantClear(&element);
  int32_t bound = 0;
  EXPECT_EQ(SafeArrayGetUBound(array, 1, &bound), S_OK);
  EXPECT_EQ(bound, 2);
  Variant read;
  EXPECT_EQ(SafeArrayGetElement(array, &index, &read), S_OK);
  EXPECT_EQ(TextOf(read), u"first");
  VariantClear(&read);
  for (int32_t outside : {0, 3}) EXPECT_EQ(SafeArrayGetElement(array, &outside, &read), DISP_E_BADINDEX);

  Variant whole;
  whole.vt = VT_ARRAY | VT_VARIANT;
  whole.parray = array;
  Variant copy;
  ASSERT_EQ(VariantCopy(&copy, &whole), S_OK);
  EXPECT_NE(copy.parray, array);
  // Destroys the first array, so the reads that follow succeed only if the copy is deep.
  VariantClear(&whole);
  EXPECT_EQ(SafeArrayGetElement(copy.parray, &index, &read), S_OK);
  EXPECT_EQ(TextOf(read), u"first");
  VariantClear(&read);
  VariantClear(&copy);
}

TEST(ComGuidTest, ParsesAndFormatsBracedIds) {
  const std::optional<Guid> guid = ParseGuid("{6bf52a52-394a-11d3-b153-00c04f79faa6}");
  ASSERT_TRUE(guid);
  // Letter case does not matter in parsing, while formatting gives capitals.
  EXPECT_EQ(*guid, MakeGuid("{6BF52A52-394A-11D3-B153-00C04F79FAA6}"));
  EXPECT_EQ(FormatGuid(*guid), "{6BF52A52-394A-11D3-B153-00C04F79FAA6}");
  // Among these are an id without braces, one with G as a hexadecimal digit and one with a plus
  // for a hyphen.
  for (const char* bad : {"6BF52A52-394A-11D3-B153-00C04F79FAA6", "{6BF52A52-394A-11D3-B153-00C04F79FAAG}",
                          "{6BF52A52+394A-11D3-B153-00C04F79FAA6}", ""})
    EXPECT_FALSE(ParseGuid(bad)) << bad;
}

}  // namespace
}  // namespace torvi::platform
