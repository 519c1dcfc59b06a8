/*
 * Drives a TarvelSketchView with no window on screen, through its keyboard, mouse, paint, timer
 * and message entry points, and checks the state left behind. The fixture builds a fresh document
 * and an 800 x 600 view inside a scroll view for each test. Events go straight into the view, and
 * results are read back from its scale, scroll offset, page, timers, undo history or invalid area.
 * The tool manager, the active view, the preferences and the timeline's track control are shared
 * by the whole process, so what a test changes there outlasts its view unless it is put back.
 */
#include "kestopro/workspace/TarvelSketchView.h"

#include <gtest/gtest.h>

#include "SketchView/SketchViewMessages.h"

#include <cmath>
#include <memory>

#include "Cursor/KsCursor.h"
#include "AppFramework/SketchDocHistory.h"
#include "AppFramework/SketchDocKinds.h"
#include "AppFramework/SketchDocMessages.h"
#include "AppFramework/SketchDocPages.h"
#include "AppFramework/SketchDocStage.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "History/TransactionDescriptor.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "Timeline/TrackControl.h"
#include "Preferences/KSPreferences.h"
#include "nubraui/drawbot/Drawbot.h"
#include "AppDocuments/KsDocument.h"
#include "AppFramework/SketchDocModel.h"

using nubraui::ui::KeyboardEvent;
using nubraui::ui::MouseEvent;
using nubraui::ui::PointF;

