// The frame inspector's model and sections without a window: what the model
// reads from selected frames (mixed values, defaults, sound lines,
// tweenability), one "Frame Property" step per change that leaves mixed
// values alone, the label rules, what the tween and sound sections show, and
// the Edit Envelope dialog the sound section opens.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <fstream>
#include <limits>
#include <sstream>

#include "AppFramework/MediaDocument.h"
#include "AppFramework/SketchDoc.h"
#include "TarvelPanels/EditEnvelopeIlskDialog.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/PIFrameModel.h"
#include "TarvelPanels/PIFrameSections.h"
#include "nubraui/ui/NodeBuilder.h"
#include "nubraui/controls/Dialog.h"
#include "playerengine/AuthorSound.h"
#include "playerengine/Sound.h"
#include "revozodod/UTF.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"
#include "Sound/SndEnvelopeModel.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/EnvelopeEditor.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace {

using namespace tarvel;

// A view that holds its own frame selection, so the tests decide what the model reads without a
// timeline window. The failure switch sits in the one getter through which a reader asks this view
// for selected frames, which lets a test break a read or a write at a chosen moment.
class FramePiTestView : public CSketchView {
public:
    // Reading the selection fails while `failSelection` is set (as an edit
    // that runs out of memory part way).
    CFrameSelectionList* GetFrameSelectionList() override
    {
        // The throw comes before the list is handed out, so a caller that meets it has no
        // selection to work on. Tests raise the flag just before the call under test and lower it
        // straight after, or later reads in the same test would throw too.
        if (failSelection)
            AfxThrowMemoryException();
        // The list belongs to the view. The pointer stays good as long as the view does, and a
        // change to `frames` is seen at the next read without telling the model.
        return &frames;
    }
    bool failSelection = false;
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList frames;
};

// Wires one document, view, manager and model together for the tests below. The model reaches the
// frames through the manager's selection, so a test changes the view's list and then calls
// UpdateModel to have the new frames read.
struct FramePiFixture : ::testing::Test {
    FramePiFixture()
    {
        // The document and the view must name the same scene. The view's page is also what allows
        // an edit: the step-naming test sets it to null and Apply then writes nothing.
        t.doc.SetCurrentPage(&t.scene);
        view.SetPage(&t.scene);
        model.SetManager(&manager);
        manager.GetSelection().document = &t.doc;
        manager.GetSelection().view = &view;
        // Four keyframes of two frames each, starting at frames 0, 2, 4 and 6. The ranges written
        // out by hand in the tests rest on these numbers.
        layer = t.AddLayer({2, 2, 2, 2});
        // The sync preference is stored outside the fixture and some tests set it to 3, so it is
        // put back to 0 here. Otherwise a frame's expected sync could depend on which test ran
        // before.
        kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"SoundSync", 0);
    }

    // Takes a keyframe's index, not a frame number: Frame(2) is the keyframe that starts at frame
    // 4.
    CPicFrame* Frame(int index)
    {
        // Children that are no frames are passed over without being counted, because `i++` is
        // reached when `f` is set and not otherwise.
        int i = 0;
        for (CPicObj* child = layer->GetFirstChild(); child; child = child->GetNext())
            if (CPicFrame* f = child->GetCPicFramePtr(); f && i++ == index)
                return f;
        // An index past the last keyframe gives null, which the tests do not check for, so they
        // stay within 0 to 3.
        return nullptr;
    }
    // Selects the first `count` keyframes (two frames each).
    void Select(int count)
    {
        view.frames.ResetList();
        // The two numbers are a start frame and a length. Select(3) covers frames 0 to 5, which
        // are the first three keyframes.
        view.frames.AddItem(CFrameSelection(layer, 0, 2 * count));
    }
    // Changes frames outside the step under test.
    template <class F> void Setup(F change)
    {
        // The change runs inside a transaction of its own, and the undo history is dropped
        // afterwards. The counts that follow therefore start at 0, and an expected UndoCount of 1
        // means the one step the test itself made. Calling this in the middle of a test also
        // discards the steps made so far.
        t.Begin();
        change();
        t.End();
        t.doc.FreeTransactions(0);
    }
    // Makes a sound item in the document's media list with a name and number but no samples. That
    // is enough for a frame to refer to it; tests that need a length or a loaded sound fill in
    // `sound->sound` afterwards.
    CMediaSound* AddSound(const char16_t* name, uint16_t number)
    {
        auto* sound = new CMediaSound;
        sound->Create(&t.doc, true);
        sound->SetLabel(name);
        sound->mediaNumber = number;
        return sound;
    }
    // Gives null when there is no step to undo. The pointer leads into the transaction itself, so
    // it is fetched anew after another Apply and not kept across an Undo.
    const TransactionDescriptor* LastStep() const
    {
        CUndoTransaction* u = t.doc.GetCurrentUndo();
        return u ? &u->m_descriptor : nullptr;
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // model and the manager go before the view and the document they point to.
    TimelineDocument t;
    FramePiTestView view;
    PIManager manager{nullptr};
    PIFrameModel model;
    CPicLayer* layer = nullptr;
};

// With an empty selection UpdateModel fills in defaults, but the sync mode comes from the stored
// preference. Without a view it takes another path and leaves the values alone.
TEST_F(FramePiFixture, NothingSelectedGivesTheDefaultsWithTheRememberedSync)
{
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"SoundSync", 3);
    // Values that differ from the defaults, so the checks show that UpdateModel really resets
    // them. The label must go from "old" to empty and the loop count from 9 to 1.
    model.label = CString(u"old");
    model.loopCount = 9;
    model.UpdateModel();
    EXPECT_EQ(model.referenceFrame, nullptr);
    EXPECT_TRUE(model.label.IsEmpty());
    EXPECT_EQ(model.syncMode, 3);
    EXPECT_EQ(model.loopCount, 1);
    EXPECT_EQ(model.soundName.Str(), u"None");
    EXPECT_EQ(model.soundInfo.Str(), u"No sound selected");
    EXPECT_EQ(model.GetModelID(), 4);
    EXPECT_EQ(model.GetHelpName(), u"HELPID_PI_FRAME");

    // Without a view: the values stay, only the reference and flags go.
    model.label = CString(u"kept");
    // A raised flag beside a kept label tells the two effects apart: the flag must drop while the
    // label survives.
    model.easeMixed = true;
    manager.GetSelection().view = nullptr;
    model.UpdateModel();
    EXPECT_EQ(model.label.Str(), u"kept");
    EXPECT_FALSE(model.easeMixed);
}

// Covers the mixed flags for values, for a sound against no sound, and for a tween's rotation,
// where two frames can differ in one part and agree in the others.
TEST_F(FramePiFixture, ADifferenceBetweenAnyNeighboursMakesAValueMixed)
{
    CMediaSound* beep = AddSound(u"beep", 1);
    Setup([&] {
        for (int i = 0; i < 3; ++i)
            Frame(i)->SetKeyMode(CPicFrame::kClassicTween);
        // Frames 0 and 1 differ while 1 and 2 agree. A comparison that let the last pair decide
        // would call 10, 20, 20 equal.
        Frame(0)->SetAcceleration(10);
        Frame(1)->SetAcceleration(20);
        Frame(2)->SetAcceleration(20);
    });
    Select(3);
    model.UpdateModel();
    EXPECT_EQ(model.referenceFrame, Frame(0));
    EXPECT_TRUE(model.easeMixed) << "A, B, B";
    // Ease is the acceleration with its sign turned. Even when mixed, the model carries the value
    // of the reference frame, here acceleration 10, so ease is -10.
    EXPECT_EQ(model.ease, -10);
    EXPECT_FALSE(model.soundMixed);
    EXPECT_FALSE(model.labelMixed);

    Setup([&] {
        // Frame 1 is given no sound. Having a sound and having none must count as different, just
        // as two different sounds do.
        Frame(0)->SetSound(beep);
        Frame(0)->SetLabel(CString(u"a"), CPicFrame::kLabelName);
        Frame(1)->SetLabel(CString(u"b"), CPicFrame::kLabelName);
    });
    Select(2);
    model.UpdateModel();
    EXPECT_TRUE(model.soundMixed);
    EXPECT_TRUE(model.labelMixed);

    // Rotation none against auto, both with direction auto and count 0.
    Setup([&] {
        // Both frames tween the same way and have a count of 0, so the rotate flag in the key mode
        // is the one difference. It must raise the kind's flag and leave those for the count and
        // the tween type down.
        Frame(2)->SetKeyMode(CPicFrame::kClassicTween);
        Frame(3)->SetKeyMode(int32_t{CPicFrame::kClassicTween} | CPicFrame::kRotate);
    });
    view.frames.ResetList();
    // Start 4 and length 4 cover frames 4 to 7, the third and fourth keyframes, which Select
    // cannot reach without the first two.
    view.frames.AddItem(CFrameSelection(layer, 4, 4));
    model.UpdateModel();
    EXPECT_TRUE(model.rotationKindMixed);
    EXPECT_FALSE(model.rotationCountMixed);
    EXPECT_FALSE(model.tweenTypeMixed);
}

