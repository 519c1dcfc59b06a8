// The Component Definition dialog: its model on a symbol of a document
// (the rows, adding, removing and moving, cell edits by column, the class
// name verdicts, reloading and reverting, the movies' descriptions, saving
// with the icon and the player version), the movie dialog, and the dialog
// itself through the layout engine's scripted modal runs (the bar buttons
// and the class name, the edit frame, the Tab walk, the colour cell, the
// icon menu).
#include "TarvelDialogs/UserPropertiesIlskDialog.h"
#include "TarvelDialogs/SmartClipMovieIlskDialog.h"
#include "TarvelDialogs/UserPropertiesIlskDialogModel.h"
#include "TarvelDialogs/ListManagerDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ASCompiler/PlayerClasses.h"
#include "AppFramework/SketchDoc.h"
#include "Components/ComponentDefinition.h"
#include "Components/tests/ParameterFixtures.h"
#include "Dialogs/UserPropertyParameterTree.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Dialogs/tests/DialogTestSupport.h"
#include "ObjectStore/DocumentPage.h"
#include "Preferences/KSPreferences.h"
#include "Publish/PubSwfProperties.h"
#include "TestMovie/PlayerManager.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "Utility/MasterHandlers.h"
#include "Utility/TraceHost.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Input.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "ui/UI_TarvelControls_Kesto/TreeCellEditors.h"

namespace {

namespace fs = std::filesystem;
using namespace nubraui::controls;
using parameterfixtures::MakeParameter;
using tarvel::controls::ItemTreeNode;
using tarvel::dialogs::UserPropertiesIlskDialog;
using tarvel::model::SmartClipMovieIlskDialogModel;
using tarvel::model::UserPropertiesIlskDialogModel;
using tarvel::model::UserPropertyParameterItem;
using Model = UserPropertiesIlskDialogModel;

// What the message boxes showed while it lives.
class Shown : public kestoprocore::alerts::AlertHandler {
public:
    // Installing a handler returns the one before it, which the destructor puts back. Nested
    // handlers therefore have to be destroyed in the reverse order of their creation.
    Shown() { m_previous = kestoprocore::alerts::InstallMasterAlertHandler(this); }
    ~Shown() override { kestoprocore::alerts::InstallMasterAlertHandler(m_previous); }
    std::vector<std::string> texts;

protected:
    // Only the text is recorded, not the second string or the style. Returning 1 at once answers
    // the box without opening a window, so a script is not held up by it.
    int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
    {
        texts.push_back(CString(text).ToUtf8());
        return 1;
    }

private:
    kestoprocore::alerts::AlertHandler* m_previous = nullptr;
};

// The Output panel's lines while it lives.
class Output : public kestoprocore::trace::TraceHandler {
public:
    // Follows the same install and restore pattern as the alert handler above. The appended pieces
    // run together in one string without separators, so cases search it for a sentence instead of
    // comparing the whole.
    Output() { m_previous = kestoprocore::trace::InstallMasterTraceHandler(this); }
    ~Output() override { kestoprocore::trace::InstallMasterTraceHandler(m_previous); }
    void HandleAppendString(const std::u16string& text) override { all += CString(text).ToUtf8(); }
    std::string all;

private:
    kestoprocore::trace::TraceHandler* m_previous = nullptr;
};

// The symbol document and one movie clip symbol in it, shared by the helpers and the case. A model
// reads the symbol when it is built, so a case sets parameters, class, icon or movies on the
// symbol first and builds the model afterwards. The page pointer comes from the document member
// and is good as long as that member lives.
struct ComponentFixture : ::testing::Test {
    ComponentFixture()
    {
        page = d.AddSymbol(1, {1});
        page->SetSymbolType(CDocumentPage::kMovieClip);
        page->SetLabel(u"Gauge");
    }
    // A folder of its own in the case's scratch space.
    static fs::path Scratch(const char* name)
    {
        // KESTO_TEST_ROOT names the scratch root, with /tmp as the fallback. The folder is not
        // emptied, and one that exists already is accepted, so files of an earlier run may still
        // be there and cases have to overwrite them.
        const char* root = std::getenv("KESTO_TEST_ROOT");
        const fs::path folder = fs::path(root ? root : "/tmp") / name;
        fs::create_directories(folder);
        return folder;
    }
    // The definition holds `count` parameters p0, p1, ... of type String.
    void Define(int count)
    {
        CUserProps& props = page->GetPropertySymbol().GetUserProps();
        // Clearing first makes a second call replace the parameters of the first, which lets one
        // case set up several models in turn.
        props.Clear();
        for (int i = 0; i < count; ++i) {
            // The name takes a single character, '0' plus the index, so p0 to p9 are the names
            // with a digit. A count above 10 would run past '9' into other characters.
            const std::u16string name = u"p" + std::u16string(1, static_cast<char16_t>(u'0' + i));
            NameValueInfo parameter = MakeParameter(u"", name.c_str(), u"x", ValueInfo::kValueTypeString);
            props.Push(&parameter);
        }
    }
    // The definition holds one Font Name parameter, "_sans".
    void DefineFont()
    {
        Define(1);
        CUserProps& props = page->GetPropertySymbol().GetUserProps();
        props[0].m_value.SetType(ValueInfo::kValueTypeFontName);
        props[0].m_value.SetValue(u"_sans");
    }
    // A row's Value cell edited (the cell edited before closed): its font
    // editor, or null.
    static UI_TreeCellFont* EditFontCell(UserPropertiesIlskDialog& dialog, const Model& model, unsigned row = 0)
    {
        // The steps are in the order the tree needs: close the open edit, select the row, then
        // open column 2, the Value column. Null comes back when there is no tree yet, when the
        // cell refuses to be edited, or when its editor is not a font list.
        auto* tree = dialog.GetTree();
        if (!tree)
            return nullptr;
        tree->EndEditCellOfRow();
        tree->SelectAndRevealRow(model.items[row]);
        if (!dialog.CheckAndEditCell(tree->GetTopLevelRow(row), 2))
            return nullptr;
        return dynamic_cast<UI_TreeCellFont*>(tree->GetCellEditor());
    }
    // Tab (or Shift+Tab) in the cell being edited: its editor, if one
    // shows, commits first.
    static void Tab(UserPropertiesIlskDialog& dialog, bool backward)
    {
        // The tree can still hold an editor that is hidden, for instance on a value that has none
        // of its own. Testing visibility keeps that stale editor from committing its text to the
        // cell now walked over.
        if (auto* editor = dialog.GetTree()->GetCellEditor())
            if (editor->IsVisible())
                editor->FinishInteractiveChange();
        dialog.HandleTabKeyForCellEditControl(backward);
    }
    // The cast is used without a check, so the index has to be in range and the item has to be a
    // parameter row.
    static std::string Name(const Model& model, int i)
    {
        return dynamic_cast<UserPropertyParameterItem*>(model.items[i])->name.ToUtf8();
    }
    static UserPropertyParameterItem* Item(const Model& model, int i)
    {
        return dynamic_cast<UserPropertyParameterItem*>(model.items[i]);
    }

