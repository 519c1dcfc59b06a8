// The font embedding model over a document's font items (ids repaired,
// names proposed and checked, records applied as one step), the tree of
// fonts by family, the range rows' glyph counts and the glyph estimate,
// and the dialog run headless on the "FontEmbedding" layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "AppFramework/DocumentBase.h"
#include "AppFramework/DocumentServices.h"
#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocLibrary.h"
#include "AppFramework/SketchDocPages.h"
#include "Dialogs/FontEmbeddingIlskDialog.h"
#include "Dialogs/FontEmbeddingModel.h"
#include "Dialogs/FontEmbeddingRanges.h"
#include "Dialogs/FontEmbeddingTree.h"
#include "Dialogs/ItemTree.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Dialogs/tests/LayoutRuns.h"
#include "FontManagement/FontManager.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "History/Undo.h"
#include "Library/LibraryController.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/SketchDocPlayers.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "ObjectStore/TextStyle.h"
#include "SWFExport/EmbedRanges.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"
#include "revozodod/UTF.h"
#include "Library/LinkageProps.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/PictureControls.h"
#include "Preferences/KestoHelp.h"
#include "Dialogs/CreateClassDialog.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "ui/UI_TarvelControls_Kesto/tests/ControlsTestSupport.h"
#include "nubraui/ui/SubView.h"
#include "nubraui/ui/Theme.h"
#include "ui/UI_TarvelControls_Kesto/KestoListBox.h"

namespace {

using tarvel::dialogs::FontEmbeddingIlskDialog;
using tarvel::dialogs::FontEmbeddingTree;
using tarvel::dialogs::FontEmbeddingTreeNode;
using tarvel::model::EmbeddedFont;
using tarvel::model::FontEmbeddingModel;

std::string U8(const CString& text) { return text.ToUtf8(); }

// Follows the undo chain from the newest step to the oldest through m_older and returns 0 when no
// step is filed. The fixture drops its own setup steps first, so the tests read the result as the
// number of steps the dialog or model filed.
int StepCount(const CSketchDoc& doc)
{
    int count = 0;
    for (CUndoTransaction* t = doc.GetCurrentUndo(); t; t = t->m_older)
        ++count;
    return count;
}

// A document with one scene, the symbol "Ball" at the top level, and font
// items added by the tests.
struct FontDocument {
    // The order of these members matters. The application is built before the document and
    // destroyed after it, and the scene, which is given the document's address, comes last so that
    // it goes before the document does.
    kestopro::App app;
    CSketchDoc doc;
    CDocumentPage scene{&doc};

    FontDocument()
    {
        app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
        doc.AddProfile(CString(u"Default"));
        PagesOf(doc).SetFirstPage(&scene);
        PagesOf(doc).SetCurrentPage(&scene);
        scene.SetContent(new CPicPage);
        // Script 3 and player 10 are the settings under which the class fields and the outline
        // radios can be enabled. A test of older targets writes these two values again after
        // building the fixture.
        doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);
        doc.WritePublishProfileInt(u"Vector", u"Version", 10);
        auto* ball = new CDocumentPage(&doc);
        ball->Create(&doc, true);
        ball->SetLabel(u"Ball");
        ball->SetSymbolType(CDocumentPage::kMovieClip);
        doc.AddSymbol(ball, nullptr, true);
        // Drops the undo steps the setup made, so that StepCount starts from 0.
        doc.FreeTransactions(0);
    }
    // Puts a font item into the library and returns it for the test to look at; nothing here
    // deletes it. A negative id leaves the id the item was created with, and a key of 0 stands for
    // an item without one of the fixture fonts. New items go to the front of the library's list,
    // so the order of the calls decides which of two equal ids is repaired.
    CFontElem* AddFont(const char16_t* name, int id, uint32_t key = 0, TLibraryItemID parent = kNoParentID)
    {
        auto* item = new CFontElem;
        item->Create(&doc, false);
        item->SetLabel(CString(name), false);
        item->SetParentID(parent);
        if (id >= 0)
            item->SetFontID(static_cast<uint16_t>(id));
        CTextStyle style;
        style.SetDefault(false);
        style.StyleSetFontKey(key);
        item->SetTextStyle(style);
        LibraryOf(doc).GetLibraryController()->Add(item);
        // Adding the item must not count as a step either, or the tests that expect exactly one
        // step after OK would find more.
        doc.FreeTransactions(0);
        return item;
    }
};

// The fixture fonts, and the menu id of DejaVu Sans among them.
class WithFonts : public ::testing::Test {
protected:
    // A skip or a failed ASSERT here keeps the test body from running, so the bodies can use
    // `sans` without checking it. The fonts are looked up by name and not by a fixed id, since the
    // menu id depends on what the font manager has loaded.
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        FontaroFontManagerBase* manager = FontaroFontManagerBase::GetInstance();
        sans = manager->GetFontMenuID(manager->LookupFont(CString(u"DejaVuSans")));
        ASSERT_NE(sans, 0u);
    }
    // Built with the fixture object, before SetUp runs, so the fonts are already managed when
    // SetUp looks one up. They stay until the test object is destroyed, after the dialogs of the
    // test body are gone.
    fonttest::ManagedFonts fonts;
    uint32_t sans = 0;
};

// ---- The model ---------------------------------------------------------------

TEST(FontEmbeddingModel, FontIdsAreRepairedAboveTheHighestAndTrashedItemsGetNoRecord)
{
    FontDocument d;
    // The list holds the newest first: "Second" comes before "First".
    CFontElem* first = d.AddFont(u"First", 4);
    CFontElem* second = d.AddFont(u"Second", 4);
    CFontElem* zero = d.AddFont(u"Zero", 0);
    // The id 9 is the highest of the four, but a trashed item does not count: the repaired ids go
    // on from 4, not from 9.
    CFontElem* trashed = d.AddFont(u"Trashed", 9, 0, kTrashFolderID);
    // Building the model is enough to repair the ids in the document's items; nothing is applied
    // below. The list reads Zero 0, Second 4, First 4. Second keeps 4, the highest id in use, then
    // Zero gets 5 and First gets 6, which leaves 7 as the next one.
    FontEmbeddingModel model(&d.doc);
    ASSERT_EQ(model.fonts.size(), 3u);
    std::vector<std::string> names;
    for (EmbeddedFont* font : model.fonts)
        names.push_back(U8(font->symbolName));
    EXPECT_EQ(names, (std::vector<std::string>{"Zero", "Second", "First"}));
    // In list order the unnumbered take the ids above the highest.
    EXPECT_EQ(second->GetFontID(), 4) << "the earlier of the list keeps the id";
    EXPECT_EQ(zero->GetFontID(), 5);
    EXPECT_EQ(first->GetFontID(), 6) << "the later lost it and takes a fresh one";
    EXPECT_EQ(trashed->GetFontID(), 9) << "trashed items are left alone";
    EXPECT_EQ(model.FindFont(6)->fontElem, first);
    EXPECT_EQ(model.nextFontID, 7);
    // The document's own counter has to pass the ids given out here, or the next font item made
    // outside the model could get one of them again.
    EXPECT_GT(d.doc.GetNextFontNumber(), 6);
    // A new record takes nextFontID as it stands and moves it on by one.
    EXPECT_EQ(model.AddNewFont(), 7);
    EXPECT_EQ(model.nextFontID, 8);
}

TEST(FontEmbeddingModel, NewFontNamesAndTheNameRules)
{
    FontDocument d;
    d.AddFont(u"Font 2", 1);
    d.AddFont(u"Arial Bold 12", 2);
    d.AddFont(u"123", 3);
    struct Case {
        const char16_t* shown;
        const char* named;
    };
    // The rows build on each other, because the names made by the earlier ones stay taken. When
    // the empty name comes, "Font 1" and "Font 3" were made here and "Font 2" is an item, so 4 is
    // the first free number. "123" is taken and has nothing left once its digits are off, so it
    // falls back to "Font" and gets 5.
    const Case cases[] = {
        {u"Font 3", "Font 3"},            // free: taken as it is
        {u"Font 2", "Font 1"},            // taken: digits and blanks off, the first free number
        {u"Arial Bold 12", "Arial Bold 1"},
        {u"", "Font 4"},                  // 1 and 3 are the records above now
        {u"123", "Font 5"},
    };
    FontEmbeddingModel model(&d.doc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        // pendingName works in both directions: it is the name wished for before the call and the
        // name actually given after it.
        model.pendingName = CString(c.shown);
        const int32_t id = model.AddNewFont();
        EXPECT_EQ(U8(model.FindFont(id)->symbolName), c.named);
        EXPECT_EQ(U8(model.pendingName), c.named) << "the name shown becomes the accepted one";
    }
    struct Name {
        const char16_t* name;
        bool free;
        const char* after;
    };
    // The last record is the "Font 5" just made. Marked as deleted it stays in the list, but its
    // name counts as free again.
    model.fonts.back()->deleted = true;
    // The check also rewrites the string it is given: both kinds of slash become hyphens, and the
    // changed name is then accepted. A refused name comes back as it was, so the caller can still
    // show it.
    const Name names[] = {
        {u"Ball", false, "Ball"},         // a symbol of the folder
        {u"Font 2", false, "Font 2"},     // another record
        {u"Font 5", true, "Font 5"},      // only a deleted record's
        {u"a/b", true, "a-b"},
        {u"a\\b", true, "a-b"},
        {u"", false, ""},
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.after);
        CString name(n.name);
        EXPECT_EQ(model.NewNameIsOK(name), n.free);
        EXPECT_EQ(U8(name), n.after);
    }
}

TEST(FontEmbeddingModel, OKAppliesChangedRecordsAsOneStepAndNothingWithoutAChange)
{
    FontDocument d;
    CFontElem* kept = d.AddFont(u"Kept", 1);
    CFontElem* gone = d.AddFont(u"Gone", 2);
    // Adding the items may have marked the document as changed. With the flag cleared, the two
    // checks of IsModified below speak about the apply alone.
    DocumentOf(d.doc).SetModifiedFlag(false);
    {
        FontEmbeddingModel unchanged(&d.doc);
        EXPECT_TRUE(unchanged.ValidateAndApply());
        EXPECT_EQ(StepCount(d.doc), 0);
        EXPECT_FALSE(d.doc.IsModified());
    }
    // Flags a script set stay through the step and its undo.
    kept->SetIncludeVariants(true);
    // A second model is built because the first one is gone with its block; it reads the items
    // again, now with the variants flag set on "Kept".
    FontEmbeddingModel model(&d.doc);
    model.FindFont(1)->embedRanges = CString(u"1|3");
    model.FindFont(1)->embeddedCharacters = CString(u"xy");
    model.FindFont(2)->deleted = true;
    // A new record is filled from what the model holds at that moment, here the name "Made" and
    // the range "4". That is why both are set before AddNewFont and why the item made at OK
    // carries "4".
    model.pendingName = CString(u"Made");
    model.embedRanges = CString(u"4");
    const int32_t id = model.AddNewFont();
    // A new record deleted before OK never reaches the document.
    model.pendingName = CString(u"Dropped");
    model.FindFont(model.AddNewFont())->deleted = true;
    ASSERT_TRUE(model.ValidateAndApply());
    // A change, a deletion and a new item together make one step, so that a single Undo can take
    // them back.
    EXPECT_EQ(StepCount(d.doc), 1);
    EXPECT_EQ(U8(d.doc.GetCurrentUndo()->GetDescriptor().GetUndoString()), "Modify Library Item");
    EXPECT_TRUE(d.doc.IsModified());
    EXPECT_EQ(U8(kept->GetEmbedRanges()), "1|3");
    EXPECT_EQ(U8(kept->GetIncludedCharacters()), "xy");
    // The record of a new font has no item until the apply makes one and stores it here.
    CFontElem* made = model.FindFont(id)->fontElem;
    ASSERT_TRUE(made);
    EXPECT_EQ(U8(made->GetName()), "Made");
    EXPECT_EQ(U8(made->GetEmbedRanges()), "4");
    EXPECT_FALSE(CFontElem::FindFontElem(&d.doc, CString(u"Dropped")));
    EXPECT_FALSE(CFontElem::FindFontElem(&d.doc, CString(u"Gone")));
    // Undo takes the whole step back.
    EXPECT_EQ(kept->GetFlags(), uint32_t(CFontElem::kIncludeVariants));
    // One Undo has to do three things: clear the ranges of "Kept", bring "Gone" back and remove
    // "Made". The flag set by the script was not part of the step, so it is still there
    // afterwards.
    d.doc.Undo();
    EXPECT_EQ(U8(kept->GetEmbedRanges()), "");
    EXPECT_EQ(kept->GetFlags(), uint32_t(CFontElem::kIncludeVariants));
    EXPECT_TRUE(CFontElem::FindFontElem(&d.doc, CString(u"Gone")));
    EXPECT_FALSE(CFontElem::FindFontElem(&d.doc, CString(u"Made")));
    (void)gone;
}

// A change the dialog applies tells the font manager that the document's
// fonts changed (the font menus and text previews follow); OK without a
// change tells nothing.
TEST(FontEmbeddingModel, AnAppliedChangeTellsThatTheFontsChanged)
{
    struct Heard : orrin::messaging::Listener<const ksadocmodel::messaging::FontsChangedMessage&> {
        int count = 0;
        void ListenToMessage(const ksadocmodel::messaging::FontsChangedMessage&) override { ++count; }
    } heard;
    // Listening starts before the document exists. The count of 0 after the unchanged OK therefore
    // also shows that building the document and adding the item send no such message.
    heard.ListenTo(ksadocmodel::messaging::GetFontsChangedMessageBroadcaster());
    FontDocument d;
    d.AddFont(u"Kept", 1);
    {
        FontEmbeddingModel unchanged(&d.doc);
        ASSERT_TRUE(unchanged.ValidateAndApply());
        EXPECT_EQ(heard.count, 0);
    }
    FontEmbeddingModel model(&d.doc);
    model.FindFont(1)->embedRanges = CString(u"1|3");
    ASSERT_TRUE(model.ValidateAndApply());
    // One message for the whole apply, filed with the step.
    EXPECT_EQ(heard.count, 1);
    // The broadcaster outlives this test, so the local listener is taken off before it goes out of
    // scope.
    heard.StopListeningTo(ksadocmodel::messaging::GetFontsChangedMessageBroadcaster());
}

