// The live stage player: its loading sequence as the recording player
// library logs it, the same on the stage core, the conversions and the
// display-object operations' arguments, the dirty rectangles, identifiers,
// queues, refresh holds, the numbered callbacks and the abort.
#include "LiveStage/LiveStage.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Geometry/GraphicEffect.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/PicShape.h"
#include "playerengine/BitBuffer.h"
#include "StageView/StageView.h"
#include "mivrel/Collections.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/core/StageCore.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Stage/testsupport/RecordingPlayer.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/ConfigurationFolders.h"

namespace {

using LivePlayer = CStagePlayer;
using recordingplayer::Log;

using livestagetest::TestDocument;
using livestagetest::TestView;

// Returns a nonzero status and fills neither function table, which is how a library entry reports
// that it could not start. A player made on it has no handle.
std::int32_t FailingEntry(const QXAFunctionTable*, QXPFunctionTable*)
{
    return 1;
}

// Players on the recording library of a manager of the test's own.
class LiveStageRecorded : public ::testing::Test {
protected:
    // The log is shared by all tests and the chosen library is a static setting, so each test
    // starts by emptying the one and selecting the other. A test that prepares results or statuses
    // must do so in its body, after this clearing.
    void SetUp() override
    {
        Log().Clear();
        manager.AddLinkedPlayerLibrary(CString(recordingplayer::kLibraryID), CString(u"Recording"),
                                       &recordingplayer::Initialize);
        LivePlayer::UseLibrary(CString(recordingplayer::kLibraryID));
    }
    // Puts the choice back to the stage core. The plain LiveStage tests further down never select
    // a library themselves and depend on it.
    void TearDown() override { LivePlayer::UseLibrary(CString(kStageCoreLibraryID)); }