// Follows one sound from an item without samples to a loaded one. The model is refreshed after
// each change, since it reads the frames when asked.
TEST_F(FramePiFixture, TheSoundLineLoopModeAndTweenabilityComeFromTheFrames)
{
    CMediaSound* sound = AddSound(u"tone", 2);
    Setup([&] {
        Frame(0)->SetSound(sound);
        // Endless looping is kept in the frame's loop count as a special value. The model turns it
        // into loop mode 1 instead of showing it as a number of repeats.
        Frame(0)->SetSoundLoops(PIFrameModel::kLoopForever);
    });
    Select(1);
    model.UpdateModel();
    EXPECT_EQ(model.soundName.Str(), u"tone");
    EXPECT_EQ(model.soundInfo.Str(), u"Sound not loaded");
    EXPECT_EQ(model.loopMode, 1);

    // 22050 Hz mono 8 bit, 22050 own samples (44100 at 44.1 kHz), 22050 bytes.
    sound->sound.format = 0x08;
    // The format and the sample count are set before AllocateBuffer, which takes no arguments and
    // has to work from what the sound already holds.
    sound->sound.nSamples = 22050;
    sound->AllocateBuffer();
    ASSERT_TRUE(sound->Loaded());
    model.UpdateModel();
    CString expected;
    // The expected line is built with the library's own formatter, so the test checks the numbers
    // passed and not the wording. 22050 samples at 22050 Hz last 1.0 second, and 22050 bytes make
    // 22.05 thousand.
    CMediaSound::FormatSoundString(&expected, 22, false, 8, 1.0, 22.05);
    EXPECT_EQ(model.soundInfo.Str(), expected.Str());

    // Empty keyframes tween neither way; the last one has no next frame.
    Select(4);
    model.UpdateModel();
    EXPECT_FALSE(model.shapeTweenable);
    EXPECT_FALSE(model.motionTweenable);
}

// UpdateModel works out an effect, a label and mixed flags from the frames, and none of that may
// be written back. The undo count shows that no step was made either.
TEST_F(FramePiFixture, ReadingNeverChangesAFrame)
{
    CMediaSound* sound = AddSound(u"tone", 2);
    SoundEnvelope fadeIn;
    fadeIn.Append({0, 0, 0});
    fadeIn.Append({100, 32768, 32768});
    Setup([&] {
        Frame(0)->SetSound(sound);
        // The envelope is set without naming an effect for it. If a read recognised the shape and
        // stored the matching effect, the value taken below would no longer agree.
        Frame(0)->SetSoundEnvelope(fadeIn);
        Frame(0)->SetLabel(CString(u"x"), CPicFrame::kLabelName);
    });
    const int effectBefore = Frame(0)->GetSoundEffect();
    Select(2);
    model.UpdateModel();
    EXPECT_EQ(Frame(0)->GetSoundEffect(), effectBefore);
    EXPECT_EQ(t.UndoCount(), 0);
    EXPECT_EQ(Frame(0)->GetLabel().Str(), u"x");
}

// ---------------------------------------------------------------------------
// Apply

