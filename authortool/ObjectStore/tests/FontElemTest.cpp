// Font library items: the document's look-ups by name, trash and style,
// the embedding information, ids, renaming and the library's list.
#include <gtest/gtest.h>

#include <functional>

#include "AppFramework/SketchDoc.h"
#include "FontManagement/FontMap.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/tests/RecordBytes.h"
#include "XKS/XKSAttributeRecords.h"
#include "XKS/XKSValueRecords.h"

namespace {

// Builds font items inside a document and checks what the static look-ups of CFontElem then find,
// so results hinge on which items were made earlier and in what order. The helper creates an item
// in the document, names it and gives it a style whose fontKey the style look-ups match. The undo
// tests publish a transaction through the static theUndo pointer, let the item save itself, change
// it and apply the step. The record tests write one item to bytes and read them into another.
CFontElem* NewFontItemForTest(CSketchDoc& doc, const char16_t* name, uint32_t key = 0) {
    auto* item = new CFontElem;
    item->CreateQuietly(&doc);
    item->SetLabel(name, false);
    CTextStyle style;
    style.fontKey = key;
    item->SetTextStyle(style);
    return item;
}

class FontElemTest : public ::testing::Test {
protected:
    // Done once for the suite, before gtest constructs the first fixture and with it the first
    // document.
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    // gtest makes a new fixture for each test, so the items and font numbers of one test do not
    // reach the next. The expected "Font 1" below relies on this.
    CSketchDoc doc;
};

TEST_F(FontElemTest, LookUpsByNameTrashAndStyle)
{
    CFontElem* body = NewFontItemForTest(doc, u"body", 7);
    CFontElem* trashed = NewFontItemForTest(doc, u"Old", 8);
    // The item stays in the document; only its parent folder changes, and that alone decides which
    // of the two name look-ups can find it.
    trashed->SetParentIDDirect(kTrashFolderID);
    // Names are compared without regard to case. For this look-up the trailing star is optional:
    // "Body*" and "BODY" both find "body".
    EXPECT_EQ(CFontElem::FindFontElem(&doc, u"Body*"), body);
    EXPECT_EQ(CFontElem::FindFontElem(&doc, u"BODY"), body);
    EXPECT_EQ(CFontElem::FindFontElem(&doc, u"Old*"), nullptr);
    EXPECT_EQ(CFontElem::FindTrashedFontElem(&doc, u"old*"), trashed);
    // The trash look-up, unlike the one above, does need the star: "old*" finds the item and plain
    // "Old" gives null.
    EXPECT_EQ(CFontElem::FindTrashedFontElem(&doc, u"Old"), nullptr);
    EXPECT_EQ(CFontElem::FindFontElem(nullptr, u"body"), nullptr);

    // The style look-up passes over new-format items and the trash; a
    // style without an item gets a new one, "Font n" at the top level.
    CTextStyle style;
    style.fontKey = 7;
    EXPECT_EQ(CFontElem::FindFontElemForStyle(&doc, &style), body);
    // The item keeps key 7, but with this flag it no longer counts as a match, so the call that
    // just returned it now has to make an item.
    body->SetDefineFont4Symbol(true);
    CFontElem* first = CFontElem::FindFontElemForStyle(&doc, &style);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, body);
    EXPECT_EQ(first->GetName(), CString(u"Font 1"));
    EXPECT_EQ(first->GetTextStyle()->fontKey, 7u);
    EXPECT_FALSE(first->IsDefineFont4Symbol());
    EXPECT_EQ(CFontElem::FindFontElemForStyle(&doc, &style), first) << "found again, not made twice";
    // The document's library lists the new item as a font, by its name.
    CLibraryController* library = doc.GetLibraryController();
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(library->ItemExists(CString(u"Font 1")));
    CString kind;
    library->GetItemType(CString(u"Font 1"), kind);
    EXPECT_EQ(kind, CString(u"font"));
    EXPECT_TRUE(CFontElem::AnyDF4(&doc));
    // After this, body and first both carry key 7 and neither is flagged, which turns the
    // MatchesFontElem check further down into one of order.
    CFontElem::ClearDF4(&doc);
    EXPECT_FALSE(CFontElem::AnyDF4(&doc));
    // Key 8 belongs only to the item in the trash, so a second item is made, and its name goes on
    // from "Font 1".
    style.fontKey = 8;
    CFontElem* second = CFontElem::FindFontElemForStyle(&doc, &style);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, trashed);
    EXPECT_EQ(second->GetName(), CString(u"Font 2"));
    // A font that is not installed: by its missing name.
    CFontElem* missing = NewFontItemForTest(doc, u"Gone", 0);
    CTextStyle gone;
    gone.missingFontName = u"Lost Font";
    // Replaces the style the helper set, so the item can be matched by the name of its missing
    // font.
    missing->SetTextStyle(gone);
    EXPECT_EQ(CFontElem::FindFontElemForStyle(&doc, &gone), missing);
    EXPECT_EQ(CFontElem::MatchesFontElem(&doc, 7), first) << "the newest item of the key comes first";

    // The library lists the items outside the trash.
    std::vector<CLibraryItem*> listed;
    // The 8 is the value GetWantType gives for a font item. The list runs from the newest item to
    // the oldest: missing, second, first, body, with the trashed one left out.
    doc.BuildLibraryItemList(listed, 8);
    EXPECT_EQ(listed, (std::vector<CLibraryItem*>{missing, second, first, body}));
    trashed->Destroy();
    EXPECT_EQ(CFontElem::FindTrashedFontElem(&doc, u"Old*"), nullptr);
}