// An apply that fails part way (the class library throws by value) rolls the
// whole step back and says so; the records stay as edited, and a new font
// stays new: the item the failed apply made went with the roll-back, so the
// next OK makes the font again instead of writing into the trashed item.
TEST(FontEmbeddingModel, AFailedApplyRollsBackAndTheNextOKMakesTheNewFontAgain)
{
    FontDocument d;
    CFontElem* kept = d.AddFont(u"Kept", 1);
    // The probe reads this flag by reference. While it is set, the apply of the new font throws;
    // clearing it later lets the same model go through without installing another probe.
    bool armed = true;
    EmbeddedFont::SetApplyProbe([&armed](const EmbeddedFont& font) {
        if (armed && U8(font.symbolName) == "Made")
            throw CMemoryException();
    });
    // The probe is static and refers to the local flag above. A guard removes it even when an
    // ASSERT leaves the test early, and because it is declared after the flag, it runs before the
    // flag is gone.
    struct Reset {
        ~Reset() { EmbeddedFont::SetApplyProbe({}); }
    } reset;
    FontEmbeddingModel model(&d.doc);
    model.FindFont(1)->embedRanges = CString(u"1|3");
    model.pendingName = CString(u"Made");
    const int32_t id = model.AddNewFont();
    {
        // Stands in as the application's alert handler for this block: it keeps the text and
        // answers OK at once, since nobody is there to close a box. Installing returns the handler
        // that was there before, and the destructor puts that one back.
        struct Recorded : kestoprocore::alerts::AlertHandler {
            Recorded() : previous(kestoprocore::alerts::InstallMasterAlertHandler(this)) {}
            ~Recorded() override { kestoprocore::alerts::InstallMasterAlertHandler(previous); }
            int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
            {
                texts.push_back(text);
                return alertstyle::kAnswerOk;
            }
            kestoprocore::alerts::AlertHandler* previous;
            std::vector<std::u16string> texts;
        } alerts;
        EXPECT_FALSE(model.ValidateAndApply());
        ASSERT_EQ(alerts.texts.size(), 1u);
        // A search from the end limited to position 0 finds the text just when the alert starts
        // with it, so whatever follows the first words may vary.
        EXPECT_EQ(alerts.texts[0].rfind(u"The font symbols could not be changed", 0), 0u)
            << revozodod::utility::UTF16to8(alerts.texts[0]);
    }
    EXPECT_EQ(StepCount(d.doc), 0) << "the roll-back files no step";
    EXPECT_EQ(U8(kept->GetEmbedRanges()), "") << "rolled back";
    EXPECT_FALSE(CFontElem::FindFontElem(&d.doc, CString(u"Made")));
    EXPECT_EQ(U8(model.FindFont(1)->embedRanges), "1|3") << "the record stays as edited";
    EXPECT_EQ(model.FindFont(id)->fontElem, nullptr) << "the new record stays new";
    // The same model is applied again with the probe quiet. Both edits are still in its records,
    // so the one step now holds the ranges of "Kept" as well as the new item.
    armed = false;
    ASSERT_TRUE(model.ValidateAndApply());
    EXPECT_EQ(StepCount(d.doc), 1);
    EXPECT_EQ(U8(kept->GetEmbedRanges()), "1|3");
    CFontElem* made = CFontElem::FindFontElem(&d.doc, CString(u"Made"));
    ASSERT_TRUE(made) << "made again, outside the trash";
    EXPECT_EQ(made, model.FindFont(id)->fontElem);
}

// While it lives the document's target answers `richText` when asked
// whether it shows rich text.
struct RichTextTarget {
    // The answer is static so that the function below can read it without capturing anything. Two
    // of these objects alive at once would share it, so the test makes one per round.
    static inline bool answer = false;
    // Taken before the constructor body replaces the procedures, so the destructor can put back
    // exactly what was there. Copying is ruled out below because a copy would put them back a
    // second time, at the wrong moment.
    documentservices::Procs saved = documentservices::GetProcs();
    explicit RichTextTarget(bool richText)
    {
        answer = richText;
        documentservices::Procs procs = saved;
        procs.isPlayerFeatureSupported = [](CSketchDoc*, const CString& name, bool fallback) {
            // One feature is answered here; for the others the caller's fallback is handed back,
            // as if the target said nothing about them.
            return name == CString(u"veldspar") ? answer : fallback;
        };
        documentservices::SetProcs(procs);
    }
    ~RichTextTarget() { documentservices::SetProcs(saved); }
    RichTextTarget(const RichTextTarget&) = delete;
    RichTextTarget& operator=(const RichTextTarget&) = delete;
};

