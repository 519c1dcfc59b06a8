// The symbol instance model and its header and options sections without a
// window: what the model reads from the selected instances and which values
// it finds mixed, kind changes that replace instances (with the script-loss
// warning), one undo step per change, and what the controls show.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AppFramework/SketchDoc.h"
#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AppFramework/SketchDocPlayers.h"
#include "AppFramework/SketchDocVersions.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "Utility/MasterHandlers.h"
#include "Library/panel/DialogLibraryItemTree.h"
#include "Dialogs/tests/SwapDialogRows.h"
#include "nubraui/controls/Controls.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "TarvelPanels/PIPositionSection.h"
#include "TarvelPanels/TarvelPISymbol.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "nubraui/ui/ContextMenuPresenter.h"
#include "orrin/Menus.h"

namespace {

using namespace tarvel;

// Gives the model a view without a window. The frame selection is a plain member and the screen
// rectangle is a constant, so neither needs a real stage.
class SymPiView : public CSketchView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList frames;
};

// One undo step as the tests compare it. The new value is in second for most steps and in number
// for a first-frame change, and the other one keeps its default.
struct SymPiStep {
    int editType;
    CString first;
    CString second;
    int number = 0;
};

// A document with two symbols, a view, a selection and the model under test, joined by hand.
// Instance kinds are numbers throughout: 0 is a graphic, 1 a button and 2 a movie clip.
struct SymPiFixture : ::testing::Test {
    SymPiFixture()
    {
        d.doc.SetCurrentPage(&d.scene);
        view.SetPage(&d.scene);
        model.SetManager(&manager);
        manager.GetSelection().view = &view;
        manager.GetSelection().document = &d.doc;
        // Red has ten frames and Blue has four. The first-frame tests rely on the ten as their
        // upper limit.
        red = d.AddSymbol(1, {10});
        red->SetLabel(u"Red");
        blue = d.AddSymbol(2, {4});
        blue->SetLabel(u"Blue");
        // The warning is replaced by a counter and a preset answer. The hook is shared by all
        // models and captures this fixture, so the destructor has to clear it.
        PISymbolModel::SetConversionWarningFunction([this] {
            ++warnings;
            return warningAnswer;
        });
        // With withActions left null no instance counts as having scripts, so a test that wants
        // the warning has to name one.
        PISymbolModel::SetHasActionsFunction([this](CPicObj* o) { return o == withActions; });
    }
    ~SymPiFixture() override
    {
        PISymbolModel::SetConversionWarningFunction({});
        PISymbolModel::SetHasActionsFunction({});
    }

    // Puts an instance on the scene's keyframe above those already there and gives it a kind and a
    // name. Without a page it is an instance of Red.
    CPicSymbol* Place(int kind, const char16_t* name = u"", CDocumentPage* page = nullptr)
    {
        CPicSymbol* s = d.Place(page ? page : red);
        s->SetBehavior(kind);
        s->SetInstanceName(CString(name));
        return s;
    }
    // Keeps the two records of a selection in step, the flag on each object and the manager's
    // list, and has the model read them last. Calling it again replaces the previous selection.
    void Select(const std::vector<CPicSymbol*>& instances)
    {
        for (CPicObj* o = d.key->GetFirstChild(); o; o = o->GetNext())
            o->SetSelected(false);
        manager.GetSelection().objects.clear();
        for (CPicSymbol* s : instances) {
            s->SetSelected(true);
            manager.GetSelection().objects.push_back(s);
        }
        model.SetTargetInfo();
    }
    // The instances of the scene's keyframe, in stacking order.
    std::vector<CPicSymbol*> Instances() const
    {
        std::vector<CPicSymbol*> list;
        for (CPicObj* o = d.key->GetFirstChild(); o; o = o->GetNext())
            if (o->IsPicSymbol())
                list.push_back(o->GetCPicSymbolPtr());
        return list;
    }
    // The visible undo steps, newest first.
    std::vector<SymPiStep> Steps() const
    {
        // Follows the undo chain from the current step to older ones and leaves out those flagged
        // as phantom, which are not visible to the user. A type without registered information is
        // still counted.
        std::vector<SymPiStep> steps;
        for (CUndoTransaction* u = d.doc.GetCurrentUndo(); u; u = u->m_older) {
            const int type = u->m_descriptor.GetEditType();
            const EditTypeInfo* info = FindEditTypeInfo(type);
            if (info && (info->typeFlags & kEditFlagPhantom))
                continue;
            SymPiStep step{type, CString(), CString()};
            // The arguments are read through typed pointers, and the second one of a first-frame
            // step is an integer, not a string. The branch must match how the step was written.
            if (type == PISymbolModel::kEditSetFirstFrame)
                u->m_descriptor.GetArguments(2, &step.first, &step.number);
            else
                u->m_descriptor.GetArguments(2, &step.first, &step.second);
            steps.push_back(step);
        }
        return steps;
    }