namespace {

// A drawbot that draws nothing, for painting headless.
class NullDrawbot : public nubraui::drawbot::Drawbot {
public:
    void DrawPixels(const uint8_t*, int32_t, int32_t, int32_t, const nubraui::drawbot::PixelRect&, int32_t,
                    int32_t) override
    {
        // The paint test reads this count to tell one pass from two, since a nested repaint would
        // copy the buffer again.
        ++copies;
    }
    void DrawImage(const nubraui::drawbot::BufferImage&, int32_t, int32_t) override {}
    int copies = 0;
};

// A node that asks for an immediate repaint while its buffer is drawn.
class ReentrantView : public TarvelSketchView {
public:
    using TarvelSketchView::TarvelSketchView;
    // The update is requested before the base class draws, so it arrives while the outer paint is
    // still under way. That is the nesting the view has to refuse.
    bool Draw(CBitBuffer* buffer, const SRECT* rect) override
    {
        SPV_UpdateWindow();
        return TarvelSketchView::Draw(buffer, rect);
    }
};

// Counts the keys the current tool is offered; takes none.
class CountingTool : public TOOL {
public:
    // Returning false leaves the key unclaimed, so the view carries on with it and may offer it
    // again. One key press can therefore raise the count more than once.
    bool KeyDown(CSketchView*, unsigned short, short, signed char, signed char, signed char) override
    {
        ++keyDowns;
        return false;
    }
    int keyDowns = 0;
};

class StageNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ObjectStoreClassInit();
        document = MakeDocument();
        // The view is built from a reference to the document, so the document comes first here and
        // goes last in TearDown.
        view = MakeView(*document);
    }
    void TearDown() override
    {
        // The tool manager is a singleton, so a tool picked by one test would still be current
        // when the next one starts.
        CKestoToolManager::GetInstance()->DoSetTool(nullptr);
        view.reset();
        document.reset();
        ::SetActiveSketchView(nullptr);
        // A test may have set this to 1. Writing 0 keeps the next document from opening with the
        // fit still asked for.
        kestoprocore::KSPreferences::WriteProfileInt(u"Frame Settings", u"View Fit", 0);
    }
    static std::unique_ptr<kestopro::KsDocument> MakeDocument()
    {
        auto doc = std::make_unique<kestopro::KsDocument>(CSketchDocKinds::kActionScript3);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE(doc->InitNewDocument(u"Untitled-1"));
        return doc;
    }
    // Both sizes and the document are in place before InitialUpdate runs. The opening tests depend
    // on these numbers: a stage centred in 800 x 600 has its centre at 400,300. With reentrant
    // set, the node is one that asks for an update in the middle of its own drawing.
    std::unique_ptr<TarvelSketchView> MakeView(kestopro::KsDocument& doc, bool reentrant = false)
    {
        // The fixture keeps the scroll view, because the node is given only a raw pointer. A
        // growing vector moves the unique_ptrs and not the objects behind them, so pointers handed
        // out earlier stay valid.
        scrolls.push_back(std::make_unique<nubraui::ui::UI_ScrollView>());
        nubraui::ui::UI_ScrollView* scroll = scrolls.back().get();
        scroll->UI_SetSize(800, 600);
        std::unique_ptr<TarvelSketchView> node =
            reentrant ? std::make_unique<ReentrantView>(doc) : std::make_unique<TarvelSketchView>(doc);
        node->SetScrollView(scroll);
        node->UI_SetSize(800, 600);
        node->AttachDoc(&doc);
        node->InitialUpdate(nullptr);
        return node;
    }
    CSketchDoc* Doc() { return document->GetSketchDoc(); }
    // Maps a document point to the client area of the fixture's own view. The matrix is fetched on
    // every call, so the result follows the zoom and scroll of that moment.
    SPOINT DeviceOf(SPOINT twips)
    {
        MATRIX m;
        view->DocToDevice(&m, false, false);
        SPOINT out;
        MatrixTransformPoint(&m, &twips, &out);
        return out;
    }
    // Inserts a scene with empty content directly behind the given page. The view is not switched
    // to it; a test does that itself with SetPage or ChangePage.
    CDocumentPage* AddScene(CDocumentPage* after, const char16_t* name)
    {
        auto* page = new CDocumentPage(ModelOf(Doc()));
        page->SetContent(new CPicPage);
        page->SetLabel(name);
        PagesOf(*Doc()).AddPage(page, after);
        return page;
    }
    // The symbol number is fixed at 1, so use this once per document; a second call would give two
    // symbols the same number.
    CDocumentPage* AddSymbol(const char16_t* name)
    {
        auto* page = new CDocumentPage(ModelOf(Doc()));
        page->SetContent(new CPicPage);
        page->SetLabel(name);
        page->SetSymbolNumber(1);
        PagesOf(*Doc()).AddSymbol(page, nullptr, false);
        return page;
    }
    // Builds a press whose character is 0, which leaves a handler only the key code and the
    // modifiers to decide by.
    static KeyboardEvent Key(int16_t code, uint8_t modifiers = 0)
    {
        return KeyboardEvent(KeyboardEvent::kPress, 0, code, false, false, modifiers);
    }

    // Members are destroyed in reverse order of declaration, so the scroll views, declared first,
    // outlive the view that points at them.
    std::vector<std::unique_ptr<nubraui::ui::UI_ScrollView>> scrolls;
    std::unique_ptr<kestopro::KsDocument> document;
    std::unique_ptr<TarvelSketchView> view;
};

