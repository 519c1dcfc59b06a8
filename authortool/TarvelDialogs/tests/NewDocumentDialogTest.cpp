// The New Document dialog: its model's remembered values, checks and what
// OK creates in the application, and both tabs through the layout engine's
// scripted modal runs.
#include "TarvelDialogs/NewDocumentIlskDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocStage.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "History/Undo.h"
#include "Preferences/KSPreferences.h"
#include "Preferences/tests/UsageEventRecorder.h"
#include "Dialogs/CreateClassDialog.h"
#include "Utility/ConfigurationFolders.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "AppDocuments/KsDocument.h"
#include "AppResources/ResourceManager.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/UI_TarvelControls_Kesto/TemplatePreview.h"

namespace {

namespace fs = std::filesystem;
using namespace nubraui::controls;
using kestoprocore::KSPreferences;
using tarvel::controls::ItemTree;
using tarvel::model::NewDocumentIlskDialogModel;

// Converts UTF-16 text from cells, controls and alerts to UTF-8, so that the tests can compare it
// with plain string literals and print it readably when a check fails.
std::string U8(const std::u16string& text) { return CString(text).ToUtf8(); }

// Collects column 0 of the top-level rows in display order. The walk ends at the first index for
// which GetTopLevelRow gives null, so an empty tree yields an empty vector and nested rows are not
// visited.
std::vector<std::string> TopCells(ItemTree& tree)
{
    std::vector<std::string> cells;
    for (unsigned i = 0; tree.GetTopLevelRow(i); ++i)
        cells.push_back(U8(tree.GetCellString(tree.GetTopLevelRow(i), 0)));
    return cells;
}

// Selects the first top-level row whose column 0 equals the label exactly. A missing label records
// a test failure but does not stop the caller: the earlier selection stays, so later checks in the
// same test may fail as a consequence.
void SelectRow(ItemTree& tree, const std::string& label)
{
    for (unsigned i = 0; tree.GetTopLevelRow(i); ++i) {
        if (U8(tree.GetCellString(tree.GetTopLevelRow(i), 0)) == label) {
            tree.SelectAndRevealRow(tree.GetItemTreeNode(tree.GetTopLevelRow(i)));
            return;
        }
    }
    ADD_FAILURE() << "no row " << label;
}

// Follows m_older from the document's current undo transaction, which puts the newest edit type
// first. A document without undo steps gives an empty vector, and the tests use that to show that
// nothing was recorded.
std::vector<int> UndoTypes(CSketchDoc& doc)
{
    std::vector<int> types;
    for (CUndoTransaction* u = doc.GetCurrentUndo(); u; u = u->m_older)
        types.push_back(u->m_descriptor.GetEditType());
    return types;
}

// The application with the shipped layouts, a scratch application folder
// for the shipped templates and an alert recorder.
struct NewDocumentFixture : kestotest::AppFixture {
    fs::path appFolder;
    kestotest::ScriptedAlertHandler alerts;

    void SetUp() override
    {
        // KESTO_TEST_ROOT has to be in the environment before the test starts, because it is read
        // ahead of the base SetUp and a path cannot be built from a null pointer.
        appFolder = fs::path(std::getenv("KESTO_TEST_ROOT")) / "app";
        // Set before the base SetUp so that anything started there already sees the scratch
        // folder. TearDown goes the other way round: the base class finishes first and the
        // variable is removed last.
        setenv("KESTO_APP_DIR", appFolder.c_str(), 1);
        kestotest::AppFixture::SetUp();
        app->SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
    }
    void TearDown() override
    {
        kestotest::AppFixture::TearDown();
        unsetenv("KESTO_APP_DIR");
    }
    fs::path ShippedTemplates() const
    {
        // The folder is asked of SketchUtilities instead of being built from appFolder, so
        // templates are written below the configuration path that the application itself reports.
        return fs::u8path(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig, true).ToUtf8()) /
               "Templates";
    }
    // A new drawing (with its publish profile) saved as a template of the
    // category, then closed.
    fs::path MakeTemplate(const std::string& category, const std::string& name)
    {
        const fs::path path = ShippedTemplates() / category / (name + ".ksa");
        fs::create_directories(path.parent_path());
        auto* document = dynamic_cast<kestopro::KsDocument*>(app->CreateKSADocument(4));
        // An ASSERT macro returns without a value and cannot be used in a function that returns a
        // path. The check is therefore an EXPECT followed by an explicit early return, which keeps
        // the null document from being used below.
        EXPECT_NE(document, nullptr);
        if (!document)
            return path;
        // The test home has no default profile file: the template gets one.
        document->GetSketchDoc()->AddProfile(CString(u"Default"));
        EXPECT_TRUE(document->SaveAsFile(revozodod::filesupport::File(CString::FromUtf8(path.string()).Str())));
        app->CloseSpecificDocument(document, true);
        return path;
    }
};