    // Declared first, so it is built before the view, manager and model that refer to it and
    // destroyed after them.
    symboltest::SymbolDocument d;
    SymPiView view;
    PIManager manager{nullptr};
    PISymbolModel model;
    CDocumentPage* red;
    CDocumentPage* blue;
    int warnings = 0;
    bool warningAnswer = true;
    CPicObj* withActions = nullptr;
};

// ---------------------------------------------------------------------------
// Reading the selection

TEST_F(SymPiFixture, TheModelReadsKindNameAndTheMixedStatesOfTheSelection)
{
    struct Case {
        const char* what;
        // Kinds, names and loops run in parallel, with one entry per instance.
        std::vector<int> kinds;
        std::vector<const char16_t*> names;
        std::vector<int> loops;
        // Puts the second instance on Blue, which is the one thing that may turn the symbol name
        // mixed.
        bool otherSymbol;
        // The kind alone does not tell a mixed selection apart: graphic with button reads 0, just
        // like a single graphic. The mixed flag has to be looked at as well.
        int behavior;
        bool nameMixed, trackingMixed, behaviorMixed, loopMixed, frameMixed, symbolMixed;
    } cases[] = {
        {"one graphic", {0}, {u""}, {0}, false, 0, false, false, false, false, false, false},
        {"movie clips a and b", {2, 2}, {u"a", u"b"}, {0, 0}, false, 2, true, false, false, false, false, false},
        {"graphic and button, one symbol", {0, 1}, {u"", u"b"}, {0, 0}, false, 0, true, true, true, true, true,
         false},
        {"graphic and button, two symbols", {0, 1}, {u"", u"b"}, {0, 0}, true, 0, true, true, true, true, true,
         true},
        {"loop, play once, loop", {0, 0, 0}, {u"", u"", u""}, {0, 1, 0}, false, 0, false, false, false, true,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Instances() returns a separate list, so taking objects off the keyframe does not disturb
        // the loop.
        for (CPicSymbol* s : Instances())
            s->Orphan();
        std::vector<CPicSymbol*> placed;
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            placed.push_back(Place(c.kinds[i], c.names[i], c.otherSymbol && i == 1 ? blue : red));
            placed.back()->SetSymMode(c.loops[i]);
        }
        // In the row with loop modes 0, 1 and 0 the first and last agree, so the mixed state is
        // found only if the middle instance is compared too.
        Select(placed);
        EXPECT_EQ(model.behavior, c.behavior);
        EXPECT_EQ(model.instanceNameMixed, c.nameMixed);
        EXPECT_EQ(model.trackingMixed, c.trackingMixed);
        EXPECT_EQ(model.behaviorMixed, c.behaviorMixed);
        EXPECT_EQ(model.loopMixed, c.loopMixed);
        EXPECT_EQ(model.firstFrameMixed, c.frameMixed);
        EXPECT_EQ(model.symbolNameMixed, c.symbolMixed);
        if (placed.size() == 1) {
            EXPECT_TRUE(model.GetInstanceName().IsEmpty());
        }
        for (CPicSymbol* s : placed)
            s->Orphan();
    }
}

// Selection entries are plain pointers and can outlast an object's time on the stage. The model
// has to check this whenever it is used, not just when the selection is set.
TEST_F(SymPiFixture, AnObjectThatLeftTheStageIsNoLongerReadOrWritten)
{
    CPicSymbol* clip = Place(2, u"kept");
    Select({clip});
    EXPECT_EQ(model.GetInstanceObject(), clip);
    // A step took the instance off the stage; the selection still names it.
    clip->Orphan();
    EXPECT_EQ(model.GetInstanceObject(), nullptr);
    // Tries the ways of writing in turn: the name setter, the name change handler and a kind
    // change through the settings. The instance must keep both its name and its kind.
    model.SetInstanceName(CString(u"x"));
    model.OnInstanceNameChange(CString(u"other"));
    model.changedProperty = PISymbolModel::kPropSymbolType;
    model.behavior = 0;
    model.ApplySettings(false);
    EXPECT_EQ(clip->GetInstanceName().Str(), u"kept");
    EXPECT_EQ(clip->GetBehavior(), 2);
    // The list still names the object taken off the stage, so it is emptied before the fixture is
    // torn down.
    manager.GetSelection().objects.clear();
}

// ---------------------------------------------------------------------------
// Kind changes

