// The component parameters model, controller and section without a window:
// what the model reads from the selected component instance, one undo step
// per change (none for an unchanged value), the quarter turn of orientation
// aware components, the effect's visible flag, the rows built by parameter
// type, the value reads and writes, adding, removing and moving parameters,
// renaming in place, and the section's buttons and height.
#include "TarvelPanels/tests/PIComponentFixture.h"

#include "FontManagement/FontMap.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "TarvelPanels/tests/RecordingMenu.h"
#include "CallFunctionArgs/CallFunctionParser.h"
#include "revozodod/Errors.h"

namespace {

using namespace comppitest;

// ---------------------------------------------------------------------------
// The model

TEST_F(CompPiFixture, TheModelReadsComponentsClearsForOtherClipsAndKeepsWithoutSelection)
{
    // The second argument marks the instance as locked, which the model passes on as
    // parametersLocked. The stored value is 50, so the reads below can tell a value taken from the
    // instance from an empty one.
    CPicSymbol* gauge = PlaceComponent({MakeParameter(u"", u"maximum", u"50", ValueInfo::kValueTypeNumber)}, true);
    CPicSymbol* clip = d.Place(plain);
    clip->SetBehavior(2);
    Select(gauge);
    ASSERT_EQ(model.parameters.GetCount(), 1);
    EXPECT_EQ(model.parameters[0].m_value.GetValue(), CString(u"50"));
    EXPECT_TRUE(model.parametersLocked);
    // The order of the selections matters. The count of 1 after this line is left over from the
    // gauge, and the clip is selected while the model still holds that value. Selected from an
    // empty model, the clip's count of 0 would not show that anything was cleared.
    Select(nullptr);
    EXPECT_EQ(model.parameters.GetCount(), 1) << "no selection keeps the values";
    Select(clip);
    EXPECT_EQ(model.parameters.GetCount(), 0) << "a clip of no component clears them";
}

// The model works on its own copy of the values. UpdateObjProperties compares that copy with the
// selected instance and writes where they differ, so the same call is made twice here: once with
// nothing edited and once after 50 becomes 80.
TEST_F(CompPiFixture, ApplyingMakesOneStepOnlyForChangedValues)
{
    CPicSymbol* gauge = PlaceComponent({MakeParameter(u"", u"maximum", u"50", ValueInfo::kValueTypeNumber)});
    Select(gauge);
    // The count is taken after placing and selecting, so whatever those did to the undo list stays
    // out of the comparison.
    const size_t before = Steps().size();
    model.UpdateObjProperties();
    EXPECT_EQ(Steps().size(), before) << "unchanged values make no step";
    model.parameters[0].m_value.SetValue(CString(u"80"));
    model.UpdateObjProperties();
    ASSERT_EQ(Steps().size(), before + 1);
    EXPECT_EQ(Steps().front(), PIComponentModel::kEditUndefined);
    EXPECT_EQ(Value(gauge, 0), CString(u"80"));
    // Value is asked for the instance's own parameter, not for the model's copy. The model still
    // holds 80 at this point, since nothing has told it to read the instance again.
    d.doc.Undo();
    EXPECT_EQ(Value(gauge, 0), CString(u"50"));
}

// The cases come in pairs that differ in one condition. For "horizontal" it is the presence of a
// scrollTargetName parameter, and the script version stays at 3. For "direction" on a Slider it is
// the script version, 3 against 2. A change that turns more or fewer components than intended
// therefore fails in exactly one case of a pair.
TEST_F(CompPiFixture, OrientationChangesTurnOnlyTargetingComponentsAndScriptThreeSliders)
{
    struct Case {
        const char* what;
        const char16_t* item;
        bool withTarget;
        const char16_t* key;
        int scriptVersion;
        bool turns;
    };
    const Case cases[] = {
        {"horizontal with a scroll target", u"Bar", true, u"horizontal", 3, true},
        {"horizontal without a target", u"Bar", false, u"horizontal", 3, false},
        {"direction on a Slider, script 3", u"Slider", false, u"direction", 3, true},
        {"direction on a Slider, script 2", u"Slider", false, u"direction", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetScriptVersion(c.scriptVersion);
        // The label is set on the component that the instances share, and it has to be in place
        // before the edit, because "direction" is expected to turn a component labelled Slider.
        component->SetLabel(c.item);
        std::vector<NameValueInfo> values;
        if (c.withTarget)
            values.push_back(MakeParameter(u"scrollTargetName", u"Target", u""));
        // The key settles both the type and the starting value. "horizontal" is a Boolean that
        // goes from false to true, and "direction" is a string that goes from vertical to
        // horizontal, so each case makes the same change of orientation.
        const bool boolean = std::u16string(c.key) == u"horizontal";
        values.push_back(MakeParameter(u"", c.key, boolean ? u"false" : u"vertical",
                                       boolean ? ValueInfo::kValueTypeBoolean : ValueInfo::kValueTypeString));
        CPicSymbol* s = PlaceComponent(values);
        Select(s);
        // Each case places a new instance. Checking that it is not turned yet ties the result at
        // the end to this edit and not to an earlier case.
        ASSERT_FALSE(Turned(s));
        // The orientation parameter is the last one: index 1 when a scroll target comes before it,
        // index 0 otherwise.
        model.parameters[model.parameters.GetCount() - 1].m_value.SetValue(CString(boolean ? u"true" : u"horizontal"));
        model.UpdateObjProperties();
        EXPECT_EQ(Turned(s), c.turns);
    }
}

// The parameter and the instance's visible flag are two pieces of state that have to change
// together. If they were written as two steps, the count would rise by two and a single Undo would
// leave one of them behind.
TEST_F(CompPiFixture, AVisibleParameterSetsTheEffectFlagInTheSameStep)
{
    CPicSymbol* s = PlaceComponent({MakeParameter(u"", u"visible", u"true", ValueInfo::kValueTypeBoolean)});
    Select(s);
    ASSERT_TRUE(s->GetVisible());
    const size_t before = Steps().size();
    // SetBoolean takes a number and the parameter stores text. The 0 becomes "false", just as the
    // "true" read after the Undo is the text the parameter was placed with.
    model.parameters[0].m_value.SetBoolean(0);
    model.UpdateObjProperties();
    EXPECT_FALSE(s->GetVisible());
    EXPECT_EQ(Steps().size(), before + 1);
    d.doc.Undo();
    EXPECT_TRUE(s->GetVisible());
    EXPECT_EQ(Value(s, 0), CString(u"true"));
}

// ---------------------------------------------------------------------------
// The controller and section

TEST_F(CompPiSectionFixture, AddInsertsTheNextNameAfterTheSelectionOrVarName)
{
    // The selected field is a parameter index, with -1 for no selection. The after field lists the
    // expected parameters in order as "name=value", so it checks the place of the new one as well
    // as its name.
    struct Case {
        const char* what;
        std::vector<const char16_t*> names;
        int selected;
        std::vector<std::string> after;
    };
    // The new name is the selected one counted up, and the new parameter goes right after the
    // selection. With a1 selected out of a1 and a2, the next name is a2 and it lands between them,
    // so the list ends up with two parameters named a2: duplicates are accepted. A name that
    // cannot be counted up, or no selection, gives varName at the end.
    const Case cases[] = {
        {"a numbered name selected", {u"a1", u"a2"}, 1, {"a1=x", "a2=x", "a3=defaultValue"}},
        {"a numbered name in the middle", {u"a1", u"a2"}, 0, {"a1=x", "a2=defaultValue", "a2=x"}},
        {"a name without digits", {u"b"}, 0, {"b=x", "varName=defaultValue"}},
        {"nothing selected", {u"b"}, -1, {"b=x", "varName=defaultValue"}},
        {"no parameters", {}, -1, {"varName=defaultValue"}},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<NameValueInfo> values;
        for (const char16_t* name : c.names)
            values.push_back(MakeParameter(u"", name, u"x"));
        CPicSymbol* s = PlaceComponent(values);
        // An empty component is one still (it is marked as one).
        Show(s);
        SelectRowOf(c.selected);
        controller->OnButtonPlus();
        EXPECT_EQ(Names(), c.after);
        // The instance is checked besides the panel's list, because plus has to write the new
        // parameter through and not just show it.
        CUserProps& stored = s->GetPropertyInstance().m_instanceProps;
        EXPECT_EQ(stored.GetCount(), static_cast<int>(c.after.size()));
        // The row ids run parallel to the model's parameters, one entry for each. Code that looks
        // up an id by parameter index relies on this after an insertion too.
        EXPECT_EQ(static_cast<int>(controller->GetRowIds().size()), model.parameters.GetCount());
    }
}

// Each button is pressed by calling the section's handler directly, and the dialog it opens is
// worked by a scripted driver instead of a user. The handler returns after the dialog has closed,
// so the results can be read on the next line.
TEST_F(CompPiSectionFixture, ValueButtonsOpenTheEditorOfTheirType)
{
    kestopro::App app;
    app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(kestopro::ResourceManager::FindResourceFolder()));
    Build();
    // The three editable parameters start with different counts: the array holds one value, the
    // object holds one named value, and the collection has a "label" attribute but no item yet.
    // Plus and OK therefore give 2 for the array and 1 for the collection, while the object stays
    // at 1.
    NameValueInfo array = MakeParameter(u"", u"stops", u"", ValueInfo::kValueTypeArray);
    array.m_value.AddValue(u"a", ValueInfo::kValueTypeString);
    NameValueInfo object = MakeParameter(u"", u"pair", u"", ValueInfo::kValueTypeObject);
    object.m_value.AddValue(u"n", u"1", ValueInfo::kValueTypeString);
    NameValueInfo marks = MakeParameter(u"", u"marks", u"", ValueInfo::kValueTypeCollection);
    marks.m_value.AddCollectionItemAttribute(u"label", u"", ValueInfo::kValueTypeString, u"", false);
    NameValueInfo skin = MakeParameter(u"", u"skin", u"", ValueInfo::kValueTypeVideoSkin);
    CPicSymbol* s = PlaceComponent({array, object, marks, skin});
    Show(s);
    struct Case {
        const char* what;
        int parameter;
        bool plusShown;  // the list and collection editors' plus button
        const char* header;  // the first column's title
        int count;           // elements or items after plus and OK
    };
    const Case cases[] = {
        {"an array: the list editor", 0, true, "", 2},
        {"an object: the list editor with fixed elements", 1, false, "Name", 1},
        {"a collection: the collection editor", 2, true, "label", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* button = ControlOf<KestoTextPictureButton>(c.parameter);
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->IsEnabled());
        bool shown = false;
        // The start value "(none)" shows whether the driver ran. The array's column title is
        // expected to be empty, so an empty start value would let that case pass even if no dialog
        // had opened.
        std::string header = "(none)";
        // SetScriptedModalDriver returns the driver that was set before, which is put back after
        // the handler. The driver captures locals by reference, so it must not stay in place past
        // this pass of the loop. A failed ASSERT inside leaves the lambda and not the test.
        auto previous = nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& window) {
            auto* plus = dynamic_cast<UI_PictureButton_Kesto*>(nubraui::controls::FindViewByID(window, "UI_PLUS"));
            auto* tree = dynamic_cast<controls::ItemTree*>(nubraui::controls::FindViewByID(window, "UI_ITEM_TREE"));
            ASSERT_TRUE(plus && tree && tree->GetHeaderRow());
            shown = plus->IsVisible();
            header = CString(tree->GetHeaderRow()->GetColumnTitle(tree->GetHeaderRow()->GetColumnAt(0)).c_str()).ToUtf8();
            if (shown)
                plus->Click();
            // OK is requested in every case, also for the object whose plus button is hidden.
            // There it confirms an unedited value, and the count has to stay at 1.
            window.RequestDefault();
        });
        section->ComponentValueInfoButtonChanged(button);
        nubraui::controls::UI_Dialog::SetScriptedModalDriver(previous);
        EXPECT_EQ(shown, c.plusShown);
        EXPECT_EQ(header, c.header);
        // The count is read from the instance at each call, since it is needed once after OK and
        // again after the Undo. A collection counts its items, the other two count their values.
        auto count = [&] {
            const ValueInfo& stored = s->GetPropertyInstance().m_instanceProps[c.parameter].m_value;
            return c.parameter == 2 ? stored.GetCollectionItemCount() : stored.GetCount();
        };
        EXPECT_EQ(count(), c.count);
        // The object's editor changes nothing, so an Undo in that case would not be taking back
        // this edit. It is left out there.
        if (c.plusShown) {
            d.doc.Undo();
            EXPECT_EQ(count(), c.count - 1) << "one Undo takes the edit back";
        }
    }
    auto* skinButton = ControlOf<KestoTextPictureButton>(3);
    ASSERT_TRUE(skinButton);
    EXPECT_TRUE(skinButton->IsEnabled()) << "a video skin opens the skin chooser";
    // The button's text fills its height (drawn centred, not cut at the top).
    ASSERT_TRUE(skinButton->GetTextChild());
    EXPECT_EQ(skinButton->GetTextChild()->GetFrame().height, skinButton->GetFrame().height);
    EXPECT_GT(skinButton->GetTextChild()->GetFrame().width, 0);
}

