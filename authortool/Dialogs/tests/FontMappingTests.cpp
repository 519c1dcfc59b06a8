// Font Mapping: the model over the missing-font map (the document's
// missing fonts listed, defaults picked and saved, rows edited, reset and
// deleted, OK storing the substitutes), the check when a document is shown,
// and the dialog run headless on the "FontMapping" layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDoc.h"
#include "Dialogs/FontMappingDialog.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Dialogs/tests/LayoutRuns.h"
#include "FontManagement/FontManagerBase.h"
#include "FontManagement/FontMap.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/TextStyle.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "Preferences/KSPreferences.h"
#include "SketchView/SketchView.h"
#include "Utility/DialogHandler.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "ui/UI_TarvelControls_Kesto/tests/ControlsTestSupport.h"

namespace {

using kestoprocore::KSPreferences;
using tarvel::controls::ItemTree;
using tarvel::controls::ItemTreeNode;
using tarvel::model::FontMappingDialogModel;
using tarvel::model::FontMappingItem;

// Turns text into UTF-8 so that it can be compared with plain string literals and joined with "|"
// into one row string, which also keeps a failed comparison readable.
std::string U8(const CString& text) { return text.ToUtf8(); }
std::string U8(const std::u16string& text) { return CString(text).ToUtf8(); }

// Reads the stored setting afresh. The fallback 77 differs from the 0 and 1 the tests expect, so a
// setting that was not stored can't pass for either of them.
int DialogPreference() { return KSPreferences::GetProfileInt(u"Settings", u"UseFontMappingDlg", 77); }

// The fixture fonts, an application with the layouts, an empty map and the
// dialog switched on.
class FontMapping : public ::testing::Test {
protected:
    // Brings the shared state to a known start: a cleared map, two font keys that are not 0, and
    // the preference at 1. The order matters, since the font lookups need the fixture fonts, which
    // are checked first.
    void SetUp() override
    {
        // Skipping returns from SetUp at once. The test body is then not run but TearDown still
        // is, with map still null.
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
        // The map is reached through GetInstance and outlives a single test, so entries left by an
        // earlier test would show up as extra rows here. That is why it is cleared both before and
        // after a test.
        map = CFontMap::GetInstance();
        ASSERT_NE(map, nullptr);
        map->Clear();
        manager = FontaroFontManagerBase::GetInstance();
        sans = manager->GetFontMenuID(manager->LookupFont(CString(u"DejaVuSans")));
        serif = manager->GetFontMenuID(manager->LookupFont(CString(u"DejaVuSerif")));
        // Key 0 is what the tests read as "system default", so a failed lookup giving 0 would make
        // a row mapped to a real font look like a row on the default.
        ASSERT_NE(sans, 0u);
        ASSERT_NE(serif, 0u);
        // Written again for each test because some tests end with the setting at 0, and that value
        // would otherwise carry over into the next one.
        KSPreferences::WriteProfileInt(u"Settings", u"UseFontMappingDlg", 1);
    }
    void TearDown() override
    {
        // Null when SetUp skipped before it fetched the map.
        if (map)
            map->Clear();
    }

    // A text in the scene's keyframe whose font is not installed.
    CPicText* AddText(const char16_t* font)
    {
        auto* text = new CPicText;
        d.key->AddChild(text, CPicObj::kLast);
        text->SetText(CString(u"Hello"));
        // The text refers to its font by name, through its first style. That name is what the
        // model later lists as missing, so it must not match one of the fixture fonts.
        text->styles[0].StyleSetFont(CString(font));
        return text;
    }