// Rich text names a font item by its symbol name: when OK renames an
// existing item of a document that can show rich text, the live stage sets
// its rich text up again and draws every rich text container once more, so
// that they find the font under its new name. A new item, a change that
// keeps the name, and a document without rich text leave the rich text
// alone.
TEST(FontEmbeddingModel, RenamingAFontItemRedrawsTheRichTextOfADocumentThatShowsIt)
{
    struct Case {
        const char* name;
        bool richText;
        int asVersion;
        const char16_t* renamedTo;  // null: the name stays
        bool newItem;
        bool redrawn;
    };
    // The first row meets every condition for a redraw: an existing item, a new name, a target
    // with rich text, and script 3. Each of the others misses one or more of them, so a redraw
    // there would mean that a condition is not looked at.
    const Case cases[] = {
        {"an existing item renamed", true, 3, u"Headings", false, true},
        {"a new item", true, 3, nullptr, true, false},
        {"the name kept, the ranges changed", true, 3, nullptr, false, false},
        {"renamed where the target shows no rich text", false, 3, u"Headings", false, false},
        {"renamed in a script 2 document", true, 2, u"Headings", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In place before the document is built, and gone after it, so the document meets the same
        // target from its first question to its last.
        const RichTextTarget target(c.richText);
        // The player outlives the document, whose containers leave it.
        RecordingStagePlayer player;
        FontDocument d;
        d.doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", c.asVersion);
        // Makes sure the row really sets up what it claims: rich text can be used only if both the
        // target and the script version allow it.
        ASSERT_EQ(d.doc.CanUseVeldsparText(), c.richText && c.asVersion == 3);
        CFontElem* item = d.AddFont(u"Body", 1);
        const SRECT box{0, 1000, 0, 500};
        auto* text = new CPicVeldsparText(&box, CString(), false);
        // The stage needs a rich text container to draw again, or an empty list of redrawn objects
        // would prove nothing.
        d.scene.GetContent()->AddChild(text);
        PlayersOf(d.doc).SetStagePlayer(&player);
        RecordStage(PlayersOf(d.doc)).SetPlayer(&player);
        player.SetKeepAllRenderedCPicASObj(false);
        {
            FontEmbeddingModel model(&d.doc);
            if (c.newItem) {
                model.pendingName = CString(u"Titles");
                model.AddNewFont();
            } else if (c.renamedTo) {
                model.FindFont(1)->symbolName = CString(c.renamedTo);
            } else {
                model.FindFont(1)->embedRanges = CString(u"1");
            }
            ASSERT_TRUE(model.ValidateAndApply());
        }
        EXPECT_EQ(StepCount(d.doc), 1) << "each case changes the document";
        EXPECT_EQ(U8(item->GetName()), c.renamedTo ? U8(CString(c.renamedTo)) : std::string("Body"));
        // Two separate effects are counted: the rich text is set up once for the whole document,
        // and then the containers are drawn, here the single one added above.
        EXPECT_EQ(player.m_veldsparInitializations, c.redrawn ? 1 : 0);
        EXPECT_EQ(player.m_forceRendered,
                  c.redrawn ? std::vector<CPicASObj*>{text} : std::vector<CPicASObj*>{});
        // Takes the player away from the document while both still exist.
        PlayersOf(d.doc).SetStagePlayer(nullptr);
    }
}

class FontEmbeddingLookup : public WithFonts {};

TEST_F(FontEmbeddingLookup, BySymbolNameAndByFont)
{
    FontDocument d;
    d.AddFont(u"Titles", 1, sans);
    FontEmbeddingModel model(&d.doc);
    // The star at the end marks a symbol name, without it the text is a font's own name. "Title*"
    // finds nothing although "Titles" begins with it, so the symbol name has to match in full.
    // "DejaVuSans" finds the same record through its font key. No match and a null name both give
    // -1.
    const CString titles(u"Titles*");
    const CString title(u"Title*");
    const CString font(u"DejaVuSans");
    const CString unknown(u"Abcd123-ABC123");
    EXPECT_EQ(model.GetFontIDByPSName(&titles), 1);
    EXPECT_EQ(model.GetFontIDByPSName(&title), -1);
    EXPECT_EQ(model.GetFontIDByPSName(&font), 1);
    EXPECT_EQ(model.GetFontIDByPSName(&unknown), -1);
    EXPECT_EQ(model.GetFontIDByPSName(nullptr), -1);
}

// ---- The tree ----------------------------------------------------------------

struct TreeRows {
    // Builds small trees without a dialog or a model. The rows keep a plain pointer to the tree,
    // so this object has to outlive any row a test holds on to.
    std::shared_ptr<FontEmbeddingTree> tree = std::make_shared<FontEmbeddingTree>();
    // Adds a top-level row with one child for each pair, tells the tree that its rows changed, and
    // opens the new row so that the children can be selected. The pointer returned belongs to a
    // row the tree holds; it is good until that row is deleted.
    FontEmbeddingTreeNode* Family(const char16_t* name, std::vector<std::pair<const char16_t*, int>> fonts)
    {
        auto folder = std::make_shared<FontEmbeddingTreeNode>(name, tree.get());
        tree->AppendRow(folder);
        for (const auto& [symbol, id] : fonts) {
            auto row = std::make_shared<FontEmbeddingTreeNode>(symbol, u"Regular", tree.get());
            // The child gets the record's id, which is how the tree and the model find each other.
            // The folder row is given none, and the tree reports -1 while it is selected.
            row->fontID = id;
            folder->AppendChildRow(row);
        }
        tree->RowsChanged();
        tree->OpenRow(folder.get());
        return folder.get();
    }
};

TEST(FontEmbeddingTree, RowTextsLookupAndDeletionSelectANeighbour)
{
    // A font row shows its style first and then the symbol name in brackets. Changing the symbol
    // name builds the text anew and keeps the style.
    FontEmbeddingTreeNode bold(u"Font 1", u"Bold", nullptr);
    EXPECT_EQ(bold.displayName, u"Bold (Font 1)");
    bold.SetSymbolName(CString(u"Fonts/Font 2"));
    EXPECT_EQ(bold.displayName, u"Bold (Fonts/Font 2)");

    struct Case {
        const char* name;
        int selected;
        int expected;  // -1: nothing selected
        size_t families;
    };
    // The selection moves to the next font of the family, or to the one before if there is none.
    // When the family is left empty its row goes too: deleting font 4 falls back to 3, the last
    // font of the family above, and deleting font 5 goes on to 1, the first of the family below.
    // That is why one family remains in each row.
    const Case cases[] = {
        {"the middle of three", 2, 3, 1},
        {"the last of three", 3, 2, 1},
        {"the only font of the last family", 4, 3, 1},
        {"the only font of the first family", 5, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TreeRows rows;
        // The extra family is added before or after "Sans" depending on the row, because the
        // position of the emptied family decides which way the selection goes.
        if (c.selected == 5)
            rows.Family(u"A Family", {{u"Lone", 5}});
        rows.Family(u"Sans", {{u"One", 1}, {u"Two", 2}, {u"Three", 3}});
        if (c.selected == 4)
            rows.Family(u"Serif", {{u"Four", 4}});
        rows.tree->SelectRowByID(c.selected, false);
        ASSERT_EQ(rows.tree->GetSelectedRowID(), c.selected);
        rows.tree->DeleteSelectedNonFolderRow();
        EXPECT_EQ(rows.tree->GetSelectedRowID(), c.expected);
        EXPECT_EQ(rows.tree->GetTopLevelRows().size(), c.families);
    }
    TreeRows only;
    only.Family(u"Sans", {{u"One", 1}});
    only.tree->SelectRowByID(1, false);
    only.tree->DeleteSelectedNonFolderRow();
    // With nothing left to select, deleting the last font leaves no family row behind and no id
    // selected.
    EXPECT_TRUE(only.tree->GetTopLevelRows().empty());
    EXPECT_EQ(only.tree->GetSelectedRowID(), -1);

    TreeRows lookup;
    FontEmbeddingTreeNode* sans = lookup.Family(u"Sans", {{u"One", 1}});
    // A family named just like the text of a font row. The lookup must return this top-level row
    // although the font row with the same text comes earlier in the tree.
    FontEmbeddingTreeNode* regular = lookup.Family(u"Regular (One)", {});
    EXPECT_EQ(lookup.tree->FindFontRow(CString(u"Sans")), sans);
    EXPECT_EQ(lookup.tree->FindFontRow(CString(u"sans")), nullptr) << "exact text only";
    EXPECT_EQ(lookup.tree->FindFontRow(CString(u"Regular (One)")), regular) << "the top-level row, not the font row";
    TreeRows childOnly;
    childOnly.Family(u"Sans", {{u"One", 1}});
    // The same question without the misleading family: the text is read from the font row itself,
    // so the lookup has an exact match within reach and still has to answer null.
    const std::u16string fontRowText = childOnly.tree->GetTopLevelRows().front()->GetChildRows().front()
                                           ? static_cast<FontEmbeddingTreeNode*>(
                                                 childOnly.tree->GetTopLevelRows().front()->GetChildRows().front().get())
                                                 ->displayName
                                           : std::u16string();
    ASSERT_FALSE(fontRowText.empty());
    EXPECT_EQ(childOnly.tree->FindFontRow(CString(fontRowText)), nullptr) << "font rows are not searched";
    lookup.tree->SelectRow(sans, true, true);
    EXPECT_EQ(lookup.tree->GetSelectedRowID(), -1) << "a family row";
    // A family has no id of its own, but its first font can still be reached through it.
    EXPECT_EQ(lookup.tree->GetFirstChildRowOfSelectedFolderRow()->fontID, 1);
}

TEST(FontEmbeddingTree, SuppressedSelectionChangesReachNoController)
{
    struct Counting : tarvel::dialogs::FontEmbeddingTreeController {
        using FontEmbeddingTreeController::FontEmbeddingTreeController;
        int heard = 0;
        void SelectionChangedHandler() override { ++heard; }
    };
    TreeRows rows;
    rows.Family(u"Sans", {{u"One", 1}, {u"Two", 2}});
    Counting controller(rows.tree.get());
    rows.tree->InitTree(&controller);
    rows.tree->SelectRowByID(1, false);
    EXPECT_EQ(controller.heard, 1);
    // The flag silences the controller but does not stop the selection. The last check shows it:
    // font 1 is the previous row, so the silent move to font 2 was still recorded.
    rows.tree->suppressSelectionNotify = true;
    rows.tree->SelectRowByID(2, false);
    EXPECT_EQ(controller.heard, 1);
    rows.tree->suppressSelectionNotify = false;
    EXPECT_EQ(rows.tree->GetPreviouslySelectedNonFolderRow()->fontID, 1);
}

// The previous row is any row without children, a top-level one too, as
// long as it is still in the tree.
TEST(FontEmbeddingTree, ThePreviousRowIsAChildlessRowStillInTheTree)
{
    TreeRows rows;
    rows.Family(u"Sans", {{u"One", 1}, {u"Two", 2}});
    rows.tree->InitTree(nullptr);
    // A row placed at the top level with a style and an id, like a font row, but without a family
    // above it.
    auto loose = std::make_shared<FontEmbeddingTreeNode>(u"Loose", u"Regular", rows.tree.get());
    loose->fontID = 7;
    rows.tree->AppendRow(loose);
    rows.tree->RowsChanged();
    rows.tree->SelectRow(loose.get(), true, true);
    rows.tree->SelectRowByID(1, false);
    ASSERT_NE(rows.tree->GetPreviouslySelectedNonFolderRow(), nullptr);
    EXPECT_EQ(rows.tree->GetPreviouslySelectedNonFolderRow()->fontID, 7);
    // Going to 2 and back makes 2 the previous row, replacing the loose one.
    rows.tree->SelectRowByID(2, false);
    rows.tree->SelectRowByID(1, false);
    EXPECT_EQ(rows.tree->GetPreviouslySelectedNonFolderRow()->fontID, 2);
    // Font 1 is selected and gets deleted, and the selection moves to its neighbour. The previous
    // row would now be the deleted one, and the tree must answer null instead of a pointer to it.
    rows.tree->DeleteSelectedNonFolderRow();
    EXPECT_EQ(rows.tree->GetPreviouslySelectedNonFolderRow(), nullptr) << "the deleted row";
}

// One font at a time: a press with Shift or Command selects the row
// pressed alone, never a second one, and never takes the selected one away.
TEST(FontEmbeddingTree, APressWithShiftOrCommandSelectsOneRowOnly)
{
    TreeRows rows;
    // The tree needs a size before its rows can be laid out; the presses below are aimed by the
    // cell rectangles that come from this layout.
    rows.tree->SetFrame({0, 0, 220, 300});
    rows.tree->InitTree(nullptr);
    FontEmbeddingTreeNode* family = rows.Family(u"Sans", {{u"One", 1}, {u"Two", 2}});
    rows.tree->LayoutRows();
    // Presses and releases at the same point, the middle of the child's cell, so the tree sees a
    // plain click and no drag. The click count of 1 keeps it from being taken for a double click.
    const auto press = [&](int child, uint8_t modifiers) {
        const nubraui::controls::RectF cell = family->GetChildRows().at(child)->GetCellRect(0);
        const nubraui::ui::PointF at{cell.x + cell.width / 2, cell.y + cell.height / 2};
        using nubraui::ui::MouseEvent;
        rows.tree->UI_DoMouseEvent(rows.tree.get(), MouseEvent(MouseEvent::kPress, 1, 1, at, modifiers));
        rows.tree->UI_DoMouseEvent(rows.tree.get(), MouseEvent(MouseEvent::kRelease, 1, 1, at, modifiers));
    };
    press(0, 0);
    ASSERT_EQ(rows.tree->GetSelectedRowID(), 1);
    for (uint8_t modifiers : {uint8_t(nubraui::ui::kModShift), uint8_t(nubraui::ui::kModCommand)}) {
        SCOPED_TRACE(int(modifiers));
        press(1, modifiers);
        EXPECT_EQ(rows.tree->GetSelectedRows().size(), 1u);
        EXPECT_EQ(rows.tree->GetSelectedRowID(), 2);
        // In a list that allows several rows, a second press with Command would take the row out
        // of the selection. Here the row must stay, for the dialog would otherwise be left without
        // a font.
        press(1, modifiers);
        EXPECT_EQ(rows.tree->GetSelectedRowID(), 2) << "the selected font stays selected";
        // Back to the first font without a modifier, so that the next round starts from the same
        // selection.
        press(0, 0);
    }
}

// Scrolled, the tree keeps its header at the top of the visible part: it is
// drawn there, a press on it selects nothing, and a row partly under it is
// scrolled out from under it to be shown.
TEST(FontEmbeddingTree, TheHeaderStaysAtTheTopWhileTheRowsScrollUnderIt)
{
    TreeRows rows;
    nubraui::ui::UI_ScrollView scroll;
    // A view 100 high over eight opened families with a font each, which is more than fits, so
    // there is something to scroll.
    scroll.UI_SetSize(220, 100);
    scroll.SetContent(rows.tree.get());
    rows.tree->InitTree(nullptr);
    std::vector<FontEmbeddingTreeNode*> families;
    for (const char16_t* name : {u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H"})
        families.push_back(rows.Family(name, {{u"One", 1}}));
    rows.tree->LayoutRows();
    const float header = tarvel::controls::ItemTree::kHeaderHeight;
    EXPECT_EQ(rows.tree->GetFixedHeaderHeight(), header);
    scroll.ScrollTo({0, 60});
    // Had the content been too short, the position would have been cut back and the numbers below
    // would mean nothing.
    ASSERT_EQ(scroll.GetScrollPosition().y, 60);

    tarvel::testing::RecordingDrawbot drawbot;
    rows.tree->UI_Draw(drawbot);
    const auto titles = nubraui::ui::GetColor(nubraui::ui::kRulerBackground);
    bool drawnAtTop = false;
    // Looks for a fill in the header's colour whose top edge, with the drawing offset added, lies
    // at 60. That is the upper edge of the visible part in the tree's own coordinates. Fills
    // elsewhere in the same colour do not count.
    for (const auto& fill : drawbot.Of(tarvel::testing::DrawCall::kFill))
        if (fill.color.red == titles.red && fill.color.green == titles.green && fill.color.blue == titles.blue)
            drawnAtTop = drawnAtTop || fill.rect.top + fill.ty == 60;
    EXPECT_TRUE(drawnAtTop) << "the header's background at the top of the visible part";

    // The points are in the tree's coordinates and not in the view's, so 60, the scroll position,
    // is added to reach something visible.
    const auto press = [&](float y) {
        using nubraui::ui::MouseEvent;
        const nubraui::ui::PointF at{40, y};
        rows.tree->UI_DoMouseEvent(rows.tree.get(), MouseEvent(MouseEvent::kPress, 1, 1, at, 0));
        rows.tree->UI_DoMouseEvent(rows.tree.get(), MouseEvent(MouseEvent::kRelease, 1, 1, at, 0));
    };
    // The middle of the header. A row lies at the same place underneath it, and a press passed on
    // to that row would select it.
    press(60 + header / 2);
    EXPECT_TRUE(rows.tree->GetSelectedRows().empty()) << "a press on the header selects no row under it";
    press(60 + header + 5);
    ASSERT_EQ(rows.tree->GetSelectedRows().size(), 1u) << "a press below it selects its row";

    // A row half under the header.
    nubraui::controls::UI_MultiColumnTreeRow* row = families[2];
    // The header covers the view down to the scroll position plus its height. Scrolled like this,
    // that edge falls half a row below the row's top, so the upper half of the row is hidden
    // although the row lies within the view.
    scroll.ScrollTo({0, row->GetCellRect(0).y - header + rows.tree->GetRowHeight() / 2});
    // The scroll position must go back by that half row. Looking at the view's bounds alone would
    // find the row visible and leave it under the header.
    rows.tree->ScrollRowIntoView(row);
    EXPECT_EQ(row->GetCellRect(0).y, scroll.GetScrollPosition().y + header) << "shown just below the header";
    // The view was handed a plain pointer to a tree that `rows` holds, and gives it up here before
    // either is destroyed.
    scroll.SetContent(nullptr);
}

// ---- Ranges and glyph counts -------------------------------------------------

TEST(FontEmbeddingRanges, TheEstimateMergesOverlappingAndTouchingRanges)
{
    struct Case {
        const char* name;
        std::u16string characters;
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
        size_t units;
    };
    // The sizes are counted in UTF-16 units. 0x41 to 0x5A and 0x50 to 0x60 merge into 0x41 to
    // 0x60, which is 32. The colon follows directly on the digit range and "z" stands apart, so 10
    // becomes 12. Two characters beyond the basic plane take two units each, which gives 4.
    const Case cases[] = {
        {"nothing", u"", {}, 0},
        {"one range", u"", {{0x30, 0x39}}, 10},
        {"overlapping ranges", u"", {{0x41, 0x5A}, {0x50, 0x60}}, 0x60 - 0x41 + 1},
        {"touching ranges", u"", {{0x30, 0x39}, {0x3A, 0x3F}}, 16},
        {"a character inside a range", u"5", {{0x30, 0x39}}, 10},
        {"characters beside and apart", u":z", {{0x30, 0x39}}, 12},
        {"beyond the basic plane", u"", {{0x1F600, 0x1F601}}, 4},
        {"nested ranges", u"", {{0x20, 0x7E}, {0x30, 0x39}, {0x41, 0x5A}}, 95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string text = tarvel::dialogs::MergedEstimateText(c.characters, c.ranges);
        // The size alone would not notice a character that is held twice while another one is
        // missing, so the loop below also checks the order. It passes over surrogates, as their
        // units do not rise from one character to the next.
        EXPECT_EQ(text.size(), c.units);
        // Each code point once, in order.
        for (size_t i = 1; i < text.size(); ++i)
            if (text[i] < 0xD800 || text[i] > 0xDFFF)
                EXPECT_LT(text[i - 1], text[i]);
    }
}

// The merged intervals against the plain way: every code point of the
// characters and the ranges put in a set, then encoded in order. Ranges
// drawn around the end of the basic plane, often overlapping or touching.
TEST(FontEmbeddingRanges, TheMergedEstimateHoldsEachCodePointOfASetOfThemOnce)
{
    // A fixed seed, so a round that fails does so again on the next run, and the trace names the
    // round.
    std::mt19937 random(244);
    // Picks a value from the 48 that start at the base, close enough together for ranges to
    // overlap or touch often.
    const auto near = [&](uint32_t base) { return base + static_cast<uint32_t>(random() % 48); };
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        std::set<uint32_t> reference;
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
        // Between none and five ranges, and further down none to four characters, so empty input
        // is among the rounds.
        const int rangeCount = static_cast<int>(random() % 6);
        for (int i = 0; i < rangeCount; ++i) {
            // From 0xFFE8 the start can lie as high as 0x10017, so ranges begin on either side of
            // 0xFFFF or run across it, where one unit per character turns into two.
            const uint32_t first = near(random() % 2 ? 0xFFE8 : 0x20);
            const uint32_t last = first + static_cast<uint32_t>(random() % 24);
            ranges.emplace_back(first, last);
            for (uint32_t c = first; c <= last; ++c)
                reference.insert(c);
        }
        std::u16string characters;
        const int characterCount = static_cast<int>(random() % 5);
        for (int i = 0; i < characterCount; ++i) {
            // The highest value possible here is 0xFFF7 and the upper base lies above the
            // surrogates. The cast therefore loses nothing, and each unit is a whole character
            // that can go into the set as it is.
            const char16_t unit = static_cast<char16_t>(near(random() % 2 ? 0xFFC8 : 0x20));
            characters += unit;
            reference.insert(unit);
        }
        // The set hands out its values in rising order and without duplicates. Encoding them one
        // at a time gives the expected text with no merging involved, so the two results come
        // about in different ways.
        std::u16string expected;
        for (uint32_t c : reference)
            tarvel::dialogs::AppendCodePoints(expected, c, c);
        EXPECT_EQ(tarvel::dialogs::MergedEstimateText(characters, ranges), expected);
    }
}

TEST(FontEmbeddingRanges, GroupsCountSmallRangesTogetherAndLargeOnesOncePerPass)
{
    UniGlyphRange group;
    group.name = CString(u"Mixed");
    group.id = CString(u"7");
    // The three ranges hold 2, 36 and 2 characters. The middle one is large enough to be counted
    // apart, while the other two are put together.
    group.subRanges = {{0x20, 0x21, 2}, {0x41, 0x64, 36}, {0x1F600, 0x1F601, 2}};
    const tarvel::dialogs::RangeMapItemData row = tarvel::dialogs::MakeRangeMapItemData(group);
    EXPECT_EQ(row.groupID, 7);
    // The total counts characters: 2 + 36 + 2 = 40. The small units count UTF-16 units instead, 2
    // for the first range and 4 for the last, whose two characters need a pair each.
    EXPECT_EQ(row.glyphTotal, 40);
    EXPECT_EQ(row.smallUnits, 2 + 4);
    std::vector<int32_t> calls;
    // A counter that claims a glyph for each unit it is given and notes the length of the call.
    // With it the group comes to 36 + 6 = 42, more than the 40 characters, because pairs are
    // counted as two.
    const tarvel::dialogs::GlyphCounter count = [&](const char16_t*, int32_t units) {
        calls.push_back(units);
        return units;
    };
    // Holds the counts of large ranges for one pass over the groups, so that groups sharing a
    // large range need not count it again.
    tarvel::dialogs::LargeRangeCounts pass;
    EXPECT_EQ(tarvel::dialogs::CountGroupGlyphs(row, count, pass), 36 + 6);
    EXPECT_EQ(calls, (std::vector<int32_t>{36, 6})) << "one call for the large range, one for the small ones";
    calls.clear();
    // The same sum as before, but the 36 come from the pass and the counter is asked about the
    // small ranges alone.
    EXPECT_EQ(tarvel::dialogs::CountGroupGlyphs(row, count, pass), 42);
    EXPECT_EQ(calls, (std::vector<int32_t>{6})) << "the large range comes from the pass";
    // Without a font there is no count, and the label shows the total only. Both labels are
    // compared to the letter, with their spacing and the line end.
    EXPECT_EQ(U8(tarvel::dialogs::RangeRowLabel(row, nullptr)), "Mixed (40glyphs)\n");
    const int32_t n = 39;
    EXPECT_EQ(U8(tarvel::dialogs::RangeRowLabel(row, &n)), "Mixed (39/40 glyphs)\n");
}

// ---- The dialog --------------------------------------------------------------

template <class T>
T* Node(nubraui::controls::UI_Dialog& window, const char* name)
{
    // A view of another class gives null just as a cast from null does, so a wrong id or a wrong
    // type shows up in the callers' checks.
    return dynamic_cast<T*>(nubraui::controls::FindViewByID(window, name));
}

// Records the boxes' texts and presses a button.
struct Cautions {
    // Comes before the driver, whose function writes to it, so it is built first and destroyed
    // last. Its size is the number of boxes shown.
    std::vector<std::string> texts;
    alerttest::BoxDriver driver;
    // The function installed here keeps a pointer to this object, so the object must stay where it
    // was built. Each box gets the same answer, and a test that wants Cancel passes that button.
    explicit Cautions(unsigned button = tarvel::alerts::UI_MessageBox::kButtonOK)
        : driver([this, button](tarvel::alerts::UI_MessageBox& box) {
              texts.push_back(CString(box.GetText().c_str()).ToUtf8());
              alerttest::Press(button)(box);
          })
    {
    }
};

// Runs the whole dialog on its layout and hands the open window to `drive`. The name chooses how
// it opens: one ending in a star selects a font item, a plain one a font, and null opens it as the
// menu does.
void RunDialog(FontEmbeddingModel& model, const CString* fontName,
               const std::function<void(nubraui::controls::UI_Dialog&, FontEmbeddingIlskDialog&)>& drive)
{
    // The driver has to be in place before the dialog is launched, yet it needs the dialog, which
    // is built afterwards. The pointer closes that gap: it is set before Launch, and the driver
    // runs within Launch.
    FontEmbeddingIlskDialog* shown = nullptr;
    dialogtest::LayoutRuns runs([&](nubraui::controls::UI_Dialog& window) {
        drive(window, *shown);
        // A test that did not close the window itself ends with Cancel, and its edits stay out of
        // the document. This also holds when an ASSERT fails in `drive`, since that leaves just
        // the lambda and not this function.
        if (!window.IsClosed())
            window.RequestCancel();
    });
    FontEmbeddingIlskDialog dialog(&model, fontName, kNoParentID);
    shown = &dialog;
    dialog.Launch(u"FontEmbedding", u"FontEmbedding", nullptr);
    // Catches a layout that failed to load: `drive` would then never run, and its checks would
    // pass by not being made.
    EXPECT_EQ(runs.runs, 1) << dialog.GetLaunchError();
}

class FontEmbeddingDialog : public WithFonts {};

// While it lives the document's target answers `support` for every feature
// (1 supported, 0 not, 2 not listed, -1 no such target); the last feature
// asked is kept.
struct TargetFeature {
    // Static for the same reason as in RichTextTarget: the function below captures nothing. Being
    // shared, both values are set anew by the constructor.
    static inline int answer = 0;
    static inline std::string asked;
    documentservices::Procs saved = documentservices::GetProcs();
    explicit TargetFeature(int support)
    {
        answer = support;
        // Forgets the feature asked in an earlier round, so that a dialog that asks nothing cannot
        // pass on an old name.
        asked.clear();
        documentservices::Procs procs = saved;
        procs.currentPlayerFeatureSupport = [](CSketchDoc*, const CString& name) {
            asked = name.ToUtf8();
            return answer;
        };
        documentservices::SetProcs(procs);
    }
    ~TargetFeature() { documentservices::SetProcs(saved); }
    TargetFeature(const TargetFeature&) = delete;
    TargetFeature& operator=(const TargetFeature&) = delete;
};

TEST_F(FontEmbeddingDialog, OpenedOnAnItemOrAFontOrFromTheMenu)
{
    FontDocument d;
    d.AddFont(u"Font 1", 1, sans);
    {
        SCOPED_TRACE("on the item");
        FontEmbeddingModel model(&d.doc);
        // The star makes this the name of a symbol; the field and the row show it without the
        // star.
        const CString name(u"Font 1*");
        RunDialog(model, &name, [&](nubraui::controls::UI_Dialog&, FontEmbeddingIlskDialog& dialog) {
            EXPECT_EQ(dialog.GetTree()->GetSelectedRowID(), 1);
            EXPECT_EQ(dialog.GetTree()->GetSelectedNonFolderRow()->symbolName, u"Font 1") << "the item's path once";
            EXPECT_EQ(dialog.GetNameField()->GetText(), u"Font 1");
            EXPECT_TRUE(dialog.GetMinusButton()->IsEnabled());
        });
    }
    {
        SCOPED_TRACE("on a text's font without an item");
        FontEmbeddingModel model(&d.doc);
        // The name of a font that no item uses. The dialog makes a record for it on opening and
        // selects it, and since "Font 1" is taken, the record is called "Font 2".
        const CString font(u"DejaVuSerif");
        RunDialog(model, &font, [&](nubraui::controls::UI_Dialog&, FontEmbeddingIlskDialog& dialog) {
            const int id = dialog.GetTree()->GetSelectedRowID();
            ASSERT_GE(id, 0);
            EXPECT_EQ(U8(model.FindFont(id)->symbolName), "Font 2");
            EXPECT_FALSE(model.FindFont(id)->fontElem) << "nothing reaches the document before OK";
        });
        // RunDialog cancelled the window, so the record went away with the model.
        EXPECT_FALSE(CFontElem::FindFontElem(&d.doc, CString(u"Font 2"))) << "cancelled";
    }
    {
        SCOPED_TRACE("from the menu");
        FontEmbeddingModel model(&d.doc);
        RunDialog(model, nullptr, [&](nubraui::controls::UI_Dialog&, FontEmbeddingIlskDialog& dialog) {
            // No font is chosen, so there is nothing for minus to delete. The name field stays on,
            // as a name can already be given to the font that plus will make.
            EXPECT_EQ(dialog.GetTree()->GetSelectedRowID(), -1);
            EXPECT_FALSE(dialog.GetMinusButton()->IsEnabled());
            EXPECT_TRUE(dialog.GetNameField()->IsEnabled());
            EXPECT_EQ(dialog.GetFamilyPopup()->GetPopupType(), 1);
            EXPECT_EQ(dialog.GetStylePopup()->GetPopupType(), 1);
            // Times is the family proposed from the menu, but it need not be among the installed
            // fonts. The check is made only where the popup lists it.
            const int times = dialog.GetFamilyPopup()->FindStringExact(u"Times");
            if (times >= 0)
                EXPECT_EQ(dialog.GetFamilyPopup()->GetValueString(), u"Times");
            // A family row: editing off.
            dialog.GetTree()->SelectRow(dialog.GetTree()->GetTopLevelRows().front().get(), true, true);
            EXPECT_FALSE(dialog.GetNameField()->IsEnabled());
            EXPECT_FALSE(dialog.GetMinusButton()->IsEnabled());
        });
    }
}

// The range list opens on its first row, selected and shown; the estimate's
// text ends at 340 whatever the layout gave it.
TEST_F(FontEmbeddingDialog, TheRangesOpenOnTheirFirstRowAndTheEstimateEndsAt340)
{
    FontDocument d;
    d.AddFont(u"Font 1", 1, sans);
    FontEmbeddingModel model(&d.doc);
    RunDialog(model, nullptr, [&](nubraui::controls::UI_Dialog& window, FontEmbeddingIlskDialog&) {
        auto* ranges = Node<tarvel::UI_KestoListBox>(window, "UI_INCLUDE_RANGES");
        auto* estimate = Node<nubraui::controls::UI_View>(window, "UI_GLYPH_COUNT");
        ASSERT_TRUE(ranges && estimate);
        // With a single row, finding the first one selected would say little.
        ASSERT_GT(ranges->GetItemCount(), 1u);
        EXPECT_TRUE(ranges->IsItemSelected(0));
        EXPECT_EQ(ranges->GetFirstSelected(), 0);
        EXPECT_EQ(ranges->GetScrollPosition(), 0.0f);
        // The width is set by the dialog and not taken over from the layout, so a changed layout
        // must not move it.
        EXPECT_EQ(estimate->GetFrame().width, 340.0f);
    });
}

TEST_F(FontEmbeddingDialog, NamesRangesCharactersAndOK)
{
    FontDocument d;
    CFontElem* one = d.AddFont(u"Font 1", 1, sans);
    d.AddFont(u"Font 2", 2, sans);
    FontEmbeddingModel model(&d.doc);
    const CString name(u"Font 1*");
    Cautions cautions;
    std::vector<std::string> seen;
    RunDialog(model, &name, [&](nubraui::controls::UI_Dialog& window, FontEmbeddingIlskDialog& dialog) {
        nubraui::controls::UI_TextEdit* field = dialog.GetNameField();
        // "/" and "," become "-" as they are typed.
        field->UI_UserEditedText(u"a,b/c");
        // Read before the name is committed, which shows that the characters are replaced during
        // typing.
        seen.push_back(CString(field->GetText().c_str()).ToUtf8());
        // A taken name: the caution after the delay; OK meanwhile does nothing.
        field->UI_UserEditedText(u"Font 2");
        field->UI_UserCommitted();
        // The refused name is not put right at once. The dialog notes that a revert is due and
        // starts a timer, so the box does not open while the field is still handling the commit.
        EXPECT_TRUE(model.revertPending);
        EXPECT_DOUBLE_EQ(dialog.GetTree()->UI_GetTimerInterval(FontEmbeddingIlskDialog::kRevertTimer), 0.25)
            << "a quarter of a second";
        // OK in this state must leave the window open, because the field still shows a name that
        // the record did not take.
        window.RequestDefault();
        EXPECT_FALSE(window.IsClosed());
        // Fired by hand, since the test has no event loop to wait in. It shows the caution, which
        // is answered at once, and puts "Font 1" back into the field.
        dialog.GetTree()->UI_FireTimer(FontEmbeddingIlskDialog::kRevertTimer);
        EXPECT_FALSE(model.revertPending);
        seen.push_back(CString(field->GetText().c_str()).ToUtf8());
        field->UI_UserEditedText(u"Heads");
        field->UI_UserCommitted();
        // The numerals' row and a character the row holds already.
        tarvel::UI_KestoListBox* ranges = dialog.GetRangeList();
        size_t numerals = 0;
        // Finds the row by its group id, as the position in the list depends on the range table.
        // The same id is what ends up in the item's ranges.
        for (; numerals < dialog.GetRangeRows().size(); ++numerals)
            if (dialog.GetRangeRows()[numerals].groupID == 3)
                break;
        ASSERT_LT(numerals, dialog.GetRangeRows().size());
        // Checking the item from code is followed by the handler's call, which takes the checked
        // rows over into the model and works out the estimate.
        dynamic_cast<tarvel::UI_KestoListBoxItem*>(ranges->GetItem(numerals))->SetChecked(true);
        dialog.OnIncludeRanges();
        const std::u16string before = dialog.GetGlyphCountText()->GetText();
        dialog.GetCharactersField()->UI_UserEditedText(u"5");
        // The digit 5 is part of the numerals already checked, so the merged text, and with it the
        // count, does not grow.
        EXPECT_EQ(dialog.GetGlyphCountText()->GetText(), before) << "a character inside a checked range";
        // The second 5 is taken out as a duplicate. The caret stood at 3, behind the removed
        // character, and has to move to 2, the end of what is left.
        dialog.GetCharactersField()->UI_UserEditedText(u"5x5", 3);
        seen.push_back(CString(dialog.GetCharactersField()->GetText().c_str()).ToUtf8());
        EXPECT_EQ(dialog.GetCharactersField()->GetSelectionStart(), 2);
        window.RequestDefault();
        EXPECT_TRUE(window.IsClosed());
    });
    // The three entries are the name after typing, the name after the caution and the characters
    // without the duplicate.
    EXPECT_EQ(seen, (std::vector<std::string>{"a-b-c", "Font 1", "5x"})) << "the last accepted name comes back";
    ASSERT_EQ(cautions.texts.size(), 1u);
    EXPECT_NE(cautions.texts[0].find("already taken"), std::string::npos);
    EXPECT_EQ(U8(one->GetName()), "Heads");
    EXPECT_EQ(U8(one->GetEmbedRanges()), "3");
    EXPECT_EQ(U8(one->GetIncludedCharacters()), "5x");
    // Name, ranges and characters were edited one after another, but they reach the document
    // together.
    EXPECT_EQ(StepCount(d.doc), 1);
}

// The outline radios need player 10, script 3, an exported font and, once
// the players are known, a target that takes the newer outline format.
TEST_F(FontEmbeddingDialog, OneStyleDisablesItsPopupAndOldTargetsTheOutlineRadios)
{
    struct Case {
        int player;
        int script;
        bool exported;
        int support;  // of the newer format by the target: 1 yes, 0 no, 2 not listed, -1 no target
        bool radios;
    };
    // The first row meets all four conditions and each of the others breaks just one of them: the
    // player, the script, the export, and then three ways for the target not to take the format.
    const Case cases[] = {{10, 3, true, 1, true},   {9, 3, true, 1, false},   {10, 2, true, 1, false},
                          {10, 3, false, 1, false}, {10, 3, true, 0, false},  {10, 3, true, 2, false},
                          {10, 3, true, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.player) + "/" + std::to_string(c.script) + (c.exported ? " exported" : "") +
                     " support " + std::to_string(c.support));
        const TargetFeature target(c.support);
        FontDocument d;
        d.doc.WritePublishProfileInt(u"Vector", u"Version", c.player);
        d.doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", c.script);
        CFontElem* item = d.AddFont(u"Font 1", 1, sans);
        // Four settings make an item exported for script. Without them the item keeps the linkage
        // it was created with, which is the unexported row.
        if (c.exported) {
            item->GetLinkageProps()->SetDocument(&d.doc);
            item->GetLinkageProps()->SetLinkageType(CLinkageProps::kExported);
            item->GetLinkageProps()->SetExportType(CLinkageProps::kExportForAS);
            item->GetLinkageProps()->SetClassname(u"MyFont");
        }
        FontEmbeddingModel model(&d.doc);
        const CString name(u"Font 1*");
        RunDialog(model, &name, [&](nubraui::controls::UI_Dialog&, FontEmbeddingIlskDialog& dialog) {
            EXPECT_EQ(dialog.GetClassicRadio()->IsEnabled(), c.radios);
            EXPECT_EQ(dialog.GetDefineFont4Radio()->IsEnabled(), c.radios);
            tarvel::KestoFontNamePreviewPopup* family = dialog.GetFamilyPopup();
            // Goes through the families installed on the machine, whichever they are. The style
            // popup can be used just where there are at least two styles to choose from, so a
            // family with one style turns it off.
            for (int i = 0; i < family->GetCount(); ++i) {
                dialog.OnFontName(i);
                EXPECT_EQ(dialog.GetStylePopup()->IsEnabled(), dialog.GetStylePopup()->GetCount() >= 2)
                    << CString(family->GetValueString().c_str()).ToUtf8();
            }
        });
        // The target is asked under this name whenever the player and script are new enough, also
        // in the row where the font is not exported. In the older rows nothing is claimed about
        // the question.
        if (c.player > 9 && c.script > 2)
            EXPECT_EQ(TargetFeature::asked, "useDefineFont4ForEmbeddedFonts");
    }
}

// A font's class field, unlike the Linkage Properties dialog's, needs player
// 9 and script 3 like the class tools beside it.
TEST_F(FontEmbeddingDialog, TheClassFieldNeedsPlayerNineAndScriptThree)
{
    struct Case {
        int player;
        int script;
        bool classField;
    };
    // Player 9 with script 3 is the lowest pair that works. The rows beside it lower one value at
    // a time, 8 with 3 and 9 with 2, and the last lowers both.
    const Case cases[] = {{10, 3, true}, {9, 3, true}, {8, 3, false}, {9, 2, false}, {6, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.player) + "/" + std::to_string(c.script));
        FontDocument d;
        d.doc.WritePublishProfileInt(u"Vector", u"Version", c.player);
        d.doc.WritePublishProfileInt(u"Vector", u"ActionScriptVersion", c.script);
        CFontElem* item = d.AddFont(u"Font 1", 1, sans);
        item->GetLinkageProps()->SetDocument(&d.doc);
        item->GetLinkageProps()->SetLinkageType(CLinkageProps::kExported);
        item->GetLinkageProps()->SetExportType(CLinkageProps::kExportForAS);
        item->GetLinkageProps()->SetClassname(u"MyFont");
        FontEmbeddingModel model(&d.doc);
        const CString name(u"Font 1*");
        RunDialog(model, &name, [&](nubraui::controls::UI_Dialog& window, FontEmbeddingIlskDialog&) {
            auto* exportAS = Node<nubraui::controls::UI_View>(window, "UI_CB_EXPORT_ACTIONSCRIPT");
            auto* field = Node<nubraui::controls::UI_View>(window, "UI_CLASS");
            ASSERT_TRUE(exportAS && field);
            // The export box stays usable in each of these documents, so a disabled class field is
            // down to the versions and not to a tab that is off as a whole.
            EXPECT_TRUE(exportAS->IsEnabled());
            EXPECT_EQ(field->IsEnabled(), c.classField);
        });
    }
}

// A record shown takes its font key from the family and style entries it
// selects, not from the key the record holds.
TEST_F(FontEmbeddingDialog, AShownRecordTakesItsKeyFromThePopups)
{
    FontDocument d;
    d.AddFont(u"Font 1", 1, sans);
    FontEmbeddingModel model(&d.doc);
    const CString name(u"Font 1*");
    RunDialog(model, &name, [&](nubraui::controls::UI_Dialog&, FontEmbeddingIlskDialog& dialog) {
        FontEmbeddingTreeNode* row = dialog.GetTree()->GetSelectedNonFolderRow();
        ASSERT_NE(row, nullptr);
        EmbeddedFont* record = model.FindFont(row->fontID);
        ASSERT_NE(record, nullptr);
        // A key that does not come from the popup. If the panels copied it from the record, the
        // model would show it after the update.
        record->fontKey = 4242;
        dialog.UpdatePanelsFromRow(row);
        tarvel::KestoFontStylePreviewPopup* style = dialog.GetStylePopup();
        // The style entry carries the font key as its item data. Looking the entry up by the
        // record's style name gives the key that the dialog is expected to arrive at.
        const int index = style->FindStringExact(record->styleName.Str());
        ASSERT_GE(index, 0);
        EXPECT_EQ(model.fontKey, static_cast<uint32_t>(style->GetItemData(index)));
        EXPECT_NE(model.fontKey, 4242u);
    });
}

// Where the radios are on, each one sets the outline format OK writes into
// the font item, and turns the other one off.
TEST_F(FontEmbeddingDialog, TheOutlineRadiosChooseTheFormatOKWrites)
{
    const TargetFeature target(1);
    // Both directions are tried, since a radio that always wrote one format would pass one of
    // them.
    for (const bool newer : {true, false}) {
        SCOPED_TRACE(newer ? "the newer format" : "the classic format");
        FontDocument d;
        CFontElem* item = d.AddFont(u"Font 1", 1, sans);
        item->GetLinkageProps()->SetDocument(&d.doc);
        item->GetLinkageProps()->SetLinkageType(CLinkageProps::kExported);
        item->GetLinkageProps()->SetExportType(CLinkageProps::kExportForAS);
        item->GetLinkageProps()->SetClassname(u"MyFont");
        // The item starts in the opposite format. The other radio is therefore on when the dialog
        // opens, and choosing this one is a real change that files a step.
        item->SetDefineFont4Symbol(!newer);
        // Setting up the linkage and the format may have filed steps of its own, which must not
        // mix with the one counted at the end.
        d.doc.FreeTransactions(0);
        FontEmbeddingModel model(&d.doc);
        const CString name(u"Font 1*");
        RunDialog(model, &name, [&](nubraui::controls::UI_Dialog& window, FontEmbeddingIlskDialog& dialog) {
            nubraui::controls::UI_RadioButton* chosen = newer ? dialog.GetDefineFont4Radio() : dialog.GetClassicRadio();
            nubraui::controls::UI_RadioButton* other = newer ? dialog.GetClassicRadio() : dialog.GetDefineFont4Radio();
            ASSERT_TRUE(chosen->IsEnabled());
            EXPECT_EQ(other->GetValue(), 1.0) << "the item's format shown";
            // Acts as the user's click does. The group has to turn the other radio off, as nothing
            // here touches it.
            chosen->UI_UserChangedValue(1);
            EXPECT_EQ(other->GetValue(), 0.0);
            window.RequestDefault();
            EXPECT_TRUE(window.IsClosed());
        });
        EXPECT_EQ(item->IsDefineFont4Symbol(), newer);
        EXPECT_EQ(StepCount(d.doc), 1);
    }
}

// A taken name is quoted in the caution as it was typed, "@0", "^Q" and "%"
// included; a committed "\" is a hyphen in the font item while the field
// keeps what was typed.
TEST_F(FontEmbeddingDialog, ATakenNameIsQuotedAsTypedAndABackslashIsCommittedAsAHyphen)
{
    FontDocument d;
    CFontElem* one = d.AddFont(u"Font 1", 1, sans);
    // The name is made of marks that a text with placeholders could take for its own. Put into the
    // message carelessly, they would be replaced and the quoted name would differ from the typed
    // one.
    d.AddFont(u"p@0^Q%s", 2, sans);
    FontEmbeddingModel model(&d.doc);
    const CString name(u"Font 1*");
    Cautions cautions;
    std::string kept;
    RunDialog(model, &name, [&](nubraui::controls::UI_Dialog& window, FontEmbeddingIlskDialog& dialog) {
        nubraui::controls::UI_TextEdit* field = dialog.GetNameField();
        field->UI_UserEditedText(u"p@0^Q%s");
        field->UI_UserCommitted();
        // The caution appears when this timer fires, and after it the field is free for the next
        // name.
        dialog.GetTree()->UI_FireTimer(FontEmbeddingIlskDialog::kRevertTimer);
        // Unlike a slash, a backslash is left alone while typing. It is turned into a hyphen on
        // commit by the name check, which changes the name that is stored but not the text in the
        // field.
        field->UI_UserEditedText(u"back\\slash");
        field->UI_UserCommitted();
        kept = CString(field->GetText().c_str()).ToUtf8();
        window.RequestDefault();
        EXPECT_TRUE(window.IsClosed());
    });
    ASSERT_EQ(cautions.texts.size(), 1u);
    EXPECT_NE(cautions.texts[0].find("p@0^Q%s"), std::string::npos) << cautions.texts[0];
    EXPECT_EQ(kept, "back\\slash");
    EXPECT_EQ(U8(one->GetName()), "back-slash");
}

TEST_F(FontEmbeddingDialog, MinusDeletesOnOKAndANewFontDeletedBeforeOKLeavesTheDocument)
{
    FontDocument d;
    d.AddFont(u"Old", 1, sans);
    FontEmbeddingModel model(&d.doc);
    const CString name(u"Old*");
    Cautions cautions;
    RunDialog(model, &name, [&](nubraui::controls::UI_Dialog& window, FontEmbeddingIlskDialog& dialog) {
        // Plus makes a record and selects it. Only the model knows about it so far, so deleting it
        // leaves nothing to undo in the document.
        dialog.OnPlusButton();
        const int added = dialog.GetTree()->GetSelectedRowID();
        EXPECT_NE(added, 1);
        dialog.OnMinusButton();
        // The old font is selected by its id and not left to the neighbour rule, so the test does
        // not depend on where the selection went.
        dialog.GetTree()->SelectRowByID(1, false);
        dialog.OnMinusButton();
        EXPECT_TRUE(dialog.GetTree()->GetTopLevelRows().empty());
        window.RequestDefault();
        EXPECT_TRUE(window.IsClosed());
    });
    // Minus asks before it deletes, also for a font made a moment ago. Both questions are answered
    // with OK.
    EXPECT_EQ(cautions.texts.size(), 2u);
    EXPECT_FALSE(CFontElem::FindFontElem(&d.doc, CString(u"Old")));
    EXPECT_FALSE(CFontElem::FindFontElem(&d.doc, CString(u"Font 1")));
    // The one step is the removal of "Old".
    EXPECT_EQ(StepCount(d.doc), 1);
}

// A family and a style chosen from the popups' menus go into the selected
// font, which moves to its new family row.
TEST_F(FontEmbeddingDialog, AFamilyAndAStyleChosenFromTheMenusGoIntoTheFont)
{
    FontDocument d;
    CFontElem* item = d.AddFont(u"Font 1", 1, sans);
    FontaroFontManagerBase* manager = FontaroFontManagerBase::GetInstance();
    // The key leads to the family name as the font manager gives it, which is the text the popup
    // lists. The name used for the lookup is the font's own and would not be found there.
    const uint32_t serifKey = manager->GetFontMenuID(manager->LookupFont(CString(u"DejaVuSerif")));
    const std::u16string serif = manager->GetFamilyName(serifKey).Str();
    FontEmbeddingModel model(&d.doc);
    const CString name(u"Font 1*");
    std::string family;
    std::string style;
    std::string chosenStyle;
    RunDialog(model, &name, [&](nubraui::controls::UI_Dialog& window, FontEmbeddingIlskDialog& dialog) {
        tarvel::KestoFontNamePreviewPopup* families = dialog.GetFamilyPopup();
        const int at = families->FindStringExact(serif);
        ASSERT_GE(at, 0);
        // Chosen from the open list.
        families->SetValue(at);
        families->PopupSelChanged();
        // The row is taken out of one family and put under another. The selection has to follow
        // it, or the style chosen next would go into a different font.
        EXPECT_EQ(dialog.GetTree()->GetSelectedRowID(), 1) << "the font stays selected";
        EXPECT_NE(dialog.GetTree()->FindFontRow(CString(serif)), nullptr) << "under its new family";
        tarvel::KestoFontStylePreviewPopup* styles = dialog.GetStylePopup();
        ASSERT_GE(styles->GetCount(), 2);
        // Any style but the current one, since choosing the same one again would change nothing.
        const int other = styles->GetValue() == 0 ? 1 : 0;
        chosenStyle = CString(styles->GetItemValueString(other)).ToUtf8();
        styles->SetValue(other);
        styles->PopupSelChanged();
        // Read from the record before OK: the choices go into the model at once and into the item
        // when the dialog closes.
        family = U8(model.FindFont(1)->familyName);
        style = U8(model.FindFont(1)->styleName);
        window.RequestDefault();
        EXPECT_TRUE(window.IsClosed());
    });
    EXPECT_EQ(family, CString(serif).ToUtf8());
    EXPECT_EQ(style, chosenStyle);
    // The family and the style are kept in the item as one font key, so a new key is the trace
    // that both leave there.
    EXPECT_NE(item->GetTextStyle()->StyleGetFontKey(), sans) << "the item takes the chosen font";
}

// More info... opens the vendor's page with the shown font's query; it is
// off with the other editing controls on a family row.
TEST_F(FontEmbeddingDialog, MoreInfoOpensTheVendorPageOfTheShownFont)
{
    struct Recorder : kestoprocore::UrlOpener {
        std::vector<std::string> opened;
        bool OpenUrl(const std::string& url) override
        {
            opened.push_back(url);
            return true;
        }
    };
    auto recorder = std::make_shared<Recorder>();
    // The opener is static and shared, so it is set before the dialog runs and cleared after it.
    // The test keeps its own reference to read the addresses afterwards.
    FontEmbeddingIlskDialog::SetUrlOpener(recorder);
    FontDocument d;
    d.AddFont(u"Font 1", 1, sans);
    FontEmbeddingModel model(&d.doc);
    const CString name(u"Font 1*");
    RunDialog(model, &name, [&](nubraui::controls::UI_Dialog& window, FontEmbeddingIlskDialog& dialog) {
        auto* button = Node<nubraui::controls::UI_TextButton>(window, "UI_BTN_MORE_INFO");
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->IsEnabled());
        button->Click();
        dialog.GetTree()->SelectRow(dialog.GetTree()->GetTopLevelRows().front().get(), true, true);
        EXPECT_FALSE(button->IsEnabled()) << "a family row";
    });
    FontEmbeddingIlskDialog::SetUrlOpener(nullptr);
    ASSERT_EQ(recorder->opened.size(), 1u);
    const std::string& address = recorder->opened[0];
    // True when the address begins with the fixed part; the query about the font follows it.
    EXPECT_EQ(address.rfind(FontEmbeddingIlskDialog::kFontInfoAddress, 0), 0u) << address;
    EXPECT_NE(address.find("PSName=DejaVuSans"), std::string::npos) << address;
    // The family name holds a blank, which an address cannot carry, so it has to arrive as %20.
    EXPECT_NE(address.find("Name=DejaVu%20Sans"), std::string::npos) << address;
    EXPECT_EQ(address.find(' '), std::string::npos) << "escaped: " << address;
}

// Reads a PNG file's size from its header (the icons' pixels do not matter).
struct PngSizeReader : nubraui::drawbot::DrawSupplier {
    struct Picture : nubraui::drawbot::BufferImage {
        int32_t width = 0;
        int32_t height = 0;
        int32_t Width() const override { return width; }
        int32_t Height() const override { return height; }
        // One row of one pixel, whatever size the header tells. The picture is good for asking its
        // size, but reading its pixels by width and height would run past the end.
        int32_t RowBytes() const override { return 4; }
        const uint8_t* Data() const override { return pixel; }
        uint8_t pixel[4] = {};
    };
    nubraui::drawbot::BufferImageP NewBufferImage(int32_t, int32_t, int32_t, int, uint8_t*,
                                                  nubraui::drawbot::DataDeleter) override
    {
        return nullptr;
    }
    nubraui::drawbot::BufferImageP DecodeImage(const uint8_t* bytes, size_t size) override
    {
        // A PNG file starts with 8 bytes of signature, then 8 bytes of length and name of the
        // first chunk. Width and height follow at 16 and 20, so 24 bytes are needed to read them.
        if (size < 24)
            return nullptr;
        const auto word = [bytes](size_t at) {
            // The numbers are stored with the highest byte first and are put together byte by
            // byte, which works on any machine.
            return static_cast<int32_t>(bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3]);
        };
        auto picture = std::make_shared<Picture>();
        picture->width = word(16);
        picture->height = word(20);
        return picture;
    }
};