TEST_F(StageNodeTest, DeleteKeysClearOnlyWithoutModifiersAndEditingKeysReportAsTheTableSays)
{
    // A selected drawing object on the scene's first layer: a Clear removes it.
    CPicPage* content = PagesOf(*Doc()).GetCurrentPage()->GetContent();
    ASSERT_NE(content, nullptr);
    CPicLayer* layer = content->GetLayerFromIndex(0);
    ASSERT_NE(layer, nullptr);
    layer->SetCurrent();
    CPicFrame* frame = layer->FindFrame(0);
    ASSERT_NE(frame, nullptr);
    // The return value and the effect are checked separately, since neither implies the other.
    // Escape, for instance, acts on the view yet reports false.
    struct Case {
        int16_t code;
        uint8_t modifiers;
        bool consumed;
        int clears;
    } cases[] = {
        {51, 0, true, 1},                            // Delete
        {117, 0, true, 1},                           // Forward Delete
        {51, nubraui::ui::kModShift, false, 0},      // with a modifier: passed on
        {117, nubraui::ui::kModCommand, false, 0},
        {123, nubraui::ui::kModShift, false, 0},     // arrow with a modifier
        {126, nubraui::ui::kModOption, false, 0},
        {53, 0, false, 0},                           // Escape cancels, not consumed
        {56, 0, false, 0},                           // Shift refreshes the cursor only
    };
    for (const Case& c : cases) {
        // A new box for each case, because a case that clears takes its box out of the frame.
        auto* box = new CPicShape(false);
        frame->AddChild(box);
        box->SetSelected(true);
        EXPECT_EQ(view->UI_DoKeyboardEvent(view.get(), Key(c.code, c.modifiers)), c.consumed) << c.code;
        const bool cleared = box->GetParent() == nullptr;
        EXPECT_EQ(cleared ? 1 : 0, c.clears) << c.code;
        if (!cleared) {
            // A box that survived is deselected and removed, or it would still be selected beside
            // the next case's box when the next key arrives.
            box->SetSelected(false);
            box->Clear();
        }
        // Freed only after the last use of the box, so that a case does not inherit the undo steps
        // of the one before.
        HistoryOf(*Doc()).FreeTransactions(0);
    }
    // Keys addressed to another node are not the node's.
    EXPECT_FALSE(view->UI_DoKeyboardEvent(nullptr, Key(51)));
}

TEST_F(StageNodeTest, TimersRunOneFrameApartAndARateChangeReinstallsOnlyTheStagePlayerTimer)
{
    // The rate is fixed point with 16 fraction bits: 12 << 16 is 12 frames a second, hence the
    // interval of 1/12 second expected below.
    StageOf(*Doc()).SetFrameRate(12 << 16);
    ::SetActiveSketchView(view.get());
    // Two separate timers are started: activating the view brings the stage player's, Play brings
    // the playback one. Stop and deactivation are later checked to end them in turn.
    view->ActivateView(true);
    view->Play();
    EXPECT_NEAR(view->UI_GetTimerInterval(view->GetStagePlayerTimerID()), 1.0 / 12, 1e-9);
    EXPECT_NEAR(view->UI_GetTimerInterval(view->GetPlaybackTimerID()), 1.0 / 12, 1e-9);
    // The counts are noted before the rate changes, so the checks compare differences and do not
    // depend on how many installs the start-up took.
    const int playerInstalls = view->UI_GetTimerInstallCount(view->GetStagePlayerTimerID());
    const int playbackInstalls = view->UI_GetTimerInstallCount(view->GetPlaybackTimerID());

    StageOf(*Doc()).SetFrameRate(30 << 16);
    EXPECT_EQ(view->UI_GetTimerInstallCount(view->GetStagePlayerTimerID()), playerInstalls + 1);
    EXPECT_NEAR(view->UI_GetTimerInterval(view->GetStagePlayerTimerID()), 1.0 / 30, 1e-9);
    // The playback timer is left alone by the change: its install count stays the same while the
    // stage player's rises by one.
    EXPECT_EQ(view->UI_GetTimerInstallCount(view->GetPlaybackTimerID()), playbackInstalls);

    // A rate of 0 or less from a document never divides by zero.
    for (int32_t rate : {0, -65536})
        EXPECT_DOUBLE_EQ(TarvelSketchView::FrameInterval(rate), 100.0) << rate;

    view->Stop();
    // A negative interval means that no timer is installed under that id.
    EXPECT_LT(view->UI_GetTimerInterval(view->GetPlaybackTimerID()), 0);
    view->ActivateView(false);
    EXPECT_LT(view->UI_GetTimerInterval(view->GetStagePlayerTimerID()), 0);
    // Timer ids that are not the node's are not handled.
    EXPECT_FALSE(view->UI_DoTimerNotify(view->GetStagePlayerTimerID() + 100));
}