TEST_F(SymPiFixture, AButtonWithScriptsBecomesAGraphicOnlyAfterTheWarning)
{
    CPicSymbol* button = Place(1, u"go");
    withActions = button;
    Select({button});
    warningAnswer = false;
    // The arguments are popup rows, old and new, and not kinds. The rows are Movie Clip, Button
    // and Graphic, so 1 to 2 means button to graphic, and false reports that nothing was changed.
    EXPECT_FALSE(model.OnBehaviorChanged(1, 2));
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(Instances(), std::vector<CPicSymbol*>{button});
    EXPECT_TRUE(Steps().empty());

    warningAnswer = true;
    // Gives the button a play mode other than the default, to show that the new graphic starts at
    // 0 and does not take it over.
    button->SetSymMode(1);
    EXPECT_TRUE(model.OnBehaviorChanged(1, 2));
    EXPECT_EQ(warnings, 2);
    const std::vector<CPicSymbol*> now = Instances();
    ASSERT_EQ(now.size(), 1u);
    CPicSymbol* graphic = now.front();
    // A kind change puts a new object in place of the old one, so pointers held from before no
    // longer name what is on the stage.
    EXPECT_NE(graphic, button);
    EXPECT_EQ(graphic->GetBehavior(), 0);
    EXPECT_EQ(graphic->GetSymMode(), 0);
    EXPECT_EQ(graphic->GetFrameOffset(), 0);
    EXPECT_EQ(graphic->GetLibraryPage(), red);
    EXPECT_TRUE(graphic->IsSelected());
    const std::vector<SymPiStep> steps = Steps();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].editType, 58);
    EXPECT_EQ(steps[0].first.Str(), u"symbolType");
    EXPECT_EQ(steps[0].second.Str(), u"graphic");

    // Undo brings back the original object itself, which the pointer comparison shows, together
    // with its kind and name.
    d.doc.Undo();
    EXPECT_EQ(Instances(), std::vector<CPicSymbol*>{button});
    EXPECT_EQ(button->GetBehavior(), 1);
    EXPECT_EQ(button->GetInstanceName().Str(), u"go");
}

// A movie clip that a 3D motion tween moves becomes a graphic: the motion
// loses its 3D (a graphic cannot be placed in 3D), the user is told once,
// and one undo brings back the movie clip and its 3D motion.
TEST_F(SymPiFixture, AKindChangeInsideAMotionTweenDropsWhatTheNewKindCannotTakeOnce)
{
    // Collects the alert texts and answers 1 without showing anything. It is separate from the
    // conversion warning, which is not involved here because the movie clip has no scripts.
    struct Alerts : kestoprocore::alerts::AlertHandler {
        int ShowAlert(const std::u16string& text, const std::u16string&, unsigned) override
        {
            shown.push_back(text);
            return 1;
        }
        std::vector<std::u16string> shown;
    } alerts;
    kestoprocore::alerts::AlertHandler* previous = kestoprocore::alerts::InstallMasterAlertHandler(&alerts);
    RecordingStagePlayer player;
    VersionsOf(d.doc).SetASVersionCache(3);
    PlayersOf(d.doc).SetStagePlayer(&player);
    Place(2, u"mover");
    // The tween made next needs a span of frames to run over.
    d.key->SetDuration(10);
    int last = 0;
    CFrameSelection span;
    ASSERT_TRUE(d.key->CreateNewMotionObject(nullptr, last, span));
    d.key->ConvertMotionObject2Dto3D(false);
    // Makes sure there is 3D motion to lose. Without it the later check that it is gone would
    // prove nothing.
    ASSERT_TRUE(d.key->GetAnimationCore() && d.key->GetAnimationCore()->Has3DProperties());
    ASSERT_EQ(Instances().size(), 1u);
    // Takes the instance from the stage again, so the test does not depend on the pointer from
    // before the tween was made.
    Select({Instances().front()});
    ASSERT_TRUE(model.OnBehaviorChanged(0, 2));
    ASSERT_EQ(Instances().size(), 1u);
    EXPECT_EQ(Instances().front()->GetBehavior(), 0);
    EXPECT_FALSE(d.key->GetAnimationCore()->Has3DProperties()) << "a graphic takes no 3D";
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].find(u"The unsupported properties were removed."), std::u16string::npos);
    // Replacing the instance and stripping the motion must share one step. Otherwise the single
    // undo below would bring back only one of the two.
    EXPECT_EQ(Steps().size(), 1u) << "one step";
    d.doc.Undo();
    ASSERT_EQ(Instances().size(), 1u);
    EXPECT_EQ(Instances().front()->GetBehavior(), 2);
    ASSERT_TRUE(d.key->GetAnimationCore());
    EXPECT_TRUE(d.key->GetAnimationCore()->Has3DProperties()) << "the undo brings the 3D motion back";
    // The player and the alert handler are local objects, so the document and the global hook must
    // let go of them before the function returns.
    PlayersOf(d.doc).SetStagePlayer(nullptr);
    kestoprocore::alerts::InstallMasterAlertHandler(previous);
}