using NewDocumentModel = NewDocumentFixture;
using NewDocumentApply = NewDocumentFixture;
using NewDocumentDialog = NewDocumentFixture;

// The suite name is an alias of NewDocumentFixture, as are the two other suite names. The alias
// groups the tests by subject while all of them share the same set-up.
TEST_F(NewDocumentModel, WithNoPreferencesTheDefaultsAreTheShippedOnes)
{
    NewDocumentIlskDialogModel model;
    EXPECT_EQ(model.activeTab, 0);
    EXPECT_EQ(model.documentType, 0);
    EXPECT_EQ(model.unitType, 5);
    EXPECT_EQ(model.unitLabel.ToUtf8(), "px");
    EXPECT_EQ(model.twipsPerUnit, 20);
    EXPECT_EQ(model.frameRate, 24);
    EXPECT_EQ(model.backgroundColor.all, 0xFFFFFFFFu);
    EXPECT_EQ(model.classEditor, 1);
    EXPECT_FALSE(model.appliedDontAsk);
    // Sizes are in twips, 20 to the pixel: 11000 x 8000 is 550 x 400 px, and 9600 x 16000 is 480 x
    // 800 px. Only kinds 0 to 3 are looked up here; the class, interface and script kinds have no
    // entry in this table.
    const std::pair<int, int> sizes[] = {{11000, 8000}, {11000, 8000}, {9600, 16000}, {12800, 19200}};
    for (int type = 0; type < 4; ++type) {
        EXPECT_EQ(model.defaultSizes[type].width, sizes[type].first) << type;
        EXPECT_EQ(model.defaultSizes[type].height, sizes[type].second) << type;
    }
    std::vector<int> kinds;
    // An item's index is its position in the list, while its kind is the number that gets
    // remembered and that selects a description. The two differ from position 4 on, where kind 6
    // stands, so they must not be used for each other.
    for (auto* item : model.typeItems) {
        EXPECT_EQ(item->itemIndex, static_cast<int>(kinds.size()));
        kinds.push_back(item->itemKind);
    }
    EXPECT_EQ(kinds, (std::vector<int>{0, 1, 2, 3, 6, 7, 4, 5}));
    // Kinds run from 0 to 7, so 8 is the first one past the end and has to give an empty
    // description.
    EXPECT_TRUE(NewDocumentIlskDialogModel::GetFileTypeDescriptin(8).IsEmpty());
    EXPECT_EQ(NewDocumentIlskDialogModel::GetFileTypeDescriptin(6).ToUtf8(),
              "Create a new AS file (*.as) to define an ActionScript 3.0 class.");
    EXPECT_TRUE(model.categoryItems.empty()) << "no templates folder";

    // A stored rate of 0x180000 reads as 24; remembered values come back.
    KSPreferences::WriteProfileInt(u"Document", u"Frame Rate", 30 << 16);
    KSPreferences::WriteProfileInt(u"Settings", u"New Document Tab", 1);
    KSPreferences::WriteProfileInt(u"Settings", u"New Document Type", 7);
    KSPreferences::WriteProfileString(u"Application", u"ClassEditor", u"kesto BUILDER");
    KSPreferences::WriteProfileInt(u"Application", u"DontAskForClassEditor", 1);
    NewDocumentIlskDialogModel again;
    EXPECT_EQ(again.frameRate, 30);
    EXPECT_EQ(again.activeTab, 1);
    EXPECT_TRUE(again.isInterface);
    EXPECT_EQ(again.classEditor, 2) << "the external editor's name in any letter case";
    // The one stored flag sets both the class and the interface flag, as well as the value that
    // counts as already applied.
    EXPECT_TRUE(again.dontAskForClass && again.dontAskForInterface && again.appliedDontAsk);
}