// The family rows carry the large font-type icons, as wide as the text
// offset of their row.
TEST_F(FontEmbeddingDialog, FamilyIconsAreTheLargeOnes)
{
    PngSizeReader reader;
    // The supplier is global and is about to point to a local object. The old one is kept and put
    // back at the end; a failed check inside the lambda does not skip that, as it leaves the
    // lambda only.
    nubraui::drawbot::DrawSupplier* const before = nubraui::drawbot::GetDrawSupplier();
    nubraui::drawbot::SetDrawSupplier(&reader);
    FontDocument d;
    d.AddFont(u"Font 1", 1, sans);
    FontEmbeddingModel model(&d.doc);
    const CString name(u"Font 1*");
    RunDialog(model, &name, [&](nubraui::controls::UI_Dialog&, FontEmbeddingIlskDialog& dialog) {
        FontEmbeddingTree* tree = dialog.GetTree();
        // The text of a family row starts this far to the right, so an icon of another size would
        // either touch the text or leave a gap.
        EXPECT_EQ(tree->IconWidth(), FontEmbeddingTree::kFolderTextOffset);
        EXPECT_EQ(tree->IconHeight(), FontEmbeddingTree::kFolderTextOffset);
        auto* family = dynamic_cast<FontEmbeddingTreeNode*>(tree->GetTopLevelRows().front().get());
        ASSERT_NE(family, nullptr);
        auto icon = tree->GetIconForRow(family);
        ASSERT_TRUE(icon) << "font type " << family->fontType;
        EXPECT_EQ(icon->Width(), 20);
    });
    nubraui::drawbot::SetDrawSupplier(before);
}