// The new object has to take over what the old one carried. Each property is set to something
// other than its default, so a value that was not copied shows up.
TEST_F(SymPiFixture, AMovieClipBecomesAButtonWithItsNameEffectsAndPlace)
{
    // The neighbours on either side reveal whether the replacement lands at the same depth.
    // Appending it would put it last, after the upper graphic.
    CPicSymbol* below = Place(0);
    CPicSymbol* clip = Place(2, u"box");
    CPicSymbol* above = Place(0);
    // Double width, normal height, moved to 400, 300.
    MATRIX m{fixed1 * 2, 0, 0, fixed1, 400, 300};
    clip->SetMatrix(&m);
    clip->SetBlendMode(3);
    ColorTransformExtended effect = clip->GetColorEffect();
    effect.m_kind = GraphicEffectInstance::kColorAlpha;
    effect.m_percent = 40;
    clip->SetColorEffect(effect);
    Select({clip});
    ASSERT_TRUE(model.OnBehaviorChanged(0, 1));
    EXPECT_EQ(warnings, 0) << "a movie clip without scripts converts without asking";
    const std::vector<CPicSymbol*> now = Instances();
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[0], below);
    EXPECT_EQ(now[2], above);
    CPicSymbol* button = now[1];
    EXPECT_EQ(button->GetBehavior(), 1);
    EXPECT_EQ(button->GetInstanceName().Str(), u"box");
    EXPECT_EQ(button->GetBlendMode(), 3);
    EXPECT_EQ(button->GetColorEffect().m_kind, GraphicEffectInstance::kColorAlpha);
    EXPECT_EQ(button->GetColorEffect().m_percent, 40);
    MATRIX placed;
    button->GetMatrix(&placed);
    EXPECT_EQ(placed.a, m.a);
    EXPECT_EQ(placed.tx, 400);
    d.doc.Undo();
    EXPECT_EQ(Instances(), (std::vector<CPicSymbol*>{below, clip, above}));
    EXPECT_EQ(clip->GetBehavior(), 2);
}

// The model holds one set of values for the whole selection. When one property is changed, the
// others must not be written, because they may be mixed or left over from an earlier selection.
TEST_F(SymPiFixture, AChangeOverSeveralInstancesWritesOnlyTheChangedProperty)
{
    CPicSymbol* first = Place(0);
    CPicSymbol* second = Place(0);
    first->SetFrameOffset(2);
    second->SetFrameOffset(6);
    // An earlier single selection left other values in the model.
    CPicSymbol* earlier = Place(0);
    earlier->SetSymMode(2);
    earlier->SetFrameOffset(8);
    Select({earlier});
    // Plants values that fit neither of the two instances. If all settings were written, both
    // offsets would become 8 instead of staying 2 and 6.
    model.frameOffset = 8;
    model.firstFrame = 9;
    Select({first, second});
    EXPECT_TRUE(model.firstFrameMixed);
    // Plays the part of the loop popup: the value is now definite, and changedProperty names the
    // one property to write.
    model.loopMixed = false;
    model.loopMode = 1;
    model.changedProperty = PISymbolModel::kPropLoop;
    model.ApplySettings(false);
    EXPECT_EQ(first->GetSymMode(), 1);
    EXPECT_EQ(second->GetSymMode(), 1);
    EXPECT_EQ(first->GetFrameOffset(), 2);
    EXPECT_EQ(second->GetFrameOffset(), 6);
    EXPECT_EQ(earlier->GetSymMode(), 2) << "not selected";
    // Two instances were changed but the history grows by one step.
    ASSERT_EQ(Steps().size(), 1u);
    EXPECT_EQ(Steps()[0].second.Str(), u"play once");
}

// Instance names are meant to differ, so a name is written for a single instance only. With two
// selected the call changes nothing, adds no step, and the model's name reads as three dashes.
TEST_F(SymPiFixture, ANameIsOneStepForOneInstanceAndNothingForTwo)
{
    CPicSymbol* a = Place(2, u"a");
    CPicSymbol* b = Place(2, u"b");
    Select({a});
    model.ApplyInstanceNameChanges(CString(u"box"));
    EXPECT_EQ(a->GetInstanceName().Str(), u"box");
    ASSERT_EQ(Steps().size(), 1u);
    EXPECT_EQ(Steps()[0].editType, 46);
    Select({a, b});
    model.ApplyInstanceNameChanges(CString(u"same"));
    EXPECT_EQ(a->GetInstanceName().Str(), u"box");
    EXPECT_EQ(b->GetInstanceName().Str(), u"b");
    EXPECT_EQ(model.GetInstanceName().Str(), u"---");
    EXPECT_EQ(Steps().size(), 1u);
}

