// The timeline's tween and motion commands. The motion of a motion tween
// span is played by a test double of the frame's motion interface that
// keeps its state as "key=value;" pairs in the span's motion text, so that
// every change it makes is recorded for undo and shows in the document's
// canonical text.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocVersions.h"
#include "Utility/MotionPresetsMessages.h"
#include "Utility/tests/ScriptCommandRunners.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"
#include "FrameMotion/FrameMotion.h"
#include "TimelineTestSupport.h"
#include "Utility/MasterHandlers.h"
#include "mivrel/Exceptions.h"
#include "nubraui/controls/Controls.h"

namespace {

// Queries read a key from the span's text and commands write one, so a test can see which command
// reached the motion and with what arguments. Splitting and joining are different: they change the
// layer's spans themselves. The public fields let a test set what the text can't hold.
class MotionDouble : public kestopro::FrameMotion
{
public:
    // A key that was never written gives an empty string, so the queries comparing with "1" answer
    // no for a fresh span.
    static std::string Get(CPicFrame* span, const std::string& key)
    {
        const std::map<std::string, std::string> values = Parse(span);
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
    // Parses the whole text, changes one key and writes all of it back. The map sorts the keys, so
    // the text does not depend on the order of the writes: "kind=a;" with 3d set to 1 becomes
    // "3d=1;kind=a;".
    void Set(CPicFrame* span, const std::string& key, const std::string& value)
    {
        std::map<std::string, std::string> values = Parse(span);
        values[key] = value;
        std::string text;
        for (const auto& [k, v] : values)
            text += k + "=" + v + ";";
        // As the frame's own setters: marked for redraw, then recorded.
        span->Invalidate(CPicObj::kInvalidateSelf);
        // Must come before the text is replaced, since undo can only bring back the state that was
        // recorded.
        span->SaveUndo();
        span->SetMotionObjectXML(CString(text.c_str()));
        // Throws once the change has been made and recorded, so that the command under test has
        // something to roll back.
        if (failAfterChange)
            AfxThrowMemoryException();
    }

    // A null span is answered with false here and in Has3DMotionProperties. The other queries
    // expect a real span.
    bool IsMotionObject(CPicFrame* span, bool) override { return span && span->GetSpanType() == CPicFrame::kMotionSpan; }
    bool HasMotionTargetObject(CPicFrame* span) override { return span->GetFirstChild() != nullptr; }
    CPicObj* GetMotionTargetObject(CPicFrame* span) override { return span->GetFirstChild(); }
    bool HasAMotionPath(CPicFrame* span) override { return Get(span, "path") == "1"; }
    bool Has3DMotionProperties(CPicFrame* span) override { return span && Get(span, "3d") == "1"; }
    bool HasColorChanges(CPicFrame* span) override { return Get(span, "colour") == "1"; }
    bool HasFilterProperties(CPicFrame* span) override { return Get(span, "filter") == "1"; }
    // Whether an object is placed in 3D is decided by the test through placed3D, not by the
    // object's own matrix.
    bool Has3DPlacement(CPicObj* object) override { return placed3D.count(object) != 0; }
    void ConvertMotionObject3Dto2D(CPicFrame* span) override { Set(span, "3d", "0"); }
    void ConvertMotionObject2Dto3D(CPicFrame* span) override { Set(span, "3d", "1"); }
    void RecalculateMotionObjectFrames(CPicFrame*) override { ++recalculated; }
    bool GetMotionObjectXML(CPicFrame* span, CString& xml, const CString* name) override
    {
        // Plays a span that has no motion to hand out; xml is then left as the caller passed it.
        if (noXml)
            return false;
        // The name is written just when one is given. The fixed attribute is not ASCII, so a
        // preset saved in an encoding other than UTF-8 would differ from the expected bytes.
        xml = CString((std::string("<Motion") + (name ? " name=\"" + name->ToUtf8() + "\"" : "") + " \xC3\xA9t\xC3\xA9>" +
                       span->GetMotionObjectXML().ToUtf8() + "</Motion>")
                          .c_str());
        return true;
    }
    void PasteMotionProperties(CPicFrame* span, const CString&, uint32_t sourceOffset, uint32_t sourceCount, bool is3D,
        const SPOINT3D&, const SPOINT& center2D, uint32_t targetOffset, uint32_t, uint32_t mask) override
    {
        // The arguments that matter are written as one text with slashes between them, the mask in
        // hex. The target count and the 3D centre are left out.
        std::ostringstream s;
        s << sourceOffset << "/" << sourceCount << "/" << is3D << "/" << center2D.x << "/" << targetOffset << "/"
          << std::hex << mask;
        Set(span, "pasted", s.str());
    }
    void SplitMotionObject(CPicFrame* span, int frame) override
    {
        // Both values are read before the span is shortened. Splitting 0..5 at frame 2 leaves a
        // length of 2 - 0 = 2 in the old span and gives the new one 6 - 2 = 4, that is 0..1 and
        // 2..5.
        const int first = span->FrameNum();
        const int duration = span->GetDuration();
        span->SetDuration(frame - first);
        auto* rest = new CPicFrame;
        span->Layer()->AddChild(rest, CPicObj::kAfterSibling, span);
        rest->SetKeyMode(CPicFrame::kMotionSpan);
        rest->SetDuration(duration - (frame - first));
        // Both halves carry the same text, and with it the same kind, so they could be joined
        // again.
        rest->SetMotionObjectXML(span->GetMotionObjectXML());
    }
    // The result does not say whether the spans were joined. It is true just when this call is the
    // first to fail under the given flag, which is how one command over many spans can show its
    // caution once.
    bool JoinToNextMotion(CPicFrame* span, bool& shown) override
    {
        CPicFrame* next = span->GetNext() ? span->GetNext()->GetCPicFramePtr() : nullptr;
        if (next && Get(next, "kind") == Get(span, "kind")) {
            // Read before the next span is cleared, because its frames are then added to this one:
            // 3 + 3 makes 6.
            const int duration = next->GetDuration();
            next->Clear();
            span->SetDuration(span->GetDuration() + duration);
            return false;
        }
        // An earlier pair has already raised the caution, so this one stays apart in silence. A
        // span with no next span takes the same way as one of another kind.
        if (shown)
            return false;
        shown = true;
        return true;
    }
    void ReverseMotionObject(CPicFrame* span) override { Set(span, "reversed", "1"); }
    void ReverseMotionPath(CPicFrame* span) override { Set(span, "pathReversed", "1"); }
    // Kept as a "hidden" key for each group, so that a span without the key counts as visible.
    bool GetKeyframesVisible(CPicFrame* span, uint32_t group) override
    {
        return Get(span, "hidden" + std::to_string(group)) != "1";
    }
    void SetKeyframesVisible(CPicFrame* span, uint32_t group, bool on) override
    {
        Set(span, "hidden" + std::to_string(group), on ? "0" : "1");
    }
    void SetMotionPathKeyframesRovingStatus(CPicFrame* span, bool roving) override
    {
        Set(span, "roving", roving ? "1" : "0");
    }
    // Answers whether the span is in the state asked about. A span without the key counts as not
    // roving, so asking with false gives true.
    bool GetAllMotionPathKeyframesRovingStatus(CPicFrame* span, bool roving) override
    {
        return (Get(span, "roving") == "1") == roving;
    }
    // Puts the range, the kind of move and the distance into one value: "+" when move is set and
    // "=" otherwise. Frames 1 to 2 moved by 3 give "1..2+3".
    void MoveAllMotionPropertyKeyframes(CPicFrame* span, int first, int last, int delta, bool move) override
    {
        Set(span, "moved", std::to_string(first) + ".." + std::to_string(last) + (move ? "+" : "=") +
                               std::to_string(delta));
    }
    // Without a selection, or when it does not come down to a single motion span, nothing is
    // written. The mask is stored in decimal.
    void InsertPropertyKeyframe(CPicPage*, CFrameSelectionList* sel, uint32_t mask) override
    {
        bool whole = false;
        if (CPicFrame* span = sel ? sel->GetSingleSelectedMotionObjFrame(&whole) : nullptr)
            Set(span, "keys", std::to_string(mask));
    }
    void ClearPropertyKeyframe(CPicPage*, CFrameSelectionList* sel, uint32_t) override
    {
        bool whole = false;
        if (CPicFrame* span = sel ? sel->GetSingleSelectedMotionObjFrame(&whole) : nullptr)
            Set(span, "keys", "0");
    }

    std::set<CPicObj*> placed3D;
    int recalculated = 0;
    bool noXml = false;
    bool failAfterChange = false;

private:
    // Splits at each ";" and then at the first "=", and skips pieces that have none. A value may
    // therefore contain "=", but a ";" in it would cut it short.
    static std::map<std::string, std::string> Parse(CPicFrame* span)
    {
        std::map<std::string, std::string> values;
        std::istringstream in(span->GetMotionObjectXML().ToUtf8());
        std::string pair;
        while (std::getline(in, pair, ';'))
            if (const size_t eq = pair.find('='); eq != std::string::npos)
                values[pair.substr(0, eq)] = pair.substr(eq + 1);
        return values;
    }
};

class TweenCommandsTest : public TimelineCommandTest
{
protected:
    // The double is installed by pointer for all the code under test. It is a member, so it
    // already exists when this body runs, and the destructor takes the pointer back before the
    // member goes.
    TweenCommandsTest() { kestopro::SetFrameMotion(&motion); }
    ~TweenCommandsTest() override { kestopro::SetFrameMotion(nullptr); }