// The class Edit button checks the linkage, closes the dialog as OK does
// (the font item is written with its class) and the class file is opened
// afterwards; the base class Edit button does nothing without a base class.
TEST_F(FontEmbeddingDialog, TheClassEditButtonsCloseAsOKAndOpenTheClassFile)
{
    const char* root = std::getenv("TEST_TMPDIR");
    // The process id in the name keeps runs at the same time from using, and later removing, each
    // other's folder.
    const std::filesystem::path sources = std::filesystem::path(root ? root : ::testing::TempDir().c_str()) /
                                          ("fontclasses_" + std::to_string(::getpid()));
    std::filesystem::create_directories(sources / "fonts");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the dialog looks for it. The folder "fonts" has to match the package for "fonts.Heading" to
    // be found.
    std::ofstream(sources / "fonts" / "Heading.as")
        << "package fonts { import kesto.text.Font; public class Heading extends Font {} }\n";
    FontDocument d;
    // Makes the folder a source path of this document, the place where the class is looked up.
    d.doc.WritePublishProfileString(u"Vector", u"AS3 Package Paths", CString::FromUtf8(sources.string()));
    CFontElem* item = d.AddFont(u"Font 1", 1, sans);
    Cautions cautions;
    {
        SCOPED_TRACE("base class Edit without a base class");
        FontEmbeddingModel model(&d.doc);
        const CString name(u"Font 1*");
        RunDialog(model, &name, [&](nubraui::controls::UI_Dialog& window, FontEmbeddingIlskDialog&) {
            // Exporting for script turns the class fields on. The base class is then emptied, so
            // its Edit button can be clicked but has no class to open.
            Node<nubraui::controls::UI_Checkbox>(window, "UI_CB_EXPORT_ACTIONSCRIPT")->Toggle();
            auto* base = Node<nubraui::controls::UI_TextEdit>(window, "UI_BASECLASS");
            base->UI_UserEditedText(u"");
            base->UI_UserCommitted();
            Node<nubraui::controls::UI_PictureButton>(window, "UI_BTN_BASE_EDIT")->Click();
            EXPECT_FALSE(window.IsClosed());
        });
        // The box was ticked in a dialog that was then cancelled, so the item's linkage must be
        // untouched for the second part.
        EXPECT_TRUE(item->GetLinkageProps()->IsNoLinkage()) << "cancelled";
    }
    // The request to open a class file is kept in a global and carried out after the dialog has
    // closed. It is reset here so that what is found at the end comes from this run.
    tarvel::dialogs::sSDC = {};
    bool closed = false;
    {
        FontEmbeddingModel model(&d.doc);
        const CString name(u"Font 1*");
        RunDialog(model, &name, [&](nubraui::controls::UI_Dialog& window, FontEmbeddingIlskDialog&) {
            Node<nubraui::controls::UI_Checkbox>(window, "UI_CB_EXPORT_ACTIONSCRIPT")->Toggle();
            auto* field = Node<nubraui::controls::UI_TextEdit>(window, "UI_CLASS");
            field->UI_UserEditedText(u"fonts.Heading");
            field->UI_UserCommitted();
            auto* base = Node<nubraui::controls::UI_TextEdit>(window, "UI_BASECLASS");
            base->UI_UserEditedText(u"");
            base->UI_UserCommitted();
            auto* edit = Node<nubraui::controls::UI_PictureButton>(window, "UI_BTN_CLASS_EDIT");
            EXPECT_TRUE(edit->IsEnabled());
            EXPECT_EQ(Node<nubraui::controls::UI_Checkbox>(window, "UI_CB_EXPORT_ACTIONSCRIPT")->GetValue(), 1);
            edit->Click();
            // Read right after the click, while the window still exists. RunDialog closes an open
            // window afterwards, so a later look could not tell who closed it.
            closed = window.IsClosed();
        });
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(item->GetLinkageProps()->GetClassname().ToUtf8(), "fonts.Heading");
    EXPECT_TRUE(item->GetLinkageProps()->IsExportedForAS());
    EXPECT_EQ(StepCount(d.doc), 1);
    EXPECT_FALSE(tarvel::dialogs::sSDC.pending) << "the class file request was carried out";
    // Opening the file makes it the application's active document. This is the sign that the
    // request was carried out and not just cleared.
    kestopro::BaseDocument* opened = d.app.GetActiveDocument();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->IsASDocument());
    // The class was found and the linkage accepted, so no box had a reason to appear.
    EXPECT_TRUE(cautions.texts.empty()) << cautions.texts.front();
    std::filesystem::remove_all(sources);
}

} // namespace