// ---------------------------------------------------------------------------
// Script names

TEST(SymPiScriptNames, PropertiesAndValuesByIndex)
{
    struct Case {
        int property;
        int value;
        const char16_t* name;
        const char16_t* valueName;
    } cases[] = {
        {2, 0, u"symbolType", u"graphic"},  {2, 1, u"symbolType", u"button"},
        {2, 2, u"symbolType", u"movie clip"}, {3, 0, u"buttonTracking", u"button"},
        {3, 5, u"buttonTracking", u"menu"}, {18, 1, u"loop", u"play once"},
        {18, 2, u"loop", u"single frame"},  {17, 12, u"firstFrame", u"12"},
        {18, 7, u"loop", u""},
    };
    for (const Case& c : cases) {
        // Packs both numbers into one for the failure message: property 18 with value 2 reads
        // 1802.
        SCOPED_TRACE(c.property * 100 + c.value);
        EXPECT_EQ(PISymbolModel::PropertyScriptName(c.property), c.name);
        EXPECT_EQ(PISymbolModel::ValueScriptName(c.property, c.value), c.valueName);
    }
    // Converts each popup row to a kind and back. The range starts at -1, so the row for an
    // unknown kind has to survive the round trip too.
    for (int index = -1; index < 3; ++index)
        EXPECT_EQ(PISymbolModel::PopupIndexForBehavior(PISymbolModel::BehaviorForPopupIndex(index)), index);
}

// ---------------------------------------------------------------------------
// The header's controls

struct SymPiHeaderFixture : SymPiFixture {
    SymPiHeaderFixture()
    {
        section = PISection::Make<PISymbolHeaderSection>();
        section->proxyButton = std::make_shared<UI_PictureButton_Kesto>();
        section->kindPopup = std::make_shared<UI_Popup_Kesto>();
        // The order matters, because the controller works with row numbers: a movie clip is row 0
        // but kind 2, and a graphic is row 2 but kind 0.
        for (const char16_t* item : {u"Movie Clip", u"Button", u"Graphic"})
            section->kindPopup->AddItem(item);
        section->nameField = std::make_shared<UI_AutoGhostTextEdit_Kesto>();
        section->swapButton = std::make_shared<UI_TextButton_Kesto>();
        section->symbolNameButton = std::make_shared<UI_TextButton_Kesto>();
        section->scriptButton = std::make_shared<UI_PictureButton_Kesto>();
        // The controls have to exist before this point and the controller before the connections,
        // since connecting ties the two together.
        section->CreateController();
        section->ConnectControls();
        controller = static_cast<PISymbolHeaderController*>(section->GetController());
        controller->SetModel(&model);
        // Another shared hook that captures the fixture. This destructor clears it before the base
        // class clears its own two.
        PISectionController::SetMessageBoxFunction([this](const std::u16string& m) { messages.push_back(m); });
    }
    ~SymPiHeaderFixture() override { PISectionController::SetMessageBoxFunction({}); }

    // Stands in for the refresh that follows a selection change. The model has to be read first,
    // because the controller shows what the model holds.
    void Show(const std::vector<CPicSymbol*>& instances)
    {
        Select(instances);
        controller->UpdateInspector();
    }
    // A name takes effect on commit, so editing and committing are sent as a pair.
    void Type(const char16_t* name)
    {
        section->nameField->UI_UserEditedText(name);
        section->nameField->UI_UserCommitted();
    }

    std::shared_ptr<PISymbolHeaderSection> section;
    PISymbolHeaderController* controller = nullptr;
    std::vector<std::u16string> messages;
};