    symboltest::SymbolDocument d;
    CDocumentPage* page;
};

// ----- The model

TEST_F(ComponentFixture, ItemsFollowTheParametersAndOnlySavingChangesTheSymbol)
{
    Define(7);
    Model model(page);
    EXPECT_EQ(model.GetItemVectorNumber(), 7);
    // The popup offers 17 types. Comparing find with end is the test that "Web Service Url" is
    // absent from them.
    EXPECT_EQ(model.typeNames.size(), 17u);
    EXPECT_TRUE(std::find(model.typeNames.begin(), model.typeNames.end(), CString(u"Web Service Url")) ==
                model.typeNames.end());
    // A null argument means no selected row, and the new parameter goes to the end. Three calls
    // take the rows and the model's own parameters from 7 to 10 together, while the symbol stays
    // at 7.
    for (int i = 0; i < 3; ++i)
        model.DoAdd(nullptr);
    EXPECT_EQ(model.GetItemVectorNumber(), 10);
    EXPECT_EQ(model.parameters.GetCount(), 10);
    EXPECT_EQ(page->GetPropertySymbol().GetUserProps().GetCount(), 7) << "the symbol waits for OK";
    model.SaveResults();
    EXPECT_EQ(page->GetPropertySymbol().GetUserProps().GetCount(), 10);
    EXPECT_TRUE(d.doc.IsModified()) << "no undo step, but the document is to be saved";
    // The last item is read anew on every pass, since each removal shortens the list: 10 rows
    // become 9, 8 and then 7. The model is used on after a save, and the second save shrinks the
    // symbol as well.
    for (int i = 0; i < 3; ++i)
        model.DoDelete(model.items.back());
    model.SaveResults();
    EXPECT_EQ(page->GetPropertySymbol().GetUserProps().GetCount(), 7);
}

TEST_F(ComponentFixture, NewParametersTakeTheNextNumberedName)
{
    Define(0);
    Model model(page);
    // With no row to count on, the first parameter gets the default name. The second finds
    // "varName" before it, which ends in no number, and so gets the same name: duplicates are
    // allowed.
    model.DoAdd(nullptr);
    model.DoAdd(nullptr);
    EXPECT_EQ(Name(model, 0), "varName");
    EXPECT_EQ(Name(model, 1), "varName") << "the default name has no number to count on";
    EXPECT_EQ(Item(model, 0)->valueText.ToUtf8(), "defaultValue");
    EXPECT_EQ(Item(model, 0)->typeName.ToUtf8(), "Default");
    // Column 0 is the name. With the last row now "varName1", the next append counts on from it
    // and gives "varName2".
    model.UpdateItems(model.items[1], u"varName1", 0);
    model.DoAdd(nullptr);
    EXPECT_EQ(Name(model, 2), "varName2");
    EXPECT_EQ(model.parameters[2].m_name.ToUtf8(), "varName2");

    Define(3);
    Model three(page);
    // Adding after a given row counts on from that row and not from the highest number in the
    // list. After p0 comes a new p1, so the rows read p0, p1, p1, p2.
    three.DoAdd(three.items[0]);
    ASSERT_EQ(three.GetItemVectorNumber(), 4);
    EXPECT_EQ(Name(three, 1), "p1") << "after the first, its number counted on";
    EXPECT_EQ(three.parameters[1].m_name.ToUtf8(), "p1");
    // Row 3 is now p2, the last one. The new row lands at index 4 with the name p3, and the list
    // reads p0, p1, p1, p2, p3.
    three.DoAdd(three.items[3]);
    EXPECT_EQ(Name(three, 4), "p3") << "after the last: appended, p2 counted on";
    // Moving the first row up and the last row down are no-ops, so the ends need no check by the
    // caller.
    three.DoMoveUp(three.items[0]);
    three.DoMoveDown(three.items[4]);
    EXPECT_EQ(Name(three, 0), "p0");
    EXPECT_EQ(Name(three, 4), "p3");
    // Swaps rows 0 and 1, giving p1, p0, p1, p2, p3. The parameters are checked next to the rows
    // because the two lists have to keep the same order.
    three.DoMoveDown(three.items[0]);
    EXPECT_EQ(Name(three, 0), "p1");
    EXPECT_EQ(Name(three, 1), "p0");
    EXPECT_EQ(three.parameters[1].m_name.ToUtf8(), "p0");
    Define(1);
    page->GetPropertySymbol().GetUserProps()[0].m_name = CString(u"size");
    Model plain(page);
    plain.DoAdd(nullptr);
    EXPECT_EQ(Name(plain, 1), "varName") << "a name without a number gives the default name";
}

TEST_F(ComponentFixture, CellEditsByColumnAndTypeChangesResetTheValue)
{
    Define(1);
    Model model(page);
    // The same item pointer serves all the edits below: a change of type or value updates the row
    // in place and does not replace it.
    ItemTreeNode* item = model.items[0];
    struct Case {
        const char16_t* type;
        const char* valueText;
        ValueInfo::ValueType valueType;
    };
    // Each type is listed with the text and value type the row must have right after the change.
    // The value of the former type does not carry over: every switch gives the new type's default,
    // and a Collection's is empty text.
    const Case cases[] = {
        {u"Color", "#000000", ValueInfo::kValueTypeColor},
        {u"Boolean", "false", ValueInfo::kValueTypeBoolean},
        {u"Number", "0", ValueInfo::kValueTypeNumber},
        {u"Array", "[]", ValueInfo::kValueTypeArray},
        {u"Collection", "", ValueInfo::kValueTypeCollection},
    };
    for (const Case& c : cases) {
        // Column 3 is the Type cell, so the text handed over is a type name and not a value.
        model.UpdateItems(item, c.type, 3);
        EXPECT_EQ(Item(model, 0)->valueText.ToUtf8(), c.valueText) << CString(c.type).ToUtf8();
        EXPECT_EQ(model.parameters[0].m_value.m_valueType, c.valueType);
        // Labels and edit columns are numbered differently here: the type is edited as column 3
        // and read back as label 4.
        EXPECT_EQ(Item(model, 0)->GetLabel(4), std::u16string(c.type));
    }
    // The loop ends on Collection, so this asks about a Collection's value cell, which opens a
    // dialog and not a text field.
    EXPECT_EQ(model.GetCellEditType(item, 2), Model::kEditValueDialog);
    model.UpdateItems(model.items[0], u"Array", 3);
    // The text edit reaches the row's label but not the parameter behind it, which still has no
    // elements. The two may therefore differ for an Array until its editor stores a value.
    model.UpdateItems(item, u"[a,b]", 2);
    EXPECT_EQ(Item(model, 0)->valueText.ToUtf8(), "[a,b]");
    EXPECT_EQ(model.parameters[0].m_value.GetCount(), 0) << "an Array's value changes through its editor only";
    model.UpdateItems(item, u"Color", 3);
    model.UpdateItems(item, u"#FF8000", 2);
    EXPECT_EQ(model.parameters[0].m_value.GetValue().ToUtf8(), "#FF8000");
    // Choosing Color for a row that is Color already must not count as a change. Otherwise the
    // reset shown above would put "#000000" in place of "#FF8000".
    model.UpdateItems(item, u"Color", 3);
    EXPECT_EQ(model.parameters[0].m_value.GetValue().ToUtf8(), "#FF8000") << "the same text changes nothing";
    model.UpdateItems(item, u"Boolean", 3);
    // GetCellEditType does more than answer: for a popup cell it also fills choiceList. The list
    // is therefore read right after the call for that cell.
    EXPECT_EQ(model.GetCellEditType(item, 2), Model::kEditPopup);
    EXPECT_EQ(model.choiceList, (std::vector<CString>{u"false", u"true"}));
    EXPECT_EQ(model.GetCellEditType(item, 3), Model::kEditPopup);
    EXPECT_EQ(model.GetCellEditType(item, 0), Model::kEditText);
    model.UpdateItems(item, u"Video Skin", 3);
    // A Video Skin value has no editor, and a null item gives the same answer, so a caller may ask
    // without a row.
    EXPECT_EQ(model.GetCellEditType(item, 2), Model::kEditNone);
    EXPECT_EQ(model.GetCellEditType(nullptr, 2), Model::kEditNone);
}

TEST_F(ComponentFixture, ClassNamesAreCheckedAndRevertGivesTheSymbolItsParametersBack)
{
    Define(7);
    Model model(page);
    Shown shown;
    struct Case {
        const char16_t* name;
        int verdict;
    };
    // The first two names fail as identifiers, one through its characters and one through its
    // leading digit. The third is well formed, dots included, and fails when the class is looked
    // up.
    const Case cases[] = {
        {u"#%&", Model::CLASSNAME_IDENTIFIER_ERROR},
        {u"1Gauge", Model::CLASSNAME_IDENTIFIER_ERROR},
        {u"ui.NoSuchGauge", Model::CLASSNAME_NOT_FOUND_ERROR},
    };
    for (const Case& c : cases) {
        CString name(c.name);
        EXPECT_EQ(model.ValidateClassname(name), c.verdict) << name.ToUtf8();
    }
    // An empty class name means the component has no class. It passes and shows no message, which
    // the count of two messages below confirms.
    model.className = CString();
    EXPECT_TRUE(model.ValidateAndApply()) << "no class passes";
    model.className = CString(u"#%&");
    EXPECT_FALSE(model.ValidateAndApply());
    model.className = CString(u"ui.NoSuchGauge");
    EXPECT_FALSE(model.ValidateAndApply());
    // Two messages for two refused calls of ValidateAndApply. The three ValidateClassname calls
    // before them added none: that method gives a verdict and leaves the message to its caller.
    ASSERT_EQ(shown.texts.size(), 2u);
    // rfind with position 0 matches at the very start only, so this is a starts-with test. The
    // rest of the message is not compared.
    EXPECT_EQ(shown.texts[0].rfind("Class names must be valid identifiers.", 0), 0u);
    EXPECT_EQ(shown.texts[1].rfind("A definition for this class could not be found", 0), 0u);

    // Reloading writes the class name to the symbol straight away, before any save. That is the
    // change Revert has to undo: the class goes back to empty and the seven parameters return.
    model.ReloadUserProps();
    EXPECT_EQ(page->GetPropertySymbol().GetActionScriptClass().ToUtf8(), "ui.NoSuchGauge");
    model.Revert();
    EXPECT_TRUE(page->GetPropertySymbol().GetActionScriptClass().IsEmpty());
    EXPECT_EQ(page->GetPropertySymbol().GetUserProps().GetCount(), 7);
}

TEST_F(ComponentFixture, MoviesIconAndPlayerVersionAreSaved)
{
    Define(1);
    CPropertySymbol& symbol = page->GetPropertySymbol();
    // The movie has a file name but no SWF data, and the description becomes the bare file name
    // with "(external)". The custom UI movie has no file name and reads "(none)".
    symbol.m_livePreviewMovie.SetFileName(u"/somewhere/else/m.swf");
    symbol.SetMinPlayerVersion(11);
    {
        Model model(page);
        EXPECT_EQ(model.livePreviewText.ToUtf8(), "m.swf (external)");
        EXPECT_EQ(model.customUIText.ToUtf8(), "(none)");
        EXPECT_TRUE(model.requirePlayerVersion);
        EXPECT_EQ(model.playerVersion, 11);
        // Switching the requirement off is what gets saved: the symbol receives 0 even though
        // playerVersion still holds 11.
        model.requirePlayerVersion = false;
        // Icon codes are an offset from the first code, so first plus 5 is saved as icon number 5.
        model.iconCode = Model::kFirstIconCode + 5;
        model.tooltip = CString(u"A gauge");
        // Frames count from 1. A 0 is not written, and the symbol keeps the frame 1 it had.
        model.editFrame = 0;
        model.SaveResults();
        EXPECT_EQ(symbol.GetMinPlayerVersion(), 0) << "no version required";
        EXPECT_EQ(symbol.GetCustomIconID(), 5);
        EXPECT_EQ(symbol.GetComponentToolTip().ToUtf8(), "A gauge");
        EXPECT_EQ(symbol.GetEditFrame(), 1) << "0 keeps the edit frame";
    }
    // A custom icon that does not import: the Output line, no icon.
    const fs::path bad = fs::temp_directory_path() / "cdd_not_a_png.png";
    std::ofstream(bad) << "not a picture";
    // The handler collects lines only while it is installed, so it is created before the save that
    // reports the failed import.
    Output output;
    Model model(page);
    model.iconCode = Model::kCustomIconCode;
    model.customIconPath = CString(bad.u16string().c_str());
    model.SaveResults();
    EXPECT_NE(output.all.find("The PNG file used for the custom icon failed to import."), std::string::npos);
    // The failed import resets the model as well as the symbol: the code returns to the first
    // icon, the path is empty, and the 5 saved above becomes 0.
    EXPECT_EQ(model.iconCode, Model::kFirstIconCode);
    EXPECT_TRUE(symbol.GetCustomIconPath().IsEmpty());
    EXPECT_EQ(symbol.GetCustomIconID(), 0);
    EXPECT_FALSE(symbol.HasCustomIcon());
    fs::remove(bad);
}

// ----- The movie dialog

TEST(SmartClipMovieModel, TheFileTypeAndTheChecksOfOK)
{
    // The extension is compared without regard to case and has to be the last one with its dot.
    // "a.swf.txt" ends in another extension and "swf" has no dot, so both are refused.
    for (const char16_t* name : {u"A.SWF", u"a.swf", u"/x/y.Swf"})
        EXPECT_TRUE(SmartClipMovieIlskDialogModel::IsSwfFile(name)) << CString(name).ToUtf8();
    for (const char16_t* name : {u"a.swf.txt", u"swf", u"a", u""})
        EXPECT_FALSE(SmartClipMovieIlskDialogModel::IsSwfFile(name)) << CString(name).ToUtf8();

    Shown shown;
    CSmartClipMovie movie;
    SmartClipMovieIlskDialogModel model(nullptr, &movie);
    // Initialize takes the state from the movie. One without a file name and data gives the mode
    // None.
    model.Initialize();
    EXPECT_EQ(model.movieMode, SmartClipMovieIlskDialogModel::kNone);
    model.movieMode = SmartClipMovieIlskDialogModel::kEmbedded;
    EXPECT_FALSE(model.ValidateAndApply());
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_EQ(shown.texts[0], "You must enter the name of a swf file.");
    // A name without the swf extension is refused too, even though the field is no longer empty.
    model.fileName = CString(u"movie.txt");
    EXPECT_FALSE(model.ValidateAndApply());

    // An embedded movie OK'd as it is reads no file (there is none to read).
    unsigned char bytes[] = {'F', 'W', 'S', 10, 8, 0, 0, 0};
    movie.SetFileName(u"/nowhere/kept.swf");
    movie.SetSwfData(bytes, sizeof bytes, true);
    // The movie was changed behind the model's back, so the model is initialized again. Without
    // this it would still hold "movie.txt" from the check before.
    model.Initialize();
    EXPECT_EQ(model.movieMode, SmartClipMovieIlskDialogModel::kEmbedded);
    EXPECT_TRUE(model.ValidateAndApply());
    EXPECT_EQ(movie.GetSwfLength(), sizeof bytes);
    // Another embedded file that cannot be read keeps the former file and data.
    model.fileName = CString(u"/nowhere/other.swf");
    EXPECT_FALSE(model.ValidateAndApply());
    EXPECT_EQ(movie.GetFileName().ToUtf8(), "/nowhere/kept.swf");
    EXPECT_EQ(movie.GetSwfLength(), sizeof bytes);
    // None clears the movie.
    model.movieMode = SmartClipMovieIlskDialogModel::kNone;
    model.fileName = CString();
    EXPECT_TRUE(model.ValidateAndApply());
    EXPECT_TRUE(movie.GetFileName().IsEmpty());
    EXPECT_EQ(movie.GetSwfData(), nullptr);
}

TEST(SmartClipMovieDialog, ANoMovieOpensWithNoneAndTheFileControlsOff)
{
    dialogtest::TestApp app;
    CSmartClipMovie movie;
    // One script serves both dialogs below, because the two layouts use the same control names. It
    // runs once for each modal window, which gives the count of 2.
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* none = dynamic_cast<UI_RadioButton*>(FindViewByID(window, "UI_NOCUSTOMUI"));
        auto* browse = dynamic_cast<UI_TextButton*>(FindViewByID(window, "UI_BROWSE"));
        auto* update = dynamic_cast<UI_TextButton*>(FindViewByID(window, "UI_UPDATE"));
        auto* field = dynamic_cast<UI_TextEdit*>(FindViewByID(window, "UI_FILENAME"));
        ASSERT_TRUE(none && browse && update && field);
        EXPECT_EQ(none->GetValue(), 1);
        EXPECT_FALSE(browse->IsEnabled());
        EXPECT_FALSE(update->IsEnabled());
        EXPECT_FALSE(field->IsEnabled());
        // The default button ends the dialog as OK, which the calls below see as the result 1.
        window.RequestDefault();
    });
    for (const char16_t* layout : {u"LivePreview", u"CustomUI"})
        EXPECT_EQ(tarvel::dialogs::DoSmartClipMovieIlskDialog(nullptr, &movie, layout), 1);
    EXPECT_EQ(run.Runs(), 2);
}