TEST_F(FramePiFixture, AChangeIsOneStepThatLeavesMixedValuesAsEachFrameHasThem)
{
    CMediaSound* sound = AddSound(u"tone", 2);
    // One second at 44.1 kHz (no samples needed).
    sound->sound.format = static_cast<uint16_t>(soundformat::k16Bit | 3 << 2);
    // The length feeds the fade in case: its second point lies at a quarter of the sound, 44100 /
    // 4 = 11025.
    sound->sound.nSamples = 44100;
    // `change` does to the model what a section does after a user's choice, and `check` looks at
    // the frames once Apply has run. Both take their object as a parameter, so the table captures
    // nothing.
    struct Case {
        const char* what;
        std::function<void(PIFrameModel&)> change;
        std::function<void(FramePiFixture&)> check;
    };
    const Case cases[] = {
        {"blend on three frames with differing loop counts",
         [](PIFrameModel& m) {
             // A change has three parts: the new value, its mixed flag lowered, and the property
             // named as pending. The flag matters because Apply leaves a value alone while it is
             // marked mixed. Here the loop count's flag stays up, so the frames keep 2, 3 and 4.
             m.blend = 1;
             m.blendMixed = false;
             m.pendingChange = kFramePropBlend;
         },
         [](FramePiFixture& f) {
             EXPECT_EQ(f.Frame(0)->GetSoundLoops(), 2);
             EXPECT_EQ(f.Frame(1)->GetSoundLoops(), 3);
             EXPECT_EQ(f.Frame(2)->GetSoundLoops(), 4);
             for (int i = 0; i < 3; ++i)
                 EXPECT_EQ(f.Frame(i)->GetMorphType(), 1);
         }},
        {"clockwise with differing counts",
         [](PIFrameModel& m) {
             // The model's kind 2 is stored in the frame as rotate kind 1 together with the rotate
             // flag in the key mode. The count is still marked mixed, so the frames keep their own
             // 1, 2 and 3.
             m.rotationKind = 2;
             m.rotationKindMixed = false;
             m.pendingChange = kFramePropRotate;
         },
         [](FramePiFixture& f) {
             for (int i = 0; i < 3; ++i) {
                 EXPECT_EQ(f.Frame(i)->GetRotateKind(), 1);
                 EXPECT_EQ(f.Frame(i)->GetRotateTimes(), i + 1);
                 EXPECT_TRUE(f.Frame(i)->GetKeyMode() & CPicFrame::kRotate);
             }
         }},
        {"rotation none",
         [](PIFrameModel& m) {
             m.rotationKind = 0;
             m.rotationKindMixed = false;
             m.pendingChange = kFramePropRotate;
         },
         [](FramePiFixture& f) {
             for (int i = 0; i < 3; ++i) {
                 // A rotation of none sets the counts to 0 even though they were mixed: 1, 2 and 3
                 // all become 0, and the rotate flag leaves the key mode.
                 EXPECT_EQ(f.Frame(i)->GetRotateTimes(), 0);
                 EXPECT_FALSE(f.Frame(i)->GetKeyMode() & CPicFrame::kRotate);
             }
         }},
        {"the fade in effect becomes the frames' envelope",
         [](PIFrameModel& m) {
             m.effect = 5;
             m.effectMixed = false;
             m.pendingChange = kFramePropSoundEffect;
         },
         [](FramePiFixture& f) {
             for (int i = 0; i < 3; ++i) {
                 const SoundEnvelope* envelope = f.Frame(i)->GetSoundEnvelope();
                 // The two assertions leave this lambda early, so the points are not read through
                 // a null envelope or past its end.
                 ASSERT_NE(envelope, nullptr);
                 ASSERT_EQ(envelope->nPoints, 2);
                 EXPECT_EQ(envelope->points[0], (SoundEnvelopePoint{0, 0, 0}));
                 EXPECT_EQ(envelope->points[1], (SoundEnvelopePoint{44100 / 4, 32768, 32768}));
                 EXPECT_EQ(f.Frame(i)->GetSoundEffect(), 5);
             }
         }},
        {"the None sound",
         [](PIFrameModel& m) {
             // "None" is the name that stands for no sound at all. Apply takes the sound off the
             // frames instead of looking for an item of that name.
             m.soundName = CString(u"None");
             m.soundMixed = false;
             m.pendingChange = kFramePropSoundName;
         },
         [](FramePiFixture& f) {
             for (int i = 0; i < 3; ++i)
                 EXPECT_FALSE(f.Frame(i)->HasSound());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the starting state again for each case and empties the undo history, so each case
        // can expect exactly one step.
        Setup([&] {
            for (int i = 0; i < 3; ++i) {
                Frame(i)->SetKeyMode(int32_t{CPicFrame::kClassicTween} | CPicFrame::kRotate);
                // Rotation counts 1, 2, 3 and loop counts 2, 3, 4 differ from frame to frame. Had
                // they been alike, a change that wrongly overwrote them with the first frame's
                // value would be harder to see.
                Frame(i)->SetRotation(0, i + 1);
                Frame(i)->SetSound(sound);
                Frame(i)->SetSoundLoops(i + 2);
                Frame(i)->SetMorphType(0);
            }
        });
        Select(3);
        // Reading the frames again raises the mixed flags that the case before lowered and
        // replaces the values it set.
        model.UpdateModel();
        // Without these flags the checks that each frame kept its own value would prove nothing,
        // so the case stops here if they are down.
        ASSERT_TRUE(model.loopCountMixed);
        ASSERT_TRUE(model.rotationCountMixed);
        c.change(model);
        model.Apply();
        EXPECT_EQ(t.UndoCount(), 1);
        // -1 means that no change is waiting. Apply clears it after a successful write, so a
        // second Apply has nothing left to do.
        EXPECT_EQ(model.pendingChange, -1);
        c.check(*this);
        t.doc.Undo();
        // A single Undo has to bring the frames back, since the change was one step. The middle
        // frame is looked at because its 3 differs from the first frame's 2.
        EXPECT_EQ(Frame(1)->GetSoundLoops(), 3) << "undone";
        EXPECT_TRUE(Frame(1)->HasSound());
    }
}

// The class library throws by value: a change whose write fails that way is
// rolled back with the memory message and goes no further than the panel.
TEST_F(FramePiFixture, AChangeThatFailsPartWayIsRolledBackInThePanel)
{
    Select(1);
    model.UpdateModel();
    // Collects the alert texts so that they can be counted and compared. It has to exist before
    // Apply, which is where the message is raised.
    RecordingAlerts alerts;
    model.blend = 1;
    model.blendMixed = false;
    model.pendingChange = kFramePropBlend;
    // Raised after UpdateModel, so the first read succeeds and the failure falls inside Apply.
    view.failSelection = true;
    EXPECT_NO_THROW(model.Apply());
    view.failSelection = false;
    EXPECT_EQ(Frame(0)->GetMorphType(), 0);
    EXPECT_EQ(t.UndoCount(), 0);
    // Depth 0 shows that the transaction was closed as well as rolled back. One left open would
    // take in the edits that follow.
    EXPECT_EQ(t.scene.GetTransactionDepth(), 0);
    ASSERT_EQ(alerts.texts.size(), 1u);
    // `rfind(text, 0) == 0` looks for the text at position 0 and nowhere else, so it tests how the
    // message starts and leaves the rest free.
    EXPECT_EQ(alerts.texts[0].rfind(u"There is not enough memory", 0), 0u);
}

// Makes three changes of different types, text, integer and boolean, and checks how the value is
// written into each step's script. The last part covers Apply on a view without a page.
TEST_F(FramePiFixture, TheStepNamesThePropertyAndItsValue)
{
    CMediaSound* sound = AddSound(u"tone", 2);
    Setup([&] {
        Frame(0)->SetSound(sound);
        Frame(0)->SetKeyMode(CPicFrame::kClassicTween);
    });
    Select(1);
    model.UpdateModel();
    // The model holds the sync mode as a number, while the script names it: 3 is written as
    // 'stream'.
    model.syncMode = 3;
    model.syncModeMixed = false;
    model.pendingChange = kFramePropSoundSync;
    model.Apply();
    const TransactionDescriptor* step = LastStep();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->GetEditType(), PIFrameModel::kEditFramePropertyText);
    EXPECT_EQ(step->GetUndoString().Str(), u"Frame Property");
    const std::u16string script = step->GetJavascript().Str();
    EXPECT_NE(script.find(u"setFrameProperty('soundSync', 'stream')"), std::u16string::npos)
        << revozodod::utility::UTF16to8(script);
    EXPECT_EQ(Frame(0)->GetSoundSyncMode(), 3);

    // Both forms of the ease are set and must agree. The panel and the script use ease 40, and the
    // frame's acceleration is the same number with the other sign.
    model.ease = 40;
    model.acceleration = -40;
    model.easeMixed = false;
    model.pendingChange = kFramePropTweenEasing;
    model.Apply();
    // The descriptor is asked for again because this Apply made a new step. A number goes into an
    // integer edit, where the sync mode above went into a text edit.
    EXPECT_EQ(LastStep()->GetEditType(), PIFrameModel::kEditFramePropertyInteger);
    EXPECT_NE(LastStep()->GetJavascript().Str().find(u"('tweenEasing', 40)"), std::u16string::npos)
        << revozodod::utility::UTF16to8(LastStep()->GetJavascript().Str());
    model.scale = true;
    model.scaleMixed = false;
    model.pendingChange = kFramePropScale;
    model.Apply();
    EXPECT_NE(LastStep()->GetJavascript().Str().find(u"('motionTweenScale', true)"), std::u16string::npos)
        << revozodod::utility::UTF16to8(LastStep()->GetJavascript().Str());

    // A view that edits no page writes nothing and keeps the change pending.
    view.SetPage(nullptr);
    model.pendingChange = kFramePropSoundSync;
    // The count is taken after the earlier changes, so the comparison is about this Apply alone.
    const int steps = t.UndoCount();
    model.Apply();
    EXPECT_EQ(t.UndoCount(), steps);
    EXPECT_EQ(model.pendingChange, kFramePropSoundSync);
}

// ---------------------------------------------------------------------------
// Labels

TEST_F(FramePiFixture, CommentsNamesAndAnchorsFollowTheTypedText)
{
    // Each change below is followed by UpdateModel, because the next label rule starts from what
    // the model last read from the frame.
    Select(1);
    model.UpdateModel();
    // The leading "//" makes the label a comment and is not stored. "//intro" becomes the text
    // "intro" with the comment type, and reading the frame puts the slashes back.
    model.OnLabelTextChange(CString(u"//intro"));
    EXPECT_EQ(Frame(0)->GetLabelType(), CPicFrame::kLabelComment);
    EXPECT_EQ(Frame(0)->GetLabel().Str(), u"intro");

    model.UpdateModel();
    EXPECT_EQ(model.label.Str(), u"//intro");
    // Without the slashes the same text turns the comment back into a name. The stored text stays
    // "intro", so the label type is what changes.
    model.OnLabelTextChange(CString(u"intro"));
    EXPECT_EQ(Frame(0)->GetLabelType(), CPicFrame::kLabelName);
    EXPECT_EQ(Frame(0)->GetLabel().Str(), u"intro");

    model.UpdateModel();
    // Mode 2 makes the label an anchor, which a frame reports through IsBookmark.
    model.OnChangeLabelMode(2);
    EXPECT_TRUE(Frame(0)->IsBookmark());
    model.UpdateModel();
    model.OnLabelTextChange(CString(u"start"));
    EXPECT_TRUE(Frame(0)->IsBookmark()) << "an anchor stays an anchor";

    // Inside a movie clip symbol an anchor becomes a name.
    t.scene.SetSymbolType(1);
    model.UpdateModel();
    model.OnLabelTextChange(CString(u"inside"));
    // The typed text is still written, but the anchor is dropped both in the model and in the
    // frame. The symbol type is set back afterwards, as the scene belongs to the fixture.
    EXPECT_EQ(model.labelType, 0);
    EXPECT_FALSE(model.anchor);
    EXPECT_FALSE(Frame(0)->IsBookmark());
    EXPECT_EQ(Frame(0)->GetLabel().Str(), u"inside");
    t.scene.SetSymbolType(0);
}

// Changing the label type over two differently named frames must change the types and leave the
// names "a" and "b" as they are.
TEST_F(FramePiFixture, AMixedLabelIsNeverWritten)
{
    Setup([&] {
        Frame(0)->SetLabel(CString(u"a"), CPicFrame::kLabelName);
        Frame(1)->SetLabel(CString(u"b"), CPicFrame::kLabelName);
    });
    Select(2);
    model.UpdateModel();
    ASSERT_TRUE(model.labelMixed);
    model.OnChangeLabelMode(2);
    EXPECT_TRUE(Frame(0)->IsBookmark());
    EXPECT_TRUE(Frame(1)->IsBookmark());
    EXPECT_EQ(Frame(1)->GetLabel().Str(), u"b");

    model.UpdateModel();
    // Mode 1 is the comment entry of the type popup. With two different labels the frames end up
    // as plain names, no longer anchors, and their texts are kept.
    model.OnChangeLabelMode(1);
    EXPECT_EQ(Frame(0)->GetLabelType(), CPicFrame::kLabelName);
    EXPECT_EQ(Frame(1)->GetLabelType(), CPicFrame::kLabelName);
    EXPECT_EQ(Frame(0)->GetLabel().Str(), u"a");
}

// ---------------------------------------------------------------------------
// Sections built from their layouts

template <class S> std::shared_ptr<S> FramePiBuildSection(PIFrameModel& model)
{
    // Builds a section as the panel would, from its XML layout but without a window. The order is
    // fixed by what each step uses: the builder makes the controls, InitControls takes them over,
    // the controller is created, ConnectControls ties the two together, and the model comes last.
    auto section = PISection::Make<S>();
    const std::string name = revozodod::utility::UTF16to8(section->GetLayoutName());
    // The section names its own layout, and the file is looked up in the resource folder under
    // "xml". A file that cannot be opened leaves the text empty.
    std::ifstream in(kestopro::ResourceManager::FindResourceFolder() / "xml" / (name + ".xml"));
    std::stringstream text;
    text << in.rdbuf();
    nubraui::ui::UI_NodeBuilder builder(text.str(), name);
    nubraui::ui::UI_ControlIdMap controls;
    // Fills the map from control ids to controls that InitControls reads next. Controls of the
    // panel's own kinds are made by the function passed last.
    builder.Build(nullptr, controls, &PISection::InstantiateCustomControl);
    section->InitControls(builder, controls);
    section->CreateController();
    section->ConnectControls();
    // The controller gets a pointer to the fixture's model. The section is a local of the test and
    // so is gone before the model is destroyed.
    section->GetController()->SetModel(&model);
    return section;
}

// First checks which controls are shown for each tween type, then how the ease number reaches the
// frame, and last how the rotation popup and its count depend on each other.
TEST_F(FramePiFixture, TheTweenSectionShowsWhatTheTweenTypeTakes)
{
    auto section = FramePiBuildSection<PIFrameTweenSection>(model);
    // The key modes of two selected frames and the controls expected to show. `scale` stands for
    // the rotate popup as well. Two different tween types are mixed and hide the controls that
    // belong to one type.
    struct Case {
        int32_t first, second;
        bool ease, blend, scale;
    };
    const Case cases[] = {
        {CPicFrame::kShapeTween, CPicFrame::kShapeTween, true, true, false},
        {CPicFrame::kClassicTween, CPicFrame::kClassicTween, true, false, true},
        {CPicFrame::kClassicTween, CPicFrame::kShapeTween, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first * 10 + c.second);
        Setup([&] {
            Frame(0)->SetKeyMode(c.first);
            Frame(1)->SetKeyMode(c.second);
        });
        Select(2);
        // UpdateModel reads the frames into the model, and UpdateInspector brings the model into
        // the controls. In the other order the controls would show the case before.
        model.UpdateModel();
        section->GetController()->UpdateInspector();
        EXPECT_EQ(section->ease->IsVisible(), c.ease);
        EXPECT_EQ(section->inOutLabel->IsVisible(), c.ease);
        EXPECT_EQ(section->blend->IsVisible(), c.blend);
        EXPECT_EQ(section->scale->IsVisible(), c.scale);
        EXPECT_EQ(section->rotate->IsVisible(), c.scale);
        // Empty keyframes cannot tween: the warning shows.
        EXPECT_TRUE(section->warning->IsVisible());
    }

    // The last case left a shape tween on frame 1. Select(1) then narrows the selection to frame
    // 0, which is still a classic tween, so the ease shows again.
    Setup([&] { Frame(1)->SetKeyMode(CPicFrame::kClassicTween); });
    Select(1);
    model.UpdateModel();
    section->GetController()->UpdateInspector();
    // Positive is "out", negative is "in" and 0 has no word. 250 lies outside the range and still
    // counts as "out".
    const std::pair<double, std::u16string> eases[] = {{50, u"out"}, {-50, u"in"}, {0, u""}, {250, u"out"}};
    for (const auto& [value, text] : eases) {
        SCOPED_TRACE(value);
        // A typing session that is begun and given up must leave the number set here. The handler
        // is then called directly and has to read that number, not the "x".
        section->ease->SetNumber(value);
        section->ease->StartTyping(u"x");
        section->ease->CancelTyping();
        static_cast<PIFrameTweenController*>(section->GetController())->EaseControlChanged();
        EXPECT_EQ(section->inOutLabel->GetText(), text);
        // The frame stores the ease held to -100 to 100 with its sign turned: 50 gives -50, -50
        // gives 50, and 250 gives -100.
        EXPECT_EQ(Frame(0)->GetAcceleration(), -std::clamp(static_cast<int>(value), -100, 100));
    }

    // Clockwise with a count of 0 turns once and enables the count.
    section->rotate->UI_UserChose(2);
    // Entry 2 is clockwise. The frame had a count of 0, which would turn nothing, so the choice
    // raises it to 1.
    EXPECT_EQ(Frame(0)->GetRotateTimes(), 1);
    model.UpdateModel();
    section->GetController()->UpdateInspector();
    EXPECT_TRUE(section->rotationCount->IsEnabled());
    section->rotate->UI_UserChose(1);
    model.UpdateModel();
    section->GetController()->UpdateInspector();
    // Entry 1 leaves nothing for the count to say, so the count is disabled.
    EXPECT_FALSE(section->rotationCount->IsEnabled());
}

TEST_F(FramePiFixture, AnEditNeverWritesBackAValueChangedSinceTheLastRefresh)
{
    // The controls can be behind the frames, because an Undo does not pass through this section. A
    // later edit must write its own property and not the other values the controls still show.
    auto section = FramePiBuildSection<PIFrameTweenSection>(model);
    Setup([&] { Frame(0)->SetKeyMode(CPicFrame::kClassicTween); });
    Select(1);
    model.UpdateModel();
    section->GetController()->UpdateInspector();
    section->ease->SetNumber(50);
    static_cast<PIFrameTweenController*>(section->GetController())->EaseControlChanged();
    ASSERT_EQ(Frame(0)->GetAcceleration(), -50);
    // Undone while the panel still shows the typed ease.
    t.doc.Undo();
    // No refresh happens between the Undo and the toggle. The ease control still holds 50 while
    // the frame is back at 0, which is the state the test is about.
    ASSERT_EQ(Frame(0)->GetAcceleration(), 0);
    section->scale->Toggle();
    EXPECT_TRUE(Frame(0)->GetKeyMode() & CPicFrame::kScale);
    EXPECT_EQ(Frame(0)->GetAcceleration(), 0) << "the undone ease stays undone";
    // The undone ease no longer counts, so the one step is the scale change.
    EXPECT_EQ(t.UndoCount(), 1);
}

TEST_F(FramePiFixture, TheEaseEditorFindsItsFrameAgainOrOpensNothing)
{
    auto section = FramePiBuildSection<PIFrameTweenSection>(model);
    // The Custom Ease dialog opens (and is cancelled).
    kestopro::App app;
    // The dialog's layout is found through the application's resource manager, so it is set before
    // the dialog is first opened.
    app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
    int opened = 0;
    // The driver takes the place of the modal loop: it is handed the opened dialog and must close
    // it. Finding the curve control shows that the right dialog opened, and the bool adds 0 or 1
    // to the count.
    nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& window) {
        opened += nubraui::controls::FindViewByID(window, "UI_BEZIERCURVE") != nullptr;
        window.RequestCancel();
    });
    Setup([&] { Frame(0)->SetKeyMode(CPicFrame::kClassicTween); });
    Select(1);
    model.UpdateModel();
    section->editEase->Click();
    EXPECT_EQ(opened, 1);
    // The frame leaves the selection before the click.
    view.frames.ResetList();
    section->editEase->Click();
    // With nothing selected the click returns without a dialog, so the count stays at 1.
    EXPECT_EQ(opened, 1);
    // The driver is static and refers to the local `opened`. Left in place, it would be called by
    // a later dialog after that variable is gone.
    nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr);
}