    // Members are built from top to bottom and destroyed in reverse: the document goes first, then
    // the application, then the fonts. Keep this order, so that the document never outlives what
    // it was built on.
    fonttest::ManagedFonts fonts;
    kestopro::App app;
    symboltest::SymbolDocument d;
    CFontMap* map = nullptr;
    FontaroFontManagerBase* manager = nullptr;
    // Font keys of the two fixture families, in the same form as the model's fontKeys and the key
    // GetMappedFont returns, so they can be compared directly.
    uint32_t sans = 0;
    uint32_t serif = 0;
};

// Flattens the rows to "missing|family|style" in list order. A row on the default has an empty
// style and so ends in a bar, as in "Gone Grotesk|" + label + "|".
std::vector<std::string> Rows(const FontMappingDialogModel& model)
{
    std::vector<std::string> rows;
    for (size_t i = 0; i < model.mappingItems.size(); ++i)
        rows.push_back(U8(model.ItemAt(i)->missingFontName) + "|" + U8(model.ItemAt(i)->substituteFamily) + "|" +
                       U8(model.ItemAt(i)->substituteStyle));
    return rows;
}

// ---- The model ---------------------------------------------------------------

TEST_F(FontMapping, TheDocumentListsItsMissingFontsAndDefaultsAreSavedBeforeAnyDialog)
{
    // A mapping of another document, one with a substitute and one without.
    map->AddDummyEntry(u"Elsewhere Sans", u"DejaVuSerif", serif);
    AddText(u"Gone Grotesk");
    AddText(u"Lost Serif");
    // This font is missing from the document too, but it has a mapping already. Its row must
    // therefore keep the serif substitute instead of falling back to the default as "Gone Grotesk"
    // does.
    map->AddDummyEntry(u"Lost Serif", u"DejaVuSerif", serif);
    {
        // The block ends the model before the map is looked at. ValidateAndApply is not called in
        // it, so the default found in the map afterwards was saved without any OK.
        FontMappingDialogModel model(&d.doc);
        model.Initialize();
        EXPECT_FALSE(model.listAllMappings);
        const std::string label = U8(map->GetSystemChosenFontString());
        const std::string serifFamily = U8(manager->GetFamilyName(serif));
        const std::string serifStyle = U8(manager->GetStyleName(serif));
        // "Elsewhere Sans" is in the map but not used by this document, so it gives no row.
        EXPECT_EQ(Rows(model), (std::vector<std::string>{"Gone Grotesk|" + label + "|",
                                                         "Lost Serif|" + serifFamily + "|" + serifStyle}));
        // fontKeys runs parallel to the rows: entry 0 belongs to "Gone Grotesk", which is on the
        // default, and entry 1 to "Lost Serif".
        EXPECT_EQ(model.fontKeys, (std::vector<uint32_t>{0, serif}));
        EXPECT_EQ(map->GetNumListed(), 2);
    }
    // The font met without a mapping is mapped to the system default (key 0),
    // which lists as the "System Default Font" label and counts as a
    // substitute: no default is chosen, so the map keeps the label as the
    // substitute name rather than the system default font's name.
    CString substitute;
    // Starts at a value that is not expected, so the 0 checked below must have been written by
    // GetMappedFont.
    uint32_t key = 77;
    ASSERT_TRUE(map->GetMappedFont(u"Gone Grotesk", substitute, key));
    EXPECT_EQ(U8(substitute), U8(map->GetSystemChosenFontString()));
    EXPECT_NE(U8(substitute), U8(FontaroFontManagerBase::GetSystemDefaultFontName()));
    EXPECT_EQ(key, 0u);
    {
        SCOPED_TRACE("without a document: every mapping");
        FontMappingDialogModel model(nullptr);
        model.Initialize();
        EXPECT_TRUE(model.listAllMappings);
        // The three are the two entries added by hand and "Gone Grotesk", which the first model
        // put into the map while it was initialized.
        EXPECT_EQ(model.mappingItems.size(), 3u);
    }
}

// Follows one model through its edits. The keys go from three times serif to {sans, sans, serif},
// then {0, 0, 0}, then {sans, 0, 0}, and after the deletion {sans, 0}. Each step builds on the one
// before, so the steps can't be reordered without new expected values.
TEST_F(FontMapping, RowsTakeAFamilyAStyleTheDefaultOrGoAndOKStoresThem)
{
    for (const char16_t* name : {u"Alpha", u"Beta", u"Gamma"})
        map->AddDummyEntry(name, u"DejaVuSerif", serif);
    FontMappingDialogModel model(nullptr);
    model.Initialize();
    ASSERT_EQ(model.mappingItems.size(), 3u);
    const CString label = map->GetSystemChosenFontString();
    const FontMappingDialogModel::Nodes firstTwo{model.mappingItems[0], model.mappingItems[1]};

    // This overload sets family, style and key together. The one used further down takes only a
    // style and a key and leaves the family to be worked out.
    model.UpdateFontItems(&firstTwo, CString(u"DejaVu Sans"), CString(u"Book"), sans);
    EXPECT_EQ(model.fontKeys, (std::vector<uint32_t>{sans, sans, serif}));
    EXPECT_EQ(U8(model.ItemAt(1)->substituteStyle), "Book");

    // An empty list resets every row.
    const FontMappingDialogModel::Nodes none;
    model.UseDefaultFont(&none);
    EXPECT_EQ(model.fontKeys, (std::vector<uint32_t>{0, 0, 0}));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(model.ItemAt(i)->substituteFamily, label);

    // A style on a row showing the default takes the key's family.
    const FontMappingDialogModel::Nodes first{model.mappingItems[0]};
    model.UpdateFontItems(&first, CString(u"Book"), sans);
    EXPECT_EQ(model.ItemAt(0)->substituteFamily, manager->GetFamilyName(sans));

    // Deleting removes the row and its key together.
    const FontMappingDialogModel::Nodes middle{model.mappingItems[1]};
    model.DeleteFonts(&middle);
    EXPECT_EQ(Rows(model).size(), 2u);
    EXPECT_EQ(model.fontKeys, (std::vector<uint32_t>{sans, 0}));
    // Until OK the entry stays in the map and is merely marked. ValidateAndApply then removes it,
    // which is why the later check looks for no entry at all.
    EXPECT_TRUE(map->GetEntries().at(u"Beta").deleted);

    // Stands for the "don't show again" box. It reaches the preference through ValidateAndApply,
    // where false is stored as 0.
    model.showDialogOnOpen = false;
    ASSERT_TRUE(model.ValidateAndApply());
    CString substitute;
    uint32_t key = 0;
    ASSERT_TRUE(map->GetMappedFont(u"Alpha", substitute, key));
    // A row shows the family name, but the map stores the font under the name GetPSName gives, so
    // the two must not be compared with each other.
    EXPECT_EQ(U8(substitute), U8(manager->GetPSName(sans)));
    EXPECT_EQ(key, sans);
    // A row reset to the default is stored by the default's label.
    ASSERT_TRUE(map->GetMappedFont(u"Gamma", substitute, key));
    EXPECT_EQ(substitute, label);
    EXPECT_FALSE(map->GetEntries().count(u"Beta")) << "the deletion is final";
    EXPECT_EQ(DialogPreference(), 0);
}

// ---- The check when a document is shown --------------------------------------

TEST_F(FontMapping, TheCheckOnShowingADocumentOffersTheDialogOnceAndOnlyWhenAsked)
{
    // The first four flags and numbers set up the document and the preference, and the last two
    // are the expected results. A folder document is checked only if it met a missing font, while
    // a binary one is checked regardless. With nothing to list the check counts as done without a
    // dialog, and with the preference at 0 it is not marked done.
    struct Case {
        const char* what;
        bool folderFormat;
        bool missingMet;
        bool withText;
        int preference;
        int dialogs;
        bool checkDone;
    } cases[] = {
        {"folder document, no missing font met", true, false, true, 1, 0, false},
        {"folder document that met one", true, true, true, 1, 1, true},
        {"older binary document", false, false, true, 1, 1, true},
        {"older binary document listing nothing", false, false, false, 1, 0, true},
        {"the dialog switched off", false, true, true, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case that ran the check leaves "Gone Grotesk" in the map, which would spoil the count
        // the next case makes at its end.
        map->Clear();
        // A new document for each case, because the flag that the check is done belongs to the
        // document.
        symboltest::SymbolDocument doc;
        doc.doc.SetIsXKS(c.folderFormat);
        doc.doc.SetHasMissingFonts(c.missingMet);
        if (c.withText) {
            auto* text = new CPicText;
            doc.key->AddChild(text, CPicObj::kLast);
            text->SetText(CString(u"Hi"));
            text->styles[0].StyleSetFont(CString(u"Gone Grotesk"));
        }
        KSPreferences::WriteProfileInt(u"Settings", u"UseFontMappingDlg", c.preference);
        // Answers a dialog by its default button and counts how many were run. Without such an
        // answer the headless dialog would have nobody to close it.
        dialogtest::LayoutRuns runs([](nubraui::controls::UI_Dialog& window) { window.RequestDefault(); });
        tarvel::dialogs::DoMissingFontCheckAndShow(&doc.doc);
        EXPECT_EQ(runs.runs, c.dialogs);
        EXPECT_EQ(doc.doc.IsMissingFontCheckDone(), c.checkDone);
        // Shown again (another page, another tab): nothing more.
        tarvel::dialogs::DoMissingFontCheckAndShow(&doc.doc);
        EXPECT_EQ(runs.runs, c.dialogs);
        // The condition covers both results of the check. A binary document with text expects 1
        // entry; the one listing nothing was checked but has no font, so 0; a folder document that
        // met none, or the preference at 0, expects 0 because no defaults were saved.
        EXPECT_EQ(map->GetEntries().count(u"Gone Grotesk"), c.dialogs || c.checkDone ? size_t(c.withText) : 0u);
    }
    // A null document must be accepted. There is no expectation, as returning normally is the
    // whole test.
    tarvel::dialogs::DoMissingFontCheckAndShow(nullptr);
}

// The stage view asks for the check each time it shows a page.
TEST_F(FontMapping, ShowingAPageAsksForTheCheck)
{
    // Stands in for the application's dialog handler and just notes the documents it is asked
    // about, so no dialog is needed to see the request.
    struct Asked : kestoprocore::ui::KestoDialogHandler {
        std::vector<CSketchDoc*> documents;
        void DoMissingFontCheckAndShow(CSketchDoc* doc) override { documents.push_back(doc); }
    } asked;
    kestoprocore::ui::KestoDialogHandler* previous = kestoprocore::ui::InstallMasterKestoDialogHandler(&asked);
    // Gives the view a selection list and a screen rectangle of its own, so that SetPage can run
    // without a real window.
    struct View : CSketchView {
        CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
        SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
        CFrameSelectionList frames;
    } view;
    view.SetPage(&d.scene);
    view.SetPage(&d.scene);  // the page shown already: nothing
    // Put back before the expectation and before the local handler goes out of scope. Left
    // installed, the master handler would point to a destroyed object.
    kestoprocore::ui::InstallMasterKestoDialogHandler(previous);
    // Exactly one entry is expected after two SetPage calls, and it must be the document that owns
    // the scene, although the view was given only the scene.
    EXPECT_EQ(asked.documents, std::vector<CSketchDoc*>{&d.doc});
}

// With true as the second argument the dialog is not run and the answer is 2, the same value a
// cancelled dialog gives. With false it runs, and the default button gives 1. A caller can't tell
// "not shown" from "cancelled" by the result.
TEST_F(FontMapping, WithoutShowingTheDialogAnswersTwoAfterTheDefaults)
{
    AddText(u"Gone Grotesk");
    dialogtest::LayoutRuns runs([](nubraui::controls::UI_Dialog& window) { window.RequestDefault(); });
    EXPECT_EQ(tarvel::dialogs::DoFontMappingDialog(&d.doc, true), 2);
    EXPECT_EQ(runs.runs, 0);
    // Checked before the second call, since that one would put the entry in the map by itself.
    EXPECT_TRUE(map->GetEntries().count(u"Gone Grotesk"));
    EXPECT_EQ(tarvel::dialogs::DoFontMappingDialog(&d.doc, false), 1);
    EXPECT_EQ(runs.runs, 1);
}

// ---- The dialog --------------------------------------------------------------

template <class T>
T* Node(nubraui::controls::UI_Dialog& window, const char* name)
{
    // Gives null both when the view is not in the layout and when it has another type, so one null
    // check finds a renamed control as well as a changed one.
    return dynamic_cast<T*>(nubraui::controls::FindViewByID(window, name));
}

// Finds the dialog's controls by their layout names. The pointers belong to the window, so use
// them only inside the callback that got the window.
struct Controls {
    ItemTree* tree;
    tarvel::KestoFontNamePreviewPopup* family;
    tarvel::KestoFontStylePreviewPopup* style;
    nubraui::controls::UI_View* remove;
    nubraui::controls::UI_View* reset;
    nubraui::controls::UI_View* ok;
    nubraui::controls::UI_Checkbox* dontShow;
    nubraui::controls::UI_StaticText* text;
    explicit Controls(nubraui::controls::UI_Dialog& window)
        : tree(Node<ItemTree>(window, "UI_ITEM_TREE")),
          family(Node<tarvel::KestoFontNamePreviewPopup>(window, "UI_COMBO_FAMILY")),
          style(Node<tarvel::KestoFontStylePreviewPopup>(window, "UI_COMBO_STYLE")),
          remove(Node<nubraui::controls::UI_View>(window, "ID_Fontmapping_Deletemapping")),
          reset(Node<nubraui::controls::UI_View>(window, "ID_Fontmapping_Usedefault")),
          ok(Node<nubraui::controls::UI_View>(window, "UI_OK")),
          dontShow(Node<nubraui::controls::UI_Checkbox>(window, "UI_DONT_SHOW")),
          text(Node<nubraui::controls::UI_StaticText>(window, "ID_Fontmapping_SomeText"))
    {
    }
    // Must hold before a control is touched. RunDialog checks it once, which lets the tests use
    // the pointers without looking at them again.
    bool Complete() const { return tree && family && style && remove && reset && ok && dontShow && text; }
    // Replaces the selection: it is emptied first, then the rows are added one after another.
    // Select({0, 2}) leaves two rows selected. A row number past the end throws from at() instead
    // of reading beyond the list.
    void Select(std::initializer_list<size_t> rows) const
    {
        tree->DeselectAllRows(true);
        for (size_t row : rows)
            tree->SelectRow(tree->GetTopLevelRows().at(row).get(), true, false);
    }
    // Goes through the user-change call rather than the button's command, so the dialog's own
    // handling of the button is tested too.
    void Press(nubraui::controls::UI_View* button) const
    {
        dynamic_cast<nubraui::controls::UI_InteractiveControlView*>(button)->UI_UserChangedValue(1);
    }
};

// Runs the real dialog over a fresh model and returns its answer, 1 for OK and 2 for Cancel. The
// model lives only inside this call, so tests look at the map or the preference afterwards to see
// what was stored.
int RunDialog(CSketchDoc* document, const std::function<void(nubraui::controls::UI_Dialog&, Controls&)>& drive)
{
    FontMappingDialogModel model(document);
    model.Initialize();
    // Must exist before the dialog is shown, since it is what hands the window to the callback.
    // The callback runs inside ShowFontMappingDialog, so references to locals stay valid.
    dialogtest::LayoutRuns runs([&](nubraui::controls::UI_Dialog& window) {
        Controls controls(window);
        EXPECT_TRUE(controls.Complete());
        if (controls.Complete())
            drive(window, controls);
        // Closes what the test left open. A failed ASSERT in drive returns only from that lambda,
        // so this also ends the dialog after a failure. Tests that never press OK therefore get 2.
        if (!window.IsClosed())
            window.RequestCancel();
    });
    const int result = tarvel::dialogs::ShowFontMappingDialog(&model);
    EXPECT_EQ(runs.runs, 1);
    return result;
}

// Covers the two ends: no document and an empty map, where nothing can be confirmed, then a
// document with one missing font.
TEST_F(FontMapping, TheDialogWithoutMappingsOrOnADocument)
{
    EXPECT_EQ(RunDialog(nullptr,
                  [&](nubraui::controls::UI_Dialog& window, Controls& c) {
                      EXPECT_FALSE(c.ok->IsEnabled());
                      EXPECT_FALSE(c.reset->IsEnabled());
                      EXPECT_FALSE(c.family->IsEnabled());
                      EXPECT_FALSE(c.remove->IsEnabled());
                      EXPECT_TRUE(c.remove->IsVisible()) << "no document: mappings can be deleted";
                      EXPECT_NE(U8(c.text->GetText()).find("Some text uses fonts"), std::string::npos);
                      // OK is disabled, so asking for the default button must not be taken as an
                      // OK. The answer is 2, not 1.
                      window.RequestDefault();
                  }),
              2);
    AddText(u"Gone Grotesk");
    DocumentOf(d.doc).SetTitle(CString(u"Poster"));
    RunDialog(&d.doc, [&](nubraui::controls::UI_Dialog&, Controls& c) {
        EXPECT_TRUE(c.ok->IsEnabled());
        // Deleting is offered only in the run without a document; with one the button is hidden,
        // not just disabled.
        EXPECT_FALSE(c.remove->IsVisible());
        EXPECT_NE(U8(c.text->GetText()).find("\"Poster\""), std::string::npos) << U8(c.text->GetText());
        ASSERT_EQ(c.tree->GetTopLevelRows().size(), 1u);
        // The default's row shows the default font in the popups.
        c.Select({0});
        EXPECT_TRUE(c.family->IsEnabled());
        const uint32_t key = manager->GetDefaultFontKey();
        // rfind with position 0 tests for a prefix: the popup's text must begin with the family
        // name and may go on after it.
        EXPECT_EQ(U8(c.family->GetValueString()).rfind(U8(manager->GetFamilyName(key)), 0), 0u);
    });
}

TEST_F(FontMapping, SeveralRowsTakeOneFamilyAndOKStoresIt)
{
    for (const char16_t* name : {u"Alpha", u"Beta", u"Gamma"})
        map->AddDummyEntry(name, u"DejaVuSerif", serif);
    KSPreferences::WriteProfileInt(u"Settings", u"UseFontMappingDlg", 1);
    EXPECT_EQ(RunDialog(nullptr,
                  [&](nubraui::controls::UI_Dialog& window, Controls& c) {
                      ASSERT_EQ(c.tree->GetTopLevelRows().size(), 3u);
                      c.Select({0, 2});
                      // Looks the family up by name because its place in the list depends on the
                      // installed fonts. The check below stops the test if it isn't there.
                      const int index = c.family->FindStringExact(manager->GetFamilyName(sans).Str());
                      ASSERT_GE(index, 0);
                      EXPECT_TRUE(c.family->IsEnabled());
                      // Chosen from the open list.
                      c.family->SetValue(index);
                      c.family->PopupSelChanged();
                      EXPECT_EQ(c.family->GetValue(), index);
                      EXPECT_EQ(U8(c.family->GetValueString()), U8(manager->GetFamilyName(sans)));
                      EXPECT_EQ(c.tree->GetSelCount(), 2u) << "the rows stay selected";
                      std::vector<std::string> shown;
                      for (const auto& row : c.tree->GetTopLevelRows())
                          shown.push_back(U8(c.tree->GetItemTreeNode(row.get())->GetLabel(1)));
                      const std::string sansFamily = U8(manager->GetFamilyName(sans));
                      const std::string serifFamily = U8(manager->GetFamilyName(serif));
                      // Rows 0 and 2 were selected, so the middle one must still show serif.
                      // Column 1 holds the substitute's family.
                      EXPECT_EQ(shown, (std::vector<std::string>{sansFamily, serifFamily, sansFamily}));
                      // Don't show again, then OK.
                      c.dontShow->UI_UserChangedValue(1);
                      window.RequestDefault();
                      EXPECT_TRUE(window.IsClosed());
                  }),
              1);
    CString substitute;
    uint32_t alpha = 0;
    uint32_t gamma = 0;
    ASSERT_TRUE(map->GetMappedFont(u"Alpha", substitute, alpha));
    ASSERT_TRUE(map->GetMappedFont(u"Gamma", substitute, gamma));
    // The keys are compared with each other and by family, not with sans, because the test doesn't
    // fix which style of the family the dialog picks.
    EXPECT_EQ(alpha, gamma);
    EXPECT_EQ(manager->GetFamilyName(alpha), manager->GetFamilyName(sans));
    EXPECT_EQ(DialogPreference(), 0) << "OK writes the box";
}

TEST_F(FontMapping, DeletingEveryRowThenCancelRestoresTheMappingsAndWritesNothing)
{
    for (const char16_t* name : {u"Alpha", u"Beta"})
        map->AddDummyEntry(name, u"DejaVuSerif", serif);
    KSPreferences::WriteProfileInt(u"Settings", u"UseFontMappingDlg", 1);
    EXPECT_EQ(RunDialog(nullptr,
                  [&](nubraui::controls::UI_Dialog&, Controls& c) {
                      c.Select({0, 1});
                      EXPECT_TRUE(c.remove->IsEnabled());
                      // Deletes in the running dialog without closing it. The list empties at
                      // once, and the reset button goes off as there is nothing left to reset.
                      c.Press(c.remove);
                      EXPECT_TRUE(c.tree->GetTopLevelRows().empty());
                      EXPECT_FALSE(c.reset->IsEnabled());
                      // The mark is set in the map itself while the dialog is still open, so
                      // Cancel has to take it back there. It is not enough to drop the model.
                      EXPECT_TRUE(map->GetEntries().at(u"Alpha").deleted);
                      c.dontShow->UI_UserChangedValue(1);
                  }),
              2);
    // at() would throw if the entry were gone, so this checks both that the mapping still exists
    // and that its mark was cleared.
    EXPECT_FALSE(map->GetEntries().at(u"Alpha").deleted);
    EXPECT_FALSE(map->GetEntries().at(u"Beta").deleted);
    EXPECT_EQ(DialogPreference(), 1) << "Cancel writes nothing";
}

TEST_F(FontMapping, TheDefaultButtonResetsTheSelectionOrEveryRow)
{
    for (const char16_t* name : {u"Alpha", u"Beta"})
        map->AddDummyEntry(name, u"DejaVuSerif", serif);
    const std::string label = U8(map->GetSystemChosenFontString());
    RunDialog(nullptr, [&](nubraui::controls::UI_Dialog&, Controls& c) {
        c.Select({1});
        c.Press(c.reset);
        // Looks the row up anew on each call, so it reads what the list shows at that moment and
        // not a row kept from before the button was pressed.
        auto column = [&](size_t row) {
            return U8(c.tree->GetItemTreeNode(c.tree->GetTopLevelRows().at(row).get())->GetLabel(1));
        };
        EXPECT_EQ(column(0), U8(manager->GetFamilyName(serif)));
        EXPECT_EQ(column(1), label);
        // With nothing selected the button means all rows, matching the empty list given to
        // UseDefaultFont. Row 1 is on the default already, so row 0 is the one that shows the
        // difference.
        c.tree->DeselectAllRows(true);
        c.Press(c.reset);
        EXPECT_EQ(column(0), label);
    });
}

} // namespace

// A style chosen goes into the selected rows only, which stay selected.
TEST_F(FontMapping, AChosenStyleGoesIntoTheSelectedRowsOnly)
{
    for (const char16_t* name : {u"Alpha", u"Beta"})
        map->AddDummyEntry(name, u"DejaVuSerif", serif);
    RunDialog(nullptr, [&](nubraui::controls::UI_Dialog&, Controls& c) {
        ASSERT_EQ(c.tree->GetTopLevelRows().size(), 2u);
        c.Select({0});
        // Takes a copy of all three columns as strings, so the list can be compared before and
        // after the choice.
        const auto rows = [&] {
            std::vector<std::string> shown;
            for (const auto& row : c.tree->GetTopLevelRows()) {
                ItemTreeNode* node = c.tree->GetItemTreeNode(row.get());
                shown.push_back(U8(node->GetLabel(0)) + "|" + U8(node->GetLabel(1)) + "|" + U8(node->GetLabel(2)));
            }
            return shown;
        };
        const std::vector<std::string> before = rows();
        ASSERT_GE(c.style->GetCount(), 2);
        // Picks an index that differs from the current one: 0 gives 1, and anything else gives 0.
        // Both exist because the popup has at least two styles.
        const int other = c.style->GetValue() == 0 ? 1 : 0;
        const std::string chosen = U8(c.style->GetItemValueString(other));
        c.style->SetValue(other);
        c.style->PopupSelChanged();
        const std::vector<std::string> after = rows();
        ASSERT_EQ(after.size(), 2u);
        EXPECT_NE(after[0].find(chosen), std::string::npos) << after[0];
        // Finding the chosen name isn't enough, because one style's name can be part of another,
        // as "Bold" is in "Bold Italic". The row must also have changed.
        EXPECT_NE(after[0], before[0]);
        EXPECT_EQ(after[1], before[1]) << "the row not selected";
        EXPECT_EQ(c.tree->GetSelCount(), 1u);
    });
}

// A family typed into the popup completes in its field and changes no row
// until Return; Escape gives back the row's own family. Each row counts
// from the family it shows, also after another row took a typed family.
TEST_F(FontMapping, AFamilyTypedIntoThePopupGoesIntoTheSelectedRowsOnReturn)
{
    for (const char16_t* name : {u"Alpha", u"Beta"})
        map->AddDummyEntry(name, u"DejaVuSerif", serif);
    const std::u16string sansFamily = manager->GetFamilyName(sans).Str();
    const std::u16string serifFamily = manager->GetFamilyName(serif).Str();
    RunDialog(nullptr, [&](nubraui::controls::UI_Dialog&, Controls& c) {
        ASSERT_EQ(c.tree->GetTopLevelRows().size(), 2u);
        const auto family = [&](size_t row) {
            return c.tree->GetItemTreeNode(c.tree->GetTopLevelRows().at(row).get())->GetLabel(1);
        };
        // The second round starts when row 0 has already taken sans. Row 1 must still begin with
        // serif, which fails if the popup keeps the family typed last.
        for (size_t row : {0u, 1u}) {
            SCOPED_TRACE(row);
            c.Select({row});
            ASSERT_EQ(c.family->GetValueString(), serifFamily);
            // Types the name without its last letter and without Return; for "DejaVu Sans" that is
            // "DejaVu San". The missing letter can then come only from the completion.
            tarvel::testing::TypeIntoPopup(*c.family, sansFamily.substr(0, sansFamily.size() - 1), false);
            // The qualified call skips the popup's own override and reads the base class's value.
            // The line after it asks the override, and both must give the completed name.
            EXPECT_EQ(c.family->UI_Popup::GetValueString(), sansFamily) << "completed in the field";
            EXPECT_EQ(c.family->GetValueString(), sansFamily);
            EXPECT_EQ(family(row), serifFamily) << "typing changes no row";
            tarvel::testing::PressKeyOnPopup(*c.family, nubraui::ui::kKeyEscape);
            EXPECT_EQ(c.family->GetValueString(), serifFamily) << "Escape gives back the row's family";
            EXPECT_EQ(family(row), serifFamily);
            tarvel::testing::TypeIntoPopup(*c.family, sansFamily, true);
            EXPECT_EQ(family(row), sansFamily) << "Return takes the typed family";
            EXPECT_EQ(c.tree->GetSelCount(), 1u);
        }
        // Row 0 must keep its family through the whole second round, including the typing and the
        // Escape on row 1.
        EXPECT_EQ(family(0), sansFamily);
    });
}

namespace {

// The three columns fill the list exactly (no horizontal scroll), the
// missing font's name starts at the list's left edge as a row of a flat
// list, and the titles neither move nor show a sort direction.
// Missing font names holding what the string tools read as markers ("@0",
// "^Q", "%") or the map file's separator (",") are values: they reach the
// rows, the map and the dialog's list as they stand.
TEST_F(FontMapping, MissingFontNamesWithMarkersReachTheRowsAndTheMapAsTheyStand)
{
    // The names are in alphabetical order and the texts are added in that same order, so the
    // expected rows fit either way of listing. Keep to both when adding a name.
    const std::vector<std::string> names = {"Comma, Sans", "Odd@0Face", "Per%sMono %d", "Quote^QSerif^Q"};
    // The temporary string lives until the call returns, and AddText makes its own CString from
    // the pointer.
    for (const std::string& name : names)
        AddText(CString::FromUtf8(name).Str().c_str());
    const std::string label = U8(map->GetSystemChosenFontString());
    std::vector<std::string> expected;
    for (const std::string& name : names)
        expected.push_back(name + "|" + label + "|");
    {
        FontMappingDialogModel model(&d.doc);
        model.Initialize();
        EXPECT_EQ(Rows(model), expected);
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        CString substitute;
        uint32_t key = 77;
        EXPECT_TRUE(map->GetMappedFont(CString::FromUtf8(name), substitute, key));
        EXPECT_EQ(key, 0u);
    }
    std::vector<std::string> shown;
    // Builds a second model on the same document, now that the names are already in the map. They
    // must come back from it unchanged, with the same label and an empty style.
    RunDialog(&d.doc, [&](nubraui::controls::UI_Dialog&, Controls& c) {
        for (const auto& row : c.tree->GetTopLevelRows()) {
            ItemTreeNode* node = c.tree->GetItemTreeNode(row.get());
            shown.push_back(U8(node->GetLabel(0)) + "|" + U8(node->GetLabel(1)) + "|" + U8(node->GetLabel(2)));
        }
    });
    // Compared after the run, so a dialog that never reached the loop fails here with an empty
    // list.
    EXPECT_EQ(shown, expected);
}

// The layout's list, and the same layout with a list narrower than its
// other rows (read from a resources folder of its own): the columns share
// the list's width as laid out, whatever it is.
TEST_F(FontMapping, TheColumnsFillTheListAndAMissingFontStartsAtItsLeftEdge)
{
    AddText(u"KestoNoSuchFace-Regular");
    const std::filesystem::path narrow = std::filesystem::path(::testing::TempDir()) / "fontmapping-narrow";
    {
        std::filesystem::create_directories(narrow / "ilsk");
        std::ifstream in(std::filesystem::path(KESTO_SOURCE_RESOURCES_DIR) / "ilsk" / "FontMapping.ilsk");
        std::string layout((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string list = R"(name="UI_ITEM_TREE" width="460")";
        // Stops the test if the layout no longer has this exact text. Otherwise replace would be
        // called with npos and throw, so a change to the list's width in the layout has to be
        // repeated here.
        ASSERT_NE(layout.find(list), std::string::npos);
        layout.replace(layout.find(list), list.size(), R"(name="UI_ITEM_TREE" width="301")");
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before a resource manager reads it.
        std::ofstream(narrow / "ilsk" / "FontMapping.ilsk") << layout;
    }
    struct Case {
        std::filesystem::path resources;
        float width;
    };
    for (const Case& test : {Case{KESTO_SOURCE_RESOURCES_DIR, 460.0f}, Case{narrow, 301.0f}}) {
        SCOPED_TRACE(test.width);
        // Replaced before the dialog is run, so that this run reads its layout from the case's own
        // folder.
        app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(test.resources));
        RunDialog(&d.doc, [&](nubraui::controls::UI_Dialog&, Controls& c) {
            const float width = c.tree->UI_GetLocalRectF().width;
            EXPECT_EQ(width, test.width);
            float sum = 0;
            for (uint32_t column = 0; column < c.tree->GetNumberOfColumns(); ++column)
                sum += c.tree->GetColumnWidth(column);
            EXPECT_EQ(sum, width);
            // The width is divided in whole numbers and the middle column takes the remainder. 460
            // gives 153, 154 and 153; 301 gives 100, 101 and 100. As these are whole numbers, the
            // float sums can be compared exactly.
            const int third = static_cast<int>(width) / 3;
            EXPECT_EQ(c.tree->GetColumnWidth(0), static_cast<float>(third));
            EXPECT_EQ(c.tree->GetColumnWidth(1), static_cast<float>(third + static_cast<int>(width) % 3));
            ASSERT_EQ(c.tree->GetTopLevelRows().size(), 1u);
            EXPECT_LE(c.tree->GetTopLevelRows().front()->GetCellRect(0).x, 1.0f) << "no room kept for a level";
            EXPECT_FALSE(c.tree->GetAllowChildren());
            ASSERT_TRUE(c.tree->GetHeaderRow());
            EXPECT_FALSE(c.tree->GetHeaderRow()->IsSortIndicatorShown());
            EXPECT_FALSE(c.tree->GetHeaderRow()->IsUserColumnMoveAllowed());
        });
    }
    std::filesystem::remove_all(narrow);
}

} // namespace