    // These three are fixture members, so they outlive the player, which each test makes as a
    // local and which is given their addresses.
    PlayerManager manager;
    TestView view;
    TestDocument doc;
};

TEST_F(LiveStageRecorded, LoadingRunsTheSequenceOnceAndConnects)
{
    // Only the request for version 2 is made to fail. The expected list below therefore holds both
    // requests, one after the other, and the binding that follows shows that the version 1 answer
    // is accepted.
    Log().statuses["GetScriptingFuncs 2"] = 1;   // version 2 refused: version 1 is asked
    LivePlayer player(&view, &doc, &manager);
    ASSERT_TRUE(player.GetPlayer());
    // Drops what making the player logged, so that the expected sequence starts at the first call
    // of the loading itself.
    Log().log.clear();
    player.LoadStageMovie(&doc);
    EXPECT_TRUE(player.IsMovieLoaded());

    std::vector<std::string> expected = {
        "SetOption 4 flag",
        "LoadMovie 0 " + player.MovieURL().ToUtf8() + " 1",
        "DoPlay",
        "DoPlay",
        "SetScaleMode 2",
        "SetTransparentBackground 1",
        "SetPlayerType 1",
        "EnableRequestUrlBytes 1",
        "GetScriptingFuncs 2",
        "GetScriptingFuncs 1",
        "GetRootObject",
    };
    const auto& log = Log().log;
    // Guards the iterator arithmetic below: begin() plus the expected size must not pass the end
    // of a shorter log. Only this opening part is compared exactly; the later calls are looked up
    // by their prefix.
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
    // Searching backwards from position 0 can match only at position 0, so this is a test for a
    // prefix. The same idiom is used for the other prefixes here.
    EXPECT_EQ(player.MovieURL().ToUtf8().rfind("file://", 0), 0u);
    EXPECT_NE(player.MovieURL().ToUtf8().find("/Configuration/StagePlayer.swf"), std::string::npos);
    // The bind calls in the log and the player's own count are compared with the same number, so a
    // method that is asked for but not kept shows up as a difference. Adding a root method means
    // changing both.
    EXPECT_EQ(Log().Lines("BindToMethod root ").size(), 25u);
    EXPECT_EQ(player.BoundRootMethodCount(), 25u);
    // The memory manager connects before the callbacks; the host class of
    // script-backed objects follows, the previews' manager last.
    EXPECT_EQ(Log().Lines("AddNamespaceExtension"),
              (std::vector<std::string>{"AddNamespaceExtension ZuzorArod.MemoryManager",
                                        "AddNamespaceExtension ZuzorArod.StagePlayerCallback",
                                        "AddNamespaceExtension ZuzorArod.PicASObj",
                                        "AddNamespaceExtension ZuzorArod.PreviewManager"}));
    EXPECT_EQ(Log().Lines("InvokeMethod root SetPreviewManager"),
              std::vector<std::string>{"InvokeMethod root SetPreviewManager host ZuzorArod.PreviewManager"});
    EXPECT_EQ(Log().Lines("InvokeMethod root SetStagePlayerCallback"),
              std::vector<std::string>{"InvokeMethod root SetStagePlayerCallback host ZuzorArod.StagePlayerCallback"});
    EXPECT_EQ(Log().Lines("InvokeMethod root SetUndoPreference"),
              std::vector<std::string>{"InvokeMethod root SetUndoPreference true"});
    // The size goes over in twips: at 20 to the pixel, 11000 by 8000 is 550 by 400 pixels.
    EXPECT_EQ(Log().Lines("SetMovieBounds"), std::vector<std::string>{"SetMovieBounds 11000 8000"});
    // The camera: the view's matrix times 20, times 2^quality / 20 (quality
    // 2 of the full preview): 3277 × 20 = 65540, then × 0.2 = 13108.
    EXPECT_EQ(Log().Lines("SetQuality"), std::vector<std::string>{"SetQuality 2"});
    // 3277 is 1/20 in 16.16 fixed point, rounded up from 3276.8, and the rounding is carried
    // along: an exact 0.2 would be 13107.2, not 13108. A change in the order of the two
    // multiplications could move the last digit.
    EXPECT_EQ(Log().Lines("SetCamera"), std::vector<std::string>{"SetCamera 13108 0 0 13108 0 0"});
    ASSERT_GE(log.size(), 2u);
    // The player type is 1 while the movie loads and becomes 3 only at the end, just before the
    // player is suspended. Any call added to the loading after these two breaks the check on
    // purpose.
    EXPECT_EQ(log[log.size() - 2], "SetPlayerType 3");
    EXPECT_EQ(log.back(), "Suspend");

    // The size is copied because log is a reference to the live log; comparing with log.size()
    // after the second load would compare the log with itself.
    const std::size_t lines = log.size();
    player.LoadStageMovie(&doc);
    EXPECT_EQ(Log().log.size(), lines) << "a second load does nothing";
}

TEST_F(LiveStageRecorded, WithoutAPlayerEveryEntryAnswersNoPlayer)
{
    // Selected after SetUp chose the recording library and before the player is made, so this
    // player gets the failing entry.
    manager.AddLinkedPlayerLibrary(CString(u"Failing"), CString(u"Failing"), &FailingEntry);
    LivePlayer::UseLibrary(CString(u"Failing"));
    LivePlayer player(&view, &doc, &manager);
    EXPECT_FALSE(player.GetPlayer());
    player.LoadStageMovie(&doc);
    EXPECT_FALSE(player.IsMovieLoaded());
    EXPECT_EQ(player.IntToAtom(5), QXIntAtom(5)) << "inline integers need no library";
    // An inline integer has 61 signed bits, so 2^60 is the first positive value that does not fit.
    // It needs the library to make a number for it, and without one the answer is the atom 0.
    EXPECT_EQ(player.IntToAtom(std::int64_t{1} << 60), 0);
    // Calls that give a status answer kQXNoPlayer, while calls that give an atom answer 0. A
    // caller has to know which kind it is using to notice the missing player.
    EXPECT_EQ(player.SetProperty(0, "x", 0), kQXNoPlayer);
    EXPECT_EQ(player.RegisterExtension(nullptr), kQXNoPlayer);
    EXPECT_EQ(player.CreateASObject("Array", 0, nullptr), 0);
}

TEST_F(LiveStageRecorded, DisplayObjectOperationsPassPixelsAndStageValues)
{
    LivePlayer player(&view, &doc, &manager);
    player.LoadStageMovie(&doc);
    Log().log.clear();
    const QXAtom object = player.IntToAtom(77);   // any atom names the object here

    // The rectangle lists left, right, top, bottom in twips, and the method takes x, y, width,
    // height in pixels: 20 / 20 = 1, 40 / 20 = 2, (220 - 20) / 20 = 10, (140 - 40) / 20 = 5. The
    // last argument, true, says that there are bounds.
    player.SetFlagsAndBounds(object, 1, 2, SRECT{20, 220, 40, 140});
    // The empty rectangle is recognised by its marker values and is not converted: four zeros go
    // over with false, so the marker never reaches the movie as a huge coordinate.
    player.SetFlagsAndBounds(object, 3, 4, SRECT{rectEmptyValue, rectEmptyValue, rectEmptyValue, rectEmptyValue});
    ColorTransform cx;
    cx.Clear();
    // Multipliers are parts of 256 and go over as fractions, 128 / 256 = 0.5, while the offsets
    // stay whole numbers, so the -255 below arrives unchanged. The channels left alone arrive as 1
    // and 0.
    cx.ra = 128;
    cx.rb = -255;
    cx.CalcFlags();
    player.ApplyColorTransform(object, cx);
    // An empty vector still makes a call, ClearFilters, so filters set earlier do not stay on the
    // object. The result tells whether filters were applied, not whether the call worked.
    EXPECT_FALSE(player.ApplyFilters(object, std::vector<QXAtom>{}));
    EXPECT_TRUE(player.ApplyFilters(object, std::vector<QXAtom>{player.IntToAtom(9)}));
    EXPECT_EQ(Log().Lines("InvokeBoundMethod"),
              (std::vector<std::string>{
                  "InvokeBoundMethod SetFlagsAndBounds root int 77 int 1 int 2 num 1 num 2 num 10 num 5 true",
                  "InvokeBoundMethod SetFlagsAndBounds root int 77 int 3 int 4 num 0 num 0 num 0 num 0 false",
                  "InvokeBoundMethod ApplyColorTransform root int 77 num 0.5 num 1 num 1 num 1 int -255 int 0 int 0 "
                  "int 0",
                  "InvokeBoundMethod ClearFilters root int 77",
                  "InvokeBoundMethod ApplyFilters root int 77 obj Array",
              }));
    // The filter atoms are wrapped in one script Array, created once for the non-empty call; the
    // empty call creates none.
    EXPECT_EQ(Log().Lines("CreateObject Array"), std::vector<std::string>{"CreateObject Array int 9"});

    struct Blend {
        int document;
        std::int64_t stage;
    };
    // The stage's number is one less than the document's, except that 0 stays 0: documents 0 and 1
    // both give 0, 3 gives 2, 5 gives 4.
    for (const Blend& b : {Blend{0, 0}, Blend{1, 0}, Blend{3, 2}, Blend{5, 4}})
        EXPECT_EQ(LivePlayer::StageBlendMode(b.document), b.stage) << b.document;
    double bounds[4];
    // A box without height is grown by one twip on every side so that it has an area: the corner
    // is -1 / 20 = -0.05, the width (200 + 2) / 20 = 10.1 and the height 2 / 20 = 0.1. The second
    // box has both extents and is converted without growing.
    LivePlayer::DisplayShapeBounds(SRECT{0, 200, 0, 0}, bounds);
    EXPECT_EQ((std::vector<double>(bounds, bounds + 4)), (std::vector<double>{-0.05, -0.05, 10.1, 0.1}));
    LivePlayer::DisplayShapeBounds(SRECT{20, 220, 40, 140}, bounds);
    EXPECT_EQ((std::vector<double>(bounds, bounds + 4)), (std::vector<double>{1, 2, 10, 5}));
}

TEST_F(LiveStageRecorded, AFilterListAppliesItsEnabledFiltersOrClears)
{
    LivePlayer player(&view, &doc, &manager);
    player.LoadStageMovie(&doc);
    const QXAtom object = player.IntToAtom(8);
    CObList list;
    CBlurEffect off, on;
    CDropShadowEffect shadowOff;
    // Two effects of different kinds are off, so the first call sees a list that is not empty but
    // has nothing to apply.
    off.SetEnabled(false);
    shadowOff.SetEnabled(false);
    list.AddTail(&off);
    list.AddTail(&shadowOff);
    Log().log.clear();
    EXPECT_FALSE(player.ApplyFilters(object, &list)) << "all off";
    // The cast selects the overload that takes a list. A null list is treated like one with
    // everything off: the filters are cleared.
    EXPECT_FALSE(player.ApplyFilters(object, static_cast<const CObList*>(nullptr)));
    list.AddTail(&on);
    EXPECT_TRUE(player.ApplyFilters(object, &list));
    EXPECT_EQ(Log().Lines("InvokeBoundMethod"),
              (std::vector<std::string>{"InvokeBoundMethod ClearFilters root int 8",
                                        "InvokeBoundMethod ClearFilters root int 8",
                                        "InvokeBoundMethod ApplyFilters root int 8 obj Array"}));
    // The size is asserted because the next line reads element 0. One object in all also shows
    // that the disabled effects were not turned into script filters and then thrown away.
    ASSERT_EQ(Log().Lines("CreateObject kesto.filters.").size(), 1u);
    EXPECT_EQ(Log().Lines("CreateObject kesto.filters.")[0].rfind("CreateObject kesto.filters.BlurFilter ", 0), 0u);
    // The effects are declared after the list and are destroyed before it, so the list is emptied
    // while its pointers are still good.
    list.RemoveAll();
}

TEST_F(LiveStageRecorded, InvalidationsBecomeViewRectanglesWithinTheBuffer)
{
    LivePlayer player(&view, &doc, &manager);
    CBitBuffer buffer;
    ASSERT_TRUE(buffer.CreateBits(40, 30));
    // Two buffer pixels to one view pixel: the 40 by 30 buffer covers 20 by 15 view pixels, and
    // the invalidations below are given in buffer pixels.
    player.SetBuffer(&buffer, 2.0);

    // The arguments are top, left, bottom, right, whereas the view's rectangle is x, y, width,
    // height. Here x = 3 / 2 = 1 and y = 2 / 2 = 1 after truncation, and both extents are (9 - 3)
    // / 2 = (8 - 2) / 2 = 3.
    EXPECT_EQ(player.InvalidateRectResult(2, 3, 8, 9), 0);
    ASSERT_EQ(view.invalidated.size(), 1u);
    const StageDeviceRect r = view.invalidated[0];
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}), (std::vector<int>{1, 1, 3, 3}));
    EXPECT_EQ(view.validations, 1);

    // A negative corner is clamped without changing the size; the size is
    // clamped to the buffer in view pixels (20 × 15).
    player.mPendingDirtyRect = {};
    // The corner (-3, -2) in view pixels moves to (0, 0). The size is taken before that, 86 / 2 =
    // 43 by 64 / 2 = 32, and is then cut to 20 by 15.
    EXPECT_EQ(player.InvalidateRectResult(-4, -6, 60, 80), 0);
    const StageDeviceRect c = view.invalidated.back();
    EXPECT_EQ((std::vector<int>{c.x, c.y, c.width, c.height}), (std::vector<int>{0, 0, 20, 15}));

    // Suppressed: nothing is added, but the player knows it was asked.
    player.mInvalidated = false;
    // The flag is cleared above first, so that finding it set afterwards can only come from the
    // suppressed call.
    player.mSuppressInvalidate = true;
    const auto before = player.mPendingDirtyRect;
    EXPECT_EQ(player.InvalidateRectResult(0, 0, 10, 10), 0);
    EXPECT_TRUE(player.mInvalidated);
    EXPECT_EQ(player.mPendingDirtyRect.w, before.w);
    player.mSuppressInvalidate = false;

    // Without an active view the answer is 1 instead of 0, even though the buffer is still set.
    player.SetActiveView(nullptr);
    EXPECT_EQ(player.InvalidateRectResult(0, 0, 10, 10), 1);
}