TEST_F(FramePiFixture, TheSoundSectionListsLibrarySoundsAndKeepsCountsInRange)
{
    AddSound(u"b", 1);
    CMediaSound* a = AddSound(u"a", 2);
    CMediaSound* trashed = AddSound(u"gone", 3);
    // An item whose parent is the trash folder is still in the document's media list, so the
    // section has to leave it out by itself.
    trashed->SetParentID(kTrashFolderID);
    Setup([&] { Frame(0)->SetSound(a); });
    auto section = FramePiBuildSection<PIFrameSoundSection>(model);
    Select(1);
    model.UpdateModel();
    section->GetController()->UpdateInspector();
    // In the media list's order, without the trash.
    std::vector<std::u16string> listed{u"None"};
    for (CMediaElem* item = MediaDocument::GetFirstMedia(&t.doc); item; item = item->nextMedia)
        if (item != trashed)
            listed.push_back(item->GetLabel().Str());
    // "None" plus the two sounds that are not in the trash. The assertion makes sure the walk over
    // the media list really found them.
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(section->soundName->GetItems(), listed);
    // The popup's value is an index into its items. It is compared through the name because the
    // order follows the media list.
    EXPECT_EQ(section->soundName->GetItems()[static_cast<size_t>(section->soundName->GetValue())], u"a");

    // Loop hides the count; repeat shows 1 again.
    section->soundLoop->UI_UserChose(1);
    EXPECT_EQ(Frame(0)->GetSoundLoops(), PIFrameModel::kLoopForever);
    model.UpdateModel();
    section->GetController()->UpdateInspector();
    EXPECT_FALSE(section->loopCount->IsVisible());
    section->soundLoop->UI_UserChose(0);
    // The frame held the endless value, which is no usable count, so going back to repeat writes
    // 1.
    EXPECT_EQ(Frame(0)->GetSoundLoops(), 1);

    // Custom effect cancelled: frames and popup as they were.
    section->effect->UI_UserChose(7);
    EXPECT_EQ(Frame(0)->GetSoundEffect(), 0);
    EXPECT_EQ(section->effect->GetValue(), 0);

    // Start is not remembered, stream is.
    section->soundSync->UI_UserChose(1);
    // The fixture stored 0. The fallback of -1 tells a stored 0 from a missing entry.
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"SoundSync", -1), 0);
    section->soundSync->UI_UserChose(3);
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"SoundSync", -1), 3);

    // None resets the model's count, mode and effect.
    section->soundName->UI_UserChose(0);
    EXPECT_FALSE(Frame(0)->HasSound());
    // Taking the sound off also resets what the model kept about it, so a sound chosen next does
    // not inherit the old loop settings.
    EXPECT_EQ(model.loopCount, 1);
    EXPECT_EQ(model.loopMode, 0);
}