// Looks a control up by its name in the layout and checks its type in one go. A failed lookup is
// recorded and returned as null, so callers assert on the pointers before they use them.
template <class T>
T* Control(UI_Dialog& window, const char* name)
{
    auto* control = dynamic_cast<T*>(FindViewByID(window, name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// The fields write the model at once: Display in Panel enables the tooltip
// (which stays in the model while off and takes at most 64 characters), the
// lock, the edit frame, and the required player version with its popup of
// the application's players (those named "Kesto Player" with an id), which
// opens on the document's publish version when the symbol requires none.
TEST_F(ComponentFixture, TheFieldsWriteTheModelAndThePlayerPopupOffersThePlayers)
{
    dialogtest::TestApp app;
    Define(1);
    // The tooltip field follows this flag, so the symbol is made visible first and the field
    // starts out enabled.
    page->GetPropertySymbol().SetVisibleAsComponent(true);
    // Loaded from the same document the dialog uses. The publish version is compared below as a
    // variable, so the case does not depend on its number.
    CPubSwfProperties settings;
    settings.Init(page->GetSketchDoc());
    settings.Load();
    // Players beside those the application describes: only those named
    // "Kesto Player" with an id are offered.
    PlayerManager& players = *PlayerManager::Instance();
    players.GetPlayerLibraries();
    // The library is moved into the player manager, which is a shared instance with other players
    // of its own. The popup's length is therefore not fixed, and entries are looked up by name.
    auto add = [&](const char16_t* id, const char16_t* name, int version) {
        auto library = std::make_unique<PlayerLibrary>(&players);
        library->m_id = CString(id);
        library->m_name = CString(name);
        library->m_version = version;
        players.AddPlayerLibrary(std::move(library));
    };
    // Two players that qualify and two that do not: one has the right name but an empty id, the
    // other an id but another name.
    add(u"KP11", u"Kesto Player 11", 11);
    add(u"KPDOC", u"Kesto Player of the document", settings.version);
    add(u"", u"Kesto Player without id", 12);
    add(u"OP12", u"Other Player 12", 12);
    Model model(page);
    // The symbol requires no version and the model starts at 0. The publish version checked in the
    // script is filled in later, by the opening of the dialog.
    ASSERT_EQ(model.playerVersion, 0);
    UserPropertiesIlskDialog dialog(&model);
    // Creating the run only sets the script up. It is executed inside Launch, once the window
    // exists, so the statements after Launch see the finished dialog.
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* panel = Control<UI_Checkbox>(window, "IDC_PANEL_DISPLAY");
        auto* tooltip = Control<UI_TextEdit>(window, "IDC_TOOLTIP_TEXT");
        auto* lock = Control<UI_Checkbox>(window, "IDC_LOCK");
        auto* frame = Control<UI_HotTextNumber>(window, "IDC_EDIT_FRAME_NUM");
        auto* require = Control<UI_Checkbox>(window, "IDC_REQ_PLAYER_VERSION");
        auto* version = Control<UI_Popup>(window, "IDC_VERSION");
        ASSERT_TRUE(panel && tooltip && lock && frame && require && version);
        EXPECT_TRUE(tooltip->IsEnabled());
        // Six characters over the limit: 70 are typed and the model keeps the first 64.
        tooltip->UI_UserEditedText(std::u16string(70, u'x'));
        tooltip->UI_UserCommitted();
        EXPECT_EQ(model.tooltip.Str(), std::u16string(64, u'x')) << "at most 64 characters";
        panel->UI_UserChangedValue(0);
        EXPECT_FALSE(model.displayInPanel);
        EXPECT_FALSE(tooltip->IsEnabled());
        EXPECT_EQ(model.tooltip.Str().size(), 64u) << "the tooltip stays";
        lock->UI_UserChangedValue(1);
        EXPECT_TRUE(model.parametersLocked);
        frame->UI_UserChangedValue(7);
        EXPECT_EQ(model.editFrame, 7);

        // The popup: the players, the publish version chosen.
        EXPECT_EQ(model.playerVersion, settings.version) << "the document's publish version";
        EXPECT_FALSE(version->IsEnabled()) << "no version required";
        const std::vector<std::u16string>& names = version->GetItems();
        for (const std::u16string& name : names)
            EXPECT_NE(name.find(u"Kesto Player"), std::u16string::npos) << CString(name).ToUtf8();
        // Gives the position of a name in the popup, or -1 when it is not offered. Positions are
        // compared because the popup's value is an index and not a version number.
        auto at = [&](const char16_t* name) {
            const auto it = std::find(names.begin(), names.end(), std::u16string(name));
            return it == names.end() ? -1 : static_cast<int>(it - names.begin());
        };
        EXPECT_EQ(at(u"Kesto Player without id"), -1);
        EXPECT_EQ(at(u"Other Player 12"), -1);
        ASSERT_GE(at(u"Kesto Player 11"), 0);
        EXPECT_EQ(static_cast<int>(version->GetValue()), at(u"Kesto Player of the document"));
        // The popup was disabled although it had a version to show. Ticking the requirement
        // enables it, and the version chosen next goes to the model.
        require->UI_UserChangedValue(1);
        EXPECT_TRUE(model.requirePlayerVersion);
        EXPECT_TRUE(version->IsEnabled());
        version->UI_UserChose(static_cast<size_t>(at(u"Kesto Player 11")));
        EXPECT_EQ(model.playerVersion, 11);
        (void)window;
        // Closes the dialog as OK from within the script. The symbol checked after Launch then
        // holds what the script left in the model.
        dialog.TriggerCloseCallback();
    });
    dialog.Launch(u"UserProperties", u"", nullptr);
    EXPECT_EQ(run.Runs(), 1);
    const CPropertySymbol& symbol = page->GetPropertySymbol();
    EXPECT_EQ(symbol.GetMinPlayerVersion(), 11);
    EXPECT_EQ(symbol.GetEditFrame(), 7);
    EXPECT_FALSE(symbol.IsVisibleAsComponent());
    EXPECT_EQ(symbol.GetComponentToolTip().Str().size(), 64u);
}

// An embedded movie's Update reads its file again (a file that went shows
// the message and keeps the bytes); Browse names the movie chosen in the
// file dialog (a cancelled choice changes nothing), which Update no longer
// reads and OK embeds.
TEST_F(ComponentFixture, UpdateReadsTheEmbeddedMovieAgainAndBrowseNamesTheChosenMovie)
{
    dialogtest::TestApp app;
    const fs::path folder = Scratch("smartclip-browse");
    const fs::path kept = folder / "Kept.swf";
    const fs::path chosen = folder / "Chosen.swf";
    auto write = [](const fs::path& path, size_t extra) {
        // The header holds zero bytes, so the length 8 is given: a string built from the literal
        // alone would end at the first zero, after 5 bytes. The files then measure 8 plus the
        // extra, that is 8, 28 or 48 bytes.
        std::ofstream(path, std::ios::binary) << std::string("FWS\x0a\x08\x00\x00\x00", 8) << std::string(extra, 'x');
    };
    write(kept, 0);
    write(chosen, 20);
    // The movie of the component, whose document finds its files.
    CSmartClipMovie movie;
    movie.SetDocumentPage(page);
    movie.SetFileName(CString::FromUtf8(kept.string()));
    ASSERT_TRUE(movie.ReadSWFFromFile(CString::FromUtf8(kept.string())));
    ASSERT_EQ(movie.GetSwfLength(), 8u);

    std::vector<nubraui::dialogs::FileDialogRequest> asked;
    // The backend captures this flag by reference, so the script can switch between a cancelled
    // and an accepted choice from one click to the next.
    bool answer = false;
    auto previous = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest& request) {
            asked.push_back(request);
            nubraui::dialogs::FileDialogResult result;
            result.chosen = answer;
            if (answer)
                result.paths.push_back(chosen.u16string());
            return result;
        });
    Shown shown;
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* embedded = Control<UI_RadioButton>(window, "UI_EMBEDED");
        auto* update = Control<UI_TextButton>(window, "UI_UPDATE");
        auto* browse = Control<UI_TextButton>(window, "UI_BROWSE");
        auto* field = Control<UI_TextEdit>(window, "UI_FILENAME");
        ASSERT_TRUE(embedded && update && browse && field);
        EXPECT_EQ(embedded->GetValue(), 1);
        EXPECT_TRUE(update->IsEnabled()) << "the field names the embedded file";
        // Update takes the file as it is now.
        write(kept, 40);
        update->Click();
        EXPECT_EQ(movie.GetSwfLength(), 48u);
        EXPECT_TRUE(shown.texts.empty());
        // A file that went: the message, the bytes kept.
        fs::remove(kept);
        update->Click();
        ASSERT_EQ(shown.texts.size(), 1u);
        EXPECT_EQ(shown.texts[0], "The swf file could not be found. Please check to make sure the file exists.");
        EXPECT_EQ(movie.GetSwfLength(), 48u);
        // Browse, cancelled, then choosing a movie.
        answer = false;
        // A cancelled chooser leaves the field as it was, still with the path of the removed file.
        browse->Click();
        EXPECT_EQ(CString(field->GetText()).ToUtf8(), kept.string());
        answer = true;
        browse->Click();
        EXPECT_EQ(CString(field->GetText()).ToUtf8(), chosen.string());
        // Update belongs to the embedded file only. Once the field holds another path, the button
        // goes off and the new file waits for OK.
        EXPECT_FALSE(update->IsEnabled()) << "the field names another file than the embedded one";
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().parent, &window) << "the chooser opens over the movie dialog";
        window.RequestDefault();
    });
    EXPECT_EQ(tarvel::dialogs::DoSmartClipMovieIlskDialog(&d.doc, &movie, u"CustomUI"), 1);
    // The installed backend refers to local variables of this case, so the former one is put back
    // before they go out of scope.
    nubraui::dialogs::SetFileDialogBackend(previous);
    EXPECT_EQ(run.Runs(), 1);
    // Two clicks on Browse make two requests, the cancelled one included. Update added none.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(CString(asked[0].title).ToUtf8(), "Choose SWF Movie");
    ASSERT_EQ(asked[0].filters.size(), 1u);
    EXPECT_EQ(movie.GetFileName().ToUtf8(), chosen.string()) << "OK embeds the chosen movie";
    // 8 header bytes and 20 more: the movie now holds the chosen file and not the 48 bytes of the
    // former one.
    EXPECT_EQ(movie.GetSwfLength(), 28u);
}