    // A layer on top of motion spans, each given as "kind:duration", with a
    // target object in each span.
    CPicLayer* MotionLayer(const std::vector<std::pair<std::string, int>>& spans)
    {
        std::vector<int> durations;
        for (const auto& s : spans)
            durations.push_back(s.second);
        CPicLayer* layer = t.AddLayer(durations, u"M");
        layer->SetToTweenLayer();
        size_t i = 0;
        // Pairs the keyframes with the given spans by position, which works because the layer was
        // made with one keyframe for each duration.
        for (CPicObj* key = layer->GetFirstChild(); key; key = key->GetNext(), ++i) {
            CPicFrame* span = key->GetCPicFramePtr();
            span->SetKeyMode(CPicFrame::kMotionSpan);
            span->SetMotionObjectXML(CString(("kind=" + spans[i].first + ";").c_str()));
            // The first child is what the double reports as the motion's target; without it the
            // span would have none.
            span->AddChild(NewDrawing(1), CPicObj::kLast);
        }
        return layer;
    }

    MotionDouble motion;
};

TEST_F(TweenCommandsTest, ClassicTweenTogglesAndShapeTweenNeedsTweenableKeyframes)
{
    CPicLayer* layer = t.AddLayer({3, 3});
    AddStrokes(layer->FindFrame(0), 1);
    AddStrokes(layer->FindFrame(3), 2);
    // One selected frame stands for its whole span, so the commands act on the keyframe at 0 and
    // not on the one at 3.
    CFrameSelectionList first = Select({CFrameSelection(layer, 0, 1)});
    Settle();
    EXPECT_TRUE(Model().OnUpdateFrameCreateShapetween(&first));
    ExpectUndoRedo([&] { Model().OnFrameCreateShapetween(0, &first); });
    EXPECT_EQ(layer->FindFrame(0)->GetSpanType(), CPicFrame::kShapeTween);

    // Set directly and not through a command, to start from a finished classic tween. Neither
    // tween can then be created, yet running the classic command again still has an effect.
    layer->FindFrame(0)->SetKeyMode(CPicFrame::kClassicTween);
    EXPECT_FALSE(Model().OnUpdateFrameCreateClassicTween(&first));
    EXPECT_FALSE(Model().OnUpdateFrameCreateShapetween(&first));
    // All classic tween: the command removes it.
    ExpectUndoRedo([&] { Model().CreateClassicMotionTween(0, &first); });
    EXPECT_EQ(layer->FindFrame(0)->GetSpanType(), CPicFrame::kStatic);
    EXPECT_TRUE(usage.Names().empty());
    EXPECT_TRUE(Model().OnUpdateFrameCreateClassicTween(&first));
    // A movie clip turned in 3D selected on the stage: no classic tween,
    // once the view has a live stage.
    auto* clip = new CPicSymbol(false);
    double values[16];
    // Sixteen different numbers make a matrix that can't be taken for an untransformed one.
    for (int i = 0; i < 16; ++i)
        values[i] = i + 1;
    ASSERT_TRUE(clip->SetMatrix3DArray(values, 16));
    layer->FindFrame(0)->AddChild(clip, CPicObj::kLast);
    clip->Select(true, false);
    EXPECT_TRUE(Model().OnUpdateFrameCreateClassicTween(&first));
    RecordingStagePlayer player;
    // The player is the one thing that changes between the two checks, which shows that the 3D
    // rule needs it. It is local to the test and is taken off the view again at the end.
    view.SetStagePlayer(&player);
    EXPECT_FALSE(Model().OnUpdateFrameCreateClassicTween(&first));
    clip->Select(false, false);
    EXPECT_TRUE(Model().OnUpdateFrameCreateClassicTween(&first));
    view.SetStagePlayer(nullptr);
}

TEST_F(TweenCommandsTest, MotionTweenItemTogglesAndCopyMotionGoesToTheView)
{
    CPicLayer* layer = MotionLayer({{"a", 5}});
    CFrameSelectionList inside = Select({CFrameSelection(layer, 1, 2)});
    bool isTween = false;
    // The item stays enabled on a span that already is a motion tween, and isTween tells the
    // caller so. For the still layer further down it comes back false.
    EXPECT_TRUE(Model().OnUpdateFrameCreatemotiontween(&inside, isTween, nullptr));
    EXPECT_TRUE(isTween);
    EXPECT_TRUE(Model().OnUpdateRemoveMotion(&inside));
    // The second argument decides the answer for a motion span: the same selection is refused with
    // false and accepted with true.
    EXPECT_FALSE(Model().OnUpdateCopyMotion(&inside, false));
    EXPECT_TRUE(Model().OnUpdateCopyMotion(&inside, true));
    // Copy Motion writes the span's motion to the motion clipboard file;
    // the view's Paste Motion takes only motion XML from it.
    track.mSelection = inside;
    EXPECT_FALSE(CSketchView::MotionClipboardFileExists());
    Model().OnCopyMotion();
    ASSERT_TRUE(CSketchView::MotionClipboardFileExists());
    std::ifstream file(CSketchView::GetMotionClipboardFilename().ToUtf8());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "kind=a;");
    // The double's text "kind=a;" is no motion XML. The file exists and is still not taken for a
    // tween, so the paste below must leave the document as it was.
    EXPECT_FALSE(CSketchView::MotionClipboardContainsNewTween());
    const std::string before = Dump();
    Model().OnPasteMotion();
    EXPECT_EQ(Dump(), before);
    CPicLayer* still = t.AddLayer({4});
    CFrameSelectionList plain = Select({CFrameSelection(still, 0, 1)});
    // An empty keyframe takes no motion; one with content does.
    EXPECT_FALSE(Model().OnUpdateFrameCreatemotiontween(&plain, isTween, nullptr));
    AddStrokes(still->FindFrame(0), 1);
    EXPECT_TRUE(Model().OnUpdateFrameCreatemotiontween(&plain, isTween, nullptr));
    EXPECT_FALSE(isTween);
    EXPECT_FALSE(Model().OnUpdateFrameCreatemotiontween(nullptr, isTween, nullptr));
}

// On classic tweens the motion commands run the configuration's scripts:
// without a script host or without the script they are disabled.
TEST_F(TweenCommandsTest, ClassicMotionCommandsNeedTheirScripts)
{
    CPicLayer* layer = t.AddLayer({3, 3});
    CPicFrame* key = layer->FindFrame(0);
    auto* object = new CPicSymbol(false);
    key->AddChild(object, CPicObj::kLast);
    key->SetKeyMode(CPicFrame::kClassicTween);
    CFrameSelectionList classic = Select({CFrameSelection(layer, 0, 1)});
    const std::filesystem::path clipboard(CSketchView::GetMotionClipboardFilename().ToUtf8());
    const std::filesystem::path scripts(CSketchView::GetConfigJavaScriptDir().ToUtf8());
    std::filesystem::create_directories(clipboard.parent_path());
    std::filesystem::create_directories(scripts);
    // The paste commands need something on the motion clipboard. With the file there from the
    // start, the cases differ in just the host and the scripts.
    std::ofstream(clipboard) << "classic motion";
    struct Case {
        const char* name;
        bool host, files;
        bool enabled;
    } cases[] = {
        {"no script host", false, true, false},
        {"no scripts", true, false, false},
        {"host and scripts", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"CopyMotion.jsks", "PasteMotion.jsks", "PasteMotionSpecial.jsks"}) {
            // Scripts that an earlier case or run has left behind are removed first, or "no
            // scripts" could find some.
            std::filesystem::remove(scripts / name);
            if (c.files)
                std::ofstream(scripts / name) << "// motion\n";
        }
        // Any command runner counts as a script host. It is taken away at the end of each round,
        // so that the next case starts without one.
        if (c.host)
            scripttest::SetCommandRunner([](const CString&, CString*, bool) { return true; });
        EXPECT_EQ(Model().OnUpdateCopyMotion(&classic, false), c.enabled);
        EXPECT_EQ(Model().OnUpdatePasteMotion(&classic, object, true), c.enabled);
        EXPECT_EQ(Model().OnUpdatePasteMotionSpecial(&classic, object, true, false), c.enabled);
        scripttest::SetCommandRunner(nullptr);
    }
}

