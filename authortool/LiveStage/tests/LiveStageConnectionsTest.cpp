// Script objects and threaded rich text on a document's own live stage: a
// group's script objects rendered at once (also those not on the stage yet,
// also while refreshes are held), as the connection fix-up asks; and the
// refresh pass handing on the containers whose links changed.
#include <gtest/gtest.h>

#include <vector>

#include "AppFramework/SketchDoc.h"
#include "ObjectStore/ChangedConnectionTracker.h"
#include "ObjectStore/Connection.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Utility/ConfigurationFolders.h"

namespace livestageconnections {

const char16_t* const kTwoParagraphs = u"<TextFlow><p>World</p><p>again</p></TextFlow>";

// A view that edits a text and notes when it is told to stop.
class EditingView : public livestagetest::TestView {
public:
    CPicObj* ActiveText() override { return edited; }
    void EndActiveTextEditing() override
    {
        ++endings;
        edited = nullptr;
    }
    CPicObj* edited = nullptr;
    int endings = 0;
};

class LiveStageConnections : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(livestagetest::PrepareLiveStage());
        GiveLiveStage(d.doc);
        frame = d.AddLayer({1})->GetFirstChild();
        player = static_cast<CStagePlayer*>(d.doc.GetStagePlayerManager().GetPlayer(true));
        ASSERT_NE(player, nullptr);
        player->InitializeVeldspar(true);
    }
    void TearDown() override
    {
        if (player && player->ActiveViewOf() == &view)
            player->SetActiveView(nullptr);
    }
    CPicVeldsparText* Place(int32_t x)
    {
        const SRECT box{x, x + 2000, 100, 700};
        auto* text = new CPicVeldsparText(&box, CString(kTwoParagraphs), false);
        frame->AddChild(text, CPicObj::kLast);
        return text;
    }

    TimelineDocument d;
    CPicObj* frame = nullptr;
    CStagePlayer* player = nullptr;
    EditingView view;
};

// The script objects of a group render their previews at once, even off
// the stage and while refreshes are held; the group's other objects are
// left alone.
TEST_F(LiveStageConnections, AGroupsScriptObjectsRenderTheirPreviewsAtOnce)
{
    CPicVeldsparText* a = Place(0);
    CPicVeldsparText* b = Place(3000);
    auto* shape = new CPicShape(false);
    frame->AddChild(shape, CPicObj::kLast);
    ASSERT_EQ(a->getVeldsparPreviewManager(), nullptr) << "not on the stage: no preview yet";
    player->SetActiveView(&view);
    player->AllowRefresh(false, false, false);
    TVectorOfPicObj group;
    group.Add(shape);
    group.Add(a);
    player->RenderScriptObjects(group);
    player->AllowRefresh(true, false, false);
    ASSERT_NE(a->getVeldsparPreviewManager(), nullptr);
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false), CString(u"World\ragain"));
    EXPECT_EQ(b->getVeldsparPreviewManager(), nullptr) << "not in the group";
    EXPECT_FALSE(player->ChangedObjects().Contains(shape));
    EXPECT_FALSE(shape->HasStagePresence());

    // The connection fix-up has the group rendered while it keeps every
    // rendered script object, and gives the setting back.
    TVectorOfPicObj fixed;
    fixed.Add(b);
    {
        ChangedConnectionTracker tracker;
        ConnectionInitiator::FixConnections(&fixed, &tracker);
    }
    EXPECT_NE(b->getVeldsparPreviewManager(), nullptr);
    EXPECT_EQ(VeldsparDozade::getLength(b), 12);
    EXPECT_FALSE(player->GetKeepAllRenderedCPicASObj());
}

// The refresh pass hands the changed connections on and empties the
// queue: rich text being edited stops being edited, and only when two or
// more threads are touched is every container of each selected.
TEST_F(LiveStageConnections, TheRefreshPassHandsChangedConnectionsOn)
{
    CPicVeldsparText* a = Place(0);
    CPicVeldsparText* b = Place(3000);
    CPicVeldsparText* c = Place(6000);
    CPicVeldsparText* e = Place(9000);
    ASSERT_TRUE(a->SetNextConnection(b));
    for (CPicVeldsparText* text : {a, b, c, e})
        text->PrepareForPlayer(player);
    auto* shape = new CPicShape(false);
    frame->AddChild(shape, CPicObj::kLast);
    player->SetActiveView(&view);
    auto selected = [&] {
        std::vector<bool> out;
        for (CPicObj* o : std::vector<CPicObj*>{a, b, c, e})
            out.push_back(o->IsSelected());
        return out;
    };
    const struct {
        const char* name;
        std::vector<CPicObj*> changed;
        CPicObj* edited;
        int endings;
        std::vector<bool> selected;
    } cases[] = {
        {"one thread, from either end", {b, a}, nullptr, 0, {false, false, false, false}},
        {"two threads: every container of both", {b, c}, nullptr, 0, {true, true, true, false}},
        {"a shape's change touches no thread", {c, shape}, nullptr, 0, {false, false, false, false}},
        {"rich text being edited stops", {e}, a, 1, {false, false, false, false}},
        {"other text being edited goes on", {e}, shape, 0, {false, false, false, false}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        for (CPicObj* o : std::vector<CPicObj*>{a, b, c, e})
            o->Select(false, true);
        view.edited = k.edited;
        view.endings = 0;
        for (CPicObj* o : k.changed)
            player->CacheConnectionChanged(o);
        const int steps = player->PlaySteps();
        player->RefreshChangedObjects(true, nullptr, false);
        EXPECT_TRUE(player->ChangedConnections().Empty());
        EXPECT_GT(player->PlaySteps(), steps) << "the pass played";
        EXPECT_EQ(view.endings, k.endings);
        EXPECT_EQ(selected(), k.selected);
    }
}

} // namespace livestageconnections
