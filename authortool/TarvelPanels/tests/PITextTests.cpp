// The classic text model and its sections without a window: what the model
// reads from the edited or selected texts and which values it finds mixed,
// the defaults of new text, every change as one undo step with its replay
// arguments, the refused and held values, and what the paragraph, character
// and options sections show and enable.
#include "FontManagement/tests/FontTestSupport.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/LibraryDocument.h"
#include "AppFramework/SketchDocModel.h"
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocStage.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/CustAASettingIlskDialog.h"
#include "DrawingTools/TextTool.h"
#include "DrawingTools/ToolManager.h"
#include "History/EditType.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/TextStyle.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "Preferences/KSPreferences.h"
#include "mivrel/Exceptions.h"
#include "TarvelPanels/TarvelPIText.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Dialog.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"
#include "nubraui/controls/Controls.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace {

using namespace tarvel;
using kestoprocore::KSPreferences;

// A view that works without a window: it supplies its own frame selection and a fixed screen
// rectangle for code that asks a view for them.
class TextPiView : public CSketchView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList frames;
};

// A copy of what one undo transaction records for replay: its edit type and its first two
// arguments read as strings. Being a copy, it can still be compared after the history has moved
// on.
struct Step {
    int editType;
    CString first;
    CString second;
};

// Wires a document, a view and a text model together by hand. Nothing here makes the model follow
// the selection by itself: a test changes the texts or the selection and then calls Select() or
// UpdateModel() before it looks at the model's values.
struct TextPiFixture : ::testing::Test {
    TextPiFixture()
    {
        // The document gets a page to edit and a current publish profile. The test of long links
        // writes the player version into the publish settings, so a profile has to be in place
        // first.
        d.doc.SetCurrentPage(&d.scene);
        d.doc.AddProfile(CString(u"Default"));
        d.doc.SetCurrentProfileName(CString(u"Default"));
        view.SetPage(&d.scene);
        model.SetManager(&manager);
        manager.GetSelection().view = &view;
        manager.GetSelection().document = &d.doc;
        // Preferences outlive a single test, and reading a text can change them, so the ones the
        // tests rely on start from known values. The 40 is what the test without a selection
        // expects as line spacing.
        KSPreferences::WriteProfileInt(u"TextParagraphPanel", u"Line Spacing", 40);
        KSPreferences::WriteProfileInt(u"TextOptionsPanel", u"Border", 0);
        // Does nothing, so that choosing custom anti-aliasing in a test does not bring up a modal
        // dialog that nobody answers.
        PITextModel::SetCustomAntiAliasDialog([](CSketchView*, PITextModel&) {});
    }
    // The handler is static and may refer to a local variable of the test that has just ended, as
    // in the test of two quick choices. It must therefore not outlive the fixture.
    ~TextPiFixture() override { PITextModel::SetCustomAntiAliasDialog({}); }

    // A text of `chars` in the scene's keyframe: 0 static, 1 dynamic, 2 input.
    CPicText* Add(int type, const char16_t* chars = u"Hello", int sizeTwips = 240)
    {
        // The text is linked into the keyframe before it is filled. A test that calls Add()
        // repeatedly takes its texts out again with Orphan(), so that one case does not see those
        // of the case before.
        auto* text = new CPicText;
        d.key->AddChild(text, CPicObj::kLast);
        text->SetText(CString(chars));
        // An input text is editable, a dynamic text is editable and read-only, and a static text
        // is neither. Type 1 therefore sets two flags and type 2 just kEditable.
        text->editFlags = type == 0 ? CPicText::kSelectableStatic
                                    : (CPicText::kEditable | (type == 1 ? CPicText::kReadOnly : 0u));
        // The style only carries the size: the mask kSize picks the one attribute to apply. Sizes
        // are in twips, so the default 240 is 12 points.
        CTextStyle style;
        style.SetDefault(true);
        style.size = static_cast<uint16_t>(sizeTwips);
        text->ApplyStyle(&style, CTextStyle::kSize, false);
        return text;
    }
    void Select(const std::vector<CPicText*>& texts)
    {
        // The selected flag on the objects and the manager's list describe the same selection and
        // must agree, so the old flags are cleared before the new texts are marked. An empty list
        // gives the state with nothing selected.
        for (CPicObj* o = d.key->GetFirstChild(); o; o = o->GetNext())
            o->SetSelected(false);
        manager.GetSelection().objects.clear();
        for (CPicText* t : texts) {
            t->SetSelected(true);
            manager.GetSelection().objects.push_back(t);
        }
        model.UpdateModel();
    }
    std::vector<Step> Steps() const
    {
        // Follows the older links from the current undo, so the newest step comes first and
        // front() is the change just made.
        std::vector<Step> steps;
        for (CUndoTransaction* u = d.doc.GetCurrentUndo(); u; u = u->m_older) {
            const int type = u->m_descriptor.GetEditType();
            const EditTypeInfo* info = FindEditTypeInfo(type);
            // Phantom entries are left out so that counts compare real steps. A type that has no
            // entry in the edit type table is kept.
            if (info && (info->typeFlags & kEditFlagPhantom))
                continue;
            Step step{type, CString(), CString()};
            u->m_descriptor.GetArguments(2, &step.first, &step.second);
            steps.push_back(step);
        }
        return steps;
    }

    // The order matters at the end of a test: members are destroyed from last to first, so the
    // model goes before the manager it was given, and the view and document go after the manager
    // whose selection points at them.
    symboltest::SymbolDocument d;
    TextPiView view;
    PIManager manager{nullptr};
    PITextModel model;
};

// ---------------------------------------------------------------------------
// Reading