// A stored default size (a user's Document.xml, a downloaded one) that is
// no number or more than a side can hold gives the type's default; one
// merely beyond the stage's range stays, for the range check to refuse it.
TEST_F(NewDocumentModel, AStoredSizeNoSideCanHoldGivesTheTypesDefault)
{
    // The first two values lie just outside the 32-bit range: 2147483648 is one above its maximum
    // and -2147483649 one below its minimum. Converting such a double, an infinity or a NaN to
    // int32_t is undefined in C++, so the range has to be tested before the cast. A fraction is
    // cut off, 12000.5 giving 12000.
    const struct {
        double stored;
        int32_t width;
    } cases[] = {{2147483648.0, 11000}, {-2147483649.0, 11000}, {1e300, 11000},
                 {std::numeric_limits<double>::infinity(), 11000}, {std::numeric_limits<double>::quiet_NaN(), 11000},
                 {10, 10}, {12000.5, 12000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        KSPreferences::WriteProfileDouble(u"Document", u"Width (ActionScript 3.0)", c.stored);
        // Width is stored for type 0 and height for type 3, so one pass covers both sides and two
        // different keys. Height of type 0 is never stored and must stay 8000 whatever the other
        // keys hold.
        KSPreferences::WriteProfileDouble(u"Document", u"Height (Vaylo for iOS)", c.stored);
        NewDocumentIlskDialogModel model;
        EXPECT_EQ(model.defaultSizes[0].width, c.width);
        EXPECT_EQ(model.defaultSizes[0].height, 8000);
        // An expected width of 11000 doubles as the mark for a rejected value. In those rows the
        // height of type 3 has to fall back to its own default, 19200, and not to the default of
        // type 0.
        EXPECT_EQ(model.defaultSizes[3].height, c.width == 11000 ? 19200 : c.width);
    }
}

TEST_F(NewDocumentModel, UnitsBoundsRangeChecksAndMakeDefault)
{
    NewDocumentIlskDialogModel model;
    model.stageWidth = 11000;
    model.stageHeight = 8000;
    // The keys decide which type's preferences Make Default writes. Here they name type 0, whose
    // entry in defaultSizes is checked at the end.
    model.widthKey = CString(u"Width (ActionScript 3.0)");
    model.heightKey = CString(u"Height (ActionScript 3.0)");
    double minimum = 0, maximum = 0;
    ASSERT_TRUE(model.SetUnitType(0, minimum, maximum));
    EXPECT_EQ(model.unitType, 0);
    // The limits are 20 and 163840 twips, returned in the newly chosen unit. Unit 0 has 1440
    // twips, so they become about 0.01 and 113.78; in pixels the same limits read 1 and 8192.
    EXPECT_DOUBLE_EQ(minimum, 20.0 / 1440);
    EXPECT_DOUBLE_EQ(maximum, 163840.0 / 1440);
    EXPECT_EQ(model.stageWidth, 11000) << "the twips stay";
    EXPECT_TRUE(alerts.texts.empty());

    // Each check in its order, the first failure named; the frame rate's
    // message is a caution box.
    alerttest::BoxDriver boxes(alerttest::Press(alerttest::UI_MessageBox::kButtonOK));
    struct Case {
        double width, height, rate;
        int error;
    };
    // Each case breaks one limit by a small step: 19 is one twip under the minimum, 163841 one
    // over the maximum, and 120.5 just above the highest rate of 120. The other values in a row
    // are valid, so the error code can only come from the side or rate under test.
    for (const Case& c : {Case{19, 8000, 24, 1}, Case{11000, 163841, 24, 2}, Case{11000, 8000, 120.5, 3}}) {
        model.stageWidth = c.width;
        model.stageHeight = c.height;
        model.frameRate = c.rate;
        EXPECT_FALSE(model.SetUnitType(5, minimum, maximum));
        EXPECT_EQ(model.errorCode, c.error);
        EXPECT_EQ(model.unitType, 0) << "the unit stays";
        EXPECT_FALSE(model.SetDefaultDocumentSettings());
    }
    // Each case is refused twice, once by the unit change and once by Make Default. The two size
    // cases thus leave four alerts and the rate case two boxes. Index 2 is the first alert of the
    // height case, and its text still uses the old unit because the switch to pixels was refused.
    ASSERT_EQ(alerts.texts.size(), 4u);
    EXPECT_EQ(U8(alerts.texts[2]), "Please enter a number between 0.01 and 113.78 \".");
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(U8(boxes.seen[0].text), "Please enter a number between 0.00 and 120.00.");
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Document", u"Frame Rate", -1), 0x180000) << "nothing written";

    model.stageWidth = 12000;
    model.stageHeight = 9000;
    model.frameRate = 24;
    model.backgroundColor.all = 0xFF336699u;
    ASSERT_TRUE(model.SetDefaultDocumentSettings());
    EXPECT_EQ(model.errorCode, 0);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Document", u"Frame Rate", 0), 1572864);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Document", u"Units", -1), 0);
    // With its top byte set, the colour does not fit a positive int and comes back negative from
    // GetProfileInt. The cast restores the unsigned bits for the comparison.
    EXPECT_EQ(static_cast<uint32_t>(KSPreferences::GetProfileInt(u"Document", u"Back Color", 0)), 0xFF336699u);
    EXPECT_EQ(KSPreferences::GetProfileDouble(u"Document", u"Width (ActionScript 3.0)", 0), 12000);
    // Make Default also updates the sizes held in the model, so the new default applies without
    // building another model from the preferences.
    EXPECT_EQ(model.defaultSizes[0].width, 12000);
    EXPECT_EQ(model.defaultSizes[0].height, 9000);
}

