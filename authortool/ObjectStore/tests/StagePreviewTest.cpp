// The preview of a script-backed object: waiting for its type's libraries,
// what an uninitialised preview answers, and the calls an initialised one
// makes of the stage movie.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "ObjectStore/ChangedConnectionTracker.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicASObj.h"
#include "ObjectStore/StageDisplayObject.h"
#include "ObjectStore/StagePreview.h"
#include "ObjectStore/tests/RecordingStagePlayer.h"

namespace stagepreviewtest {

// Tests how a StagePreview starts, what it sends to the stage movie, and what it answers when it
// has no preview object. PreviewPlayer plays the movie's part: it hands out one information
// object, feeds scripted download counts through GetProperty and records what was asked. The first
// tests drive Initialize through the download wait, by count and by clock; the later ones compare
// the recorded script calls argument by argument. The "preview" property has to be set on the
// information object before Initialize runs, because the preview object is picked up there.
const CString kType(u"Kind");
const CString kStage(u"pkg.Stage");
const CString kRuntime(u"pkg.Runtime");
const CString kPreview(u"pkg.Preview");
const CString kPaths[] = {CString(u"lib/a.swc")};

// A player whose preview manager answers one library information object;
// its "numLeftToDownload" reads the queued counts one by one, then the
// last one again.
class PreviewPlayer : public RecordingStagePlayer
{
public:
    std::int64_t LoadPreviewLibraries(CPicASObj* object) override
    {
        loaded.push_back(object);
        return info;
    }
    // Logged as a plain word so that a test can order it against the addInstance entries its own
    // invoke hook pushes into the same log.
    void SetInstancesPending() override { m_log.push_back("pending"); }
    int RunUntilCleanLimit() override { return limit; }
    // Serves the scripted counts: with {2, 0} the first read gives 2 and removes it, and later
    // reads give 0 without removing it, so the last count repeats however long the caller polls.
    // An empty queue answers a bare 0. Other names and objects go to the base, which is how a
    // "preview" set by SetProperty is found.
    std::int64_t GetProperty(std::int64_t object, const char* name) override
    {
        if (object == info && std::string(name) == "numLeftToDownload") {
            // Play steps done by the time of this read, which shows how far the player ran between
            // two polls.
            stepsAtRead.push_back(m_qxpPlaySteps);
            if (left.size() > 1) {
                const int n = left.front();
                left.pop_front();
                return IntToAtom(n);
            }
            return left.empty() ? 0 : IntToAtom(left.front());
        }
        return RecordingStagePlayer::GetProperty(object, name);
    }

    // Built with the base class's Atom, which works here because the base is constructed before
    // the members. A test that sets it to 0 gets the case without a manager.
    std::int64_t info = Atom("object info");
    std::deque<int> left;
    std::vector<int> stepsAtRead;
    std::vector<CPicASObj*> loaded;
    int limit = 1000;
};

class StagePreviewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ObjectStoreClassInit(); }
    StagePreviewTest()
    {
        // xmin, xmax, ymin, ymax in twentieths of a pixel: 100 by 50 pixels.
        const SRECT box{0, 2000, 0, 1000};
        object = std::make_unique<CPicASObj>(&box, CString(u"state"), false);
        object->Init(&kType, &kStage, &kRuntime, &kPreview, kPaths, 1);
    }
    // The preview object the libraries give.
    std::int64_t GivePreview()
    {
        const std::int64_t preview = player.Atom("object preview");
        player.SetProperty(player.info, "preview", preview);
        return preview;
    }

    PreviewPlayer player;
    std::unique_ptr<CPicASObj> object;
};