TEST_F(TextPiFixture, TheModelReadsTheSelectionAndMarksWhatDiffers)
{
    // Sizes are in twips. In the last two columns -1 is what the model reports when the selected
    // texts differ in that value. A static and a dynamic text of the same size thus give a uniform
    // size but no common type.
    struct Case {
        const char* what;
        std::vector<int> types;
        std::vector<int> sizes;
        bool twoSizesInOne;
        bool mixedSize;
        int textType, readOnly;
    } cases[] = {
        {"two static texts of 12 and 18", {0, 0}, {240, 360}, false, true, 0, 0},
        {"one text of two sizes", {0}, {240}, true, true, 0, 0},
        {"static and dynamic", {0, 1}, {240, 240}, false, false, -1, -1},
        {"two input texts alike", {2, 2}, {240, 240}, false, false, 2, 0},
        {"one dynamic text", {1}, {300}, false, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CPicText*> texts;
        for (size_t i = 0; i < c.types.size(); ++i)
            texts.push_back(Add(c.types[i], u"Hello", c.sizes[i]));
        // Gives the first two characters of "Hello" 24 points while the rest stay at 12. The last
        // argument of ApplyStyle limits the change to the range between selStart and selEnd, so a
        // single text is enough to make the size mixed.
        if (c.twoSizesInOne) {
            CTextStyle big;
            big.SetDefault(true);
            big.size = 480;
            texts[0]->selStart = 0;
            texts[0]->selEnd = 2;
            texts[0]->ApplyStyle(&big, CTextStyle::kSize, true);
        }
        Select(texts);
        EXPECT_EQ(model.mixedPointSize, c.mixedSize);
        // The point size is compared only where it is uniform; 300 twips, for example, read as 15
        // points.
        if (!c.mixedSize) {
            EXPECT_DOUBLE_EQ(model.pointSize, c.sizes[0] / 20.0);
        }
        EXPECT_EQ(model.textType, c.textType);
        EXPECT_EQ(model.readOnly, c.readOnly);
        EXPECT_FALSE(model.mixedAlignment) << "every text is left aligned";
        // Empties the frame for the next case. The manager's list still holds these pointers until
        // the next Select(), which clears it without following them.
        for (CPicText* t : texts)
            t->Orphan();
    }
}

TEST_F(TextPiFixture, ACaretInTheEditedTextReadsEveryAttributeUniform)
{
    // Nothing is put in the manager's selection here: the model takes its values from the text
    // being edited in the view. With selStart equal to selEnd the range is empty, and a caret has
    // one set of attributes, so nothing can be mixed.
    CPicText* text = Add(1);
    view.ActivateText(text);
    text->selStart = text->selEnd = 2;
    model.UpdateModel();
    EXPECT_FALSE(model.mixedPointSize);
    EXPECT_FALSE(model.mixedFontName);
    EXPECT_FALSE(model.mixedColor);
    EXPECT_EQ(model.textType, 1);
    // Ends the editing so that the view does not go on pointing at the text while the fixture is
    // taken down.
    view.ActivateText(nullptr);
}

TEST_F(TextPiFixture, NothingSelectedGivesTheDefaultsOfNewText)
{
    // Other tests store the options of their selected text as the new defaults, so the type and
    // its two companions are set back here before the model reads them.
    KSPreferences::WriteProfileInt(u"TextOptionsPanel", u"Text Type", 0);
    KSPreferences::WriteProfileInt(u"TextOptionsPanel", u"Editable", 0);
    KSPreferences::WriteProfileInt(u"TextOptionsPanel", u"Read Only", 0);
    Select({});
    EXPECT_EQ(model.lineSpacing, 40);
    EXPECT_EQ(model.textType, 0);
    EXPECT_TRUE(model.link.IsEmpty());
    // Without a tool manager there is no text tool to compare with, and the size check is skipped.
    CTextTool* tool = CKestoToolManager::GetInstance() ? CKestoToolManager::GetInstance()->Text() : nullptr;
    if (tool) {
        EXPECT_DOUBLE_EQ(model.pointSize, tool->GetTextStyle().size / 20.0);
    }
}

TEST_F(TextPiFixture, ASingleTextMakesItsOptionsTheDefaults)
{
    CPicText* text = Add(1);
    text->editFlags |= CPicText::kBorder;
    // Reading the model is not free of side effects: with one text selected, its options are
    // written to the preferences. The fixture set Border to 0, so the 1 found below was written
    // here.
    Select({text});
    EXPECT_EQ(model.border, 1);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextOptionsPanel", u"Border", 0), 1);
    // The fallback -5 is no text type, so a missing entry cannot be mistaken for a stored one.
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextOptionsPanel", u"Text Type", -5), 1);
}

TEST_F(TextPiFixture, LongLinksAreCutAtOlderPlayersOnly)
{
    // A prefix of 19 characters and 281 letters make 300, well past the shorter limit.
    const std::u16string url = u"http://example.com/" + std::u16string(281, u'a');
    ASSERT_EQ(url.size(), 300u);
    // For player 7 the link is cut to 127 characters, for player 8 the whole 300 are kept. The
    // version has to be written before Select(), because the cut happens while the model reads the
    // text.
    for (const auto& [player, kept] : {std::pair{7, 127}, std::pair{8, 300}}) {
        SCOPED_TRACE(player);
        d.doc.WritePublishProfileInt(u"Vector", u"Version", player);
        CPicText* text = Add(1);
        CTextStyle style;
        style.SetDefault(true);
        style.url = CString(url.c_str());
        text->ApplyStyle(&style, CTextStyle::kURL, false);
        Select({text});
        EXPECT_EQ(model.link.GetLength(), kept);
        text->Orphan();
    }
}

TEST(PITextValues, CutsNeverSplitASurrogatePair)
{
    // One character outside the basic plane, which takes two UTF-16 units. After 62 letters it
    // fills units 62 and 63, so a limit of 63 falls between its halves and gives 62, while 64
    // takes it in. The whole text is 66 units long, so 200 changes nothing.
    const std::u16string pair = u"\U0001F600";
    const CString text((std::u16string(62, u'a') + pair + u"zz").c_str());
    EXPECT_EQ(PITextModel::Truncated(text, 63).GetLength(), 62) << "the pair is dropped whole";
    EXPECT_EQ(PITextModel::Truncated(text, 64).GetLength(), 64);
    EXPECT_EQ(PITextModel::Truncated(text, 200).GetLength(), text.GetLength());
}

// ---------------------------------------------------------------------------
// Changes

TEST_F(TextPiFixture, DynamicToStaticIsOneTextPropertyStep)
{
    CPicText* text = Add(1);
    // These two options and the limit belong to fields. They are set so that the change to static
    // has something to remove.
    text->editFlags |= CPicText::kRenderAsHTML | CPicText::kPassword;
    text->SetMaxLength(12);
    Select({text});
    const size_t before = Steps().size();
    model.OnTextType(0);
    const std::vector<Step> steps = Steps();
    ASSERT_EQ(steps.size(), before + 1);
    EXPECT_EQ(steps.front().editType, PITextModel::kEditTextProperty);
    // The arguments needed to replay the step are the property's name and its new value, both as
    // words and not as the number passed to OnTextType().
    EXPECT_EQ(steps.front().first.Str(), u"textType");
    EXPECT_EQ(steps.front().second.Str(), u"static");
    const uint32_t flags = text->editFlags;
    EXPECT_FALSE(flags & (CPicText::kEditable | CPicText::kReadOnly | CPicText::kRenderAsHTML | CPicText::kPassword));
    EXPECT_TRUE(flags & CPicText::kNotSelectable);
    EXPECT_EQ(text->maxLength, 0);
    // A single undo has to bring back the flags and the limit together, since changing the type
    // touched them in the same step.
    d.doc.Undo();
    EXPECT_TRUE(text->editFlags & CPicText::kEditable) << "undone whole";
    EXPECT_EQ(text->maxLength, 12);
}

TEST_F(TextPiFixture, InputTextDropsTheLinkAndVerticalTextKeepingTheLimit)
{
    CPicText* text = Add(1);
    CTextStyle style;
    style.SetDefault(true);
    style.url = CString(u"http://a.b");
    // Vertical orientation, a raised or lowered position and a link are all things a dynamic text
    // may carry here and an input text may not. The mask must name each of the three for
    // ApplyStyle to set them.
    style.orientation = 1;
    style.characterPosition = 1;
    text->ApplyStyle(&style, CTextStyle::kURL | CTextStyle::kOrientation | CTextStyle::kCharacterPosition, false);
    text->SetMaxLength(9);
    Select({text});
    model.OnTextType(2);
    CTextStyle now;
    text->GetStyle(&now, false);
    EXPECT_TRUE(now.url.IsEmpty());
    EXPECT_EQ(now.orientation, 0);
    EXPECT_EQ(now.characterPosition, 0);
    // The limit stays at 9, unlike in the change to static, which resets it to 0.
    EXPECT_EQ(text->maxLength, 9);
    EXPECT_EQ(text->GetTextType(), 2);
}

TEST_F(TextPiFixture, CustomAntiAliasingTwiceWithinASecondShowsOneDialog)
{
    int shown = 0;
    PITextModel::SetCustomAntiAliasDialog([&](CSketchView*, PITextModel&) { ++shown; });
    Select({Add(1)});
    // Moves the time of the last dialog two seconds back, so the first choice is surely outside
    // the one-second window. The second follows at once, falls inside it and is dropped. Choice 4
    // is the custom entry.
    model.lastCustomAntiAliasTime -= std::chrono::seconds(2);
    model.OnAntiAlias(4);
    model.OnAntiAlias(4);
    EXPECT_EQ(shown, 1);
}

// The custom anti-aliasing dialog over the selected texts: where its
// values come from, the live preview inside one open step, and what OK and
// Cancel leave.
struct CustomAntiAliasing : TextPiFixture {
    // The stored values are picked to differ from what OK writes: mode 1 becomes 2, and the small
    // text and device font settings go from 1 to 0. A test can thus tell a written preference from
    // an untouched one, and 12.5 and -3 are easy to recognise as coming from the preferences.
    CustomAntiAliasing()
    {
        // The dialog and its controls are looked up by ID in a layout that comes from the resource
        // folder, so the application object needs a resource manager before a dialog can be run.
        app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
        KSPreferences::WriteProfileFloat(u"TextFontPanel", u"Anti-Aliasing Thickness", 12.5f);
        KSPreferences::WriteProfileFloat(u"TextFontPanel", u"Anti-Aliasing Sharpness", -3.0f);
        KSPreferences::WriteProfileInt(u"TextFontPanel", u"Anti-Aliasing Mode", 1);
        KSPreferences::WriteProfileInt(u"TextFontPanel", u"Small Text", 1);
        KSPreferences::WriteProfileInt(u"TextOptionsPanel", u"Use Device Fonts", 1);
    }
    static VArovezuParms Rendering(CPicText* text)
    {
        CTextStyle now;
        text->GetStyle(&now, false);
        return now.antiAlias;
    }
    // Runs the dialog: types the two values in its fields, then OK or Cancel.
    void RunDialog(double thickness, double sharpness, bool ok, std::vector<std::string>* cutoffs = nullptr)
    {
        int runs = 0;
        // The driver acts in place of a user while the dialog is modal. It is static and refers to
        // local variables of this method, so it has to be taken away again once the dialog has
        // returned.
        nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& window) {
            ++runs;
            using namespace nubraui::controls;
            auto* thick = dynamic_cast<UI_HotTextNumber*>(FindViewByID(window, "UI_THICKNESS"));
            auto* sharp = dynamic_cast<UI_HotTextNumber*>(FindViewByID(window, "UI_SHARPNESS"));
            auto* inside = dynamic_cast<UI_StaticText*>(FindViewByID(window, "UI_DISPLAY_INSIDE"));
            auto* outside = dynamic_cast<UI_StaticText*>(FindViewByID(window, "UI_DISPLAY_OUTSIDE"));
            // Leaves just the driver when it fails, not the test that called RunDialog().
            ASSERT_TRUE(thick && sharp && inside && outside);
            // The fields carry the limits of the values themselves, so typing 300 and -500 ends at
            // 200 and -400.
            EXPECT_EQ(thick->GetMaximum(), 200);
            EXPECT_EQ(sharp->GetMinimum(), -400);
            if (cutoffs)
                cutoffs->push_back(CString(inside->GetText()).ToUtf8() + " " + CString(outside->GetText()).ToUtf8());
            // Committing a field is a change of its own and is previewed on the texts at once. One
            // run therefore makes two previews, which have to end up in a single step.
            thick->UI_UserCommittedText(CString(std::to_string(thickness).c_str()).Str());
            sharp->UI_UserCommittedText(CString(std::to_string(sharpness).c_str()).Str());
            // The second entry is taken after both values were typed. The caller compares it with
            // the first to see that the displayed cut-offs moved.
            if (cutoffs)
                cutoffs->push_back(CString(inside->GetText()).ToUtf8() + " " + CString(outside->GetText()).ToUtf8());
            if (ok)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        dialogs::DoCustAASettingIlskDialog(&view, &model);
        nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr);
        // Without this a dialog that did not open would pass, because the checks inside the driver
        // would simply not run.
        EXPECT_EQ(runs, 1);
    }
    kestopro::App app;
};