TEST_F(StageNodeTest, UpdateWindowInsideThePaintDoesNotRepaintAgain)
{
    std::unique_ptr<TarvelSketchView> node = MakeView(*document, true);
    NullDrawbot drawbot;
    node->UI_Paint(drawbot, nubraui::ui::RectF{0, 0, 800, 600});
    // The nested request must leave this count at 0 and the copies at 1. The flag must also be
    // down again after the paint, or the ordinary update that follows would be refused too and the
    // count would not reach 1.
    EXPECT_EQ(node->GetUpdateNowCount(), 0);
    EXPECT_FALSE(node->IsInDraw());
    EXPECT_EQ(drawbot.copies, 1);
    node->SPV_UpdateWindow();
    EXPECT_EQ(node->GetUpdateNowCount(), 1);
}

TEST_F(StageNodeTest, AKeyReachesTheToolsOnceWithTwoTabs)
{
    auto second = MakeDocument();
    std::unique_ptr<TarvelSketchView> other = MakeView(*second);
    // The hidden view still exists with its own document. If it offered the key to the shared tool
    // as well, the count would go past 2.
    other->UI_SetShown(false);   // the tab behind
    ::SetActiveSketchView(view.get());
    CountingTool tool;
    CKestoToolManager::GetInstance()->DoSetTool(&tool);
    view->UI_GainKeyboardFocus(2);
    nubraui::ui::UI_SubView::UI_DispatchKeyboardEvent(view.get(), Key(0));
    // Once as a tool key (the filter), once as the node's own key.
    EXPECT_EQ(tool.keyDowns, 2);
}

TEST_F(StageNodeTest, CommandWheelZoomsAroundTheMouseAndAPlainWheelIsLeftToTheScrollView)
{
    // 3277 is the scale at 100 percent. One notch up gives 3277 * 1.25 = 4096.25, kept as 4096;
    // one notch down gives 4096 / 1.25 = 3276.8, kept as 3276. The fraction is dropped, so a round
    // trip ends one unit lower.
    ASSERT_EQ(view->GetScale(), 3277);
    const SPOINT scroll = view->GetScrolledOffset();
    // Mouse points are in the node's own coordinates, which include the scrolled offset. Adding it
    // places the mouse at 300,200 in the client area.
    const PointF mouse{static_cast<float>(scroll.x + 300), static_cast<float>(scroll.y + 200)};
    MATRIX toDoc;
    view->DeviceToDoc(&toDoc, false, false);
    const SPOINT device{300, 200};
    // The document point under the mouse before the zoom. Mapped back afterwards, it may be off by
    // one pixel at most, which leaves room for rounding in scale and scroll.
    SPOINT under;
    MatrixTransformPoint(&toDoc, &device, &under);

    MouseEvent wheel(MouseEvent::kWheel, 0, 0, mouse, nubraui::ui::kModCommand);
    wheel.SetWheelDelta(120);
    EXPECT_TRUE(view->UI_DoMouseEvent(view.get(), wheel));
    EXPECT_EQ(view->GetScale(), 4096);
    const SPOINT after = DeviceOf(under);
    EXPECT_LE(std::abs(after.x - 300), 1);
    EXPECT_LE(std::abs(after.y - 200), 1);

    MouseEvent down(MouseEvent::kWheel, 0, 0, mouse, nubraui::ui::kModCommand);
    down.SetWheelDelta(-120);
    EXPECT_TRUE(view->UI_DoMouseEvent(view.get(), down));
    EXPECT_EQ(view->GetScale(), 3276);

    MouseEvent plain(MouseEvent::kWheel, 0, 0, mouse, 0);
    plain.SetWheelDelta(120);
    EXPECT_FALSE(view->UI_DoMouseEvent(view.get(), plain));
    EXPECT_EQ(view->GetScale(), 3276);
}