// A video component's section: the application's resources, a copy of the
// Import example's clip (64 by 48 pixels) and a component of 160 by 120.
struct CompPiVideoFixture : CompPiSectionFixture {
    ~CompPiVideoFixture() override
    {
        // The overload with an error code does not throw when the file is absent, as when a test
        // stopped before it copied the clip. An exception leaving a destructor would end the whole
        // test program.
        std::error_code error;
        std::filesystem::remove(clip, error);
    }
    void BuildWithClip()
    {
        const std::filesystem::path resources = kestopro::ResourceManager::FindResourceFolder();
        // The resources are set before Build and before the dialogs are opened. The clip is copied
        // to a temporary path, and overwriting is allowed because the name depends on the process
        // alone, so two tests of one run use the same path.
        app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(resources));
        std::filesystem::copy_file(resources / ".." / ".." / "examples" / "Import" / "sources" / "clip.flv", clip,
                                   std::filesystem::copy_options::overwrite_existing);
        Build();
        // The shape's bounds are in twips, 20 to a pixel: 3200 / 20 = 160 wide and 2400 / 20 = 120
        // high. This is the size that the clip's 64 by 48 pixels are later compared with.
        picshapetest::AddFilledRect(static_cast<CPicShape*>(component->GetContent()->GetFirstChild()->GetFirstChild()),
                                    SRECT{0, 3200, 0, 2400}, 0xff3366ccu);
    }

    kestopro::App app;
    // The process number in the name keeps test programs that run at the same time from
    // overwriting or removing each other's clip.
    const std::filesystem::path clip =
        std::filesystem::temp_directory_path() / ("kesto_pi_clip_" + std::to_string(::getpid()) + ".flv");
};

// The content path opens its dialog: OK on a clip stores the path, keeps
// the component's own script cue point in its cue points and gives the
// component the clip's size; Cancel changes nothing.
TEST_F(CompPiVideoFixture, TheContentPathOpensItsDialogAndTheComponentTakesTheClip)
{
    BuildWithClip();
    NameValueInfo path = MakeParameter(u"", u"contentPath", u"", ValueInfo::kValueTypeVideoContentPath);
    NameValueInfo cues = MakeParameter(u"", u"cuePoints", u"", ValueInfo::kValueTypeVideoCuePoints);
    // The single cue point is named "mine", and that name is what the test looks for in the stored
    // text after the clip has been taken.
    cues.m_value.FromXMLString(CString(u"t,500,n,mine,t,2,d,0,p,0"), ValueInfo::kValueTypeVideoCuePoints, 0, false);
    CPicSymbol* s = PlaceComponent({path, cues});
    Show(s);
    auto* button = ControlOf<KestoTextPictureButton>(0);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->IsEnabled());
    const std::string typed = clip.string();
    // Cancel runs first because both passes use the same instance. It has to find the path still
    // empty and the scale still 1, which would no longer hold after OK had stored the clip.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        int runs = 0;
        auto previous = nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& window) {
            // The driver is called repeatedly while the dialog is open. As long as TickMeasuring
            // returns zero or more, the call returns without touching the dialog, so runs counts
            // just the calls that get past this point. More than one would mean the dialog was not
            // closed by the first request.
            if (dialogtest::TickMeasuring(window) >= 0)
                return;
            ++runs;
            auto* field = dynamic_cast<nubraui::controls::UI_TextEdit*>(
                nubraui::controls::FindViewByID(window, "ID_ContentPath_Edit"));
            ASSERT_TRUE(field);
            field->UI_UserEditedText(CString::FromUtf8(typed).Str());
            if (ok)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        section->ComponentValueInfoButtonChanged(button);
        nubraui::controls::UI_Dialog::SetScriptedModalDriver(previous);
        EXPECT_EQ(runs, 1);
        // The matrix holds the scale in fixed point, with fixed1 for a scale of 1. Fitting the
        // clip gives 64 / 160 = 0.4 for the width and 48 / 120 = 0.4 for the height. The
        // comparisons allow 2 units of that fixed-point scale for rounding.
        MATRIX m;
        s->GetMatrix(&m);
        if (!ok) {
            EXPECT_TRUE(Value(s, 0).IsEmpty());
            EXPECT_EQ(m.a, fixed1);
            continue;
        }
        EXPECT_EQ(Value(s, 0).ToUtf8(), typed);
        // The cue points sit at index 1, after the path. Finding "mine" in them shows that the
        // refresh from the clip merged its points with the existing script one and did not replace
        // the whole value.
        ValueInfo stored = s->GetPropertyInstance().m_instanceProps[1].m_value;
        EXPECT_EQ(stored.ToString().ToUtf8().find("mine") != std::string::npos, true) << stored.ToString().ToUtf8();
        // 64 by 48 pixels: 0.4 of the box each way.
        EXPECT_NEAR(m.a, 0.4 * fixed1, 2);
        EXPECT_NEAR(m.d, 0.4 * fixed1, 2);
    }
}