TEST_F(NewDocumentModel, ClassAndInterfaceNamesFollowTheEditorsRules)
{
    NewDocumentIlskDialogModel model;
    model.isClass = true;
    struct Case {
        const char16_t* name;
        int editor;
        bool valid;
        const char* message;  // shown on failure
    };
    const char* empty = "Please enter a class name.";
    const char* invalid = "Error: Invalid characters";
    // The part after the last dot is the class name. In "com.kesto." that part is empty, which
    // counts as a missing name, whereas an empty package part, as in "com..Box" or ".Box", counts
    // as invalid characters. A leading digit and a hyphen are refused too. Both editor settings
    // give the same messages.
    const Case cases[] = {
        {u"Box", 1, true, nullptr},
        {u"com.kesto.Box", 1, true, nullptr},
        {u"", 1, false, empty},
        {u"com.kesto.", 1, false, empty},
        {u"com..Box", 1, false, invalid},
        {u".Box", 1, false, invalid},
        {u"3D", 1, false, invalid},
        {u"com.kesto.Box", 2, true, nullptr},
        {u"Box-1", 2, false, invalid},
        {u"", 2, false, empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.name).ToUtf8() + " editor " + std::to_string(c.editor));
        model.classEditor = c.editor;
        CString message;
        EXPECT_EQ(model.ValidateNames(CString(c.name), message), c.valid);
        // Valid rows carry a null message, and comparing a std::string with a null pointer is
        // undefined, so the text is looked at for refused names only.
        if (!c.valid) {
            EXPECT_EQ(message.ToUtf8(), c.message);
        }
    }
    model.isClass = false;
    model.isInterface = true;
    CString message;
    EXPECT_FALSE(model.ValidateNames(CString(), message));
    EXPECT_EQ(message.ToUtf8(), "Please enter an interface name.");

    // OK on the General tab shows the failing name's message.
    model.activeTab = 0;
    // Names are checked only if the chosen type is not a document type, so this flag has to be
    // cleared for the bad interface name to matter. The same name is still in the model when the
    // tab changes to 1 and the call succeeds.
    model.isDocumentType = false;
    model.interfaceName = CString(u"a..b");
    EXPECT_FALSE(model.ValidateAndApply());
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(U8(alerts.texts[0]), invalid);
    model.activeTab = 1;
    EXPECT_TRUE(model.ValidateAndApply()) << "the Templates tab checks no name";
}