// The name field is shown just for the movie clip. A graphic has no instance name to edit, and a
// mixed selection hides the field as well.
TEST_F(SymPiHeaderFixture, TheHeaderShowsKindNameAndSymbolOfTheSelection)
{
    CPicSymbol* clip = Place(2, u"clip1");
    CPicSymbol* graphic = Place(0, u"", blue);
    struct Case {
        const char* what;
        std::vector<CPicSymbol*> selected;
        // A row of -1 stands for differing kinds, and the popup must then also report its value as
        // unknown.
        double popup;
        const char* icon;
        bool nameShown;
        const char16_t* symbol;
    } cases[] = {
        {"one named movie clip", {clip}, 0, "MovieClipSymbol", true, u"Red"},
        {"one graphic", {graphic}, 2, "GraphicSymbol", false, u"Blue"},
        {"movie clip and graphic", {clip, graphic}, -1, "MixedSelection", false, u"---"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(c.selected);
        EXPECT_EQ(section->kindPopup->GetValue(), c.popup);
        EXPECT_EQ(section->kindPopup->IsValueUnknown(), c.popup < 0);
        EXPECT_EQ(section->proxyButton->GetImageBaseName(), c.icon);
        EXPECT_EQ(section->nameField->IsVisible(), c.nameShown);
        EXPECT_EQ(section->symbolNameButton->GetText(), c.symbol);
        EXPECT_TRUE(section->swapButton->IsEnabled());
        EXPECT_FALSE(section->scriptButton->IsVisible());
    }
    Show({clip});
    EXPECT_EQ(section->nameField->GetValue(), u"clip1");
    EXPECT_EQ(controller->GetSymbolNameToolTip(), u"Open Symbol Properties");
}

// The rows run in order on the same clip: two refused names leave it at clip1 and the last one
// renames it. A name that another instance already has is accepted without a message.
TEST_F(SymPiHeaderFixture, NamesAreCheckedAndEachAcceptedOneIsOneStep)
{
    Place(2, u"taken");
    CPicSymbol* clip = Place(2, u"clip1");
    Show({clip});
    struct Case {
        const char16_t* typed;
        const char16_t* kept;
        const char16_t* messageStart;
    } cases[] = {
        {u"1ab", u"clip1", u"'1ab' is not a valid instance name.  Please enter an identifier that begins"},
        {u"for", u"clip1", u"'for' is not a valid instance name.  Please enter an identifier that is not a reserved"},
        {u"taken", u"taken", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CString(c.typed).ToUtf8()));
        messages.clear();
        Type(c.typed);
        EXPECT_EQ(clip->GetInstanceName().Str(), c.kept);
        // After a refusal the field has to show the old name again, not the text that was typed.
        EXPECT_EQ(section->nameField->GetValue(), c.kept);
        if (c.messageStart) {
            ASSERT_EQ(messages.size(), 1u);
            // Searching backwards from position 0 can match only at the very start, so this tests
            // that the message begins with the expected text.
            EXPECT_EQ(messages[0].rfind(c.messageStart, 0), 0u) << CString(messages[0]).ToUtf8();
        } else {
            EXPECT_TRUE(messages.empty());
        }
    }
    ASSERT_EQ(Steps().size(), 1u) << "only the accepted duplicate";
    EXPECT_EQ(Steps()[0].editType, 46);
}

// The popup has already moved to the new row when the warning appears. If the user declines, the
// controller must set it back, or it would show a kind the instance does not have.
TEST_F(SymPiHeaderFixture, TheKindPopupConvertsAndACancelledWarningPutsItBack)
{
    CPicSymbol* clip = Place(2, u"box");
    withActions = clip;
    Show({clip});
    warningAnswer = false;
    section->kindPopup->UI_UserChose(1);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(section->kindPopup->GetValue(), 0);
    EXPECT_EQ(Instances(), std::vector<CPicSymbol*>{clip});

    warningAnswer = true;
    section->kindPopup->UI_UserChose(2);
    ASSERT_EQ(Instances().size(), 1u);
    CPicSymbol* graphic = Instances().front();
    EXPECT_EQ(graphic->GetBehavior(), 0);
    // The remembered row moves on once a change has gone through.
    EXPECT_EQ(controller->GetRememberedIndex(), 2);
    // The selection manager names the new instance.
    manager.GetSelection().objects = {graphic};
    Show({graphic});
    EXPECT_FALSE(section->nameField->IsVisible());
    EXPECT_EQ(section->proxyButton->GetImageBaseName(), "GraphicSymbol");
}

// Swap opens the Swap Symbol dialog on the selected instances, their
// symbol chosen first: the symbol picked there goes under all of them in
// one step that Undo takes back; Cancel changes nothing.
TEST_F(SymPiHeaderFixture, SwapPutsTheChosenSymbolUnderTheSelectedInstancesInOneStep)
{
    // The dialog loads its resources through the application object, so one has to exist for the
    // length of the test.
    kestopro::App app;
    app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
    tarvel::controls::DialogLibraryItemTree::Install();
    CPicSymbol* a = Place(0);
    CPicSymbol* b = Place(2, u"b");
    // Left out of the selection, to show that the swap does not reach other instances of the same
    // symbol.
    CPicSymbol* other = Place(0);
    Show({a, b});
    // Cancel goes first, because it must leave the stage and the history untouched for the OK
    // round, which expects Red as its starting point and exactly one step at the end.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        std::u16string first;
        int runs = 0;
        // Runs in place of the modal loop and has to end the dialog itself. It writes to the
        // locals of this round, so the former driver is restored straight after the button press.
        auto previous = nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& window) {
            ++runs;
            // Read before the click, which would replace the symbol the dialog had chosen by
            // itself.
            first = swapdialogtest::Selected(window);
            // Blue is picked in both rounds, so Cancel has a real choice to discard.
            EXPECT_TRUE(swapdialogtest::Click(window, u"Blue"));
            if (ok)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        section->swapButton->SendValueChanged();
        nubraui::controls::UI_Dialog::SetScriptedModalDriver(previous);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(first, u"Red") << "the instances' symbol";
        EXPECT_EQ(a->GetLibraryPage(), ok ? blue : red);
        EXPECT_EQ(b->GetLibraryPage(), ok ? blue : red);
        EXPECT_EQ(other->GetLibraryPage(), red);
        EXPECT_EQ(Steps().size(), ok ? 1u : 0u);
    }
    ASSERT_EQ(Steps().size(), 1u);
    EXPECT_EQ(Steps()[0].editType, 48) << "one step for the two";
    d.doc.Undo();
    EXPECT_EQ(a->GetLibraryPage(), red);
    EXPECT_EQ(b->GetLibraryPage(), red);
}

