// A view's part of the live stage: the page's level, the levels entered in
// place (dimming, the stage movie's current page, the redraw after leaving)
// and the drawing pass handed to the current level, as the recording player
// library logs the stage movie calls.
#include "LiveStage/ViewStage.h"

#include <gtest/gtest.h>

#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/StageDisplayObject.h"
#include "Stage/core/StageCore.h"
#include "LiveStage/LiveStage.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Stage/testsupport/RecordingPlayer.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "TestMovie/PlayerManager.h"
#include "Utility/ConfigurationFolders.h"

namespace {

using recordingplayer::Log;

class ViewStageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log().Clear();
        manager.AddLinkedPlayerLibrary(CString(recordingplayer::kLibraryID), CString(u"Recording"),
                                       &recordingplayer::Initialize);
        CStagePlayer::UseLibrary(CString(recordingplayer::kLibraryID));
        // The stage movie answers "AddView" with the view's root sprite.
        Log().results["bound-AddView"] = Log().Mint("obj view root");
        player = std::make_unique<CStagePlayer>(&view, &doc, &manager);
        player->LoadStageMovie(&doc);
        player->AddView(&view);
        player->SetActiveView(&view);
        stage = player->ViewStageOf(&view);
        ASSERT_NE(stage, nullptr);
        stage->drawTimeline = [this](CPicObj* timeline, DrawContext& context) {
            drawn.emplace_back(timeline, context);
        };
        page.SetStagePlayerId(7);
    }
    void TearDown() override { CStagePlayer::UseLibrary(CString(kStageCoreLibraryID)); }

    std::string Describe(std::int64_t atom) { return Log().Describe(atom); }

    PlayerManager manager;
    livestagetest::TestView view;
    livestagetest::TestDocument doc;
    std::unique_ptr<CStagePlayer> player;
    ViewStage* stage = nullptr;
    CPicPage page;
    std::vector<std::pair<CPicObj*, DrawContext>> drawn;
};

TEST_F(ViewStageTest, APageGetsOneLevelUnderTheViewsRootAndTheStageMovieIsToldOfIt)
{
    SPOINT p{30, 40};
    stage->AdjustPointForInPlaceEditMatrix(p);
    EXPECT_EQ(p.x, 30) << "no page: the point stays";
    EXPECT_EQ(p.y, 40);
    DrawContext unused;
    stage->Draw(&unused);
    EXPECT_TRUE(drawn.empty()) << "nothing to draw without a page";

    stage->SetPage(&page);
    ASSERT_EQ(stage->Levels().size(), 1u);
    const ViewStage::Level level = stage->Levels()[0];
    EXPECT_EQ(level.timeline, &page);
    const std::string root = Describe(stage->Atom());
    const std::string sprite = Describe(level.sprite);
    EXPECT_EQ(Log().Lines("InvokeMethod " + root + " addChild"),
              std::vector<std::string>{"InvokeMethod " + root + " addChild " + sprite});
    EXPECT_EQ(Log().Lines("InvokeMethod root SetCurrentPage"),
              std::vector<std::string>{"InvokeMethod root SetCurrentPage int 7"});

    stage->SetPage(&page);
    EXPECT_EQ(Log().Lines("InvokeMethod " + root + " addChild").size(), 1u) << "the page shown already";

    stage->SetPage(nullptr);
    EXPECT_TRUE(stage->Levels().empty());
    EXPECT_EQ(Log().Lines("InvokeMethod " + root + " removeChild"),
              std::vector<std::string>{"InvokeMethod " + root + " removeChild " + sprite});
    const MATRIX m = stage->GetCurrentViewMatrix();
    EXPECT_EQ(m.a, fixed1);
    EXPECT_EQ(m.tx, 0);
}