// ----- The dialog

TEST_F(ComponentFixture, AClassNameLocksTheParametersUntilItIsCleared)
{
    dialogtest::TestApp app;
    Define(2);
    // Set before the model is built, so the dialog opens with a class name and the lock is there
    // from the start.
    page->GetPropertySymbol().SetActionScriptClass(u"ui.Gauge");
    Model model(page);
    UserPropertiesIlskDialog dialog(&model);
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        tarvel::controls::UserPropertyParameterTree* tree = dialog.GetTree();
        ASSERT_TRUE(tree && tree->GetSeparatebar());
        const auto& bar = *tree->GetSeparatebar();
        auto* check = Control<UI_TextButton>(window, "IDC_BUTTON_CLASS_CHECK");
        auto* name = Control<UI_TextEdit>(window, "IDC_COMPONENT_AS_CLASS");
        ASSERT_TRUE(check && name);
        EXPECT_TRUE(check->IsEnabled());
        for (const auto* button : {bar.PlusButton().get(), bar.MinusButton().get(), bar.MoveUpButton().get(),
                                   bar.MoveDownButton().get()})
            EXPECT_FALSE(button->IsEnabled());
        EXPECT_FALSE(dialog.ParametersEditable());
        // This stands for typing without a commit. The buttons follow the text in the field at
        // once, while the model's class name changes at the commit further down.
        name->UI_UserEditedText(u"");
        EXPECT_TRUE(bar.PlusButton()->IsEnabled()) << "clearing the field while typing";
        EXPECT_FALSE(bar.MinusButton()->IsEnabled()) << "no row selected";
        EXPECT_FALSE(check->IsEnabled());
        EXPECT_EQ(model.className.ToUtf8(), "ui.Gauge") << "typing writes nothing";

        // A class name typed again: the rows can be selected, not edited.
        name->UI_UserEditedText(u"ui.Gauge");
        EXPECT_FALSE(bar.PlusButton()->IsEnabled());
        auto* row = tree->GetTopLevelRow(1);
        ASSERT_TRUE(row);
        const auto rect = row->GetCellRect(0);
        // The press is aimed 4 units inside the cell's corner. The two events differ in their
        // click count, 1 and then 2, which makes the second one a double click.
        tree->UI_DoMouseEvent(tree, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1,
                                                            {rect.x + 4, rect.y + 4}, 0));
        tree->UI_DoMouseEvent(tree, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 2,
                                                            {rect.x + 4, rect.y + 4}, 0));
        // The row is selected while the parameters are locked, and an edit column of -1 means that
        // no cell is open.
        EXPECT_EQ(dialog.GetSelectedRow(), 1);
        EXPECT_EQ(dialog.GetEditColumn(), -1) << "neither the click nor the double click edits";
        EXPECT_FALSE(tree->GetCellEditor() && tree->GetCellEditor()->IsVisible());
        for (const auto* button : {bar.PlusButton().get(), bar.MinusButton().get(), bar.MoveUpButton().get(),
                                   bar.MoveDownButton().get()})
            EXPECT_FALSE(button->IsEnabled());
        // Cleared again: minus and the move buttons follow the selection
        // (the last of two rows).
        name->UI_UserEditedText(u"");
        EXPECT_TRUE(bar.PlusButton()->IsEnabled());
        EXPECT_TRUE(bar.MinusButton()->IsEnabled());
        EXPECT_TRUE(bar.MoveUpButton()->IsEnabled());
        EXPECT_FALSE(bar.MoveDownButton()->IsEnabled());
        // The commit is what writes the empty name to the model. From here on the parameters are
        // editable for good and not just while the field is empty.
        name->UI_UserCommitted();
        EXPECT_TRUE(model.className.IsEmpty());
        // Row 1 of two is selected, so the new row goes in after it, at index 2. The selection
        // moves on to the new row.
        bar.PlusButton()->Click();
        EXPECT_EQ(model.GetItemVectorNumber(), 3);
        EXPECT_EQ(dialog.GetSelectedRow(), 2);
        EXPECT_TRUE(bar.MinusButton()->IsEnabled());

        // The edit frame refuses 0.
        auto* frame = Control<UI_HotTextNumber>(window, "IDC_EDIT_FRAME_NUM");
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->GetMinimum(), 1);
        window.RequestCancel();
    });
    dialog.Launch(u"UserProperties", u"", nullptr);
    EXPECT_EQ(run.Runs(), 1);
    // The script committed an empty class and added a row, yet the symbol still has its two
    // parameters and its class: both changes stayed in the model.
    EXPECT_EQ(page->GetPropertySymbol().GetUserProps().GetCount(), 2) << "Cancel saves nothing";
    EXPECT_EQ(page->GetPropertySymbol().GetActionScriptClass().ToUtf8(), "ui.Gauge");
}

// A compiler whose every class is described by the same two parameters.
class DescribingCompiler : public IComponentCompiler {
public:
    // The component compiler is one installed pointer for the whole process. The former one is
    // kept and put back by the destructor, so the replacement lasts as long as the object.
    DescribingCompiler() : m_installed(GetComponentCompiler()) { SetComponentCompiler(this); }
    ~DescribingCompiler() override { SetComponentCompiler(m_installed); }
    // The class asked for is ignored and success is always reported. A class that gets as far as
    // the compiler therefore yields exactly two parameters, b and a.
    bool GenerateClassXML(CSketchDoc*, const CString&, std::string& xml) override
    {
        xml = "<property id=\"b\" type=\"Number\" defaultValue=\"2\"><Inspectable/></property>"
              "<property id=\"a\" type=\"String\" defaultValue=\"x\"><Inspectable/></property>";
        return true;
    }
    bool LinkLivePreviewFromSwf(CSketchDoc*, const uint8_t*, size_t, std::vector<uint8_t>&) override { return false; }

private:
    IComponentCompiler* m_installed;
};