// The content path against the component's "preview" and "cuePoints": a
// new video that reports its size resets the preview to None and brings its
// cue points; the same path again keeps the preview; a path measured for
// neither size nor sound stores only the path; a component without cue
// points gets its path (and preview) and no parameter more. Each choice is
// one step.
TEST_F(CompPiVideoFixture, TheContentPathKeepsThePreviewAndCuePointsInStepWithTheVideo)
{
    // These settings are kept in the preferences, outside the fixture, so the test sets both
    // before it opens a dialog. A value left by another run could otherwise change which steps the
    // dialog takes.
    kestoprocore::KSPreferences::WriteProfileBool(u"ContentPathDialog", u"MatchDimensions", true);
    kestoprocore::KSPreferences::WriteProfileBool(u"ContentPathDialog", u"DownloadFLV", false);
    BuildWithClip();
    NameValueInfo cues = MakeParameter(u"", u"cuePoints", u"", ValueInfo::kValueTypeVideoCuePoints);
    // A script cue point, which a refresh keeps, and an event cue point,
    // which only a refresh from the video drops.
    cues.m_value.FromXMLString(CString(u"t,500,n,mine,t,2,d,0,p,0,t,900,n,gone,t,0,d,0,p,0"),
                               ValueInfo::kValueTypeVideoCuePoints, 0, false);
    CPicSymbol* s = PlaceComponent({MakeParameter(u"", u"contentPath", u"", ValueInfo::kValueTypeVideoContentPath),
                                    cues, MakeParameter(u"", u"preview", u"Frame", ValueInfo::kValueTypeVideoPreview)});
    // This instance has no cuePoints, so its preview sits at index 1 where the other instance has
    // it at index 2. The previewAt value below follows that difference.
    CPicSymbol* bare = PlaceComponent({MakeParameter(u"", u"contentPath", u"", ValueInfo::kValueTypeVideoContentPath),
                                       MakeParameter(u"", u"preview", u"Frame", ValueInfo::kValueTypeVideoPreview)});
    struct Case {
        const char* what;
        std::string path;
        bool measure;          // the match-size box left ticked
        const char* preview;   // after the choice
        bool cuesReplaced;     // the stored cue points are the model's
        // The default keeps the first three cases short, and only the last one sets it to false to
        // use the instance without cue points.
        bool withCues = true;  // the component has "cuePoints"
    };
    // The order of the cases is part of the test. The second needs the path that the first one
    // stored, and the third then moves from that clip to a path that cannot be measured. The
    // fourth uses the other instance, whose path is still empty, so for it the clip is a new
    // video.
    const Case cases[] = {
        {"a new video with its size", clip.string(), true, "None", true},
        {"the same path again", clip.string(), true, "Frame", true},
        {"neither size nor sound", "/nowhere/other.flv", false, "Frame", false},
        {"no cue points", clip.string(), true, "None", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The dialog keeps the match-size box as it was left.
        kestoprocore::KSPreferences::WriteProfileBool(u"ContentPathDialog", u"MatchDimensions", true);
        CPicSymbol* const target = c.withCues ? s : bare;
        const int previewAt = c.withCues ? 2 : 1;
        // The preview as the user left it, the cue points as a marker.
        target->GetPropertyInstance().m_instanceProps[previewAt].m_value.SetValue(CString(u"Frame"));
        // Both cue points are put back before each choice, the script one and the event one. An
        // earlier case may have dropped "gone", and its absence is the sign that this case's
        // refresh took place.
        if (c.withCues)
            s->GetPropertyInstance().m_instanceProps[1].m_value = cues.m_value;
        Show(target);
        auto* button = ControlOf<KestoTextPictureButton>(0);
        ASSERT_TRUE(button);
        // In the second case this is already the path that is about to be entered. The Undo check
        // at the end then compares it with itself, and the preview and cue points carry the weight
        // of that case.
        const CString pathBefore = Value(target, 0);
        const size_t steps = Steps().size();
        auto previous = nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& window) {
            if (dialogtest::TickMeasuring(window) >= 0)
                return;
            auto* field = dynamic_cast<nubraui::controls::UI_TextEdit*>(
                nubraui::controls::FindViewByID(window, "ID_ContentPath_Edit"));
            auto* match = dynamic_cast<nubraui::controls::UI_Checkbox*>(
                nubraui::controls::FindViewByID(window, "ID_ContentPath_MatchDim"));
            ASSERT_TRUE(field && match);
            field->UI_UserEditedText(CString::FromUtf8(c.path).Str());
            // The box is unticked after the path has been entered, and just for the path that
            // names no readable video. With no size to measure the dialog can close with the path
            // alone.
            if (!c.measure)
                match->UI_UserChangedValue(0);
            window.RequestDefault();
        });
        section->ComponentValueInfoButtonChanged(button);
        nubraui::controls::UI_Dialog::SetScriptedModalDriver(previous);
        EXPECT_EQ(Value(target, 0).ToUtf8(), c.path);
        EXPECT_EQ(Value(target, previewAt).ToUtf8(), c.preview);
        if (c.withCues) {
            const ValueInfo& stored = s->GetPropertyInstance().m_instanceProps[1].m_value;
            EXPECT_NE(stored.ToString().ToUtf8().find("mine"), std::string::npos) << "the script cue point stays";
            // The event cue point works as the marker. If it is gone, the cue points were rebuilt
            // from the video; if it is still there, they were left alone. Comparing its absence
            // with cuesReplaced checks both directions with one line.
            EXPECT_EQ(stored.ToString().ToUtf8().find("gone") == std::string::npos, c.cuesReplaced)
                << stored.ToString().ToUtf8();
        } else {
            EXPECT_EQ(target->GetPropertyInstance().m_instanceProps.GetCount(), 2) << "no cue points are added";
        }
        // The assertion stops the test here if no step was made, because the Undo below would then
        // take back an earlier change and the checks after it would mislead.
        ASSERT_GT(Steps().size(), steps);
        d.doc.Undo();
        EXPECT_EQ(Value(target, 0), pathBefore) << "one Undo takes the path back";
        // The preview was set to Frame before every choice, so one Undo has to lead back to Frame
        // in each case, whether the choice changed it to None or left it.
        EXPECT_EQ(Value(target, previewAt).ToUtf8(), "Frame") << "and the preview with it";
        // The Redo sets up the next case. Without it the path would be back at its former value,
        // and "the same path again" would be a new path that resets the preview to None.
        d.doc.Redo();
    }
    kestoprocore::KSPreferences::WriteProfileBool(u"ContentPathDialog", u"MatchDimensions", true);
}

// The skin chooser: in script 3 it opens on the component's background
// colour and OK writes the chosen skin, its live preview file and the
// colour; in script 2 it shows no colour and never writes one; Cancel
// changes nothing.
TEST_F(CompPiSectionFixture, TheSkinChooserWritesTheSkinAndOnlyAScriptThreeBackground)
{
    kestopro::App app;
    app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(kestopro::ResourceManager::FindResourceFolder()));
    // The folder is asked for through the same configuration lookup as any user file, and the test
    // works inside it. The assertion guards the write below against an empty path, which would put
    // the file in the current directory.
    const std::filesystem::path skins(
        SketchUtilities::GetConfigurationPath("$$$/private/IDS_SKIN_DIR=VUDUvavaror Skins", true,
                                              SketchUtilities::kUserConfig)
            .ToUtf8());
    ASSERT_FALSE(skins.empty());
    // The driver picks this file by name from the chooser's popup, so it has to be on disk before
    // a dialog opens. The stream is a temporary and closes at the end of the statement.
    std::ofstream(skins / "Plain.swf") << "FWS";
    Build();
    struct Case {
        const char* what;
        int scriptVersion;
        bool ok;
        bool colourShown;
        const char* skin;    // after the run
        const char* colour;
        const char* alpha;
    };
    const Case cases[] = {
        {"script 3, OK", 3, true, true, "Plain.swf", "#336699", "0.5"},
        {"script 2, OK", 2, true, false, "Plain.swf", "#111111", "0.25"},
        {"script 3, Cancel", 3, false, true, "", "#111111", "0.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetScriptVersion(c.scriptVersion);
        // Each case gets a new instance with the colour #111111 and the alpha 0.25. These two
        // values must come back unchanged in the cases where nothing may be written.
        CPicSymbol* s = PlaceComponent({MakeParameter(u"", u"skin", u"", ValueInfo::kValueTypeVideoSkin),
                                        MakeParameter(u"", u"skinBackgroundColor", u"#111111", ValueInfo::kValueTypeColor),
                                        MakeParameter(u"", u"skinBackgroundAlpha", u"0.25", ValueInfo::kValueTypeNumber)});
        Show(s);
        auto* button = ControlOf<KestoTextPictureButton>(0);
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->IsEnabled());
        int runs = 0;
        bool colourShown = false;
        uint32_t shownColour = 0;
        auto previous = nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& window) {
            ++runs;
            auto* popup = dynamic_cast<nubraui::controls::UI_Popup*>(nubraui::controls::FindViewByID(window, "UI_POPUP_SKIN"));
            auto* swatch = dynamic_cast<nubraui::controls::UI_ColorSwatchButton*>(
                nubraui::controls::FindViewByID(window, "UI_SKIN_COLOR"));
            ASSERT_TRUE(popup && swatch);
            // The visibility is recorded before anything is chosen. It decides below whether the
            // swatch is used, and the test compares it with the script version after the dialog
            // has closed.
            colourShown = swatch->IsVisible();
            // The channels are floats from 0 to 1 and are turned back into bytes by rounding. For
            // 0x11, which is 17, 17 / 255 * 255 + 0.5 is about 17.5 and is cut to 17. Without the
            // added half, a tiny float error could give 16.
            const nubraui::drawbot::ColorRGBA shown = swatch->GetColor();
            shownColour = (static_cast<uint32_t>(shown.red * 255 + 0.5f) << 16) |
                          (static_cast<uint32_t>(shown.green * 255 + 0.5f) << 8) |
                          static_cast<uint32_t>(shown.blue * 255 + 0.5f);
            const auto& items = popup->GetItems();
            // The position is looked up by name because the popup may hold other entries before
            // this file. The assertion keeps the end iterator from being turned into an index.
            const auto plain = std::find(items.begin(), items.end(), std::u16string(u"Plain.swf"));
            ASSERT_NE(plain, items.end());
            popup->UI_UserChose(static_cast<size_t>(plain - items.begin()));
            if (colourShown) {
                // The channels 0x33, 0x66 and 0x99 with alpha 0.5 should be stored as "#336699"
                // and "0.5" in two separate parameters. The changed message follows because the
                // dialog is to treat this as a choice made in the swatch.
                swatch->SetColor(nubraui::drawbot::ColorRGBA{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 0.5f});
                swatch->SendChangedMessage();
            }
            // The skin and the colour have been chosen by now in the Cancel case as well, so that
            // case shows that choices already made in the dialog are dropped.
            if (c.ok)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        section->ComponentValueInfoButtonChanged(button);
        nubraui::controls::UI_Dialog::SetScriptedModalDriver(previous);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(colourShown, c.colourShown);
        if (c.colourShown)
            EXPECT_EQ(shownColour, 0x111111u) << "the chooser opens on the component's colour";
        // The skin parameter holds two values: the file name first and the live preview file
        // second. The count is tested before the second is read, since a cancelled run may leave
        // the value without it.
        const ValueInfo& skin = s->GetPropertyInstance().m_instanceProps[0].m_value;
        EXPECT_EQ(skin.GetValue(0).ToUtf8(), c.skin);
        EXPECT_EQ(skin.GetCount() > 1 && !skin.GetValue(1).IsEmpty(), c.ok) << "the live preview file";
        EXPECT_EQ(Value(s, 1).ToUtf8(), c.colour);
        EXPECT_EQ(Value(s, 2).ToUtf8(), c.alpha);
    }
    std::filesystem::remove(skins / "Plain.swf");
}