// Typing changes the popup at once but writes no frame until the text is committed. The later
// parts cover a commit without a difference, an edit given up, and a comment type without a text.
TEST_F(FramePiFixture, TheLabelSectionFollowsTheTypingAndAnUnlabelledFrameIsNoComment)
{
    auto section = FramePiBuildSection<PIFrameLabelSection>(model);
    Select(1);
    model.UpdateModel();
    section->GetController()->UpdateInspector();
    // With no label there is nothing to give a type to, so the popup is off while the text field
    // can be used.
    EXPECT_FALSE(section->typePopup->IsEnabled()) << "no label yet";
    EXPECT_TRUE(section->labelField->IsEnabled());
    // Typing //intro: comment from the first "//", enabled from the third character.
    const std::pair<std::u16string, bool> typed[] = {{u"/", true}, {u"//", false}, {u"//i", true}, {u"//intro", true}};
    for (const auto& [text, enabled] : typed) {
        SCOPED_TRACE(revozodod::utility::UTF16to8(text));
        // Plays one keystroke's worth of text. "/" is still a name and enables the popup, "//" is
        // a comment with no text and disables it, and "//i" has text again.
        section->labelField->UI_UserEditedText(text);
        EXPECT_EQ(section->typePopup->IsEnabled(), enabled);
    }
    // Value 1 is the comment entry. The popup got there from the typed text alone, as no frame has
    // been written yet.
    EXPECT_EQ(section->typePopup->GetValue(), 1);
    EXPECT_EQ(t.UndoCount(), 0) << "nothing is written while typing";
    section->labelField->UI_UserCommitted();
    EXPECT_EQ(Frame(0)->GetLabelType(), CPicFrame::kLabelComment);
    EXPECT_EQ(Frame(0)->GetLabel().Str(), u"intro");
    // The commit has made its step by now. This count is what the two edits below, which change
    // nothing, are compared with.
    const int steps = t.UndoCount();
    model.UpdateModel();
    section->GetController()->UpdateInspector();
    EXPECT_EQ(section->labelField->GetText(), u"//intro");
    // Committing the text the edit began with writes nothing.
    section->labelField->UI_UserEditedText(u"//intro");
    section->labelField->UI_UserCommitted();
    EXPECT_EQ(t.UndoCount(), steps);

    // An edit given up shows the frame's label again and writes nothing.
    section->labelField->UI_UserEditedText(u"other");
    // Gives the edit up as Escape would. The refresh then has to show the frame's own label and
    // not the "other" that was typed.
    section->labelField->CancelInteractiveChange();
    model.UpdateModel();
    section->GetController()->UpdateInspector();
    EXPECT_EQ(section->labelField->GetText(), u"//intro");
    EXPECT_EQ(t.UndoCount(), steps);

    // A comment flag left on a frame without a label is cleared on display.
    Setup([&] { Frame(1)->SetLabel(CString(), CPicFrame::kLabelComment); });
    view.frames.ResetList();
    // Start 2 and length 2 select the second keyframe alone, the one that was just given a comment
    // type with an empty label.
    view.frames.AddItem(CFrameSelection(layer, 2, 2));
    model.UpdateModel();
    section->GetController()->UpdateInspector();
    EXPECT_FALSE(section->typePopup->IsEnabled());
    EXPECT_EQ(Frame(1)->GetLabelType(), CPicFrame::kLabelName);
}

// The script icon has to keep up with changes made elsewhere, which the header learns of through
// broadcast messages. No UpdateInspector call comes between those messages and the checks.
TEST_F(FramePiFixture, TheHeaderShowsWhetherTheFirstFrameHasAScript)
{
    auto header = FramePiBuildSection<PIFrameHeaderSection>(model);
    EXPECT_EQ(header->proxyButton->GetImageBaseName(), "Frame");
    // The model is not refreshed in this test. UpdateInspector has to find the first selected
    // frame on its own.
    Select(2);
    header->GetController()->UpdateInspector();
    EXPECT_TRUE(header->scriptButton->IsVisible());
    EXPECT_EQ(header->scriptButton->GetImageBaseName(), "ActionItemEmpty");
    Frame(0)->Actions().SetActionText(CString(u"stop();"), true);
    // The script is set directly on the frame, so the test sends the message itself. The message
    // carries no frame: the header looks at its own frame again.
    ksadocmodel::messaging::GetNonEmptyActionContainerAddedMessageBroadcaster().BroadcastMessage({});
    EXPECT_EQ(header->scriptButton->GetImageBaseName(), "ActionItem") << "without a new selection";
    Frame(0)->Actions().SetActionText(CString(), true);
    ksadocmodel::messaging::GetNonEmptyActionContainerRemovedMessageBroadcaster().BroadcastMessage({});
    EXPECT_EQ(header->scriptButton->GetImageBaseName(), "ActionItemEmpty");
    // The icon follows the first selected frame only.
    Frame(1)->Actions().SetActionText(CString(u"play();"), true);
    // The message says that some frame gained a script. The header checks the first selected
    // frame, which is empty, and keeps the empty icon.
    ksadocmodel::messaging::GetNonEmptyActionContainerAddedMessageBroadcaster().BroadcastMessage({});
    EXPECT_EQ(header->scriptButton->GetImageBaseName(), "ActionItemEmpty");
    // Without a model there is no frame to ask, and the button is hidden instead of showing an old
    // state.
    header->GetController()->SetModel(nullptr);
    header->GetController()->UpdateInspector();
    EXPECT_FALSE(header->scriptButton->IsVisible());
}

TEST_F(FramePiFixture, TheTweenWarningNamesTheTweenThatWillNotOccur)
{
    RecordingAlerts alerts;
    auto section = FramePiBuildSection<PIFrameTweenSection>(model);
    const std::pair<int32_t, const char16_t*> cases[] = {
        {CPicFrame::kClassicTween, u"Motion tweening will not occur"},
        {CPicFrame::kShapeTween, u"Shape tweening will not occur"},
    };
    for (const auto& [mode, text] : cases) {
        // `mode = mode` makes a copy with a name of its own, because a structured binding cannot
        // be captured like a normal variable in C++17.
        Setup([&, mode = mode] { Frame(0)->SetKeyMode(mode); });
        Select(1);
        model.UpdateModel();
        section->GetController()->UpdateInspector();
        ASSERT_TRUE(section->warning->IsVisible());
        // Acts as a click on the warning, which raises the alert. The text is chosen by the tween
        // type the model last read, which is why the model is refreshed first.
        section->warning->UI_UserChangedValue(1);
        ASSERT_FALSE(alerts.texts.empty());
        EXPECT_EQ(alerts.texts.back().rfind(text, 0), 0u) << revozodod::utility::UTF16to8(alerts.texts.back());
    }
    const size_t shown = alerts.texts.size();
    // With no tween type there is nothing to warn about. OnWarnClick is called directly, as the
    // section would not offer the warning in that state.
    model.tweenType = 0;
    model.OnWarnClick();
    EXPECT_EQ(alerts.texts.size(), shown);
}

// A frame without a sound shows default settings that are disabled. Choosing a sound must write
// the sound and those settings together as one step.
TEST_F(FramePiFixture, AFrameWithoutASoundGetsWhatTheSectionShowedAndDifferentSoundsShowNone)
{
    CMediaSound* a = AddSound(u"a", 1);
    CMediaSound* b = AddSound(u"b", 2);
    auto section = FramePiBuildSection<PIFrameSoundSection>(model);
    Select(1);
    model.UpdateModel();
    section->GetController()->UpdateInspector();
    EXPECT_TRUE(section->soundName->IsEnabled());
    // The controls have different types, so each is cast to the common view class; a braced list
    // in a range-for needs one element type.
    for (nubraui::controls::UI_View* control :
         {static_cast<nubraui::controls::UI_View*>(section->effect.get()),
          static_cast<nubraui::controls::UI_View*>(section->soundSync.get()),
          static_cast<nubraui::controls::UI_View*>(section->soundLoop.get()),
          static_cast<nubraui::controls::UI_View*>(section->loopCount.get()),
          static_cast<nubraui::controls::UI_View*>(section->editEffect.get())})
        EXPECT_FALSE(control->IsEnabled());
    const auto& items = section->soundName->GetItems();
    // The position is looked up by name because the list follows the media list's order. The
    // assertion below keeps a missing name from being used as an index past the end.
    const size_t indexOfA = static_cast<size_t>(std::find(items.begin(), items.end(), u"a") - items.begin());
    ASSERT_LT(indexOfA, items.size());
    section->soundName->UI_UserChose(indexOfA);
    EXPECT_EQ(Frame(0)->GetSound(), a);
    EXPECT_EQ(Frame(0)->GetSoundSyncMode(), 0);
    EXPECT_EQ(Frame(0)->GetSoundLoops(), 1);
    EXPECT_EQ(Frame(0)->GetSoundEffect(), 0);
    // Sound, sync, loops and effect were written together, so a single Undo would take them back.
    EXPECT_EQ(t.UndoCount(), 1);

    Setup([&] { Frame(1)->SetSound(b); });
    Select(2);
    model.UpdateModel();
    section->GetController()->UpdateInspector();
    // Two different sounds have no common entry. The popup has index -1, is marked unknown, and
    // the info line is empty instead of describing the first sound.
    EXPECT_EQ(section->soundName->GetValue(), -1);
    EXPECT_TRUE(section->soundName->IsValueUnknown());
    EXPECT_TRUE(section->soundInfo->GetText().empty());
}