TEST_F(FontElemTest, EmbeddedCharactersAreFilteredAndMerged)
{
    struct Case {
        std::u16string source;
        std::u16string filtered;
    };
    // A character is kept where it first appears; repeats, tabs and line ends go, so "aab\tc\r\n"
    // gives "abc". A surrogate pair counts as one character. A high surrogate at the end without
    // its partner is dropped, while a lone low surrogate is kept once.
    for (const Case& c : {Case{u"aab\tc\r\n", u"abc"}, Case{u"\xD83D\xDE00x\xD83D\xDE00", u"\xD83D\xDE00x"},
                          Case{u"ab\xD83D", u"ab"}, Case{u"\xDE00\xDE00z", u"\xDE00z"}}) {
        SCOPED_TRACE(c.filtered.size());
        // Starts with text in it to show that the result replaces the target and is not appended.
        CString target = u"old";
        CFontElem::FilterEmbeddedCharacters(CString(c.source), target);
        EXPECT_EQ(target.Str(), c.filtered);
    }

    // Ranges are merged; only the characters of the last item with some stay.
    CFontElem* first = NewFontItemForTest(doc, u"A", 7);
    CFontElem* second = NewFontItemForTest(doc, u"B", 7);
    CFontElem* other = NewFontItemForTest(doc, u"C", 9);
    first->ApplyEmbeddedInfoToFontSymbol(u"1|2", u"xy");
    second->ApplyEmbeddedInfoToFontSymbol(u"2|3", u"");
    // A second call adds to the ranges already there, 2|3 and then 4, and the doubled z is stored
    // once.
    second->ApplyEmbeddedInfoToFontSymbol(u"4", u"zz");
    other->ApplyEmbeddedInfoToFontSymbol(u"9", u"q");
    EXPECT_EQ(second->GetEmbedRanges(), CString(u"2|3|4"));
    EXPECT_EQ(second->GetIncludedCharacters(), CString(u"z"));
    CString ranges, characters;
    // Items are visited newest first: second gives 2|3|4 and z, then first adds only 1, as 2 is
    // already in, and its xy takes the place of z. The item with key 9 adds nothing.
    EXPECT_FALSE(CFontElem::MergeFontElemRangesForFont(&doc, 7, false, ranges, characters));
    EXPECT_EQ(ranges, CString(u"2|3|4|1"));  // newest item first
    EXPECT_EQ(characters, CString(u"xy"));
    // Emptied so that text left by the call above cannot pass for a result. With true as the third
    // argument, neither item of key 7 adds a range.
    ranges = characters = CString();
    CFontElem::MergeFontElemRangesForFont(&doc, 7, true, ranges, characters);
    EXPECT_TRUE(ranges.IsEmpty());
}

TEST_F(FontElemTest, IdsNamesAndTheLibraryAnswers)
{
    CFontElem loose;
    loose.CreateQuietly(nullptr);
    EXPECT_EQ(loose.GetFontID(), 1);
    // Uses up numbers 1 to 6, so the item created next takes 7 and the document moves on to 8. The
    // loose item above has no document and gets 1 without touching this count.
    for (int i = 0; i < 6; ++i)
        doc.TakeNextFontNumber();
    CFontElem* item = NewFontItemForTest(doc, u"Font 1");
    EXPECT_EQ(item->GetFontID(), 7);
    EXPECT_EQ(doc.GetNextFontNumber(), 8);
    EXPECT_EQ(doc.GetFirstFont(), item);

    const TLibraryItemID before = item->GetID();
    item->SetLabel(u"Font 1", true);
    EXPECT_TRUE(item->GetID() == before) << "the same name changes nothing";
    item->SetLibraryItemName(u"Headline");
    EXPECT_EQ(item->GetName(), CString(u"Headline"));
    EXPECT_EQ(CFontElem::FindFontElem(&doc, u"Headline*"), item);

    CString name = u"a,b,c";
    item->SanitizeItemName(name);
    EXPECT_EQ(name, CString(u"a-b-c"));
    CString kind;
    item->GetKindForLibrary(kind, true);
    EXPECT_EQ(kind, CString(u"Font"));
    EXPECT_EQ(item->GetBitmapIndexForLibrary(), 10);
    EXPECT_EQ(item->GetWantType(), 8);
    EXPECT_TRUE(item->IsLibraryFont());
    EXPECT_TRUE(item->IsFontElem());
    CString usage;
    item->GetUsageStringForLibrary(usage);
    EXPECT_EQ(usage, CString(u"0"));
    EXPECT_TRUE(item->IsValid());
    item->SetIncludeVariants(true);
    item->SetDefineFont4Symbol(true);
    // The two switches are separate bits of one word, so both together make 3.
    EXPECT_EQ(item->GetFlags(), 3u);
}