TEST_F(ViewStageTest, EnteringAnObjectDimsThePageAndLeavingItUndimsAndRedrawsOnce)
{
    stage->SetPage(&page);
    CPicShape shape;
    stage->PushInPlaceEditing(&shape);
    ASSERT_EQ(stage->Levels().size(), 2u);
    const std::string pageSprite = Describe(stage->Levels()[0].sprite);
    EXPECT_EQ(Log().Lines("InvokeMethod root ApplyInPlaceColorTranform"),
              std::vector<std::string>{"InvokeMethod root ApplyInPlaceColorTranform " + pageSprite + " true"});
    EXPECT_EQ(stage->Levels()[0].context.flags & 0x20u, 0u);
    EXPECT_EQ(Log().Lines("InvokeMethod root SetCurrentPage").size(), 1u)
        << "an object that edits itself is no page for the stage movie";
    stage->PushInPlaceEditing(&shape);
    EXPECT_EQ(stage->Levels().size(), 2u) << "entered already";

    CPicShape other;
    stage->PopInPlaceEditing(&other);
    EXPECT_EQ(stage->Levels().size(), 2u) << "not the current level's object";
    stage->PopInPlaceEditing(&shape);
    ASSERT_EQ(stage->Levels().size(), 1u);
    EXPECT_NE(stage->Levels()[0].context.flags & 0x20u, 0u);
    EXPECT_EQ(Log().Lines("InvokeMethod root SetCurrentPage").back(), "InvokeMethod root SetCurrentPage int 7");
    stage->PopInPlaceEditing(&page);
    EXPECT_EQ(stage->Levels().size(), 1u) << "the page's level stays";

    DrawContext first, second;
    stage->Draw(&first);
    stage->Draw(&second);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].second.flags & 0x40u, 0u) << "the shape had no display object to put back";
    EXPECT_EQ(drawn[1].second.flags & 0x40u, 0u);

    // Three levels with the dimming applied again: all but the top.
    stage->PushInPlaceEditing(&shape);
    stage->PushInPlaceEditing(&other);
    const std::size_t before = Log().Lines("InvokeMethod root ApplyInPlaceColorTranform").size();
    stage->UpdateInPlaceColorTransforms();
    EXPECT_EQ(Log().Lines("InvokeMethod root ApplyInPlaceColorTranform").size(), before + 2);
    stage->SetPage(nullptr);
    EXPECT_TRUE(stage->Levels().empty()) << "every level left";
}

TEST_F(ViewStageTest, TheDrawingPassReachesTheCurrentLevelWithTheViewsFlags)
{
    stage->SetPage(&page);
    Log().hooks["InvokeMethod"] = [&](QXP* handle, const std::string& line) {
        const std::string head = "InvokeMethod root DrawStage int ";
        if (line.rfind(head, 0) == 0)
            Log().CallHost(handle, "ZuzorArod.StagePlayerCallback", player.get(), 0,
                           {QXIntAtom(std::stoll(line.substr(head.size())))});
    };
    player->DrawStage(&view, 0, -1);
    ASSERT_EQ(drawn.size(), 1u);
    const DrawContext& context = drawn[0].second;
    EXPECT_EQ(drawn[0].first, &page);
    EXPECT_EQ(context.parentKey, stage->Levels()[0].sprite);
    EXPECT_EQ(context.view, &view);
    EXPECT_EQ(context.player, player.get());
    EXPECT_EQ(context.flags, kDrawPass | kDrawActiveView | kDrawViewDrawing | 0x20u);
    EXPECT_EQ(stage->Levels()[0].context.flags, context.flags) << "the level keeps its context";

    stage->RedrawStage(false);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].second.flags & kDrawActiveView, 0u) << "redrawn as another view";
    EXPECT_NE(drawn[1].second.flags & kDrawViewDrawing, 0u);

    player->RemoveView(&view);
    EXPECT_EQ(player->ViewStageOf(&view), nullptr);
}

// A selection drawn for an export: its objects lie side by side under the
// view's root, each at the frame counted from its own keyframe (an object
// outside any keyframe keeps the context's frame).
TEST_F(ViewStageTest, AWalksObjectsAreDrawnSideBySideUnderTheRootAtTheirOwnFrames)
{
    auto* layer = new CPicLayer;
    page.AddChild(layer);
    auto* first = new CPicFrame;
    layer->AddChild(first);
    first->SetDuration(3);
    auto* second = new CPicFrame;
    layer->AddChild(second);
    ASSERT_EQ(second->FrameNum(), 3);
    auto* loose = new CPicShape(false);
    first->AddChild(loose);
    auto* early = new CPicSymbol(false);
    first->AddChild(early);
    auto* late = new CPicSymbol(false);
    second->AddChild(late);

    livestagetest::ListWalk walk({loose, early, late});
    DrawContext context;
    context.frame = 4;
    stage->DrawIterator(&walk, context);
    ASSERT_EQ(drawn.size(), 3u);
    const CPicObj* objects[] = {loose, early, late};
    const std::int32_t frames[] = {4, 4, 1};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn[i].first, objects[i]);
        EXPECT_EQ(drawn[i].second.parentKey, stage->Atom()) << "directly under the root";
        EXPECT_EQ(drawn[i].second.childIndex, static_cast<long>(i));
        EXPECT_EQ(drawn[i].second.frame, frames[i]);
    }
    EXPECT_EQ(context.frame, 4) << "the caller's context keeps its frame";

    // Clearing goes to each object with the root.
    std::vector<std::pair<CPicObj*, std::int64_t>> cleared;
    stage->clearStage = [&](CPicObj* object, std::int64_t parent) { cleared.emplace_back(object, parent); };
    stage->ClearIterator(&walk);
    ASSERT_EQ(cleared.size(), 3u);
    EXPECT_EQ(cleared[2].first, late);
    EXPECT_EQ(cleared[2].second, stage->Atom());
    delete layer;
}