TEST_F(LiveStageRecorded, EveryInvalidationRepaintsTheOldAndNewModeDecorations)
{
    LivePlayer player(&view, &doc, &manager);
    CBitBuffer buffer;
    // The buffer is large enough that no rectangle below is clamped to it, and at scale 1 its
    // pixels are view pixels, so the numbers are the decorations' own.
    ASSERT_TRUE(buffer.CreateBits(400, 400));
    player.SetBuffer(&buffer, 1.0);
    auto last = [&] {
        const StageDeviceRect r = view.invalidated.back();
        return std::vector<int>{r.x, r.y, r.width, r.height};
    };

    // 3D rotation: the 122 × 122 square around the projected centre, even
    // for an empty invalidation.
    view.mode = 14;
    SPOINT centre{100, 80};
    // The hook reads centre by reference, so assigning a new centre below moves the decoration
    // without installing the hook again.
    player.selected3DCenter = [&](SPOINT& c) {
        c = centre;
        return true;
    };
    EXPECT_EQ(player.InvalidateRectResult(0, 0, 0, 0), 0);
    // The square reaches 61 to each side of the centre: 100 - 61 = 39 and 80 - 61 = 19, with 2 ×
    // 61 = 122 for the sides.
    EXPECT_EQ(last(), (std::vector<int>{39, 19, 122, 122}));
    // The centre moves: the old square and the new one.
    centre = SPOINT{200, 80};
    player.InvalidateRectResult(0, 0, 0, 0);
    // The union of 39..161 and 139..261 is 39..261, which is 222 wide; the rows did not change.
    // Without the old square, the decoration would leave its trace where it was.
    EXPECT_EQ(last(), (std::vector<int>{39, 19, 222, 122}));

    // Selection handles: the bounds in view pixels grown by 10, with the
    // transformation point's 10 × 10 square.
    view.mode = 1;
    // Forgets the remembered 3D squares, which would otherwise be joined to the first rectangle of
    // the next mode.
    player.mModeDirtyRect = {};
    player.selectionDecoration = [](LivePlayer::SelectionDecoration& d) {
        d.bounds = SRECT{200, 600, 400, 800};
        d.hasPoint = true;
        d.point = SPOINT{1000, 600};
        return true;
    };
    player.InvalidateRectResult(0, 0, 0, 0);
    // In view pixels the bounds are 10..30 by 20..40, and grown by 10 they are 0..40 by 10..50.
    // The point is at (50, 30), so its square is 45..55 by 25..35. The union is 0..55 by 10..50: x
    // 0, y 10, width 55, height 40.
    EXPECT_EQ(last(), (std::vector<int>{0, 10, 55, 40}));
    // This mode draws no decorations, although both hooks are still installed: the mode decides
    // whether they count.
    view.mode = 5;
    player.InvalidateRectResult(0, 0, 0, 0);
    EXPECT_EQ(last(), (std::vector<int>{0, 10, 55, 40})) << "the old decorations once more";
    player.InvalidateRectResult(0, 0, 0, 0);
    EXPECT_EQ(view.invalidated.back().width, 0) << "then none";
}

TEST_F(LiveStageRecorded, TheOtherHostCallbacksAnswerForTheBufferOrTheView)
{
    LivePlayer player(&view, &doc, &manager);
    std::int32_t w = 0, h = 0;
    player.GetWindowSize(w, h);
    EXPECT_EQ(w, 0) << "an empty client rectangle of the active view";
    player.SetActiveView(nullptr);
    player.GetWindowSize(w, h);
    // With neither a buffer nor a view the size is 1 by 1, so the library is not given an empty
    // window.
    EXPECT_EQ((std::vector<int>{w, h}), (std::vector<int>{1, 1}));
    void* bits = nullptr;
    EXPECT_EQ(player.QXA_LockBits(&bits), 1) << "no buffer";
    CBitBuffer buffer;
    ASSERT_TRUE(buffer.CreateBits(30, 20));
    player.SetBuffer(&buffer, 1.0);
    player.GetWindowSize(w, h);
    // The buffer's size is used although there is no active view; the view's client rectangle
    // matters only when no buffer is set.
    EXPECT_EQ((std::vector<int>{w, h}), (std::vector<int>{30, 20}));
    // Status 0 comes with the address of the buffer's first row. Each lock needs its unlock: the
    // count must be back at 0 after the call below.
    EXPECT_EQ(player.QXA_LockBits(&bits), 0);
    EXPECT_EQ(bits, buffer.Row8(0));
    player.QXA_UnlockBits();
    EXPECT_EQ(buffer.LockCount(), 0);
    EXPECT_TRUE(player.AskToKillScript());
    player.BltToScreen(1, 2, 3, 4);
    // With no active view the call is dropped. It is not kept for later: after the view is set
    // again, only the second call's rectangle is there.
    EXPECT_TRUE(view.invalidated.empty()) << "no active view";
    player.SetActiveView(&view);
    player.BltToScreen(1, 2, 3, 4);
    ASSERT_EQ(view.invalidated.size(), 1u);
    EXPECT_EQ(view.invalidated[0].width, 3);
}