// The bar: plus after the selection (or at the end), minus keeping the last
// row selected, the move buttons by the row, nothing at the ends.
TEST_F(ComponentFixture, TheBarAddsRemovesAndMovesByTheSelection)
{
    dialogtest::TestApp app;
    Define(3);
    Model model(page);
    UserPropertiesIlskDialog dialog(&model);
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        tarvel::controls::UserPropertyParameterTree* tree = dialog.GetTree();
        ASSERT_TRUE(tree && tree->GetSeparatebar());
        const auto& bar = *tree->GetSeparatebar();
        // Reads the model anew on each call, so the names can be compared after every click.
        auto names = [&] {
            std::vector<std::string> out;
            for (int i = 0; i < model.GetItemVectorNumber(); ++i)
                out.push_back(Name(model, i));
            return out;
        };
        // The states come in the fixed order plus, minus, move up, move down, and the expected
        // values below are to be read that way.
        auto buttons = [&] {
            return std::vector<bool>{bar.PlusButton()->IsEnabled(), bar.MinusButton()->IsEnabled(),
                                     bar.MoveUpButton()->IsEnabled(), bar.MoveDownButton()->IsEnabled()};
        };
        using Names = std::vector<std::string>;
        using Buttons = std::vector<bool>;
        EXPECT_EQ(buttons(), (Buttons{true, false, false, false})) << "no row selected";
        // Nothing is selected, so the row is appended. It counts on from the last row, p2, and
        // becomes p3, and it is selected at index 3.
        bar.PlusButton()->Click();
        EXPECT_EQ(names(), (Names{"p0", "p1", "p2", "p3"})) << "plus without a selection appends";
        EXPECT_EQ(dialog.GetSelectedRow(), 3);
        tree->SelectAndRevealRow(model.items[1]);
        // The selected row is p1, so the one added after it is named p2, although a p2 exists
        // already. The list then has two rows of that name.
        bar.PlusButton()->Click();
        EXPECT_EQ(names(), (Names{"p0", "p1", "p2", "p2", "p3"})) << "after the selected row";
        EXPECT_EQ(dialog.GetSelectedRow(), 2);
        EXPECT_EQ(tree->GetSingleSelectedItem(), model.items[2]);
        EXPECT_EQ(buttons(), (Buttons{true, true, true, true}));
        // Two rows are called p2 at this point, and swapping them would not show. Distinct names
        // make each move visible.
        const char16_t* distinct[] = {u"a", u"b", u"c", u"d", u"e"};
        for (int i = 0; i < 5; ++i)
            model.UpdateItems(model.items[i], distinct[i], 0);
        tree->SelectAndRevealRow(model.items[0]);
        EXPECT_EQ(buttons(), (Buttons{true, true, false, true})) << "the first row";
        // The button is off on the first row, and a click on it must leave the order alone. The
        // same is checked below for move down on the last row.
        bar.MoveUpButton()->Click();
        EXPECT_EQ(names(), (Names{"a", "b", "c", "d", "e"})) << "move up on the first row";
        bar.MoveDownButton()->Click();
        EXPECT_EQ(names(), (Names{"b", "a", "c", "d", "e"}));
        EXPECT_EQ(dialog.GetSelectedRow(), 1);
        tree->SelectAndRevealRow(model.items[4]);
        EXPECT_EQ(buttons(), (Buttons{true, true, true, false})) << "the last row";
        bar.MoveDownButton()->Click();
        EXPECT_EQ(names(), (Names{"b", "a", "c", "d", "e"})) << "move down on the last row";
        // The row "d" moves from index 4 to 3, and the selection goes with it. Without that a
        // second click would move another row.
        bar.MoveUpButton()->Click();
        EXPECT_EQ(names(), (Names{"b", "a", "c", "e", "d"}));
        EXPECT_EQ(dialog.GetSelectedRow(), 3);
        tree->SelectAndRevealRow(model.items[4]);
        bar.MinusButton()->Click();
        EXPECT_EQ(names(), (Names{"b", "a", "c", "e"})) << "minus on the last row";
        EXPECT_EQ(dialog.GetSelectedRow(), 3) << "the new last row";
        EXPECT_EQ(tree->GetSingleSelectedItem(), model.items[3]);
        // Four rows are left, so the loop clicks four times. It selects nothing itself: each
        // removal has to leave a row selected for the next click to work on.
        for (int left = 3; left >= 0; --left)
            bar.MinusButton()->Click();
        EXPECT_EQ(model.GetItemVectorNumber(), 0);
        EXPECT_EQ(buttons(), (Buttons{true, false, false, false})) << "the list empty";
        (void)window;
        dialog.TriggerCloseCallback();
    });
    dialog.Launch(u"UserProperties", u"", nullptr);
    EXPECT_EQ(run.Runs(), 1);
    EXPECT_EQ(page->GetPropertySymbol().GetUserProps().GetCount(), 0) << "OK saves the empty list";
}

TEST_F(ComponentFixture, ClassCheckShowsTheClassParametersAndCancelGivesTheOldOnesBack)
{
    dialogtest::TestApp app;
    // Installed before the dialog opens and restored when the case ends. It stands in for the real
    // description of the class.
    DescribingCompiler compiler;
    Define(3);
    Model model(page);
    UserPropertiesIlskDialog dialog(&model);
    // A class of the player's runtime, so the name passes the identifier check and the lookup, and
    // the check goes on to the compiler.
    const CString className = playerclasses::Runtime(u"display.Sprite");
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* check = Control<UI_TextButton>(window, "IDC_BUTTON_CLASS_CHECK");
        auto* name = Control<UI_TextEdit>(window, "IDC_COMPONENT_AS_CLASS");
        ASSERT_TRUE(check && name);
        name->UI_UserEditedText(className.Str());
        name->UI_UserCommitted();
        ASSERT_TRUE(check->IsEnabled());
        check->Click();
        ASSERT_EQ(model.GetItemVectorNumber(), 2) << "the rows are the class's parameters";
        std::vector<std::string> names{Name(model, 0), Name(model, 1)};
        // The compiler lists b before a. Sorting makes the check independent of the order in which
        // the rows are shown.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
        // Class Check changes the symbol itself, before OK: the class is set and the parameters
        // are replaced. Cancel therefore has to restore the symbol and cannot just drop the model.
        EXPECT_EQ(page->GetPropertySymbol().GetActionScriptClass().ToUtf8(), className.ToUtf8());
        EXPECT_EQ(page->GetPropertySymbol().GetUserProps().GetCount(), 2);
        window.RequestCancel();
    });
    dialog.Launch(u"UserProperties", u"", nullptr);
    EXPECT_EQ(run.Runs(), 1);
    EXPECT_TRUE(page->GetPropertySymbol().GetActionScriptClass().IsEmpty()) << "Cancel takes the class back";
    const CUserProps& props = page->GetPropertySymbol().GetUserProps();
    // Three parameters again with p2 as the last, so these are the old ones and not the two of the
    // class.
    ASSERT_EQ(props.GetCount(), 3);
    EXPECT_EQ(CString(props[2].m_name).ToUtf8(), "p2");
}

TEST_F(ComponentFixture, ADoubleClickOnAnyCellEditsTheTypeCellOfItsRow)
{
    dialogtest::TestApp app;
    Define(4);
    CUserProps& props = page->GetPropertySymbol().GetUserProps();
    // Gives row 3 a value type without an editor, for the last of the cells tried below.
    props[3].m_value.SetType(ValueInfo::kValueTypeVideoCuePoints);
    Model model(page);
    UserPropertiesIlskDialog dialog(&model);
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* tree = dialog.GetTree();
        ASSERT_TRUE(tree);
        // Name and Value cells with a text editor, the Type cell itself
        // (its popup), and a Video Cue Points value (no editor).
        const struct {
            uint32_t row;
            unsigned column;
        } cells[] = {{1, 0}, {1, 2}, {1, 3}, {3, 2}};
        for (const auto& cell : cells) {
            SCOPED_TRACE(testing::Message() << "row " << cell.row << ", column " << cell.column);
            auto* row = tree->GetTopLevelRow(cell.row);
            ASSERT_TRUE(row);
            const auto rect = row->GetCellRect(cell.column);
            const nubraui::ui::MouseEvent press(nubraui::ui::MouseEvent::kPress, 1, 1, {rect.x + 4, rect.y + 4}, 0);
            const nubraui::ui::MouseEvent twice(nubraui::ui::MouseEvent::kPress, 1, 2, {rect.x + 4, rect.y + 4}, 0);
            tree->UI_DoMouseEvent(tree, press);
            // Even a cell without an editor becomes the edited column on a single press. The
            // double click after it then has to move the edit to column 3, whatever the press
            // opened.
            EXPECT_EQ(dialog.GetEditColumn(), static_cast<int>(cell.column)) << "the press edits the cell it hit";
            tree->UI_DoMouseEvent(tree, twice);
            EXPECT_EQ(dialog.GetSelectedRow(), static_cast<int>(cell.row));
            EXPECT_EQ(tree->GetEditRow(), row);
            EXPECT_EQ(tree->GetEditColumn(), 3u);
            EXPECT_EQ(dialog.GetEditColumn(), 3);
            auto* popup = dynamic_cast<UI_TreeCellPopup*>(tree->GetCellEditor());
            EXPECT_TRUE(popup && popup->IsVisible()) << "the Type cell is a popup";
            // The popup is committed and the edit closed, so the next cell starts with no editor
            // left open. The type committed is the one the row has, and nothing is changed.
            if (auto* editor = tree->GetCellEditor())
                editor->FinishInteractiveChange();
            tree->EndEditCellOfRow();
        }
        (void)window;
        dialog.TriggerCloseCallback();
    });
    dialog.Launch(u"UserProperties", u"", nullptr);
    EXPECT_EQ(run.Runs(), 1);
}

// A Number value's cell opens with the number as it stands and, committed
// unchanged, keeps it: no digits are lost to a shorter form.
TEST_F(ComponentFixture, TheNumberCellKeepsTheNumberItOpensWith)
{
    dialogtest::TestApp app;
    // 1234567 and 123456.75 have more than six significant digits, which a short general format
    // would cut to something like 1.23457e+06. 2147483647 is the largest signed 32-bit value, and
    // -0.5 has a sign and a fraction.
    const char16_t* numbers[] = {u"1234567", u"123456.75", u"-0.5", u"0", u"2147483647"};
    CUserProps& props = page->GetPropertySymbol().GetUserProps();
    for (const char16_t* number : numbers) {
        NameValueInfo parameter = MakeParameter(u"", u"n", number, ValueInfo::kValueTypeNumber);
        // The parameters are pushed in the order of the array, so row i of the tree holds
        // numbers[i].
        props.Push(&parameter);
    }
    Model model(page);
    UserPropertiesIlskDialog dialog(&model);
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* tree = dialog.GetTree();
        ASSERT_TRUE(tree);
        for (uint32_t i = 0; i < std::size(numbers); ++i) {
            const std::string number = CString(numbers[i]).ToUtf8();
            SCOPED_TRACE(number);
            tree->SelectAndRevealRow(model.items[i]);
            ASSERT_TRUE(dialog.CheckAndEditCell(tree->GetTopLevelRow(i), 2));
            auto* field = dynamic_cast<UI_TreeCellNumberEdit*>(tree->GetCellEditor());
            ASSERT_TRUE(field) << "a Number value's cell is a number field";
            EXPECT_EQ(CString(field->GetText().c_str()).ToUtf8(), number);
            field->FinishInteractiveChange();
            // The commit goes through both the parameter and the row's text, and each has to equal
            // the original characters, not just the same number.
            EXPECT_EQ(model.parameters[static_cast<int>(i)].m_value.GetValue().ToUtf8(), number);
            EXPECT_EQ(Item(model, static_cast<int>(i))->valueText.ToUtf8(), number);
            tree->EndEditCellOfRow();
        }
        (void)window;
        dialog.TriggerCloseCallback();
    });
    dialog.Launch(u"UserProperties", u"", nullptr);
    EXPECT_EQ(run.Runs(), 1);
}