// Tab-order labels: each page level is asked once, with one list of the
// objects done shared among them; levels of entered objects are not pages.
TEST_F(ViewStageTest, TabOrderLabelsAreUpdatedOnEveryPageLevelWithOneSharedList)
{
    CPicPage symbolPage;
    std::vector<std::pair<CPicObj*, std::size_t>> asked;
    stage->isPage = [&](CPicObj* object) { return object == &page || object == &symbolPage; };
    stage->updateTabOrderMode = [&](CPicObj* timeline, std::vector<CPicObj*>& seen) {
        asked.emplace_back(timeline, seen.size());
        seen.push_back(timeline);
    };
    stage->UpdateTabOrderMode();
    EXPECT_TRUE(asked.empty()) << "no page shown";

    stage->SetPage(&page);
    CPicShape shape;
    stage->PushInPlaceEditing(&shape);
    ASSERT_EQ(stage->Levels().size(), 2u);
    const std::size_t steps = Log().Lines("DoPlay").size();
    player->UpdateTabOrderMode();
    ASSERT_EQ(asked.size(), 1u) << "the entered shape's level is no page";
    EXPECT_EQ(asked[0].first, &page);
    EXPECT_EQ(Log().Lines("DoPlay").size(), steps + 1) << "one play step after";
}

// Preview instances are finished in one batch: by the refresh that follows
// a change, and by each drawing pass; the previews' manager object is told
// once each time.
TEST_F(ViewStageTest, PreviewInstancesAddedAreFinishedByTheNextRefreshAndDrawingPass)
{
    stage->SetPage(&page);
    const QXAtom previews = Log().Mint("obj previews");
    const std::string told = "InvokeMethod " + Describe(previews) + " finishAddInstances";
    player->SetPreviewManager(previews);
    player->SetInstancesPending();
    CPicLayer layer;
    player->CacheChangedLayer(&layer);
    player->RefreshChangedObjects(false, nullptr, false);
    EXPECT_FALSE(player->InstancesPending());
    EXPECT_EQ(Log().Lines(told).size(), 1u);
    player->RefreshChangedObjects(false, nullptr, false);
    EXPECT_EQ(Log().Lines(told).size(), 1u) << "nothing changed since";

    Log().hooks["InvokeMethod"] = [&](QXP* handle, const std::string& line) {
        const std::string head = "InvokeMethod root DrawStage int ";
        if (line.rfind(head, 0) == 0)
            Log().CallHost(handle, "ZuzorArod.StagePlayerCallback", player.get(), 0,
                           {QXIntAtom(std::stoll(line.substr(head.size())))});
    };
    player->SetInstancesPending();
    player->DrawStage(&view, 0, -1);
    EXPECT_FALSE(player->InstancesPending());
    EXPECT_EQ(Log().Lines(told).size(), 2u);
    stage->RedrawStage(true);
    EXPECT_EQ(Log().Lines(told).size(), 3u) << "a redraw of the levels is a batch too";
}

// Rich text font mappings are forgotten by the player's rich text preview,
// not by the previews' manager object; before the text engine is ready
// nothing is asked.
TEST_F(ViewStageTest, FontMappingsAreResetByTheRichTextPreview)
{
    const QXAtom previews = Log().Mint("obj previews");
    player->SetPreviewManager(previews);
    player->ResetVeldsparFontMappings();
    EXPECT_TRUE(Log().Lines("InvokeMethod " + Describe(previews) + " resetFontMappings").empty());
    ASSERT_FALSE(player->VeldsparReady()) << "the recording gave no library information at the load";
    Log().results["loadLibraryInfoForTypeName"] = Log().Mint("obj rich text information");
    player->InitializeVeldspar(true);
    ASSERT_TRUE(player->VeldsparReady());
    const QXAtom base = player->VeldsparPreview()->Object();
    EXPECT_EQ(Describe(base), "prop preview") << "the information's preview";
    EXPECT_TRUE(Log().Lines("CreateObject ks.text.PreviewManager").empty());
    player->ResetVeldsparFontMappings();
    EXPECT_EQ(Log().Lines("InvokeMethod " + Describe(base) + " resetFontMappings").size(), 1u);
    EXPECT_TRUE(Log().Lines("InvokeMethod " + Describe(previews) + " resetFontMappings").empty());
}