TEST_F(CustomAntiAliasing, TheValuesComeFromACustomTextElseThePreferences)
{
    CPicText* plain = Add(1);
    CPicText* custom = Add(1);
    CTextStyle style;
    style.SetDefault(true);
    // Mode 2 is the custom mode. It is the mode that makes a text a source of values, not its
    // place in the selection: in the third case the custom text comes second and still supplies 30
    // and 40.
    style.antiAlias = VArovezuParms(2, 30.0f, 40.0f);
    custom->ApplyStyle(&style, CTextStyle::kAntiAlias, false);
    struct Case {
        const char* what;
        std::vector<CPicText*> selected;
        float thickness, sharpness;
        CPicText* sample;
    } cases[] = {
        {"nothing selected", {}, 12.5f, -3.0f, nullptr},
        {"a text without the custom mode", {plain}, 12.5f, -3.0f, plain},
        {"one with it among others", {plain, custom}, 30.0f, 40.0f, custom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.selected);
        {
            // Without a view the selected texts are not consulted, so this gives 12.5 even in the
            // case where a custom text is selected.
            model::CustAASettingIlskDialogModel m(nullptr, &model);
            EXPECT_FLOAT_EQ(m.aaSettings.thickness, 12.5f) << "without a view: the preferences";
        }
        model::CustAASettingIlskDialogModel m(&view, &model);
        EXPECT_FLOAT_EQ(m.aaSettings.thickness, c.thickness);
        EXPECT_FLOAT_EQ(m.aaSettings.sharpness, c.sharpness);
        EXPECT_EQ(m.sampleText, c.sample);
        // With this flag set the model takes itself to be in the middle of applying and previews
        // nothing. Creating it with a view opened a transaction on the page, which must be aborted
        // by hand so that the next case does not start inside it.
        m.applying = true;  // nothing previewed
        m.page->AbortTransaction(nullptr);
    }
    // No text known and both values 0: no cut-offs.
    model::CustAASettingIlskDialogModel none(nullptr, nullptr);
    // Zero for both values gives no cut-offs to compute, which is shown as dashes. UpdateStrings()
    // just formats the two numbers it is handed, the inside one first.
    none.aaSettings = VArovezuParms(1, 0, 0);
    ASSERT_TRUE(none.ApplyStyle());
    EXPECT_EQ(none.insideText, CString(u"---"));
    EXPECT_EQ(none.outsideText, CString(u"---"));
    none.UpdateStrings(0.5f, -0.25f);
    EXPECT_EQ(none.insideText, CString(u"0.5"));
    EXPECT_EQ(none.outsideText, CString(u"-0.25"));
}

TEST_F(CustomAntiAliasing, OKIsOneFontRenderingStepAndTheNewDefaults)
{
    CPicText* text = Add(1);
    // Switched on beforehand, so that the check for its absence proves that custom rendering turns
    // device fonts off.
    text->editFlags |= CPicText::kDeviceFonts;
    Select({text});
    const size_t before = Steps().size();
    std::vector<std::string> cutoffs;
    RunDialog(50, -100, true, &cutoffs);
    ASSERT_EQ(Steps().size(), before + 1) << "the previews of every change make one step";
    EXPECT_EQ(Steps().front().editType, 94);
    EXPECT_EQ(Steps().front().first, CString(u"customThicknessSharpness"));
    const VArovezuParms now = Rendering(text);
    EXPECT_EQ(now.mode, 2);
    EXPECT_FLOAT_EQ(now.thickness, 50);
    EXPECT_FLOAT_EQ(now.sharpness, -100);
    EXPECT_FALSE(text->editFlags & CPicText::kDeviceFonts);
    ASSERT_EQ(cutoffs.size(), 2u);
    EXPECT_NE(cutoffs[0], cutoffs[1]) << "the cut-offs follow the values";
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextFontPanel", u"Anti-Aliasing Mode", 0), 2);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextFontPanel", u"Small Text", 1), 0);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextOptionsPanel", u"Use Device Fonts", 1), 0);
    EXPECT_FLOAT_EQ(KSPreferences::GetProfileFloat(u"TextFontPanel", u"Anti-Aliasing Thickness", 0), 50);
    // The values are held to their ranges.
    RunDialog(300, -500, true);
    EXPECT_FLOAT_EQ(Rendering(text).thickness, 200);
    EXPECT_FLOAT_EQ(Rendering(text).sharpness, -400);
    // Nothing selected: OK still writes the preferences.
    Select({});
    // The runs above have already stored mode 2. Putting 1 back makes sure that the 2 read next
    // was written by the run without a selection.
    KSPreferences::WriteProfileInt(u"TextFontPanel", u"Anti-Aliasing Mode", 1);
    RunDialog(1, 1, true);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextFontPanel", u"Anti-Aliasing Mode", 0), 2);
}