TEST_F(LiveStageRecorded, ADragHoldsRefreshesUntilItEnds)
{
    LivePlayer player(&view, &doc, &manager);
    player.SetInDrag(true);
    // One drag counts as one hold, and the second ending must not push the count below 0, since a
    // later hold would then fail to stop refreshes.
    EXPECT_TRUE(player.InDrag());
    EXPECT_EQ(player.RefreshSuspendCount(), 1);
    player.SetInDrag(false);
    player.SetInDrag(false);
    EXPECT_EQ(player.RefreshSuspendCount(), 0) << "ending twice stays at 0";
    EXPECT_FALSE(player.InDrag());
}

namespace {

// Keeps what a drag told it.
class DragToldShape : public CPicShape
{
public:
    DragToldShape() : CPicShape(false) {}
    // The matrix may be null, in which case the last one received stays. The test can therefore
    // still read the matrix of the drag's start.
    void SetInDrag(MATRIX* m, bool dragging) override
    {
        told.push_back(dragging);
        if (m)
            device = *m;
    }
    std::vector<bool> told;
    MATRIX device{};
};

} // namespace

TEST_F(LiveStageRecorded, DragsRedrawTheMotionPathAndTheirEndHidesTheSnapPoint)
{
    LivePlayer player(&view, &doc, &manager);
    player.LoadStageMovie(&doc);
    player.SetActiveView(&view);
    DragToldShape shape;
    CPicObj* dragged = &shape;
    player.SetInDrag(true, {dragged});
    EXPECT_EQ(view.motionPathInvalidations, 1);
    EXPECT_EQ(player.DragObjects(), std::vector<CPicObj*>{dragged});
    // Each object is told, with the view's device in twips (here a pixel
    // a twentieth of the document's: about the identity).
    EXPECT_EQ(shape.told, std::vector<bool>{true});
    // The tolerance is for the rounded view matrix: 3277 × 20 = 65540, which is 4 above 65536.
    EXPECT_NEAR(shape.device.a, fixed1, 8);
    EXPECT_NEAR(shape.device.d, fixed1, 8);
    // Counted after the drag began, so the one call added below belongs to its end alone.
    const std::size_t bound = Log().Lines("InvokeBoundMethod").size();
    player.SetInDrag(false, {dragged});
    EXPECT_EQ(shape.told, (std::vector<bool>{true, false}));
    EXPECT_EQ(view.motionPathInvalidations, 2);
    EXPECT_TRUE(player.DragObjects().empty());
    EXPECT_EQ(Log().Lines("InvokeBoundMethod").size(), bound + 1) << "the snap point hidden";

    player.SetInTransformDrag(2, {dragged});
    EXPECT_EQ(player.GetDragState(), 2);
    // The count is read while the transform drag is running. Code that asks whether refreshes are
    // held must look at the drag state as well as at this count.
    EXPECT_EQ(player.RefreshSuspendCount(), 0) << "a transform drag holds refreshes by its type alone";
    player.SetInTransformDrag(0, {});
    EXPECT_EQ(player.GetDragState(), 0);
    EXPECT_TRUE(player.DragObjects().empty());
    // Two from the plain drag and two from the transform drag, one each for the start and the end.
    // The end repaints the path even though it is given no objects.
    EXPECT_EQ(view.motionPathInvalidations, 4);
}

TEST_F(LiveStageRecorded, CallbackNumbersOutsideTheTableAndStrangeTokensAreRefused)
{
    LivePlayer player(&view, &doc, &manager);
    player.LoadStageMovie(&doc);
    int drawn = 0;
    player.drawViewStage = [&](DrawContext&) { ++drawn; };
    // Slot 0 comes before the arguments and is not counted, so a count of 1 makes the 5 in slot 1
    // the only argument.
    QXAtom argv[3] = {0, QXIntAtom(5), QXIntAtom(6)};
    QXAtom result = 0;
    // The refused numbers include both neighbours of the table, -1 and 11. The negative one
    // matters because the number is used as an index.
    for (std::int64_t bad : {-1, 11, 1000})
        EXPECT_EQ(player.CallNative(QXIntAtom(bad), 1, argv, &result), 1) << bad;
    // Number 0 is the drawing callback and its argument is the token of a pass. No pass is
    // running, so any token is strange, and the view stage hook must stay uncalled, as the count
    // at the end checks.
    EXPECT_EQ(player.CallNative(QXIntAtom(0), 1, argv, &result), 1) << "no drawing in progress";
    EXPECT_EQ(player.CallNative(QXIntAtom(0), 0, argv, &result), 1) << "no token given";
    // A callback that lacks its argument can still count as handled. It then has to write a
    // result, so that the caller does not read a stale atom.
    EXPECT_EQ(player.CallNative(QXIntAtom(5), 0, argv, &result), 0);
    EXPECT_EQ(result, QXIntAtom(0)) << "no object: the integer 0";
    EXPECT_EQ(drawn, 0);
}