TEST_F(StageNodeTest, AMouseMoveIsToldWithTheViewAndItsPointAndNothingElseIs)
{
    struct MoveEar : orrin::messaging::Listener<const kestopro::messaging::SketchViewMouseMoveMessage&> {
        void ListenToMessage(const kestopro::messaging::SketchViewMouseMoveMessage& m) override
        {
            // Stores a copy, so that the fields can be examined after the event has returned.
            heard.push_back(m);
        }
        std::vector<kestopro::messaging::SketchViewMouseMoveMessage> heard;
    } ear;
    ear.ListenTo(kestopro::messaging::GetSketchViewMouseMoveMessageBroadcaster());
    // The move is broadcast and still reported as not consumed. The press and release that follow
    // must add no message, so the total stays at 1.
    EXPECT_FALSE(view->UI_DoMouseEvent(view.get(), MouseEvent(MouseEvent::kMove, 0, 0, PointF{30, 40}, 0)));
    view->UI_DoMouseEvent(view.get(), MouseEvent(MouseEvent::kPress, 1, 1, PointF{30, 40}, 0));
    view->UI_DoMouseEvent(view.get(), MouseEvent(MouseEvent::kRelease, 1, 1, PointF{30, 40}, 0));
    ASSERT_EQ(ear.heard.size(), 1u);
    EXPECT_EQ(ear.heard[0].view, view.get());
    EXPECT_EQ(ear.heard[0].x, 30.0f);
    EXPECT_EQ(ear.heard[0].y, 40.0f);
}

TEST_F(StageNodeTest, ANewDocumentOpensAt100PercentCentredAndViewFitIsDropped)
{
    struct Case {
        bool showWorkArea;
        bool viewFit;
        int mode;
    } cases[] = {{false, false, 0}, {true, true, 1}};
    for (const Case& c : cases) {
        // Both preferences are written before the document and view exist, because they are read
        // while the view opens.
        kestoprocore::KSPreferences::WriteProfileInt(u"Document", u"Show Work Area", c.showWorkArea ? 1 : 0);
        kestoprocore::KSPreferences::WriteProfileInt(u"Frame Settings", u"View Fit", c.viewFit ? 1 : 0);
        auto doc = MakeDocument();
        std::unique_ptr<TarvelSketchView> node = MakeView(*doc);
        EXPECT_EQ(node->GetPasteboardMode(), c.mode);
        EXPECT_EQ(node->GetScale(), 3277);
        EXPECT_FALSE(node->GetFitFlag());
        // The default passed is 1, so a result of 0 proves that the view stored 0; a missing entry
        // would give 1.
        EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Frame Settings", u"View Fit", 1), 0);
        if (c.mode == 0) {
            // Centred: the stage's centre sits in the middle of the client area.
            SRECT paper;
            StageOf(*doc->GetSketchDoc()).GetPaperBounds(&paper);
            MATRIX m;
            node->DocToDevice(&m, false, false);
            const SPOINT centre{(paper.xmin + paper.xmax) / 2, (paper.ymin + paper.ymax) / 2};
            SPOINT at;
            MatrixTransformPoint(&m, &centre, &at);
            EXPECT_LE(std::abs(at.x - 400), 1);
            EXPECT_LE(std::abs(at.y - 300), 1);
        }
    }
    kestoprocore::KSPreferences::WriteProfileInt(u"Document", u"Show Work Area", 1);
}

TEST_F(StageNodeTest, LeavingASymbolBringsBackTheSceneZoomAndScroll)
{
    CDocumentPage* scene = view->GetPage();
    ASSERT_NE(scene, nullptr);
    CDocumentPage* symbol = AddSymbol(u"Symbol 1");
    const SPOINT centre{5500, 4000};
    view->Zoom(4 * 3277, &centre);
    // The extra 37,21 moves the view away from where the zoom alone left it, so a restored zoom
    // without a restored scroll would be noticed.
    view->SEV_ScrollToPosition(SPOINT{view->GetScrolledOffset().x + 37, view->GetScrolledOffset().y + 21});
    // Read back after scrolling, so the later comparison uses the position the view really took.
    const SPOINT scroll = view->GetScrolledOffset();

    view->SetPage(symbol, 1, 0, -1);
    EXPECT_TRUE(view->IsSymbolMode());
    view->SetPage(scene, 2, 0, -1);
    EXPECT_EQ(view->GetScale(), 4 * 3277);
    EXPECT_EQ(view->GetScrolledOffset().x, scroll.x);
    EXPECT_EQ(view->GetScrolledOffset().y, scroll.y);
}