TEST_F(TweenCommandsTest, JoiningShowsTheCautionOnceAndJoinsWhatMatches)
{
    // Two spans of kind a match and become 0..5. The c span matches neither that one nor d, so
    // these stay apart at 6..8 and 9..11.
    CPicLayer* layer = MotionLayer({{"a", 3}, {"a", 3}, {"c", 3}, {"d", 3}});
    CFrameSelectionList all = Select({CFrameSelection(layer, 0, 12)});
    EXPECT_TRUE(Model().OnUpdateJoinMotionObjects(&all));
    ExpectUndoRedo([&] { Model().OnJoinMotionObjects(&all); });
    EXPECT_EQ(Spans(layer), "[0..5] [6..8] [9..11]");
    // Once per command, though two pairs stayed apart (and once more in
    // the redo of the check).
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_NE(boxes.seen[0].text.find(u"Unable to join the selected motion objects."), std::u16string::npos);
    EXPECT_EQ(boxes.seen[0].buttons, u"OK*");
    EXPECT_TRUE(boxes.seen[0].busyCursorSuppressed); // shown in the middle of the edit
    EXPECT_TRUE(alerts.texts.empty());
    EXPECT_EQ(HistoryOf(t.doc).GetCurrentUndo()->GetDescriptor().GetEditType(), 352);

    // Split at a frame inside a span; not where a span starts.
    CFrameSelectionList at = Select({CFrameSelection(layer, 2, 1)});
    CFrameSelectionList start = Select({CFrameSelection(layer, 6, 1)});
    EXPECT_TRUE(Model().OnUpdateSplitMotionObject(&at));
    EXPECT_FALSE(Model().OnUpdateSplitMotionObject(&start));
    ExpectUndoRedo([&] { Model().OnSplitMotionObject(&at); });
    EXPECT_EQ(Spans(layer), "[0..1] [2..5] [6..8] [9..11]");
}

