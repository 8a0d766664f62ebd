// The folder listing behind the file dialog: what it shows of a folder, in
// which order, and how it moves between folders.
#include <gtest/gtest.h>

#include "tests/common/TempFolder.h"
#include "toolkit/controls/FileListing.h"

namespace {

std::vector<std::wstring> Names(const FileListing& listing) {
  std::vector<std::wstring> names;
  for (const FileEntry& entry : listing.Entries()) names.push_back((entry.folder ? L"/" : L"") + entry.name);
  return names;
}

TEST(FileListing, FoldersFirstThenMatchingFilesEachSortedWithoutCase) {
  TempFolder temp;
  for (const char* folder : {"beta", "Alpha", ".hidden-folder"}) temp.MakeFolder(folder);
  for (const char* file : {"zeta.xml", "Gaming.XML", "notes.txt", "b.xml", ".secret.xml", "xml", "a.xml.bak"}) {
    temp.Write(file, "<profile/>");
  }
  FileListing listing(L"*.xml");
  ASSERT_TRUE(listing.Open(temp.Root().wstring()));
  EXPECT_EQ(Names(listing),
            (std::vector<std::wstring>{L"/Alpha", L"/beta", L"b.xml", L"Gaming.XML", L"zeta.xml"}));
  EXPECT_EQ(listing.Selected(), -1);

  FileListing everything(L"*");
  ASSERT_TRUE(everything.Open(temp.Root().wstring()));
  EXPECT_EQ(everything.Entries().size(), 8u) << "every file but the hidden one";
}

TEST(FileListing, AnUnreadableFolderLeavesTheListingAsItWas) {
  TempFolder temp;
  temp.Write("a.xml", "<profile/>");
  FileListing listing(L"*.xml");
  ASSERT_TRUE(listing.Open(temp.Root().wstring()));
  EXPECT_FALSE(listing.Open((temp.Root() / "missing").wstring()));
  EXPECT_FALSE(listing.Open((temp.Root() / "a.xml").wstring()));
  EXPECT_EQ(listing.Folder(), temp.Root().wstring());
  EXPECT_EQ(Names(listing), std::vector<std::wstring>{L"a.xml"});
}

TEST(FileListing, EnteringAndLeavingAFolderSelectsWhereWeCameFrom) {
  TempFolder temp;
  for (const char* folder : {"a", "b", "c/inner"}) temp.MakeFolder(folder);
  temp.Write("c/inner.xml", "<profile/>");
  FileListing listing(L"*.xml");
  ASSERT_TRUE(listing.Open(temp.Root().wstring()));
  listing.Select(2);
  ASSERT_TRUE(listing.EnterSelected());
  EXPECT_EQ(listing.Folder(), (temp.Root() / "c").wstring());
  EXPECT_EQ(Names(listing), (std::vector<std::wstring>{L"/inner", L"inner.xml"}));
  // A file is not entered; selecting it makes its name the typed one.
  listing.Select(1);
  EXPECT_FALSE(listing.EnterSelected());
  EXPECT_EQ(listing.Name(), L"inner.xml");
  EXPECT_EQ(listing.ResolvedPath(), (temp.Root() / "c" / "inner.xml").wstring());
  ASSERT_TRUE(listing.GoUp());
  EXPECT_EQ(listing.Folder(), temp.Root().wstring());
  EXPECT_EQ(listing.Selected(), 2);
  // Selection is clamped into the list.
  listing.MoveSelection(10);
  EXPECT_EQ(listing.Selected(), 2);
  listing.MoveSelection(-10);
  EXPECT_EQ(listing.Selected(), 0);

  FileListing root(L"*");
  ASSERT_TRUE(root.Open(L"/"));
  EXPECT_FALSE(root.GoUp());
  EXPECT_EQ(root.Folder(), L"/");
}

TEST(FileListing, TypedNamesResolveAgainstTheFolderUnlessAbsolute) {
  TempFolder temp;
  FileListing listing(L"*.xml");
  ASSERT_TRUE(listing.Open(temp.Root().wstring()));
  const struct {
    const wchar_t* typed;
    std::wstring expected;
  } cases[] = {
      {L"", L""},
      {L"new.xml", (temp.Root() / "new.xml").wstring()},
      {L"sub/../other", (temp.Root() / "other").wstring()},
      {L"/tmp/x.xml", L"/tmp/x.xml"},
  };
  for (const auto& c : cases) {
    listing.SetName(c.typed);
    EXPECT_EQ(listing.ResolvedPath(), c.expected) << c.typed;
  }
}

}  // namespace