// Allowing refreshes again ends the text engine's transaction when asked
// to and no hold is left; an inner allow or one that does not ask ends
// nothing.
TEST_F(ViewStageTest, TheLastAllowedRefreshEndsTheTextTransactionWhenAsked)
{
    Log().results["loadLibraryInfoForTypeName"] = Log().Mint("obj rich text information");
    player->InitializeVeldspar(true);
    ASSERT_TRUE(player->VeldsparReady());
    const std::string told = "InvokeMethod " + Describe(player->VeldsparPreview()->Object()) + " endTransaction";
    player->AllowRefresh(false, false, false);
    player->AllowRefresh(false, false, false);
    player->AllowRefresh(true, true, true);
    EXPECT_TRUE(Log().Lines(told).empty()) << "one hold is left";
    player->AllowRefresh(true, true, true);
    EXPECT_EQ(Log().Lines(told).size(), 1u);
    player->AllowRefresh(false, false, false);
    player->AllowRefresh(true, true, false);
    EXPECT_EQ(Log().Lines(told).size(), 1u) << "not asked to";
    player->AllowRefresh(true, false, true);
    EXPECT_EQ(Log().Lines(told).size(), 2u) << "no hold: ended at once";
}

// The same levels on the stage core, with the entered objects' display
// objects: hidden while their symbol is edited above them, moved onto a
// text's level and back.
class ViewStageOnTheCore : public ::testing::Test {
protected:
    // An instance whose display object the test gives.
    struct Shown : CPicSymbol {
        Shown() : CPicSymbol(false) {}
        ~Shown() override { m_activeDisplay = nullptr; }
        void Show(StageDisplayObject* display) { m_activeDisplay = display; }
    };
    struct ShownShape : CPicShape {
        ShownShape() : CPicShape(false) {}
        ~ShownShape() override
        {
            m_activeDisplay = nullptr;
            m_displayObjects.clear();
        }
        // The display object is the shape's under the sprite it lies in.
        void Show(StageDisplayObject* display)
        {
            m_activeDisplay = display;
            m_displayObjects[display->parent()] = display;
        }
    };

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(livestagetest::LoadedStagePlayer(player, view, doc, manager));
        ASSERT_NO_FATAL_FAILURE(livestagetest::PageOnViewStage(*player, view, page, stage));
    }
    stagecore::Player& Core() { return *stagecore::Player::Of(player->GetPlayer()); }
    stagecore::DisplayNode* Node(std::int64_t atom) { return Core().NodeOf(atom); }
    // A display object placed on the page's level.
    StageDisplayObject* Place(CPicObj* object)
    {
        StageDisplayObject* d = player->GetMemoryManager().CreateStageDisplayObject(object);
        player->AddChildToParentAt(d->Atom(), stage->Levels()[0].sprite, 0);
        return d;
    }

    PlayerManager manager;
    livestagetest::TestView view;
    livestagetest::TestDocument doc;
    std::unique_ptr<CStagePlayer> player;
    ViewStage* stage = nullptr;
    CPicPage page;
};