TEST_F(TweenCommandsTest, SingleSpanMotionCommandsAreOneStepEach)
{
    CPicLayer* layer = MotionLayer({{"a", 6}});
    CPicFrame* span = layer->FindFrame(0);
    // Gives the span a motion path, which the double otherwise reports as missing.
    motion.Set(span, "path", "1");
    CFrameSelectionList one = Select({CFrameSelection(layer, 2, 1)});
    auto model = [&] { return Model(); };
    // The rows run in this order on one span, and some build on the row before: non-roving takes
    // back roving, and showing all keyframes takes back the hidden scale group.
    const struct {
        const char* what;
        std::function<bool()> enabled;
        std::function<void()> command;
        const char* key;
        const char* value;
    } cases[] = {
        {"roving", [&] { return model().OnUpdateMakeMotionKeyframesRoving(&one); },
         [&] { model().OnMakeMotionKeyframesRoving(&one); }, "roving", "1"},
        {"non-roving", [&] { return model().OnUpdateMakeMotionKeyframesNonRoving(&one); },
         [&] { model().OnMakeMotionKeyframesNonRoving(&one); }, "roving", "0"},
        {"reverse", [&] { return model().OnUpdateReverseMotion(&one); }, [&] { model().OnReverseMotion(&one); },
         "reversed", "1"},
        {"reverse path", [&] { return model().OnUpdateReverseMotionPath(&one); },
         [&] { model().OnReverseMotionPath(&one); }, "pathReversed", "1"},
        {"hide scale keyframes", [] { return true; }, [&] { model().OnViewKey(&one, TimelineModel::kScaleGroup); },
         "hidden24", "1"},
        {"show all keyframes", [] { return true; }, [&] { model().OnViewKeyAll(&one); }, "hidden24", "0"},
        {"insert colour keyframes", [] { return true; },
         [&] { model().OnInsertPropertyKey(&one, TimelineModel::kColorGroup); }, "keys", "15360"},
        {"clear keyframes", [] { return true; }, [&] { model().OnClearPropertyKey(&one, TimelineModel::kAllGroups); },
         "keys", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.enabled());
        ExpectUndoRedo(c.command);
        EXPECT_EQ(MotionDouble::Get(span, c.key), c.value);
        // Whatever the command, the newest step has the same edit type.
        EXPECT_EQ(HistoryOf(t.doc).GetCurrentUndo()->GetDescriptor().GetEditType(), 353);
    }
    // Starts as true so that the null span below has something to clear: without a span the item
    // is both disabled and unchecked.
    bool checked = true;
    EXPECT_TRUE(Model().OnUpdateViewKey(span, TimelineModel::kScaleGroup, checked));
    EXPECT_TRUE(checked);
    EXPECT_FALSE(Model().OnUpdateViewKey(nullptr, TimelineModel::kScaleGroup, checked));
    EXPECT_FALSE(checked);

    // A failure inside the motion rolls the step back.
    const std::string before = Dump();
    const int steps = UndoSteps();
    // The double now throws after it has changed the text. The command has to catch this, bring
    // the old text back and leave no step in the history.
    motion.failAfterChange = true;
    Model().OnReverseMotion(&one);
    motion.failAfterChange = false;
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(UndoSteps(), steps);
}