TEST_F(FontElemTest, UndoRestoresPathAndStyleAndMissingFontsAreScanned)
{
    CFontElem* item = NewFontItemForTest(doc, u"Body", 7);
    item->SetFullPathName(u"Fonts/Body", false);
    {
        CUndoTransaction step(nullptr);
        CUndoTransaction::theUndo = &step;
        // A new number marks a new transaction. SaveUndo records an item once per transaction, so
        // the second call below must add nothing.
        ++CUndoTransaction::theUndoId;
        item->SaveUndo();
        item->SaveUndo();  // once per transaction
        // Taken down before the changes, so the setters cannot add to this step through it and no
        // pointer to the local step outlives the block.
        CUndoTransaction::theUndo = nullptr;
        int recorded = 0;
        // Other kinds of undo item may share the list, so only the font ones are counted.
        for (CUndoItem* u = step.m_items; u; u = u->m_next)
            recorded += dynamic_cast<CFontElemUndoItem*>(u) != nullptr;
        EXPECT_EQ(recorded, 1);
        CTextStyle changed;
        changed.fontKey = 9;
        changed.bold = 1;
        item->SetTextStyle(changed);
        item->SetFullPathName(u"Other/Body", false);
        step.Apply();
    }
    EXPECT_EQ(item->GetTextStyle()->fontKey, 7u);
    EXPECT_EQ(item->GetTextStyle()->bold, 0);
    EXPECT_EQ(item->GetFullPathName(), CString(u"Fonts/Body"));

    // An item whose font is not installed: the document uses missing fonts.
    CFontElem* gone = NewFontItemForTest(doc, u"Gone", 0);
    CTextStyle missing;
    missing.missingFontName = u"Vanished Sans";
    gone->SetTextStyle(missing);
    // Cleared first so that the check below can only be met by the scan.
    doc.SetHasMissingFonts(false);
    CFontElem::ScanFontSymbols(&doc);
    EXPECT_TRUE(doc.HasMissingFonts());
}

// What an item embeds comes back with Undo: its included characters, its
// ranges and its two flags, each changed alone and all together.
TEST_F(FontElemTest, UndoRestoresTheEmbeddedCharactersRangesAndFlags)
{
    struct Case {
        const char* what;
        std::function<void(CFontElem&)> change;
    };
    const Case cases[] = {
        {"characters", [](CFontElem& f) { f.SetIncludedCharacters(u"xyz"); }},
        {"no characters", [](CFontElem& f) { f.SetIncludedCharacters(u""); }},
        {"ranges", [](CFontElem& f) { f.SetEmbedRanges(u"3|5"); }},
        {"variants", [](CFontElem& f) { f.SetIncludeVariants(false); }},
        {"compact font", [](CFontElem& f) { f.SetDefineFont4Symbol(true); }},
        {"all", [](CFontElem& f) {
             f.SetIncludedCharacters(u"q");
             f.SetEmbedRanges(u"");
             f.SetIncludeVariants(false);
             f.SetDefineFont4Symbol(true);
         }},
    };
    // Each pass makes its own item with the same starting values: characters "ab", range "1" and
    // variants on. The change runs after SaveUndo, so Apply has to bring back exactly these.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFontElem* item = NewFontItemForTest(doc, u"Body", 7);
        item->SetIncludedCharacters(u"ab");
        item->SetEmbedRanges(u"1");
        item->SetIncludeVariants(true);
        {
            CUndoTransaction step(nullptr);
            CUndoTransaction::theUndo = &step;
            ++CUndoTransaction::theUndoId;
            item->SaveUndo();
            CUndoTransaction::theUndo = nullptr;
            c.change(*item);
            step.Apply();
        }
        EXPECT_EQ(item->GetIncludedCharacters(), CString(u"ab"));
        EXPECT_EQ(item->GetEmbedRanges(), CString(u"1"));
        // Tests both directions: variants, switched off by a change, must come back on, and the
        // compact font bit, switched on by a change, must go off again.
        EXPECT_EQ(item->GetFlags(), uint32_t(CFontElem::kIncludeVariants));
    }
}

} // namespace

