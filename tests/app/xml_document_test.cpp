/*
 * Exercises the XML document functions through raw handles and heap strings, checking the trees
 * they build, read, refuse and save. Handles are owned by a unique_ptr wrapper and returned
 * strings pass through one helper that copies and frees them, so each test compares ordinary
 * values. Trees are either parsed from memory, built node by node, or read back from files in
 * temporary folders. Whole trees are compared as one line of text produced by a recursive walk.
 * Text crosses the interface in Windows-1252 but is stored in files as UTF-8, and several checks
 * depend on that difference.
 */
#include "app/xml_document.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/kernel_files.h"
#include "tests/support/bad_files.h"
#include "tests/support/test_paths.h"

namespace {

// Lets unique_ptr release handles through the library's own function. unique_ptr skips the deleter
// when it holds null, so empty results need no special case.
struct HandleDeleter {
  void operator()(XmlHandle* h) const { FreeXmlHandle(h); }
};
using Handle = std::unique_ptr<XmlHandle, HandleDeleter>;

// Starts from null, so a creation that leaves the pointer unset gives an empty Handle rather than
// a stray one.
Handle NewDocument() {
  XmlHandle* doc = nullptr;
  CreateXmlDocument(&doc);
  return Handle(doc);
}

// Takes a returned heap string; "<null>" for none.
std::string Take(char* text) {
  // The copy has to come before the free. A real value spelled "<null>" would look the same as no
  // string at all.
  std::string s = text ? text : "<null>";
  std::free(text);
  return s;
}

// Uses EXPECT, not ASSERT, because a function that returns a value cannot stop on a failed check;
// after a failed load the document is still returned.
Handle Parse(const std::string& text) {
  Handle doc = NewDocument();
  EXPECT_TRUE(LoadXmlDocumentText(doc.get(), text.data(), text.size())) << text;
  return doc;
}

// The tree as text: name, attributes asked for by name, then children.
std::string Describe(XmlHandle* node) {
  std::string out = Take(GetXmlNodeName(node));
  // Only these three attributes are printed, in this fixed order, so a difference in any other
  // attribute does not show in the result.
  for (const char* a : {"type", "size", "name"}) {
    char* v = GetXmlAttribute(node, a);
    if (v) out += std::string(" ") + a + "=" + Take(v);
  }
  out += "(";
  // The next sibling is fetched while the current handle is still held; reset() frees the old one
  // only after its argument has been evaluated.
  for (Handle c(GetXmlFirstChild(node)); c; c.reset(GetXmlNextSibling(c.get()))) out += Describe(c.get());
  return out + ")";
}

TEST(XmlDocument, IntegersAreWrittenAndReadInDecimal) {
  Handle doc = NewDocument();
  Handle root(CreateXmlElement(doc.get(), "root"));
  EXPECT_EQ(AppendXmlChild(doc.get(), root.get()), 0);
  EXPECT_TRUE(SetXmlAttributeInt(root.get(), "rcleft", -5));
  EXPECT_TRUE(SetXmlAttributeInt(root.get(), "rcleft", -6));  // replaced, not doubled
  EXPECT_EQ(Take(GetXmlAttribute(root.get(), "rcleft")), "-6");
  EXPECT_FALSE(SetXmlAttributeInt(doc.get(), "x", 1));  // the document has no attributes

  const std::string dir = pl3test::MakeTempDir("xmlint");
  const std::string path = dir + "/ints.xml";
  // Puts -5 back after the replacement above left -6, so the search in the saved file looks for
  // the latest value.
  SetXmlAttributeInt(root.get(), "rcleft", -5);
  ASSERT_TRUE(SaveXmlDocument(doc.get(), path.c_str()));
  EXPECT_NE(pl3test::ReadFileBytes(path).find("rcleft=\"-5\""), std::string::npos);

  struct Case {
    const char* text;
    std::int32_t value;
  };
  // Reading stops at the first character that is not a decimal digit: "-7abc" gives -7 and "0x10"
  // gives 0. Leading blanks are skipped, and numbers beyond 32 bits are held at the nearest limit.
  const Case cases[] = {{"12", 12}, {"-7abc", -7}, {"0x10", 0}, {" 42", 42}, {"", 0},
                        {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}, {"abc", 0}};
  for (const Case& c : cases) {
    Handle parsed = Parse(std::string("<r v=\"") + c.text + "\"/>");
    Handle r(GetXmlDocumentElement(parsed.get()));
    int found = 0;
    EXPECT_EQ(GetXmlAttributeInt(r.get(), "v", &found), c.value) << c.text;
    // The flag reports that the attribute exists, not that it holds a number, so "" and "abc" give
    // 0 with the flag set to 1.
    EXPECT_EQ(found, 1) << c.text;
  }
}

TEST(XmlDocument, AttributeNamesCompareExactly) {
  Handle doc = Parse("<pane type=\"3\" Size=\"9\"/>");
  Handle pane(GetXmlDocumentElement(doc.get()));
  EXPECT_EQ(Take(GetXmlAttribute(pane.get(), "type")), "3");
  EXPECT_EQ(Take(GetXmlAttribute(pane.get(), "Type")), "<null>");
  EXPECT_EQ(Take(GetXmlAttribute(pane.get(), "size")), "<null>");
  // Starts at 7 to show that a missing attribute leaves the caller's flag untouched instead of
  // clearing it.
  int found = 7;
  EXPECT_EQ(GetXmlAttributeInt(pane.get(), "TYPE", &found), 0);
  EXPECT_EQ(found, 7);
  EXPECT_EQ(GetXmlAttributeInt(pane.get(), "Size", nullptr), 9);
  // Nodes without attributes and null handles answer null or 0.
  EXPECT_EQ(Take(GetXmlAttribute(doc.get(), "type")), "<null>");
  EXPECT_EQ(Take(GetXmlAttribute(nullptr, "type")), "<null>");
  EXPECT_EQ(GetXmlAttributeInt(nullptr, "type", nullptr), 0);
  // Values come back in the program's code page.
  Handle text = Parse("<p v=\"\xE2\x82\xAC \xE4\xB8\x80\"/>");  // euro sign, a CJK character
  Handle p(GetXmlDocumentElement(text.get()));
  // The euro sign has the code 0x80 in Windows-1252; the CJK character has none and becomes a
  // question mark.
  EXPECT_EQ(Take(GetXmlAttribute(p.get(), "v")), "\x80 ?");
}

TEST(XmlDocument, MissingOrMalformedFilesDoNotLoad) {
  Handle doc = NewDocument();
  const std::string dir = pl3test::MakeTempDir("xmlmissing");
  EXPECT_FALSE(LoadXmlDocument(doc.get(), (dir + "/absent.xml").c_str()));
  pl3test::WriteFileBytes(dir + "/bad.xml", "<root><pane></root>");
  EXPECT_FALSE(LoadXmlDocument(doc.get(), (dir + "/bad.xml").c_str()));
  EXPECT_FALSE(LoadXmlDocument(nullptr, (dir + "/bad.xml").c_str()));
  // The failed loads must leave no partial tree behind, so the document still has no top element.
  Handle empty(GetXmlDocumentElement(doc.get()));
  EXPECT_EQ(empty, nullptr);
}

// A FIFO, a device, a folder or a file past the bound loads nothing, and
// nothing waits on it.
TEST(XmlDocument, PathsThatAreNoFileToReadLoadNothingWithoutWaiting) {
  const pl3test::HangGuard guard;
  Handle doc = NewDocument();
  // The size passed is one byte over the limit, the smallest file that must be refused for its
  // length.
  for (const pl3test::BadFile& bad : pl3test::MakeBadFiles("xmlbad", kXmlMaxFileBytes + 1)) {
    EXPECT_FALSE(LoadXmlDocument(doc.get(), pl3::ProgramPath(bad.path).c_str())) << bad.what;
    Handle top(GetXmlDocumentElement(doc.get()));
    EXPECT_EQ(top, nullptr) << bad.what;
  }
}

TEST(XmlDocument, ExternalEntitiesAndDtdsAreNeverFetched) {
  const std::string dir = pl3test::MakeTempDir("xmldtd");
  pl3test::WriteFileBytes(dir + "/secret.txt", "SECRET");
  pl3test::WriteFileBytes(dir + "/outer.dtd", "<!ENTITY inner \"SECRET\">");
  // Covers three sources of entity text: a separate file, a separate DTD and the document itself.
  // The load must still succeed with all of them referenced.
  const std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE root SYSTEM \"" + dir +
                           "/outer.dtd\" [\n<!ENTITY ext SYSTEM \"" + dir +
                           "/secret.txt\">\n<!ENTITY lol \"lollol\">\n]>\n<root a=\"&ext;\">&ext;&inner;&lol;</root>";
  pl3test::WriteFileBytes(dir + "/doc.xml", text);
  Handle doc = NewDocument();
  ASSERT_TRUE(LoadXmlDocument(doc.get(), (dir + "/doc.xml").c_str()));
  Handle root(GetXmlDocumentElement(doc.get()));
  EXPECT_EQ(Take(GetXmlNodeName(root.get())), "root");
  const std::string a = Take(GetXmlAttribute(root.get(), "a"));
  EXPECT_EQ(a.find("SECRET"), std::string::npos);
  const std::string saved = dir + "/again.xml";
  ASSERT_TRUE(SaveXmlDocument(doc.get(), saved.c_str()));
  const std::string out = pl3test::ReadFileBytes(saved);
  EXPECT_EQ(out.find("SECRET"), std::string::npos);
  // The DOCTYPE itself spells out "lollol", so this holds only if the saved file has neither the
  // expanded entity nor its declaration.
  EXPECT_EQ(out.find("lollol"), std::string::npos);
}

TEST(XmlDocument, SaveThenLoadGivesTheSameTreeWithTheCodePageAtTheEdge) {
  Handle doc = NewDocument();
  Handle root(CreateXmlElement(doc.get(), "root"));
  ASSERT_EQ(AppendXmlChildChecked(doc.get(), root.get()), 1);
  // The literal is split before the "e" because a hex escape takes in every hex digit that follows
  // it.
  const char* names[] = {"Workspace", "Gr\xF6\xDF" "e"};  // Windows-1252: o-umlaut, sharp s
  for (int i = 0; i < 2; ++i) {
    Handle pane(CreateXmlElement(doc.get(), "pane"));
    SetXmlAttributeInt(pane.get(), "type", i + 1);
    SetXmlAttributeInt(pane.get(), "size", -100 * i);
    ASSERT_EQ(AppendXmlChildChecked(root.get(), pane.get()), 1);
    Handle label(CreateXmlElement(doc.get(), names[i]));
    ASSERT_EQ(AppendXmlChildChecked(pane.get(), label.get()), 1);
  }
  // Attributes set through a handle after it moved into the tree land there.
  Handle first(GetXmlFirstChild(root.get()));
  Handle label(GetXmlFirstChild(first.get()));
  Handle size(CreateXmlElement(doc.get(), "x"));
  ASSERT_EQ(AppendXmlChildChecked(label.get(), size.get()), 1);
  // Set after the append, through the handle held since creation; Describe finds it only if that
  // handle now refers to the node in the tree.
  SetXmlAttributeInt(size.get(), "size", 7);
  const std::string before = Describe(doc.get());
  EXPECT_EQ(before,
            "#document(root(pane type=1 size=0(Workspace(x size=7()))pane type=2 size=-100(Gr\xF6\xDF" "e())))");
  EXPECT_EQ(GetXmlChildCount(root.get()), 2);

  const std::string dir = pl3test::MakeTempDir("xmlround");
  const std::string path = dir + "/layout.xml";
  // An existing file at the path must be replaced by the save, not block it.
  pl3test::WriteFileBytes(path, "old");
  ASSERT_TRUE(SaveXmlDocument(doc.get(), path.c_str()));
  const std::string bytes = pl3test::ReadFileBytes(path);
  EXPECT_NE(bytes.find("Gr\xC3\xB6\xC3\x9F" "e"), std::string::npos) << "UTF-8 in the file";

  Handle loaded = NewDocument();
  ASSERT_TRUE(LoadXmlDocument(loaded.get(), path.c_str()));
  // Equal text means that names came back in the code page and that saving and loading added no
  // extra child nodes.
  EXPECT_EQ(Describe(loaded.get()), before);
  Handle loadedRoot(GetXmlDocumentElement(loaded.get()));
  Handle last(GetXmlLastChild(loadedRoot.get()));
  EXPECT_EQ(GetXmlAttributeInt(last.get(), "type", nullptr), 2);
  Handle none(GetXmlNextSibling(last.get()));
  EXPECT_EQ(none, nullptr);
}

TEST(XmlDocument, AppendsRefuseWhatCannotBeAttached) {
  Handle doc = NewDocument();
  Handle root(CreateXmlElement(doc.get(), "root"));
  Handle child(CreateXmlElement(doc.get(), "child"));
  ASSERT_EQ(AppendXmlChildChecked(doc.get(), root.get()), 1);
  ASSERT_EQ(AppendXmlChildChecked(root.get(), child.get()), 1);
  XmlHandle* before = root.get();
  // Allowing this would make a loop in the tree, which a walk such as Describe would never leave.
  EXPECT_EQ(AppendXmlChildChecked(child.get(), root.get()), 0) << "an ancestor into its descendant";
  EXPECT_EQ(root.get(), before);
  EXPECT_EQ(Take(GetXmlNodeName(root.get())), "root");
  EXPECT_EQ(AppendXmlChildChecked(root.get(), nullptr), 0);
  EXPECT_EQ(AppendXmlChildChecked(nullptr, child.get()), 0);
  EXPECT_EQ(AppendXmlChildChecked(root.get(), doc.get()), 0);
  EXPECT_EQ(CreateXmlElement(doc.get(), ""), nullptr);
  EXPECT_EQ(GetXmlChildCount(nullptr), 0);
  EXPECT_EQ(Take(GetXmlNodeName(nullptr)), "<null>");
  // A node's handle keeps its document alive.
  doc.reset();
  // The document's own handle is gone by now, yet the tree can still be walked from root.
  EXPECT_EQ(GetXmlChildCount(root.get()), 1);
  EXPECT_EQ(Describe(root.get()), "root(child())");
}

}  // namespace