TEST_F(FramePiFixture, ACustomEaseShowsMixedUntilANumberIsTyped)
{
    auto section = FramePiBuildSection<PIFrameTweenSection>(model);
    Setup([&] {
        Frame(0)->SetKeyMode(CPicFrame::kClassicTween);
        // The curve's storage is made before the flag that says it is in use.
        Frame(0)->AllocateCustomEaseArray();
        Frame(0)->SetHasCustomEase(true);
    });
    Select(1);
    model.UpdateModel();
    section->GetController()->UpdateInspector();
    // A curve cannot be shown as one ease number, so the model reports it as mixed even though a
    // single frame is selected.
    EXPECT_TRUE(model.easeMixed) << "one frame with a custom curve";
    EXPECT_TRUE(section->ease->IsValueUnknown());
    EXPECT_TRUE(section->inOutLabel->GetText().empty());
    section->ease->SetNumber(-30);
    static_cast<PIFrameTweenController*>(section->GetController())->EaseControlChanged();
    // A typed number replaces the curve: -30 is stored as acceleration 30, the custom flag is
    // dropped, and the word "in" shows again.
    EXPECT_EQ(Frame(0)->GetAcceleration(), 30);
    EXPECT_FALSE(Frame(0)->HasCustomEase());
    EXPECT_EQ(section->inOutLabel->GetText(), u"in");
}

// The conversion is a static function, so it is tested without the fixture. It cuts off fractions
// and holds the result to 1 through 32766: 2.9 gives 2, -3 gives 1 and 1e12 gives 32766.
TEST(FramePiLoopCount, ATypedCountIsHeldToWhatTheFrameStores)
{
    const std::pair<double, int> cases[] = {{5, 5}, {0, 1}, {-3, 1}, {2.9, 2}, {1e12, 32766}, {32767, 32766}};
    for (const auto& [typed, stored] : cases) {
        SCOPED_TRACE(typed);
        // 0 is not among the expected results, so a call that left the count unset would fail the
        // comparison.
        int count = 0;
        EXPECT_TRUE(PIFrameSoundController::TypedLoopCount(typed, count));
        EXPECT_EQ(count, stored);
    }
    int count = 7;
    // These values have no whole number to be held to. The function answers false and leaves the
    // caller's count as it was, here 7.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(PIFrameSoundController::TypedLoopCount(bad, count));
        EXPECT_EQ(count, 7);
    }
}

// ---------------------------------------------------------------------------
// The Edit Envelope dialog the sound section's Edit... opens.

// A sound of `samples` 16-bit mono 44.1 kHz samples, loaded.
CMediaSound* LoadedSoundItem(FramePiFixture& f, const char16_t* name, uint16_t number, uint32_t samples)
{
    CMediaSound* item = f.AddSound(name, number);
    item->sound.format = static_cast<uint16_t>(soundformat::k16Bit | 3 << 2);
    item->sound.nSamples = samples;
    // Each 16-bit sample takes two bytes, so 44100 samples need 88200. The buffer and `dataLen`
    // must agree with the sample count.
    item->sound.samples = CSampleBuffer::Create(size_t{samples} * 2);
    item->sound.dataLen = samples * 2;
    return item;
}

// Supplies what an envelope dialog needs while a test runs: an application that finds the layouts,
// and a driver in place of the modal loop. It must be declared after the locals its driver refers
// to, so that it is destroyed before them.
struct EnvelopeDialogRun {
    explicit EnvelopeDialogRun(std::function<void(nubraui::controls::UI_Dialog&)> driver)
    {
        app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
        nubraui::controls::UI_Dialog::SetScriptedModalDriver(std::move(driver));
    }
    // The body runs before the members are destroyed, so the driver is removed while the
    // application still exists. This also holds when an assertion leaves the test early.
    ~EnvelopeDialogRun() { nubraui::controls::UI_Dialog::SetScriptedModalDriver(nullptr); }
    kestopro::App app;
};

// A control that is missing and one of another type both give null here, and the failure is
// recorded under the control's name. Null is still returned, so tests that keep the pointer assert
// on it before use.
template <class T> T* DialogControl(nubraui::controls::UI_Dialog& window, const char* name)
{
    auto* control = dynamic_cast<T*>(nubraui::controls::FindViewByID(window, name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Follows a fade in from the dialog's model to the frame's envelope. The two use different level
// scales: 131 is full in the dialog and 32768 is full in the frame.
TEST_F(FramePiFixture, EditEnvelopeOpensWithOneFullPointAndFadeInIsOneFramePropertyStep)
{
    CMediaSound* a = LoadedSoundItem(*this, u"a", 1, 44100);
    Setup([&] { Frame(0)->SetSound(a); });
    Select(1);
    model.UpdateModel();
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Sound Edit Frame Display", 0);
    SndEnvelopeModel* shown = nullptr;
    EnvelopeDialogRun run([&](nubraui::controls::UI_Dialog& window) {
        auto* editor = DialogControl<EnvelopeEditor>(window, "UI_ENVELOPEEDITOR");
        auto* effect = DialogControl<nubraui::controls::UI_Popup>(window, "UI_POP_EFFECT");
        // An assertion here leaves the driver, not the test, so the dialog would then return
        // without OK or Cancel having been requested.
        ASSERT_TRUE(editor && effect && editor->GetSndEnvelopeModel());
        shown = editor->GetSndEnvelopeModel();
        EXPECT_EQ(effect->GetValue(), 0);
        // The frame's envelope is empty, yet the editor needs a point to show and drag. It starts
        // with one at mark 0 with both channels at 131.
        ASSERT_EQ(shown->pointCount, 1) << "an empty envelope: one full point at the in point";
        EXPECT_EQ(shown->marks[0], 0);
        EXPECT_EQ(shown->levels1[0], 131);
        EXPECT_EQ(shown->levels2[0], 131);
        effect->UI_UserChose(SndEnvelopeModel::kFadeIn);
        ASSERT_EQ(shown->pointCount, 2);
        EXPECT_EQ(shown->levels1[0], 0);
        // The fade ends a quarter into the sound: 44100 / 4 = 11025.
        EXPECT_EQ(shown->marks[1], 44100 / 4);
        EXPECT_EQ(shown->levels2[1], 131);
        // Switches the ruler to frames. The choice goes into the preferences when OK is pressed,
        // so it is checked after the dialog has closed.
        DialogControl<UI_PictureButton_Kesto>(window, "UI_FRAMES")->Click();
        window.RequestDefault();
    });
    // The dialog answers 1 for OK and 2 for Cancel.
    EXPECT_EQ(dialogs::DoEditEnvelopeIlskDialog(&model, &view), 1);
    EXPECT_EQ(Frame(0)->GetSoundEffect(), SndEnvelopeModel::kFadeIn);
    EXPECT_EQ(model.effect, SndEnvelopeModel::kFadeIn);
    const SoundEnvelope* envelope = Frame(0)->GetSoundEnvelope();
    ASSERT_NE(envelope, nullptr);
    ASSERT_EQ(envelope->Count(), 2);
    EXPECT_EQ(envelope->points[0].level0, 0);
    EXPECT_EQ(envelope->points[1].mark44, 44100u / 4);
    // The dialog's 131 has become the frame's full level, 32768.
    EXPECT_EQ(envelope->points[1].level1, 32768);
    EXPECT_EQ(Frame(0)->GetSoundOutPoint44(), 44100) << "to the end became the sound's length";
    EXPECT_EQ(t.UndoCount(), 1);
    ASSERT_NE(LastStep(), nullptr);
    EXPECT_EQ(LastStep()->GetEditType(), PIFrameModel::kEditFramePropertyText);
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Sound Edit Frame Display", -1), 1);
    view.HandleEditUndo();
    EXPECT_EQ(Frame(0)->GetSoundEffect(), 0);
    // Undo brings back the empty envelope. The one point the dialog showed at the start was never
    // part of the frame.
    EXPECT_EQ(Frame(0)->GetSoundEnvelope()->Count(), 0);
}

// The popup has to recognise a shape made by dragging: a right channel at the bottom is the left
// channel effect, and any height between is custom. Cancel must then leave frame, history and
// ruler preference untouched.
TEST_F(FramePiFixture, EditEnvelopeNamesADraggedPresetShapeAndCancelWritesNothing)
{
    CMediaSound* a = LoadedSoundItem(*this, u"a", 1, 44100);
    Setup([&] { Frame(0)->SetSound(a); });
    Select(1);
    model.UpdateModel();
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Sound Edit Frame Display", 0);
    std::vector<int> named;
    EnvelopeDialogRun run([&](nubraui::controls::UI_Dialog& window) {
        auto* editor = DialogControl<EnvelopeEditor>(window, "UI_ENVELOPEEDITOR");
        auto* effect = DialogControl<nubraui::controls::UI_Popup>(window, "UI_POP_EFFECT");
        ASSERT_TRUE(editor && effect && editor->GetSndEnvelopeModel());
        const SndEnvelopeModel& m = *editor->GetSndEnvelopeModel();
        auto* manager = nubraui::ui::UI_NodeManager::Get(true);
        // The right channel's only point, dragged to the bottom, then half way up.
        const float x = m.envelope2Rect.x;
        const float bottom = m.envelope2Rect.y + m.envelope2Rect.h;
        // Levels are drawn 131 units high, so bottom - 131 grabs the point at full level. The
        // first drag goes 100 below the bottom and is held to 0. The second therefore starts at
        // the bottom itself and ends 60 above it.
        for (const auto& [from, to] : {std::pair{bottom - 131, bottom + 100}, std::pair{bottom, bottom - 60}}) {
            // The press goes to the editor directly, while the move and the release go through the
            // node manager.
            editor->UI_DoMouseEvent(editor, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1, {x, from}, 0));
            manager->DispatchMouseEvent(nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kMove, 1, 1, {x, to}, 0));
            manager->DispatchMouseEvent(nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kRelease, 1, 1, {x, to}, 0));
            // Read after each release, so the list shows the effect named by each of the two
            // drags.
            named.push_back(static_cast<int>(effect->GetValue()));
        }
        DialogControl<UI_PictureButton_Kesto>(window, "UI_FRAMES")->Click();
        window.RequestCancel();
    });
    EXPECT_EQ(dialogs::DoEditEnvelopeIlskDialog(&model, &view), 2);
    EXPECT_EQ(named, (std::vector<int>{SndEnvelopeModel::kLeftChannel, SndEnvelopeModel::kCustom}));
    EXPECT_EQ(Frame(0)->GetSoundEffect(), 0);
    EXPECT_EQ(t.UndoCount(), 0);
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Sound Edit Frame Display", -1), 0)
        << "Cancel keeps even the ruler choice";
    // Without a model there is nothing to edit, and the answer is the same as for Cancel.
    EXPECT_EQ(dialogs::DoEditEnvelopeIlskDialog(nullptr, &view), 2);
}