// A real press on the button of an Array, Object, List or Collection value
// opens that value's editor (the collection editor for a Collection, the
// list editor for the others); OK stores what the editor gives and the cell
// shows it, Cancel keeps the value; either way the edit ends.
TEST_F(ComponentFixture, TheValueButtonOpensTheValuesEditorAndOKStoresItsResult)
{
    dialogtest::TestApp app;
    // Builds a value with the two elements a and b. An Object's elements need a name as well as a
    // value, so the text serves as both; Array and List elements have a value alone.
    auto elements = [](ValueInfo::ValueType type) {
        ValueInfo value;
        value.SetType(type);
        for (const char16_t* text : {u"a", u"b"}) {
            if (type == ValueInfo::kValueTypeObject)
                value.AddValue(text, text, ValueInfo::kValueTypeString);
            else
                value.AddValue(text, ValueInfo::kValueTypeString);
        }
        return value;
    };
    ValueInfo collection;
    collection.SetType(ValueInfo::kValueTypeCollection);
    // One attribute, "label", makes one column in the editor. One item is added and its first
    // attribute is set to "label0", so the value starts with a single row.
    collection.AddCollectionItemAttribute(u"label", u"", ValueInfo::kValueTypeString, u"", false);
    collection.AddCollectionItem();
    collection.SetCollectionItemValue(0, 0, u"label0");
    const struct {
        const char* what;
        ValueInfo value;
        bool isCollection;
    } cases[] = {
        {"Array", elements(ValueInfo::kValueTypeArray), false},
        {"Object", elements(ValueInfo::kValueTypeObject), false},
        {"List", elements(ValueInfo::kValueTypeList), false},
        {"Collection", collection, true},
    };
    CUserProps& props = page->GetPropertySymbol().GetUserProps();
    for (const auto& c : cases) {
        NameValueInfo parameter = MakeParameter(u"", CString::FromUtf8(c.what).Str().c_str(), u"", c.value.m_valueType);
        parameter.m_value = c.value;
        props.Push(&parameter);
    }
    // The number of rows of a value's editor.
    auto rows = [](const ValueInfo& value) {
        return value.m_valueType == ValueInfo::kValueTypeCollection ? value.GetCollectionItemCount() : value.GetCount();
    };
    Model model(page);
    UserPropertiesIlskDialog dialog(&model);
    int opened = 0;
    bool collectionEditor = false;
    bool accept = true;
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        // The script runs for every modal window, so it is entered again for an editor opened out
        // of the dialog. The presence of this tree tells the editor from the component dialog.
        if (auto* values = dynamic_cast<tarvel::controls::ItemTree*>(FindViewByID(window, "UI_ITEM_TREE"))) {
            // The value's editor: a row added, then OK or Cancel.
            ++opened;
            // The collection editor is recognised by two signs: its tree is not run by the list
            // editor's controller, and its first column carries the attribute's name, "label".
            collectionEditor =
                dynamic_cast<tarvel::dialogs::ListItemTreeController*>(values->GetController()) == nullptr &&
                values->GetHeaderRow() && values->GetHeaderRow()->GetColumnTitle(values->GetHeaderRow()->GetColumnAt(0)) == u"label";
            // The new row is added before either answer. Under Cancel there is thus a real change
            // to be thrown away.
            if (auto* plus = dynamic_cast<UI_InteractiveControlView*>(FindViewByID(window, "UI_PLUS")))
                plus->UI_UserChangedValue(1);
            if (accept)
                window.RequestDefault();
            else
                window.RequestCancel();
            return;
        }
        auto* tree = dialog.GetTree();
        ASSERT_TRUE(tree);
        // Opens the value cell of a row and presses its button. The press returns after the editor
        // it opened has closed, so the caller sees the final value. Null means the cell did not
        // open or is no button.
        auto press = [&](int i) -> UI_TreeCellPopDlg* {
            tree->EndEditCellOfRow();
            tree->SelectAndRevealRow(model.items[i]);
            if (!dialog.CheckAndEditCell(tree->GetTopLevelRow(static_cast<uint32_t>(i)), 2))
                return nullptr;
            auto* button = dynamic_cast<UI_TreeCellPopDlg*>(tree->GetCellEditor());
            if (button)
                button->UI_DoMouseEvent(button, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1, {4, 4}, 0));
            return button;
        };
        for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
            SCOPED_TRACE(cases[i].what);
            // Taken before the press, since the editor stores its result while the press is still
            // running. An Array starts at 2 elements and ends at 3, the Collection goes from 1
            // item to 2.
            const int before = rows(model.parameters[i].m_value);
            opened = 0;
            UI_TreeCellPopDlg* button = press(i);
            ASSERT_TRUE(button) << "the value cell is a button";
            EXPECT_EQ(opened, 1) << "the press opens the value's editor";
            EXPECT_EQ(collectionEditor, cases[i].isCollection);
            // The button gives up its active state when the editor closes, which is the sign that
            // the edit has ended.
            EXPECT_FALSE(button->GetActiveVal());
            EXPECT_EQ(model.parameters[i].m_value.m_valueType, cases[i].value.m_valueType);
            EXPECT_EQ(rows(model.parameters[i].m_value), before + 1) << "OK stores the editor's result";
            EXPECT_EQ(Item(model, i)->valueText.ToUtf8(), model.parameters[i].m_value.ToString().ToUtf8())
                << "the cell shows the new value";
        }
        // The script reads this flag by reference, so the next editor is cancelled. Row 0 has
        // three elements by now and has to keep them.
        accept = false;
        const int before = rows(model.parameters[0].m_value);
        opened = 0;
        ASSERT_TRUE(press(0));
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(rows(model.parameters[0].m_value), before) << "Cancel keeps the value";
        EXPECT_FALSE(dynamic_cast<UI_TreeCellPopDlg*>(tree->GetCellEditor())->GetActiveVal());
        dialog.TriggerCloseCallback();
    });
    dialog.Launch(u"UserProperties", u"", nullptr);
    EXPECT_GE(run.Runs(), 1);
}

TEST_F(ComponentFixture, TheFontCellListsFamiliesWithoutSamplesAndLeavesTheMenusPreferenceAlone)
{
    dialogtest::TestApp app;
    DefineFont();
    // Both settings are tried: the cell has to go without samples whichever way the preference
    // stands, and must not write to it.
    for (const bool preference : {true, false}) {
        SCOPED_TRACE(preference);
        Model model(page);
        UserPropertiesIlskDialog dialog(&model);
        kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"ShowTextMenuPreview", preference);
        dialogtest::ScriptedRun run([&](UI_Dialog& window) {
            auto* font = EditFontCell(dialog, model);
            ASSERT_TRUE(font) << "a font value's cell is the font list";
            EXPECT_FALSE(font->ShowsPreview());
            // The default passed in is the opposite of the expected value, so a preference that
            // got lost would fail the check and not pass by chance.
            EXPECT_EQ(kestoprocore::KSPreferences::GetProfileBool(u"Application", u"ShowTextMenuPreview", !preference),
                      preference);
            EXPECT_GE(font->GetCount(), 1) << "the document's families";
            font->FinishInteractiveChange();
            (void)window;
            dialog.TriggerCloseCallback();
        });
        dialog.Launch(u"UserProperties", u"", nullptr);
        EXPECT_EQ(run.Runs(), 1);
    }
    // The last pass leaves the preference off, so it is switched on again for whatever runs after.
    kestoprocore::KSPreferences::WriteProfileBool(u"Application", u"ShowTextMenuPreview", true);
}

TEST_F(ComponentFixture, SteppingThroughTheFontCellShowsEachFamilyInTheClosedCell)
{
    dialogtest::TestApp app;
    DefineFont();
    Model model(page);
    UserPropertiesIlskDialog dialog(&model);
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* font = EditFontCell(dialog, model);
        ASSERT_TRUE(font);
        ASSERT_GE(font->GetCount(), 3) << "families to step through";
        // Two steps on and one back. Each has to land on another index, with the check mark moving
        // along with the selection.
        for (const bool forward : {true, true, false}) {
            SCOPED_TRACE(forward);
            const int before = font->GetCurSel();
            font->NextItem(forward);
            const int now = font->GetCurSel();
            EXPECT_NE(now, before);
            EXPECT_EQ(font->GetCheckedIndex(), now);
            // The closed cell's field shows the family under the pointer.
            EXPECT_EQ(CString(font->UI_Popup::GetValueString().c_str()).ToUtf8(),
                      CString(font->GetItemValueString(now).c_str()).ToUtf8());
        }
        font->FinishInteractiveChange();
        (void)window;
        dialog.TriggerCloseCallback();
    });
    dialog.Launch(u"UserProperties", u"", nullptr);
    EXPECT_EQ(run.Runs(), 1);
}

// The screen of a control while it lives: the repaints asked of it.
class Screen : public nubraui::ui::SubViewPeer, public nubraui::controls::ViewPeer {
public:
    // The object registers itself as both peers of the view, and the destructor clears both. The
    // view must not outlive it with a pointer to it still set.
    explicit Screen(nubraui::controls::UI_View& view) : m_view(view)
    {
        view.UI_SetPeer(this);
        view.SetViewPeer(this);
    }
    ~Screen() override
    {
        m_view.UI_SetPeer(nullptr);
        m_view.SetViewPeer(nullptr);
    }
    // Counts requests to invalidate, whatever area they name. Immediate updates are not counted.
    int repaints = 0;

    void PeerInvalidate(const nubraui::ui::RectF*) override { ++repaints; }
    void PeerUpdateNow() override {}
    void PeerInstallTimer(int, double, bool) override {}
    void PeerRemoveTimer(int) override {}
    void PeerGainKeyboardFocus() override {}
    // The view is reported as shown, so a control that skips repaints while hidden still asks for
    // them here.
    bool PeerIsShown() const override { return true; }
    nubraui::ui::PointF PeerGlobalToLocal(nubraui::ui::PointF global) const override { return global; }
    nubraui::ui::PointF PeerGlobalMousePosition() const override { return {}; }
    void PeerSync() override {}

private:
    nubraui::controls::UI_View& m_view;
};

// The font cell asks for its closed face to be repainted when it opens on a
// font and at every step through the families (its value alone only
// updates the control).
TEST_F(ComponentFixture, TheFontCellRepaintsItsClosedFaceWhenOpenedAndStepped)
{
    dialogtest::TestApp app;
    DefineFont();
    Model model(page);
    UserPropertiesIlskDialog dialog(&model);
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        // A first edit brings the cell's editor into being. It is closed again so that the screen
        // can be attached before the opening that is to be watched.
        auto* font = EditFontCell(dialog, model);
        ASSERT_TRUE(font);
        ASSERT_GE(font->GetCount(), 2);
        font->FinishInteractiveChange();
        dialog.GetTree()->EndEditCellOfRow();
        {
            Screen screen(*font);
            // The repaints are counted on one particular view. Were another editor handed out
            // here, the count would say nothing about the cell.
            EXPECT_EQ(EditFontCell(dialog, model), font) << "the cell's editor is the same";
            EXPECT_GE(screen.repaints, 1) << "opened";
            // Set back to 0, so that the repaint of the opening is not taken for that of the step.
            screen.repaints = 0;
            font->NextItem(true);
            EXPECT_GE(screen.repaints, 1) << "stepped";
        }
        font->FinishInteractiveChange();
        (void)window;
        dialog.TriggerCloseCallback();
    });
    dialog.Launch(u"UserProperties", u"", nullptr);
    EXPECT_EQ(run.Runs(), 1);
}