// The player runs while libraries download: the count plus one play steps
// each time the count is read, until it reads 0 or less.
TEST_F(StagePreviewTest, InitializingRunsThePlayerWhileLibrariesDownload)
{
    struct Case {
        std::deque<int> left;
        std::vector<int> stepsAtRead;
        int steps;
    };
    // A count n of 0 or more plays n + 1 steps. For {1, 3, -2}: 1 is read at step 0 and plays 2, 3
    // is read at step 2 and plays 4, -2 is read at step 6 and plays nothing, so the total is 6. A
    // lone 0 still plays one step.
    const Case cases[] = {
        {{2, 0}, {0, 3}, 4},
        {{-1}, {0}, 0},
        {{0}, {0}, 1},
        {{1, 3, -2}, {0, 2, 6}, 6},
    };
    for (const Case& c : cases) {
        // A fresh player per case, so step counts, locks and host objects start from nothing.
        PreviewPlayer p;
        p.left = c.left;
        const std::int64_t preview = p.Atom("object preview");
        p.SetProperty(p.info, "preview", preview);
        StagePreview sp;
        sp.Initialize(&p, object.get());
        EXPECT_EQ(p.stepsAtRead, c.stepsAtRead) << c.left.front();
        EXPECT_EQ(p.m_qxpPlaySteps, c.steps) << c.left.front();
        ASSERT_TRUE(sp.Initialized());
        EXPECT_EQ(sp.PreviewObject(), preview);
        ASSERT_EQ(p.m_hostObjects.size(), 1u);
        EXPECT_EQ(p.m_hostObjects[0].first, object->GetWrapper()) << "the object's wrapper, made for it";
        EXPECT_EQ(p.m_hostObjects[0].second, CPicASObjASWrapper::kClassName);
        // Initialize takes one lock on the wrapper, and Shutdown is what gives it back.
        EXPECT_EQ(p.m_locks[sp.WrapperAtom()], 1);
        sp.Initialize(&p, object.get());
        EXPECT_EQ(p.loaded.size(), 1u) << "once";
        sp.Shutdown();
    }
}

// A library that never finishes downloading holds the preview no longer
// than the run-until-clean time-out (at least a millisecond); what the
// information holds then is taken. Each play step takes a millisecond of
// the test's clock.
namespace {
std::chrono::steady_clock::time_point g_playClockStart;
const PreviewPlayer* g_playClockPlayer = nullptr;
// Turns play steps into time, so the time-out can be checked exactly: after 30 steps this clock
// stands 30 milliseconds past its start. It reads through g_playClockPlayer, which has to point at
// a live player while the clock is installed.
std::chrono::steady_clock::time_point PlayStepClock()
{
    return g_playClockStart + std::chrono::milliseconds(g_playClockPlayer->m_qxpPlaySteps);
}
} // namespace

TEST_F(StagePreviewTest, InitializingWaitsNoLongerThanTheTimeOut)
{
    struct Case {
        int limit;
        int steps;
    };
    // The count stays at 1000000, so the wait ends by time and the steps equal the limit in
    // milliseconds. The deadline has to be looked at between steps, since a full batch would be
    // 1000001 of them. Limits of 0 and -5 are raised to one millisecond, which is one step.
    for (const Case c : {Case{30, 30}, Case{250, 250}, Case{0, 1}, Case{-5, 1}}) {
        SCOPED_TRACE(c.limit);
        PreviewPlayer p;
        p.left = {1000000};
        p.limit = c.limit;
        g_playClockPlayer = &p;
        // The clock is shared by all previews, so the previous one is kept and put back before p
        // goes out of scope.
        const StagePreview::ClockFunction kept = StagePreview::SetClock(&PlayStepClock);
        StagePreview preview;
        preview.Initialize(&p, object.get());
        StagePreview::SetClock(kept);
        EXPECT_EQ(p.m_qxpPlaySteps, c.steps);
        EXPECT_FALSE(preview.Initialized()) << "no preview yet";
    }

    // Against the steady clock the wait ends too.
    player.left = {1000000};
    player.limit = 30;
    StagePreview preview;
    preview.Initialize(&player, object.get());
    // How many steps fit into 30 real milliseconds depends on the machine, so no exact number is
    // expected.
    EXPECT_GT(player.m_qxpPlaySteps, 0);
    EXPECT_FALSE(preview.Initialized());

    GivePreview();
    StagePreview late;
    // The count still reads 1000000, so this wait times out as well. The preview is found because
    // the information object is consulted after the wait, whatever the count says.
    late.Initialize(&player, object.get());
    EXPECT_TRUE(late.Initialized());
    late.Shutdown();
}