// A write that fails part way: the step is taken back, the failure is
// told, and the dialog stays open; OK again then writes.
TEST_F(FramePiFixture, EditEnvelopesFailedWriteLeavesNoStepAndKeepsTheDialogOpen)
{
    CMediaSound* a = LoadedSoundItem(*this, u"a", 1, 44100);
    Setup([&] { Frame(0)->SetSound(a); });
    Select(1);
    model.UpdateModel();
    RecordingAlerts alerts;
    // Taken inside the driver, since the dialog can no longer be asked once it has returned.
    bool stayed = false;
    EnvelopeDialogRun run([&](nubraui::controls::UI_Dialog& window) {
        auto* effect = DialogControl<nubraui::controls::UI_Popup>(window, "UI_POP_EFFECT");
        ASSERT_TRUE(effect);
        effect->UI_UserChose(SndEnvelopeModel::kFadeIn);
        // Raised after the effect is chosen, so that choice goes through and the failure falls
        // into the write that OK starts.
        view.failSelection = true;
        window.RequestDefault();
        view.failSelection = false;
        stayed = !window.IsClosed();
        EXPECT_EQ(Frame(0)->GetSoundEffect(), 0);
        EXPECT_EQ(t.UndoCount(), 0) << "no step left of the failed write";
        // The panel's model must not show the new effect while the frame still has the old one.
        EXPECT_EQ(model.effect, 0);
        // The dialog kept the chosen fade, so the second OK writes it without the user choosing it
        // again.
        window.RequestDefault();
    });
    EXPECT_EQ(dialogs::DoEditEnvelopeIlskDialog(&model, &view), 1);
    EXPECT_TRUE(stayed) << "the dialog stays after the failure";
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(alerts.texts[0].rfind(u"There is not enough memory", 0), 0u)
        << revozodod::utility::UTF16to8(alerts.texts[0]);
    EXPECT_EQ(Frame(0)->GetSoundEffect(), SndEnvelopeModel::kFadeIn);
    // One step in all: the failed attempt has not left an empty one behind.
    EXPECT_EQ(t.UndoCount(), 1);
}

// A failed OK followed by Cancel keeps the stored ruler choice.
TEST_F(FramePiFixture, EditEnvelopesFailedOkThenCancelKeepsTheRulerChoice)
{
    CMediaSound* a = LoadedSoundItem(*this, u"a", 1, 44100);
    Setup([&] { Frame(0)->SetSound(a); });
    Select(1);
    model.UpdateModel();
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Sound Edit Frame Display", 0);
    RecordingAlerts alerts;
    EnvelopeDialogRun run([&](nubraui::controls::UI_Dialog& window) {
        // Changes the ruler in the dialog alone. The failed OK must not store it, or the Cancel
        // that follows could no longer take it back.
        DialogControl<UI_PictureButton_Kesto>(window, "UI_FRAMES")->Click();
        view.failSelection = true;
        window.RequestDefault();
        view.failSelection = false;
        EXPECT_FALSE(window.IsClosed());
        window.RequestCancel();
    });
    EXPECT_EQ(dialogs::DoEditEnvelopeIlskDialog(&model, &view), 2);
    EXPECT_EQ(alerts.texts.size(), 1u);
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Sound Edit Frame Display", -1), 0);
}

// OK without a change still writes the model's values (the out point to the
// end becomes the sound's length) in one step that Undo takes back, and
// stops the sound that Play started.
TEST_F(FramePiFixture, EditEnvelopeOkWithoutAChangeWritesAndStopsPlaying)
{
    CMediaSound* a = LoadedSoundItem(*this, u"a", 1, 44100);
    Setup([&] { Frame(0)->SetSound(a); });
    Select(1);
    model.UpdateModel();
    // A frame that was just given a sound plays it to the end, stored as a special value and not
    // as a length. The test depends on starting from it.
    ASSERT_EQ(Frame(0)->GetSoundOutPoint44(), SndEnvelopeModel::kToEnd);
    CAuthorSoundMix* mix = CAuthorSoundMix::theSoundMix();
    ASSERT_NE(mix, nullptr);
    // The mix is shared by the whole program, so sounds left from another test are removed before
    // the playing ones are counted.
    mix->RemoveAll();
    EnvelopeDialogRun run([&](nubraui::controls::UI_Dialog& window) {
        DialogControl<UI_PictureButton_Kesto>(window, "UI_PLAY")->Click();
        EXPECT_EQ(mix->PlayingCount(), 1u);
        window.RequestDefault();
    });
    EXPECT_EQ(dialogs::DoEditEnvelopeIlskDialog(&model, &view), 1);
    EXPECT_EQ(mix->PlayingCount(), 0u) << "OK stopped the sound";
    // The open end has been replaced by the sound's real length, 44100, although the user changed
    // nothing. That is why this OK makes a step.
    EXPECT_EQ(Frame(0)->GetSoundOutPoint44(), 44100);
    EXPECT_EQ(Frame(0)->GetSoundEffect(), 0);
    EXPECT_EQ(t.UndoCount(), 1);
    view.HandleEditUndo();
    EXPECT_EQ(Frame(0)->GetSoundOutPoint44(), SndEnvelopeModel::kToEnd);
}

// One pair of in and out points is written to frames whose sounds differ in length. Each frame
// holds the points to its own sound, and a frame without a sound stays without one.
TEST_F(FramePiFixture, EditEnvelopeWritesEverySoundFrameOfTheRangeWithinItsOwnLength)
{
    CMediaSound* longer = LoadedSoundItem(*this, u"long", 1, 44100);
    CMediaSound* shorter = LoadedSoundItem(*this, u"short", 2, 10000);
    Setup([&] {
        Frame(0)->SetSound(longer);
        Frame(1)->SetSound(shorter);
    });
    Select(3);  // the third keyframe has no sound
    model.UpdateModel();
    EnvelopeDialogRun run([&](nubraui::controls::UI_Dialog& window) {
        auto* editor = DialogControl<EnvelopeEditor>(window, "UI_ENVELOPEEDITOR");
        ASSERT_TRUE(editor && editor->GetSndEnvelopeModel());
        // Set on the dialog's model directly. Both points fit the first sound with its 44100
        // samples, but 30000 lies beyond the second one's 10000.
        editor->GetSndEnvelopeModel()->SetInOut(5000, 30000);
        DialogControl<nubraui::controls::UI_Popup>(window, "UI_POP_EFFECT")->UI_UserChose(SndEnvelopeModel::kFadeOut);
        window.RequestDefault();
    });
    EXPECT_EQ(dialogs::DoEditEnvelopeIlskDialog(&model, &view), 1);
    for (int i : {0, 1})
        EXPECT_EQ(Frame(i)->GetSoundEffect(), SndEnvelopeModel::kFadeOut) << i;
    EXPECT_FALSE(Frame(2)->HasSound());
    EXPECT_EQ(Frame(0)->GetSoundInPoint44(), 5000);
    EXPECT_EQ(Frame(0)->GetSoundOutPoint44(), 30000);
    EXPECT_EQ(Frame(1)->GetSoundInPoint44(), 5000);
    // The smaller of 30000 and 10000. The in point of 5000 fits both sounds and is kept.
    EXPECT_EQ(Frame(1)->GetSoundOutPoint44(), 10000) << "held to the shorter sound";
    EXPECT_EQ(t.UndoCount(), 1);
    view.HandleEditUndo();
    for (int i : {0, 1})
        EXPECT_EQ(Frame(i)->GetSoundEffect(), 0) << i;
}

