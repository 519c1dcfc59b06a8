// The motion tween inspector's model and sections without a window: what the
// model reads from selected motion tween spans (shared values, mixed flags,
// the path's place in ruler units), the one undoable step each change makes
// in every span, and what the header, ease, rotation, path and options
// sections show and refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "AnimationCore/src/kesto_authoring/KestoAnimationCore.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/PIMotionTweenModel.h"
#include "TarvelPanels/PIMotionTweenSections.h"
#include "TarvelPanels/PIPositionSection.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/ui/NodeBuilder.h"
#include "revozodod/UTF.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace {

using namespace tarvel;

// Stands in for the stage view: the tests fill its frame selection directly, and its player
// records the refreshes that an apply causes.
class MotionPiTestView : public CSketchView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    // The same recording player is returned whatever the argument, so refreshes asked for by
    // different callers add up in one place.
    RecordingStagePlayer* GetStagePlayer(bool) override { return &player; }
    CFrameSelectionList frames;
    RecordingStagePlayer player;
};

// Counts the tween broadcasts while it lives.
struct MotionPiTweenCounter : orrin::messaging::Listener<const kestopro::messaging::TweenModifiedMessage&> {
    // The broadcaster is shared, so every tween change made while the counter exists is counted,
    // including changes made in Setup. Tests that prepare spans create the counter afterwards.
    MotionPiTweenCounter() { ListenTo(kestopro::messaging::GetTweenModifiedMessageBroadcaster()); }
    ~MotionPiTweenCounter() override { StopListening(); }
    void ListenToMessage(const kestopro::messaging::TweenModifiedMessage&) override { ++count; }
    int count = 0;
};

// A scene with motion tween spans, one a layer, each animating an
// instance of a one-box symbol.
struct MotionPiFixture : ::testing::Test {
    MotionPiFixture()
    {
        symbol = d.AddSymbol(1, {1});
        view.SetPage(&d.scene);
        model.SetManager(&manager);
        manager.GetSelection().document = &d.doc;
        manager.GetSelection().view = &view;
        // The lock is a preference that outlasts a test, so it is switched off both here and in
        // the destructor. A lock left on would make width and height change together in the next
        // test.
        SetUniformScaleLocked(false);
        // Refusals are collected in messages, so a test can check their text and no dialog waits
        // for an answer.
        PISectionController::SetMessageBoxFunction([this](const std::u16string& m) { messages.push_back(m); });
    }
    ~MotionPiFixture() override
    {
        // The collecting function captures this fixture and is stored statically. It has to be
        // replaced before the fixture is gone, or the next message would be written to a destroyed
        // object.
        PISectionController::SetMessageBoxFunction(
            [](const std::u16string& m) { SketchUtilities::DisplayMessageBox(m.c_str(), 0, false); });
        SetUniformScaleLocked(false);
    }

    // A span of `duration` frames whose instance stands at (x, y) twips;
    // the scene's own first layer takes the first span.
    CPicFrame* AddSpan(int duration = 20, SCOORD x = 2000, SCOORD y = 1000)
    {
        CPicFrame* key = nullptr;
        if (spans.empty()) {
            key = d.key;
        } else {
            // Later spans each get a layer of their own. They therefore all start at frame 0,
            // which is what SelectAll relies on.
            auto* layer = new CPicLayer;
            d.content->AddChild(layer, CPicObj::kLast);
            key = layer->Create();
        }
        key->SetDuration(duration);
        auto* instance = new CPicSymbol(false);
        key->AddChild(instance, CPicObj::kLast);
        instance->Attach(symbol);
        // Unit scale without rotation, placed at (x, y). The default x of 2000 twips is 100 ruler
        // units at 20 twips a unit.
        MATRIX m{fixed1, 0, 0, fixed1, x, y};
        instance->SetMatrix(&m);
        int last = 0;
        CFrameSelection selection;
        // The motion is made last, when the frame already has its duration and its placed
        // instance. EXPECT is used because gtest's ASSERT macros return without a value and do not
        // compile in a function that returns a pointer.
        EXPECT_TRUE(key->CreateNewMotionObject(nullptr, last, selection));
        spans.push_back(key);
        layers.push_back(key->Layer());
        return key;
    }
    // Replaces the selection with all spans at full length, in the order they were added. The
    // durations are read at this moment, so it must be called again after a span is added.
    void SelectAll()
    {
        view.frames.ResetList();
        for (CPicFrame* span : spans)
            view.frames.AddItem(CFrameSelection(span->Layer(), 0, span->GetDuration()));
    }
    // Changes spans outside the step under test.
    template <class F> void Setup(F change)
    {
        // Begin and End put the change into a transaction, as the spans' setters expect to record
        // their undo state in one.
        d.Begin();
        change();
        d.End();
        // Dropping the history means that LastStep cannot return a preparation step by mistake.
        d.doc.FreeTransactions(0);
    }
    // Walks from the newest undo step to the oldest. Tests compare the count before and after an
    // action, so steps already there do not matter.
    int UndoSteps() const
    {
        int n = 0;
        for (CUndoTransaction* t = d.doc.GetCurrentUndo(); t; t = t->m_older)
            ++n;
        return n;
    }
    const TransactionDescriptor* LastStep() const
    {
        // Null when nothing can be undone, so tests assert on the result before reading it. The
        // pointer leads into the transaction and is good only as long as that step is kept.
        CUndoTransaction* u = d.doc.GetCurrentUndo();
        return u ? &u->m_descriptor : nullptr;
    }
    // Moves the span's target by (dx, dy) twips at its last frame, which
    // gives the span a path from where the target starts.
    void MovePathEnd(CPicFrame* span, SCOORD dx, SCOORD dy)
    {
        // The transform acts at the current frame, so the playhead first goes to the span's last
        // one: 0 + 20 - 1 = 19 for a default span. Moving the target at frame 0 would shift its
        // start and give no path.
        d.content->SetCurrentFrame(span->FrameNum() + span->GetDuration() - 1);
        MATRIX move{fixed1, 0, 0, fixed1, dx, dy};
        d.Begin();
        span->GetKeyObject()->Transform(&move);
        d.End();
        d.doc.FreeTransactions(0);
        // Recalculates the motion's frames after the change, so that positions and path bounds
        // read later match the new end.
        span->CalcMotionObjectBetween(0, -1);
        // The playhead goes back to the first frame because Target reads the object where the
        // playhead stands.
        d.content->SetCurrentFrame(0);
    }
    SRECT PathBounds(CPicFrame* span) { return MotionTweenPathBounds(span, nullptr); }
    // The instance's registration point at the span's first frame, twips.
    SPOINT Target(CPicFrame* span)
    {
        SPOINT at{0, 0};
        span->GetKeyObject()->GetCenter(&at);
        return at;
    }