TEST_F(TweenCommandsTest, TheThreeDSwitchNeedsAPlacedTargetAndANewEnoughDocument)
{
    CPicLayer* layer = MotionLayer({{"a", 4}});
    CPicFrame* span = layer->FindFrame(0);
    CFrameSelectionList one = Select({CFrameSelection(layer, 1, 1)});
    // The first case meets all three conditions, and each of the others misses exactly one: player
    // version 10, script version 3 or a target placed in 3D.
    const struct {
        bool placed;
        int player, script;
        bool enabled;
    } cases[] = {
        {true, 10, 3, true}, {true, 9, 3, false}, {true, 10, 2, false}, {false, 10, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.player) + " " + std::to_string(c.script));
        motion.placed3D.clear();
        if (c.placed)
            motion.placed3D.insert(span->GetFirstChild());
        VersionsOf(t.doc).SetASVersion(c.script);
        PublishProfilesOf(t.doc).WritePublishProfileInt(u"Vector", u"Version", c.player);
        EXPECT_EQ(Model().OnUpdate3DTween(&one), c.enabled);
    }
    // The last case left the versions at 10 and 3 but took the target out, so putting the target
    // back is enough to allow the command.
    motion.placed3D.insert(span->GetFirstChild());
    ExpectUndoRedo([&] { Model().On3DTween(&one); });
    EXPECT_EQ(MotionDouble::Get(span, "3d"), "1");
    EXPECT_EQ(motion.recalculated, 1);
}