// Frames 10 to 20 selected on three layers: every sound keyframe there
// takes the effect, the one that starts at frame 9 too; a sound before the
// range keeps none.
TEST_F(FramePiFixture, EditEnvelopeOverThreeLayersWritesEverySoundKeyframeOfTheRange)
{
    CMediaSound* a = LoadedSoundItem(*this, u"a", 1, 44100);
    // Keyframes (frame numbers from 1): 10-20; 10-14 and 15-20; 9-20. Each
    // layer's first keyframe lies before the range.
    CPicLayer* layers[3] = {t.AddLayer({9, 11}), t.AddLayer({9, 5, 6}), t.AddLayer({8, 12})};
    // Does what the fixture's Frame does, but for a given layer, as these keyframes are not on the
    // fixture's own.
    const auto key = [](CPicLayer* on, int index) {
        int i = 0;
        for (CPicObj* child = on->GetFirstChild(); child; child = child->GetNext())
            if (CPicFrame* f = child->GetCPicFramePtr(); f && i++ == index)
                return f;
        // The cast gives this return the same type as the one above, which the lambda's deduced
        // return type requires.
        return static_cast<CPicFrame*>(nullptr);
    };
    // One sound keyframe by layer and keyframe index, and whether it touches the selected range.
    struct Key {
        int layer;
        int index;
        bool inRange;
    };
    // The layers' keyframes start at frames 0 and 9; 0, 9 and 14; and 0 and 8, counted from 0. The
    // range covers 9 to 19, so {2, 1}, which starts at 8, reaches into it, while {0, 0} ends at 8
    // and stays out.
    const Key keys[] = {{0, 0, false}, {0, 1, true}, {1, 1, true}, {1, 2, true}, {2, 1, true}};
    Setup([&] {
        for (const Key& k : keys)
            key(layers[k.layer], k.index)->SetSound(a);
    });
    view.frames.ResetList();
    // Start 9 and length 11, counted from 0, are frames 10 to 20 counted from 1.
    for (CPicLayer* on : layers)
        view.frames.AddItem(CFrameSelection(on, 9, 11));
    model.UpdateModel();
    EnvelopeDialogRun run([&](nubraui::controls::UI_Dialog& window) {
        DialogControl<nubraui::controls::UI_Popup>(window, "UI_POP_EFFECT")->UI_UserChose(SndEnvelopeModel::kFadeIn);
        window.RequestDefault();
    });
    EXPECT_EQ(dialogs::DoEditEnvelopeIlskDialog(&model, &view), 1);
    for (const Key& k : keys) {
        SCOPED_TRACE(testing::Message() << "layer " << k.layer << ", keyframe " << k.index);
        CPicFrame* frame = key(layers[k.layer], k.index);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetSoundEffect(), k.inRange ? SndEnvelopeModel::kFadeIn : 0);
        const SoundEnvelope* envelope = frame->GetSoundEnvelope();
        // A frame without an envelope and one with an empty envelope are both counted as 0 points.
        // A fade in has 2.
        EXPECT_EQ(envelope ? envelope->Count() : 0, k.inRange ? 2 : 0);
    }
    EXPECT_EQ(t.UndoCount(), 1) << "one step";
    view.HandleEditUndo();
    for (const Key& k : keys) {
        SCOPED_TRACE(testing::Message() << "undone: layer " << k.layer << ", keyframe " << k.index);
        CPicFrame* frame = key(layers[k.layer], k.index);
        EXPECT_EQ(frame->GetSoundEffect(), 0);
        EXPECT_EQ(frame->GetSoundEnvelope() ? frame->GetSoundEnvelope()->Count() : 0, 0);
        // The out points are checked too, because OK had replaced the open end with the sound's
        // length in the frames it wrote.
        EXPECT_EQ(frame->GetSoundOutPoint44(), SndEnvelopeModel::kToEnd);
    }
}

TEST_F(FramePiFixture, EditEnvelopePlaysUntilCancelAndTheZoomButtonsFollowTheFirstZoom)
{
    CMediaSound* a = LoadedSoundItem(*this, u"a", 1, 44100);
    Setup([&] { Frame(0)->SetSound(a); });
    Select(1);
    model.UpdateModel();
    CAuthorSoundMix* mix = CAuthorSoundMix::theSoundMix();
    ASSERT_NE(mix, nullptr);
    mix->RemoveAll();
    // Read before the dialog opens, so the last check can show that zooming in the dialog did not
    // reach the frame.
    const int zoom = Frame(0)->GetSoundZoomLevel();
    EnvelopeDialogRun run([&](nubraui::controls::UI_Dialog& window) {
        auto* zoomIn = DialogControl<UI_PictureButton_Kesto>(window, "UI_ZOOMIN");
        auto* zoomOut = DialogControl<UI_PictureButton_Kesto>(window, "UI_ZOOMOUT");
        auto* play = DialogControl<UI_PictureButton_Kesto>(window, "UI_PLAY");
        ASSERT_TRUE(zoomIn && zoomOut && play);
        EXPECT_TRUE(play->IsEnabled());
        play->Click();
        EXPECT_EQ(mix->PlayingCount(), 1u);
        EXPECT_TRUE(zoomIn->IsEnabled() && zoomOut->IsEnabled()) << "as the layout has them";
        zoomIn->Click();
        // The zoom buttons are first set by a zoom, not on opening. One click leads to level 1 and
        // a second to level 0, where zooming in ends and its button goes off.
        EXPECT_TRUE(zoomIn->IsEnabled()) << "level 1";
        zoomIn->Click();
        EXPECT_FALSE(zoomIn->IsEnabled()) << "level 0";
        EXPECT_TRUE(zoomOut->IsEnabled());
        window.RequestCancel();
    });
    EXPECT_EQ(dialogs::DoEditEnvelopeIlskDialog(&model, &view), 2);
    EXPECT_EQ(mix->PlayingCount(), 0u) << "Cancel stopped the sound";
    EXPECT_EQ(Frame(0)->GetSoundZoomLevel(), zoom) << "nothing written";
}

// Goes through the section's own button instead of calling the dialog, first with Cancel and then
// with OK.
TEST_F(FramePiFixture, TheSoundSectionsEditOpensTheEnvelopeDialog)
{
    CMediaSound* a = LoadedSoundItem(*this, u"a", 1, 44100);
    Setup([&] { Frame(0)->SetSound(a); });
    auto section = FramePiBuildSection<PIFrameSoundSection>(model);
    Select(1);
    model.UpdateModel();
    section->GetController()->UpdateInspector();
    int opened = 0;
    // This driver cancels. A second one replaces it further down, and the destructor of `run`
    // removes whichever is installed at the end.
    EnvelopeDialogRun run([&](nubraui::controls::UI_Dialog& window) {
        opened += nubraui::controls::FindViewByID(window, "UI_ENVELOPEEDITOR") != nullptr;
        window.RequestCancel();
    });
    ASSERT_TRUE(section->editEffect->IsEnabled());
    section->editEffect->Click();
    EXPECT_EQ(opened, 1);
    // Opening and cancelling must not leave a step, so the single step counted after OK belongs to
    // the fade in.
    EXPECT_EQ(t.UndoCount(), 0);
    // "Fade in" and OK: one step, and the section shows the effect.
    nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& window) {
        DialogControl<nubraui::controls::UI_Popup>(window, "UI_POP_EFFECT")->UI_UserChose(SndEnvelopeModel::kFadeIn);
        window.RequestDefault();
    });
    section->editEffect->Click();
    EXPECT_EQ(Frame(0)->GetSoundEffect(), SndEnvelopeModel::kFadeIn);
    EXPECT_EQ(t.UndoCount(), 1);
    // The test does not refresh the section after OK. The popup shows the new effect as a result
    // of the click itself.
    EXPECT_EQ(section->effect->GetValue(), SndEnvelopeModel::kFadeIn);
}

} // namespace