// A script-backed object's host object is the player's host object of its
// wrapper; the player reaches the wrapper's numbered properties and methods
// through the host class the live stage registers, and its disconnection
// makes the object forget the wrapper.
TEST_F(LiveStageRecorded, AScriptBackedObjectsHostObjectAnswersThePlayerByNumber)
{
    LivePlayer player(&view, &doc, &manager);
    player.LoadStageMovie(&doc);
    // Asserted because at() on the next line throws if the class was not registered.
    ASSERT_EQ(Log().extensions.count(CPicASObjASWrapper::kClassName), 1u);
    // The test takes the registered entries and calls them directly, in the way the player library
    // would, with the user data that was registered with them.
    const QXANamespaceExtension host = Log().extensions.at(CPicASObjASWrapper::kClassName);

    static const CString kind(u"Kind"), stage(u"pkg.Stage"), runtime(u"pkg.Runtime"), preview(u"pkg.Preview");
    const SRECT box{100, 300, 50, 250};
    CPicASObj object(&box, CString(u"state"), false);
    object.Init(&kind, &stage, &runtime, &preview, nullptr, 0);
    // The stage movie's preview manager gives the kind's library information.
    Log().results["loadLibraryInfoForTypeName"] = Log().Mint("obj library info");
    Log().log.clear();
    object.PrepareForPlayer(&player);
    ASSERT_TRUE(object.GetPreview().Initialized());
    CPicASObjASWrapper* wrapper = object.GetWrapper();
    ASSERT_NE(wrapper, nullptr);
    ASSERT_FALSE(Log().hostObjects.empty());
    // The player is handed the wrapper's own address, and that same address comes back as the host
    // object in the calls below. The wrapper must therefore stay where it is until the player
    // disconnects it.
    EXPECT_EQ(Log().hostObjects.back(), std::make_pair(static_cast<void*>(wrapper), std::string("ZuzorArod.PicASObj")));
    EXPECT_EQ(Log().Describe(object.GetPreview().hostObject), "host ZuzorArod.PicASObj");
    EXPECT_TRUE(Log().Lines("CreateObject ZuzorArod.PicASObj").empty()) << "never made as a script object";

    // Properties by number, as an integer or as a decimal name; anything
    // else is not handled.
    struct Case
    {
        const char* name;
        QXAtom key;
        std::int32_t status;
        // Null for the keys that are not handled; their value is not looked at, only the status.
        const char* value;
    } cases[] = {
        {"the data", QXIntAtom(1), 0, "str state"},
        {"the data by name", Log().Mint("str 1"), 0, "str state"},
        {"no such property", QXIntAtom(10), 1, nullptr},
        {"a negative number", QXIntAtom(-1), 1, nullptr},
        {"a name that is no number", Log().Mint("str data"), 1, nullptr},
        {"a name with a sign", Log().Mint("str +1"), 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QXAtom value = 0;
        // The player handle is null, so the answer has to come from the user data and the wrapper
        // alone.
        EXPECT_EQ(host.GetProperty(nullptr, host.userData, wrapper, c.key, &value), c.status);
        if (c.value) {
            EXPECT_EQ(Log().Describe(value), c.value);
        }
    }
    // Number 1 can be read, as the first case shows, but not assigned. The data is changed through
    // a numbered method instead.
    EXPECT_EQ(host.SetProperty(nullptr, host.userData, wrapper, QXIntAtom(1), Log().Mint("str x")), 1);
    void* made = nullptr;
    // The class refuses to make instances for a script: a wrapper exists only for an object of the
    // document. The out pointer is left null.
    EXPECT_EQ(host.CreateObject(nullptr, host.userData, 0, nullptr, &made), 1);
    EXPECT_EQ(made, nullptr);

    // Method 10 sets the data; a number outside the table is not handled.
    EXPECT_TRUE(Log().CallHost(nullptr, CPicASObjASWrapper::kClassName, wrapper, 10, {Log().Mint("str new")}));
    EXPECT_EQ(object.GetData(), CString(u"new"));
    EXPECT_FALSE(Log().CallHost(nullptr, CPicASObjASWrapper::kClassName, wrapper, 14, {}));

    // The player lets go of the host object.
    EXPECT_EQ(host.ObjectDisconnect(nullptr, host.userData, wrapper), 1);
    EXPECT_EQ(object.GetWrapper(), nullptr);
    object.ShutdownPreview();
}

TEST_F(LiveStageRecorded, ADrawingPassHandsItsContextToTheViewStageByToken)
{
    LivePlayer player(&view, &doc, &manager);
    player.LoadStageMovie(&doc);
    TestView other;
    std::vector<DrawContext> drawn;
    // The context is stored by value because it exists only during the pass; a stored pointer
    // would dangle by the time of the checks below.
    player.drawViewStage = [&](DrawContext& context) { drawn.push_back(context); };
    // The stage movie answers "DrawStage" with the token it was given, or
    // (answer set) with another number.
    std::int64_t answer = 0;
    // Stands in for the movie's script. It reads the token from the logged line and calls host
    // method 0 from inside DrawStage, so the drawing hook runs before DrawStage returns.
    Log().hooks["InvokeMethod"] = [&](QXP* handle, const std::string& line) {
        const std::string head = "InvokeMethod root DrawStage int ";
        if (line.rfind(head, 0) == 0) {
            const std::int64_t token = std::stoll(line.substr(head.size()));
            Log().CallHost(handle, "ZuzorArod.StagePlayerCallback", &player, 0,
                           {QXIntAtom(answer ? answer : token)});
        }
    };
    player.SetActiveView(&view);
    player.DrawStage(&view, 0, 3);
    player.DrawStage(&other, 0, -1);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].view, &view);
    EXPECT_EQ(drawn[0].player, &player);
    EXPECT_EQ(drawn[0].frame, 3);
    // Each flag has its cause in the call: the frame 3 sets the frame flag, which the -1 of the
    // second call does not, and the view is the active one only in the first call.
    EXPECT_EQ(drawn[0].flags, kDrawPass | kDrawFrameGiven | kDrawActiveView | kDrawViewDrawing);
    EXPECT_EQ(drawn[1].view, &other);
    EXPECT_EQ(drawn[1].flags, kDrawPass | kDrawViewDrawing) << "another view: not the active one, no frame";
    EXPECT_EQ(player.CurrentDrawContext(), nullptr) << "the context lives only while the pass runs";
    // Each pass gets the next number as its token, so a late answer meant for an earlier pass
    // cannot be taken for the present one.
    EXPECT_EQ(Log().Lines("InvokeMethod root DrawStage"),
              (std::vector<std::string>{"InvokeMethod root DrawStage int 1", "InvokeMethod root DrawStage int 2"}));

    // A stale token draws nothing; nor does a pass while drawing is off,
    // and enabling with a view draws it at once.
    answer = 1;
    // The third pass has a new token, but the script answers with 1, the token of the first. The
    // contexts do not match and nothing is drawn.
    player.DrawStage(&view, 0, -1);
    EXPECT_EQ(drawn.size(), 2u);
    answer = 0;
    player.DisableDrawStage();
    player.DrawStage(&view, 0, -1);
    EXPECT_EQ(drawn.size(), 2u);
    // Brings the count from 2 to 3: only this call draws, and the pass asked for while drawing was
    // off is not made up for.
    player.EnableDrawStage(&view);
    EXPECT_EQ(drawn.size(), 3u);
}