TEST_F(TweenCommandsTest, MotionPropertiesCopiedFrom3DAreNotPastedOnto2D)
{
    CPicLayer* from = MotionLayer({{"a", 4}});
    CPicLayer* onto = MotionLayer({{"b", 4}});
    // The source span is in 3D and the target span is not, which is what separates the two paste
    // commands. Both change colour, so the dialog can offer that group.
    motion.Set(from->FindFrame(0), "3d", "1");
    motion.Set(onto->FindFrame(0), "colour", "1");
    motion.Set(from->FindFrame(0), "colour", "1");
    // Drops the steps that the calls to Set have just recorded, so that the counts of 0 below hold
    // for copying and for the cancelled paste.
    HistoryOf(t.doc).FreeTransactions(0);
    CFrameSelectionList source = Select({CFrameSelection(from, 1, 1)});
    CFrameSelectionList target = Select({CFrameSelection(onto, 2, 1)});
    EXPECT_TRUE(Model().OnUpdateCopyMotionProperties(&source));
    // Asked before anything has been copied: without copied properties the command is disabled,
    // whatever the selection.
    EXPECT_FALSE(Model().OnUpdatePasteMotionPropertiesSpecial(&target));
    Model().OnCopyMotionProperties(&source);
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_TRUE(TimelineModel::m_motionPropertiesClipboardData.is3D);
    // The offset counts from the start of the span, so frame 1 of a span that starts at 0 gives 1.
    EXPECT_EQ(TimelineModel::m_motionPropertiesClipboardData.frameOffset, 1u);
    // A plain paste can't leave out the 3D part and is refused on a 2D span, while Paste Special
    // stays available.
    EXPECT_FALSE(Model().OnUpdatePasteMotionProperties(&target));
    EXPECT_TRUE(Model().OnUpdatePasteMotionPropertiesSpecial(&target));

    // A cancelled Paste Special changes nothing; OK pastes with the groups
    // chosen (colour transforms alone), the colour choice offered since both
    // spans change colour.
    bool offeredColour = false;
    bool answer = false;
    // Runs in place of the user for each dialog that opens, and answer chooses between Cancel and
    // OK. The same script thus serves both the cancelled and the accepted paste.
    TimelineDialogsScripted dialogs([&](nubraui::controls::UI_Dialog& window) {
        using nubraui::controls::UI_Checkbox;
        auto* colours = dynamic_cast<UI_Checkbox*>(FindViewByID(window, "ID_PASTEPROPSCOLORXFORM"));
        ASSERT_TRUE(colours) << "the paste special dialog";
        offeredColour = colours->IsEnabled();
        for (const char* name : {"ID_PASTEPROPSPOSITION", "ID_PASTEPROPSROTATION", "ID_PASTEPROPSSCALE",
                                 "ID_PASTEPROPSSKEW", "ID_PASTEPROPSCOLORXFORM", "ID_PASTEPROPSFILTERS"}) {
            auto* box = dynamic_cast<UI_Checkbox*>(FindViewByID(window, name));
            ASSERT_TRUE(box) << name;
            // Toggles a box just when its state differs from the wanted one, which is on for the
            // colour box and off for the rest. Disabled boxes are left alone.
            if (box->IsEnabled() && (box->GetValue() == 1) != (box == colours))
                box->Toggle();
        }
        answer ? window.RequestDefault() : window.RequestCancel();
    });
    const std::string before = Dump();
    Model().OnPasteMotionPropertiesSpecial(&target);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_TRUE(offeredColour);
    answer = true;
    ExpectUndoRedo([&] { Model().OnPasteMotionPropertiesSpecial(&target); });
    // One run for the cancelled paste and one for the accepted one, so undo and redo did not open
    // the dialog again.
    EXPECT_EQ(dialogs.runs, 2);
    // Source offset 1, count 1, 3D yes, centre at x 0, target offset 2, then the mask. 3c00 is
    // 15360 in hex, the value of the colour group alone.
    EXPECT_EQ(MotionDouble::Get(onto->FindFrame(0), "pasted"), "1/1/1/0/2/3c00");
}