    // The document comes first and is destroyed last, since the view, the manager's selection and
    // the spans below all point into it.
    symboltest::SymbolDocument d;
    CDocumentPage* symbol = nullptr;
    MotionPiTestView view;
    PIManager manager{nullptr};
    PIMotionTweenModel model;
    // Plain pointers to frames that live in the document. They are in the order of creation, which
    // is also the order in which SelectAll hands them to the model.
    std::vector<CPicFrame*> spans;
    std::vector<CPicLayer*> layers;
    std::vector<std::u16string> messages;
};

// Builds a section as the panel would, but with no parent window. The section keeps a pointer to
// the model, so the model must outlive it.
template <class S> std::shared_ptr<S> MotionPiBuildSection(PIMotionTweenModel& model)
{
    auto section = PISection::Make<S>();
    const std::string name = revozodod::utility::UTF16to8(section->GetLayoutName());
    // The real layout file is read, so the control ids in the XML are tested together with the
    // section. A file that cannot be opened leaves the text empty and raises no error here.
    std::ifstream in(kestopro::ResourceManager::FindResourceFolder() / "xml" / (name + ".xml"));
    std::stringstream text;
    text << in.rdbuf();
    nubraui::ui::UI_NodeBuilder builder(text.str(), name);
    nubraui::ui::UI_ControlIdMap controls;
    builder.Build(nullptr, controls, &PISection::InstantiateCustomControl);
    section->InitControls(builder, controls);
    // The order matters: the controls must exist before the controller is connected to them, and
    // the model is set only when there is a controller to receive it.
    section->CreateController();
    section->ConnectControls();
    section->GetController()->SetModel(&model);
    return section;
}

// Types a number into a field and commits it: one begin, then the end.
void MotionPiType(UI_HotTextNumber_Kesto& field, double value)
{
    // The default stream format keeps six significant digits: 12.9 and -30 come out exactly, but
    // 1234567 would be typed as 1.23457e+06.
    std::ostringstream text;
    text << value;
    field.StartTyping(u"");
    const std::string s = text.str();
    // Each char is widened on its own, which is enough because a formatted number holds only ASCII
    // characters.
    field.StartTyping(std::u16string(s.begin(), s.end()));
    field.CommitTyping();
}

// ---------------------------------------------------------------------------
// Reading

TEST_F(MotionPiFixture, TheModelReadsWhatTheSpansShareAndMarksTheRestMixed)
{
    // Both spans share x = 30 but differ in y and in duration, so the test sees shared and mixed
    // values in one reading.
    CPicFrame* a = AddSpan(20, 30, 40);
    CPicFrame* b = AddSpan(12, 30, 60);
    Setup([&] {
        a->SetTweenInstanceName(u"first");
        b->SetTweenInstanceName(u"second");
        a->SetSimpleEaseForMotion(40);
        b->SetSimpleEaseForMotion(40);
        b->GetAnimationCore()->SetSimpleLinearRotation(true, 2, 0);
        // The rotation is set on the animation core directly, behind the frame's back, so the
        // frame has to recalculate itself before the model reads it.
        b->RecalculateMotionObjectFrames(true);
    });
    SelectAll();
    model.UpdateModel();
    EXPECT_EQ(model.GetModelID(), 19);
    EXPECT_EQ(model.GetHelpName(), u"HELPID_PI_MOTIONTWEEN");
    // With mixed names it does not matter which span's name is kept; the mixed flag is what
    // callers have to check before using the value.
    EXPECT_TRUE(model.instanceName.Str() == u"first" || model.instanceName.Str() == u"second");
    EXPECT_TRUE(model.instanceNameMixed);
    EXPECT_EQ(model.ease, 40);
    EXPECT_FALSE(model.easeMixed);
    // One still span, one turning twice with a growing angle.
    EXPECT_TRUE(model.rotateDirectionMixed);
    EXPECT_TRUE(model.rotateTurnsMixed);
    EXPECT_TRUE(model.rotateDegreesMixed);
    EXPECT_TRUE(model.spanDurationMixed);
    // Without a path the bounds are the target's centre: a left edge of
    // 30 twips at 20 twips a unit shows 1.5.
    EXPECT_DOUBLE_EQ(model.xPos, 1.5);
    EXPECT_FALSE(model.xPosMixed);
    EXPECT_TRUE(model.yPosMixed);
    EXPECT_EQ(model.width, 0);
    EXPECT_FALSE(model.hasMotionPath);

    // The same span alone: nothing mixed; a turning span shows its turns.
    view.frames.ResetList();
    view.frames.AddItem(CFrameSelection(b->Layer(), 0, 12));
    model.UpdateModel();
    EXPECT_FALSE(model.instanceNameMixed);
    EXPECT_EQ(model.instanceName.Str(), u"second");
    // Direction 1 stands for a growing angle, matching the true passed to SetSimpleLinearRotation
    // above.
    EXPECT_EQ(model.rotateDirection, 1);
    EXPECT_EQ(model.rotateTurns, 2);
    EXPECT_EQ(model.spanDuration, 12);
    // The second span stands at y = 60 twips, and 60 / 20 gives 3 units.
    EXPECT_DOUBLE_EQ(model.yPos, 3.0);
}