// The binary record: the schema and name form of each target version, the
// flags word written as 0, the next font id raised past the item's, script
// exports embedding every range, and a schema from a later program refused.
TEST_F(FontElemTest, RecordFollowsTheTargetVersion) {
    struct Case {
        int version;
        uint8_t schema;
        bool utf16;
    };
    for (const Case& c : {Case{6, 1, false}, Case{9, 2, true}, Case{10, 3, true}}) {
        SCOPED_TRACE(c.version);
        CFontElem item;
        item.SetLabel(u"Body", false);
        item.SetFontID(9);
        item.SetIncludeVariants(true);
        item.SetDefineFont4Symbol(true);
        const recordtest::Bytes bytes =
            recordtest::Store(c.version, [&](CArchive& ar) { item.Serialize(ar); }, &doc);
        // Guards the fixed indexes below and the subtraction that finds the last four bytes.
        ASSERT_GT(bytes.size(), 8u);
        EXPECT_EQ(bytes[0], c.schema);
        // The class library marks a UTF-16 text with FF FE FF.
        EXPECT_EQ(bytes[1] == 0xFF && bytes[2] == 0xFE, c.utf16);
        if (c.schema == 3) {
            EXPECT_EQ(recordtest::AsHex(recordtest::Tail(bytes, bytes.size() - 4)), "00 00 00 00");
        }
        // A separate document whose count is still low, so reading an item with id 9 has to raise
        // the next number to 10; otherwise a later item could be given 9 again.
        CSketchDoc reader;
        auto* back = new CFontElem;
        back->CreateQuietly(&reader);
        EXPECT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { back->Serialize(ar); }, &reader), 0);
        EXPECT_EQ(back->GetName(), CString(u"Body"));
        EXPECT_EQ(back->GetFontID(), 9);
        EXPECT_EQ(reader.GetNextFontNumber(), 10);
        // The writer had both flags set, yet the item read back has none, whichever version was
        // written.
        EXPECT_EQ(back->GetFlags(), 0u);
        EXPECT_TRUE(back->IsValid());
    }

    CFontElem exported;
    // These ranges do not survive the export: "1|2" is set here and "9999" is read back.
    exported.SetEmbedRanges(u"1|2");
    exported.GetLinkageProps()->SetLinkageType(CLinkageProps::kExported);
    exported.GetLinkageProps()->SetExportType(CLinkageProps::kExportForAS);
    recordtest::Bytes bytes = recordtest::Store(10, [&](CArchive& ar) { exported.Serialize(ar); }, &doc);
    CFontElem all;
    EXPECT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { all.Serialize(ar); }, &doc), 0);
    EXPECT_EQ(all.GetEmbedRanges(), CString(u"9999"));

    // The first byte is the schema. 4 is one above the highest written here, so Load answers 3
    // instead of 0 and the item is left invalid.
    bytes[0] = 4;
    CFontElem later;
    EXPECT_EQ(recordtest::Load(bytes, [&](CArchive& ar) { later.Serialize(ar); }, &doc), 3);
    EXPECT_FALSE(later.IsValid());
}

// Sizes read from the folder form are whole twips, rounded down.
TEST_F(FontElemTest, FolderFormSizesBecomeWholeTwips) {
    // A point is 20 twips: 12.5 gives 250, and 12.49 gives 249.8, which is cut to 249. A negative
    // size becomes 0 instead of -60.
    for (const auto& [points, twips] : {std::pair{12.5, 250}, std::pair{12.49, 249}, std::pair{-3.0, 0}}) {
        SCOPED_TRACE(points);
        CFontElem item;
        item.CreateQuietly(&doc);
        wadr::CXKSDOMItem record;
        EXPECT_TRUE(item.ReadXKS(record, "NoSuchFontAnywhere", true, false, false, wadr::CKSReal(points), 4, 0,
                                 true, false, nullptr, "1|3", -1));
        EXPECT_EQ(item.GetTextStyle()->size, twips);
        EXPECT_EQ(item.GetEmbedRanges(), CString(u"1|3"));
        EXPECT_EQ(item.GetFlags(), uint32_t(CFontElem::kIncludeVariants));
        EXPECT_TRUE(doc.HasMissingFonts());
        // The item is a local created in doc, which outlives it, so it is detached before it goes
        // out of scope.
        item.Orphan();
    }
}