TEST_F(StageNodeTest, ChangePageIsOneChangeSceneStepWithTheSceneNumber)
{
    CDocumentPage* second = AddScene(view->GetPage(), u"Scene 2");
    view->ChangePage(second, 0);
    EXPECT_EQ(view->GetPage(), second);
    EXPECT_EQ(PagesOf(*Doc()).GetCurrentPage(), second);
    TransactionDescriptor step;
    ASSERT_TRUE(HistoryOf(*Doc()).GetNextUndoDescriptor(step));
    EXPECT_EQ(step.GetEditType(), 265);
    // Starts at -1 so that an argument which was never filled in cannot pass for scene index 1.
    int number = -1;
    step.GetArguments(1, &number);
    // The scene's index among the scenes, as its replay editScene(index) takes it.
    EXPECT_EQ(number, 1);
    view->ChangePage(nullptr, 0);   // nothing
    EXPECT_EQ(view->GetPage(), second);
}

TEST_F(StageNodeTest, APageChangeWithFreeTransformActiveLeavesHandleMode7)
{
    CDocumentPage* second = AddScene(view->GetPage(), u"Scene 2");
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    // The tool has to be current before the page changes, since the test is about the handle mode
    // the change leaves behind.
    tools->DoSetTool(tools->FreeXform());
    view->SetPage(second, 0, 0, -1);
    EXPECT_EQ(view->GetMode(), 7);
}

TEST_F(StageNodeTest, DeletingTheShownSceneShowsTheNextElseThePreviousNeverATrashedOne)
{
    CDocumentPage* first = view->GetPage();
    CDocumentPage* second = AddScene(first, u"Scene 2");
    CDocumentPage* third = AddScene(second, u"Scene 3");
    third->SetParentIDDirect(kTrashFolderID);

    view->SetPage(second, 0, 0, -1);
    // Only the message is sent; the page itself stays in the document. That is why the same second
    // scene can be shown and reported deleted again below.
    BroadcastersOf(*Doc()).GetPageDeletedBroadcaster().BroadcastMessage(DocumentPageDeletedMessage{second});
    EXPECT_EQ(view->GetPage(), first);   // the following scene is in the trash

    // A default-constructed parent id takes the third scene out of the trash, so it now qualifies
    // as the next scene to show.
    third->SetParentIDDirect(TLibraryItemID{});
    view->SetPage(second, 0, 0, -1);
    BroadcastersOf(*Doc()).GetPageDeletedBroadcaster().BroadcastMessage(DocumentPageDeletedMessage{second});
    EXPECT_EQ(view->GetPage(), third);

    // Another page's deletion, or none, changes nothing.
    BroadcastersOf(*Doc()).GetPageDeletedBroadcaster().BroadcastMessage(DocumentPageDeletedMessage{first});
    BroadcastersOf(*Doc()).GetPageDeletedBroadcaster().BroadcastMessage(DocumentPageDeletedMessage{nullptr});
    EXPECT_EQ(view->GetPage(), third);
}

TEST_F(StageNodeTest, TheHandToolShowsItsCursorOverTheStage)
{
    // The shown cursor is shared state; resetting it keeps one left by an earlier test from
    // satisfying the checks.
    ks::Cursor::ResetForTesting();
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->DoSetTool(tools->Hand());
    const SPOINT scroll = view->GetScrolledOffset();
    EXPECT_TRUE(view->UI_DoCursor(view.get(), PointF{static_cast<float>(scroll.x + 400), static_cast<float>(scroll.y + 300)}, 0));
    const nubraui::ui::ResourceManager::Shown shown = nubraui::ui::GetAppResourceManager().GetShown();
    EXPECT_FALSE(shown.standard);
    EXPECT_EQ(shown.id, CHandTool::kHandCursor);
    const auto* entry = nubraui::ui::GetAppResourceManager().FindCursor(shown.id);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->hotX, 11);
    EXPECT_EQ(entry->hotY, 11);
}

} // namespace