// UpdateModel must be free of side effects: refreshing the inspector may neither add an undo step
// nor tell listeners that a tween has changed.
TEST_F(MotionPiFixture, ReadingChangesNoSpanAndWithoutAViewNothingHappens)
{
    CPicFrame* a = AddSpan();
    SelectAll();
    const int steps = UndoSteps();
    MotionPiTweenCounter heard;
    model.UpdateModel();
    EXPECT_EQ(UndoSteps(), steps);
    EXPECT_EQ(heard.count, 0);

    // Without a view there is no selection to work on, so reading keeps the model's values and
    // each apply returns early without a broadcast.
    manager.GetSelection().view = nullptr;
    model.ease = 30;
    model.UpdateModel();
    EXPECT_EQ(model.ease, 30) << "no view: the values stay";
    model.ApplyTweenEaseChanges();
    model.ApplyTweenRotationChanges();
    model.ApplyPathChanges(true);
    EXPECT_EQ(heard.count, 0);
    int strength = 0;
    // The result is not checked because either answer will do: if the span reports no simple ease,
    // strength keeps its 0.
    a->GetSimpleEaseValue(strength);
    EXPECT_EQ(strength, 0);
}

TEST_F(MotionPiFixture, TheLockReadsTheRatioFromTheLastSpanWithAHeight)
{
    SetUniformScaleLocked(true);
    AddSpan();
    SelectAll();
    // An arbitrary start value that shows the ratio being reset on reading and not carried over
    // from an earlier selection.
    model.aspectRatio = 7;
    model.UpdateModel();
    EXPECT_TRUE(model.lockProportions);
    EXPECT_EQ(model.aspectRatio, 0) << "a path of no height gives no ratio";
    // The model follows the preference when it is next read, so the lock flag changes only after
    // UpdateModel.
    SetUniformScaleLocked(false);
    model.UpdateModel();
    EXPECT_FALSE(model.lockProportions);
}

// ---------------------------------------------------------------------------
// Writing

TEST_F(MotionPiFixture, EachApplyIsOneStepThatLeavesMixedValuesAlone)
{
    // Two spans with different names let the test see both that one apply reaches every span and
    // that it skips the fields marked as mixed.
    CPicFrame* a = AddSpan();
    CPicFrame* b = AddSpan();
    Setup([&] {
        a->SetTweenInstanceName(u"one");
        b->SetTweenInstanceName(u"two");
    });
    SelectAll();
    model.UpdateModel();
    ASSERT_TRUE(model.instanceNameMixed);
    MotionPiTweenCounter heard;
    const int steps = UndoSteps();

    // An ease change leaves both names alone.
    model.ease = 150;
    // Clearing the flag is what allows the value to be written. The name's flag stays set, so the
    // two names survive the ease change.
    model.easeMixed = false;
    model.ApplyTweenEaseChanges();
    EXPECT_EQ(UndoSteps(), steps + 1);
    ASSERT_TRUE(LastStep());
    EXPECT_EQ(LastStep()->GetEditType(), PIMotionTweenModel::kEditSetMotionAttributes);
    EXPECT_EQ(std::u16string(a->GetTweenInstanceName()), u"one");
    EXPECT_EQ(std::u16string(b->GetTweenInstanceName()), u"two");
    int strength = 0;
    ASSERT_TRUE(b->GetSimpleEaseValue(strength));
    // 150 is typed and 100 is stored. The model takes the held value back, so the field does not
    // go on showing a strength that no span has.
    EXPECT_EQ(strength, 100) << "the span holds the strength to its limit";
    EXPECT_EQ(model.ease, 100) << "and so does the model";
    EXPECT_EQ(heard.count, 1);
    // Two spans changed, yet there is one broadcast and one refresh: both are sent per apply and
    // not per span.
    EXPECT_EQ(view.player.m_changedRefreshes, 1);

    // The step is undone as one.
    d.doc.Undo();
    // A single Undo has to restore both spans, since their changes were recorded in the same
    // transaction.
    for (CPicFrame* span : {a, b}) {
        strength = 0;
        span->GetSimpleEaseValue(strength);
        EXPECT_EQ(strength, 0);
    }

    // A mixed value is never written; an apply that changes nothing still
    // broadcasts but refreshes nothing.
    model.instanceName = CString(u"both");
    // The name is set but its mixed flag is still on, so this apply writes nothing. Only after the
    // flag is cleared below do both spans take the new name.
    model.ApplyTweenInstanceNameChanges();
    EXPECT_EQ(std::u16string(a->GetTweenInstanceName()), u"one");
    model.instanceNameMixed = false;
    model.ApplyTweenInstanceNameChanges();
    EXPECT_EQ(std::u16string(a->GetTweenInstanceName()), u"both");
    EXPECT_EQ(std::u16string(b->GetTweenInstanceName()), u"both");
    const int refreshes = view.player.m_changedRefreshes;
    const int heardBefore = heard.count;
    // Reading first makes the model equal to the spans, so the rotation apply that follows has
    // nothing to change.
    model.UpdateModel();
    model.ApplyTweenRotationChanges();
    EXPECT_EQ(heard.count, heardBefore + 1);
    EXPECT_EQ(view.player.m_changedRefreshes, refreshes);
}

// Only the second span lacks the bit, so the model reads mixed, and the apply has exactly one span
// to change.
TEST_F(MotionPiFixture, SyncIsTheKeyModeBitAndASpanAlreadySetSavesNoUndo)
{
    CPicFrame* a = AddSpan();
    CPicFrame* b = AddSpan();
    Setup([&] { a->SetKeyMode(a->GetKeyMode() | CPicFrame::kSyncSymbols); });
    SelectAll();
    model.UpdateModel();
    EXPECT_TRUE(model.syncGraphicSymbolsMixed);
    model.syncGraphicSymbols = true;
    model.syncGraphicSymbolsMixed = false;
    model.ApplyTweenSyncGraphicSymbolsChanges();
    EXPECT_NE(b->GetKeyMode() & CPicFrame::kSyncSymbols, 0);
    ASSERT_NE(d.doc.GetCurrentUndo(), nullptr);
    int items = 0;
    // Counts the undo items within the step. A span that already has the wanted value must not add
    // one, which would only make the step larger.
    for (CUndoItem* item = d.doc.GetCurrentUndo()->m_items; item; item = item->m_next)
        ++items;
    EXPECT_EQ(items, 1) << "only the span that changed saved its state";
    // The sync bit shares the key mode with the span type, so setting it must leave the motion
    // span what it was.
    EXPECT_TRUE(b->IsMotionObject(true));
}