TEST_F(TweenCommandsTest, SpanStyleDropsMoveMotionKeyframesInPlace)
{
    CPicLayer* layer = MotionLayer({{"a", 8}});
    CFrameSelection source(layer, 1, 2);
    CFrameSelection target(layer, 4, 2);
    // Both ranges lie in the same motion span, so its property keyframes move by 4 - 1 = 3 frames
    // while the span keeps its length of 8.
    ExpectUndoRedo([&] { Model().F5_DoDropFrames(&source, &target, false, false, false); });
    EXPECT_EQ(MotionDouble::Get(layer->FindFrame(0), "moved"), "1..2+3");
    EXPECT_EQ(Spans(layer), "[0..7]");
}

// Adds a preset folder of its own, one selected motion span and a scripted name dialog. A test
// sets name, runs the save command and then looks at the files, the alerts and the refusals.
class MotionPresetTest : public TweenCommandsTest
{
protected:
    MotionPresetTest()
    {
        folder = std::filesystem::path(std::getenv("KESTO_TEST_ROOT") ? std::getenv("KESTO_TEST_ROOT") : "/tmp") /
                 "presets";
        // Files left by an earlier test or run would otherwise bring up the question about
        // replacing a preset, or be counted as new.
        std::filesystem::remove_all(folder);
        TimelineModel::SetMotionPresetsFolderForTesting(CString(folder.string().c_str()));
        layer = MotionLayer({{"a", 4}});
        one = Select({CFrameSelection(layer, 1, 1)});
    }
    // The folder setting is static and would outlast the fixture, so it is cleared here.
    ~MotionPresetTest() override { TimelineModel::SetMotionPresetsFolderForTesting(CString()); }