// The range labels are counted once per font for the dialog's life; a
// change of the style alone keeps the labels and counts nothing.
TEST_F(FontEmbeddingDialog, RangeLabelsAreCountedOncePerFontAndAStyleChangeKeepsThem)
{
    FontDocument d;
    d.AddFont(u"Font 1", 1, sans);
    FontaroFontManagerBase* manager = FontaroFontManagerBase::GetInstance();
    const std::u16string serif =
        manager->GetFamilyName(manager->GetFontMenuID(manager->LookupFont(CString(u"DejaVuSerif")))).Str();
    FontEmbeddingModel model(&d.doc);
    const CString name(u"Font 1*");
    RunDialog(model, &name, [&](nubraui::controls::UI_Dialog&, FontEmbeddingIlskDialog& dialog) {
        tarvel::KestoFontNamePreviewPopup* families = dialog.GetFamilyPopup();
        const int sansAt = families->GetValue();
        const int serifAt = families->FindStringExact(serif);
        ASSERT_GE(serifAt, 0);
        // Collects the texts of the range rows as they are shown, so that whole lists can be
        // compared.
        const auto labels = [&] {
            std::vector<std::u16string> texts;
            for (size_t i = 0; i < dialog.GetRangeList()->GetItemCount(); ++i)
                texts.push_back(dialog.GetRangeList()->GetItem(i)->GetLabelText());
            return texts;
        };
        // Opening the dialog has already counted for the first font. The checks look at the growth
        // from here and do not depend on how many passes the opening took.
        const int passes = dialog.CountingPasses();
        const std::vector<std::u16string> sansLabels = labels();
        dialog.OnFontName(serifAt);
        // The first visit to the serif font costs one pass. Going back to the sans font and to the
        // serif one again adds none, so the number stays at one more than at the start.
        EXPECT_EQ(dialog.CountingPasses(), passes + 1);
        const std::vector<std::u16string> serifLabels = labels();
        dialog.OnFontName(sansAt);
        EXPECT_EQ(labels(), sansLabels);
        dialog.OnFontName(serifAt);
        EXPECT_EQ(dialog.CountingPasses(), passes + 1) << "both fonts from the cache";
        tarvel::KestoFontStylePreviewPopup* styles = dialog.GetStylePopup();
        ASSERT_GE(styles->GetCount(), 2);
        // Takes the style that is not chosen, so the font really changes and the unchanged count
        // is not due to an idle call.
        styles->SetValue(styles->GetValue() == 0 ? 1 : 0);
        styles->PopupSelChanged();
        EXPECT_EQ(dialog.CountingPasses(), passes + 1) << "a style alone counts nothing";
        EXPECT_EQ(labels(), serifLabels);
    });
}

