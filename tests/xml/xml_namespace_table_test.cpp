/*
 * Checks the table that gives a namespace address, alone or with a prefix, an index and a type,
 * and what it answers once it is full.
 */
#include "xml/names/xml_namespace_table.h"

#include <gtest/gtest.h>

#include "foundation/strings/wide_string.h"

namespace torvi {
namespace {

constexpr WideView kXhtml = u"http://www.w3.org/1999/xhtml";
constexpr WideView kXmlns = u"http://www.w3.org/2000/xmlns/";

TEST(XmlNamespaceTableTest, TypesComeFromThePredefinedEntriesOnly) {
  XmlNamespaceTable table;
  EXPECT_EQ(table.GetIndex(kXhtml), NamespaceIndex::Xhtml);
  // A known address with a new prefix gets an entry of its own, numbered above Atom10, but keeps
  // the type that belongs to the address.
  const NamespaceIndex prefixed = table.GetIndex(kXhtml, u"h");
  EXPECT_GT(static_cast<int>(prefixed), static_cast<int>(NamespaceIndex::Atom10));
  EXPECT_EQ(table.GetType(prefixed), NamespaceType::Html);
  EXPECT_EQ(table.GetIndex(kXhtml, u"h"), prefixed);
  EXPECT_EQ(table.GetIndexWithoutPrefix(prefixed), NamespaceIndex::Xhtml);
  EXPECT_TRUE(table.SameType(prefixed, NamespaceIndex::Html));

  EXPECT_EQ(table.GetType(WideView()), NamespaceType::Other);
  EXPECT_EQ(table.GetIndex(WideView(), u"p"), NamespaceIndex::None);
  // This address has two entries from the start, told apart by the prefix.
  EXPECT_EQ(table.FindUri(kXmlns), NamespaceIndex::XmlnsDefault);
  EXPECT_EQ(table.FindUriAndPrefix(kXmlns, u"xmlns"), NamespaceIndex::XmlnsPrefixed);
  EXPECT_EQ(table.GetType(u"http://www.w3.org/TR/REC-html40"), NamespaceType::Html);
  EXPECT_EQ(table.GetType(u"http://www.w3.org/2005/Atom"), NamespaceType::Atom10);
  EXPECT_EQ(table.GetType(u"urn:unknown"), NamespaceType::Other);
  EXPECT_FALSE(table.FindUri(u"urn:unknown").has_value());
}

TEST(XmlNamespaceTableTest, AFullTablePutsNewNamesInNoNamespace) {
  XmlNamespaceTable table;
  const NamespaceIndex kept = table.GetIndex(u"urn:kept", u"k");
  // urn:kept already holds a place, so kCapacity more names cannot all fit and the last of them
  // find the table full.
  for (int i = 0; static_cast<size_t>(i) < XmlNamespaceTable::kCapacity; ++i)
    static_cast<void>(table.GetIndex(Concat(u"urn:n", ToWideString(i))));
  EXPECT_EQ(table.GetIndex(u"urn:one-more"), NamespaceIndex::None);
  // The address itself is known, but its pair with this prefix would need a new entry.
  EXPECT_EQ(table.GetIndex(kXhtml, u"x"), NamespaceIndex::None);
  // What is there is still found, and an entry without its prefix cannot be added any more.
  EXPECT_EQ(table.GetIndex(u"urn:kept", u"k"), kept);
  EXPECT_EQ(table.GetIndex(u"urn:n7"), table.FindUri(u"urn:n7"));
  EXPECT_EQ(table.GetIndexWithoutPrefix(kept), NamespaceIndex::None);
}

}  // namespace
}  // namespace torvi
