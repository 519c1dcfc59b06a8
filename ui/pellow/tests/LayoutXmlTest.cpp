// Reading and writing workspace layout files.
#include "ui/pellow/PanelXMLSerializer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/pellow/Pellow.h"
#include "revozodod/UTF.h"
#include "ui/pellow/tests/PanelHostTestSupport.h"

namespace pellowhost::testing {
namespace {

// All option bits set, so both the application element and the frames are read unless a test
// narrows it.
constexpr std::uint32_t kLayoutXmlAll = 0xFFFFFFFFu;

std::unique_ptr<ContainerState> LayoutXmlRead(const std::string& body, std::uint32_t options = kLayoutXmlAll)
{
    return PanelXMLSerializer().LoadFromXMLText(body, options);
}

// A layout of one frame with the attributes and one container.
std::string LayoutXmlFrame(const std::string& frameAttrs, const std::string& containerBody,
                           const std::string& containerAttrs = "")
{
    return "<panelset><panelframe " + frameAttrs + "><panelcontainer " + containerAttrs + ">" + containerBody +
           "</panelcontainer></panelframe></panelset>";
}

// Counts by searching again one character past each hit. Callers pass an opening such as
// "<panelframe", which the closing tag does not match because of its slash, so the result is the
// number of elements.
std::size_t LayoutXmlCount(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Layouts are read against a live host: edge words and height limits depend on the 1400 by 900
// screen the fixture sets, default sizes come from its factory, and a missing application rect
// comes from the application widget.
class LayoutXmlTest : public PanelHostTest {};

TEST_F(LayoutXmlTest, FrameAttributesFillTheRecord)
{
    const std::string panel = "<panel id=\"266\" width=\"100\" height=\"200\"/>";
    struct Case {
        std::string attrs;
        FloatRect rect;
        std::int32_t dockBarId;
        bool floating;
        std::int32_t mode;
    };
    // The rect attribute holds edges, not a size: "10 20 110 220" is x 10, y 20, width 110 - 10 =
    // 100, height 220 - 20 = 200. An x attribute then moves the origin and leaves the width alone.
    // Edge words are worked out from the screen: right is 1400 - 100 = 1300, bottom 900 - 200 =
    // 700, center (1400 - 100) / 2 = 650 and (900 - 200) / 2 = 350. Dock and mode words are case
    // sensitive, so "Left" gives dock bar 0 and still floats, and "Icon" gives mode 0. Without a
    // dock attribute the id is kDockBarFloating instead.
    const Case cases[] = {
        {"rect=\"10 20 110 220\"", {10, 20, 100, 200}, kDockBarFloating, true, 0},
        {"rect=\"10 20 110 220\" x=\"30\"", {30, 20, 100, 200}, kDockBarFloating, true, 0},
        {"rect=\"  10   20 110 220\" dock=\"Left\" mode=\"icon\"", {10, 20, 100, 200}, 0, true, 1},
        {"rect=\"10 20 110 220\" dock=\"left\" mode=\"collapsed\"", {10, 20, 100, 200}, kDockBarLeft, false, 2},
        {"rect=\"10 20 110 220\" dock=\"floating\" mode=\"Icon\"", {10, 20, 100, 200}, 0, true, 0},
        {"x=\"right\" y=\"bottom\" width=\"100\" height=\"200\"", {1300, 700, 100, 200}, kDockBarFloating, true, 0},
        {"x=\"center\" y=\"center\" width=\"100\" height=\"200\"", {650, 350, 100, 200}, kDockBarFloating, true, 0},
        {"x=\"left\" y=\"top\" width=\"100\" height=\"200\"", {0, 0, 100, 200}, kDockBarFloating, true, 0},
        {"dock=\"top\"", {0, 0, 100, 200}, kDockBarTop, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attrs);
        auto state = LayoutXmlRead(LayoutXmlFrame(c.attrs, panel));
        ASSERT_TRUE(state);
        ASSERT_EQ(state->records.size(), 1u);
        const ContainerStateInfo& record = *state->records[0];
        EXPECT_EQ(record.rect, c.rect);
        EXPECT_EQ(record.dockBarId, c.dockBarId);
        EXPECT_EQ(record.floating, c.floating);
        EXPECT_EQ(record.collapsedToIcons, c.mode);
        // The size comes from the panel element, so it is the same for every row, and the last
        // row's rect, which has no size of its own, takes it over.
        EXPECT_EQ(record.width, 100);
        EXPECT_EQ(record.height, 200);
    }
}

TEST_F(LayoutXmlTest, PanelIdsNamesAndSizes)
{
    // Six panels go in and four come out: id -1 and the panel without an id are dropped. The name
    // tarveloutput maps to 383, "12abc" is read up to its first non-digit, and "0" becomes 1024
    // with its text kept in panelNameText.
    auto state = LayoutXmlRead(LayoutXmlFrame(
        "", "<panel id=\"tarveloutput\" unconstrainedheight=\"901\"/><panel id=\"12abc\" visibleTab=\"False\"/>"
            "<panel id=\"0\" visibleTab=\"false\" unconstrainedheight=\"900\"/><panel id=\"-1\"/><panel/>"
            "<panel id=\"273\" extID=\"ext.one\"/>",
        "unconstrainedwidth=\"7\" unconstrainedheight=\"5000\" expanded=\"no\" visible=\"false\""));
    ASSERT_TRUE(state);
    ASSERT_EQ(state->records.size(), 1u);
    const ContainerStateInfo& record = *state->records[0];
    EXPECT_EQ(record.panelIds, (std::vector<std::int32_t>{383, 12, 1024, 273}));
    // Just the exact word "false" hides a tab: 1024 is left out, while 12 with "False" stays
    // visible.
    EXPECT_EQ(record.visibleIds, (std::vector<std::int32_t>{383, 12, 273}));
    EXPECT_EQ(record.panelNameText, u"0");
    EXPECT_EQ(record.extensionId, u"ext.one");
    EXPECT_EQ(record.unconstrainedWidth, 7);
    // Panel heights override the container's 5000, and a later panel overrides an earlier one.
    EXPECT_EQ(record.unconstrainedHeight, 900);  // the last panel's, exactly the screen
    // With no activepanel attribute the first panel is selected.
    EXPECT_EQ(record.selectedId, 383);
    // "no" is not the word "false", so the container still counts as expanded.
    EXPECT_FALSE(record.minimized);
    EXPECT_FALSE(record.visible);

    struct Case {
        const char* height;
        std::int32_t expected;
    };
    // The limit is the screen height of 900 and is inclusive: 900 is kept, while 901 is one too
    // many and comes back as 853.
    for (const Case& c : {Case{"901", 853}, Case{"900", 900}, Case{"40", 40}}) {
        SCOPED_TRACE(c.height);
        auto one = LayoutXmlRead(LayoutXmlFrame("", std::string("<panel id=\"266\" unconstrainedheight=\"") + c.height + "\"/>"));
        ASSERT_TRUE(one && one->records.size() == 1);
        EXPECT_EQ(one->records[0]->unconstrainedHeight, c.expected);
    }
    // The limit belongs to the panel's attribute. The same value on the container is kept as
    // written, even far beyond the screen.
    auto onContainer = LayoutXmlRead(LayoutXmlFrame("", "<panel id=\"266\"/>", "unconstrainedheight=\"5000\""));
    ASSERT_TRUE(onContainer && onContainer->records.size() == 1);
    EXPECT_EQ(onContainer->records[0]->unconstrainedHeight, 5000);
}

TEST_F(LayoutXmlTest, ContainerSelectionMaximiseAndSizeRules)
{
    // The selected id is taken from the attribute without being matched against the container's
    // panels: 273 is not among them and is still stored.
    auto selected = LayoutXmlRead(LayoutXmlFrame("", "<panel id=\"266\"/>", "activepanel=\"273\" expanded=\"false\""));
    ASSERT_TRUE(selected && selected->records.size() == 1);
    EXPECT_EQ(selected->records[0]->selectedId, 273);
    EXPECT_TRUE(selected->records[0]->minimized);

    // The same maximize attribute is dropped for a docked frame and kept for a floating one.
    // maxRect holds edges like rect does, so "1 2 11 22" is 10 wide and 20 high.
    auto docked = LayoutXmlRead(LayoutXmlFrame("dock=\"left\"", "<panel id=\"266\"/>", "maximize=\"true\""));
    auto floating = LayoutXmlRead(LayoutXmlFrame("dock=\"floating\"", "<panel id=\"266\"/>",
                                                 "maximize=\"true\" maxRect=\"1 2 11 22\""));
    ASSERT_TRUE(docked && floating);
    EXPECT_FALSE(docked->records[0]->maximize);
    EXPECT_TRUE(floating->records[0]->maximize);
    EXPECT_EQ(floating->records[0]->maxRect, (FloatRect{1, 2, 10, 20}));

    // Asked of the factory rather than written as numbers, so the expectations below follow
    // whatever default size panel 266 has.
    const PELLOWSize initial = manager->GetFactory().GetInitialSize(266);
    // x and height set, width 300: the size width follows the frame.
    auto sized = LayoutXmlRead(LayoutXmlFrame("x=\"5\" y=\"6\" width=\"300\" height=\"2000\"", "<panel id=\"266\"/>"));
    ASSERT_TRUE(sized && sized->records.size() == 1);
    EXPECT_EQ(sized->records[0]->width, 300);
    // Width and height are treated differently: the frame's 300 reaches both the record's width
    // and its rect, but the frame's 2000 reaches the rect alone and the record keeps the initial
    // height.
    EXPECT_EQ(sized->records[0]->height, initial.height);
    EXPECT_EQ(sized->records[0]->rect, (FloatRect{5, 6, 300, 2000}));
    // No position: x and y 0, the frame takes the container's size.
    auto unplaced = LayoutXmlRead(LayoutXmlFrame("", "<panel id=\"266\"/>"));
    ASSERT_TRUE(unplaced && unplaced->records.size() == 1);
    EXPECT_EQ(unplaced->records[0]->rect, (FloatRect{0, 0, initial.width, initial.height}));
    // A y position with a height below the initial height takes the size height.
    auto low = LayoutXmlRead(LayoutXmlFrame("y=\"6\" height=\"1\"", "<panel id=\"266\" height=\"77\"/>"));
    ASSERT_TRUE(low && low->records.size() == 1);
    EXPECT_EQ(low->records[0]->rect.height, 77);
}

TEST_F(LayoutXmlTest, FramesNumberedAcrossReadsAndRefusedContainers)
{
    // The first container holds nothing but a refused panel, so it yields no record, yet the frame
    // goes on to its next containers. The comment and the unknown element between the frames are
    // skipped without ending the read.
    const std::string layout =
        "<panelset><panelframe dock=\"right\" rect=\"1 2 3 4\" mode=\"icon\" floatilla=\"true\">"
        "<panelcontainer><panel id=\"-1\"/></panelcontainer>"
        "<panelcontainer><panel id=\"266\"/></panelcontainer>"
        "<panelcontainer><panel id=\"256\"/></panelcontainer></panelframe>"
        "<!-- note --><other/><panelframe><panelcontainer><panel id=\"383\"/></panelcontainer></panelframe>"
        "</panelset>";
    // Both reads are kept alive together because the numbering runs on from one to the next, which
    // the last checks compare.
    auto first = LayoutXmlRead(layout);
    auto second = LayoutXmlRead(layout);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->records.size(), 3u);
    const ContainerStateInfo& a = *first->records[0];
    const ContainerStateInfo& b = *first->records[1];
    // Positions within a frame count accepted containers, so the refused one leaves no gap and the
    // second container gets 0.
    EXPECT_EQ(a.indexInPane, 0);
    EXPECT_EQ(b.indexInPane, 1);
    // Containers of one frame share a containerIndex, and the next frame gets the following
    // number.
    EXPECT_EQ(a.containerIndex, b.containerIndex);
    EXPECT_EQ(first->records[2]->containerIndex, a.containerIndex + 1);
    // Dock and mode belong to the frame and reach each accepted container in it, not just the
    // first.
    EXPECT_EQ(a.dockBarId, kDockBarRight);
    EXPECT_EQ(b.dockBarId, kDockBarRight);
    EXPECT_EQ(a.collapsedToIcons, 1);
    EXPECT_FALSE(a.stacked);  // only the refused first record carried it
    EXPECT_NE(second->records[0]->containerIndex, a.containerIndex);
    // The first read used two numbers for its two frames, so the second read starts at a + 2.
    // Tests must compare these indexes with each other, never with fixed values.
    EXPECT_EQ(second->records[0]->containerIndex, a.containerIndex + 2);
}

TEST_F(LayoutXmlTest, RootsOptionsAndApplication)
{
    // Three texts give no state at all: a root whose name differs in case, an unclosed root and an
    // empty text.
    EXPECT_FALSE(LayoutXmlRead("<PanelSet/>"));
    EXPECT_FALSE(LayoutXmlRead("<panelset>"));
    EXPECT_FALSE(LayoutXmlRead(""));

    // An empty layout is still a valid one: a state comes back with no records, an all-zero
    // application rect and the maximized flag set.
    auto empty = LayoutXmlRead("<panelset/>");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->records.empty());
    EXPECT_EQ(empty->appRect, FloatRect{});
    EXPECT_TRUE(empty->appMaximized);