TEST_F(ComponentFixture, TabWalksTheCellsAndTheColourCellReadsAndWritesItsText)
{
    dialogtest::TestApp app;
    Define(2);
    CUserProps& props = page->GetPropertySymbol().GetUserProps();
    props[1].m_value.SetType(ValueInfo::kValueTypeColor);
    props[1].m_value.SetValue(u"#FF8000");
    Model model(page);
    UserPropertiesIlskDialog dialog(&model);
    // Finds the edited row by comparing row pointers and returns it with the edited column. A row
    // of -1 means that no top-level row is being edited.
    auto edited = [&] {
        auto* tree = dialog.GetTree();
        int row = -1;
        for (unsigned i = 0; tree->GetTopLevelRow(i); ++i)
            if (tree->GetTopLevelRow(i) == tree->GetEditRow())
                row = static_cast<int>(i);
        return std::make_pair(row, static_cast<int>(tree->GetEditColumn()));
    };
    auto tab = [&](bool backward) { Tab(dialog, backward); };
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* tree = dialog.GetTree();
        ASSERT_TRUE(tree);
        // Starts on the last cell of the last row, row 1 and column 3, so that the first Tab has
        // to wrap round to row 0 and column 0.
        tree->SelectAndRevealRow(model.items[1]);
        ASSERT_TRUE(dialog.CheckAndEditCell(tree->GetTopLevelRow(1), 3));
        tab(false);
        EXPECT_EQ(edited(), std::make_pair(0, 0)) << "the last Type cell goes on to the first Name cell";
        tab(true);
        EXPECT_EQ(edited(), std::make_pair(1, 3)) << "and back";
        tab(true);
        EXPECT_EQ(edited(), std::make_pair(1, 2));
        auto* swatch = dynamic_cast<UserPropertiesIlskDialog::ColorEditor*>(tree->GetCellEditor());
        ASSERT_TRUE(swatch) << "a colour value's cell is its swatch";
        const nubraui::drawbot::ColorRGBA color = swatch->GetColor();
        // "#FF8000" has the bytes 255, 128 and 0, and divided by 255 they give 1, about 0.502 and
        // 0.
        EXPECT_NEAR(color.red, 1, 1e-4);
        EXPECT_NEAR(color.green, 128 / 255.0f, 1e-4);
        EXPECT_NEAR(color.blue, 0, 1e-4);
        // Red and green are exact, 0 and 255. Blue is 0.5 times 255, or 127.5, which may be
        // written as 7F or 80 depending on rounding, so only the first five characters are
        // compared below.
        swatch->SetColor(nubraui::drawbot::ColorRGBA{0, 1, 0.5f, 1});
        const std::u16string written = dialog.GetEditControlValue(swatch);
        ASSERT_EQ(written.size(), 7u);
        EXPECT_EQ(written[0], u'#');
        EXPECT_EQ(CString(written.c_str()).ToUtf8().substr(0, 5), "#00FF");
        (void)window;
        dialog.TriggerCloseCallback();
    });
    dialog.Launch(u"UserProperties", u"", nullptr);
    EXPECT_EQ(dialog.GetResponse(), 1);
}

TEST_F(ComponentFixture, TheIconMenuOffersTheBuiltInIconsAndDefaultReplacesACustomIcon)
{
    dialogtest::TestApp app;
    Define(1);
    page->GetPropertySymbol().SetCustomIconPath(u"/icons/mine.png");
    Model model(page);
    ASSERT_EQ(model.iconCode, Model::kCustomIconCode);
    UserPropertiesIlskDialog dialog(&model);
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* icons = Control<tarvel::KestoPicturePopup>(window, "IDC_CUSTOM_ICON_SELECT");
        ASSERT_TRUE(icons);
        // Item 0 is the default icon and item 36 the custom choice, which leaves the built-in
        // icons in between with their number as their index.
        ASSERT_EQ(icons->GetItems().size(), 37u);
        EXPECT_EQ(icons->GetItems().front(), u"Default Icon");
        EXPECT_EQ(icons->GetItems().back(), u"Customize Icon...");
        EXPECT_EQ(icons->GetIconName(2), "Close");
        EXPECT_EQ(icons->GetValue(), 0) << "a custom icon shows item 0";
        // Item 0 is what the menu shows already, yet choosing it has to count: it is the way to
        // drop a custom icon for the default one.
        icons->UI_UserChose(0);
        EXPECT_EQ(model.iconCode, Model::kFirstIconCode);
        icons->UI_UserChose(28);
        EXPECT_EQ(model.iconCode, Model::kFirstIconCode + 28);
        // Back from icon 28 to the default, so that OK saves 0 and not the icon tried in between.
        icons->UI_UserChose(0);
        dialog.TriggerCloseCallback();
    });
    dialog.Launch(u"UserProperties", u"", nullptr);
    EXPECT_EQ(dialog.GetResponse(), 1);
    EXPECT_TRUE(page->GetPropertySymbol().GetCustomIconPath().IsEmpty()) << "the custom icon is dropped on OK";
    EXPECT_EQ(page->GetPropertySymbol().GetCustomIconID(), 0);
}

// The icon menu as it is set up: its layout parameters 26 and 24, border,
// divider and arrow drawn, every choice reported, the application's
// resource manager and drawing supplier bound, and each item's picture its
// icon at the small size, normal, at the menu's scale.
TEST_F(ComponentFixture, TheIconMenuIsLaidOutAsAnIconMenuWithEachItemsIcon)
{
    dialogtest::TestApp app;
    Define(1);
    Model model(page);
    UserPropertiesIlskDialog dialog(&model);
    struct Asked {
        std::string name;
        kestopro::IconSize size;
        kestopro::IconState state;
        unsigned scale;
    };
    std::vector<Asked> asked;
    // The source is replaced before the dialog opens and notes every request. It returns a picture
    // that carries the requested name, which lets a picture be traced back to its icon.
    const tarvel::IconSource previous = tarvel::SetIconSource(
        [&](const std::string& name, const kestopro::IconOptions& options) -> nubraui::controls::UI_PictureP {
            asked.push_back({name, options.GetSize(), options.GetState(), options.GetScaleFactor()});
            auto picture = std::make_shared<nubraui::controls::UI_Picture>();
            picture->name = name;
            return picture;
        });
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* icons = Control<tarvel::KestoPicturePopup>(window, "IDC_CUSTOM_ICON_SELECT");
        ASSERT_TRUE(icons);
        EXPECT_EQ(icons->GetIconMenuParameter(0), 26);
        EXPECT_EQ(icons->GetIconMenuParameter(1), 24);
        EXPECT_TRUE(icons->AlwaysDrawsBorder());
        EXPECT_TRUE(icons->DrawsDivider());
        EXPECT_TRUE(icons->DrawsPopupArrow());
        EXPECT_TRUE(icons->AlwaysNotifies());
        EXPECT_EQ(icons->GetBoundResourceManager(), &nubraui::ui::GetAppResourceManager());
        EXPECT_EQ(icons->GetBoundDrawSupplier(), nubraui::drawbot::GetDrawSupplier());
        ASSERT_EQ(icons->GetItems().size(), 37u);
        // Drops what was requested while the dialog was being built, so the 37 entries checked
        // below come from the loop alone.
        asked.clear();
        for (size_t i = 0; i < 37; ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(icons->HasCustomIcon(i));
            // The second argument is the scale, and it comes back as 2 in each recorded request.
            const auto picture = icons->GetItemPicture(i, 2);
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->name, UserPropertiesIlskDialog::sImageNames[i]);
        }
        ASSERT_EQ(asked.size(), 37u);
        EXPECT_EQ(asked[2].name, "Close");
        EXPECT_EQ(asked[36].name, "BlankIcon");
        for (const Asked& a : asked) {
            EXPECT_EQ(a.size, kestopro::kIconSm);
            EXPECT_EQ(a.state, kestopro::kIconNormal);
            EXPECT_EQ(a.scale, 2u);
        }
        // The built-in icon shown, chosen again: reported, nothing changes.
        int reported = 0;
        icons->NotifyWhenChanged([&](nubraui::controls::UI_ControlChangedMessage*) { ++reported; });
        // The value chosen is the one shown, so nothing changes, and the callback has to be called
        // once nevertheless.
        icons->UI_UserChose(static_cast<size_t>(icons->GetValue()));
        EXPECT_EQ(reported, 1);
        dialog.TriggerCloseCallback();
    });
    dialog.Launch(u"UserProperties", u"", nullptr);
    // The replaced source writes to a local vector of this case, so the former one is restored
    // before the vector goes away.
    tarvel::SetIconSource(previous);
    EXPECT_EQ(run.Runs(), 1);
}

// "Customize Icon..." asks for a PNG file: a PNG chosen becomes the
// component's icon on OK; a cancelled choice keeps the icon shown; a file
// that is no PNG falls back to the default icon with the Output panel's
// warning.
TEST_F(ComponentFixture, CustomizeIconTakesTheChosenPngAndABadFileFallsBackToTheDefault)
{
    dialogtest::TestApp app;
    const fs::path folder = Scratch("custom-icon");
    const fs::path png = folder / "Mine.png";
    // The scratch folder is kept between runs, and without the overwrite option copying onto the
    // file of an earlier run would fail.
    fs::copy_file(fs::path(KESTO_DIALOG_TEST_RESOURCES) / "png" / "ActionItemEmpty_Md.png", png,
                  fs::copy_options::overwrite_existing);
    const fs::path bad = folder / "NotAnIcon.png";
    std::ofstream(bad, std::ios::binary) << "no picture";
    struct Case {
        const char* what;
        const fs::path* chosen;  // null: the file dialog is cancelled
        int shownAfter;          // the menu's item after the choice
        bool customIcon;         // after OK
        bool warned;
    };
    // All three start from icon 28. A cancelled choice stays there, while either file moves the
    // menu to item 0: the good one because a custom icon is shown so, the bad one because it falls
    // back to the default.
    const Case cases[] = {
        {"cancelled", nullptr, 28, false, false},
        {"a PNG", &png, 0, true, false},
        {"a file that is no PNG", &bad, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Define(1);
        // The cases share one symbol, and the one before may have left a custom icon on it. It is
        // reset first and then given icon 28.
        page->GetPropertySymbol().ResetIcon();
        page->GetPropertySymbol().SetCustomIconID(28);
        Model model(page);
        UserPropertiesIlskDialog dialog(&model);
        int asked = 0;
        const nubraui::ui::UI_Node* over = nullptr;
        auto previous = nubraui::dialogs::SetFileDialogBackend(
            [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest& request) {
                ++asked;
                over = request.parent;
                EXPECT_EQ(CString(request.title).ToUtf8(), "Choose Custom Icon");
                nubraui::dialogs::FileDialogResult result;
                result.chosen = c.chosen != nullptr;
                if (c.chosen)
                    result.paths.push_back(c.chosen->u16string());
                return result;
            });
        Output output;
        dialogtest::ScriptedRun run([&](UI_Dialog& window) {
            auto* icons = Control<tarvel::KestoPicturePopup>(window, "IDC_CUSTOM_ICON_SELECT");
            ASSERT_TRUE(icons);
            EXPECT_EQ(icons->GetValue(), 28);
            // "Customize Icon..." is the last item. Choosing it runs the file dialog inside this
            // call, so the menu's new value can be read on the next line.
            icons->UI_UserChose(icons->GetItems().size() - 1);
            EXPECT_EQ(icons->GetValue(), c.shownAfter);
            EXPECT_EQ(over, &window) << "the chooser opens over the dialog";
            dialog.TriggerCloseCallback();
        });
        dialog.Launch(u"UserProperties", u"", nullptr);
        // Put back on every pass, as the backend refers to variables that exist for one pass only.
        nubraui::dialogs::SetFileDialogBackend(previous);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(dialog.GetResponse(), 1);
        const CPropertySymbol& symbol = page->GetPropertySymbol();
        EXPECT_EQ(symbol.HasCustomIcon(), c.customIcon);
        // Both files end with number 0, the good one because its path takes over and the bad one
        // because of the fallback. HasCustomIcon above is what tells them apart.
        EXPECT_EQ(symbol.GetCustomIconID(), c.chosen ? 0 : 28);
        EXPECT_EQ(output.all.find("The PNG file used for the custom icon failed to import.") != std::string::npos,
                  c.warned)
            << output.all;
    }
}

} // namespace

