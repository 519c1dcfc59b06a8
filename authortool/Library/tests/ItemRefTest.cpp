// Reference records of library items and their lists, drag payloads and the
// library-panel record.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Library/LibraryItemRef.h"
#include "LibraryTestSupport.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"

namespace {

template <class F>
std::vector<uint8_t> StoreRecord(F write)
{
    CMemFile file;
    {
        // The inner scope closes and destroys the archive before the file is measured, so that the
        // length covers everything written.
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    const size_t length = static_cast<size_t>(file.GetLength());
    // Detach hands the buffer over to this function, which has to release it with std::free once
    // the bytes are copied.
    uint8_t* data = file.Detach();
    std::vector<uint8_t> bytes(data, data + length);
    std::free(data);
    return bytes;
}

// The bytes come in by value, so the file works on a buffer that lasts until the call ends. An
// exception from the reader passes on to the caller, as the damaged list below needs.
template <class F>
void LoadRecord(std::vector<uint8_t> bytes, F read)
{
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    read(ar);
}

// The base list holds plain pointers; this one also deletes them. Everything left in it at the end
// must come from new, including the references that Serialize creates while loading.
struct OwnedRefs : TVectorOfLibraryItemRefs
{
    ~OwnedRefs()
    {
        for (CLibraryItemRef* ref : *this)
            delete ref;
    }
};

TEST(ItemRefTest, ListRoundTripsWithKindFlags)
{
    LibraryDoc t;
    CLibraryFolder* f = t.AddFolder("F");
    TestItem* symbol = t.AddItem("IK", f, true);
    symbol->SetLibrarySymbolType(5);
    TestItem* plain = t.AddItem("Plain", f, true);
    plain->SetLibrarySymbolType(2);

    OwnedRefs refs;
    for (CLibraryItem* item : {static_cast<CLibraryItem*>(f), static_cast<CLibraryItem*>(symbol),
             static_cast<CLibraryItem*>(plain)})
        refs.push_back(new CLibraryItemRef(*item));
    // Set by hand to a value that must survive the round trip.
    refs[1]->m_copied = 1;
    // The kind follows from the symbol type: type 5 gives 0 here and type 2 gives 1.
    EXPECT_EQ(refs[1]->m_kind, 0);
    EXPECT_EQ(refs[2]->m_kind, 1);

    const auto bytes = StoreRecord([&](CArchive& ar) { refs.Serialize(ar); });
    // Two little-endian 32-bit numbers lead the record: version 2, then the count of 3.
    EXPECT_EQ(Hex(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8)), "0200000003000000");
    OwnedRefs read;
    LoadRecord(bytes, [&](CArchive& ar) { read.Serialize(ar); });
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(Utf8(read[1]->m_name), "IK");
    EXPECT_EQ(read[1]->m_kind, 0);
    EXPECT_EQ(read[1]->m_copied, 1);
    EXPECT_EQ(read[1]->m_id, symbol->GetID());
    EXPECT_EQ(read[1]->m_parentId, f->GetID());
    EXPECT_EQ(read.GetItemWithID(plain->GetID()), read[2]);
    EXPECT_FALSE(read.ContainsItemWithID(TLibraryItemID(1, 1)));
    CString path;
    // The path is built from the references alone, through their parent identifiers, so the
    // folder's reference must be in the same list.
    read.GetPath(read[2], path);
    EXPECT_EQ(Utf8(path), "F/Plain");
}

TEST(ItemRefTest, VersionOneListsUseTheOlderForm)
{
    // Version 1, one reference: name "a", date 5, copied 1, identifiers.
    const auto bytes = Bytes(
        "01000000 01000000"
        "fffeff01 6100 05000000 01000000"
        "01000000 02000000 03000000"
        "01000000 00000000 00000000");
    OwnedRefs read;
    LoadRecord(bytes, [&](CArchive& ar) { read.Serialize(ar); });
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(Utf8(read[0]->m_name), "a");
    // The version 1 record has no field for the kind, and the reference ends up with 1.
    EXPECT_EQ(read[0]->m_kind, 1);
    EXPECT_EQ(read[0]->m_copied, 1);
    // Each identifier takes three numbers in the record, a leading 1 and then its two parts: 1, 2,
    // 3 reads as (2, 3).
    EXPECT_EQ(read[0]->m_id, TLibraryItemID(2, 3));
    EXPECT_EQ(read[0]->m_parentId, kNoParentID);

    OwnedRefs damaged;
    // The count claims 0x7fffffff references, but the data ends inside the first. Loading must
    // stop with an exception when the bytes run out.
    EXPECT_THROW(LoadRecord(Bytes("02000000 ffffff7f fffeff01 6100"), [&](CArchive& ar) { damaged.Serialize(ar); }),
        CArchiveException);
}

TEST(ItemRefTest, ReferencePathsStopAtTwoHundredFiftySevenNames)
{
    OwnedRefs refs;
    for (int i = 0; i < 300; ++i) {
        auto* ref = new CLibraryItemRef;
        ref->m_name = u"n";
        ref->m_id = TLibraryItemID(9, static_cast<unsigned>(i + 1));
        // Every reference has the one before it as parent, which makes a single chain of 300.
        ref->m_parentId = i ? refs.back()->m_id : kNoParentID;
        refs.push_back(ref);
    }
    CString path;
    refs.GetPath(refs.back(), path);
    // 257 names of one letter and the 256 slashes between them make 513 characters.
    EXPECT_EQ(path.GetLength(), 257 * 2 - 1);

    CLibraryItemRef self;
    self.m_name = u"self";
    self.m_id = TLibraryItemID(1, 1);
    self.m_parentId = self.m_id;
    refs.push_back(&self);
    CString own;
    refs.GetPath(&self, own);
    EXPECT_EQ(Utf8(own), "self");
    // This reference lives on the stack, so it has to leave the list before the destructor of
    // OwnedRefs would delete it.
    refs.pop_back();
}

TEST(LibraryPrefsTest, WritesDefaultsAndReadsWhatItsVersionCarries)
{
    CLibraryPrefs prefs;
    const auto bytes = StoreRecord([&](CArchive& ar) { prefs.Serialize(ar); });
    // The version, 3, is followed by five zeros and then by the five values.
    EXPECT_EQ(Hex(bytes),
        "03000000" "00000000" "00000000" "00000000" "00000000" "00000000"
        "01000000" "01000000" "00000000" "01000000" "00000000");
    CLibraryPrefs old;
    // Version 1 has the same five zeros but ends after two values, here 9 and 8.
    LoadRecord(Bytes("01000000 0000000000000000000000000000000000000000 09000000 08000000"),
        [&](CArchive& ar) { old.Serialize(ar); });
    EXPECT_EQ(old.m_version, 1);
    EXPECT_EQ(old.m_values[0], 9);
    EXPECT_EQ(old.m_values[1], 8);
    EXPECT_EQ(old.m_values[2], 0);  // not carried by version 1
}

TEST(LibraryDragTest, CarriesItsListsAndTexts)
{
    LibraryDoc t;
    TestItem* x = t.AddItem("x");
    CLibraryFolder* f = t.AddFolder("f");
    TVectorOfLibraryItems items(x), folders(f);
    CLibraryDragContainer drag(&t.doc, items, folders, true, CString(u"one"), CString(u"two"));
    items.clear();  // the container holds copies
    CString first, second;
    // Returns the flag given to the constructor and fills in the two texts.
    EXPECT_TRUE(drag.GetSourceIsComponentPanel(&first, &second));
    EXPECT_EQ(Utf8(first), "one");
    EXPECT_EQ(Utf8(second), "two");
    EXPECT_EQ(drag.GetItems(), TVectorOfLibraryItems(x));
    // This overload takes no folders. With the flag false, the call is made with null for both
    // texts.
    EXPECT_EQ(drag.GetFolders(), TVectorOfLibraryItems(f));
    EXPECT_FALSE(CLibraryDragContainer(&t.doc, items, false, CString(), CString())
                     .GetSourceIsComponentPanel(nullptr, nullptr));
}

}  // namespace