// Three calls that have nothing to act on come first: up from the first place, down from the last,
// and remove with no selection. The names and the step count are compared once after all three, so
// any one that acted would show.
TEST_F(CompPiSectionFixture, MovingAtTheEndsDoesNothingAndRemoveNeedsASelection)
{
    Build();
    CPicSymbol* s = PlaceComponent({MakeParameter(u"", u"a", u"1"), MakeParameter(u"", u"b", u"2"),
                                    MakeParameter(u"", u"c", u"3")});
    Show(s);
    const size_t steps = Steps().size();
    SelectRowOf(0);
    controller->OnButtonMoveUp();
    SelectRowOf(2);
    controller->OnButtonMoveDown();
    SelectRowOf(-1);
    controller->OnButtonRemove();
    EXPECT_EQ(Names(), (std::vector<std::string>{"a=1", "b=2", "c=3"}));
    EXPECT_EQ(Steps().size(), steps);
    // Moving "a" from index 0 gives b, a, c, and the selection has to follow it to index 1. The
    // Remove below depends on that: it takes "a" out, whereas a selection left at index 0 would
    // remove "b".
    SelectRowOf(0);
    controller->OnButtonMoveDown();
    EXPECT_EQ(Names(), (std::vector<std::string>{"b=2", "a=1", "c=3"}));
    EXPECT_EQ(controller->GetCurrentSelectedIndex(), 1) << "the moved parameter stays selected";
    controller->OnButtonRemove();
    EXPECT_EQ(Names(), (std::vector<std::string>{"b=2", "c=3"}));
    EXPECT_EQ(s->GetPropertyInstance().m_instanceProps.GetCount(), 2);
}