// The symbol name of one selected symbol opens that symbol's properties
// (its name shown, the Edit button there).
TEST_F(SymPiHeaderFixture, TheSymbolNameOpensTheSymbolsProperties)
{
    kestopro::App app;
    app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
    CPicSymbol* a = Place(0);
    CPicSymbol* b = Place(2, u"b");
    Show({a, b});
    int runs = 0;
    std::u16string title, name;
    bool edit = false;
    auto previous = nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& window) {
        ++runs;
        title = window.UI_GetTitle();
        // If the field is absent the name stays empty, and the comparison after the dialog reports
        // it.
        if (auto* field = dynamic_cast<nubraui::controls::UI_TextEdit*>(nubraui::controls::FindViewByID(window, "UI_NAME")))
            name = field->GetText();
        auto* button = nubraui::controls::FindViewByID(window, "UI_EDIT_SYMBOL");
        edit = button && button->IsVisible();
        window.RequestCancel();
    });
    section->symbolNameButton->SendValueChanged();
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(previous);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(title, u"Symbol Properties");
    EXPECT_EQ(name, u"Red");
    EXPECT_TRUE(edit);
    // Opening and cancelling must neither rename the symbol nor leave a step behind.
    EXPECT_EQ(red->GetName().ToUtf8(), "Red");
    EXPECT_TRUE(Steps().empty());
}

// ---------------------------------------------------------------------------
// Button and graphic options

struct SymPiOptionsFixture : SymPiFixture {
    SymPiOptionsFixture()
    {
        buttons = PISection::Make<PISymbolButtonInteractionSection>();
        buttons->trackingPopup = std::make_shared<UI_Popup_Kesto>();
        for (const char16_t* item : {u"Track as Button", u"Track as Menu Item"})
            buttons->trackingPopup->AddItem(item);
        buttons->CreateController();
        buttons->ConnectControls();
        buttons->GetController()->SetModel(&model);
        graphics = PISection::Make<PISymbolGraphicInteractionSection>();
        graphics->loopPopup = std::make_shared<UI_Popup_Kesto>();
        for (const char16_t* item : {u"Loop", u"Play Once", u"Single Frame"})
            graphics->loopPopup->AddItem(item);
        graphics->firstFrameField = std::make_shared<UI_HotTextNumber_Kesto>();
        // As in the header, the controls are made first, then the controller, then the
        // connections, and the model comes last.
        graphics->CreateController();
        graphics->ConnectControls();
        graphics->GetController()->SetModel(&model);
    }
    void Show(const std::vector<CPicSymbol*>& instances)
    {
        Select(instances);
        buttons->GetController()->UpdateInspector();
        graphics->GetController()->UpdateInspector();
    }
    // One interactive change of the first-frame field through `values`
    // (the last is where it ends).
    void Drag(const std::vector<double>& values)
    {
        auto* c = static_cast<PISymbolGraphicInteractionController*>(graphics->GetController());
        UI_HotTextNumber_Kesto* field = graphics->firstFrameField.get();
        // The second value is the phase of the edit: 0 begins it, 1 reports a change in progress
        // and 2 ends it.
        c->FirstFrameEditControlChanged({field, 0});
        for (double v : values) {
            // The field is set before the controller is told, because the message carries the
            // field and not the number.
            PIPositionController::SetNumberValue(field, v);
            c->FirstFrameEditControlChanged({field, 1});
            // Records the instance's offset in the middle of the drag, to show that the stage
            // follows before release. The list grows over several drags, and -1 marks an empty
            // stage.
            frameSeen.push_back(Instances().empty() ? -1 : Instances().front()->GetFrameOffset());
        }
        c->FirstFrameEditControlChanged({field, 2});
    }