    static std::string Read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A folder that does not exist gives an empty list, so a test need not care whether the save
    // created it. Sorted, because a directory is read in no fixed order.
    std::vector<std::string> Files()
    {
        std::vector<std::string> out;
        if (std::filesystem::exists(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::filesystem::path folder;
    std::u16string name = u"Bounce";
    // The preset name dialog: `name` typed and OK (a refused name, then
    // Cancel); Cancel for no name. The dialog's refusals are counted.
    int refusals = 0;
    TimelineDialogsScripted dialogs{[this](nubraui::controls::UI_Dialog& window) {
        // The script is called for every dialog, and the text field is what marks the name dialog.
        // A window without one is the message that refuses the name.
        auto* field = dynamic_cast<nubraui::controls::UI_TextEdit*>(FindViewByID(window, "UI_INPUT_TEXT"));
        if (!field) {
            // The message refusing the name.
            ++refusals;
            return window.RequestDefault();
        }
        if (name.empty())
            return window.RequestCancel();
        field->UI_UserEditedText(name);
        window.RequestDefault();
        // OK leaves the dialog open when the name is refused, so it is cancelled here; otherwise
        // it would go on waiting for an answer.
        if (!window.IsClosed())
            window.RequestCancel();
    }};
    CPicLayer* layer = nullptr;
    CFrameSelectionList one;
};

TEST_F(MotionPresetTest, APresetIsTheSpansMotionInUtf8WithoutAMark)
{
    EXPECT_TRUE(Model().OnUpdateSaveMotion(&one));
    // An open Motion Presets panel hears of the new file.
    struct Refreshes : orrin::messaging::Listener<const kestopro::messaging::RefreshMotionPresetsMessage&> {
        void ListenToMessage(const kestopro::messaging::RefreshMotionPresetsMessage&) override { ++count; }
        int count = 0;
    } refreshes;
    refreshes.ListenTo(kestopro::messaging::GetRefreshMotionPresetsMessageBroadcaster());
    Model().OnSaveMotion(&one);
    EXPECT_EQ(Files(), std::vector<std::string>{"Bounce.xml"});
    // The whole file is compared, so a byte order mark in front of the first "<" would fail the
    // test as surely as a wrong encoding.
    EXPECT_EQ(Read(folder / "Bounce.xml"), "<Motion name=\"Bounce\" \xC3\xA9t\xC3\xA9>kind=a;</Motion>");
    EXPECT_EQ(UndoSteps(), 0);
    EXPECT_EQ(refreshes.count, 1);

    // Over an existing name: No keeps the old file byte for byte, Yes
    // replaces it.
    motion.Set(layer->FindFrame(0), "kind", "b");
    const std::string old = Read(folder / "Bounce.xml");
    alerts.answer = alertstyle::kAnswerNo;
    Model().OnSaveMotion(&one);
    EXPECT_EQ(Read(folder / "Bounce.xml"), old);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find(u"A preset named 'Bounce' already exists"), std::u16string::npos);
    alerts.answer = alertstyle::kAnswerYes;
    Model().OnSaveMotion(&one);
    EXPECT_NE(Read(folder / "Bounce.xml"), old);
    EXPECT_EQ(Files(), std::vector<std::string>{"Bounce.xml"});
}

TEST_F(MotionPresetTest, NamesThatAreNoPlainFileNamesAndFailedWritesChangeNothing)
{
    // Each is refused once: by the name dialog, or by the command when the
    // dialog lets it through.
    for (const char16_t* bad : {u"../escape", u"a/b", u"..", u"tab\tname"}) {
        SCOPED_TRACE(CString(bad).ToUtf8());
        name = bad;
        alerts.texts.clear();
        refusals = 0;
        Model().OnSaveMotion(&one);
        EXPECT_TRUE(Files().empty());
        EXPECT_EQ(alerts.texts.size() + refusals, 1u);
    }
    // Listing the folder would miss this one: "../escape" taken as a path would put the file
    // beside the folder and not in it.
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escape.xml"));

    // Cancelled, or no motion text: nothing is written.
    name.clear();
    Model().OnSaveMotion(&one);
    name = u"Bounce";
    motion.noXml = true;
    Model().OnSaveMotion(&one);
    motion.noXml = false;
    EXPECT_TRUE(Files().empty());

    // A write that fails leaves the old preset in place.
    Model().OnSaveMotion(&one);
    const std::string old = Read(folder / "Bounce.xml");
    // A directory under the name the save writes to first makes that write fail. The finished
    // preset must be replaced only after a successful write, so it keeps its old bytes, and the
    // directory in the way is not removed.
    std::filesystem::create_directory(folder / ".Bounce.xml.saving");
    alerts.answer = alertstyle::kAnswerYes;
    motion.Set(layer->FindFrame(0), "kind", "c");
    Model().OnSaveMotion(&one);
    EXPECT_EQ(Read(folder / "Bounce.xml"), old);
    EXPECT_TRUE(std::filesystem::is_directory(folder / ".Bounce.xml.saving"));
}

} // namespace