// An Undo or Redo changes the instance before the panel reads its values
// again: an edit made in between writes the edited value and keeps the
// instance's others as the Undo or Redo left them (the rows' old values
// are not written back).
TEST_F(CompPiSectionFixture, AnEditBeforeThePanelCatchesUpWithAnUndoKeepsTheUndoneValues)
{
    Build();
    CPicSymbol* s = PlaceComponent({MakeParameter(u"", u"maximum", u"50", ValueInfo::kValueTypeNumber),
                                    MakeParameter(u"", u"label", u"Fuel"),
                                    MakeParameter(u"", u"on", u"true", ValueInfo::kValueTypeBoolean)});
    struct Case {
        const char* what;
        bool redo;                  // Undo, the panel refreshed, then Redo
        // The edit is a function so that it runs late, after Show and after the Undo or Redo. Each
        // one looks up its control at that moment, when the rows it needs exist.
        std::function<void()> edit; // an edit of another parameter
        const char* changed;        // "name=value" the edit leaves
    };
    const Case cases[] = {
        {"a text", false,
         [&] {
             auto* field = ControlOf<UI_TextEdit_Kesto>(1);
             field->SetText(u"Tank");
             section->ValueTextEditChanged(field);
         },
         "label=Tank"},
        {"a check box", true,
         [&] {
             auto* box = ControlOf<UI_Checkbox_Kesto>(2);
             box->SetValue(0);
             section->ValueCheckboxChanged(box);
         },
         "on=false"},
        {"a parameter added", false, [&] { controller->OnButtonPlus(); }, "varName=defaultValue"},
        {"a call of the interface movie", true,
         [&] {
             // The call carries one array argument with two children, the parameter's name and its
             // new value: "label" and "Oil". The outer argument is deleted after the callback has
             // returned, so the callback must not keep or free it.
             std::vector<CQXAFunctionArg*> arguments;
             auto* array = new CQXAObjectFunctionArg(0, CQXAFunctionArg::kArray);
             array->m_children.push_back(new CQXAFunctionArg(0, CQXAFunctionArg::kString, u"label"));
             array->m_children.push_back(new CQXAFunctionArg(1, CQXAFunctionArg::kString, u"Oil"));
             arguments.push_back(array);
             controller->QXA_CallFunctionCallback(u"updateProperties", arguments);
             for (CQXAFunctionArg* argument : arguments)
                 delete argument;
         },
         "label=Oil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one instance, so its values are put back directly before each one. The
        // loop removes what lies behind the first three parameters, such as the varName that the
        // third case added.
        s->GetPropertyInstance().m_instanceProps[0].m_value.SetValue(CString(u"50"));
        s->GetPropertyInstance().m_instanceProps[1].m_value.SetValue(CString(u"Fuel"));
        s->GetPropertyInstance().m_instanceProps[2].m_value.SetValue(CString(u"true"));
        while (s->GetPropertyInstance().m_instanceProps.GetCount() > 3)
            s->GetPropertyInstance().m_instanceProps.Delete(3);
        Show(s);
        auto* maximum = ControlOf<UI_NumberEdit_Kesto>(0);
        maximum->SetNumber(80);
        section->ValueNumberEditChanged(maximum);
        ASSERT_EQ(Value(s, 0).ToUtf8(), "80.0");
        // From here on the instance and the panel disagree. The instance is back at 50 while the
        // panel's rows still hold 80, and the edit below is made in exactly that state.
        d.doc.Undo();
        ASSERT_EQ(Value(s, 0).ToUtf8(), "50");
        if (c.redo) {
            // For the Redo cases the model first reads the undone 50, and then the Redo sets the
            // instance to 80.0. The stale value is now 50, the reverse of the Undo cases, so
            // writing back all rows would fail in both directions.
            model.UpdateModel();
            d.doc.Redo();
            ASSERT_EQ(Value(s, 0).ToUtf8(), "80.0");
        }
        c.edit();
        EXPECT_EQ(Value(s, 0).ToUtf8(), c.redo ? "80.0" : "50") << "the value the Undo or Redo left";
        std::vector<std::string> all;
        // The edited value is looked for anywhere in the instance's list as "name=value", since
        // the cases change different parameters and one of them adds a new one.
        for (const NameValueInfo& p : s->GetPropertyInstance().m_instanceProps.m_params)
            all.push_back(p.m_name.ToUtf8() + "=" + p.m_value.GetValue().ToUtf8());
        EXPECT_NE(std::find(all.begin(), all.end(), c.changed), all.end()) << testing::PrintToString(all);
    }
}

// The controls are set and their handlers called directly, as a user's change would arrive, and
// the result is read from the instance. The same number parameter runs through several checks, so
// their order matters: the Undo brings back 50 before the decimal places are tried.
TEST_F(CompPiSectionFixture, ValuesAreReadAndWrittenByType)
{
    Build();
    NameValueInfo list = MakeParameter(u"", u"mode", u"", ValueInfo::kValueTypeList);
    list.m_value.AddValue(CString(u"fast"), ValueInfo::kValueTypeString);
    list.m_value.AddValue(CString(u"slow"), ValueInfo::kValueTypeString);
    CPicSymbol* s = PlaceComponent({MakeParameter(u"", u"on", u"false", ValueInfo::kValueTypeBoolean),
                                    MakeParameter(u"", u"tint", u"#000000", ValueInfo::kValueTypeColor),
                                    MakeParameter(u"", u"maximum", u"50", ValueInfo::kValueTypeNumber), list});
    Show(s);
    // The ids are in parameter order: 0 the check box, 1 the colour, 2 the number and 3 the list.
    // The controller's reads and writes take an id, not an index.
    const std::vector<int64_t> ids = controller->GetRowIds();
    // A check box reaches the Boolean as 1 and 0.
    auto* box = ControlOf<UI_Checkbox_Kesto>(0);
    ASSERT_NE(box, nullptr);
    box->SetValue(1);
    section->ValueCheckboxChanged(box);
    EXPECT_EQ(Value(s, 0), CString(u"true"));
    box->SetValue(0);
    section->ValueCheckboxChanged(box);
    EXPECT_EQ(Value(s, 0), CString(u"false"));
    // A colour keeps its red, green and blue; alpha reads back as 255.
    EXPECT_TRUE(controller->SetPropertyValue(ids[1], uint8_t(0x12), uint8_t(0xAB), uint8_t(0xF0)));
    EXPECT_EQ(Value(s, 1), CString(u"#12ABF0"));
    uint8_t r = 0, g = 0, b = 0, a = 0;
    EXPECT_TRUE(controller->GetPropertyValue(ids[1], r, g, b, a));
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{0x12, 0xAB, 0xF0, 255}));
    // A half transparent colour chosen in the swatch stores red, green and
    // blue alone.
    auto* swatch = ControlOf<KestoColorSwatchButton>(1);
    ASSERT_NE(swatch, nullptr);
    // Half a unit is added so that cutting the fraction off gives the byte back. For 128 the
    // channel is 128.5 / 255, and times 255 that is about 128.5, which is cut to 128. Exactly 128
    // / 255 could come back as 127 after float rounding.
    auto channel = [](int v) { return (static_cast<float>(v) + 0.5f) / 255.0f; };
    swatch->SetColor(nubraui::drawbot::ColorRGBA{channel(0x3C), channel(0x07), channel(0xD2), channel(128)});
    // This makes sure that the swatch really holds a half transparent colour. If it had forced
    // alpha to full, the check of the stored text would say nothing about alpha being dropped.
    ASSERT_EQ(static_cast<int>(swatch->GetColor().alpha * 255), 128);
    section->ColorControlChanged(swatch);
    EXPECT_EQ(Value(s, 1), CString(u"#3C07D2"));
    // Its popup offers solid colours and no alpha.
    swatch->ShowPopup(false);
    auto* swatches = dynamic_cast<KestoColorSwatchPopup*>(swatch->GetPopup());
    ASSERT_NE(swatches, nullptr);
    EXPECT_FALSE(swatches->GetAlphaField().IsVisible());
    EXPECT_FALSE(swatches->GetAlphaLabel().IsVisible());
    swatches->CloseSavingChanges(false);
    // Typing a number is one step; Undo brings the old value back.
    auto* number = ControlOf<UI_NumberEdit_Kesto>(2);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->GetNumber(), 50);
    EXPECT_EQ(number->GetText(), u"50");
    const size_t steps = Steps().size();
    // The typed "80" is stored as "80.0", with at least one decimal place, while the field goes on
    // showing "80". UpdateAllPropertyRows reads the stored value back into the field, and the step
    // count proves that this refresh writes nothing.
    number->SetText(u"80");
    section->ValueNumberEditChanged(number);
    EXPECT_EQ(Value(s, 2), CString(u"80.0"));
    section->UpdateAllPropertyRows();
    EXPECT_EQ(number->GetText(), u"80");
    EXPECT_EQ(Steps().size(), steps + 1);
    d.doc.Undo();
    EXPECT_EQ(Value(s, 2), CString(u"50"));
    // A number is written with one to five decimal places and shown with
    // up to five.
    const std::pair<const char16_t*, const char16_t*> numbers[] = {
        {u"1234567", u"1234567"}, {u"0.123456789", u"0.12346"}, {u"-2.5", u"-2.5"}};
    // The field is refreshed from the stored value before it is compared, so the text shown has
    // been through both conversions. 0.123456789 has to be cut to five places and the sixth digit,
    // 6, rounds 0.12345 up to 0.12346.
    for (const auto& [typed, shown] : numbers) {
        SCOPED_TRACE(CString(typed).ToUtf8());
        number->SetText(typed);
        section->ValueNumberEditChanged(number);
        section->UpdateAllPropertyRows();
        EXPECT_EQ(number->GetText(), shown);
    }
    EXPECT_EQ(Value(s, 2), CString(u"-2.5"));
    number->SetText(u"1234567");
    section->ValueNumberEditChanged(number);
    EXPECT_EQ(Value(s, 2), CString(u"1234567.0"));
    // A list takes the index; reads of an id that names nothing fail.
    EXPECT_TRUE(controller->SetPropertyValue(ids[3], 1.0));
    // The start value of -1 is not a valid index, so the 1 must come from the read. It stands for
    // "slow", the second of the two entries, and was written as a double but is read as an int.
    int index = -1;
    EXPECT_TRUE(controller->GetPropertyValue(ids[3], index));
    EXPECT_EQ(index, 1);
    double unknown = 0;
    EXPECT_FALSE(controller->GetPropertyValue(999, unknown));
    EXPECT_FALSE(controller->SetPropertyValue(999, 1.0));
}

// Opening a font name's popup (a press on it, as in the panel) in a
// document that uses no font yet offers the device fonts and the installed
// families, the stored font chosen; the font chosen there is stored as one
// step and shows on the popup.
TEST_F(CompPiSectionFixture, AFontNamePopupOffersDeviceAndInstalledFontsInANewDocument)
{
    // The test needs real font files, so it is skipped when one is missing and names the first of
    // them. The offered list and the choice below use the families by name.
    fonttest::ManagedFonts fonts;
    if (!fonts.Complete())
        GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
    struct ClearMap {
        // The destructor empties the shared font map however the test ends, also when an ASSERT
        // returns early. It asks with PeekInstance and checks for null. Being declared after the
        // fonts, it runs before they are destroyed.
        ~ClearMap()
        {
            if (CFontMap* map = CFontMap::PeekInstance())
                map->Clear();
        }
    } clearMap;
    Build();
    // This is the condition the test is about: the document has no font of its own, so whatever
    // the popup offers cannot come from the document.
    ASSERT_EQ(d.doc.GetFirstFont(), nullptr);
    CPicSymbol* s = PlaceComponent({MakeParameter(u"", u"face", u"DejaVu Serif", ValueInfo::kValueTypeFontName)});
    Show(s);
    auto* popup = ControlOf<UI_Popup_Kesto>(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetValueString(), u"DejaVu Serif");
    // The menu as the panel shows it: its items, the checked one, and the
    // user's choice.
    RecordingMenu menu(u"DejaVu Sans");
    const size_t steps = Steps().size();
    using nubraui::ui::MouseEvent;
    // A press on the arrow opens the menu.
    const float arrow = popup->GetFrame().width - 6;
    // The press is 6 units from the right edge, on the arrow. A press further left starts typing
    // instead, as the next test shows. The recording menu picks "DejaVu Sans" by itself, so the
    // value is already stored when this call returns.
    EXPECT_TRUE(popup->UI_DoMouseEvent(popup, MouseEvent(MouseEvent::kPress, 1, 1, {arrow, 4}, 0)));
    EXPECT_TRUE(menu.Offered(u"_sans"));
    EXPECT_TRUE(menu.Offered(u"_serif"));
    EXPECT_TRUE(menu.Offered(u"DejaVu Sans"));
    EXPECT_TRUE(menu.Offered(u"DejaVu Serif"));
    // The checked entry is the font stored before the choice was made, while the value read on the
    // next line is already the new one.
    EXPECT_EQ(menu.checked, u"DejaVu Serif");
    EXPECT_EQ(Value(s, 0), CString(u"DejaVu Sans"));
    EXPECT_EQ(Steps().size(), steps + 1);
    EXPECT_EQ(popup->GetValueString(), u"DejaVu Sans");
    d.doc.Undo();
    EXPECT_EQ(Value(s, 0), CString(u"DejaVu Serif"));
}

