// The cell texts and the in-place edits of library items: rename outcomes
// (case-only change, taken and unusable names, slashes, fonts, a rolled-back
// rename) and the AS Linkage texts and their parsing.
#include "Library/panel/LibraryItemModel.h"
#include "Library/tests/LibraryTestSupport.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocVersions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "History/Undo.h"
#include "Utility/MasterHandlers.h"
#include "AppFramework/SketchDocModel.h"

namespace tarvel {
namespace {

// Every box shown, answered with `answer`.
class ModelTestAlerts : public kestoprocore::alerts::AlertHandler {
public:
    // Installing a handler gives back the one it replaces, and the destructor puts that one back.
    // Instances may nest as long as they are destroyed in reverse order: RenameOutcomes puts one
    // per case on top of the fixture's own.
    ModelTestAlerts() { m_previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~ModelTestAlerts() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    std::vector<std::u16string> shown;

protected:
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        shown.push_back(text);
        return alertstyle::kAnswerOk;
    }

private:
    AlertHandler* m_previous = nullptr;
};

class ModelFontItem : public TestItem {
public:
    using TestItem::TestItem;
    // This answer is what sends a rename through the font question.
    bool IsLibraryFont() const override { return true; }
};

class ModelThrowingItem : public TestItem {
public:
    using TestItem::TestItem;
    // The first rename fails half-way; the rollback's own rename goes through.
    void SetLibraryItemName(const CString& name) override
    {
        // The flag is cleared before the throw. If it stayed set, the rename that restores the old
        // name would throw as well.
        if (m_failNext) {
            m_failNext = false;
            // The name is changed before the throw, so catching the exception is not enough:
            // without a rollback the item would stay "half".
            m_name = u"half";
            throw std::runtime_error("refused");
        }
        TestItem::SetLibraryItemName(name);
    }
    bool m_failNext = true;
};

std::string ModelNameOf(const CLibraryItem* item)
{
    CString name;
    item->GetNameForLibrary(name);
    return Utf8(name);
}

// Null when there is no current undo step, so callers assert on the pointer before they read the
// edit type.
const TransactionDescriptor* ModelLastStep(const LibraryDoc& lib)
{
    CUndoTransaction* undo = HistoryOf(lib.doc).GetCurrentUndo();
    return undo ? &undo->GetDescriptor() : nullptr;
}

class LibraryItemModelTest : public ::testing::Test {
protected:
    // Declared before `alerts` and so destroyed after it: the alert handler is uninstalled while
    // the document still exists.
    LibraryDoc lib;
    ModelTestAlerts alerts;
};

TEST_F(LibraryItemModelTest, RenameOutcomes)
{
    struct Case {
        const char* name;
        const char* newName;
        // 0 means renamed, 1 means the item keeps its old name. The font test below also meets 2.
        int result;
        const char* stored;
        bool step;
        const char16_t* message;  // a part of the message shown, or none
    };
    // A change of case alone is a real rename with its own step, while the identical name and the
    // empty one answer 1 without a box. Either slash is turned into a dash, so "a/b" is stored as
    // "a-b" rather than refused.
    const Case cases[] = {
        {"Ball", "ball", 0, "ball", true, nullptr},
        {"Ball", "Taken", 1, "Ball", false, u"The name \"Taken\" is already taken. Please use a different name."},
        {"Ball", "a/b", 0, "a-b", true, nullptr},
        {"Ball", "a\\b", 0, "a-b", true, nullptr},
        {"Ball", "Ball", 1, "Ball", false, nullptr},
        {"Ball", "", 1, "Ball", false, nullptr},
        {"Ball", "..", 1, "Ball", false, u"cannot be used"},
        {"Ball", "tab\there", 1, "Ball", false, u"cannot be used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newName);
        // Each case gets its own document and its own alert handler, so names, steps and boxes of
        // one row can't leak into the next.
        LibraryDoc doc;
        ModelTestAlerts boxes;
        TestItem* item = doc.AddItem(c.name);
        doc.AddItem("Taken");
        const int before = doc.UndoCount();
        EXPECT_EQ(LibraryItemModel::SetLibraryItemName(&doc.doc, item, CString(c.newName)), c.result);
        EXPECT_EQ(ModelNameOf(item), c.stored);
        EXPECT_EQ(doc.UndoCount(), before + (c.step ? 1 : 0));
        if (c.step) {
            ASSERT_NE(ModelLastStep(doc), nullptr);
            EXPECT_EQ(ModelLastStep(doc)->GetEditType(), 240);
        }
        if (c.message) {
            // The size has to be asserted before the first box is read. The text is searched for a
            // part, so a row needs to hold just the telling words.
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_NE(boxes.shown[0].find(c.message), std::u16string::npos);
        } else {
            EXPECT_TRUE(boxes.shown.empty());
        }
    }
}

TEST_F(LibraryItemModelTest, RenameUndoRedoAndLongNames)
{
    TestItem* item = lib.AddItem("Ball");
    ASSERT_EQ(LibraryItemModel::SetLibraryItemName(&lib.doc, item, CString("Ball2")), 0);
    lib.Undo();
    EXPECT_EQ(ModelNameOf(item), "Ball");
    lib.Redo();
    EXPECT_EQ(ModelNameOf(item), "Ball2");
    // 255 bytes pass, 256 do not (a two-byte letter counts twice).
    EXPECT_EQ(LibraryItemModel::SetLibraryItemName(&lib.doc, item, CString(std::string(255, 'a').c_str())), 0);
    // 254 one-byte letters and one two-byte letter make 256 bytes but 255 characters, as many
    // characters as the name that passed. The limit is therefore measured in UTF-8 bytes.
    std::string tooLong = std::string(254, 'b') + "\xc3\xa9";
    EXPECT_EQ(LibraryItemModel::SetLibraryItemName(&lib.doc, item, CString(tooLong.c_str())), 1);
    EXPECT_EQ(ModelNameOf(item), std::string(255, 'a'));
}

TEST_F(LibraryItemModelTest, FontRenameAsksFirst)
{
    // A subclass is built by hand: `owned` holds it, then it gets its document and is made known
    // to the controller.
    auto* font = new ModelFontItem(CString("Font 1"));
    lib.owned.emplace_back(font);
    font->SetDocument(ModelOf(&lib.doc));
    lib.controller.Add(font);
    TestItem* other = lib.AddItem("Other");
    // An ordinary rename leaves one step in the history, so the counts below can tell a kept
    // history (1) from an emptied one (0).
    ASSERT_EQ(LibraryItemModel::SetLibraryItemName(&lib.doc, other, CString("Other2")), 0);
    ASSERT_EQ(lib.UndoCount(), 1);

    int asked = 0;
    // The question is shared beyond this test and the lambda refers to the local `asked`, so the
    // earlier question is kept and put back at the end.
    auto old = LibraryItemModel::SetFontRenameQuestion([&asked](CLibraryItem*) {
        ++asked;
        return 1;
    });
    // Answer 1 gives up the rename. The result is 2, distinct from the 1 of a refused name, and
    // both name and history stay as they were.
    EXPECT_EQ(LibraryItemModel::SetLibraryItemName(&lib.doc, font, CString("Font 2")), 2);
    EXPECT_EQ(ModelNameOf(font), "Font 1");
    EXPECT_EQ(lib.UndoCount(), 1);
    // What this call returns is the first lambda, so it is dropped; `old` must go on holding the
    // question from before the test.
    LibraryItemModel::SetFontRenameQuestion([&asked](CLibraryItem*) {
        ++asked;
        return 2;
    });
    EXPECT_EQ(LibraryItemModel::SetLibraryItemName(&lib.doc, font, CString("Font 2")), 0);
    EXPECT_EQ(ModelNameOf(font), "Font 2");
    // Answer 2 goes ahead with the rename and empties the history: the earlier "Other2" step is
    // gone and the font rename adds none.
    EXPECT_EQ(lib.UndoCount(), 0);
    EXPECT_EQ(asked, 2);
    LibraryItemModel::SetFontRenameQuestion(old);
}

TEST_F(LibraryItemModelTest, RolledBackRenameAnswersNotRenamed)
{
    auto* item = new ModelThrowingItem(CString("Ball"));
    lib.owned.emplace_back(item);
    item->SetDocument(ModelOf(&lib.doc));
    lib.controller.Add(item);
    // The exception does not reach the caller. The result is the same 1 as for a refused name, and
    // no step is left behind.
    EXPECT_EQ(LibraryItemModel::SetLibraryItemName(&lib.doc, item, CString("Ball2")), 1);
    EXPECT_EQ(ModelNameOf(item), "Ball");
    EXPECT_EQ(lib.UndoCount(), 0);
}

TEST_F(LibraryItemModelTest, LinkageTextsAndEdits)
{
    // The cached version decides which field a linkage text goes to: the class name here, the
    // identifier at the end of the test.
    VersionsOf(lib.doc).SetASVersionCache(3);
    TestItem* item = lib.AddItem("Ball");
    CLinkageProps* linkage = item->GetLinkageProps();
    linkage->SetLinkageType(CLinkageProps::kImported);
    linkage->SetClassname(CString("Ball"));
    CString text;
    LibraryItemModel::GetLinkageForLibraryItem(item, text);
    EXPECT_EQ(Utf8(text), "Import: Ball");

    struct Case {
        const char* typed;
        int type;
        int flags;  // -1: not checked
        const char* className;
    };
    // The prefix is found in any case and blanks around the name are dropped, so "  IMPORT:
    // Spaced " stores "Spaced". Empty text removes the linkage and still counts as a successful
    // edit. The rows edit the same item in turn, each starting from the linkage the row before
    // left.
    const Case cases[] = {
        {"import:Other", CLinkageProps::kImported, -1, "Other"},
        {"  IMPORT:  Spaced ", CLinkageProps::kImported, -1, "Spaced"},
        {"", CLinkageProps::kNoLinkage, -1, ""},
        {"Cls", CLinkageProps::kExported, 5, "Cls"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int before = lib.UndoCount();
        EXPECT_TRUE(LibraryItemModel::SetLinkageForLibraryItem(item, CString(c.typed)));
        EXPECT_EQ(linkage->GetLinkageType(), c.type);
        if (c.flags >= 0) {
            EXPECT_EQ(linkage->GetExportType(), c.flags);
        }
        EXPECT_EQ(Utf8(linkage->StoredClassname()), c.className);
        EXPECT_EQ(lib.UndoCount(), before + 1);
        // One "Linkage Properties" step; its repeatable form (215 to 218)
        // follows the linkage written.
        ASSERT_NE(ModelLastStep(lib), nullptr);
        EXPECT_GE(ModelLastStep(lib)->GetEditType(), 215);
        EXPECT_LE(ModelLastStep(lib)->GetEditType(), 218);
    }
    // Before ActionScript 3 the identifier is the linkage name.
    VersionsOf(lib.doc).SetASVersionCache(2);
    EXPECT_TRUE(LibraryItemModel::SetLinkageForLibraryItem(item, CString("ident")));
    EXPECT_EQ(Utf8(linkage->StoredIdentifier()), "ident");
    LibraryItemModel::GetLinkageForLibraryItem(item, text);
    EXPECT_EQ(Utf8(text), "ident");
}

TEST_F(LibraryItemModelTest, FolderDateAndUseCountTexts)
{
    CLibraryFolder* folder = lib.AddFolder("Folder");
    TestItem* item = lib.AddItem("Ball");
    // Starts filled, so the first check shows that the getter empties the text for a folder and
    // doesn't merely leave it alone.
    CString text(u"x");
    LibraryItemModel::GetUseCountForLibraryItem(folder, text);
    EXPECT_TRUE(text.IsEmpty());
    LibraryItemModel::GetModDateForLibraryItem(folder, text);
    EXPECT_TRUE(text.IsEmpty());
    LibraryItemModel::GetUseCountForLibraryItem(item, text);
    EXPECT_EQ(Utf8(text), "0");

    // The earliest valid date itself counts as no date and is shown as a dash.
    item->m_modified = CLibraryItem::s_EarliestValidModDate;
    LibraryItemModel::GetModDateForLibraryItem(item, text);
    EXPECT_EQ(Utf8(text), "-");
    item->m_modified = CTime(2026, 3, 4, 13, 7, 42);
    LibraryItemModel::GetModDateForLibraryItem(item, text);
    // The date part depends on the locale, so it is formed with the same format call. The time is
    // 24-hour with two-digit minutes and no seconds: 13:07:42 gives "13:07".
    EXPECT_EQ(Utf8(text), Utf8(item->m_modified.Format(u"%x")) + " 13:07");
}

TEST(LibraryItemModelParse, ImportPrefixAnywhereIsCut)
{
    // Everything up to and including the prefix goes, then the blanks: "x import: Y " becomes "Y".
    CString text(u"x import: Y ");
    EXPECT_TRUE(LibraryItemModel::ParseLinkageType(text, "$$$/IDS_LIB_ITEM_IMPORTED=Import"));
    EXPECT_EQ(Utf8(text), "Y");
    // The word without a colon after it is no prefix, so the text comes back unchanged.
    CString plain(u"Importer");
    EXPECT_FALSE(LibraryItemModel::ParseLinkageType(plain, "$$$/IDS_LIB_ITEM_IMPORTED=Import"));
    EXPECT_EQ(Utf8(plain), "Importer");
}

} // namespace
} // namespace tarvel