TEST_F(NewDocumentApply, ChangedStageSettingsAreOneStepAndTheNewDocumentStaysUnmodified)
{
    kestotest::UsageEventRecorder events;
    {
        // The size equals the default of a new document, 11000 x 8000, and the other settings keep
        // the model's defaults. Applying them therefore changes nothing, and no undo step may
        // appear.
        NewDocumentIlskDialogModel model;
        model.documentType = 1;
        model.isDocumentType = true;
        model.stageWidth = 11000;
        model.stageHeight = 8000;
        model.ApplyNewDocument();
    }
    auto* plain = dynamic_cast<kestopro::KsDocument*>(app->GetActiveDocument());
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(UndoTypes(*plain->GetSketchDoc()).empty()) << "nothing changed, no step";
    EXPECT_FALSE(plain->GetSketchDoc()->IsModified());
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Settings", u"New Document Type", -1), 1);
    EXPECT_FALSE(KSPreferences::GetProfileBool(u"Frame Settings", u"Timeline Expanded", false));

    NewDocumentIlskDialogModel model;
    model.documentType = 0;
    model.isDocumentType = true;
    // The fraction is there on purpose: the stage stores whole twips, so 12800.7 has to arrive as
    // 12800, cut off and not rounded up.
    model.stageWidth = 12800.7;
    model.stageHeight = 9600;
    model.frameRate = 30;
    model.unitType = 3;
    model.backgroundColor.all = 0xFF102030u;
    model.ApplyNewDocument();
    auto* made = dynamic_cast<kestopro::KsDocument*>(app->GetActiveDocument());
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, plain);
    CSketchDoc& doc = *made->GetSketchDoc();
    const SRECT paper = StageOf(doc).PaperBounds();
    EXPECT_EQ(paper.xmax - paper.xmin, 12800);
    EXPECT_EQ(paper.ymax - paper.ymin, 9600);
    EXPECT_EQ(StageOf(doc).GetFrameRate(), 30 << 16);
    EXPECT_EQ(StageOf(doc).GetRulerUnits(), 3);
    EXPECT_EQ(StageOf(doc).GetBackgroundColor().all, 0xFF102030u);
    // Size, rate, ruler units and background all differ from the defaults, yet a single entry is
    // expected. Splitting the change into several steps would lengthen this vector, and the one
    // Undo below would no longer bring back both the old width and the old rate.
    EXPECT_EQ(UndoTypes(doc), std::vector<int>{274});
    // The undo step exists, but the document still counts as unmodified; applying the dialog's
    // settings is part of creating it and not an edit by the user.
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(KSPreferences::GetProfileBool(u"Frame Settings", u"Timeline Expanded", false));
    doc.Undo();
    EXPECT_EQ(StageOf(doc).PaperBounds().xmax - StageOf(doc).PaperBounds().xmin, 11000);
    EXPECT_EQ(StageOf(doc).GetFrameRate(), 24 << 16);
    std::vector<std::string> created;
    // A match found by rfind at position 0 means that the name starts with the prefix. Other usage
    // events are dropped, leaving one creation event per applied model, in the order of creation.
    for (const std::string& name : events.Names())
        if (name.rfind("New ", 0) == 0)
            created.push_back(name);
    EXPECT_EQ(created, (std::vector<std::string>{"New Vaylo Kesto Doc Created", "New AS3 Kesto Doc Created"}));
}

TEST_F(NewDocumentApply, TheTemplatesTabOpensAnUntitledCopyOrAPlainDocument)
{
    kestotest::UsageEventRecorder events;
    {
        // No template listed: a plain ActionScript 3.0 document.
        NewDocumentIlskDialogModel model;
        model.activeTab = 1;
        model.ApplyNewDocument();
    }
    ASSERT_NE(dynamic_cast<kestopro::KsDocument*>(app->GetActiveDocument()), nullptr);

    // Templates are made only after the plain-document case above, which needs an empty list. Both
    // must be on disk before the next models are built, because the category list is expected to
    // be filled right after construction.
    const fs::path banner = MakeTemplate("Vaylo for Android", "Banner");
    MakeTemplate("android lower", "Other");
    for (const std::string& category : std::vector<std::string>{"Vaylo for Android", "android lower"}) {
        SCOPED_TRACE(category);
        NewDocumentIlskDialogModel model;
        ASSERT_EQ(model.categoryItems.size(), 2u);
        model.activeTab = 1;
        // The position is looked up by label, so the test does not depend on how the two
        // categories are sorted. The same position is expected in the preferences afterwards.
        const int index = model.categoryItems[0]->label.ToUtf8() == category ? 0 : 1;
        // Loads the templates of the chosen category into templateItems. This has to come before
        // templateIndex is set, as that index counts within the loaded list.
        model.ReloadKsaFileList(index);
        ASSERT_EQ(model.templateItems.size(), 1u);
        model.templateIndex = 0;
        model.ApplyNewDocument();
        auto* copy = dynamic_cast<kestopro::KsDocument*>(app->GetActiveDocument());
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(copy->GetFile().has_value()) << "an untitled copy";
        EXPECT_EQ(U8(copy->GetTitle()).rfind("Untitled-", 0), 0u);
        EXPECT_EQ(fs::u8path(copy->GetSketchDoc()->GetTemplateFilename().ToUtf8()).parent_path().filename(),
                  category);
        // HTML output goes off for the Android category only (exact case).
        EXPECT_EQ(copy->GetSketchDoc()->GetPublishProfileInt(u"PublishFormatProperties", u"html", 1),
                  category == "Vaylo for Android" ? 0 : 1);
        EXPECT_FALSE(copy->GetSketchDoc()->IsModified());
        EXPECT_EQ(KSPreferences::GetProfileInt(u"Settings", u"New Template Category", -1), index);
    }
    const auto names = events.Names();
    // Three documents were created through the Templates tab, but the first had no template behind
    // it. Only the two real copies may report this event.
    EXPECT_EQ(std::count(names.begin(), names.end(), "'New from Template' used to create new file"), 2);
    EXPECT_TRUE(fs::exists(banner)) << "the template itself is untouched";
}