// A font name is typed into its popup as the panel draws it: Return stores
// the text as one step, Escape gives the typing up, and the focus leaving
// stores it as Return does.
TEST_F(CompPiSectionFixture, AFontNameIsTypedIntoItsPopup)
{
    Build();
    CPicSymbol* s = PlaceComponent({MakeParameter(u"", u"face", u"_sans", ValueInfo::kValueTypeFontName)});
    Show(s);
    auto* popup = ControlOf<UI_Popup_Kesto>(0);
    ASSERT_NE(popup, nullptr);
    // The fixed width makes the presses at x = 10 land in the text part, well away from the arrow
    // at the right edge that would open the menu.
    popup->SetFrame({5, 0, 120, 16});
    using nubraui::ui::KeyboardEvent;
    using nubraui::ui::MouseEvent;
    // Eight backspaces are more than the longest text to clear, "_sans" with five characters, so
    // the surplus ones meet an empty text and must do no harm. The new text is then sent one
    // character at a time.
    auto type = [&](const std::u16string& text) {
        for (int i = 0; i < 8; ++i)
            popup->UI_DoKeyboardEvent(popup, KeyboardEvent(KeyboardEvent::kPress, 0, nubraui::ui::kKeyBackspace, false));
        for (char16_t c : text)
            popup->UI_DoKeyboardEvent(popup, KeyboardEvent(KeyboardEvent::kPress, c, 0, true));
    };
    const size_t steps = Steps().size();
    ASSERT_TRUE(popup->UI_DoMouseEvent(popup, MouseEvent(MouseEvent::kPress, 1, 1, {10, 8}, 0)));
    EXPECT_TRUE(popup->IsTyping());
    type(u"Mono");
    EXPECT_EQ(Value(s, 0), CString(u"_sans")) << "typing alone stores nothing";
    popup->UI_DoKeyboardEvent(popup, KeyboardEvent(KeyboardEvent::kPress, 0, nubraui::ui::kKeyEscape, false));
    EXPECT_FALSE(popup->IsTyping());
    EXPECT_EQ(popup->GetValueString(), u"_sans");
    // After Escape the step count is still the one from before the first press. The two later
    // entries raise it by one each, to steps + 1 after Return and steps + 2 after the focus has
    // left.
    EXPECT_EQ(Steps().size(), steps);
    popup->UI_DoMouseEvent(popup, MouseEvent(MouseEvent::kPress, 1, 1, {10, 8}, 0));
    type(u"Mono");
    popup->UI_DoKeyboardEvent(popup, KeyboardEvent(KeyboardEvent::kPress, u'\r', nubraui::ui::kKeyReturn, false));
    EXPECT_EQ(Value(s, 0), CString(u"Mono"));
    EXPECT_EQ(Steps().size(), steps + 1);
    popup->UI_DoMouseEvent(popup, MouseEvent(MouseEvent::kPress, 1, 1, {10, 8}, 0));
    type(u"Serif");
    popup->UI_FocusChanged(false);
    EXPECT_FALSE(popup->IsTyping());
    EXPECT_EQ(Value(s, 0), CString(u"Serif"));
    EXPECT_EQ(Steps().size(), steps + 2);
}

// A parameter without a row still takes its place in the list of row ids, marked with -1. This
// keeps the ids lined up with the parameters, so four parameters give four ids but two rows. The
// two web service parameters together cause one trace line, not one each.
TEST_F(CompPiSectionFixture, WebServiceParametersGetNoRowAndTheWarningOncePerRebuild)
{
    Build();
    std::vector<std::u16string> lines;
    PIComponentParametersController::SetTraceFunction([&](const std::u16string& line) { lines.push_back(line); });
    CPicSymbol* s = PlaceComponent({MakeParameter(u"", u"a", u"1"),
                                    MakeParameter(u"", u"url", u"", ValueInfo::kValueTypeWebServiceURL),
                                    MakeParameter(u"", u"op", u"", ValueInfo::kValueTypeWebServiceOperation),
                                    MakeParameter(u"", u"b", u"2")});
    Show(s);
    ASSERT_EQ(controller->GetRowIds().size(), 4u);
    EXPECT_EQ(controller->GetRowIds()[1], -1);
    EXPECT_EQ(controller->GetRowIds()[2], -1);
    EXPECT_EQ(section->GetRows().size(), 2u);
    EXPECT_EQ(lines.size(), 1u);
    // The fourth parameter is the second visible row. Writing through its id has to reach
    // parameter 3, and the check of parameter 0 shows that the hidden ones in between did not
    // shift the target.
    EXPECT_TRUE(controller->SetPropertyValue(controller->GetRowIds()[3], CString(u"z")));
    EXPECT_EQ(Value(s, 3), CString(u"z"));
    EXPECT_EQ(Value(s, 0), CString(u"1"));
    // The same instance again rebuilds nothing (and warns no more).
    auto* firstRow = section->GetRows().front().get();
    Show(s);
    EXPECT_EQ(section->GetRows().front().get(), firstRow);
    EXPECT_EQ(lines.size(), 1u);
    // The argument forces a rebuild although the instance is the same, where the Show above left
    // the first row's object in place.
    controller->RefreshTree(true);
    EXPECT_EQ(lines.size(), 2u) << "once per rebuild";
}

// The checks build on each other. The extra row is removed by a forced refresh before the ids are
// used, and the rename is followed by another refresh before the text field is looked up, because
// a rebuild can replace rows and controls.
TEST_F(CompPiSectionFixture, RowsRenamingRefreshAndHeight)
{
    Build();
    CPicSymbol* s = PlaceComponent({MakeParameter(u"", u"label", u"Speed"), MakeParameter(u"", u"b", u"2")});
    Show(s);
    // A row under an id beyond the rows lands at the top level.
    const size_t top = section->GetTree()->GetTopLevelRows().size();
    section->AddProperty(99, CString(u"extra"), kUIValueString, kUIUnitsNone, CString(), true, CString(), 0, nullptr);
    EXPECT_EQ(section->GetTree()->GetTopLevelRows().size(), top + 1);
    controller->RefreshTree(true);
    // Renaming to the same name makes no step; another name is one.
    auto* row = section->GetTreeRow(controller->GetRowIds()[0]);
    const size_t steps = Steps().size();
    section->RenameRow(row, u"label");
    EXPECT_EQ(Steps().size(), steps);
    section->RenameRow(row, u"caption");
    EXPECT_EQ(Steps().size(), steps + 1);
    EXPECT_EQ(s->GetPropertyInstance().m_instanceProps[0].m_name, CString(u"caption"));
    // A text field that shows the stored text is left alone.
    controller->RefreshTree(true);
    auto* field = ControlOf<UI_TextEdit_Kesto>(0);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetText(), u"Speed");
    // The selection serves as a marker. Setting the text again would disturb it, and a user would
    // lose the place in the field at every refresh, so a start still at 1 shows that the equal
    // text was skipped.
    field->SetSelection(1, 3);
    section->UpdateAllPropertyRows();
    EXPECT_EQ(field->GetSelectionStart(), 1) << "an equal text is not set again";
    // Remove, Up and Down follow the selection.
    section->ShowHideItems(false);
    SelectRowOf(-1);
    section->EnableButtons();
    EXPECT_FALSE(section->removeButton->IsEnabled());
    EXPECT_FALSE(section->moveUpButton->IsEnabled());
    EXPECT_FALSE(section->moveDownButton->IsEnabled());
    SelectRowOf(0);
    section->EnableButtons();
    EXPECT_TRUE(section->removeButton->IsEnabled());
    // The height is the button strip's own height, a fixed 22 and 20 for each row: with two
    // parameters, the strip plus 62. The locked component in a later test gives the same sum
    // without the strip.
    EXPECT_EQ(section->GetDynamicHeight(), static_cast<int>(section->buttonSubview->GetFrame().height) + 22 + 2 * 20);
}

// The section offers itself for a compiled clip or a component instance
// only when the inspector's selection is that one object.
TEST_F(CompPiSectionFixture, OfferedOnlyForOneSelectedObjectWithParameters)
{
    Build();
    CPicSymbol* first = PlaceComponent({MakeParameter(u"", u"a", u"1")});
    CPicSymbol* second = PlaceComponent({MakeParameter(u"", u"a", u"2")});
    // The model has a component with a parameter at this point, so the refusal on the next line
    // comes from the missing inspector alone.
    Select(first);
    EXPECT_FALSE(section->SectionSupportsSelectionType(kSelectionTypeComponent)) << "no inspector to ask";
    PropertyInspector inspector(&manager);
    section->SetInspector(&inspector);
    struct Case {
        const char* what;
        std::vector<CPicObj*> selection;
        bool offered;
    };
    const Case cases[] = {
        {"one instance", {first}, true},
        {"nothing selected", {}, false},
        {"two instances", {first, second}, false},
    };
    for (const Case& c : cases) {
        // The selection is set on the manager, where the inspector finds it. The model keeps the
        // first instance throughout, which shows that the answer depends on the inspector's
        // selection and not on the model's values.
        manager.GetSelection().objects = c.selection;
        EXPECT_EQ(section->SectionSupportsSelectionType(kSelectionTypeComponent), c.offered) << c.what;
        EXPECT_EQ(section->SectionSupportsSelectionType(kSelectionTypeCompiledClip), c.offered) << c.what;
        EXPECT_FALSE(section->SectionSupportsSelectionType(kSelectionTypeMovieClip)) << c.what;
    }
    // The inspector is a local and is destroyed at the end of this test, before the section.
    // Taking it away here keeps the section from holding a pointer to it.
    section->SetInspector(nullptr);
}