TEST_F(CustomAntiAliasing, CancelLeavesTheTextThePreferencesAndTheHistory)
{
    CPicText* text = Add(1);
    Select({text});
    // Taken by value before the dialog runs. The previews change the text while the dialog is
    // open, so this is what Cancel has to restore.
    const VArovezuParms was = Rendering(text);
    const size_t before = Steps().size();
    RunDialog(75, 20, false);
    EXPECT_EQ(Steps().size(), before);
    EXPECT_EQ(Rendering(text), was);
    // A transaction that stayed open on the page would swallow later edits, so the depth must be
    // back at 0 and not merely the step count unchanged.
    EXPECT_EQ(d.scene.GetTransactionDepth(), 0);
    EXPECT_FLOAT_EQ(KSPreferences::GetProfileFloat(u"TextFontPanel", u"Anti-Aliasing Thickness", 0), 12.5f);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextFontPanel", u"Anti-Aliasing Mode", 0), 1);
}

// A step that cannot open (the page's content is not there: the class
// library throws by value) leaves the dialog opening without a preview step,
// and OK still writes the new defaults.
TEST_F(CustomAntiAliasing, AStepThatCannotOpenLeavesTheDialogUsable)
{
    CPicText* text = Add(1);
    Select({text});
    const VArovezuParms was = Rendering(text);
    // A second page of the same document whose contents are released. The view shows this page
    // while the selected text still sits on the fixture's scene, so the dialog has a text to read
    // but no page on which a step could open.
    CDocumentPage unloaded(&d.doc);
    view.SetPage(&unloaded);
    unloaded.FreeContents();
    ASSERT_EQ(unloaded.GetContent(), nullptr);
    // Puts the scene back into the view on every way out, a failed ASSERT included. Being declared
    // after the empty page, it is destroyed first, so the view does not hold a page that is gone.
    struct Back {
        CSketchView& view;
        CDocumentPage* page;
        ~Back() { view.SetPage(page); }
    } back{view, &d.scene};
    std::unique_ptr<model::CustAASettingIlskDialogModel> m;
    EXPECT_NO_THROW(m = std::make_unique<model::CustAASettingIlskDialogModel>(&view, &model));
    ASSERT_TRUE(m);
    // A null page is how the model records that no step is open, and applying must cope with that.
    EXPECT_EQ(m->page, nullptr);
    m->aaSettings = VArovezuParms(2, 40.0f, 10.0f);
    // Reports success although the text stays as it was: the defaults are written even when there
    // is no step in which to change the text.
    EXPECT_TRUE(m->ValidateAndApply());
    EXPECT_EQ(Rendering(text), was);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextFontPanel", u"Anti-Aliasing Mode", 0), 2);
    EXPECT_EQ(unloaded.GetTransactionDepth(), 0);
    EXPECT_EQ(d.scene.GetTransactionDepth(), 0);
}

TEST_F(TextPiFixture, ATargetReachesTheTextCutWhileThePreferenceKeepsItAll)
{
    CPicText* text = Add(1);
    Select({text});
    // 80 characters, more than a text keeps. The text gets the first 63, while the preference
    // holds the entry in full, so the two are not interchangeable.
    const CString target(std::u16string(80, u't').c_str());
    model.OnTarget(target);
    CTextStyle now;
    text->GetStyle(&now, false);
    EXPECT_EQ(now.target.GetLength(), 63);
    EXPECT_EQ(KSPreferences::GetProfileString(u"TextFontPanel", u"Target", u"").GetLength(), 80);
}

TEST_F(TextPiFixture, DragsAreOneStepWithTheFinalValue)
{
    // The two kinds of drag take different units. Letter spacing values are already twips, so the
    // last one, 100, is 5 points; sizes are points, so 12.5 becomes 250 twips. The attribute is
    // not used for a size drag and is -1 there.
    struct Case {
        const char* what;
        int editType, attribute;
        std::vector<double> values;
        const char16_t* name;
        int twips;
    } cases[] = {
        {"letter spacing 0 to 5 points", PITextModel::kEditTextAttribute, PITextModel::kAttrLetterSpacing,
         {20, 60, 100}, u"letterSpacing", 100},
        {"size to 12.5 points", PITextModel::kEditFontSize, -1, {14, 13, 12.5}, u"", 250},
    };
    // The history hears that the step's arguments changed, once a drag.
    struct Updates : orrin::messaging::Listener<const ksadocmodel::messaging::TransactionDescriptorUpdatedMessage&> {
        void ListenToMessage(const ksadocmodel::messaging::TransactionDescriptorUpdatedMessage&) override { ++count; }
        int count = 0;
    } updates;
    // Counts the announcements that a recorded step got new arguments. Three moves and the end of
    // the drag must add up to one, as the step's arguments are final only then.
    updates.ListenTo(ksadocmodel::messaging::GetTransactionDescriptorUpdatedMessageBroadcaster());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPicText* text = Add(1);
        Select({text});
        const size_t before = Steps().size();
        updates.count = 0;
        // The drag methods are passed a number and nothing else. These two fields say what the
        // number changes, so they must be set before the first move; FinishLiveDrag() puts the
        // edit type back to 1.
        model.desiredEditType = c.editType;
        model.desiredTextAttr = c.attribute;
        for (double v : c.values) {
            // A size drag also needs the model's own point size moved along, whereas letter
            // spacing goes by the argument alone.
            if (c.editType == PITextModel::kEditFontSize)
                model.pointSize = v;
            model.DoLiveDrag(v);
        }
        model.FinishLiveDrag(c.values.back());
        const std::vector<Step> steps = Steps();
        ASSERT_EQ(steps.size(), before + 1);
        EXPECT_EQ(steps.front().editType, c.editType);
        CString a, b;
        int32_t twips = 0;
        d.doc.GetCurrentUndo()->m_descriptor.GetArguments(2, &a, &twips);
        if (c.editType == PITextModel::kEditTextAttribute) {
            EXPECT_EQ(a.Str(), c.name);
        } else {
            // The two steps record their arguments differently: an attribute step holds a name and
            // then the value, a size step has the value first. The value is therefore read again
            // from the first place.
            d.doc.GetCurrentUndo()->m_descriptor.GetArguments(1, &twips);
        }
        EXPECT_EQ(twips, c.twips);
        EXPECT_EQ(updates.count, 1);
        EXPECT_FALSE(model.liveDragActive);
        EXPECT_EQ(model.desiredEditType, 1);
        text->Orphan();
    }
}

TEST_F(TextPiFixture, AnInstanceNameWithTwoSelectedChangesNothing)
{
    CPicText* a = Add(1);
    CPicText* b = Add(1);
    Select({a, b});
    // A name must belong to one instance, so with two texts selected the request is ignored and
    // the model shows dashes as the name. With one text selected the same call goes through.
    model.ApplyInstanceNameChanges(CString(u"score"));
    EXPECT_EQ(model.GetInstanceName().Str(), u"---");
    CString name;
    a->GetPIInstanceName(name);
    EXPECT_TRUE(name.IsEmpty());
    Select({a});
    model.ApplyInstanceNameChanges(CString(u"score"));
    a->GetPIInstanceName(name);
    EXPECT_EQ(name.Str(), u"score");
}