TEST_F(LiveStageRecorded, AnAbortSilencesTheTableAndQueuesOneReload)
{
    LivePlayer player(&view, &doc, &manager);
    player.LoadStageMovie(&doc);
    std::vector<std::function<void()>> tasks;
    // Collects the tasks instead of running them, so the test decides when the idle moment comes
    // and can see that the abort itself only queues the reload.
    LivePlayer::IdleTaskQueue() = [&](std::function<void()> task) { tasks.push_back(std::move(task)); };
    int reloads = 0;
    player.onReload = [&] { ++reloads; };
    // Shows that the conversion works before the abort, so the 0 further down is due to the abort.
    EXPECT_NE(player.DoubleToAtom(1.5), 0);
    EXPECT_EQ(player.QXA_PlayerIsAborting(), 0);
    // The library may report the abort more than once. Both reports are answered with 0, but only
    // the first queues a task.
    EXPECT_EQ(player.QXA_PlayerIsAborting(), 0);
    EXPECT_TRUE(doc.aborted);
    ASSERT_EQ(tasks.size(), 1u);
    tasks[0]();
    EXPECT_EQ(reloads, 1);
    Log().log.clear();
    // From here on the calls answer 0 without touching the library, which may no longer be entered
    // after an abort. The empty log below proves it for a conversion and for a method call.
    EXPECT_EQ(player.DoubleToAtom(1.5), 0);
    EXPECT_EQ(player.InvokeMethod(player.Root(), "Dump", 0, nullptr), 0);
    EXPECT_TRUE(Log().log.empty()) << "nothing reaches the library";
    // The queue is a static setting and the function in it refers to this test's local vector, so
    // it must be removed before the test returns.
    LivePlayer::IdleTaskQueue() = nullptr;
}

TEST(LiveStage, ValueConversionsOnTheStageCore)
{
    const std::string folder = SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8();
    // The movie is looked for in the configuration folder, so a file must be there before the
    // player loads it.
    ASSERT_TRUE(WriteStageMovieMarker(folder));
    PlayerManager manager;
    TestView view;
    TestDocument doc;
    LivePlayer player(&view, &doc, &manager);
    ASSERT_TRUE(player.GetPlayer());
    player.LoadStageMovie(&doc);
    ASSERT_TRUE(player.IsMovieLoaded());
    EXPECT_FALSE(player.Aborted());
    EXPECT_NE(player.Root(), 0);
    for (const char* name : {"AddView", "ApplyFilters", "ValidateFrameSprite"})
        EXPECT_NE(player.BoundRootMethod(name), 0) << name;

    struct Case {
        std::int64_t value;
        bool inlined;
    };
    // The cases lie at both sides of the inline limit. The value past it is no longer an inline
    // integer, but it still reads back as the same number.
    for (const Case& c : {Case{0, true}, Case{-1, true}, Case{(std::int64_t{1} << 60) - 1, true},
                          Case{std::int64_t{1} << 60, false}}) {
        const QXAtom a = player.IntToAtom(c.value);
        EXPECT_EQ(QXAtomIsInt(a), c.inlined) << c.value;
        // 2^60 - 1 has more digits than a double holds and is rounded; the expected value goes
        // through the same conversion, so the two agree.
        EXPECT_EQ(player.AtomToDouble(a), static_cast<double>(c.value));
    }
    // An inline integer is the value times 8 plus 6: 0 gives 6, and -1 gives -8 + 6 = -2. The atom
    // 0 therefore never stands for the number 0 and is free to mean no value.
    EXPECT_EQ(player.IntToAtom(0), 6);
    EXPECT_EQ(player.IntToAtom(-1), -2);
    EXPECT_EQ(player.AtomToInt(QXIntAtom(-1)), -1);
    SRGB red;
    red.all = 0x40FF0000u;
    // The alpha in the top byte, 0x40, is dropped; only the 24 colour bits go over. Transparency
    // travels as an atom of its own, a fraction in which 255 is 1.0.
    EXPECT_EQ(player.ColorToAtom(&red), QXIntAtom(0xFF0000));
    red.rgb.alpha = 255;
    EXPECT_EQ(player.AtomToDouble(player.TransparencyToAtom(&red)), 1.0);
    red.rgb.alpha = 0;
    EXPECT_EQ(player.AtomToDouble(player.TransparencyToAtom(&red)), 0.0);
    // The text has letters outside ASCII, so a conversion that counts characters instead of bytes,
    // or the reverse, would cut or damage it.
    EXPECT_EQ(player.AtomToString(player.StringToAtom(CString(u"Grüße"), false)), CString(u"Grüße"));
    EXPECT_NE(player.NullObjectAtom(), 0);
    EXPECT_NE(player.TrueAtom(), player.FalseAtom());
}