TEST_F(ViewStageOnTheCore, ASymbolEnteredAndLeftIsShownAgainUnflaggedAndTheLevelBelowUndimmed)
{
    CDocumentPage symbolPage;
    symbolPage.SetContent(new CPicPage);
    Shown instance;
    instance.SetLibraryPageLink(&symbolPage);
    MATRIX placed{fixed1, 0, 0, fixed1, 400, 0};
    instance.SetMatrix(&placed);
    StageDisplayObject* display = Place(&instance);
    instance.Show(display);
    std::vector<std::string> steps;
    stage->clearSymbolStage = [&](CPicObj* o, StageDisplayObject* d) {
        EXPECT_EQ(o, &instance);
        EXPECT_EQ(d, display);
        steps.push_back("clear");
    };
    stage->redrawSymbolGuts = [&](CPicObj*, StageDisplayObject*) { steps.push_back("redraw"); };
    const std::int64_t pageSprite = stage->Levels()[0].sprite;

    stage->PushInPlaceEditing(&instance);
    ASSERT_EQ(stage->Levels().size(), 2u);
    EXPECT_EQ(stage->Levels()[1].timeline, symbolPage.GetContent());
    EXPECT_EQ(stage->Levels()[1].parent, pageSprite);
    EXPECT_EQ(stage->Levels()[1].matrix.tx, 400);
    EXPECT_FALSE(display->visible());
    EXPECT_TRUE(display->Flags() & StageDisplayObject::kHiddenForInPlaceEdit);
    EXPECT_TRUE(Node(pageSprite)->hasColorTransform) << "dimmed";
    EXPECT_EQ(steps, std::vector<std::string>{"clear"});

    stage->PopInPlaceEditing(&instance);
    ASSERT_EQ(stage->Levels().size(), 1u);
    EXPECT_TRUE(display->visible());
    EXPECT_TRUE(Node(display->Atom())->visible);
    EXPECT_FALSE(display->Flags() & StageDisplayObject::kHiddenForInPlaceEdit);
    EXPECT_FALSE(Node(pageSprite)->hasColorTransform) << "undimmed";
    EXPECT_EQ(steps, (std::vector<std::string>{"clear", "redraw"}));
}

TEST_F(ViewStageOnTheCore, APageDrawsItsLayersOntoItsLevelOnceAndLeavesWithIt)
{
    stage->drawTimeline = nullptr;   // the page's own drawing
    auto* layer = new CPicLayer;
    page.AddChild(layer, CPicObj::kLast);
    CPicFrame* key = layer->Create();
    auto* shape = new CPicShape(false);
    key->AddChild(shape);
    const std::int64_t level = stage->Levels()[0].sprite;

    std::vector<std::size_t> counts;
    for (int pass = 0; pass < 2; ++pass) {
        DrawContext ctx;
        stage->Draw(&ctx);
        StageDisplayObject* shown = page.DisplayObjectUnder(level);
        ASSERT_NE(shown, nullptr);
        ASSERT_NE(layer->DisplayObjectUnder(shown->contentSprite()), nullptr);
        counts.push_back(Node(level)->children.size() + Node(shown->contentSprite())->children.size() +
                         shape->StageDisplayList().size());
        EXPECT_TRUE(shape->HasStagePresence());
    }
    EXPECT_EQ(counts[0], counts[1]) << "drawn again, nothing is added";
    EXPECT_EQ(counts[0], 3u);

    stage->SetPage(nullptr);
    for (CPicObj* object : {static_cast<CPicObj*>(&page), static_cast<CPicObj*>(layer),
                            static_cast<CPicObj*>(key), static_cast<CPicObj*>(shape)}) {
        EXPECT_FALSE(object->HasStagePresence());
    }
}