TEST_F(TextPiFixture, NumbersThatAreNotNumbersAreRefusedAndLengthsHeld)
{
    CPicText* text = Add(1);
    Select({text});
    // A comparison with a limit is false for a NaN, so range checks alone would let it pass. The
    // setters are expected to report false for these three before anything is changed.
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf}) {
        EXPECT_FALSE(model.ApplyPointSize(bad, false, true));
        EXPECT_FALSE(model.ApplyCharSpace(bad, false, true));
        EXPECT_FALSE(model.SetIndentation(bad, false));
        EXPECT_FALSE(model.SetLinespacing(bad, false));
    }
    // Unit 0 is inches, at 1440 twips each. 46 inches are 66240 twips, which does not fit a signed
    // 16-bit field and would wrap round if it were simply stored.
    StageOf(d.doc).SetUnitType(0);
    ASSERT_TRUE(model.SetIndentation(46, false));
    EXPECT_EQ(model.indent, 32767) << "46 inches are held to the 16-bit field";
    CTextStyle now;
    text->GetStyle(&now, false);
    EXPECT_EQ(now.indent, 32767);
}

TEST_F(TextPiFixture, TheCharacterLimitIsHeldToSixteenBits)
{
    CPicText* text = Add(2);
    Select({text});
    // The limit is stored in 16 unsigned bits: 70000 is held at 65535 instead of wrapping to 4464,
    // and a negative number becomes 0.
    for (const auto& [given, kept] : {std::pair{70000, 65535}, std::pair{-4, 0}, std::pair{12, 12}}) {
        view.SetMaxLength(given);
        EXPECT_EQ(text->maxLength, kept) << given;
    }
}

TEST_F(TextPiFixture, FieldOptionsAreNamedSteps)
{
    CPicText* text = Add(1);
    Select({text});
    // The last row is worded the opposite way: the flag that is switched on means not selectable,
    // yet the step is recorded under the name "selectable".
    struct Case {
        int flag;
        bool on;
        const char16_t* property;
    } cases[] = {
        {CPicText::kBorder, true, u"border"},
        {CPicText::kRenderAsHTML, true, u"renderAsHTML"},
        {CPicText::kDeviceFonts, true, u"useDeviceFonts"},
        {CPicText::kNotSelectable, true, u"selectable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flag));
        view.SetEditTextFlag(c.flag, c.on);
        EXPECT_TRUE(text->editFlags & static_cast<uint32_t>(c.flag));
        EXPECT_EQ(Steps().front().editType, 86);
        CString name;
        d.doc.GetCurrentUndo()->m_descriptor.GetArguments(1, &name);
        EXPECT_EQ(name.Str(), c.property);
    }
    // The order matters for the last check, which looks at the newest step: the ranges come first,
    // the single characters second.
    view.SetUniGlyphRanges(CString(u"1|2"), false);
    view.SetIncludedChars(CString(u"xyz"));
    EXPECT_TRUE(text->HasEmbeddedChars());
    EXPECT_EQ(Steps().front().first.Str(), u"embeddedCharacters");
}

// Embedding choices made for a selected dynamic text are one named step that
// also hands them to the document's font item, made as "Font 1" when the
// document has none; Undo takes the text's choice back.
struct EmbeddingPiFixture : TextPiFixture {
    // Runs one embedding choice through the view, either glyph ranges or single characters, and
    // follows it to three places: the recorded step, the text and the font item. The expected name
    // "Font 1" depends on the document having no font item at the start, hence the first check.
    void Check(bool ranges, const char16_t* value, const char16_t* property)
    {
        ASSERT_EQ(d.doc.GetFirstFont(), nullptr);
        CPicText* text = Add(1, u"ab");
        ASSERT_TRUE(text->IsEditable());
        Select({text});
        const size_t before = Steps().size();
        if (ranges)
            view.SetUniGlyphRanges(CString(value), false);
        else
            view.SetIncludedChars(CString(value));
        // Making the font item must be part of the same step. A separate one would raise the count
        // by two and leave the user with two undos for one choice.
        ASSERT_EQ(Steps().size(), before + 1);
        EXPECT_EQ(Steps().front().first.Str(), property);
        EXPECT_EQ((ranges ? text->GetUniGlyphRanges() : text->includedChars), CString(value));
        CFontElem* item = d.doc.GetFirstFont();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetNextFont(), nullptr);
        EXPECT_EQ(item->GetName(), CString(u"Font 1"));
        EXPECT_EQ((ranges ? item->GetEmbedRanges() : item->GetIncludedCharacters()), CString(value));

        d.doc.Undo();
        // Counted again after the undo: the single step is off the undo list, and the text has no
        // embedding choice left.
        EXPECT_EQ(Steps().size(), before);
        EXPECT_TRUE((ranges ? text->GetUniGlyphRanges() : text->includedChars).IsEmpty());
    }
};

TEST_F(EmbeddingPiFixture, DigitsSetOnADynamicTextAreOneStepThatMakesTheFirstFontItem)
{
    Check(true, u"3", u"embedRanges");
}

TEST_F(EmbeddingPiFixture, CharactersIncludedInADynamicTextAreOneStepThatMakesTheFirstFontItem)
{
    Check(false, u"xyz", u"embeddedCharacters");
}

// ---------------------------------------------------------------------------
// Sections

