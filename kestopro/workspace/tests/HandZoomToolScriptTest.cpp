// The hand and zoom tools driven through the stage node: clicks double and
// halve the scale around the point up to the limits, a small drag is a
// click and a large one fills the window, the sprung-in zoom follows
// Option alone, the hand drags the stage with the pointer, and the tools
// panel's double clicks fit the page or give 100 %.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "DrawingTools/HandZoomTools.h"
#include "DrawingTools/ToolManager.h"
#include "kestopro/workspace/SketchViewHost.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"
#include "nubraui/ui/Input.h"
#include "orrin/Messaging.h"

namespace {

using tooltest::ToolScriptStage;

struct HzPropertyLog : orrin::messaging::Listener<const ToolPropertyChangedMessage&> {
    HzPropertyLog() { ListenTo(CKestoToolManager::GetInstance()->GetPropertyBroadcaster()); }
    void ListenToMessage(const ToolPropertyChangedMessage& m) override { properties.push_back(m.property); }
    std::vector<unsigned> properties;
};

// The window position of a document point.
nubraui::ui::PointF HzWindow(ToolScriptStage& s, SPOINT twips)
{
    const nubraui::ui::PointF p = s.Position(twips);
    const SPOINT offset = s.View()->GetScrolledOffset();
    return nubraui::ui::PointF{p.x - float(offset.x), p.y - float(offset.y)};
}

class HandZoomScript : public ::testing::Test {
protected:
    void SetUp() override { s.Run("snap off"); }
    CMagnifyTool* Zoom() const { return CKestoToolManager::GetInstance()->Magnifier(); }
    SFIXED Scale() const { return s.View()->GetScale(); }
    ToolScriptStage s;
};

TEST_F(HandZoomScript, ClicksDoubleOrHalveAroundThePointUntilTheLimit)
{
    struct Case {
        const char* name;
        SFIXED start;
        const char* click;
        SFIXED expected;
        unsigned cursor;
    };
    const Case cases[] = {
        {"in", 3277, "click 275,200", 6554, CMagnifyTool::kCursorZoomIn},
        {"out with option", 3277, "click 275,200 alt", 1638, CMagnifyTool::kCursorZoomOut},
        {"at the top", 65536, "click 275,200", 65536, CMagnifyTool::kCursorNoZoom},
        {"at the bottom", 128, "click 275,200 alt", 128, CMagnifyTool::kCursorNoZoom},
        {"below the top", 65535, "click 275,200", 65536, CMagnifyTool::kCursorNoZoom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolScriptStage t;
        t.Run("tool magnifier");
        t.View()->Zoom(c.start, nullptr);
        ASSERT_EQ(t.View()->GetScale(), c.start);
        const bool alt = std::string(c.click).find("alt") != std::string::npos;
        t.Run(alt ? "key 58 alt; move 275,200 alt" : "move 275,200");
        if (c.start < 65535) {
            EXPECT_EQ(t.Cursor(), c.cursor);
        }
        t.Run(c.click);
        if (alt)
            t.Run("key 58 up");
        EXPECT_EQ(t.View()->GetScale(), c.expected);
        if (c.expected != c.start && c.start > 1000) {
            // The clicked point is now in the middle of the window.
            const nubraui::ui::PointF p = HzWindow(t, SPOINT{5500, 4000});
            EXPECT_NEAR(p.x, 400, 2);
            EXPECT_NEAR(p.y, 300, 2);
        }
        if (c.start != c.expected) {
            t.Run("move 275,200");
            if (c.expected == 65536) {
                EXPECT_EQ(t.Cursor(), CMagnifyTool::kCursorNoZoom);
            }
        }
        EXPECT_TRUE(t.UndoTypes().empty());
    }
}

TEST_F(HandZoomScript, SmallDragIsAClickAtItsCentreAndALargeOneFillsTheWindow)
{
    s.Run("tool magnifier; down 100,100; move 102,103; up 104,104");
    EXPECT_EQ(Scale(), 6554);
    // The middle of the window lies within the dragged square.
    const nubraui::ui::PointF low = HzWindow(s, SPOINT{2000, 2000}), high = HzWindow(s, SPOINT{2080, 2080});
    EXPECT_LE(low.x, 400);
    EXPECT_GE(high.x, 400);
    EXPECT_LE(low.y, 300);
    EXPECT_GE(high.y, 300);
    nubraui::ui::PointF p;

    ToolScriptStage t;
    t.Run("tool magnifier; down 100,100; move 150,120; move 200,150; up 200,150");
    // 100 by 50 pixels at 100 % in an 800 by 600 window: eight times.
    EXPECT_NEAR(t.View()->GetScale(), 8 * 3277, 8 * 4);
    p = HzWindow(t, SPOINT{3000, 2500});
    EXPECT_NEAR(p.x, 400, 3);
    EXPECT_NEAR(p.y, 300, 3);
    EXPECT_TRUE(RectIsEmpty(&CKestoToolManager::GetInstance()->Magnifier()->marquee));
}

TEST_F(HandZoomScript, TheSprungInZoomFollowsOptionAloneAndTheOptionsSwitchTheMode)
{
    HzPropertyLog log;
    Zoom()->SetToolProperty(CMagnifyTool::kPropZoomOut, 1);
    EXPECT_EQ(log.properties, (std::vector<unsigned>{CMagnifyTool::kPropZoomOut, CMagnifyTool::kPropZoomIn}));
    EXPECT_EQ(Zoom()->GetToolProperty(CMagnifyTool::kPropZoomIn), 0);
    EXPECT_EQ(Zoom()->GetToolProperty(CMagnifyTool::kPropZoomOut), 1);
    log.properties.clear();
    Zoom()->SetToolProperty(CMagnifyTool::kPropZoomOut, 0);
    EXPECT_EQ(log.properties, (std::vector<unsigned>{CMagnifyTool::kPropZoomOut}));

    // Its own mode zooms out; sprung in it zooms in, with Option out.
    s.Run("tool magnifier; click 275,200");
    EXPECT_EQ(Scale(), 1638);
    s.Run("tool arrow; key 55 cmd; key 49 cmd");
    ASSERT_EQ(CKestoToolManager::GetInstance()->GetActiveTool(), Zoom());
    s.Run("click 275,200 cmd");
    EXPECT_EQ(Scale(), 3276);
    s.Run("key 58 cmd alt; click 275,200 cmd alt; key 58 up cmd");
    EXPECT_EQ(Scale(), 1638);
    s.Run("key 49 up cmd; key 55 up");
    EXPECT_NE(CKestoToolManager::GetInstance()->GetActiveTool(), Zoom());
    Zoom()->SetToolProperty(CMagnifyTool::kPropZoomIn, 1);
}

TEST_F(HandZoomScript, TheHandMovesTheStageWithThePointer)
{
    struct Case {
        const char* name;
        const char* mods;
        float dx, dy;
        float expectX, expectY;
    };
    const Case cases[] = {
        {"right", "", 30, 0, 30, 0},
        {"down left", "", -20, 40, -20, 40},
        {"shift keeps it horizontal", "shift", 30, 5, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolScriptStage t;
        t.Run("zoom 400; tool hand");
        // The middle of the scroll range, so that every direction can scroll.
        SPOINT total{0, 0}, page{0, 0}, line{0, 0};
        t.View()->SEV_GetScrollSizes(total, page, line);
        t.View()->SEV_ScrollToPosition(SPOINT{total.x / 2 - 400, total.y / 2 - 300});
        const SPOINT origin{0, 0};
        const nubraui::ui::PointF before = HzWindow(t, origin);
        // A window pixel at 400 % is 5 twips.
        const SPOINT press{4000, 3000};
        const SPOINT to{press.x + SCOORD(c.dx * 5), press.y + SCOORD(c.dy * 5)};
        const std::string mods = c.mods;
        t.Run("down 4000,3000tw " + mods + "; move " + std::to_string(to.x) + "," + std::to_string(to.y) + "tw " +
              mods);
        const nubraui::ui::PointF after = HzWindow(t, origin);
        EXPECT_NEAR(after.x - before.x, c.expectX, 1);
        EXPECT_NEAR(after.y - before.y, c.expectY, 1);
        t.Run("cancel");
        EXPECT_TRUE(t.UndoTypes().empty());
    }
}

TEST_F(HandZoomScript, ToolButtonDoubleClicksFitThePageOrGiveOneHundredPercent)
{
    s.Run("zoom 800");
    CKestoToolManager::GetInstance()->Magnifier()->OnToolDblClk();
    EXPECT_EQ(Scale(), 3277);
    s.Run("zoom 800");
    CKestoToolManager::GetInstance()->Hand()->OnToolDblClk();
    // The 550 by 400 pixel stage with its margin fills the 800 by 600 window.
    EXPECT_LT(Scale(), 3277 * 800 / 550 + 1);
    EXPECT_GT(Scale(), 3277 * 800 / 550 * 95 / 100);
}

} // namespace

namespace {

// While the document shows its rulers, each step of a hand drag shows them
// afresh (their origins follow the scroll); hidden ones stay hidden.
TEST_F(HandZoomScript, AHandDragShowsShownRulersAfreshAtEachStep)
{
    struct HzRulerHost : tarvel::SketchViewHost {
        void ShowRulersOf(TarvelSketchView*, bool show) override { shows.push_back(show); }
        void TitleChanged(TarvelSketchView*) override {}
        std::vector<bool> shows;
    } host;
    tarvel::SketchViewHost* previous = tarvel::SketchViewHost::Get();
    tarvel::SketchViewHost::Set(&host);
    struct Reset {
        tarvel::SketchViewHost* previous;
        ~Reset() { tarvel::SketchViewHost::Set(previous); }
    } reset{previous};
    for (int setting : {1, 0}) {
        SCOPED_TRACE(setting);
        ToolScriptStage t;
        t.Run("zoom 400; tool hand");
        t.Doc()->SetRulerSetting(setting);
        host.shows.clear();
        t.Run("down 4000,3000tw; move 4100,3000tw; move 4200,3050tw; up 4200,3050tw");
        const std::vector<bool> expected(setting == 1 ? 2 : 0, true);
        EXPECT_EQ(host.shows, expected);
    }
}

} // namespace