// Class Check in the dialog: a name that is no identifier and a name the
// class path lacks each show their message and leave the rows, the symbol's
// class and its parameters as they were.
TEST_F(ComponentFixture, ClassCheckOfABadOrUnknownClassShowsItsMessageAndChangesNothing)
{
    dialogtest::TestApp app;
    // Any class that reached this compiler would turn the three rows into two. Three rows after
    // the check therefore show that both names were stopped before it.
    DescribingCompiler compiler;
    struct Case {
        const char16_t* name;
        const char* message;
    };
    const Case cases[] = {
        {u"1Gauge", "Class names must be valid identifiers."},
        {u"ui.NoSuchGauge", "A definition for this class could not be found in the classpath."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.name).ToUtf8());
        Define(3);
        Model model(page);
        UserPropertiesIlskDialog dialog(&model);
        Shown shown;
        dialogtest::ScriptedRun run([&](UI_Dialog& window) {
            auto* check = Control<UI_TextButton>(window, "IDC_BUTTON_CLASS_CHECK");
            auto* name = Control<UI_TextEdit>(window, "IDC_COMPONENT_AS_CLASS");
            ASSERT_TRUE(check && name);
            name->UI_UserEditedText(c.name);
            name->UI_UserCommitted();
            // The button goes by the field not being empty, so it is enabled for a malformed name
            // too. The verdict comes with the click.
            ASSERT_TRUE(check->IsEnabled());
            check->Click();
            ASSERT_EQ(shown.texts.size(), 1u);
            EXPECT_EQ(shown.texts[0].rfind(c.message, 0), 0u) << shown.texts[0];
            EXPECT_EQ(model.GetItemVectorNumber(), 3) << "the rows stay";
            EXPECT_EQ(dialog.GetTree()->GetTopLevelRows().size(), 3u);
            EXPECT_TRUE(page->GetPropertySymbol().GetActionScriptClass().IsEmpty()) << "no class applied";
            EXPECT_EQ(page->GetPropertySymbol().GetUserProps().GetCount(), 3);
            // The symbol's class is checked before this and again after the dialog has closed, so
            // neither the check nor Cancel may leave the name behind.
            window.RequestCancel();
        });
        dialog.Launch(u"UserProperties", u"", nullptr);
        EXPECT_EQ(run.Runs(), 1);
        EXPECT_TRUE(page->GetPropertySymbol().GetActionScriptClass().IsEmpty());
    }
}

// A Video Skin value has no editor: Tab walks onto it (nothing shows, the
// cell is the edited column) and on from it to the Type cell, and
// Shift+Tab back over it to the Variable cell.
TEST_F(ComponentFixture, TabWalksOverAVideoSkinValueThatShowsNoEditor)
{
    dialogtest::TestApp app;
    Define(1);
    page->GetPropertySymbol().GetUserProps()[0].m_value.SetType(ValueInfo::kValueTypeVideoSkin);
    Model model(page);
    UserPropertiesIlskDialog dialog(&model);
    // A hidden editor counts as none. The tree may keep the editor of the cell before, so a null
    // check alone would not do.
    auto shown = [&]() -> UI_InteractiveControlView* {
        auto* editor = dialog.GetTree()->GetCellEditor();
        return editor && editor->IsVisible() ? editor : nullptr;
    };
    auto tab = [&](bool backward) { Tab(dialog, backward); };
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* tree = dialog.GetTree();
        ASSERT_TRUE(tree);
        EXPECT_EQ(model.GetCellEditType(model.items[0], 2), Model::kEditNone);
        tree->SelectAndRevealRow(model.items[0]);
        // Column 1 is the Variable cell, a text field just before the value cell that has no
        // editor.
        ASSERT_TRUE(dialog.CheckAndEditCell(tree->GetTopLevelRow(0), 1));
        EXPECT_TRUE(dynamic_cast<UI_TreeCellTextEdit*>(shown()));
        tab(false);
        EXPECT_EQ(shown(), nullptr) << "the Video Skin value shows no editor";
        // The walk is tracked by the tree's edit column, as there is no editor to go by. If the
        // column did not advance here, the next Tab could not go on to column 3.
        EXPECT_EQ(tree->GetEditColumn(), 2u);
        tab(false);
        EXPECT_TRUE(dynamic_cast<UI_TreeCellPopup*>(shown())) << "on to the Type cell";
        EXPECT_EQ(tree->GetEditColumn(), 3u);
        tab(true);
        EXPECT_EQ(shown(), nullptr);
        tab(true);
        EXPECT_TRUE(dynamic_cast<UI_TreeCellTextEdit*>(shown())) << "back to the Variable cell";
        EXPECT_EQ(tree->GetEditColumn(), 1u);
        EXPECT_EQ(Item(model, 0)->typeName.ToUtf8(), "Video Skin") << "the walk changed nothing";
        (void)window;
        dialog.TriggerCloseCallback();
    });
    dialog.Launch(u"UserProperties", u"", nullptr);
    EXPECT_EQ(run.Runs(), 1);
}

// The font cell: a family the list lacks opens on the first family; an
// empty value opens on the font the cell last showed, and a commit with no
// family chosen writes the last font name.
TEST_F(ComponentFixture, TheFontCellOpensOnTheFirstOrTheLastFontAndCommitsTheLastName)
{
    dialogtest::TestApp app;
    Define(3);
    CUserProps& props = page->GetPropertySymbol().GetUserProps();
    for (int i = 0; i < 3; ++i)
        props[i].m_value.SetType(ValueInfo::kValueTypeFontName);
    // Row 0 gets a family that the list does not hold and row 1 an empty name. Row 2 is given a
    // real family in the script.
    props[0].m_value.SetValue(u"No Such Family Here");
    props[1].m_value.SetValue(u"");
    Model model(page);
    UserPropertiesIlskDialog dialog(&model);
    auto edit = [&](unsigned i) { return EditFontCell(dialog, model, i); };
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto* font = edit(0);
        ASSERT_TRUE(font);
        ASSERT_GE(font->GetCount(), 2);
        EXPECT_EQ(font->GetCurSel(), 0) << "a family the list lacks";
        font->FinishInteractiveChange();

        // Row 2 takes the second family of the list.
        font = edit(2);
        ASSERT_TRUE(font);
        font->SetValue(1);
        const std::u16string second = font->GetItemValueString(1);
        font->FinishInteractiveChange();
        EXPECT_EQ(Item(model, 2)->valueText.ToUtf8(), CString(second.c_str()).ToUtf8());

        font = edit(1);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->GetCurSel(), 1) << "an empty value keeps the font shown last";
        // -1 takes the selection away, so the list has no text of its own to give.
        // GetEditControlValue then falls back to the last font name, the one committed for row 2.
        font->SetValue(-1);
        ASSERT_TRUE(font->GetValueString().empty()) << "no family chosen";
        EXPECT_EQ(CString(dialog.GetEditControlValue(font).c_str()).ToUtf8(), CString(second.c_str()).ToUtf8())
            << "the last font name is written";
        font->FinishInteractiveChange();
        EXPECT_EQ(Item(model, 1)->valueText.ToUtf8(), CString(second.c_str()).ToUtf8()) << "and committed";
        (void)window;
        dialog.TriggerCloseCallback();
    });
    dialog.Launch(u"UserProperties", u"", nullptr);
    EXPECT_EQ(run.Runs(), 1);
}


// Opening a font cell shows its own family on the closed face, whatever
// family the shared editor showed for the cell edited before (its field
// kept that one).
TEST_F(ComponentFixture, OpeningAFontCellShowsItsOwnFamilyOnTheClosedFace)
{
    dialogtest::TestApp app;
    Define(2);
    CUserProps& props = page->GetPropertySymbol().GetUserProps();
    for (int i = 0; i < 2; ++i)
        props[i].m_value.SetType(ValueInfo::kValueTypeFontName);
    Model model(page);
    UserPropertiesIlskDialog dialog(&model);
    // Calls the plain popup's version of the method, to read the field of the closed face and not
    // the font list's own answer.
    auto face = [](UI_TreeCellFont& font) { return CString(font.UI_Popup::GetValueString().c_str()).ToUtf8(); };
    dialogtest::ScriptedRun run([&](UI_Dialog& window) {
        auto edit = [&](unsigned i) { return EditFontCell(dialog, model, i); };
        auto* font = edit(0);
        ASSERT_TRUE(font);
        ASSERT_GE(font->GetCount(), 3);
        const std::u16string first = font->GetItemValueString(0);
        // Two steps take the shared editor to index 2, which is why at least three families are
        // asked for. Its field now shows a family other than the one row 1 is about to get.
        font->NextItem(true);
        font->NextItem(true);
        ASSERT_EQ(face(*font), CString(font->GetItemValueString(2).c_str()).ToUtf8()) << "stepped to the third";
        font->FinishInteractiveChange();
        // The second row holds the list's first family.
        model.UpdateItems(model.items[1], CString(first.c_str()), 2);
        font = edit(1);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->GetCurSel(), 0);
        // The index alone would not be enough: it can be right while the field still shows the
        // third family from the row before.
        EXPECT_EQ(face(*font), CString(first.c_str()).ToUtf8()) << "the closed face shows the cell's family";
        font->FinishInteractiveChange();
        (void)window;
        dialog.TriggerCloseCallback();
    });
    dialog.Launch(u"UserProperties", u"", nullptr);
    EXPECT_EQ(run.Runs(), 1);
}