    std::shared_ptr<PISymbolButtonInteractionSection> buttons;
    std::shared_ptr<PISymbolGraphicInteractionSection> graphics;
    std::vector<int> frameSeen;
};

// Starts with one button tracked as a menu item, turns that off, then adds a second button that
// still has it on. The two now differ, so the popup shows no definite value until a choice sets
// both.
TEST_F(SymPiOptionsFixture, TrackingShowsTheButtonsChoiceAndAChoiceIsOneStepForAll)
{
    CPicSymbol* menu = Place(1, u"m");
    menu->SetTrackAsMenu(true);
    Show({menu});
    EXPECT_EQ(buttons->trackingPopup->GetValue(), 1);
    buttons->trackingPopup->UI_UserChose(0);
    EXPECT_FALSE(menu->GetTrackAsMenu());
    ASSERT_EQ(Steps().size(), 1u);
    EXPECT_EQ(Steps()[0].first.Str(), u"buttonTracking");
    EXPECT_EQ(Steps()[0].second.Str(), u"button");

    CPicSymbol* other = Place(1, u"o");
    other->SetTrackAsMenu(true);
    Show({menu, other});
    EXPECT_TRUE(buttons->trackingPopup->IsValueUnknown());
    buttons->trackingPopup->UI_UserChose(1);
    EXPECT_TRUE(menu->GetTrackAsMenu());
    EXPECT_TRUE(other->GetTrackAsMenu());
    // One step for the first choice and one for the second, although the second changed two
    // buttons.
    EXPECT_EQ(Steps().size(), 2u);
    EXPECT_EQ(menu->GetInstanceName().Str(), u"m") << "names stay their own";
}

// The field counts frames from 1 and the instance stores an offset from 0, so offset 4 shows as 5.
TEST_F(SymPiOptionsFixture, TheFirstFrameFollowsADragAndIsOneStepOnRelease)
{
    CPicSymbol* graphic = Place(0);
    graphic->SetSymMode(2);
    graphic->SetFrameOffset(4);
    Show({graphic});
    EXPECT_EQ(graphics->loopPopup->GetValue(), 2);
    EXPECT_EQ(PIPositionController::GetNumberValue(graphics->firstFrameField.get()), 5);

    // A drag that ends where it began must not add a step, though the controller goes through all
    // its phases.
    Drag({5});
    EXPECT_TRUE(Steps().empty()) << "5 to 5";

    Drag({7, 9});
    // The 4 comes from the first drag to 5, and 6 and 8 come from the second through 7 and 9. Both
    // drags share the list.
    EXPECT_EQ(frameSeen, (std::vector<int>{4, 6, 8}));
    EXPECT_EQ(graphic->GetFrameOffset(), 8);
    const std::vector<SymPiStep> steps = Steps();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].editType, 62);
    EXPECT_EQ(steps[0].first.Str(), u"firstFrame");
    // The step records the number shown in the field, 9, while the instance holds 8.
    EXPECT_EQ(steps[0].number, 9);
    d.doc.Undo();
    // Undo goes back to the offset from before the drag, not to the 6 it passed through.
    EXPECT_EQ(graphic->GetFrameOffset(), 4);
}

// Red has ten frames, so offsets run from 0 to 9. Typing 12 is held to 9, typing 0 or -3 gives 0,
// and 3 gives 2.
TEST_F(SymPiOptionsFixture, ATypedFirstFrameIsHeldToTheSymbolsFrames)
{
    CPicSymbol* graphic = Place(0);
    graphic->SetFrameOffset(4);
    struct Case {
        const char16_t* typed;
        int offset;
    } cases[] = {{u"12", 9}, {u"0", 0}, {u"-3", 0}, {u"3", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(CString(c.typed).ToUtf8()));
        // Reads the instance anew in each round, as the round before has changed its offset.
        Show({graphic});
        graphics->firstFrameField->StartTyping(c.typed);
        graphics->firstFrameField->CommitTyping();
        EXPECT_EQ(graphic->GetFrameOffset(), c.offset);
    }
    Show({graphic});
    EXPECT_EQ(PIPositionController::GetNumberValue(graphics->firstFrameField.get()), 3);
}

// Tracking belongs to buttons, and loop and first frame to graphics. With one of each selected no
// option fits both, so all three controls must be off.
TEST_F(SymPiOptionsFixture, MixedKindsDisableTheOptions)
{
    Show({Place(0), Place(1, u"b")});
    EXPECT_FALSE(buttons->trackingPopup->IsEnabled());
    EXPECT_FALSE(graphics->loopPopup->IsEnabled());
    EXPECT_FALSE(graphics->firstFrameField->IsEnabled());
}

} // namespace