// A change handler given a control of another type raises; a control of
// its own type that sits in no parameter row changes nothing.
TEST_F(CompPiSectionFixture, HandlersRaiseForAControlOfAnotherTypeAndIgnoreOnesOutsideTheRows)
{
    Build();
    CPicSymbol* s = PlaceComponent({MakeParameter(u"", u"a", u"1")});
    Show(s);
    using nubraui::controls::UI_View;
    using Handler = std::function<void(UI_View*)>;
    const std::pair<const char*, Handler> handlers[] = {
        {"check box", [&](UI_View* c) { section->ValueCheckboxChanged(c); }},
        {"number", [&](UI_View* c) { section->ValueNumberEditChanged(c); }},
        {"text", [&](UI_View* c) { section->ValueTextEditChanged(c); }},
        {"popup", [&](UI_View* c) { section->ValuePopupChanged(c, 2); }},
        {"combo", [&](UI_View* c) { section->ValuePopupComboChanged(c, 2); }},
        {"colour", [&](UI_View* c) { section->ColorControlChanged(c); }},
        {"value button", [&](UI_View* c) { section->ComponentValueInfoButtonChanged(c); }},
    };
    // The entries are in the order of the handlers above and are paired with them by index. The
    // popup and the combo handler both take a UI_Popup_Kesto, which is why it appears twice. A new
    // handler needs its control at the same position.
    const std::shared_ptr<UI_View> own[] = {
        std::make_shared<UI_Checkbox_Kesto>(),         std::make_shared<UI_NumberEdit_Kesto>(),
        std::make_shared<UI_TextEdit_Kesto>(),         std::make_shared<UI_Popup_Kesto>(),
        std::make_shared<UI_Popup_Kesto>(),            std::make_shared<KestoColorSwatchButton>(0),
        std::make_shared<KestoTextPictureButton>("editClass"),
    };
    auto text = std::make_shared<nubraui::controls::UI_StaticText>();
    const size_t steps = Steps().size();
    for (size_t i = 0; i < std::size(handlers); ++i) {
        SCOPED_TRACE(handlers[i].first);
        try {
            // The static text is the wrong type for all seven handlers. If a handler returns
            // normally, the line after it records the failure; if it raises, the message is
            // compared. The handler's own type of control follows outside the try block.
            handlers[i].second(text.get());
            ADD_FAILURE() << "a static text was taken";
        } catch (const revozodod::Exception& e) {
            EXPECT_STREQ(e.what(), "Invalid type conversion.");
        }
        EXPECT_NO_THROW(handlers[i].second(own[i].get()));
    }
    // These last checks cover all the calls together: neither a refused control nor one outside
    // the rows may write to the instance that is shown.
    EXPECT_EQ(Steps().size(), steps);
    EXPECT_EQ(Value(s, 0), CString(u"1"));
}

// A single click on a row's name starts renaming it, also when the row was
// not selected before; not when the parameters are locked.
TEST_F(CompPiSectionFixture, ASingleClickOnARowStartsRenamingIt)
{
    Build();
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "open");
        Show(PlaceComponent({MakeParameter(u"", u"a", u"1"), MakeParameter(u"", u"b", u"2")}, locked));
        auto* tree = section->GetTree();
        // The cell's rectangle is read below, so the tree has to be laid out first. The selection
        // is cleared afterwards, because the click must start the renaming on a row that was not
        // selected before.
        tree->ForceLayoutTree(nullptr);
        tree->DeselectAllRows(false);
        auto* row = section->GetTreeRow(controller->GetRowIds()[1]);
        const auto cell = row->GetCellRect(0);
        using nubraui::ui::MouseEvent;
        // The point is 4 units inside the name cell and halfway down it. Press and release at the
        // same place make a click, not a drag.
        tree->UI_DoMouseEvent(tree, MouseEvent(MouseEvent::kPress, 1, 1, {cell.x + 4, cell.y + cell.height / 2}, 0));
        tree->UI_DoMouseEvent(tree, MouseEvent(MouseEvent::kRelease, 1, 1, {cell.x + 4, cell.y + cell.height / 2}, 0));
        EXPECT_EQ(tree->GetEditRow(), locked ? nullptr : row);
        // The editor is closed before the next pass, which shows another instance. Otherwise the
        // open pass would leave its editor behind and the locked pass could not expect a null edit
        // row.
        tree->EndEditCellOfRow();
    }
}

// A press on a row's value control, through the tree, is the control's:
// the text typed after it goes into the field, the check box ticks and the
// value button opens its editor, and none of them starts renaming the row.
TEST_F(CompPiSectionFixture, APressOnAValueControlChangesTheValueAndRenamesNothing)
{
    kestopro::App app;
    app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(kestopro::ResourceManager::FindResourceFolder()));
    Build();
    NameValueInfo stops = MakeParameter(u"", u"stops", u"", ValueInfo::kValueTypeArray);
    stops.m_value.AddValue(u"a", ValueInfo::kValueTypeString);
    CPicSymbol* s = PlaceComponent(
        {MakeParameter(u"", u"label", u"Speed"), MakeParameter(u"", u"on", u"false", ValueInfo::kValueTypeBoolean), stops});
    Show(s);
    auto* tree = section->GetTree();
    using nubraui::controls::UI_View;
    using nubraui::ui::KeyboardEvent;
    using nubraui::ui::MouseEvent;
    // The click helper uses the controls without a null test, so all three are checked here first.
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(ControlOf<UI_View>(i), nullptr);
    tree->ForceLayoutTree(nullptr);
    // A press and its release at the middle of a parameter's control, in
    // the tree's coordinates.
    auto click = [&](int parameter) {
        auto* row = section->GetTreeRow(controller->GetRowIds()[static_cast<size_t>(parameter)]);
        UI_View* control = section->GetValueControl(row);
        // Column 1 is the value column. The control's frame is relative to its cell, so the two
        // origins are added and then half the control's size. With a cell at x = 100 and a control
        // at 5 that is 60 wide, the press lands at 100 + 5 + 30 = 135.
        const auto cell = row->GetCellRect(1);
        const auto frame = control->GetFrame();
        const nubraui::ui::PointF at{cell.x + frame.x + frame.width / 2, cell.y + frame.y + frame.height / 2};
        tree->UI_DoMouseEvent(tree, MouseEvent(MouseEvent::kPress, 1, 1, at, 0));
        tree->UI_DoMouseEvent(tree, MouseEvent(MouseEvent::kRelease, 1, 1, at, 0));
    };
    auto names = [&] {
        std::vector<std::string> list;
        for (const NameValueInfo& p : s->GetPropertyInstance().m_instanceProps.m_params)
            list.push_back(p.m_name.ToUtf8());
        return list;
    };
    const std::vector<std::string> before = names();

    // The text field: the keys typed go to the field, Return stores them.
    click(0);
    EXPECT_EQ(tree->GetEditRow(), nullptr) << "the text field's press renames nothing";
    // The keys are sent to whatever has the keyboard focus and not straight to the field. The
    // press has to have moved the focus there by itself for the typing to arrive.
    auto* focus = nubraui::ui::UI_SubView::UI_GetKeyboardFocus();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus, ControlOf<UI_TextEdit_Kesto>(0)) << "the field has the keys";
    for (char16_t c : std::u16string(u"Q"))
        focus->UI_DoKeyboardEvent(focus, KeyboardEvent(KeyboardEvent::kPress, c, 0, true));
    focus->UI_DoKeyboardEvent(focus, KeyboardEvent(KeyboardEvent::kPress, u'\r', nubraui::ui::kKeyReturn, false));
    tree->EndEditCellOfRow();
    // Just the presence of the typed character is checked, since its place in "Speed" depends on
    // where the press put the caret.
    EXPECT_NE(Value(s, 0).ToUtf8().find('Q'), std::string::npos) << Value(s, 0).ToUtf8();
    EXPECT_EQ(names(), before);

    // The check box ticks.
    click(1);
    EXPECT_EQ(tree->GetEditRow(), nullptr) << "the check box's press renames nothing";
    EXPECT_EQ(Value(s, 1), CString(u"true"));

    // The value button opens the list editor (cancelled here).
    int opened = 0;
    // The driver has to be set before the click, because the click opens the dialog and does not
    // return until it is closed. The counter shows that one click opens one dialog.
    auto previous = nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& window) {
        ++opened;
        window.RequestCancel();
    });
    click(2);
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(previous);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(tree->GetEditRow(), nullptr) << "the value button's press renames nothing";
    tree->EndEditCellOfRow();
    EXPECT_EQ(names(), before);
}

// F2 on a locked component's selected name cell opens no editor, and a
// name handed to the section for such a row is refused; an open
// component's F2 edits the name.
TEST_F(CompPiSectionFixture, F2RenamesOnlyTheParametersOfAnOpenComponent)
{
    Build();
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "open");
        CPicSymbol* s = PlaceComponent({MakeParameter(u"", u"a", u"1"), MakeParameter(u"", u"b", u"2")}, locked);
        Show(s);
        auto* tree = section->GetTree();
        tree->ForceLayoutTree(nullptr);
        auto* row = section->GetTreeRow(controller->GetRowIds()[1]);
        tree->DeselectAllRows(false);
        // A click on the name cell selects it (and edits an open name).
        const auto cell = row->GetCellRect(0);
        using nubraui::ui::MouseEvent;
        // The click does different things in the two passes: it opens the name editor for an open
        // component and just selects the cell for a locked one. Closing the editor afterwards
        // brings both to the same state, the name cell selected and nothing being edited, before
        // F2 is sent.
        tree->UI_DoMouseEvent(tree, MouseEvent(MouseEvent::kPress, 1, 1, {cell.x + 4, cell.y + cell.height / 2}, 0));
        tree->UI_DoMouseEvent(tree, MouseEvent(MouseEvent::kRelease, 1, 1, {cell.x + 4, cell.y + cell.height / 2}, 0));
        tree->EndEditCellOfRow();
        ASSERT_EQ(tree->GetSelectedCellOfSelectedRow(), 0);
        using nubraui::ui::KeyboardEvent;
        tree->UI_DoKeyboardEvent(
            tree, KeyboardEvent(KeyboardEvent::kPress, 0, nubraui::controls::UI_MultiColumnTree_Kesto::kKeyF2, false));
        EXPECT_EQ(tree->GetEditRow(), locked ? nullptr : row);
        tree->EndEditCellOfRow();
        const size_t steps = Steps().size();
        // RenameRow is called directly, without an editor, so the lock has to be checked inside it
        // as well. In the locked pass the name stays "b" and no step is made; in the open pass
        // there is exactly one step.
        section->RenameRow(row, u"renamed");
        EXPECT_EQ(s->GetPropertyInstance().m_instanceProps[1].m_name, CString(locked ? u"b" : u"renamed"));
        EXPECT_EQ(Steps().size(), steps + (locked ? 0 : 1));
    }
}