TEST(PITextUnits, IndentsShowInTheRulerUnits)
{
    // Each row shows 1440 twips, one inch, in another ruler unit. Centimetres and millimetres use
    // the rounded factors 570 and 57, so an inch comes out as about 2.526 cm and not 2.54.
    // Changing a factor would shift the indents that users see.
    struct Case {
        int unit;
        double shown;
        const char16_t* label;
    } cases[] = {{0, 1, u"\""}, {2, 72, u"pt"}, {3, 1440 / 570.0, u"cm"}, {4, 1440 / 57.0, u"mm"}, {5, 72, u"px"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_DOUBLE_EQ(1440.0 / PITextModel::TwipsPerUnit(c.unit), c.shown);
        CString label;
        PITextFormatController::GetUnitString(UnitLabelCode(c.unit), label);
        EXPECT_EQ(label.Str(), c.label);
    }
    // Starts out filled, so that the empty result shows that an unknown code clears the label and
    // does not just leave it alone.
    CString none(u"x");
    PITextFormatController::GetUnitString(9, none);
    EXPECT_TRUE(none.IsEmpty());
}

// Builds the three sections from bare controls, without a layout or a window. The controls are in
// place before CreateController() is called, and the model is handed over last. The font family
// and style popups are not made here; the tests that need them add their own.
struct TextSectionFixture : TextPiFixture {
    TextSectionFixture()
    {
        format.lineTypePopup = std::make_shared<UI_Popup_Kesto>();
        // Three entries are the base state. "Password" is not among them, because the controller
        // adds and removes it with the type of the text.
        for (const char16_t* item : {u"Single line", u"Multiline", u"Multiline no wrap"})
            format.lineTypePopup->AddItem(item);
        for (auto& b : format.alignButtons)
            b = std::make_shared<UI_PictureButton_Kesto>();
        format.indentField = std::make_shared<UI_HotTextNumber_Kesto>();
        format.lineSpacingField = std::make_shared<UI_HotTextNumber_Kesto>();
        format.leftMarginField = std::make_shared<UI_HotTextNumber_Kesto>();
        format.rightMarginField = std::make_shared<UI_HotTextNumber_Kesto>();
        format.CreateController();
        format.GetController()->SetModel(&model);
        linkage.urlField = std::make_shared<nubraui::controls::UI_TextEdit>();
        linkage.targetPopup = std::make_shared<UI_Popup_Kesto>();
        linkage.linkLabel = std::make_shared<nubraui::controls::UI_StaticText>();
        linkage.targetLabel = std::make_shared<nubraui::controls::UI_StaticText>();
        linkage.maxCharsField = std::make_shared<UI_HotTextNumber_Kesto>();
        linkage.maxCharsLabel = std::make_shared<nubraui::controls::UI_StaticText>();
        linkage.CreateController();
        linkage.GetController()->SetModel(&model);
        font.subscriptButton = std::make_shared<UI_PictureButton_Kesto>();
        font.superscriptButton = std::make_shared<UI_PictureButton_Kesto>();
        font.htmlButton = std::make_shared<UI_PictureButton_Kesto>();
        font.borderButton = std::make_shared<UI_PictureButton_Kesto>();
        font.selectableButton = std::make_shared<UI_PictureButton_Kesto>();
        font.rotationButton = std::make_shared<UI_PictureButton_Kesto>();
        font.autoKernBox = std::make_shared<UI_Checkbox_Kesto>();
        font.letterSpacingField = std::make_shared<UI_HotTextNumber_Kesto>();
        font.sizeField = std::make_shared<UI_HotTextNumber_Kesto>();
        font.antiAliasPopup = std::make_shared<UI_Popup_Kesto>();
        // The position in this list is the number that the model keeps as antiAliasChoice: 0 for
        // device fonts, 1 for bitmap, up to 4 for custom. The order cannot be changed on its own.
        for (const char16_t* item : {u"Device", u"Bitmap", u"Animation", u"Readability", u"Custom"})
            font.antiAliasPopup->AddItem(item);
        font.CreateController();
        font.GetController()->SetModel(&model);
    }
    void Refresh()
    {
        // The model comes first: the controllers fill their controls from it and would otherwise
        // show the values of the previous selection.
        model.UpdateModel();
        format.GetController()->UpdateInspector();
        linkage.GetController()->UpdateInspector();
        font.GetController()->UpdateInspector();
    }

    // Declared in the derived fixture, so they are destroyed before the model in the base that
    // their controllers were given.
    PITextFormatSection format;
    PITextLinkageSection linkage;
    PITextFontSection font;
};

TEST_F(TextSectionFixture, InputTextHasPasswordOnceAndTheLimitInPlaceOfTheLink)
{
    CPicText* text = Add(2);
    Select({text});
    Refresh();
    // The repeat is deliberate. A refresh that added "Password" without looking for it would leave
    // five entries.
    Refresh();
    EXPECT_EQ(format.lineTypePopup->GetItems().size(), 4u);
    EXPECT_EQ(format.lineTypePopup->GetItems().back(), u"Password");
    EXPECT_FALSE(linkage.urlField->IsVisible());
    EXPECT_FALSE(linkage.targetPopup->IsVisible());
    EXPECT_TRUE(linkage.maxCharsField->IsVisible());
    // A dynamic text takes the item away again.
    text->editFlags |= CPicText::kReadOnly;
    // With the read-only flag added, an editable text counts as dynamic, so the same object
    // changes its kind without being made anew.
    Refresh();
    EXPECT_EQ(format.lineTypePopup->GetItems().size(), 3u);
    EXPECT_TRUE(linkage.urlField->IsVisible());
    EXPECT_FALSE(linkage.maxCharsField->IsVisible());
}

TEST_F(TextSectionFixture, AMaximumOfTwelvePointSevenIsTwelve)
{
    CPicText* text = Add(2);
    Select({text});
    Refresh();
    // The fraction is cut off, not rounded, as rounding would give 13. The controls are not
    // connected in this test, so the controller's handler is called directly.
    linkage.maxCharsField->SetNumber(12.7);
    static_cast<PITextLinkageController*>(linkage.GetController())->MaxCharsChanged();
    EXPECT_EQ(text->maxLength, 12);
}

TEST_F(TextSectionFixture, MixedTypesDisableTheFieldButtons)
{
    // One static and one dynamic text have no common type, and the options that depend on the type
    // cannot be offered for both.
    Select({Add(0), Add(1)});
    Refresh();
    EXPECT_FALSE(font.subscriptButton->IsEnabled());
    EXPECT_FALSE(font.superscriptButton->IsEnabled());
    EXPECT_FALSE(font.htmlButton->IsEnabled());
    EXPECT_FALSE(font.borderButton->IsEnabled());
    EXPECT_FALSE(font.selectableButton->IsEnabled());
    EXPECT_FALSE(linkage.urlField->IsEnabled());
}

TEST_F(TextSectionFixture, LetterSpacingBeyondSixtyPointsIsRefused)
{
    CPicText* text = Add(1);
    Select({text});
    Refresh();
    auto* controller = static_cast<PITextFontController*>(font.GetController());
    int refusals = 0;
    // Takes the place of a message box and counts instead. The function is static and refers to a
    // local variable, so it is cleared at the end of the test.
    PISectionController::SetMessageBoxFunction([&](const std::u16string&) { ++refusals; });
    struct Case {
        double points;
        // The rows run in order on the same text. 60 points are 1200 twips and just allowed; 60.05
        // is refused, so the second row finds the 1200 left by the first. The limit holds in both
        // directions.
        bool applied;
        int twips;
    } cases[] = {{60, true, 1200}, {60.05, false, 1200}, {-60, true, -1200}, {1.5, true, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        EXPECT_EQ(controller->OnCharSpace(c.points, false, true), c.applied);
        CTextStyle now;
        text->GetStyle(&now, false);
        EXPECT_EQ(now.letterSpacing, c.twips);
    }
    EXPECT_EQ(refusals, 1);
    // The preference keeps whole points: the last row applies 1.5 points, which the text stores as
    // 30 twips and the preference as 1.
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextFontPanel", u"Char Space", 0), 1);
    PISectionController::SetMessageBoxFunction({});
}

TEST_F(TextSectionFixture, AFractionalBitmapSizeWarnsAndStillApplies)
{
    CPicText* text = Add(1);
    Select({text});
    // Marks the text as bitmap rendered, the state in which a fractional size is worth a warning.
    model.smallText = true;
    int warnings = 0;
    PISectionController::SetMessageBoxFunction([&](const std::u16string&) { ++warnings; });
    auto* controller = static_cast<PITextFontController*>(font.GetController());
    EXPECT_TRUE(controller->OnPointSize(12.5, false, true));
    EXPECT_EQ(warnings, 1);
    CTextStyle now;
    text->GetStyle(&now, false);
    // The text gets the exact 12.5 points as 250 twips, while the preference drops the half and
    // keeps 12.
    EXPECT_EQ(now.size, 250);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextFontPanel", u"Point Size", 0), 12);
    PISectionController::SetMessageBoxFunction({});
}

TEST_F(TextSectionFixture, TheRenderingPopupFollowsTheTextsRendering)
{
    // Mode 0 stands for three entries: the device flag makes it device fonts, the alias attribute
    // makes it bitmap, and with neither it is animation. Modes 1 and 2 name their entry by
    // themselves.
    struct Case {
        const char* what;
        uint8_t mode;
        bool alias, device;
        int index;
    } cases[] = {
        {"device fonts", 0, false, true, 0}, {"bitmap", 0, true, false, 1}, {"animation", 0, false, false, 2},
        {"readability", 1, false, false, 3}, {"custom", 2, false, false, 4},
    };
    // An empty text has device fonts only: no rendering is shown, and the
    // next text shows its own again.
    CPicText* empty = Add(1, u"");
    // Done first on purpose: the unknown state of the popup that it leaves behind must be lifted
    // again by the first real text in the loop.
    Select({empty});
    Refresh();
    EXPECT_TRUE(font.antiAliasPopup->IsValueUnknown());
    empty->Orphan();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPicText* text = Add(1);
        CTextStyle style;
        style.SetDefault(true);
        style.antiAlias.mode = c.mode;
        style.aliasText = c.alias ? 1 : 0;
        text->ApplyStyle(&style, CTextStyle::kAntiAlias | CTextStyle::kAliasText, false);
        if (c.device)
            text->editFlags |= CPicText::kDeviceFonts;
        Select({text});
        Refresh();
        EXPECT_FALSE(model.mixedAntiAlias);
        EXPECT_FALSE(font.antiAliasPopup->IsValueUnknown());
        EXPECT_EQ(PISectionController::GetPopupIndex(*font.antiAliasPopup), c.index);
        EXPECT_EQ(model.antiAliasChoice, c.index);
        text->Orphan();
    }
}

TEST_F(TextSectionFixture, AWarningThatThrowsLeavesTheSizeAsTheTextHasIt)
{
    CPicText* text = Add(1);
    Select({text});
    model.smallText = true;
    // Differs from both the text's 12 and the requested 12.5, so the 12 found at the end can only
    // have been read back from the text.
    model.pointSize = 30;
    // The class library's exceptions are thrown as pointers, which a handler for a reference would
    // miss. OnPointSize() has to catch it and answer false.
    PISectionController::SetMessageBoxFunction([](const std::u16string&) { throw new CException; });
    auto* controller = static_cast<PITextFontController*>(font.GetController());
    EXPECT_FALSE(controller->OnPointSize(12.5, false, true));
    PISectionController::SetMessageBoxFunction({});
    CTextStyle now;
    text->GetStyle(&now, false);
    EXPECT_EQ(now.size, 240) << "nothing applied";
    EXPECT_DOUBLE_EQ(model.pointSize, 12) << "the model shows the text's size";
}

TEST_F(TextSectionFixture, SizeDragsStopAtNinetySixAndTypedSizesAtTheirLimit)
{
    CPicText* text = Add(1);
    Select({text});
    Refresh();
    // Needed for the typed sizes further down, which reach the controller through the control's
    // own notification. The drag phases are sent to the handler by hand.
    font.ConnectControls();
    auto* controller = static_cast<PITextFontController*>(font.GetController());
    UI_HotTextNumber_Kesto& size = *font.sizeField;
    auto send = [&](int phase) {
        UI_InteractiveControlChangedMessage m;
        m.control = &size;
        m.phase = phase;
        controller->PointSizeControlChanged(m);
    };
    // A drag from 90 upward.
    size.SetNumber(90);
    send(UI_HotTextNumber_Kesto::kPhaseBegin);
    // The field itself accepts 120. The handler brings it back to 96 during the drag, so the
    // displayed number and the applied size agree.
    size.SetNumber(120);
    send(UI_HotTextNumber_Kesto::kPhaseContinue);
    EXPECT_DOUBLE_EQ(size.GetNumber(), 96);
    send(UI_HotTextNumber_Kesto::kPhaseEnd);
    CTextStyle now;
    text->GetStyle(&now, false);
    EXPECT_EQ(now.size, 96 * 20);
    EXPECT_FALSE(model.liveDragActive);
    // Typed: 2500 points at most, 1000 for bitmap text.
    struct Case {
        int choice;
        int points;
    } cases[] = {{2, 2500}, {1, 1000}};
    // The limit follows antiAliasChoice, where 1 is bitmap. 3000 is typed in both rows and held at
    // 2500 or 1000 points. The larger is 50000 twips, which still fits the 16-bit size field.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        model.antiAliasChoice = c.choice;
        model.smallText = false;
        size.SetNumber(12);
        size.StartTyping(u"3000");
        ASSERT_TRUE(size.CommitTyping());
        text->GetStyle(&now, false);
        EXPECT_EQ(now.size, c.points * 20);
    }
}