// The view's page shows the keyframe of the view's frame: moved on to a
// later keyframe, or past a span's first frame, the layer draws the frame
// shown (its drawn range follows the frame).
TEST_F(ViewStageOnTheCore, APageShowsTheKeyframeOfTheViewsFrame)
{
    stage->drawTimeline = nullptr;   // the page's own drawing
    auto* layer = new CPicLayer;
    page.AddChild(layer, CPicObj::kLast);
    auto* first = new CPicFrame;
    layer->AddChild(first);
    first->SetDuration(3);
    auto* second = new CPicFrame;
    layer->AddChild(second);
    second->SetDuration(2);
    auto* early = new CPicShape(false);
    first->AddChild(early);
    auto* late = new CPicShape(false);
    second->AddChild(late);

    const struct {
        int frame;
        bool early, late;
    } cases[] = {{0, true, false}, {3, false, true}, {4, false, true}, {1, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        view.frame = c.frame;
        DrawContext ctx;
        stage->Draw(&ctx);
        EXPECT_EQ(stage->Levels()[0].context.firstFrame, c.frame);
        EXPECT_EQ(stage->Levels()[0].context.lastFrame, c.frame);
        // Whether one of the shape's display objects hangs under the page's
        // level.
        auto shown = [&](CPicShape* shape) {
            const stagecore::DisplayNode* level = Node(stage->Levels()[0].sprite);
            for (const auto& [id, d] : shape->StageDisplays())
                for (stagecore::DisplayNode* n = Node(d->Atom()); n && n->parent; n = n->parent->node.get())
                    if (n->parent->node.get() == level)
                        return true;
            return false;
        };
        EXPECT_EQ(shown(early), c.early);
        EXPECT_EQ(shown(late), c.late);
    }
}

TEST_F(ViewStageOnTheCore, AnObjectEditingItselfAndATextMoveOntoTheirLevelAndBack)
{
    ShownShape shape;
    ShownShape other;
    StageDisplayObject* first = Place(&other);
    StageDisplayObject* display = Place(&shape);   // index 0, before the other
    shape.Show(display);
    const std::int64_t pageSprite = stage->Levels()[0].sprite;
    EXPECT_EQ(display->IndexInParent(), 0);
    EXPECT_EQ(first->IndexInParent(), 1);

    // A text level: the display object moves onto the level's sprite,
    // no dimming; leaving puts it back at its index.
    stage->PushInPlaceTextEditing(&shape);
    ASSERT_EQ(stage->Levels().size(), 2u);
    EXPECT_TRUE(stage->Levels()[1].text);
    EXPECT_EQ(display->parent(), stage->Levels()[1].sprite);
    EXPECT_FALSE(Node(pageSprite)->hasColorTransform);
    EXPECT_TRUE(shape.StageDisplayHeldElsewhere(pageSprite)) << "the page's drawing leaves it on its level";
    // With a text level on top of three, only the bottom is dimmed again.
    int updated = 0;
    stage->updateTextDisplay = [&](CPicObj*, StageDisplayObject*) { ++updated; };
    stage->PopInPlaceTextEditing(&shape);
    ASSERT_EQ(stage->Levels().size(), 1u);
    EXPECT_EQ(display->parent(), pageSprite);
    EXPECT_EQ(display->IndexInParent(), 0);
    EXPECT_EQ(updated, 1);
    EXPECT_FALSE(shape.StageDisplayHeldElsewhere(pageSprite));

    // Entered itself: its display object is put back where it was, and the
    // first drawing after leaving says so.
    stage->PushInPlaceEditing(&shape);
    ASSERT_EQ(stage->Levels().size(), 2u);
    EXPECT_EQ(stage->Levels()[1].parent, pageSprite);
    EXPECT_EQ(stage->Levels()[1].index, 0);
    // Its display object is on the level and found there by the level's
    // drawing; the page's drawing leaves it there.
    const std::int64_t levelSprite = stage->Levels()[1].sprite;
    EXPECT_EQ(display->parent(), levelSprite);
    EXPECT_EQ(shape.DisplayObjectUnder(levelSprite), display);
    EXPECT_TRUE(shape.StageDisplayHeldElsewhere(pageSprite));
    EXPECT_FALSE(shape.StageDisplayHeldElsewhere(levelSprite));
    display->SetFlags(0x1234);
    stage->PopInPlaceEditing(&shape);
    EXPECT_EQ(shape.DisplayObjectUnder(levelSprite), nullptr) << "forgotten on the level gone";
    EXPECT_EQ(shape.DisplayObjectUnder(pageSprite), display);
    EXPECT_EQ(display->parent(), pageSprite);
    EXPECT_EQ(display->IndexInParent(), 0);
    EXPECT_EQ(display->Flags(), 0u) << "the flags it had when entered";
    std::vector<std::uint32_t> flags;
    stage->drawTimeline = [&](CPicObj*, DrawContext& context) { flags.push_back(context.flags); };
    DrawContext once, twice;
    stage->Draw(&once);
    stage->Draw(&twice);
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_NE(flags[0] & 0x40u, 0u);
    EXPECT_EQ(flags[1] & 0x40u, 0u);

    ShownShape inner;
    StageDisplayObject* innerDisplay = Place(&inner);
    inner.Show(innerDisplay);
    stage->PushInPlaceEditing(&other);   // no display object of its own given
    stage->PushInPlaceTextEditing(&inner);
    ASSERT_EQ(stage->Levels().size(), 3u);
    const std::int64_t middle = stage->Levels()[1].sprite;
    player->ClearColorTransform(pageSprite);
    stage->UpdateInPlaceColorTransforms();
    EXPECT_TRUE(Node(pageSprite)->hasColorTransform);
    EXPECT_FALSE(Node(middle)->hasColorTransform);
    stage->PushInPlaceTextEditing(&inner);
    EXPECT_EQ(stage->Levels().size(), 3u) << "the text is edited already";
    stage->SetPage(nullptr);
    EXPECT_TRUE(stage->Levels().empty());
    EXPECT_EQ(innerDisplay->parent(), pageSprite) << "left on the way out";
}

// A rich text container inside a symbol edited in place names the frame of
// the symbol's timeline it is drawn at, as inside an instance, also at a
// later frame of its static span; one on the document's page names none.
TEST_F(ViewStageOnTheCore, ARichTextContainerInASymbolEditedInPlaceNamesTheSymbolsFrame)
{
    stage->drawTimeline = nullptr;   // the timelines' own drawing
    const SRECT box{0, 1000, 0, 500};
    auto container = [&box](CPicFrame* key) {
        auto* text = new CPicVeldsparText(&box, CString(), false);
        key->AddChild(text);
        return text;
    };
    auto* pageLayer = new CPicLayer;
    page.AddChild(pageLayer, CPicObj::kLast);
    CPicVeldsparText* onPage = container(pageLayer->Create());

    CDocumentPage symbolPage;
    symbolPage.SetContent(new CPicPage);
    auto* layer = new CPicLayer;
    symbolPage.GetContent()->AddChild(layer, CPicObj::kLast);
    auto* first = new CPicFrame;
    layer->AddChild(first);
    first->SetDuration(3);
    auto* second = new CPicFrame;
    layer->AddChild(second);
    second->SetDuration(2);
    CPicVeldsparText* early = container(first);
    CPicVeldsparText* late = container(second);
    Shown instance;
    instance.SetLibraryPageLink(&symbolPage);
    StageDisplayObject* display = Place(&instance);
    instance.Show(display);
    stage->clearSymbolStage = [](CPicObj*, StageDisplayObject*) {};
    stage->redrawSymbolGuts = [](CPicObj*, StageDisplayObject*) {};
    auto framesNamed = [](CPicVeldsparText* text) {
        std::vector<long> frames;
        for (const auto& [key, shown] : text->DisplayObjects())
            frames.push_back(shown->SymbolFrameNumber());
        return frames;
    };

    DrawContext onDocument;
    stage->Draw(&onDocument);
    EXPECT_EQ(framesNamed(onPage), std::vector<long>{-1});
    EXPECT_EQ(stage->EnteredSymbolTimeline(), nullptr);

    stage->PushInPlaceEditing(&instance);
    ASSERT_EQ(stage->Levels().size(), 2u);
    EXPECT_EQ(stage->EnteredSymbolTimeline(), symbolPage.GetContent());
    const struct {
        int frame;
        CPicVeldsparText* shown;
    } cases[] = {{1, early}, {4, late},
                 // drawn again at another frame of a span it was drawn in
                 // already: the span's drawing is kept, the frame named
                 // is the one shown
                 {0, early}, {2, early}, {3, late}, {4, late}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        view.frame = c.frame;
        DrawContext ctx;
        stage->Draw(&ctx);
        EXPECT_EQ(ctx.timeline, symbolPage.GetContent());
        const std::vector<long> named = framesNamed(c.shown);
        ASSERT_FALSE(named.empty());
        for (long frame : named) {
            EXPECT_EQ(frame, c.frame);
        }
    }
    // A text edited inside the symbol still lies in its timeline.
    ShownShape text;
    text.Show(Place(&text));
    stage->PushInPlaceTextEditing(&text);
    ASSERT_EQ(stage->Levels().size(), 3u);
    EXPECT_EQ(stage->EnteredSymbolTimeline(), symbolPage.GetContent());
    stage->PopInPlaceTextEditing(&text);

    stage->PopInPlaceEditing(&instance);
    view.frame = 0;
    DrawContext back;
    stage->Draw(&back);
    EXPECT_EQ(back.timeline, nullptr);
    EXPECT_EQ(framesNamed(onPage), std::vector<long>{-1});
    early->RemoveFromStage();
    late->RemoveFromStage();
    stage->SetPage(nullptr);
}

TEST_F(ViewStageOnTheCore, ShapesInATransformDragFollowItAndShowTheirMatricesAtTheNextRefresh)
{
    ShownShape floater;
    floater.SetFloater(true);
    StageDisplayObject* display = Place(&floater);
    floater.Show(display);
    ShownShape plain;
    FMATRIX skewed{1, 0.5, 0, 1, 10, 0, 0, 0};
    player->SetDistortMatrixAndBounds(&skewed, nullptr, nullptr);

    // A distort drag starts undistorted; a floating shape adds itself.
    player->SetInTransformDrag(2, {&floater, &plain});
    EXPECT_EQ(player->GetDragState(), 2);
    EXPECT_EQ(player->TransformDragObjects(), std::list<CPicShape*>{&floater});
    EXPECT_EQ(player->DistortMatrix().b, 0);
    const SRECT corners{0, 400, 0, 200};
    player->SetDistortMatrixAndBounds(&skewed, &corners, nullptr);
    EXPECT_EQ(player->DistortMatrix().b, 0.5);

    // The drag ends; the next refresh lets the shapes show their matrices.
    player->SetInTransformDrag(0, {&floater});
    EXPECT_EQ(player->TransformDragObjects().size(), 1u);
    player->RefreshChangedObjects(false, &view, true);
    EXPECT_TRUE(player->TransformDragObjects().empty());

    // A shape that goes during a drag leaves the list.
    player->SetInTransformDrag(4, {&floater});
    ASSERT_EQ(player->TransformDragObjects().size(), 1u);
    player->DeleteObject(&floater);
    EXPECT_TRUE(player->TransformDragObjects().empty());
    player->SetInTransformDrag(0, {});
}

// A graphic and a movie clip of one three-frame symbol on a five-frame
// layer: the graphic follows the playhead round the symbol, the clip shows
// the symbol's first frame at every frame, and play steps of the stopped
// stage change nothing.
TEST_F(ViewStageOnTheCore, AGraphicFollowsThePlayheadWhereAClipShowsItsFirstFrameThroughPlaySteps)
{
    CDocumentPage symbolPage;
    symbolPage.SetContent(new CPicPage);
    auto* frames = new CPicLayer;
    symbolPage.GetContent()->AddChild(frames, CPicObj::kLast);
    for (int i = 0; i < 3; ++i)
        frames->Create()->AddChild(new CPicShape(false));
    auto* layer = new CPicLayer;
    page.AddChild(layer, CPicObj::kLast);
    CPicFrame* key = layer->Create();
    key->SetDuration(5);
    auto* graphic = new CPicSymbol(false);
    graphic->SetLibraryPageLink(&symbolPage);
    key->AddChild(graphic);
    auto* clip = new CPicSymbol(false);
    clip->SetLibraryPageLink(&symbolPage);
    clip->SetBehavior(2);
    key->AddChild(clip);
    const std::int64_t level = stage->Levels()[0].sprite;
    auto shown = [](CPicSymbol* instance) {
        return instance->StageDisplays().size() == 1 ? instance->StageDisplays().begin()->second->SymbolFrameNumber()
                                                      : -2;
    };
    const int graphicShows[] = {0, 1, 2, 0, 1};
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        DrawContext ctx;
        ctx.player = player.get();
        ctx.parentKey = level;
        ctx.frame = ctx.firstFrame = ctx.lastFrame = frame;
        ctx.flags = kDrawPass;
        page.stageDraw(&ctx);
        EXPECT_EQ(shown(graphic), graphicShows[frame]);
        EXPECT_EQ(shown(clip), 0);
    }
    const std::string tree = Core().Dump();
    for (int step = 0; step < 10; ++step)
        player->VAZ_DoPlay();
    EXPECT_EQ(shown(clip), 0);
    EXPECT_EQ(Core().Dump(), tree) << "nothing on the stopped stage plays";

    page.ClearStage(level, player.get());
    graphic->SetLibraryPageLink(nullptr);
    clip->SetLibraryPageLink(nullptr);
}

// A text's display object on the stage core is loaded with the key by which
// the stage movie asks for the text's movie.
TEST_F(ViewStageOnTheCore, AClassicTextIsLoadedIntoItsDisplayObjectByItsKey)
{
    CPicShape text(false);   // any object: the key names it by its identifier
    const std::int64_t level = stage->Levels()[0].sprite;
    StageDisplayObject* d = player->GetMemoryManager().CreateStageDisplayText(&text, false, true);
    ASSERT_NE(d, nullptr);
    player->AddChildToParentAt(d->Atom(), level, 0);
    player->LoadText(d, &text);
    ASSERT_NE(Node(d->Atom()), nullptr);
    const std::int64_t id = player->GetMemoryManager().GetStagePlayerIDForPicObj(&text);
    EXPECT_EQ(Node(d->Atom())->text, "text:" + std::to_string(id));
    player->RemoveFromParent(d->Atom());
    d->Destroy();
}

} // namespace