// The dialog on its model, run through a driver.
struct DialogRun {
    NewDocumentIlskDialogModel model;
    tarvel::dialogs::NewDocumentIlskDialog dialog{&model};
    int Run(std::function<void(UI_Dialog&)> driver)
    {
        UI_Dialog::SetScriptedModalDriver(std::move(driver));
        dialog.Launch(u"NewDocument", u"", "$$$/IDS_NEW_DOCUMENT=New Document");
        // The driver is cleared right after the launch. Test drivers capture local variables by
        // reference, and one left installed could be called by a later dialog after those
        // variables are gone.
        UI_Dialog::SetScriptedModalDriver(nullptr);
        EXPECT_TRUE(dialog.GetLaunchError().empty()) << dialog.GetLaunchError();
        return dialog.GetResponse();
    }
};

// Finds a control by its ID and checks its type. A missing view and a view of another type both
// give null and a recorded failure, so a test can fetch several controls, see each failure by
// name, and then stop at a single ASSERT before using them.
template <class T>
T* Control(UI_Dialog& window, const char* name)
{
    auto* control = dynamic_cast<T*>(FindViewByID(window, name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

TEST_F(NewDocumentDialog, TheGeneralTabShowsTheRememberedTypeAndWhatTheChosenTypeNeeds)
{
    KSPreferences::WriteProfileInt(u"Settings", u"New Document Type", 2);
    // The hook replaces the test for an installed external editor, so the result does not depend
    // on the machine. It outlives the dialog and is therefore reset at the end of the test.
    tarvel::dialogs::GetBuilderInstalledTest() = [] { return true; };
    DialogRun run;
    bool ran = false;
    // An ASSERT inside the lambda leaves only the lambda, not the test. The flag, checked after
    // the run, shows that the driver was called at all.
    run.Run([&](UI_Dialog& window) {
        ran = true;
        auto* tree = Control<ItemTree>(window, "UI_ITEM_TREE");
        auto* ok = Control<UI_TextButton>(window, "UI_OK");
        auto* width = Control<UI_HotTextNumber>(window, "UI_WIDTH");
        auto* className = Control<UI_TextEdit>(window, "UI_CLASSNAME_EDIT");
        auto* error = Control<UI_StaticText>(window, "UI_CLASSNAME_ERROR");
        auto* description = Control<UI_TextEdit>(window, "UI_EDIT_FILE_DESCRIPTION");
        ASSERT_TRUE(tree && ok && width && className && error && description);
        // Rows appear sorted by label, not in the order of the model's type list. The selected
        // item is therefore checked by its kind: the remembered 2 has to find its own row wherever
        // sorting has put it.
        EXPECT_EQ(TopCells(*tree),
                  (std::vector<std::string>{"ActionScript 3.0", "ActionScript 3.0 Class", "ActionScript 3.0 Interface",
                                            "ActionScript File", "Kesto JavaScript File", "Vaylo for Android",
                                            "Vaylo for Desktop", "Vaylo for iOS"}));
        auto* selected = dynamic_cast<tarvel::model::KsaFileItem*>(tree->GetSingleSelectedItem());
        ASSERT_NE(selected, nullptr);
        EXPECT_EQ(selected->itemKind, 2);
        EXPECT_EQ(width->GetNumber(), 480);
        EXPECT_EQ(width->GetUnitLabel(), u"px");
        EXPECT_TRUE(ok->IsEnabled());
        EXPECT_TRUE(width->IsVisible());
        EXPECT_FALSE(className->IsVisible());

        // A typed width belongs to the type: another type shows its own.
        width->SetNumber(500);
        // Field and model are both set to the typed width, 500 px or 10000 twips. Choosing type 0
        // then has to show 11000 / 20 = 550, so the typed value is not carried over.
        run.model.stageWidth = 500 * 20;
        SelectRow(*tree, "ActionScript 3.0");
        EXPECT_EQ(width->GetNumber(), 550);

        SelectRow(*tree, "ActionScript 3.0 Class");
        EXPECT_FALSE(width->IsVisible());
        EXPECT_TRUE(className->IsVisible());
        EXPECT_FALSE(ok->IsEnabled()) << "no name yet";
        EXPECT_TRUE(error->IsVisible());
        EXPECT_EQ(U8(error->GetText()), "Please enter a class name.");
        EXPECT_TRUE(FindViewByID(window, "UI_KESTOBUILDER_RADIO")->IsVisible()) << "the external editor is there";
        // This call stands for typing by the user. Each edit must run the name check at once,
        // updating the error text, the OK button and the name in the model without leaving the
        // field.
        className->UI_UserEditedText(u"com..Box");
        EXPECT_EQ(U8(error->GetText()), "Error: Invalid characters");
        EXPECT_FALSE(ok->IsEnabled());
        className->UI_UserEditedText(u"com.kesto.Box");
        EXPECT_TRUE(ok->IsEnabled());
        EXPECT_FALSE(error->IsVisible());
        EXPECT_EQ(run.model.className.ToUtf8(), "com.kesto.Box");
        EXPECT_EQ(U8(description->GetText()), "Create a new AS file (*.as) to define an ActionScript 3.0 class.");

        SelectRow(*tree, "Vaylo for iOS");
        // The class name belongs to the class type only. Going back to a document type enables OK
        // on its own terms and shows that type's width, 12800 / 20 = 640.
        EXPECT_TRUE(ok->IsEnabled());
        EXPECT_EQ(width->GetNumber(), 640);
        window.RequestCancel();
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(run.dialog.GetResponse(), 0);
    tarvel::dialogs::GetBuilderInstalledTest() = nullptr;
}

TEST_F(NewDocumentDialog, ASizeOutOfRangeKeepsTheTabAndRefusesOKWithTheFocusOnItsField)
{
    // A remembered default width of 10 twips: showing the type reports it.
    KSPreferences::WriteProfileDouble(u"Document", u"Width (ActionScript 3.0)", 10);
    DialogRun run;
    run.Run([&](UI_Dialog& window) {
        auto* tabs = Control<UI_TabContainer>(window, "UI_TAB_GROUP");
        auto* width = Control<UI_HotTextNumber>(window, "UI_WIDTH");
        ASSERT_TRUE(tabs && width);
        EXPECT_EQ(run.model.errorCode, 1);
        EXPECT_FALSE(tabs->UI_UserClickedTab(1)) << "the Templates tab waits for a valid size";
        EXPECT_EQ(tabs->GetCurrentTab(), 0u);
        EXPECT_EQ(run.model.activeTab, 0);
        window.RequestDefault();
        EXPECT_FALSE(window.IsClosed()) << "OK refused";
        EXPECT_TRUE(width->UI_HasKeyboardFocus()) << "the width field takes the focus";
        // A valid size lets both through.
        run.model.stageWidth = 11000;
        EXPECT_TRUE(tabs->UI_UserClickedTab(1));
        EXPECT_EQ(run.model.activeTab, 1);
        EXPECT_TRUE(Control<UI_TextButton>(window, "UI_OK")->IsEnabled()) << "the Templates tab enables OK";
        window.RequestCancel();
    });
    EXPECT_EQ(run.dialog.GetResponse(), 0);
    ASSERT_GE(alerts.texts.size(), 2u);
    EXPECT_EQ(U8(alerts.texts[0]), "Please enter a number between 1 and 8192 px.");
}

TEST_F(NewDocumentDialog, ADoubleClickOnATypeRowCreatesThatTypeAndCancelCreatesNothing)
{
    const auto documents = [&] {
        std::vector<kestopro::BaseDocument*> open;
        app->GetAllOpenDocuments(open);
        return open.size();
    };
    UI_Dialog::SetScriptedModalDriver([](UI_Dialog& window) { window.RequestCancel(); });
    // This entry point reports a cancelled dialog as 2 and a confirmed one as 1, while the
    // dialog's own GetResponse gives 0 after a cancel. Callers must not mix the two sets of
    // values.
    EXPECT_EQ(tarvel::dialogs::DoNewDocumentIlskDialog(), 2);
    EXPECT_EQ(documents(), 0u);

    UI_Dialog::SetScriptedModalDriver([](UI_Dialog& window) {
        auto* tree = Control<ItemTree>(window, "UI_ITEM_TREE");
        ASSERT_NE(tree, nullptr);
        SelectRow(*tree, "Kesto JavaScript File");
        std::vector<tarvel::controls::ItemTreeNode*> selected{tree->GetSingleSelectedItem()};
        // The double click has to do all the work of OK: close the dialog, create the document and
        // remember type 5 and tab 0. The driver itself never asks the window to close.
        tree->GetController()->DoubleClickHandler(selected, 0);
    });
    EXPECT_EQ(tarvel::dialogs::DoNewDocumentIlskDialog(), 1);
    UI_Dialog::SetScriptedModalDriver(nullptr);
    ASSERT_EQ(documents(), 1u);
    EXPECT_EQ(U8(app->GetActiveDocument()->GetTitle()), "Script-1");
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Settings", u"New Document Type", -1), 5);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Settings", u"New Document Tab", -1), 0);
}

TEST_F(NewDocumentDialog, TheTemplatesTabListsByDisplayNameAndOpensTheChosenRowsOwnPosition)
{
    // File names in one order, display names in the other.
    MakeTemplate("Ads", "a_first");
    MakeTemplate("Ads", "b_second");
    MakeTemplate("Mobile", "Phone");
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before a model reads it. The Templates folder must exist by then, which the
    // MakeTemplate calls have seen to.
    std::ofstream(ShippedTemplates() / "names.xml")
        << "<names><name source=\"a_first\" target=\"Zebra\"/><name source=\"b_second\" target=\"Apple\"/></names>";
    KSPreferences::WriteProfileInt(u"Settings", u"New Document Tab", 1);
    KSPreferences::WriteProfileInt(u"Settings", u"New Template Category", 3);  // only two exist
    // A fixed 10 units per character makes the column width predictable without a real font.
    // "Apple" and "Zebra" have five characters each, hence 50, and the check below allows for at
    // least 30 more.
    tarvel::dialogs::NewTemplateTab::Measure() = [](const std::u16string& text) {
        return 10.0f * static_cast<float>(text.size());
    };
    DialogRun run;
    CString chosenPath;
    run.Run([&](UI_Dialog& window) {
        auto* categories = Control<ItemTree>(window, "UI_ITEM_TREE1");
        auto* templates = Control<ItemTree>(window, "UI_ITEM_TREE2");
        auto* description = Control<UI_TextEdit>(window, "UI_EDIT_DESCRIPTION");
        auto* preview = Control<tarvel::TemplatePreview>(window, "UI_TEMPLATE_PREVIEW");
        ASSERT_TRUE(categories && templates && description && preview);
        EXPECT_EQ(TopCells(*categories), (std::vector<std::string>{"Ads", "Mobile"}));
        EXPECT_EQ(run.model.categoryIndex, 0) << "a remembered category past the list gives the first";
        EXPECT_EQ(TopCells(*templates), (std::vector<std::string>{"Apple", "Zebra"}));
        EXPECT_GE(templates->GetColumnWidth(0), 50 + 30);
        EXPECT_TRUE(preview->GetPreviewedDocument()) << "the chosen template is previewed";
        EXPECT_EQ(U8(description->GetText()), "No description available");
        SelectRow(*templates, "Apple");
        EXPECT_EQ(run.model.templateIndex, 0) << "the positions follow the display names";
        SelectRow(*templates, "Zebra");
        EXPECT_EQ(run.model.templateIndex, 1);
        // The arguments are the template position and then the category position. Position 1 of
        // category 0 is "Zebra", whose file is a_first.ksa, although that file would come first by
        // file name. The path kept here is compared with the created copy's template.
        run.model.templateFolders.GetDocumentPath(chosenPath, 1, 0);
        // Double-clicking a category does nothing; a template row runs OK.
        std::vector<tarvel::controls::ItemTreeNode*> category{categories->GetSingleSelectedItem()};
        categories->GetController()->DoubleClickHandler(category, 0);
        EXPECT_FALSE(window.IsClosed());
        std::vector<tarvel::controls::ItemTreeNode*> chosen{templates->GetSingleSelectedItem()};
        templates->GetController()->DoubleClickHandler(chosen, 0);
    });
    tarvel::dialogs::NewTemplateTab::Measure() = nullptr;
    ASSERT_EQ(run.dialog.GetResponse(), 1);
    // The test applies the model itself after the confirmed run, which creates the document and
    // leaves the chosen category and template in the preferences for the next run.
    run.model.ApplyNewDocument();
    auto* copy = dynamic_cast<kestopro::KsDocument*>(app->GetActiveDocument());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSketchDoc()->GetTemplateFilename(), chosenPath);
    EXPECT_EQ(fs::u8path(chosenPath.ToUtf8()).filename(), "a_first.ksa");
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Settings", u"New Template Type", -1), 1);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Settings", u"New Template Category", -1), 0);

    // The next run opens on that category and template; another category
    // starts at its first position.
    DialogRun next;
    next.Run([&](UI_Dialog& window) {
        EXPECT_EQ(next.model.templateIndex, 1);
        SelectRow(*Control<ItemTree>(window, "UI_ITEM_TREE1"), "Mobile");
        EXPECT_EQ(next.model.categoryIndex, 1);
        EXPECT_EQ(next.model.templateIndex, 0);
        window.RequestCancel();
    });
}

} // namespace