// A direction of 1 means a growing angle, 2 a shrinking one and 0 no rotation. Orienting to the
// path leaves no simple rotation behind.
TEST_F(MotionPiFixture, RotationChangesFollowTheDirectionTurnsAndOrientRules)
{
    struct Case {
        const char* name;
        int turns, degrees, direction;
        bool orient;
        bool expectRotates;
        bool expectIncreasing;
        unsigned expectTurns, expectDegrees;
        bool expectOrient;
    } cases[] = {
        {"two turns growing", 2, 0, 1, false, true, true, 2, 0, false},
        {"one turn 90 shrinking", 1, 90, 2, false, true, false, 1, 90, false},
        {"none removes it", 0, 0, 0, false, false, false, 0, 0, false},
        {"orient to path", 0, 0, 0, true, false, false, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One span serves all the cases, so each case first puts it back into a known state.
        CPicFrame* span = spans.empty() ? AddSpan() : spans.front();
        Setup([&] {
            span->GetAnimationCore()->SetOrientToPath(false);
            // Starting from three turns makes each case a real change: for the case without
            // rotation and the orient case, turns have to be removed, not merely be absent.
            span->GetAnimationCore()->SetSimpleLinearRotation(true, 3, 0);
            span->RecalculateMotionObjectFrames(true);
        });
        SelectAll();
        model.UpdateModel();
        model.rotateTurns = c.turns;
        model.rotateDegrees = c.degrees;
        model.rotateDirection = c.direction;
        model.orientToPath = c.orient;
        model.ApplyTweenRotationChanges();
        ASSERT_TRUE(LastStep());
        EXPECT_EQ(LastStep()->GetEditType(), PIMotionTweenModel::kEditReshape);
        bool increasing = false;
        unsigned turns = 0, degrees = 0;
        const bool read = span->GetAnimationCore()->GetSimpleLinearRotation(increasing, turns, degrees);
        EXPECT_EQ(span->GetAnimationCore()->GetOrientToPath(), c.expectOrient);
        if (c.expectRotates) {
            ASSERT_TRUE(read);
            EXPECT_EQ(increasing, c.expectIncreasing);
            EXPECT_EQ(turns, c.expectTurns);
            EXPECT_EQ(degrees, c.expectDegrees);
        } else if (read) {
            // No rotation may be reported in two ways, as a failed read or as zero turns and
            // degrees, and both are accepted.
            EXPECT_EQ(turns, 0u);
            EXPECT_EQ(degrees, 0u);
        }
        model.UpdateModel();
        // Reading the span back must give the direction that was applied, or 0 when no rotation is
        // left.
        EXPECT_EQ(model.rotateDirection, c.expectRotates ? c.direction : 0);
    }
}

// ---------------------------------------------------------------------------
// Sections

TEST_F(MotionPiFixture, TheHeaderRefusesAnInvalidNameAndKeepsTheOldOne)
{
    // The name is set before the section is built, so the field has an old value to fall back on
    // when the new one is refused.
    CPicFrame* a = AddSpan();
    Setup([&] { a->SetTweenInstanceName(u"walker"); });
    SelectAll();
    model.UpdateModel();
    auto header = MotionPiBuildSection<PIMotionTweenHeaderSection>(model);
    // Copies the model into the controls. Changing the model alone does not touch the fields, so
    // the tests call this before looking at them.
    header->GetController()->UpdateInspector();
    EXPECT_EQ(header->instanceName->GetText(), u"walker");
    EXPECT_TRUE(header->IsHeader());
    const int steps = UndoSteps();

    // The name starts with a digit and is refused on commit: one message, the field back to the
    // old name, and neither the span nor the undo history touched.
    header->instanceName->UI_UserEditedText(u"1abc");
    header->instanceName->UI_UserCommitted();
    ASSERT_EQ(messages.size(), 1u);
    // Only this sentence is looked for, so the message may carry more text around it.
    EXPECT_NE(messages[0].find(u"'1abc' is not a valid instance name."), std::u16string::npos);
    EXPECT_EQ(header->instanceName->GetText(), u"walker");
    EXPECT_EQ(std::u16string(a->GetTweenInstanceName()), u"walker");
    EXPECT_EQ(UndoSteps(), steps) << "no step";

    // An empty name is accepted and clears the span's.
    header->instanceName->UI_UserEditedText(u"");
    header->instanceName->UI_UserCommitted();
    EXPECT_EQ(std::u16string(a->GetTweenInstanceName()), u"");
    EXPECT_EQ(UndoSteps(), steps + 1);

    // Mixed names show an unknown field.
    CPicFrame* b = AddSpan();
    Setup([&] {
        a->SetTweenInstanceName(u"walker");
        b->SetTweenInstanceName(u"other");
    });
    // The selection is rebuilt because it still holds only the first span.
    SelectAll();
    model.UpdateModel();
    header->GetController()->UpdateInspector();
    EXPECT_EQ(header->instanceName->GetText(), u"") << "mixed names show an empty field";
}

// Typed values lose their fraction, 12.9 giving 12, and stop at 100, so 150 gives 100. The label
// follows the sign: out for positive values, in for negative ones, empty for zero.
TEST_F(MotionPiFixture, TheEaseSectionTruncatesAndLabelsTheDirection)
{
    CPicFrame* a = AddSpan();
    SelectAll();
    model.UpdateModel();
    auto section = MotionPiBuildSection<PIMotionTweenEaseSection>(model);
    struct Case {
        double typed;
        int stored;
        const char16_t* label;
    } cases[] = {{12.9, 12, u"out"}, {-30, -30, u"in"}, {0, 0, u""}, {150, 100, u"out"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        MotionPiType(*section->ease, c.typed);
        // A start value that none of the cases expects, so a read that wrote nothing could not
        // pass as the stored 0.
        int strength = 99;
        ASSERT_TRUE(a->GetSimpleEaseValue(strength));
        EXPECT_EQ(strength, c.stored);
        EXPECT_EQ(model.ease, c.stored);
        model.UpdateModel();
        section->GetController()->UpdateInspector();
        EXPECT_EQ(section->direction->GetText(), c.label);
    }
    // Set by hand in place of selecting spans that differ. An unknown ease has no sign, so the
    // label has to be empty too.
    model.easeMixed = true;
    section->GetController()->UpdateInspector();
    EXPECT_TRUE(section->ease->IsValueUnknown());
    EXPECT_EQ(section->direction->GetText(), u"");
}

TEST_F(MotionPiFixture, TheRotationSectionPicksADirectionAndRefusesNegativeCounts)
{
    CPicFrame* a = AddSpan();
    SelectAll();
    model.UpdateModel();
    auto section = MotionPiBuildSection<PIMotionTweenRotationSection>(model);
    section->GetController()->UpdateInspector();
    EXPECT_EQ(section->direction->GetValue(), 0);
    EXPECT_TRUE(section->turns->IsEnabled());

    // Direction 2 on a still span gives one turn with a shrinking angle.
    section->direction->UI_UserChose(2);
    // A rotation of zero turns and zero degrees would have no direction, so the controller fills
    // in one turn when a direction is chosen on a still span.
    EXPECT_EQ(model.rotateTurns, 1);
    EXPECT_EQ(model.rotateDegrees, 0);
    bool increasing = true;
    unsigned turns = 0, degrees = 0;
    ASSERT_TRUE(a->GetAnimationCore()->GetSimpleLinearRotation(increasing, turns, degrees));
    EXPECT_FALSE(increasing);
    EXPECT_EQ(turns, 1u);

    // Turns typed while the direction is none pick the growing direction.
    section->direction->UI_UserChose(0);
    ASSERT_EQ(model.rotateDirection, 0);
    // This is the reverse dependency: turns without a direction could not be stored, so direction
    // 1 is filled in for them.
    MotionPiType(*section->turns, 2);
    EXPECT_EQ(model.rotateDirection, 1);
    ASSERT_TRUE(a->GetAnimationCore()->GetSimpleLinearRotation(increasing, turns, degrees));
    EXPECT_TRUE(increasing);
    EXPECT_EQ(turns, 2u);

    // A negative count never reaches the motion.
    const int steps = UndoSteps();
    section->GetController()->UpdateInspector();
    model.rotateTurns = 2;
    section->turns->SetFormatFlags(0);
    // The number is put into the field in code and the handler is called directly, so it is the
    // controller's own check that meets the negative value, not the field's typing.
    section->turns->SetNumber(-3);
    auto* rotation = static_cast<PIMotionTweenRotationController*>(section->GetController());
    rotation->OnRotateTurnsChanged();
    EXPECT_EQ(UndoSteps(), steps);
    // A refused count is replaced by the model's value, so the field does not keep showing -3
    // beside a motion of two turns.
    EXPECT_EQ(section->turns->GetNumber(), 2) << "the field shows the spans' turns again";
    ASSERT_TRUE(a->GetAnimationCore()->GetSimpleLinearRotation(increasing, turns, degrees));
    EXPECT_EQ(turns, 2u);

    // Typing degrees on a span that orients to its path turns that off.
    section->orientToPath->UI_UserChangedValue(1);
    EXPECT_TRUE(a->GetAnimationCore()->GetOrientToPath());
    // Orienting to the path and a simple rotation exclude each other, and the setting typed last
    // wins.
    MotionPiType(*section->degrees, 45);
    EXPECT_FALSE(a->GetAnimationCore()->GetOrientToPath());
    EXPECT_FALSE(model.orientToPath);

    // A one-frame span cannot rotate.
    model.spanDuration = 1;
    section->GetController()->UpdateInspector();
    EXPECT_FALSE(section->turns->IsEnabled());
    EXPECT_FALSE(section->degrees->IsEnabled());
    EXPECT_FALSE(section->direction->IsEnabled());
    // Orienting needs no turning over time, so it stays available when the rotation fields are
    // off.
    EXPECT_TRUE(section->orientToPath->IsEnabled());
}

TEST_F(MotionPiFixture, TheOptionsSectionWritesSyncAndTogglesAlwaysShowMotionPaths)
{
    CPicFrame* a = AddSpan();
    SelectAll();
    model.UpdateModel();
    auto section = MotionPiBuildSection<PIMotionTweenOptionsSection>(model);
    section->GetController()->UpdateInspector();
    EXPECT_EQ(section->syncGraphicSymbols->GetValue(), 0);
    section->syncGraphicSymbols->UI_UserChangedValue(1);
    // The change handler writes to the span at once; there is no separate apply for the test to
    // call.
    EXPECT_NE(a->GetKeyMode() & CPicFrame::kSyncSymbols, 0);

    // The preference is stored in the profile and may hold either value from before, so the test
    // writes a known start.
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Always Show Motion Paths", 0);
    // The toggle is reached through the section's base class, whose update function reports the
    // current state of the preference.
    AlwaysShowMotionPathsOption& option = *section;
    EXPECT_FALSE(option.OnUpdateAlwaysShowMotionPaths());
    option.OnAlwaysShowMotionPaths();
    EXPECT_TRUE(option.OnUpdateAlwaysShowMotionPaths());
    option.OnAlwaysShowMotionPaths();
    EXPECT_FALSE(option.OnUpdateAlwaysShowMotionPaths()) << "twice gives the first value back";
}

// The path section's x: typed moves within 8192 units, refused beyond.
TEST_F(MotionPiFixture, ThePathSectionMovesWithinTheLimitAndRefusesTheRest)
{
    // The span has no path, so an accepted move shows in the position of its target.
    CPicFrame* a = AddSpan(20, 0, 0);
    SelectAll();
    model.UpdateModel();
    auto section = MotionPiBuildSection<PIMotionTweenPathSection>(model);
    section->GetController()->UpdateInspector();
    // The units are added to the current x, not typed as positions. The accepted cases take x from
    // 0 to 8192 and back to 0, so the refused ones try 8193 and -8193 starting from 0.
    struct Case {
        double units;
        bool accepted;
    } cases[] = {{8192, true}, {-8192, true}, {8193, false}, {-8193, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        messages.clear();
        model.UpdateModel();
        section->GetController()->UpdateInspector();
        const double before = model.xPos;
        const int steps = UndoSteps();
        const SPOINT at = Target(a);
        auto* path = static_cast<PIMotionTweenPathController*>(section->GetController());
        // The begin phase records the value that the edit starts from and the end phase applies
        // the change. A handler that saw only the end would have nothing to compare it with.
        path->OnXPosChanged({section->xPos.get(), UI_HotTextNumber_Kesto::kPhaseBegin});
        section->xPos->SetNumber(before + c.units);
        path->OnXPosChanged({section->xPos.get(), UI_HotTextNumber_Kesto::kPhaseEnd});
        if (c.accepted) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(UndoSteps(), steps + 1);
            ASSERT_TRUE(LastStep());
            EXPECT_EQ(LastStep()->GetEditType(), PIMotionTweenPathController::kEditMove);
            // 8192 units are 163840 twips, so the target must move by exactly that amount, with
            // the sign of the typed value.
            EXPECT_EQ(Target(a).x - at.x, static_cast<SCOORD>(c.units * 20));
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], u"Invalid size and position.");
            EXPECT_EQ(UndoSteps(), steps);
            EXPECT_EQ(section->xPos->GetNumber(), before) << "the field shows the model again";
            EXPECT_EQ(Target(a).x, at.x);
        }
    }
}