// Locking hides the whole button strip, so the tree moves up to 0 and the strip's height drops out
// of the sum. For three parameters the height is 22 + 3 * 20 = 82.
TEST_F(CompPiSectionFixture, LockedParametersShowNoButtonsAndDoNotRename)
{
    Build();
    CPicSymbol* s = PlaceComponent({MakeParameter(u"", u"a", u"1"), MakeParameter(u"", u"b", u"2"),
                                    MakeParameter(u"", u"c", u"3")},
                                   true);
    Show(s);
    EXPECT_FALSE(section->buttonSubview->IsVisible());
    EXPECT_EQ(section->treeSubview->GetFrame().y, 0);
    EXPECT_EQ(section->GetDynamicHeight(), 22 + 3 * 20);
    // The click handler is called directly and has to refuse the renaming by itself, as no mouse
    // event is involved here.
    section->OnRowClicked(section->GetTreeRow(controller->GetRowIds()[0]));
    EXPECT_EQ(section->GetTree()->GetEditRow(), nullptr);
    // Without parameters the height is left as it is.
    CPicSymbol* empty = PlaceComponent({}, false);
    // An empty component that is not locked gives -1, which is no height at all but the sign that
    // the present one is to be kept. A caller has to test for it before using the number.
    Show(empty);
    EXPECT_EQ(section->GetDynamicHeight(), -1);
}

TEST_F(CompPiSectionFixture, EachParameterTypeGetsItsControl)
{
    Build();
    using nubraui::controls::UI_View;
    struct Case {
        const char* what;
        ValueInfo::ValueType type;
        std::function<bool(UI_View*)> expected;
    };
    // The argument is a null pointer that carries nothing but a type. The lambda takes that type
    // from it and returns a test by dynamic_cast. A null control fails such a test, so a missing
    // control cannot pass for the expected one.
    auto is = [](auto* sample) {
        using T = std::remove_pointer_t<decltype(sample)>;
        return std::function<bool(UI_View*)>([](UI_View* v) { return dynamic_cast<T*>(v) != nullptr; });
    };
    const Case cases[] = {
        {"string", ValueInfo::kValueTypeString, is(static_cast<UI_TextEdit_Kesto*>(nullptr))},
        {"number", ValueInfo::kValueTypeNumber, is(static_cast<UI_NumberEdit_Kesto*>(nullptr))},
        {"boolean", ValueInfo::kValueTypeBoolean, is(static_cast<UI_Checkbox_Kesto*>(nullptr))},
        {"colour", ValueInfo::kValueTypeColor, is(static_cast<KestoColorSwatchButton*>(nullptr))},
        {"list", ValueInfo::kValueTypeList,
         [](UI_View* v) {
             // A list and a font name both get a popup, so the class alone does not tell them
             // apart. The popup type does: 0 for the list and 1 for the font name, whose text can
             // also be typed.
             auto* p = dynamic_cast<nubraui::controls::UI_Popup*>(v);
             return p && p->GetPopupType() == 0;
         }},
        {"font name", ValueInfo::kValueTypeFontName,
         [](UI_View* v) {
             auto* p = dynamic_cast<nubraui::controls::UI_Popup*>(v);
             return p && p->GetPopupType() == 1;
         }},
        {"collection", ValueInfo::kValueTypeCollection, is(static_cast<KestoTextPictureButton*>(nullptr))},
        {"cue points (read-only text)", ValueInfo::kValueTypeVideoCuePoints,
         [](UI_View* v) {
             // Both conditions are needed. The control must show text, and it must not be one of
             // the interactive controls, which would allow the cue points to be edited.
             return dynamic_cast<nubraui::controls::UI_StaticText*>(v) &&
                    !dynamic_cast<nubraui::controls::UI_InteractiveControlView*>(v);
         }},
        {"class (no control)", ValueInfo::kValueTypeClass, [](UI_View* v) { return v == nullptr; }},
    };
    std::vector<NameValueInfo> values;
    for (const Case& c : cases) {
        // The parameters are built by hand with nothing but a name and a type, so each control
        // also has to cope with a value that was never set.
        NameValueInfo parameter;
        parameter.m_name = CString::FromUtf8(c.what);
        parameter.m_value.SetType(c.type);
        values.push_back(parameter);
    }
    Show(PlaceComponent(values));
    // The class parameter has no control, yet it takes up an entry in the ids like the others. The
    // index i below therefore fits both the cases and the controls.
    ASSERT_EQ(controller->GetRowIds().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_TRUE(cases[i].expected(ControlOf<UI_View>(static_cast<int>(i))));
    }
}

// Controls made while the panel was wider follow the value column when it
// narrows: each ends inside the column (a button's picture stays in view);
// the check box keeps its own size.
TEST_F(CompPiSectionFixture, ValueControlsFollowTheValueColumnWhenThePanelNarrows)
{
    Build();
    const ValueInfo::ValueType types[] = {ValueInfo::kValueTypeNumber, ValueInfo::kValueTypeString,
                                          ValueInfo::kValueTypeList, ValueInfo::kValueTypeCollection,
                                          ValueInfo::kValueTypeVideoCuePoints, ValueInfo::kValueTypeBoolean};
    std::vector<NameValueInfo> values;
    for (ValueInfo::ValueType type : types) {
        NameValueInfo parameter;
        parameter.m_name = CString::FromUtf8("p" + std::to_string(values.size()));
        parameter.m_value.SetType(type);
        values.push_back(parameter);
    }
    // The frame is set first and then announced with UI_SizeChanged, and both come before Show.
    // The controls are thus made for the wide column, which is the situation the test needs.
    section->SetFrame({0, 0, 600, 200});
    section->UI_SizeChanged();
    Show(PlaceComponent(values));
    std::vector<nubraui::controls::UI_View*> controls;
    // The pointers are kept across the change of width and used afterwards. The narrowing
    // therefore has to move and resize the existing controls; replacing them would leave these
    // pointers invalid.
    for (size_t i = 0; i < std::size(types); ++i)
        controls.push_back(ControlOf<nubraui::controls::UI_View>(static_cast<int>(i)));
    const float wide = section->GetTree()->GetColumnWidth(1);
    section->SetFrame({0, 0, 300, 200});
    section->UI_SizeChanged();
    const float narrow = section->GetTree()->GetColumnWidth(1);
    // If the value column had not become narrower, controls that stay as they are could pass the
    // comparisons below.
    ASSERT_LT(narrow, wide);
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(controls[i]);
        const auto frame = controls[i]->GetFrame();
        if (types[i] == ValueInfo::kValueTypeBoolean) {
            EXPECT_FLOAT_EQ(frame.width, 14);
            continue;
        }
        // Each control other than the check box ends 5 units before the column's right edge.
        // Inside a button the picture in turn ends 4 units before the button's edge, and the text
        // takes the width up to the picture.
        EXPECT_FLOAT_EQ(frame.x + frame.width, narrow - 5);
        if (auto* button = dynamic_cast<KestoTextPictureButton*>(controls[i])) {
            const auto picture = button->GetImageChild()->GetFrame();
            EXPECT_FLOAT_EQ(picture.x + picture.width, frame.width - 4);
            EXPECT_FLOAT_EQ(button->GetTextChild()->GetFrame().width, picture.x) << "the text ends where the picture starts";
        }
    }
}

// The last run of digits is counted up and the text around it is kept, so x99] becomes x100] with
// its bracket. Leading zeros are lost, as item007 gives item8. A name without digits, or an empty
// one, gives an empty result, on which the plus button falls back to varName. The name ending in
// 2147483647 goes one past the largest signed 32-bit number and must not wrap round.
TEST(TryAddOne, CountsTheLastDigitsUpAsText)
{
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"a1", u"a2"},           {u"a9", u"a10"},        {u"x99]", u"x100]"},
        {u"b", u""},              {u"", u""},             {u"item007", u"item8"},
        {u"a2147483647", u"a2147483648"}, {u"]", u""},    {u"99", u"100"},
    };
    for (const auto& [name, next] : cases)
        EXPECT_EQ(TryAddOne(name), std::u16string(next)) << CString(name).ToUtf8();
}

} // namespace
