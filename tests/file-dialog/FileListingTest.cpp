// The folder listing behind the file dialog: what it shows of a folder, in
// which order, and how it moves between folders.
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "toolkit/controls/FileListing.h"

namespace {

std::vector<std::wstring> Names(const FileListing& listing) {
  std::vector<std::wstring> names;
  for (const FileEntry& entry : listing.Entries()) names.push_back((entry.folder ? L"/" : L"") + entry.name);
  return names;
}

TEST(FileListing, FoldersFirstThenMatchingFilesEachSortedWithoutCase) {
  TempFolder temp;
  for (const char* folder : {"beta", "Alpha", ".hidden-folder"}) temp.Folder(folder);
  for (const char* file : {"zeta.xml", "Gaming.XML", "notes.txt", "b.xml", ".secret.xml", "xml", "a.xml.bak"}) {
    temp.File(file);
  }
  FileListing listing(L"*.xml");
  ASSERT_TRUE(listing.Open(temp.Path().wstring()));
  EXPECT_EQ(Names(listing),
            (std::vector<std::wstring>{L"/Alpha", L"/beta", L"b.xml", L"Gaming.XML", L"zeta.xml"}));
  EXPECT_EQ(listing.Selected(), -1);

  FileListing everything(L"*");
  ASSERT_TRUE(everything.Open(temp.Path().wstring()));
  EXPECT_EQ(everything.Entries().size(), 8u) << "every file but the hidden one";
}

TEST(FileListing, AnUnreadableFolderLeavesTheListingAsItWas) {
  TempFolder temp;
  temp.File("a.xml");
  FileListing listing(L"*.xml");
  ASSERT_TRUE(listing.Open(temp.Path().wstring()));
  EXPECT_FALSE(listing.Open((temp.Path() / "missing").wstring()));
  EXPECT_FALSE(listing.Open((temp.Path() / "a.xml").wstring()));
  EXPECT_EQ(listing.Folder(), temp.Path().wstring());
  EXPECT_EQ(Names(listing), std::vector<std::wstring>{L"a.xml"});
}

TEST(FileListing, EnteringAndLeavingAFolderSelectsWhereWeCameFrom) {
  TempFolder temp;
  for (const char* folder : {"a", "b", "c/inner"}) temp.Folder(folder);
  temp.File("c/inner.xml");
  FileListing listing(L"*.xml");
  ASSERT_TRUE(listing.Open(temp.Path().wstring()));
  listing.Select(2);
  ASSERT_TRUE(listing.EnterSelected());
  EXPECT_EQ(listing.Folder(), (temp.Path() / "c").wstring());
  EXPECT_EQ(Names(listing), (std::vector<std::wstring>{L"/inner", L"inner.xml"}));
  // A file is not entered; selecting it makes its name the typed one.
  listing.Select(1);
  EXPECT_FALSE(listing.EnterSelected());
  EXPECT_EQ(listing.Name(), L"inner.xml");
  EXPECT_EQ(listing.ResolvedPath(), (temp.Path() / "c" / "inner.xml").wstring());
  ASSERT_TRUE(listing.GoUp());
  EXPECT_EQ(listing.Folder(), temp.Path().wstring());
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
  ASSERT_TRUE(listing.Open(temp.Path().wstring()));
  const struct {
    const wchar_t* typed;
    std::wstring expected;
  } cases[] = {
      {L"", L""},
      {L"new.xml", (temp.Path() / "new.xml").wstring()},
      {L"sub/../other", (temp.Path() / "other").wstring()},
      {L"/tmp/x.xml", L"/tmp/x.xml"},
  };
  for (const auto& c : cases) {
    listing.SetName(c.typed);
    EXPECT_EQ(listing.ResolvedPath(), c.expected) << c.typed;
  }
}

}  // namespace