// While a taken name waits for its caution, and while the linkage tab
// refuses its values, choosing another row goes back to the edited one.
TEST_F(FontEmbeddingDialog, ARowChangeGoesBackWhileARevertIsPendingOrTheLinkageIsRefused)
{
    FontDocument d;
    d.AddFont(u"Font 1", 1, sans);
    d.AddFont(u"Font 2", 2, sans);
    FontEmbeddingModel model(&d.doc);
    const CString name(u"Font 1*");
    Cautions cautions;
    RunDialog(model, &name, [&](nubraui::controls::UI_Dialog& window, FontEmbeddingIlskDialog& dialog) {
        FontEmbeddingTree* tree = dialog.GetTree();
        nubraui::controls::UI_MultiColumnTreeRow* family = tree->GetTopLevelRows().front().get();
        // Both fonts use the same key and so share the first family. The rows are looked up there
        // by id, and null means that the dialog built the tree differently.
        const auto rowOf = [&](int id) -> FontEmbeddingTreeNode* {
            for (const auto& child : family->GetChildRows())
                if (auto* row = dynamic_cast<FontEmbeddingTreeNode*>(child.get()); row && row->fontID == id)
                    return row;
            return nullptr;
        };
        ASSERT_TRUE(rowOf(1) && rowOf(2));
        {
            SCOPED_TRACE("a revert pending");
            dialog.GetNameField()->UI_UserEditedText(u"Font 2");
            dialog.GetNameField()->UI_UserCommitted();
            ASSERT_TRUE(model.revertPending);
            // The press moves the selection to font 2 and the dialog moves it back to 1. The
            // revert must still be pending afterwards: it belongs to the name field of font 1, and
            // font 2 would be given the old name otherwise.
            tree->SelectRow(rowOf(2), true, true);
            EXPECT_EQ(tree->GetSelectedRowID(), 1);
            EXPECT_TRUE(model.revertPending);
            // The delayed caution still comes, once, and the field returns to the name of the font
            // that stayed selected.
            tree->UI_FireTimer(FontEmbeddingIlskDialog::kRevertTimer);
            EXPECT_EQ(dialog.GetNameField()->GetText(), u"Font 1");
            EXPECT_EQ(cautions.texts.size(), 1u);
        }
        {
            SCOPED_TRACE("the linkage refused");
            auto* tabs = Node<nubraui::controls::UI_TabContainer>(window, "UI_TAB_GROUP");
            ASSERT_TRUE(tabs);
            // The linkage values are looked at while this tab is shown, so it has to be in front
            // for the refusal.
            tabs->SetCurrentTab(1);
            // Sharing at runtime needs an address, and an empty one is refused. Setting both in
            // the model spares the test the typing.
            model.exportForRuntimeSharing = true;
            model.url = CString();
            tree->SelectRow(rowOf(2), true, true);
            EXPECT_EQ(tree->GetSelectedRowID(), 1);
            EXPECT_EQ(dialog.GetNameField()->GetText(), u"Font 1");
            // With the sharing off the empty address no longer matters. The same selection now
            // goes through, which shows that it was the linkage that held it back.
            model.exportForRuntimeSharing = false;
            tree->SelectRow(rowOf(2), true, true);
            EXPECT_EQ(tree->GetSelectedRowID(), 2) << "accepted values let the row change";
            EXPECT_EQ(dialog.GetNameField()->GetText(), u"Font 2");
        }
    });
}

// Help opens the dialog's own topic.
TEST_F(FontEmbeddingDialog, HelpOpensTheFontEmbeddingTopic)
{
    struct Client : kestoprocore::HelpClient {
        std::vector<std::string>* topics;
        // Notes topics in a list that belongs to the test, since the client itself is handed over
        // and cannot be asked later.
        explicit Client(std::vector<std::string>* t) : topics(t) {}
        int Initialize(const std::string&, const std::string&) override { return 0; }
        int DisplayPage(const std::string& topic) override
        {
            topics->push_back(topic);
            return 0;
        }
    };
    std::vector<std::string> topics;
    // The client has to be in place before Initialize, which is given no client of its own.
    kestoprocore::CKestoHelp::SetHelpClient(std::make_unique<Client>(&topics));
    kestoprocore::CKestoHelp::Initialize();
    FontDocument d;
    FontEmbeddingModel model(&d.doc);
    RunDialog(model, nullptr, [&](nubraui::controls::UI_Dialog& window, FontEmbeddingIlskDialog&) {
        auto* help = Node<nubraui::controls::UI_InteractiveControlView>(window, "UI_BTN_HELP");
        ASSERT_TRUE(help);
        help->UI_UserChangedValue(1);
    });
    // Takes the client away while the list it writes to still exists.
    kestoprocore::CKestoHelp::SetHelpClient(nullptr);
    EXPECT_EQ(topics, std::vector<std::string>{"HELPID_DIALOG_FONTEMBEDDING"});
}

// A family of an unknown font type shows the blank icon, each known type
// its own one; font rows show none.
TEST_F(FontEmbeddingDialog, AnUnknownFontTypeShowsTheBlankIcon)
{
    PngSizeReader reader;
    nubraui::drawbot::DrawSupplier* const before = nubraui::drawbot::GetDrawSupplier();
    nubraui::drawbot::SetDrawSupplier(&reader);
    FontDocument d;
    FontEmbeddingModel model(&d.doc);
    RunDialog(model, nullptr, [&](nubraui::controls::UI_Dialog&, FontEmbeddingIlskDialog& dialog) {
        FontEmbeddingTree* tree = dialog.GetTree();
        // The row is made for the question alone and is not added to the tree; the icon depends on
        // the row's type.
        const auto iconOf = [&](int type) {
            FontEmbeddingTreeNode family(u"Family", tree);
            family.fontType = type;
            return tree->GetIconForRow(&family);
        };
        // Type 0 is the unknown one. The comparisons below are between pointers, so the other
        // unknown types must give the very same picture and not one that looks alike.
        const auto blank = iconOf(0);
        ASSERT_TRUE(blank);
        // The values just outside 1 to 5 on both sides, and one far away, must not be used to look
        // up an icon by position.
        for (int type : {-1, 6, 99})
            EXPECT_EQ(iconOf(type), blank) << "type " << type;
        for (int type = 1; type <= 5; ++type) {
            EXPECT_TRUE(iconOf(type)) << "type " << type;
            EXPECT_NE(iconOf(type), blank) << "type " << type;
        }
        // A row built with a style is a font row, which has no icon, not even the blank one.
        FontEmbeddingTreeNode font(u"Font 1", u"Book", tree);
        EXPECT_FALSE(tree->GetIconForRow(&font));
    });
    nubraui::drawbot::SetDrawSupplier(before);
}

// A family and a style typed into the popups complete in their fields and
// change no font until Return, which moves the selected font; each font
// counts from the family and style it shows, also after another font took
// the same typed ones.
TEST_F(FontEmbeddingDialog, AFamilyAndAStyleTypedIntoThePopupsGoIntoTheFontOnReturn)
{
    FontDocument d;
    d.AddFont(u"Font 1", 1, sans);
    d.AddFont(u"Font 2", 2, sans);
    FontaroFontManagerBase* manager = FontaroFontManagerBase::GetInstance();
    const std::u16string sansFamily = manager->GetFamilyName(sans).Str();
    const std::u16string serifFamily =
        manager->GetFamilyName(manager->GetFontMenuID(manager->LookupFont(CString(u"DejaVuSerif")))).Str();
    FontEmbeddingModel model(&d.doc);
    const CString name(u"Font 1*");
    RunDialog(model, &name, [&](nubraui::controls::UI_Dialog& window, FontEmbeddingIlskDialog& dialog) {
        tarvel::KestoFontNamePreviewPopup* families = dialog.GetFamilyPopup();
        tarvel::KestoFontStylePreviewPopup* styles = dialog.GetStylePopup();
        FontEmbeddingTree* tree = dialog.GetTree();
        // The second round is the one that matters: the popups have just shown the serif family
        // for font 1 and must show the sans family again for font 2 before anything is typed.
        for (int id : {1, 2}) {
            SCOPED_TRACE("font " + std::to_string(id));
            tree->SelectRowByID(id, false);
            ASSERT_EQ(tree->GetSelectedRowID(), id);
            ASSERT_EQ(families->GetValueString(), sansFamily);
            // The last letter is left out, so the field can hold the full name only by completing
            // it. Without Return the record must still have its old family.
            tarvel::testing::TypeIntoPopup(*families, serifFamily.substr(0, serifFamily.size() - 1), false);
            // Named with its class, the call reaches the popup's own version and not one that a
            // derived class puts in its place.
            EXPECT_EQ(families->UI_Popup::GetValueString(), serifFamily) << "completed in the field";
            EXPECT_EQ(model.FindFont(id)->familyName.Str(), sansFamily) << "typing changes no font";
            // The same text as the completed one, now with Return, and this is what moves the
            // font.
            tarvel::testing::TypeIntoPopup(*families, serifFamily, true);
            EXPECT_EQ(model.FindFont(id)->familyName.Str(), serifFamily) << "Return takes the typed family";
            EXPECT_EQ(tree->GetSelectedRowID(), id) << "the font stays selected";
            EXPECT_TRUE(tree->FindFontRow(CString(serifFamily))) << "under its new family";
        }
        // Both fonts on the serif family now, on the same style; each takes
        // another one typed.
        ASSERT_GE(styles->GetCount(), 2);
        const std::u16string shown = model.FindFont(1)->styleName.Str();
        // The first style in the list that is not the one shown; both fonts are expected to go
        // from the one to the other.
        const std::u16string typed = styles->GetItemValueString(styles->GetItemValueString(0) == shown ? 1 : 0);
        for (int id : {1, 2}) {
            SCOPED_TRACE("style of font " + std::to_string(id));
            tree->SelectRowByID(id, false);
            // Font 1 has taken the typed style by the second round, yet font 2 must still have the
            // old one, both in its record and in the popup.
            ASSERT_EQ(model.FindFont(id)->styleName.Str(), shown);
            ASSERT_EQ(styles->GetValueString(), shown);
            tarvel::testing::TypeIntoPopup(*styles, typed, false);
            EXPECT_EQ(model.FindFont(id)->styleName.Str(), shown) << "typing changes no font";
            // Return comes as a separate key here, after the record was seen unchanged. It must
            // take the text that is already in the field.
            tarvel::testing::PressKeyOnPopup(*styles, nubraui::ui::kKeyReturn);
            EXPECT_EQ(model.FindFont(id)->styleName.Str(), typed) << "Return takes the typed style";
            EXPECT_EQ(tree->GetSelectedRowID(), id);
        }
        window.RequestDefault();
        EXPECT_TRUE(window.IsClosed());
    });
    for (const char16_t* font : {u"Font 1", u"Font 2"}) {
        CFontElem* item = CFontElem::FindFontElem(&d.doc, CString(font));
        ASSERT_TRUE(item);
        // The families are compared through the font key, as this is what the item keeps. Both
        // items must have it, not just the one that was selected at OK.
        EXPECT_EQ(manager->GetFamilyName(item->GetTextStyle()->StyleGetFontKey()).Str(), serifFamily);
    }
}

// A font row's text is inset by 12 on both sides of its cell, enabled or
// not; a family row's text starts right of its icon, or at the cell's own
// inset without one.
TEST_F(FontEmbeddingDialog, FontRowsAreInsetBy12AndFamiliesStartRightOfTheirIcon)
{
    PngSizeReader reader;
    nubraui::drawbot::DrawSupplier* const before = nubraui::drawbot::GetDrawSupplier();
    nubraui::drawbot::SetDrawSupplier(&reader);
    FontDocument d;
    FontEmbeddingModel model(&d.doc);
    RunDialog(model, nullptr, [&](nubraui::controls::UI_Dialog&, FontEmbeddingIlskDialog& dialog) {
        FontEmbeddingTree* tree = dialog.GetTree();
        // Placed away from 0, so that a position worked out without the cell's own left edge gives
        // a wrong number.
        const nubraui::controls::RectF cell{30, 40, 200, 18};
        // The tree's own text inset in a cell.
        const float textInset = 5;
        FontEmbeddingTreeNode font(u"Font 1", u"Book", tree);
        FontEmbeddingTreeNode family(u"Sans", tree);
        family.fontType = 2;
        // The same kind of family row as the one above, but drawn by a tree that has no icons.
        FontEmbeddingTreeNode bare(u"Sans", tree);
        bare.fontType = 2;
        struct Case {
            const char* name;
            FontEmbeddingTreeNode* row;
            bool enabled;
            float left;   // where the text starts
            float right;  // the clip's right edge, 0: not checked
        };
        const float inset = FontEmbeddingTree::kFontRowInset;
        // For the font row the text starts at 30 + 12 + 5 = 47 and is clipped at 230 - 12 = 218. A
        // family row is clipped at the cell's edge, 230, since the inset belongs to font rows.
        const Case cases[] = {
            {"a font row", &font, true, 30 + inset + textInset, 30 + 200 - inset},
            {"a font row, disabled", &font, false, 30 + inset + textInset, 30 + 200 - inset},
            {"a family row", &family, true, 30 + FontEmbeddingTree::kFolderTextOffset + textInset, 30 + 200},
        };
        ASSERT_EQ(inset, 12.0f);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            tree->SetEnabled(c.enabled);
            // A new recorder for each row, so that the one text and the clips found belong to this
            // drawing.
            tarvel::testing::RecordingDrawbot drawbot;
            tree->DrawCell(drawbot, *c.row, 0, cell);
            const auto texts = drawbot.Of(tarvel::testing::DrawCall::kText);
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].text, c.row->displayName);
            EXPECT_FLOAT_EQ(texts[0].rect.left, c.left);
            ASSERT_FALSE(drawbot.clips.empty());
            for (const auto& clip : drawbot.clips)
                EXPECT_FLOAT_EQ(clip.right, c.right) << "the text is clipped there";
        }
        // One of the rows disabled the dialog's tree, so it is turned on again before it is used
        // further.
        tree->SetEnabled(true);
        // Without icons (none loaded) a family row's text takes no offset.
        FontEmbeddingTree plain;
        tarvel::testing::RecordingDrawbot drawbot;
        plain.DrawCell(drawbot, bare, 0, cell);
        ASSERT_EQ(drawbot.Of(tarvel::testing::DrawCall::kText).size(), 1u);
        EXPECT_FLOAT_EQ(drawbot.Of(tarvel::testing::DrawCall::kText)[0].rect.left, 30 + textInset);
        EXPECT_TRUE(tree->GetIconForRow(&family)) << "the dialog's tree has the icons";
    });
    nubraui::drawbot::SetDrawSupplier(before);
}