// A size drag given up (Escape) closes its step with the size it started
// from; the next change is a step of its own.
TEST_F(TextSectionFixture, ASizeDragGivenUpClosesItsStepAtTheStartingSize)
{
    CPicText* text = Add(1);
    Select({text});
    Refresh();
    font.ConnectControls();
    auto* controller = static_cast<PITextFontController*>(font.GetController());
    UI_HotTextNumber_Kesto& size = *font.sizeField;
    auto send = [&](int phase) {
        UI_InteractiveControlChangedMessage m;
        m.control = &size;
        m.phase = phase;
        controller->PointSizeControlChanged(m);
    };
    const size_t before = Steps().size();
    size.SetNumber(12);
    send(UI_HotTextNumber_Kesto::kPhaseBegin);
    size.SetNumber(30);
    send(UI_HotTextNumber_Kesto::kPhaseContinue);
    EXPECT_TRUE(model.liveDragActive);
    // By now the text has been changed to 30 points inside an open step. Giving up must both
    // restore the 12 points and close the step.
    send(UI_HotTextNumber_Kesto::kPhaseCancel);
    EXPECT_FALSE(model.liveDragActive);
    EXPECT_EQ(CUndoTransaction::theUndo, nullptr) << "no step is left open";
    CTextStyle now;
    text->GetStyle(&now, false);
    EXPECT_EQ(now.size, 12 * 20);
    const size_t afterDrag = Steps().size();
    // Whether the drag that came to nothing is recorded is left open, so one extra step is
    // allowed. The count is taken again from here for the typed change.
    EXPECT_LE(afterDrag, before + 1);
    size.StartTyping(u"18");
    ASSERT_TRUE(size.CommitTyping());
    text->GetStyle(&now, false);
    EXPECT_EQ(now.size, 18 * 20);
    EXPECT_EQ(Steps().size(), afterDrag + 1);
}

TEST_F(TextSectionFixture, LeavingDeviceFontsWarnsAboutEmbeddingForFieldsOnly)
{
    struct Case {
        const char* what;
        int type;
        bool device;
        int choice;
        int warnings;
    } cases[] = {
        {"dynamic, device fonts to readability", 1, true, 3, 1},
        {"static, device fonts to readability", 0, true, 3, 0},
        {"dynamic, animation to readability", 1, false, 3, 0},
    };
    auto* controller = static_cast<PITextFontController*>(font.GetController());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int warnings = 0;
        // The first hook is the question about embedding, counted here and answered with false.
        // The expected mode further down shows that this answer does not stop the new rendering
        // from being applied.
        PITextFontController::SetEmbeddingHooks(
            [&] {
                ++warnings;
                return false;
            },
            [](CSketchView*, const CString&) {});
        CPicText* text = Add(c.type);
        CTextStyle style;
        style.SetDefault(true);
        // With mode 0 the device flag alone decides where the text starts: device fonts with it,
        // animation without it. A warning is due only when a field leaves device fonts, which is
        // the first row.
        style.antiAlias.mode = 0;
        text->ApplyStyle(&style, CTextStyle::kAntiAlias, false);
        if (c.device)
            text->editFlags |= CPicText::kDeviceFonts;
        Select({text});
        Refresh();
        // The handler takes the chosen entry from this field and not from its argument, so it must
        // be set before the call.
        controller->pendingAntiAliasChoice = c.choice;
        controller->AntiAliasControlChanged(2);
        EXPECT_EQ(warnings, c.warnings);
        CTextStyle now;
        text->GetStyle(&now, false);
        EXPECT_EQ(now.antiAlias.mode, 1) << "readability applied";
        EXPECT_FALSE(text->editFlags & CPicText::kDeviceFonts);
        text->Orphan();
    }
    // Both hooks are static, and the first refers to a counter inside the loop, so they must not
    // stay installed.
    PITextFontController::SetEmbeddingHooks({}, {});
}