TEST(LiveStage, TheDocumentsFiltersReachTheStageCoresDisplayObjects)
{
    ASSERT_TRUE(WriteStageMovieMarker(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
    livestagetest::StageWithAShape stage;
    LivePlayer& player = stage.player;
    const QXAtom shape = stage.shape;
    ASSERT_NE(shape, 0);
    CObList list;
    CBlurEffect blur;
    CGlowEffect glow;
    CDropShadowEffect shadow;
    shadow.SetEnabled(false);
    // The disabled shadow stands between the two enabled effects, so the check also shows that
    // leaving it out keeps the order of the others.
    list.AddTail(&blur);
    list.AddTail(&shadow);
    list.AddTail(&glow);
    EXPECT_TRUE(player.ApplyFilters(shape, &list));
    const stagecore::DisplayNode* node = stagecore::Player::Of(player.GetPlayer())->NodeOf(shape);
    ASSERT_TRUE(node);
    // Read from the stage core's own display node, not from a log, so the filters have passed
    // through script objects and back into names.
    EXPECT_EQ(node->filterNames, (std::vector<std::string>{"BlurFilter", "GlowFilter"}));
    EXPECT_EQ(node->filters.size(), 2u);
    list.RemoveAll();
}

TEST(LiveStage, AViewsBufferShowsTheStageCoresPaintingOfTheHostsEdges)
{
    ASSERT_TRUE(WriteStageMovieMarker(SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
    PlayerManager manager;
    TestView view;
    TestDocument doc;
    LivePlayer player(&view, &doc, &manager);
    int builds = 0;
    // The hook is set before the movie loads. It counts a request for any identifier, so the
    // single build expected below also rules out requests for other shapes.
    player.buildEdgesHook = [&](std::int64_t id, std::uint32_t, void* shape) {
        ++builds;
        if (id != 9)
            return;
        player.QXP_BeginShape(shape, 1, 0);
        player.QXP_AddSolidFill(shape, QXColorRecord{255, 0, 0, 255});
        // A square from 200 to 600 twips, which is 10 to 30 pixels. The first corner is repeated
        // as the last point, so the four edges close the outline, and only the first edge is
        // flagged as a start.
        const QXEdgePoint p[5] = {{200, 200}, {600, 200}, {600, 600}, {200, 600}, {200, 200}};
        for (int i = 0; i < 4; ++i)
            player.QXP_AddEdge(shape, i == 0, p[i], nullptr, p[i + 1], true, 0, 1, 0);
    };
    player.LoadStageMovie(&doc);
    ASSERT_NE(player.ViewRoot(&view), 0);
    // The argument sits in slot 1, after the uncounted slot 0. The 9 is the identifier that comes
    // back in the build hook.
    QXAtom args[2] = {0, player.IntToAtom(9)};
    const QXAtom shape = player.CreateASObject("authoring.authExternalShape", 1, args);
    player.AddChildToParentAt(shape, player.ViewRoot(&view), -1);

    CBitBuffer buffer;
    ASSERT_TRUE(buffer.CreateBits(64, 64));
    // (The bitmap taken in is played at once, and reported.)
    view.invalidated.clear();
    // True means that the buffer changed. Giving the same one again answers false, so a caller can
    // repeat the call without causing work.
    EXPECT_TRUE(player.SetViewAndBitmap(&view, &buffer));
    EXPECT_FALSE(player.SetViewAndBitmap(&view, &buffer)) << "the same buffer";
    EXPECT_EQ(player.DrawingViewOf(), &view);
    player.QXP_DoPlay();
    // The stage was played once when the buffer was taken in and once more here, yet the edges
    // were asked for only once: the built shape is kept.
    EXPECT_EQ(builds, 1);
    // Pixel (20, 20) lies inside the 10 to 30 square and is opaque red; (40, 40) lies outside it.
    EXPECT_EQ(buffer.Pixel(20, 20), 0xFFFF0000u);
    EXPECT_EQ(buffer.Pixel(40, 40), 0u) << "transparent around it";
    ASSERT_FALSE(view.invalidated.empty());
    const StageDeviceRect r = view.invalidated.back();
    // Bounds instead of exact numbers: the repainted area must cover columns 10 to 30 but may be
    // larger.
    EXPECT_LE(r.x, 10);
    EXPECT_GE(r.x + r.width, 30);
    // The buffer is declared after the player and is destroyed first, so the player has to let go
    // of it here, with no lock left behind.
    EXPECT_TRUE(player.SetViewAndBitmap(&view, nullptr));
    EXPECT_EQ(buffer.LockCount(), 0);
}

TEST_F(LiveStageRecorded, PointsViewsAndUndoCallsCarryTheirUnits)
{
    // Set before loading, so that the view's root is a recognisable object; it must then appear as
    // the argument of ActiveView below.
    Log().results["bound-AddView"] = Log().Mint("obj view root");
    LivePlayer player(&view, &doc, &manager);
    player.LoadStageMovie(&doc);
    Log().log.clear();
    std::vector<SPOINT> screen;
    player.World3DtoScreenGlobal({SPOINT3D{200, 400, 60}}, screen);
    std::vector<SPOINT3D> world;
    player.ScreenGlobalToWorld3D({SPOINT3D{210, 410, 60}}, world);
    player.ActiveView(&view, 5);
    player.Undo(2);
    player.Redo(3);
    player.RetireOperation(4);
    Log().results["GetUndoGeneration"] = QXIntAtom(12);
    EXPECT_EQ(player.GetUndoGeneration(), 12);
    // Pixels to the library; its screen point in twips kept as it is; the
    // world point truncated, then times 20 (the recording answers x / 20).
    ASSERT_EQ(screen.size(), 1u);
    EXPECT_EQ(screen[0].x, 200);
    EXPECT_EQ(screen[0].y, 400);
    ASSERT_EQ(world.size(), 1u);
    EXPECT_EQ(world[0].x, 200);   // 210 / 20 = 10.5 → 10 → 200
    EXPECT_EQ(world[0].y, 400);
    EXPECT_EQ(world[0].z, 60);
    EXPECT_EQ(Log().Lines("World3DToScreenGlobal"), std::vector<std::string>{"World3DToScreenGlobal 10 20 3"});
    // Only the depth is divided here, 60 / 20 = 3; x and y are handed over as they came. In the
    // other direction all three are divided.
    EXPECT_EQ(Log().Lines("ScreenGlobalToWorld3D"), std::vector<std::string>{"ScreenGlobalToWorld3D 210 410 3"});
    EXPECT_EQ(Log().Lines("InvokeBoundMethod ActiveView"),
              std::vector<std::string>{"InvokeBoundMethod ActiveView root obj view root int 5"});
    // These calls go by name on the root object, not through the methods bound at loading, and the
    // log shows them in the order they were made.
    EXPECT_EQ(Log().Lines("InvokeMethod root"),
              (std::vector<std::string>{"InvokeMethod root Undo int 2", "InvokeMethod root Redo int 3",
                                        "InvokeMethod root RetireOperation int 4",
                                        "InvokeMethod root GetUndoGeneration"}));
}

// The least that the identifier map asks of an object: a number it can read and write. The number
// lives in the object, so it can outlast the object's entry in the map.
struct Identified {
    std::int64_t id = 0;
    std::int64_t GetStagePlayerId() const { return id; }
    void SetStagePlayerId(std::int64_t v) { id = v; }
};

TEST(LiveStage, IdentifiersGrowPastRemovedOnesThenFillTheSmallestGap)
{
    StageIdMap<Identified> map;
    std::vector<Identified> objects(12);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(map.IdFor(&objects[static_cast<std::size_t>(i)]), i + 1);
    map.Remove(&objects[4]);
    EXPECT_EQ(objects[4].id, 5) << "the object keeps its number";
    EXPECT_EQ(map.Find(5), nullptr);
    // The next number is one past the largest given out, 10 + 1 = 11. A freed number is not reused
    // while there is room above, so a late reference to 5 finds nothing rather than a different
    // object.
    EXPECT_EQ(map.IdFor(&objects[10]), 11) << "not the removed 5";
    // The object still carries 5, but the map has no entry for it, so the number it carries is not
    // trusted and it gets 12.
    EXPECT_EQ(map.IdFor(&objects[4]), 12) << "a stale number is replaced";
    EXPECT_EQ(map.Find(0), nullptr);

    StageIdMap<Identified> full;
    Identified low, top, fresh;
    full.Enter(1, &low);
    // Takes the largest number the map gives out, which leaves no room above. The search then
    // starts from the bottom, where 1 is taken and 2 is free.
    full.Enter(0xFFFFFF, &top);
    EXPECT_EQ(full.IdFor(&fresh), 2) << "past the largest: the smallest free";

    map.Shutdown();
    // Shutting down writes -1 into the object too, so it does not carry a number from the old map
    // into the next use.
    EXPECT_EQ(objects[0].id, -1);
    EXPECT_EQ(map.IdFor(&objects[0]), 1) << "from 1 again";
}

TEST(LiveStage, QueuesHoldEachObjectOnceInOrder)
{
    InsertionSet<Identified> queue;
    Identified a, b, c;
    EXPECT_TRUE(queue.Add(&a));
    EXPECT_TRUE(queue.Add(&b));
    // A repeated add is refused and does not move the object: a stays in front of c in the check
    // below.
    EXPECT_FALSE(queue.Add(&a));
    EXPECT_TRUE(queue.Add(&c));
    EXPECT_TRUE(queue.Remove(&b));
    EXPECT_FALSE(queue.Remove(&b));
    EXPECT_EQ((std::vector<Identified*>(queue.begin(), queue.end())), (std::vector<Identified*>{&a, &c}));
    EXPECT_TRUE(queue.Contains(&c));
    // Hands over the contents and leaves the queue empty, so objects added while the taken ones
    // are processed go into a new round.
    const auto taken = queue.Take();
    EXPECT_EQ(taken.size(), 2u);
    EXPECT_TRUE(queue.Empty());
    EXPECT_FALSE(queue.Contains(&a));
}

TEST_F(LiveStageRecorded, RefreshHoldsNestAndTheLastReleaseRefreshes)
{
    LivePlayer player(&view, &doc, &manager);
    player.AllowRefresh(true, true, false);
    EXPECT_EQ(player.RefreshSuspendCount(), 0) << "a release without a hold keeps 0";
    // Read after the unmatched release, so the counts below do not depend on whether that release
    // refreshed.
    const int before = player.RefreshCount();
    player.AllowRefresh(false, false, false);
    player.AllowRefresh(false, false, false);
    player.AllowRefresh(true, true, false);
    EXPECT_EQ(player.RefreshCount(), before) << "one hold is left";
    player.AllowRefresh(true, true, false);
    EXPECT_EQ(player.RefreshCount(), before + 1);
    // An undo or redo transaction nests like a hold: two beginnings need two endings, and only the
    // second ending refreshes.
    player.InUndoRedoTransaction(true);
    player.InUndoRedoTransaction(true);
    player.InUndoRedoTransaction(false);
    EXPECT_EQ(player.RefreshCount(), before + 1);
    player.InUndoRedoTransaction(false);
    EXPECT_EQ(player.RefreshCount(), before + 2);
}

// While a movie that a view shows plays, the shell's timer steps the player
// when the next frame is due (the view redrawn where the step painted), and
// it stops when nothing plays: no step is made while the stage is idle, and
// none in the middle of an export.
TEST_F(LiveStageRecorded, APlayingMovieIsSteppedAtItsFramesTimeUntilNothingPlays)
{
    using orrin::uisupport::ManualTimerBackend;
    ManualTimerBackend& clock = ManualTimerBackend::Get();
    // The manual clock is shared by the whole process, so timers left by another test must not
    // count here. It is reset again at the end.
    clock.Reset();
    LivePlayer player(&view, &doc, &manager);
    CBitBuffer buffer;
    ASSERT_TRUE(buffer.CreateBits(40, 30));
    player.SetBuffer(&buffer, 1.0);
    player.LoadStageMovie(&doc);
    player.SetActiveView(&view);
    EXPECT_FALSE(player.MoviesPlaying()) << "nothing plays after loading";
    EXPECT_EQ(clock.GetRunningCount(), 0u);

    // The library's movie: frames every 80 ms, due `dueAt` on the clock;
    // a step at or after that shows the next one and repaints its place.
    bool plays = true;
    std::uint64_t dueAt = clock.Now() + 80;
    // Answers 0 when nothing plays; otherwise 1 with the seconds left, and 0.0 for an overdue
    // frame. The comparison comes before the subtraction because the times are unsigned and would
    // wrap.
    Log().nextFrameDue = [&](double* seconds) -> std::int32_t {
        if (!plays)
            return 0;
        *seconds = dueAt > clock.Now() ? static_cast<double>(dueAt - clock.Now()) / 1000.0 : 0.0;
        return 1;
    };
    // A step that comes too early changes nothing and reports no area, so each recorded
    // invalidation below stands for one frame shown in time.
    Log().hooks["DoPlay"] = [&](QXP*, const std::string&) {
        if (plays && clock.Now() >= dueAt) {
            dueAt = clock.Now() + 80;
            player.InvalidateRectResult(5, 10, 15, 30);
        }
    };
    // A preview came on the stage: the steps of its refresh start the timer.
    player.ForceRefresh(false);
    player.VAZ_DoPlay();
    ASSERT_TRUE(player.MoviesPlaying());
    Log().log.clear();
    view.invalidated.clear();
    clock.Advance(79);
    EXPECT_TRUE(Log().Lines("DoPlay").empty()) << "not due yet";
    clock.Advance(1);
    EXPECT_EQ(Log().Lines("DoPlay").size(), 1u);
    ASSERT_EQ(view.invalidated.size(), 1u) << "the view is redrawn where the frame changed";
    EXPECT_EQ((std::vector<int>{view.invalidated[0].x, view.invalidated[0].y, view.invalidated[0].width,
                                view.invalidated[0].height}),
              (std::vector<int>{10, 5, 20, 10}));
    // A second of playing: twelve frames, one step each.
    clock.Advance(1000 - 40);
    // 960 ms at 80 ms a frame are 12 steps, and with the one before the log was last emptied they
    // make 13. The invalidations agree, so no step came early.
    EXPECT_EQ(Log().Lines("DoPlay").size(), 13u);
    EXPECT_EQ(view.invalidated.size(), 13u);
    // Counts the steps made by the timer; the direct VAZ_DoPlay that started the playing is not
    // among them.
    EXPECT_EQ(player.MovieFrameSteps(), 13);

    // An export open when the frame falls due: the step waits for it.
    player.BeginExport();
    Log().log.clear();
    // Long enough for two frames to fall due, yet the timer must only wait: the movie still counts
    // as playing, so it can go on after the export.
    clock.Advance(200);
    EXPECT_TRUE(Log().Lines("DoPlay").empty());
    EXPECT_TRUE(player.MoviesPlaying());
    player.EndExport();
    clock.Advance(CStagePlayer::kMovieWaitMs);
    EXPECT_EQ(Log().Lines("DoPlay").size(), 1u) << "overdue: one step, not a burst to catch up";

    // The preview leaves the stage: the next step stops the timer, and no
    // step follows however long the stage stays idle.
    plays = false;
    // The timer learns that nothing plays when the player is stepped, not at the moment the movie
    // stops.
    player.VAZ_DoPlay();
    EXPECT_FALSE(player.MoviesPlaying());
    Log().log.clear();
    clock.Advance(5000);
    EXPECT_TRUE(Log().Lines("DoPlay").empty());
    EXPECT_EQ(clock.GetRunningCount(), 0u);

    // Playing again restarts it, unless the views draw through the
    // renderer; a player that goes takes its timer along.
    plays = true;
    dueAt = clock.Now() + 80;
    // The setting is static, so its value is kept and put back below for the tests that follow.
    const bool onStage = CStagePlayer::ViewsOnStage();
    CStagePlayer::SetViewsOnStage(false);
    player.VAZ_DoPlay();
    EXPECT_FALSE(player.MoviesPlaying()) << "no view shows the stage";
    CStagePlayer::SetViewsOnStage(true);
    player.VAZ_DoPlay();
    EXPECT_TRUE(player.MoviesPlaying());
    CStagePlayer::SetViewsOnStage(onStage);
    // Both hooks refer to locals of this test, while the log lives on, so they are removed before
    // the locals go.
    Log().hooks.erase("DoPlay");
    Log().nextFrameDue = nullptr;
    clock.Reset();
}

} // namespace