// The continue phase applies each value right away. From x = 10 the drag goes to 20, 30 and 40
// units, which puts the target at 400, 600 and 800 twips.
TEST_F(MotionPiFixture, ADragIsOneMoveStepThenUndefinedSteps)
{
    CPicFrame* a = AddSpan(20, 200, 0);
    SelectAll();
    model.UpdateModel();
    auto section = MotionPiBuildSection<PIMotionTweenPathSection>(model);
    section->GetController()->UpdateInspector();
    ASSERT_EQ(model.xPos, 10);
    auto* path = static_cast<PIMotionTweenPathController*>(section->GetController());
    const int steps = UndoSteps();
    path->OnXPosChanged({section->xPos.get(), UI_HotTextNumber_Kesto::kPhaseBegin});
    for (double x : {20.0, 30.0, 40.0}) {
        section->xPos->SetNumber(x);
        path->OnXPosChanged({section->xPos.get(), UI_HotTextNumber_Kesto::kPhaseContinue});
        EXPECT_EQ(Target(a).x, static_cast<SCOORD>(x * 20));
    }
    // The first step is the one "Move" with the spans' undo state; the
    // later ones add no step of their own.
    EXPECT_EQ(UndoSteps(), steps + 1);
    ASSERT_TRUE(LastStep());
    EXPECT_EQ(LastStep()->GetEditType(), PIMotionTweenPathController::kEditMove);
    SPOINT moved{0, 0};
    // The step's argument is the distance of the first change only: (20 - 10) * 20 = 200 twips.
    LastStep()->GetArguments(1, &moved);
    EXPECT_EQ(moved.x, 200);
    // The recorded state is from before the drag, so one undo goes from 800 twips all the way back
    // to 200.
    d.doc.Undo();
    EXPECT_EQ(Target(a).x, 200) << "undone as one";
    d.doc.Redo();

    // A value equal to the edit's start applies nothing.
    model.UpdateModel();
    const int after = UndoSteps();
    path->OnXPosChanged({section->xPos.get(), UI_HotTextNumber_Kesto::kPhaseBegin});
    path->OnXPosChanged({section->xPos.get(), UI_HotTextNumber_Kesto::kPhaseEnd});
    EXPECT_EQ(UndoSteps(), after);
}