    const std::string layout =
        "<panelset><application rect=\"10 20 800 600\"/>"
        "<panelframe><panelcontainer><panel id=\"266\"/></panelcontainer></panelframe></panelset>";
    // Each option bit reads its own part and leaves the other at its default: no records here, and
    // a zero appRect when frames alone are asked for.
    auto appOnly = LayoutXmlRead(layout, kLayoutReadApplication);
    ASSERT_TRUE(appOnly);
    EXPECT_TRUE(appOnly->records.empty());
    EXPECT_EQ(appOnly->appRect, (FloatRect{10, 20, 800, 600}));
    // Giving the application a rect clears the maximized default.
    EXPECT_FALSE(appOnly->appMaximized);
    auto framesOnly = LayoutXmlRead(layout, kLayoutReadFrames);
    ASSERT_TRUE(framesOnly);
    EXPECT_EQ(framesOnly->records.size(), 1u);
    EXPECT_EQ(framesOnly->appRect, FloatRect{});

    // Without a rect the application element falls back to the live bounds of the application
    // widget, so those are read first and compared.
    PELLOWRect bounds;
    ASSERT_EQ(PELLOWWidgetGetBounds(manager->GetAppTarget(), &bounds), kPellowOK);
    auto live = LayoutXmlRead("<panelset><application maximize=\"false\"/></panelset>");
    ASSERT_TRUE(live);
    EXPECT_EQ(live->appRect, (FloatRect{bounds.x, bounds.y, bounds.width, bounds.height}));
    EXPECT_FALSE(live->appMaximized);
}

TEST_F(LayoutXmlTest, SavedStatesAndHostileInput)
{
    // Panel 266 has two dictionaries and the first one wins; the space before it does not matter.
    // Panel 256 has an integer that is no number, which costs it the state but not its place in
    // the container.
    auto state = LayoutXmlRead(LayoutXmlFrame(
        "", "<panel id=\"266\"> <dict><key>Zoom</key><integer>3</integer></dict><dict><key>B</key><true/></dict></panel>"
            "<panel id=\"256\"><dict><key>Bad</key><integer>x</integer></dict></panel>"));
    ASSERT_TRUE(state && state->records.size() == 1);
    const ContainerStateInfo& record = *state->records[0];
    EXPECT_EQ(record.panelIds, (std::vector<std::int32_t>{266, 256}));
    ASSERT_EQ(record.stateRecords.size(), 1u);
    std::int32_t zoom = 0;
    EXPECT_TRUE(record.stateRecords[0]->GetPropList().GetValue("Zoom", zoom));
    EXPECT_EQ(zoom, 3);
    EXPECT_FALSE(record.stateRecords[0]->GetPropList().HasKey("B"));

    // An external entity naming a local file is never loaded.
    const auto secret = std::filesystem::temp_directory_path() / "layout-xml-test-secret.txt";
    std::ofstream(secret) << "SECRET";
    auto external = LayoutXmlRead("<!DOCTYPE panelset [<!ENTITY e SYSTEM \"file://" + secret.string() +
                                  "\">]><panelset><panelframe><panelcontainer><panel id=\"&e;\"/>"
                                  "</panelcontainer></panelframe></panelset>");
    // Refusing the text and reading it without the file's content are both accepted. What must not
    // happen is that the content turns up in the panel name.
    if (external && !external->records.empty()) {
        EXPECT_EQ(external->records[0]->panelNameText.find(u"SECRET"), std::u16string::npos);
    }
    std::filesystem::remove(secret);
    // An external DTD is not fetched; the layout still reads.
    auto dtd = LayoutXmlRead("<!DOCTYPE panelset SYSTEM \"http://127.0.0.1:9/x.dtd\"><panelset/>");
    EXPECT_TRUE(dtd);

    // Each entity from b to j repeats the one before it ten times. With ten characters in a and
    // nine such steps, &j; would expand to 10 to the power of 10 characters, so the reader has to
    // give up with no state instead of expanding it.
    std::string laughs = "<!DOCTYPE panelset [<!ENTITY a \"aaaaaaaaaa\">";
    std::string previous = "a";
    for (char c = 'b'; c <= 'j'; ++c) {
        laughs += std::string("<!ENTITY ") + c + " \"";
        for (int i = 0; i < 10; ++i)
            laughs += "&" + previous + ";";
        laughs += "\">";
        previous = std::string(1, c);
    }
    laughs += "]><panelset><panelframe><panelcontainer><panel id=\"&j;\"/></panelcontainer></panelframe></panelset>";
    EXPECT_FALSE(LayoutXmlRead(laughs));

    // The elements are properly closed, so it is the depth of 5000 that makes the reader refuse
    // the text.
    std::string deep = "<panelset><panelframe><panelcontainer><panel id=\"266\">";
    for (int i = 0; i < 5000; ++i)
        deep += "<d>";
    for (int i = 0; i < 5000; ++i)
        deep += "</d>";
    deep += "</panel></panelcontainer></panelframe></panelset>";
    EXPECT_FALSE(LayoutXmlRead(deep));
}

// ---- writing

ContainerStateInfo& LayoutXmlAdd(ContainerState& state, std::int32_t index, std::vector<std::int32_t> ids)
{
    auto record = std::make_unique<ContainerStateInfo>();
    record->containerIndex = index;
    record->panelIds = ids;
    record->visibleIds = ids;
    // An empty id list has no front(), so the selection is then -1.
    record->selectedId = ids.empty() ? -1 : ids.front();
    record->rect = {100, 100, 300, 200};
    record->width = 300;
    record->height = 200;
    state.records.push_back(std::move(record));
    // The local pointer is empty after the move, hence back(). The reference stays valid while
    // more records are added, because the vector holds pointers and growing it does not move the
    // records themselves.
    return *state.records.back();
}

std::string LayoutXmlWrite(const ContainerState& state)
{
    std::string text;
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. After a failure the caller still gets the text as it stands.
    EXPECT_TRUE(PanelXMLSerializer().SaveToXMLText(state, text));
    return text;
}

TEST_F(LayoutXmlTest, WriterFramesAndPositions)
{
    // An empty state still gets its application element, but no frame.
    ContainerState empty;
    const std::string emptyText = LayoutXmlWrite(empty);
    EXPECT_EQ(LayoutXmlCount(emptyText, "<application "), 1u);
    EXPECT_EQ(LayoutXmlCount(emptyText, "<panelframe"), 0u);

    // Neighbouring records with the same containerIndex share one frame. The order 5, 5, 6, 5
    // therefore gives three frames for four containers: the last 5 is not joined to the first two
    // because 6 lies between them.
    ContainerState runs;
    LayoutXmlAdd(runs, 5, {266});
    LayoutXmlAdd(runs, 5, {256});
    EXPECT_EQ(LayoutXmlCount(LayoutXmlWrite(runs), "<panelframe"), 1u);
    LayoutXmlAdd(runs, 6, {383});
    LayoutXmlAdd(runs, 5, {273});
    const std::string runsText = LayoutXmlWrite(runs);
    EXPECT_EQ(LayoutXmlCount(runsText, "<panelframe"), 3u);
    EXPECT_EQ(LayoutXmlCount(runsText, "<panelcontainer"), 4u);

    struct Case {
        FloatRect rect;
        std::int32_t dock;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // Floating positions close to a screen edge are written as words. x 3.9 becomes "left" but 5
    // stays a number; 1096 + 300 = 1396 is 4 short of 1400 and becomes "right", while 1090 + 300 =
    // 1390 stays a number; 696 + 200 = 896 is 4 short of 900 and becomes "bottom". Docked frames
    // keep plain numbers even at 0. Fractions are cut towards zero, so 207.9 gives 207, and -0.5
    // gives 0 without a minus sign.
    const Case cases[] = {
        {{3.9f, 100, 300, 200}, kDockBarFloating, {"x=\"left\"", "monitor=\"1\"", "y=\"100\""}, {}},
        {{5, 100, 300, 200}, kDockBarFloating, {"x=\"5\"", "y=\"100\""}, {"monitor"}},
        {{1096, 100, 300, 200}, kDockBarFloating, {"x=\"right\""}, {}},
        {{1090, 696, 300, 200}, 0, {"x=\"1090\"", "y=\"bottom\"", "dock=\"floating\""}, {}},
        {{0, 0, 300, 200}, kDockBarLeft, {"dock=\"left\"", "x=\"0\"", "y=\"0\""}, {"monitor"}},
        {{207.9f, -0.5f, 300, 200}, kDockBarTop, {"x=\"207\"", "y=\"0\""}, {"y=\"-0\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rect.x << " " << c.rect.y);
        ContainerState state;
        ContainerStateInfo& record = LayoutXmlAdd(state, 1, {266});
        record.rect = c.rect;
        record.dockBarId = c.dock;
        const std::string text = LayoutXmlWrite(state);
        for (const std::string& s : c.present)
            EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
        for (const std::string& s : c.absent)
            EXPECT_EQ(text.find(s), std::string::npos) << s << "\n" << text;
    }
}

TEST_F(LayoutXmlTest, WriterContainersPanelsAndStates)
{
    ContainerState state;
    ContainerStateInfo& bars = LayoutXmlAdd(state, 1, {266});
    // A record of kind 1 is written as control bars, without a position or a mode, so the
    // collapsed value set next must not show up in its frame.
    bars.kind = 1;
    bars.collapsedToIcons = 1;
    ContainerStateInfo& group = LayoutXmlAdd(state, 2, {266, 64, 269});
    // 64 is not the group's first panel, so the selection has to be written. The other records
    // select their first panel, which the reader assumes anyway, and get no activepanel.
    group.selectedId = 64;
    group.collapsedToIcons = 2;
    group.visibleIds = {266, 269};
    // Half a unit each way is too small to be written as a maxRect, whereas the width 0 and height
    // 1 further down are written.
    group.maxRect = {0, 0, 0.5f, 0.5f};
    group.stateRecords.push_back(std::make_unique<PanelSpecificStateInfo>(64));
    group.stateRecords.back()->GetPropList().SetValue("Zoom", std::int32_t{3});
    group.stateRecords.push_back(std::make_unique<PanelSpecificStateInfo>(269));  // empty list
    ContainerStateInfo& plain = LayoutXmlAdd(state, 3, {383});
    plain.maxRect = {10, 20, 0, 1};
    plain.maximize = true;
    plain.collapsedToIcons = 1;
    LayoutXmlAdd(state, 4, {});
    const std::string text = LayoutXmlWrite(state);

    // Searching from here skips the control bars' frame, so a mode found later belongs to one of
    // the other frames.
    const std::size_t second = text.find("<panelframe", text.find("<panelframe") + 1);
    // Cuts out the opening tag alone; the x and mode checks would otherwise see the attributes of
    // later elements.
    const std::string barsFrame = text.substr(text.find("<panelframe"), text.find('>', text.find("<panelframe")) -
                                                                             text.find("<panelframe"));
    EXPECT_NE(barsFrame.find("content=\"controlbars\""), std::string::npos) << barsFrame;
    EXPECT_EQ(barsFrame.find(" x="), std::string::npos) << barsFrame;
    EXPECT_EQ(barsFrame.find("mode"), std::string::npos) << barsFrame;
    EXPECT_NE(text.find("mode=\"collapsed\"", second), std::string::npos);
    EXPECT_NE(text.find("mode=\"icon\"", second), std::string::npos);
    EXPECT_EQ(LayoutXmlCount(text, "activepanel="), 1u);
    EXPECT_NE(text.find("activepanel=\"64\""), std::string::npos);
    EXPECT_EQ(LayoutXmlCount(text, "maxRect="), 1u);
    // Written as edges: 10 + 0 = 10 on the right and 20 + 1 = 21 at the bottom.
    EXPECT_NE(text.find("maxRect=\"10 20 10 21\""), std::string::npos);
    const std::size_t at64 = text.find("id=\"64\"");
    ASSERT_NE(at64, std::string::npos);
    // The search stops at the end of this panel's tag, which ties the hidden tab to 64, the id
    // missing from visibleIds.
    EXPECT_NE(text.substr(at64, text.find('>', at64) - at64).find("visibleTab=\"false\""), std::string::npos);
    EXPECT_EQ(LayoutXmlCount(text, "visibleTab="), 1u);
    EXPECT_NE(text.find("id=\"269\""), std::string::npos);
    EXPECT_NE(text.find("id=\"tarveloutput\""), std::string::npos);
    // The empty property list of 269 writes no dictionary, so the group comes back with one state
    // instead of two.
    EXPECT_EQ(LayoutXmlCount(text, "<dict"), 1u);

    // Read back: the same records but for the listed differences.
    auto back = LayoutXmlRead(text);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->records.size(), 3u);  // the empty container is dropped
    const ContainerStateInfo& readGroup = *back->records[1];
    EXPECT_EQ(readGroup.panelIds, group.panelIds);
    EXPECT_EQ(readGroup.visibleIds, group.visibleIds);
    EXPECT_EQ(readGroup.selectedId, 64);
    EXPECT_EQ(readGroup.rect, group.rect);
    EXPECT_EQ(readGroup.width, group.width);
    EXPECT_EQ(readGroup.height, group.height);
    EXPECT_EQ(readGroup.collapsedToIcons, 2);
    ASSERT_EQ(readGroup.stateRecords.size(), 1u);
    std::int32_t zoom = 0;
    EXPECT_TRUE(readGroup.stateRecords[0]->GetPropList().GetValue("Zoom", zoom));
    EXPECT_EQ(zoom, 3);
    EXPECT_TRUE(back->records[2]->maximize);
    EXPECT_EQ(back->records[2]->maxRect, plain.maxRect);
    EXPECT_EQ(back->records[0]->kind, 1);
}

TEST_F(LayoutXmlTest, SaveReplacesTheFileOnlyWhenWhole)
{
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const auto folder = std::filesystem::temp_directory_path() / ("layout-xml-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto file = folder / "Mine.xml";
    const std::u16string path = revozodod::utility::UTF8to16(file.string());
    std::ofstream(file) << "old";

    ContainerState state;
    LayoutXmlAdd(state, 1, {266});
    ContainerStateInfo& bad = LayoutXmlAdd(state, 2, {256});
    bad.stateRecords.push_back(std::make_unique<PanelSpecificStateInfo>(256));
    // XML 1.0 cannot carry the control character 1, so this one value makes the whole save fail,
    // and the old file must keep its content.
    bad.stateRecords.back()->GetPropList().SetValue("Ctl", "a\x01");
    EXPECT_FALSE(PanelXMLSerializer().SaveToXMLfile(state, path));
    std::ifstream unchanged(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(unchanged), {}), "old");

    bad.stateRecords.clear();
    ASSERT_TRUE(PanelXMLSerializer().SaveToXMLfile(state, path));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);  // no temporary left
    // Runs the external xmllint, which must be on the path; exit status 0 means that the file is
    // well formed.
    EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "'").c_str()), 0);
    auto back = PanelXMLSerializer().LoadFromXMLfile(path, kLayoutXmlAll);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->records.size(), 2u);
    // The folder "no" does not exist and the save does not create it, so it reports failure. A
    // missing file likewise loads as no state.
    EXPECT_FALSE(PanelXMLSerializer().SaveToXMLfile(state, revozodod::utility::UTF8to16((folder / "no/such.xml").string())));
    EXPECT_FALSE(PanelXMLSerializer().LoadFromXMLfile(revozodod::utility::UTF8to16((folder / "none.xml").string()), 1));
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace pellowhost::testing