namespace {

struct SizeOrPosCounter : orrin::messaging::Listener<const StageviewSizeOrPosChangedMessage&> {
    void ListenToMessage(const StageviewSizeOrPosChangedMessage&) override { ++count; }
    int count = 0;
};

TEST_F(StageNodeTest, ScrollingAndResizingTellTheRulersAndRepaint)
{
    SizeOrPosCounter counter;
    counter.ListenTo(view->GetSizeOrPosBroadcaster());
    // Painting first uses up the area left invalid by the opening, so the invalid width checked
    // below comes from the scroll.
    view->UI_UpdateNow();
    nubraui::ui::UI_ScrollView* scroll = view->UI_GetScrollViewAncestor();
    ASSERT_NE(scroll, nullptr);
    const PointF at = scroll->GetScrollPosition();
    // The target is relative to the current position, so the scroll is a real move wherever the
    // view opened.
    scroll->ScrollTo(PointF{at.x + 40, at.y + 30});
    EXPECT_EQ(counter.count, 1);
    EXPECT_GT(view->UI_GetInvalidRect().width, 0);
    view->UI_SetSize(700, 500);
    // A lower bound, because a resize may send more than one message, while the scroll above must
    // send exactly one.
    EXPECT_GE(counter.count, 2);
}

} // namespace

namespace {

// The node's frame selection is that of the Timeline panel's track
// control, and nothing while no Timeline panel is open.
TEST_F(StageNodeTest, TheFrameSelectionIsTheTimelinePanelsWhileOneIsOpen)
{
    CFrameSelection rect;
    EXPECT_EQ(view->GenerallyDontUseThisTrackControl(), nullptr);
    EXPECT_EQ(view->GetFrameSelectionList(), nullptr);
    EXPECT_FALSE(view->GetRectSelection(&rect));
    EXPECT_FALSE(view->TrackControlAlwaysShowMarkers());

    CPicPage* scene = view->PageObj();
    ASSERT_TRUE(scene);
    auto* layer = scene->GetFirstChild() ? scene->GetFirstChild()->GetCPicLayerPtr() : nullptr;
    ASSERT_TRUE(layer);
    tarvel::TarvelTrackControl track;
    track.SetViewForTimeline(view.get());
    // The registered pointer refers to a local object, so it is cleared again at the end of the
    // test, before the track control goes out of scope.
    tarvel::SetTimelineTrackControl(&track);
    EXPECT_EQ(view->GenerallyDontUseThisTrackControl(), &track);
    EXPECT_FALSE(view->TrackControlAlwaysShowMarkers());
    track.SetAlwaysShowMarkers(true);
    EXPECT_TRUE(view->TrackControlAlwaysShowMarkers());
    EXPECT_EQ(view->GetFrameSelectionList(), track.GetFrameSelectionList());
    // The same call through the base class pointer shows that code knowing only CSketchView gets
    // the panel's list too.
    EXPECT_EQ(static_cast<CSketchView*>(view.get())->GetFrameSelectionList(), track.GetFrameSelectionList());
    EXPECT_FALSE(view->GetRectSelection(&rect)) << "nothing selected";
    // The arguments are layer, first frame and number of frames, so this selects frames 2, 3 and
    // 4.
    track.GetFrameSelectionList()->AddItem(CFrameSelection(layer, 2, 3));
    ASSERT_TRUE(view->GetRectSelection(&rect));
    EXPECT_EQ(rect.layer, layer);
    EXPECT_EQ(rect.firstFrame, 2);
    EXPECT_EQ(rect.frameCount, 3);
    tarvel::SetTimelineTrackControl(nullptr);
    EXPECT_EQ(view->GetFrameSelectionList(), nullptr);
}

} // namespace