// The tree reaches down to the tab group's bottom, one pixel further; plus
// and minus sit below both, under the tree's left edge, clear of it.
TEST_F(FontEmbeddingDialog, TheTreeReachesTheTabGroupsBottomWithPlusAndMinusBelow)
{
    FontDocument d;
    FontEmbeddingModel model(&d.doc);
    RunDialog(model, nullptr, [&](nubraui::controls::UI_Dialog& window, FontEmbeddingIlskDialog&) {
        // The views sit in different parents, so their own frames could not be compared; the root
        // frame is measured from the window. A missing view is reported by name and gives an empty
        // frame, so the remaining checks still run.
        const auto frame = [&](const char* name) {
            auto* view = Node<nubraui::controls::UI_View>(window, name);
            EXPECT_TRUE(view) << name;
            return view ? view->GetRootFrame() : nubraui::controls::RectF{};
        };
        const nubraui::controls::RectF tree = frame("UI_TREE_FONTS");
        const nubraui::controls::RectF tabs = frame("UI_TAB_GROUP");
        EXPECT_EQ(tree.y, tabs.y);
        // The one pixel more is intended and checked exactly, so a change of either height shows
        // here.
        EXPECT_EQ(tree.y + tree.height, tabs.y + tabs.height + 1);
        for (const char* button : {"UI_BTN_PLUS", "UI_BTN_MINUS"}) {
            SCOPED_TRACE(button);
            const nubraui::controls::RectF at = frame(button);
            EXPECT_GT(at.y, tree.y + tree.height) << "below the tree, not covered by it";
            EXPECT_GE(at.x, tree.x);
            // The right edge of both buttons must stay left of the tab group, which keeps them in
            // the column of the tree.
            EXPECT_LT(at.x + at.width, tabs.x) << "under the tree";
        }
        EXPECT_EQ(frame("UI_BTN_PLUS").x, tree.x);
    });
}

// A font whose style the family does not list shows no style and no font
// information; one whose style is listed shows that face's.
TEST_F(FontEmbeddingDialog, AStyleTheFamilyDoesNotListShowsNoFontInformation)
{
    FontDocument d;
    d.AddFont(u"Font 1", 1, sans);
    d.AddFont(u"Font 2", 2, sans);
    FontEmbeddingModel model(&d.doc);
    // Changed in the record before the dialog opens, so the row is built with a style that the
    // popup cannot find in the family.
    model.FindFont(2)->styleName = CString(u"No Such Style");
    const CString name(u"Font 1*");
    RunDialog(model, &name, [&](nubraui::controls::UI_Dialog& window, FontEmbeddingIlskDialog& dialog) {
        auto* info = Node<nubraui::controls::UI_TextEdit>(window, "UI_COPYRIGHT");
        ASSERT_TRUE(info);
        // The first font comes first to show that the field does get filled. Empty from the start,
        // it would pass the check on the second font for the wrong reason.
        EXPECT_NE(CString(info->GetText()).ToUtf8().find("DejaVu Sans"), std::string::npos)
            << CString(info->GetText()).ToUtf8();
        dialog.GetTree()->SelectRowByID(2, false);
        // With -1 no style is chosen, and so there is no face whose information could be shown.
        // The text of the font seen before has to be cleared.
        EXPECT_EQ(dialog.GetStylePopup()->GetValue(), -1);
        EXPECT_EQ(info->GetText(), u"") << "no style chosen";
        // Back on the first font the information returns, so clearing it did not last.
        dialog.GetTree()->SelectRowByID(1, false);
        EXPECT_NE(info->GetText(), u"");
    });
}

// With no font chosen the editing controls work on what they show: the
// name committed, the family, the ranges and the characters shown become
// those of the next font plus makes.
TEST_F(FontEmbeddingDialog, WhatIsShownWithoutAFontGoesIntoTheNextNewFont)
{
    FontDocument d;
    FontaroFontManagerBase* manager = FontaroFontManagerBase::GetInstance();
    const std::u16string serif =
        manager->GetFamilyName(manager->GetFontMenuID(manager->LookupFont(CString(u"DejaVuSerif")))).Str();
    FontEmbeddingModel model(&d.doc);
    RunDialog(model, nullptr, [&](nubraui::controls::UI_Dialog& window, FontEmbeddingIlskDialog& dialog) {
        // The whole test depends on starting without a font: with one selected, the edits below
        // would go into its record.
        ASSERT_EQ(dialog.GetTree()->GetSelectedRowID(), -1);
        dialog.GetNameField()->UI_UserEditedText(u"Heading");
        dialog.GetNameField()->UI_UserCommitted();
        tarvel::KestoFontNamePreviewPopup* families = dialog.GetFamilyPopup();
        // As the style and family choices above, the value is set first and then reported.
        families->SetValue(families->FindStringExact(serif));
        families->PopupSelChanged();
        size_t numerals = 0;
        while (numerals < dialog.GetRangeRows().size() && dialog.GetRangeRows()[numerals].groupID != 3)
            ++numerals;
        ASSERT_LT(numerals, dialog.GetRangeRows().size());
        dynamic_cast<tarvel::UI_KestoListBoxItem*>(dialog.GetRangeList()->GetItem(numerals))->SetChecked(true);
        dialog.OnIncludeRanges();
        dialog.GetCharactersField()->UI_UserEditedText(u"xy");
        // Plus reads the name, family, ranges and characters from the model, where the controls
        // have put them, and selects the new font.
        dialog.OnPlusButton();
        const int id = dialog.GetTree()->GetSelectedRowID();
        ASSERT_GE(id, 0);
        const EmbeddedFont* font = model.FindFont(id);
        EXPECT_EQ(U8(font->symbolName), "Heading");
        EXPECT_EQ(font->familyName.Str(), serif);
        EXPECT_EQ(U8(font->embedRanges), "3");
        EXPECT_EQ(U8(font->embeddedCharacters), "xy");
        // The new font is now the one shown, and its name has not been replaced by a proposed one
        // such as "Font 1".
        EXPECT_EQ(dialog.GetNameField()->GetText(), u"Heading");
        window.RequestDefault();
        EXPECT_TRUE(window.IsClosed());
    });
    CFontElem* made = CFontElem::FindFontElem(&d.doc, CString(u"Heading"));
    ASSERT_TRUE(made);
    // The values survive OK and are in the library item, not just in the record.
    EXPECT_EQ(U8(made->GetEmbedRanges()), "3");
}

// Minus asks about the font by its family and row; Cancel keeps it.
TEST_F(FontEmbeddingDialog, CancelOnTheDeleteQuestionKeepsTheFont)
{
    FontDocument d;
    d.AddFont(u"Font 1", 1, sans);
    FontEmbeddingModel model(&d.doc);
    const CString name(u"Font 1*");
    // The question is answered with Cancel here, where the other tests answer OK.
    Cautions cautions(tarvel::alerts::UI_MessageBox::kButtonCancel);
    std::string row;
    RunDialog(model, &name, [&](nubraui::controls::UI_Dialog& window, FontEmbeddingIlskDialog& dialog) {
        // Kept for the comparison with the question, which is checked after the window is gone.
        row = CString(dialog.GetTree()->GetSelectedNonFolderRow()->displayName).ToUtf8();
        dialog.OnMinusButton();
        EXPECT_EQ(dialog.GetTree()->GetSelectedRowID(), 1);
        EXPECT_FALSE(model.fonts.front()->deleted);
        EXPECT_TRUE(dialog.GetMinusButton()->IsEnabled());
        // Closed with OK and not cancelled, so a record wrongly marked as deleted would lose its
        // item.
        window.RequestDefault();
        EXPECT_TRUE(window.IsClosed());
    });
    ASSERT_EQ(cautions.texts.size(), 1u);
    const std::string family = U8(FontaroFontManagerBase::GetInstance()->GetFamilyName(sans));
    // The question names the font by its family, a blank and the text of its row, in quotation
    // marks.
    EXPECT_NE(cautions.texts[0].find("delete \"" + family + " " + row + "\"?"), std::string::npos) << cautions.texts[0];
    EXPECT_TRUE(CFontElem::FindFontElem(&d.doc, CString(u"Font 1")));
}

namespace {

// The check and edit buttons of the class and of the base class are usable
// exactly when their field is: with nothing exported, once exported for
// script, on a family row and with no row.
TEST_F(FontEmbeddingDialog, TheClassButtonsAreEnabledWithTheirFields)
{
    FontDocument d;
    d.AddFont(u"Font 1", 1, sans);
    FontEmbeddingModel model(&d.doc);
    const CString name(u"Font 1*");
    RunDialog(model, &name, [&](nubraui::controls::UI_Dialog& window, FontEmbeddingIlskDialog& dialog) {
        auto* classField = Node<nubraui::controls::UI_View>(window, "UI_CLASS");
        auto* baseField = Node<nubraui::controls::UI_View>(window, "UI_BASECLASS");
        auto* exportAS = Node<nubraui::controls::UI_Checkbox>(window, "UI_CB_EXPORT_ACTIONSCRIPT");
        ASSERT_TRUE(classField && baseField && exportAS);
        // expected: 1 the class field enabled, 0 disabled, -1 either.
        const auto check = [&](const char* state, int expected) {
            SCOPED_TRACE(state);
            if (expected >= 0)
                EXPECT_EQ(classField->IsEnabled(), expected == 1);
            for (const char* button : {"UI_BTN_CLASS_CHECK", "UI_BTN_CLASS_EDIT"})
                EXPECT_EQ(Node<nubraui::controls::UI_View>(window, button)->IsEnabled(), classField->IsEnabled())
                    << button;
            for (const char* button : {"UI_BTN_BASE_CHECK", "UI_BTN_BASE_EDIT"})
                EXPECT_EQ(Node<nubraui::controls::UI_View>(window, button)->IsEnabled(), baseField->IsEnabled())
                    << button;
        };
        check("opened, nothing exported", 0);
        // The class fields come on with this box, and their buttons have to follow in the same
        // moment.
        exportAS->Toggle();
        check("exported for script", 1);
        dialog.GetTree()->SelectRow(dialog.GetTree()->GetTopLevelRows().front().get(), true, true);
        check("a family row", 0);
        // Leaves the dialog without any row, which is a state of its own and not the same as a
        // family row.
        dialog.GetTree()->DeselectAllRows(true);
        check("no row", -1);
    });
}

} // namespace

namespace {

// A list's header draws the sort column's direction (a triangle of four
// strokes) unless its indicator is switched off; the Font Embedding tree's
// titles cannot be moved by the user.
TEST(TreeHeader, TheSortDirectionIsDrawnUnlessItsIndicatorIsOff)
{
    // A plain tree with two columns, since the drawing of the header is shared and does not belong
    // to the font tree.
    nubraui::controls::UI_MultiColumnTree tree(0, 18);
    tree.AddColumn(120);
    tree.AddColumn(120);
    nubraui::controls::UI_MultiColumnTreeHeaderRow* header = tree.CreateHeaderRow();
    header->SetSortColumn(header->GetColumnAt(1));
    // Draws the header into a new recorder and counts the lines, so that two calls can be
    // compared.
    const auto lines = [&] {
        tarvel::testing::RecordingDrawbot drawbot;
        tarvel::controls::DrawTreeHeader(tree, drawbot, 240);
        return drawbot.Of(tarvel::testing::DrawCall::kLine).size();
    };
    EXPECT_TRUE(header->IsSortIndicatorShown()) << "shown unless switched off";
    // The header also draws other lines, so the number with the triangle is the measure. Without
    // the indicator it must fall by exactly four.
    const size_t shown = lines();
    header->ShowSortIndicator(false);
    EXPECT_EQ(lines(), shown - 4);

    tarvel::dialogs::FontEmbeddingTree fonts;
    // Makes the header row, which is why it is asked for afterwards. No controller is needed for
    // that.
    fonts.InitTree(nullptr);
    ASSERT_TRUE(fonts.GetHeaderRow());
    EXPECT_FALSE(fonts.GetHeaderRow()->IsUserColumnMoveAllowed());
}

} // namespace