TEST_F(MotionPiFixture, ALockedSizeWhosePartnerIsOutOfRangeIsRefused)
{
    AddSpan();
    SelectAll();
    model.UpdateModel();
    auto section = MotionPiBuildSection<PIMotionTweenPathSection>(model);
    auto* path = static_cast<PIMotionTweenPathController*>(section->GetController());
    struct Case {
        bool locked;
        // The last case has the lock on with a ratio of 0, from which no height can be worked out,
        // so even a width of 10 is refused.
        double ratio, width;
        bool refused;
    } cases[] = {{false, 0, 200000, true}, {true, 0.5, 90000, true}, {true, 0.5, 50000, false},
                 {true, 0, 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        messages.clear();
        model.lockProportions = c.locked;
        model.aspectRatio = c.ratio;
        // Starting from zero shows whether a refused value reached the model: its width must still
        // be 0 afterwards.
        model.width = model.height = 0;
        path->OnWidthChanged({section->width.get(), UI_HotTextNumber_Kesto::kPhaseBegin});
        section->width->SetNumber(c.width);
        path->OnWidthChanged({section->width.get(), UI_HotTextNumber_Kesto::kPhaseEnd});
        EXPECT_EQ(messages.size(), c.refused ? 1u : 0u);
        if (!c.refused) {
            EXPECT_EQ(model.width, c.width);
            EXPECT_EQ(model.height, c.width / c.ratio);
        } else {
            EXPECT_EQ(model.width, 0);
        }
    }
}

TEST_F(MotionPiFixture, TheLockButtonFlipsThePreferenceForEveryActivatedController)
{
    AddSpan();
    SelectAll();
    model.UpdateModel();
    auto section = MotionPiBuildSection<PIMotionTweenPathSection>(model);
    // A second model with a section of its own, sharing only the manager and the preference, shows
    // whether a change of the lock travels between controllers.
    PIMotionTweenModel other;
    other.SetManager(&manager);
    auto second = MotionPiBuildSection<PIMotionTweenPathSection>(other);
    // A controller hears changes of the lock only while it is activated, so both are activated
    // before the button is pressed.
    section->GetController()->SetActivated(true);
    second->GetController()->SetActivated(true);
    section->GetController()->UpdateInspector();
    section->lockProportions->UI_UserChangedValue(1);
    EXPECT_TRUE(UniformScaleLocked());
    EXPECT_TRUE(model.lockProportions);
    EXPECT_TRUE(other.lockProportions);
    EXPECT_EQ(second->lockProportions->GetValue(), 1);
    // After this the second controller hears nothing more. Its model keeps the lock at true while
    // the preference and the first model go to false.
    second->GetController()->SetActivated(false);
    section->lockProportions->UI_UserChangedValue(0);
    EXPECT_FALSE(UniformScaleLocked());
    EXPECT_FALSE(model.lockProportions);
    EXPECT_TRUE(other.lockProportions) << "no longer listening";
    section->GetController()->SetActivated(false);

    // Without a path the size cannot be edited.
    section->GetController()->UpdateInspector();
    EXPECT_FALSE(section->width->IsEnabled());
    EXPECT_FALSE(section->height->IsEnabled());
    EXPECT_TRUE(section->xPos->IsEnabled());
}

// ---------------------------------------------------------------------------
// Paths

TEST_F(MotionPiFixture, APathShowsItsPlaceInUnitsAndItsSizeInWholeUnits)
{
    // A path 25 by 18 twips starting at x 30: 1 by 0 units at 20 twips a
    // unit, the left edge 1.5.
    CPicFrame* a = AddSpan(20, 30, 0);
    // The move at the last frame gives the path its extent: 25 twips across and 18 down.
    MovePathEnd(a, 25, 18);
    SelectAll();
    model.UpdateModel();
    EXPECT_TRUE(model.hasMotionPath);
    EXPECT_DOUBLE_EQ(model.xPos, 1.5);
    EXPECT_DOUBLE_EQ(model.yPos, 0);
    // Sizes are cut to whole units and not rounded: 25 / 20 = 1.25 gives 1, and 18 / 20 = 0.9
    // gives 0.
    EXPECT_EQ(model.width, 1);
    EXPECT_EQ(model.height, 0);

    // The lock takes its ratio from the path in twips.
    SetUniformScaleLocked(true);
    model.UpdateModel();
    // The shown sizes of 1 and 0 would give no usable ratio, which is why it must come from the
    // unrounded bounds.
    EXPECT_DOUBLE_EQ(model.aspectRatio, 25.0 / 18.0);

    // Without a path the size fields are off; with one they are on.
    auto section = MotionPiBuildSection<PIMotionTweenPathSection>(model);
    CPicFrame* b = AddSpan(20, 0, 0);
    // This path is 20 by 10 units, large enough for both size fields to have something to scale.
    MovePathEnd(b, 400, 200);
    view.frames.ResetList();
    view.frames.AddItem(CFrameSelection(b->Layer(), 0, 20));
    model.UpdateModel();
    section->GetController()->UpdateInspector();
    EXPECT_TRUE(section->width->IsEnabled());
    EXPECT_TRUE(section->height->IsEnabled());
    EXPECT_EQ(section->lockProportions->GetValue(), 1);
}

TEST_F(MotionPiFixture, ASizeOffByThreeUnitsOrMoreScalesThePathAndKeepsItsStart)
{
    // Both spans start at the same point, with paths 96 and 98 units wide, on either side of the
    // three unit threshold for a new width of 100.
    CPicFrame* wide96 = AddSpan(20, 2000, 1000);
    CPicFrame* wide98 = AddSpan(20, 2000, 1000);
    MovePathEnd(wide96, 96 * 20, 400);
    MovePathEnd(wide98, 98 * 20, 400);
    SelectAll();
    model.UpdateModel();
    ASSERT_TRUE(model.widthMixed);
    const SRECT before96 = PathBounds(wide96), before98 = PathBounds(wide98);
    // The model is called without a controller here, so the test opens the transaction itself;
    // otherwise the change would not be one step to undo.
    d.Begin();
    model.width = 100;
    model.widthMixed = false;
    model.ApplyPathChanges(true);
    d.End();
    const SRECT after96 = PathBounds(wide96), after98 = PathBounds(wide98);
    // 100 units are 2000 twips. The tolerance of 2 allows for rounding when the path's points are
    // scaled.
    EXPECT_NEAR(after96.xmax - after96.xmin, 2000, 2) << "96 units grow to 100";
    EXPECT_EQ(after96.xmin, before96.xmin) << "the path keeps its start";
    EXPECT_EQ(after96.ymin, before96.ymin);
    EXPECT_EQ(after96.ymax - after96.ymin, 400) << "the mixed height is left alone";
    // The typed 100 differs from 98 by only 2, so this path keeps its width exactly and no
    // tolerance is needed.
    EXPECT_EQ(after98.xmax - after98.xmin, before98.xmax - before98.xmin) << "2 units off: kept";
    // The motion follows its new path: the target ends at the path's end.
    EXPECT_NEAR(wide96->GetFramePositionMarker(19).x, after96.xmax, 2);
    d.doc.Undo();
    EXPECT_EQ(PathBounds(wide96).xmax, before96.xmax) << "one step, undone";
}

TEST_F(MotionPiFixture, ASizeOfNothingDeletesThePathAndAMoveCarriesIt)
{
    CPicFrame* a = AddSpan(20, 2000, 1000);
    MovePathEnd(a, 1000, 600);
    SelectAll();
    model.UpdateModel();
    ASSERT_TRUE(model.hasMotionPath);

    // x + 10 units: the path and the target move by 200 twips.
    const SRECT before = PathBounds(a);
    const SPOINT at = Target(a);
    d.Begin();
    // The model works out the distance by comparing the new x with each span's own position, so
    // raising x by 10 units moves the path by 200 twips.
    model.xPos += 10;
    model.ApplyPathChanges(true);
    d.End();
    EXPECT_EQ(PathBounds(a).xmin, before.xmin + 200);
    EXPECT_EQ(PathBounds(a).xmax, before.xmax + 200);
    EXPECT_EQ(Target(a).x, at.x + 200);

    // Reading again after the move makes the model's position current, so the next apply changes
    // only the size.
    model.UpdateModel();
    d.Begin();
    // Both sizes have to be 0 for the path to be removed; the target and its motion span stay.
    model.width = model.height = 0;
    model.ApplyPathChanges(true);
    d.End();
    EXPECT_FALSE(a->HasAMotionPath());
    model.UpdateModel();
    EXPECT_EQ(model.width, 0);
    EXPECT_EQ(model.height, 0);
}

TEST_F(MotionPiFixture, AMoveCarriesThePathsTransformationPointAndALaterChangeSavesNoFrameUndo)
{
    struct Case {
        const char* name;
        bool withPoint;
        bool saveUndo;
    } cases[] = {{"point, first change", true, true}, {"no point, later change", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new span, as the first case leaves its own moved. Only the new one is
        // selected, so the older span takes no part in the change.
        CPicFrame* a = AddSpan(20, 2000, 1000);
        MovePathEnd(a, 1000, 600);
        view.frames.ResetList();
        view.frames.AddItem(CFrameSelection(a->Layer(), 0, 20));
        model.UpdateModel();
        CMotionPathShape* path = a->GetMotionPathShape();
        ASSERT_TRUE(path);
        const SPOINT point{2500, 1200};
        if (c.withPoint)
            path->SetCenter(&point);
        d.Begin();
        model.xPos += 10;
        // The argument says whether this is the first change of an edit. Later changes of a drag
        // pass false because the state to return to has already been saved.
        model.ApplyPathChanges(c.saveUndo);
        d.End();
        // The path is fetched again after the change instead of reusing the earlier pointer, since
        // the apply may have given the span another path object.
        CMotionPathShape* after = a->GetMotionPathShape();
        ASSERT_TRUE(after);
        if (c.withPoint) {
            // The point moves with the path, from 2500 to 2700, and its y stays. A path without a
            // stored point must not be given one by the move.
            EXPECT_EQ(after->GetStoredCenter().x, point.x + 200);
            EXPECT_EQ(after->GetStoredCenter().y, point.y);
        } else {
            EXPECT_FALSE(after->HasCenter());
        }
        // Only the first change of an edit records the span frame.
        bool recorded = false;
        // Looks through the step for a saved frame state. If no step was recorded at all, the loop
        // does not run and the answer is false.
        for (CUndoItem* item = d.doc.GetCurrentUndo() ? d.doc.GetCurrentUndo()->m_items : nullptr; item;
             item = item->m_next)
            recorded = recorded || dynamic_cast<CPicFrameUndoItem*>(item) != nullptr;
        EXPECT_EQ(recorded, c.saveUndo);
        // Clears the step so that the next case does not find this case's frame state.
        d.doc.FreeTransactions(0);
    }
}

TEST_F(MotionPiFixture, ALockedWidthTypedIntoThePathSectionScalesBothWays)
{
    CPicFrame* a = AddSpan(20, 2000, 1000);
    MovePathEnd(a, 2000, 1000);
    SetUniformScaleLocked(true);
    SelectAll();
    model.UpdateModel();
    // The path is 2000 by 1000 twips, 100 by 50 units, so the ratio is 2.
    ASSERT_DOUBLE_EQ(model.aspectRatio, 2);
    auto section = MotionPiBuildSection<PIMotionTweenPathSection>(model);
    section->GetController()->UpdateInspector();
    // Typing 50 gives a height of 50 / 2 = 25 units, which makes the path 1000 by 500 twips.
    MotionPiType(*section->width, 50);
    EXPECT_EQ(model.width, 50);
    EXPECT_EQ(model.height, 25);
    ASSERT_TRUE(LastStep());
    EXPECT_EQ(LastStep()->GetEditType(), PIMotionTweenPathController::kEditScale);
    const SRECT after = PathBounds(a);
    EXPECT_NEAR(after.xmax - after.xmin, 1000, 2);
    EXPECT_NEAR(after.ymax - after.ymin, 500, 2);

    // A locked width of 0 makes the height 0 too: the path goes.
    model.UpdateModel();
    section->GetController()->UpdateInspector();
    // 0 / 2 is 0, so both sizes are 0 and the path is deleted, as when both are cleared by hand.
    MotionPiType(*section->width, 0);
    EXPECT_EQ(model.height, 0);
    EXPECT_FALSE(a->HasAMotionPath());
}

TEST_F(MotionPiFixture, ASpanWithAFlatPathLeavesTheRatioOfAnEarlierOne)
{
    CPicFrame* tall = AddSpan(20, 0, 0);
    CPicFrame* flat = AddSpan(20, 0, 0);
    MovePathEnd(tall, 2000, 1000);
    // A move along x alone gives a path of no height. Dividing by that height is impossible, so
    // the span must be passed over when the ratio is worked out.
    MovePathEnd(flat, 3000, 0);
    SetUniformScaleLocked(true);
    // The flat span is selected last, so the ratio of 2 survives only if reading a flat path does
    // not reset it.
    SelectAll();
    model.UpdateModel();
    EXPECT_DOUBLE_EQ(model.aspectRatio, 2) << "the flat path gives no ratio of its own";
    // A span without a ratio does not count as a different one, although the widths of 100 and 150
    // units are mixed.
    EXPECT_FALSE(model.aspectRatioMixed);
    EXPECT_TRUE(model.widthMixed);
}

// The sections answer these questions without controls, controller or model, so plain instances
// are enough here.
TEST(MotionPiSections, AllFiveAreMadeForTheMotionTweenSelectionOnly)
{
    const std::pair<PISectionP, int> sections[] = {
        {PISection::Make<PIMotionTweenHeaderSection>(), 45}, {PISection::Make<PIMotionTweenEaseSection>(), 46},
        {PISection::Make<PIMotionTweenRotationSection>(), 47}, {PISection::Make<PIMotionTweenPathSection>(), 48},
        {PISection::Make<PIMotionTweenOptionsSection>(), 49}};
    for (const auto& [section, type] : sections) {
        SCOPED_TRACE(type);
        EXPECT_EQ(section->GetSectionType(), type);
        // The same id that PIMotionTweenModel returns from GetModelID, so all five sections work
        // on that one model.
        EXPECT_EQ(section->GetModelID(), 19);
        EXPECT_TRUE(section->SectionSupportsSelectionType(21));
        EXPECT_FALSE(section->SectionSupportsSelectionType(25));
        EXPECT_FALSE(section->SectionSupportsSelectionType(6));
        // NewSection has to make a section of the same kind, which the unchanged type number
        // shows.
        EXPECT_EQ(section->NewSection()->GetSectionType(), type);
    }
}

} // namespace

