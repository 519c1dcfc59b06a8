// Identifiers, sibling names, duplicate names and library paths of the item
// list.
#include <gtest/gtest.h>

#include "LibraryTestSupport.h"
#include "AppFramework/SketchDocVersions.h"
#include "Library/LibraryDocumentState.h"
#include "Utility/MasterHandlers.h"

namespace {

TEST(LibraryItemIDTest, TextFormsAndParsing)
{
    // Each half prints as eight zero-padded lower-case hexadecimal digits, and the flag adds the
    // dash between them: 1347656251 is 0x50539a3b and 57 is 0x39.
    EXPECT_EQ(Utf8(kNullItemID.ToString(false)), "00000000ffffffff");
    EXPECT_EQ(Utf8(TLibraryItemID(1347656251, 57).ToString(true)), "50539a3b-00000039");

    struct Case
    {
        const char16_t* text;
        bool allowDash;
        // Refused text gives the value of a default-constructed identifier; the constructor
        // reports no error of its own.
        TLibraryItemID expected;
    } cases[] = {
        {u"50539a3b-00000039", true, TLibraryItemID(0x50539a3b, 0x39)},
        {u"50539a3bX00000039", true, TLibraryItemID(0x50539a3b, 0x39)},  // separator not inspected
        {u"50539A3B00000039", false, TLibraryItemID(0x50539a3b, 0x39)},
        {u"50539a3b00000039", true, TLibraryItemID(0x50539a3b, 0x39)},  // 16 is always a length
        {u"50539a3b-00000039", false, TLibraryItemID()},                  // 17 without the dash allowed
        {u"50539a3b0000003", false, TLibraryItemID()},                    // 15 characters
        {u"", true, TLibraryItemID()},
        {u"5053 a3b-00000039", true, TLibraryItemID()},                   // not a hexadecimal digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(CString(c.text)));
        const TLibraryItemID id(CString(c.text), c.allowDash);
        EXPECT_EQ(id, c.expected);
    }
    // Parsing the dashed text gives the identifier back.
    const TLibraryItemID id(0xdeadbeef, 0x1234);
    // The flag given to ToString has to match the one given to the constructor: dashed text is 17
    // characters long, a length refused when no dash is allowed.
    EXPECT_EQ(TLibraryItemID(id.ToString(true), true), id);
    EXPECT_EQ(TLibraryItemID(id.ToString(false), false), id);
}

TEST(LibraryItemIDTest, OrderComparesWrappingSums)
{
    // Both sums are 3, so neither identifier is less than the other although they differ. An
    // ordered container that relies on this operator would take the two for the same key.
    const TLibraryItemID a(1, 2), b(2, 1);
    EXPECT_NE(a, b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(TLibraryItemID(0, 1) < TLibraryItemID(0, 2));
    // 0xFFFFFFFF + 1 wraps to 0.
    EXPECT_TRUE(TLibraryItemID(0xFFFFFFFFu, 1) < TLibraryItemID(0, 1));
}

TEST(LibraryItemIDTest, FreshIdentifiersTakeTheNextCounter)
{
    // The counter's starting point depends on what ran earlier in the process, so the test
    // compares differences. Nothing may generate an identifier between the two calls, or the gap
    // would exceed one.
    TLibraryItemID a, b;
    a.GenerateUniqueID();
    b.GenerateUniqueID();
    EXPECT_EQ(b.GetCounterPart(), a.GetCounterPart() + 1);
    EXPECT_EQ(TLibraryItemID::s_RandomElement, b.GetCounterPart());
    // Constructing an item already gives it an identifier of its own, with no parent set.
    TestItem x(u"x"), y(u"y");
    EXPECT_NE(x.GetID(), y.GetID());
    EXPECT_EQ(x.GetParentID(), kNoParentID);
}

TEST(LibraryItemIDTest, EnsureItemIDsAreUniqueKeepsTheEarliest)
{
    TestItem a(u"a"), b(u"b"), c(u"c");
    // After these two calls three items share one identifier, the state that
    // EnsureItemIDsAreUnique has to repair.
    b.SetID(a.GetID());
    c.SetID(a.GetID());
    const TLibraryItemID original = a.GetID();
    TVectorOfLibraryItems list;
    for (CLibraryItem* item : {&a, &b, &c}) {
        list.push_back(item);
    }
    // List order decides who keeps the identifier: a stands first and stays as it was, while b and
    // c get new ones that must also differ from each other.
    list.EnsureItemIDsAreUnique();
    EXPECT_EQ(a.GetID(), original);
    EXPECT_NE(b.GetID(), original);
    EXPECT_NE(c.GetID(), original);
    EXPECT_NE(b.GetID(), c.GetID());
}

// GoogleTest builds a new fixture for each test, so every test begins with an empty library and
// names cannot clash across tests.
class NamesTest : public ::testing::Test
{
protected:
    LibraryDoc t;
};

TEST_F(NamesTest, SiblingNamesFoldOnlyAsciiLetters)
{
    CLibraryFolder* folder = t.AddFolder("Folder");
    t.AddItem("Clip");
    t.AddItem("\xC3\xA9t\xC3\xA9");  // été
    t.AddItem("Inner", folder);
    // Folding touches A to Z alone. "éTé" therefore clashes with "été", since T is the only letter
    // that differs, while "ÉTÉ" counts as a new name.
    struct Case
    {
        const char* name;
        bool inFolder;
        bool unique;
    } cases[] = {
        {"Clip", false, false},
        {"CLIP", false, false},
        {"clip", false, false},
        {"Clip ", false, true},
        {"\xC3\x89T\xC3\x89", false, true},  // ÉTÉ: non-ASCII letters are not folded
        {"\xC3\xA9T\xC3\xA9", false, false},  // éTé
        {"Clip", true, true},                 // another folder
        {"inner", true, false},
        {"Inner", false, true},
        {"folder", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CString name = CString::FromUtf8(c.name);
        // The parent identifier picks the siblings to compare with: "Inner" is free at the root
        // because its namesake lies in the folder. Folders and items share one set of names, so
        // "folder" clashes with the root folder. The null last argument means that no item is
        // passed over.
        EXPECT_EQ(TVectorOfLibraryItems::NameIsUniqueAmongSiblings(name,
                      c.inFolder ? folder->GetID() : kNoParentID, t.controller.GetItems(), false,
                      nullptr),
            c.unique);
    }
}

TEST_F(NamesTest, NewNameReplacesSlashesAndRefusesEmptyNames)
{
    TestItem* clip = t.AddItem("a-b-c");
    // Both kinds of slash turn into dashes inside the caller's string, and the comparison comes
    // after that, so this name clashes with "a-b-c" although the text typed differs. The string
    // stays rewritten even when the answer is false.
    CString name(u"a/b\\c");
    EXPECT_FALSE(TVectorOfLibraryItems::NewNameIsOK(name, kNoParentID, t.controller.GetItems(), false, nullptr));
    EXPECT_EQ(Utf8(name), "a-b-c");
    // The item itself is passed over.
    EXPECT_TRUE(TVectorOfLibraryItems::NewNameIsOK(name, kNoParentID, t.controller.GetItems(), false, clip));
    CString empty;
    EXPECT_FALSE(TVectorOfLibraryItems::NewNameIsOK(empty, kNoParentID, t.controller.GetItems(), false, nullptr));
}

// A name becomes a file name of document folders and external editors.
TEST(LibraryItemNamesTest, UsableNamesHaveNoControlCharactersAndFitTwoHundredFiftyFiveBytes)
{
    // The limit counts UTF-8 bytes, not characters: 127 two-byte letters and one "a" make 255
    // bytes and pass, while 128 such letters make 256 and fail.
    const std::u16string twoByte(127, u'\u00e9');  // 254 bytes in UTF-8
    struct Case {
        // Held as a string object rather than a pointer, because the name with a NUL inside would
        // otherwise end at "nul" and be accepted.
        std::u16string name;
        bool usable;
    } cases[] = {
        {u"Symbol 1", true},
        {u".hidden", true},
        {u"...", true},
        {u"", false},
        {u".", false},
        {u"..", false},
        {u"tab\there", false},
        {std::u16string(u"nul") + u'\0' + u"inside", false},
        {u"del\u007f", false},
        {std::u16string(255, u'a'), true},
        {std::u16string(256, u'a'), false},
        {twoByte + u"a", true},
        {twoByte + u"\u00e9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        EXPECT_EQ(TVectorOfLibraryItems::IsUsableItemName(CString(c.name)), c.usable);
    }
}

TEST_F(NamesTest, DuplicateNamesCountUpAmongSiblings)
{
    TestItem* symbol = t.AddItem("Symbol 1");
    // This refers to the controller's live list, so the names added in the loop below are seen by
    // the next call.
    const TVectorOfLibraryItems& items = t.controller.GetItems();
    std::vector<std::string> made;
    for (int i = 0; i < 3; ++i) {
        CString name;
        // The call only proposes a name. Without the AddItem that follows, each pass would find
        // "Symbol 1 copy" still free and propose it again.
        items.GenerateNameForDupe(symbol, name, false);
        made.push_back(Utf8(name));
        t.AddItem(made.back().c_str());
    }
    EXPECT_EQ(made, (std::vector<std::string>{"Symbol 1 copy", "Symbol 1 copy 2", "Symbol 1 copy 3"}));

    // Duplicating a copy strips back to the original name and continues.
    CLibraryItem* copy2 = items.GetItemWithPath(CString(u"Symbol 1 copy 2"));
    ASSERT_NE(copy2, nullptr);
    CString next;
    // The suffix " copy 2" is taken off first, which leaves "Symbol 1"; copies 1 to 3 are in use,
    // so the result is number 4 and not "Symbol 1 copy 2 copy".
    items.GenerateNameForDupe(copy2, next, false);
    EXPECT_EQ(Utf8(next), "Symbol 1 copy 4");

    TestItem* clip = t.AddItem("My Clip");
    CString noSpaces;
    // With the last argument true, spaces become underscores and the number follows "copy"
    // directly, without a separator.
    items.GenerateNameForDupe(clip, noSpaces, true);
    EXPECT_EQ(Utf8(noSpaces), "My_Clip_copy");
    t.AddItem("My_Clip_copy");
    items.GenerateNameForDupe(clip, noSpaces, true);
    EXPECT_EQ(Utf8(noSpaces), "My_Clip_copy2");
}

TEST_F(NamesTest, ResolveNameConflictRenamesOnlyOnAClash)
{
    CLibraryFolder* folder = t.AddFolder("F");
    t.AddItem("Shape");
    TestItem* other = t.AddItem("Shape", folder);
    // The two items named "Shape" have different parents, so there is nothing to resolve and the
    // name is left alone.
    EXPECT_FALSE(t.controller.GetItems().ResolveNameConflict(other));
    EXPECT_EQ(Utf8(other->m_name), "Shape");

    // Moving the item to the root makes it clash.
    other->SetParentID(kNoParentID);
    // Two root items now share the path "Shape"; the search for a clash and the look-up by path
    // have to settle on the same one.
    EXPECT_EQ(t.controller.GetItems().GetConflictingItem(other, kNoParentID)->GetID(),
        t.controller.GetItems().GetItemWithPath(CString(u"Shape"))->GetID());
    // Read after the move, so that only the rename lies between the two readings. TestItem sets
    // its date to 999999 on a rename, so the comparison below holds only if ResolveNameConflict
    // restores the earlier date.
    const CTime before = other->GetModDateForLibrary();
    EXPECT_TRUE(t.controller.GetItems().ResolveNameConflict(other));
    EXPECT_EQ(Utf8(other->m_name), "Shape copy");
    EXPECT_EQ(other->GetModDateForLibrary().GetTime(), before.GetTime());  // date put back

    // An empty name counts as a clash even with no other unnamed item. The suffix is added to
    // nothing, which leaves the leading space in " copy".
    TestItem* unnamed = t.AddItem("");
    EXPECT_TRUE(t.controller.GetItems().ResolveNameConflict(unnamed));
    EXPECT_EQ(Utf8(unnamed->m_name), " copy");
    // The renames must have reached the controller's cache too, for this looks each item up by its
    // present name and path.
    t.ExpectIndexed(t.controller.GetItems());
}

TEST_F(NamesTest, NextAvailableNumberIsOneAboveTheHighestInUse)
{
    CLibraryFolder* folder = t.AddFolder("F");
    // The placeholder @0 marks where the number stands in a name; names that fit the rest of the
    // pattern are the ones counted.
    const CString pattern(u"untitled folder @0");
    // With no matching name, numbering starts at 1.
    EXPECT_EQ(t.controller.GetItems().FindNextAvailID(pattern, kNoParentID), 1);
    t.AddItem("untitled folder 3");
    t.AddItem("untitled folder 10");
    t.AddItem("untitled folder x");
    t.AddItem("untitled folder 99", folder);  // another folder
    // The highest number among root siblings is 10, so the answer is 11 and the gaps below are not
    // filled. The name ending in "x" carries no number, and 99 belongs to the other folder.
    EXPECT_EQ(t.controller.GetItems().FindNextAvailID(pattern, kNoParentID), 11);
    EXPECT_EQ(t.controller.GetItems().FindNextAvailID(pattern, folder->GetID()), 100);
    t.AddItem("untitled folder 2147483647");
    // 2147483647 is the largest 32-bit int, so one above it would overflow. That name is passed
    // over and 10 remains the highest.
    EXPECT_EQ(t.controller.GetItems().FindNextAvailID(pattern, kNoParentID), 11);
}

TEST_F(NamesTest, LinkageIdentifiersAreUniqueAcrossTheLibrary)
{
    TestItem* a = t.AddItem("a");
    TestItem* b = t.AddItem("b");
    a->GetLinkageProps()->SetIdentifier(CString(u"Hero"));
    b->GetLinkageProps()->SetClassname(CString(u"Enemy"));
    VersionsOf(t.doc).SetASVersionCache(1);  // identifiers fall back on class names
    const TVectorOfLibraryItems& items = t.controller.GetItems();
    struct Case
    {
        const char16_t* value;
        // The item left out of the comparison, so that it can keep its own identifier: "hero" is
        // refused for no item but accepted for a. An empty value is refused even then.
        CLibraryItem* self;
        // Chooses what to compare with. "Hero" passes by class names because only a's identifier
        // has that text.
        bool classNames;
        bool ok;
    } cases[] = {
        {u"hero", nullptr, false, false},
        {u"hero", a, false, true},
        {u"Enemy", nullptr, false, false},  // b's identifier falls back on its class name
        {u"Enemy", nullptr, true, false},
        {u"Hero", nullptr, true, true},
        {u"", a, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(CString(c.value)));
        CString value(c.value);
        EXPECT_EQ(TVectorOfLibraryItems::LinkageIDIsOK(value, items, false, c.self, c.classNames), c.ok);
    }
}

// The one identifier rule of the linkage dialog (identifiers, used only
// where the versions use them) and of scripts (class names, always used).
TEST_F(NamesTest, TheLinkageIdentifierRuleByKindLibraryAndUse)
{
    TestItem* a = t.AddItem("a");
    TestItem* b = t.AddItem("b");
    a->GetLinkageProps()->SetIdentifier(CString(u"Hero"));
    b->GetLinkageProps()->SetIdentifier(CString(u"Ship"));
    // With both texts set on b, the classNames flag decides: "ship" is refused by identifiers and
    // accepted by class names, while "enemy" is refused by class names.
    b->GetLinkageProps()->SetClassname(CString(u"Enemy"));
    VersionsOf(t.doc).SetASVersionCache(2);
    const TVectorOfLibraryItems* items = &t.controller.GetItems();
    constexpr int none = CLinkageProps::kNoLinkage, exported = CLinkageProps::kExported,
                  imported = CLinkageProps::kImported;
    struct Case
    {
        int kind;
        const char16_t* value;
        // May be null, which skips the comparison but not the test for an empty value: an exported
        // "" is still refused.
        const TVectorOfLibraryItems* library;
        bool classNames;
        // When false, a value passes that would otherwise be refused: the clashing "hero" of an
        // export and the empty one of an import.
        bool inUse;
        bool ok;
    } cases[] = {
        {none, u"", items, false, true, true},
        {imported, u"hero", items, false, true, true},  // imports are not compared
        {imported, u"", items, false, true, false},
        {imported, u"", items, false, false, true},
        {exported, u"hero", items, false, true, false},
        {exported, u"hero", nullptr, false, true, true},  // no library to ask
        {exported, u"hero", items, false, false, true},  // identifiers not used
        {exported, u"ship", items, false, true, false},
        {exported, u"ship", items, true, true, true},  // by class names
        {exported, u"enemy", items, true, true, false},
        {exported, u"", items, true, true, false},
        {exported, u"", nullptr, false, true, false},
        {exported, u"Villain", items, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + Utf8(CString(c.value)));
        CString value(c.value);
        EXPECT_EQ(TVectorOfLibraryItems::LinkageIdentifierAccepted(c.kind, value, c.library, nullptr, c.classNames,
                      c.inUse),
            c.ok);
    }
}

class PathsTest : public ::testing::Test
{
protected:
    LibraryDoc t;
};

TEST_F(PathsTest, PathsRoundTripThroughLookUp)
{
    CLibraryFolder* a = t.AddFolder("A");
    CLibraryFolder* b = t.AddFolder("B", a);
    // A second "A" below the first makes sure that look-up follows the parents and does not stop
    // at the first folder with a matching name.
    CLibraryFolder* a2 = t.AddFolder("A", b);
    TestItem* x = t.AddItem("x", a2);
    TestItem* y = t.AddItem("y y", a);
    TestItem* root = t.AddItem("root");
    // Each pair is checked both ways, from item to path and from path back to the very same item.
    const std::pair<CLibraryItem*, const char*> cases[] = {
        {a, "A"}, {b, "A/B"}, {a2, "A/B/A"}, {x, "A/B/A/x"}, {y, "A/y y"}, {root, "root"}};
    for (const auto& [item, path] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(t.PathOf(item), path);
        EXPECT_EQ(t.controller.GetItems().GetItemWithPath(CString::FromUtf8(path)), item);
    }
    // Look-ups are exact: no case folding, no trimming, no empty segments.
    for (const char* missing : {"a/y y", "A/y", "/A", "A/", "A//y y", "A/B/A/x/", "", "A/ y y"}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(t.controller.GetItems().GetItemWithPath(CString::FromUtf8(missing)), nullptr);
    }
    t.ExpectIndexed({a, b, a2, x, y, root});
}

TEST_F(PathsTest, BrokenChainsStopTheClimb)
{
    TestItem* self = t.AddItem("self");
    // The item becomes its own parent. The climb has to notice this, and the path holds the name
    // once.
    self->SetParentIDDirect(self->GetID());
    EXPECT_EQ(t.PathOf(self), "self");

    // 70 nested folders: the path holds at most 65 names.
    CLibraryItem* parent = nullptr;
    for (int i = 0; i < 70; ++i) {
        const std::string name = "f" + std::to_string(i);
        // Each new folder becomes the parent of the next, so f69 ends up below 69 others.
        parent = t.AddFolder(name.c_str(), parent);
    }
    const std::string path = t.PathOf(parent);
    // 65 names are joined by 64 slashes. The climb begins at f69 and goes upward, so it ends at
    // f5, and the outermost folders f0 to f4 are missing from the path.
    EXPECT_EQ(std::count(path.begin(), path.end(), '/'), 64);
    EXPECT_EQ(path.substr(0, 3), "f5/");
    EXPECT_EQ(path.substr(path.size() - 4), "/f69");

    // Two folders that hold each other: descendants and ancestry end.
    CLibraryFolder* p = t.AddFolder("p");
    CLibraryFolder* q = t.AddFolder("q", p);
    // Closes the ring: q was added below p, and now p lies below q.
    p->SetParentIDDirect(q->GetID());
    TVectorOfLibraryItems below;
    t.controller.GetItems().GetAllDescendants(p, below);
    // The two entries are q, the child of p, and p itself, the child of q; there the walk ends
    // instead of going round again. The item z is added afterwards so as not to be counted.
    EXPECT_EQ(below.size(), 2u);
    TestItem* z = t.AddItem("z", q);
    EXPECT_TRUE(t.controller.GetItems().IsAParent(z, p));
    // The climb from z goes round q and p without meeting self, so it has to give up and answer
    // false.
    EXPECT_FALSE(t.controller.GetItems().IsAParent(z, self));
}

TEST_F(PathsTest, ListOperations)
{
    CLibraryFolder* f = t.AddFolder("f");
    CLibraryFolder* g = t.AddFolder("g", f);
    TestItem* a = t.AddItem("a", f);
    TestItem* b = t.AddItem("b", g);
    TestItem* c = t.AddItem("c");
    // A copy of the controller's list, so the removals below leave the library itself unchanged.
    TVectorOfLibraryItems list = t.controller.GetItems();
    TVectorOfLibraryItems below;
    list.GetAllDescendants(f, below);
    // The order is depth first: g, then b inside it, then a. The operator groups from the right,
    // which still gives the lists in the order written.
    EXPECT_EQ(below, (TVectorOfLibraryItems{}|=TVectorOfLibraryItems(g)|=TVectorOfLibraryItems(b)|=TVectorOfLibraryItems(a)));
    // Returns the parent item found in the list, or null for an item at the root.
    EXPECT_EQ(list.HasAParent(b), g);
    EXPECT_EQ(list.HasAParent(c), nullptr);
    // Takes out the first item whose parent is f. Both g and a qualify, and g was added earlier.
    EXPECT_EQ(list.PopItemWithParentId(f->GetID()), g);
    EXPECT_EQ(list.PopItemWithId(c->GetID()), c);
    // The item left the list with the call before, so a second attempt yields null.
    EXPECT_EQ(list.PopItemWithId(c->GetID()), nullptr);
    EXPECT_EQ(list, (TVectorOfLibraryItems(f)|=TVectorOfLibraryItems(a)|=TVectorOfLibraryItems(b)));
    list -= TVectorOfLibraryItems(a);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_FALSE(list.Contains(a));
}

}  // namespace