// Without a preview object (a type the stage movie has no libraries for,
// or no manager) every operation does nothing and answers its default.
TEST_F(StagePreviewTest, AnUninitialisedPreviewCallsNothingAndAnswersDefaults)
{
    struct Case {
        const char* name;
        bool manager;
    };
    for (const Case& c : {Case{"no manager", false}, Case{"the null preview", true}}) {
        PreviewPlayer p;
        // Two ways to have no preview: no information object at all, or one whose "preview" is the
        // null object.
        if (!c.manager)
            p.info = 0;
        else
            p.SetProperty(p.info, "preview", p.NullObjectAtom());
        StageDisplayObject* display = p.GetMemoryManager().CreateStageDisplayLeaf(object.get(), 0, false);
        // Cleared after the display leaf is made, so that the checks below see what the preview
        // did and nothing from the setup.
        p.m_scriptCalls.clear();
        p.m_log.clear();
        StagePreview preview;
        preview.Initialize(&p, object.get());
        EXPECT_FALSE(preview.Initialized()) << c.name;
        const std::map<long long, StageDisplayObject*> displays{{1, display}};
        // A failed read has to leave the caller's text as it was.
        CString data(u"kept");
        EXPECT_FALSE(preview.getDataFromAS(data));
        EXPECT_EQ(data, CString(u"kept"));
        EXPECT_EQ(preview.InvokeInt("getRawIndex", {p.IntToAtom(0), p.IntToAtom(3)}), -1);
        EXPECT_FALSE(preview.InvokeBool("isRange", {}));
        EXPECT_EQ(preview.InvokeText("getTextInFlow", {}), CString());
        // The defaults are not uniform: this one answers true, while InvokeBool answers false and
        // InvokeInt -1.
        EXPECT_TRUE(preview.updateRawBounds(1, 2, 3, 4, 5, 6, 3, displays));
        preview.addInstance(display);
        preview.cleanUpInstance(display);
        preview.cleanUpInstances(displays);
        ChangedConnectionTracker tracker;
        preview.fixDataForChangedXns(true, &tracker, {p.IntToAtom(1)});
        preview.Shutdown();
        EXPECT_TRUE(p.m_scriptCalls.empty()) << c.name;
        EXPECT_TRUE(p.m_hostObjects.empty()) << c.name;
        // Other log lines are allowed; what must not appear is the pending mark, which belongs
        // with an actual addInstance call.
        for (const std::string& line : p.m_log)
            EXPECT_NE(line, "pending") << c.name;
        display->Destroy();
    }
}