// The letter spacing field names the feature it needs and the lowest player version for it. Both
// depend on the type of the text and, for static text, on device fonts: 8 with them, 1 with
// outlines.
TEST_F(TextSectionFixture, DeviceFontsOnStaticTextTurnKerningOffAndTheSpacingFeature)
{
    struct Case {
        const char* what;
        int type;
        bool device;
        const char16_t* feature;
        int minimum;
        bool kernEnabled;
    } cases[] = {
        {"static, device fonts", 0, true, u"static_text_charwidth_deviceFont", 8, false},
        {"static, outlines", 0, false, u"static_text_charwidth_nondeviceFont", 1, true},
        {"dynamic, outlines", 1, false, u"dynamic_text_kerning", 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPicText* text = Add(c.type);
        if (c.device)
            text->editFlags |= CPicText::kDeviceFonts;
        Select({text});
        Refresh();
        EXPECT_EQ(font.letterSpacingField->GetFeatureName().Str(), c.feature);
        EXPECT_EQ(font.letterSpacingField->m_minPlayerVersion, c.minimum);
        EXPECT_EQ(font.autoKernBox->GetBaseEnableState(), c.kernEnabled);
        // Merely disabling the box would not be enough: the value itself has to be off in the
        // model as well as in the control.
        if (c.device) {
            EXPECT_FALSE(model.autoKern);
            EXPECT_EQ(font.autoKernBox->GetValue(), 0);
        }
        text->Orphan();
    }
}

// A shared font whose item was deleted (no longer in the library, nor in
// its trash) shows as Times New Roman; one whose item is there stays.
TEST_F(TextSectionFixture, ASharedFontWithoutItsItemShowsTimesNewRoman)
{
    auto* kept = new CFontElem;
    // Created in the document's model and labelled before it is added to the library, where the
    // lookup by name has to find it.
    kept->CreateQuietly(ModelOf(&d.doc));
    kept->SetLabel(CString(u"Heads"), false);
    GetLibraryController(ModelOf(&d.doc))->Add(kept);
    Select({Add(1)});
    auto* controller = static_cast<PITextFontController*>(font.GetController());
    const struct {
        // The trailing asterisk marks a shared font. "Heads*" finds the item labelled "Heads",
        // "Gone*" finds none and is replaced, and a name without the asterisk is an ordinary font
        // that needs no item.
        const char16_t* font;
        bool substituted;
    } cases[] = {{u"Heads*", false}, {u"Gone*", true}, {u"DejaVu Sans", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.font).ToUtf8());
        model.fontName = CString(c.font);
        // Recognisable values that a lookup would not produce. If both are still there afterwards,
        // the font was left alone; a replacement also sets the technology to 1.
        model.fontDisplayName = CString(u"shown");
        model.fontTechnology = 5;
        controller->ValidateFontName();
        EXPECT_EQ(model.fontDisplayName.Str(), c.substituted ? u"Times New Roman" : u"shown");
        EXPECT_EQ(model.fontTechnology, c.substituted ? 1 : 5);
    }
}

// "_sans" chosen as the family of a static text: device rendering (the
// rendering popup disabled, showing no value), auto kern off and disabled,
// letter spacing under the device font's feature.
TEST_F(TextSectionFixture, SansOnStaticTextRendersWithDeviceFontsWithoutKerning)
{
    fonttest::ManagedFonts fonts;
    ASSERT_TRUE(fonts.Complete());
    // Made before the first refresh, because the controller needs the family popup to hold its
    // list before "_sans" can be looked up in it.
    font.familyPopup = std::make_shared<KestoFontNamePreviewPopup>(260, 1000);
    font.stylePopup = std::make_shared<KestoFontStylePreviewPopup>(260, 1000);
    CPicText* text = Add(0);
    CTextStyle kerned;
    kerned.SetDefault(true);
    // Kerning starts switched on, so that finding it off later is the effect of the new font and
    // not the initial state.
    kerned.autoKern = 1;
    text->ApplyStyle(&kerned, CTextStyle::kKerning, false);
    Select({text});
    Refresh();
    auto* controller = static_cast<PITextFontController*>(font.GetController());
    const int sans = font.familyPopup->FindStringExact(u"_sans");
    ASSERT_GE(sans, 0);
    font.familyPopup->SetValue(sans);
    // The controls are not connected, so setting the popup does not tell the controller. The
    // handler is called with the same index to carry out the choice.
    controller->OnFontName(sans);
    Refresh();
    EXPECT_TRUE(model.onlyDeviceFonts);
    EXPECT_EQ(model.antiAliasChoice, 0) << "device fonts";
    // Device fonts only: the rendering cannot be chosen, the popup shows none.
    EXPECT_FALSE(font.antiAliasPopup->IsEnabled());
    EXPECT_TRUE(font.antiAliasPopup->IsValueUnknown());
    EXPECT_FALSE(model.autoKern);
    EXPECT_EQ(font.autoKernBox->GetValue(), 0);
    EXPECT_FALSE(font.autoKernBox->GetBaseEnableState());
    EXPECT_EQ(font.letterSpacingField->GetFeatureName().Str(), u"static_text_charwidth_deviceFont");
}

TEST_F(TextSectionFixture, ARightAlignedTextDownsOnlyTheRightButton)
{
    CPicText* text = Add(0);
    CTextStyle style;
    style.SetDefault(true);
    // Alignment 1 is right, but the buttons stand in another order: the right button is at index
    // 2. The stored number must not be used as a button index.
    style.alignment = 1;
    text->ApplyStyle(&style, CTextStyle::kAlignment, false);
    Select({text});
    Refresh();
    const bool down[] = {false, false, true, false};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(format.alignButtons[i]->IsDown(), down[i]) << i;
    }
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextParagraphPanel", u"Alignment", 0), 1);
}

} // namespace

namespace {

// A font menu about to open brings the family list up to date only when
// the fonts changed since it was filled.
TEST_F(TextSectionFixture, AFontMenuAboutToOpenRefillsAStaleFamilyListOnly)
{
    fonttest::ManagedFonts fonts;
    ASSERT_TRUE(fonts.Complete());
    font.familyPopup = std::make_shared<KestoFontNamePreviewPopup>(260, 1000);
    font.stylePopup = std::make_shared<KestoFontStylePreviewPopup>(260, 1000);
    Select({Add(1)});
    Refresh();
    auto* controller = static_cast<PITextFontController*>(font.GetController());
    auto announce = [] {
        kestopro::messaging::GetTextPIFontMenuUpdatedMessageBroadcaster().BroadcastMessage({});
    };
    // An empty list marked as up to date is an artificial state: if the first announcement filled
    // anything, the count would no longer be 0.
    font.familyPopup->ResetContent();
    controller->fontListStale = false;
    announce();
    EXPECT_EQ(font.familyPopup->GetCount(), 0) << "an up-to-date list is left alone";
    // A change of the fonts only marks the list as stale. The filling waits for the next menu that
    // is about to open, which also takes the mark away.
    controller->FontSetChanged();
    EXPECT_TRUE(controller->fontListStale);
    announce();
    EXPECT_GT(font.familyPopup->GetCount(), 0) << "the stale list is filled again";
    EXPECT_FALSE(controller->fontListStale);
}

// The name inside a missing font's menu entry: up to ")" (a blank after
// "(" and before ")" dropped), or the rest of the entry without ")".
TEST(PITextFontNames, AMissingFontEntryGivesTheNameWithinItsParentheses)
{
    // In "( Gone ) Gone Bold" the name starts after the bracket and its blank and ends before the
    // blank in front of ")". Entries that end early must give an empty name, and in "( )" the one
    // blank is both the leading and the trailing one and may be dropped just once.
    const struct {
        const char16_t* entry;
        const char16_t* name;
    } cases[] = {
        {u"(Gone) Gone Regular", u"Gone"}, {u"( Gone ) Gone Bold", u"Gone"}, {u"(Gone", u"Gone"},
        {u"( Gone", u"Gone"},              {u"(", u""},                       {u"( ", u""},
        {u"()", u""},                      {u"( )", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.entry).ToUtf8());
        EXPECT_EQ(PITextFontController::MissingFontName(CString(c.entry)).Str(), std::u16string(c.name));
    }
}

} // namespace