// An initialised preview names its object by the host object first and
// passes lengths in pixels; empty lists make no call.
TEST_F(StagePreviewTest, AnInitialisedPreviewPassesItsObjectAndItsInstances)
{
    const std::int64_t previewObject = GivePreview();
    StagePreview preview;
    preview.Initialize(&player, object.get());
    ASSERT_TRUE(preview.Initialized());
    const std::int64_t wrapper = preview.WrapperAtom();
    StageDisplayObject* first = player.GetMemoryManager().CreateStageDisplayLeaf(object.get(), 0, false);
    StageDisplayObject* second = player.GetMemoryManager().CreateStageDisplayLeaf(object.get(), 0, false);
    player.m_log.clear();
    // Returning 0 leaves the answer to m_answers: checks further down set values there with this
    // hook still in place and expect to get them.
    player.m_onInvoke = [&](std::int64_t, const RecordingStagePlayer::ScriptCall& call) -> std::int64_t {
        if (call.name == "addInstance")
            player.m_log.push_back("addInstance");
        return 0;
    };

    preview.addInstance(first);
    // A null display object still makes a call, with the null object's atom in its place.
    preview.addInstance(nullptr);
    EXPECT_EQ(player.m_log, (std::vector<std::string>{"pending", "addInstance", "pending", "addInstance"}))
        << "the batch is marked pending first";
    const auto& calls = player.CallsOn(previewObject);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].arguments, (std::vector<std::int64_t>{wrapper, first->Atom()}));
    EXPECT_EQ(calls[1].arguments, (std::vector<std::int64_t>{wrapper, player.NullObjectAtom()}));

    const std::map<long long, StageDisplayObject*> none;
    // The map sorts by key, so first (4) comes before second (9) although it is listed after it.
    const std::map<long long, StageDisplayObject*> both{{9, second}, {4, first}};
    preview.cleanUpInstances(none);
    // With no instances the answer is true and nothing is sent, the same answer as from a preview
    // without an object.
    EXPECT_TRUE(preview.updateRawBounds(20, 40, 0, 0, 60, 80, 3, none));
    ChangedConnectionTracker tracker;
    preview.fixDataForChangedXns(true, &tracker, {});
    EXPECT_EQ(calls.size(), 2u) << "empty lists: no call";

    preview.cleanUpInstance(second);
    EXPECT_EQ(player.LastCall(previewObject, "cleanUpInstances")->arguments,
              (std::vector<std::int64_t>{wrapper, second->Atom()}));
    preview.cleanUpInstances(both);
    EXPECT_EQ(player.LastCall(previewObject, "cleanUpInstances")->arguments,
              (std::vector<std::int64_t>{wrapper, first->Atom(), second->Atom()}))
        << "in key order";

    // No answer is set up yet for updateRawBounds, and a missing answer counts as false.
    EXPECT_FALSE(preview.updateRawBounds(20, 40, -100, 200, 60, 80, 256, both)) << "no true answer";
    const RecordingStagePlayer::ScriptCall* bounds = player.LastCall(previewObject, "updateRawBounds");
    ASSERT_TRUE(bounds);
    // The host object, seven numbers and two display objects.
    ASSERT_EQ(bounds->arguments.size(), 10u);
    EXPECT_EQ(bounds->arguments[0], wrapper);
    // The first six numbers are divided by 20, so 20, 40, -100, 200, 60, 80 arrive as 1, 2, -5,
    // 10, 3, 4. The seventh, 256, is passed as it is. Index 0 is the wrapper and stays out of the
    // comparison.
    const std::vector<double> numbers = player.Numbers(bounds);
    EXPECT_EQ(std::vector<double>(numbers.begin() + 1, numbers.begin() + 8),
              (std::vector<double>{1, 2, -5, 10, 3, 4, 256}));
    EXPECT_EQ(bounds->arguments[8], first->Atom());
    EXPECT_EQ(bounds->arguments[9], second->Atom());
    player.m_answers["updateRawBounds"] = player.BoolToAtom(true);
    EXPECT_TRUE(preview.updateRawBounds(20, 40, 0, 0, 60, 80, 1, both));

    const std::int64_t change = player.Atom("object change");
    preview.fixDataForChangedXns(false, &tracker, {change});
    const RecordingStagePlayer::ScriptCall* fix = player.LastCall(previewObject, "fixDataForChangedXns");
    ASSERT_TRUE(fix);
    // The tracker reaches the script as an integer id from the memory manager, and the changes
    // follow it in the argument list.
    const std::int64_t id = player.GetMemoryManager().GetStagePlayerIDForPassableObject(&tracker);
    EXPECT_EQ(fix->arguments,
              (std::vector<std::int64_t>{player.BoolToAtom(false), player.IntToAtom(id), change}))
        << "no host object first";

    player.m_answers["getDataFromAS"] = player.StringToAtom(CString(u"<data/>"), false);
    CString data;
    EXPECT_TRUE(preview.getDataFromAS(data));
    EXPECT_EQ(data, CString(u"<data/>"));
    player.m_answers["getRawIndex"] = player.IntToAtom(7);
    EXPECT_EQ(preview.InvokeInt("getRawIndex", {}), 7);

    preview.Shutdown();
    EXPECT_EQ(player.LastCall(previewObject, "removeAllInstances")->arguments, (std::vector<std::int64_t>{wrapper}));
    EXPECT_EQ(player.m_locks[wrapper], 0);
    EXPECT_FALSE(preview.Initialized());
    const std::size_t made = calls.size();
    preview.addInstance(first);
    EXPECT_EQ(calls.size(), made) << "shut down: nothing more";
    first->Destroy();
    second->Destroy();
}

// A script-backed object drawn onto the stage adds its display object to
// its preview as one of a batch: the player is told the batch is pending
// first.
TEST_F(StagePreviewTest, AnObjectsDisplayObjectJoinsTheBatchOfPendingInstances)
{
    player.m_onInvoke = [&](std::int64_t, const RecordingStagePlayer::ScriptCall& call) -> std::int64_t {
        if (call.name == "addInstance")
            player.m_log.push_back("addInstance");
        return 0;
    };
    // Has to be in place before LoadDisplayObject, which initialises the object's own preview as
    // part of loading.
    GivePreview();
    DrawContext context;
    context.player = &player;
    StageDisplayObject* display = object->CreateDisplayObject(&context);
    ASSERT_TRUE(display);
    // Cleared between creating and loading, so that the order below comes from the load alone.
    player.m_log.clear();
    object->LoadDisplayObject(display, &context);
    ASSERT_TRUE(object->GetPreview().Initialized());
    std::vector<std::string> order;
    for (const std::string& line : player.m_log)
        if (line == "pending" || line == "addInstance")
            order.push_back(line);
    EXPECT_EQ(order, (std::vector<std::string>{"pending", "addInstance"}));
    object->ReleaseStagePlayerDisplayObjs(&player);
}

} // namespace stagepreviewtest
