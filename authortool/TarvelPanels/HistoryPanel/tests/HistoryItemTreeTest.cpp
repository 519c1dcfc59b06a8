// The History panel's step list: presses and drags in the slider column
// move the undo marker, presses elsewhere select steps, the display modes
// and tooltips, the drawing of the rows, sizing and the auto-scroll timer;
// the steps' pictures among the shipped resources.
#include "TarvelPanels/HistoryPanel/tests/HistoryFixture.h"

#include "AppResources/Icons.h"
#include "AppResources/ResourceManager.h"
#include "History/EditType.h"
#include "nubraui/drawbot/Drawbot.h"
#include "nubraui/ui/Input.h"
#include "nubraui/ui/SubView.h"
#include "nubraui/ui/Theme.h"

namespace historytest {
namespace {

using nubraui::ui::MouseEvent;
using nubraui::ui::PointF;

constexpr float kBand = HistoryItemTree::kRowHeight + 1;

// The mouse as the toolkit hands it to the list; the primary button is
// held from a press to its release.
class Mouse {
public:
    explicit Mouse(HistoryItemTree& list) : m_list(list) {}
    ~Mouse() { nubraui::ui::ScriptedKeyState::Get().Reset(); }
    static PointF OnRow(int row, float x = 40) { return {x, HistoryItemTree::RowTop(static_cast<size_t>(row)) + kBand / 2}; }
    void Press(PointF at, uint8_t modifiers = 0, int button = 1)
    {
        nubraui::ui::ScriptedKeyState::Get().SetMouseButtons(button == 1 ? 1 : 0);
        m_list.UI_DoMouseEvent(&m_list, MouseEvent(MouseEvent::kPress, button, 1, at, modifiers));
    }
    void Move(PointF to) { m_list.UI_DoMouseEvent(&m_list, MouseEvent(MouseEvent::kMove, 0, 0, to, 0)); }
    void Release(PointF at)
    {
        nubraui::ui::ScriptedKeyState::Get().SetMouseButtons(0);
        m_list.UI_DoMouseEvent(&m_list, MouseEvent(MouseEvent::kRelease, 1, 1, at, 0));
    }

private:
    HistoryItemTree& m_list;
};

using HistoryTreeTest = HistoryFixture;

// While it lives, the list stands in a scroll view five rows high,
// scrolled to its last row.
class FiveRowsHigh {
public:
    explicit FiveRowsHigh(HistoryItemTree& list) : m_list(list)
    {
        m_scroll.UI_SetSize(208, 5 * kBand);
        m_list.UI_SetParent(&m_scroll);
        m_scroll.SetContent(&m_list);
        m_list.RedrawMarkedItems();
        if (m_list.RowCount() > 0)
            m_list.MakeVisible(static_cast<unsigned>(m_list.RowCount() - 1));
    }
    ~FiveRowsHigh()
    {
        m_list.UI_SetParent(nullptr);
        m_scroll.SetContent(nullptr);
    }
    FiveRowsHigh(const FiveRowsHigh&) = delete;
    FiveRowsHigh& operator=(const FiveRowsHigh&) = delete;
    float ScrollTop() const { return m_scroll.GetScrollPosition().y; }

private:
    HistoryItemTree& m_list;
    nubraui::ui::UI_ScrollView m_scroll;
};

// Thirty steps in a list five rows high, scrolled to the last one (`top`
// is then the top row).
class HistoryScrollTest : public HistoryTreeTest {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 30; ++i)
            Step(kMove);
        Build();
        shown = std::make_unique<FiveRowsHigh>(*list);
        top = list->GetTopIndex();
        ASSERT_GT(top, 20);
    }
    void TearDown() override { shown.reset(); }

    std::unique_ptr<FiveRowsHigh> shown;
    int top = -1;
};

// A press in the slider column moves the marker there; only a press on the
// marker itself drags it.
TEST_F(HistoryTreeTest, PressesInTheSliderColumnMoveTheMarkerAndTheMarkerDrags)
{
    const struct {
        const char* what;
        int steps;
        int undone;
        PointF press;
        int dragTo;   // a row, or -1: no move
        int dragBack; // a row, or -1
        int undos;
        int redos;
    } cases[] = {
        {"on the marker row: nothing, then the drag", 5, 0, Mouse::OnRow(4, 10), 2, -1, 2, 0},
        {"on the track: three back, and no drag", 5, 0, Mouse::OnRow(1, 10), 3, -1, 3, 0},
        {"the marker itself, at 25, to row 7 and back", 10, 5, Mouse::OnRow(4, 25), 7, 4, 3, 3},
        {"at 25 off the marker: a selection", 5, 0, Mouse::OnRow(2, 25), -1, -1, 0, 0},
        {"above row 0, nothing done: before the first step", 3, 3, {10, 3}, -1, -1, 0, 0},
        {"the top of row 0, nothing done: before the first step", 3, 3, {10, HistoryItemTree::kTopMargin + 5}, -1, -1, 0, 0},
        {"the top of row 0, three done: all undone", 3, 0, {10, HistoryItemTree::kTopMargin + 5}, -1, -1, 3, 0},
        {"lower in row 0, nothing done: the first step redone", 3, 3, {10, HistoryItemTree::kTopMargin + 8}, -1, -1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s.d.doc.FreeTransactions(0);
        s.d.doc.SetFrameRate(kFirstRate << 16);
        made = 0;
        for (int i = 0; i < c.steps; ++i)
            Step(kMove);
        for (int i = 0; i < c.undone; ++i)
            s.d.doc.Undo();
        Build();
        commands.undos = commands.redos = 0;
        Mouse mouse(*list);
        mouse.Press(c.press);
        if (c.dragTo >= 0)
            mouse.Move(Mouse::OnRow(c.dragTo, 10));
        if (c.dragBack >= 0)
            mouse.Move(Mouse::OnRow(c.dragBack, 10));
        mouse.Release(Mouse::OnRow(c.dragBack >= 0 ? c.dragBack : std::max(0, c.dragTo), 10));
        EXPECT_EQ(commands.undos, c.undos);
        EXPECT_EQ(commands.redos, c.redos);
        EXPECT_FALSE(list->GetInteractor().IsActive());
        EXPECT_LT(list->UI_GetTimerInterval(2), 0) << "the timer went with the drag";
    }
}

// A plain press selects a step alone, Shift extends from it, Ctrl toggles;
// a press below the rows empties the selection.
TEST_F(HistoryTreeTest, PressesSelectStepsWithExtendAndToggle)
{
    for (int i = 0; i < 10; ++i)
        Step(kMove);
    Build();
    Mouse mouse(*list);
    auto selected = [&] { return list->GetSelectedIndexes(); };
    auto click = [&](int row, uint8_t modifiers) {
        mouse.Press(Mouse::OnRow(row), modifiers);
        mouse.Release(Mouse::OnRow(row));
    };
    click(2, 0);
    EXPECT_EQ(selected(), (std::vector<unsigned>{2}));
    click(6, nubraui::ui::kModShift);
    EXPECT_EQ(selected(), (std::vector<unsigned>{2, 3, 4, 5, 6}));
    click(4, nubraui::ui::kModShift);
    EXPECT_EQ(selected(), (std::vector<unsigned>{2, 3, 4})) << "the rows beyond deselected";
    click(8, nubraui::ui::kModCommand);
    EXPECT_EQ(selected(), (std::vector<unsigned>{2, 3, 4, 8}));
    click(3, nubraui::ui::kModCommand);
    EXPECT_EQ(selected(), (std::vector<unsigned>{2, 4, 8}));
    EXPECT_TRUE(ButtonsEnabled());
    // A drag from row 5 to row 7 selects the range.
    mouse.Press(Mouse::OnRow(5));
    mouse.Move(Mouse::OnRow(7));
    mouse.Release(Mouse::OnRow(7));
    EXPECT_EQ(selected(), (std::vector<unsigned>{5, 6, 7}));
    mouse.Press({40, HistoryItemTree::RowTop(10) + 5});
    mouse.Release({40, HistoryItemTree::RowTop(10) + 5});
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(list->GetAnchorItem(), -1);
    EXPECT_TRUE(ButtonsDisabled());
    EXPECT_EQ(commands.undos + commands.redos, 0) << "selecting moves no marker";
}

// Shift and Ctrl pressed together step through the display modes, keeping
// the mode in the preferences; the selection stays.
TEST_F(HistoryTreeTest, ShiftAndCtrlTogetherCycleTheDisplayModeAndRememberIt)
{
    Steps({kMove, kMove});
    Build();
    Select({1});
    Mouse mouse(*list);
    for (int expected : {1, 2, 3, 4, 0, 1}) {
        mouse.Press(Mouse::OnRow(0), nubraui::ui::kModShift | nubraui::ui::kModCommand);
        mouse.Release(Mouse::OnRow(0));
        EXPECT_EQ(list->GetDisplayMode(), expected);
        EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Settings", HistoryItemTree::kDisplayModeKey, -1),
                  expected);
    }
    EXPECT_EQ(list->GetSelectedIndexes(), (std::vector<unsigned>{1}));
    // A list made anew (a later start) shows the mode kept.
    HistoryItemTree later;
    EXPECT_EQ(later.GetDisplayMode(), 1);
}

TEST(HistoryTreeTexts, EachDisplayModeShowsItsRowTextAndTooltip)
{
    TransactionDescriptor move(kMove);
    move.SetArguments(1, SPOINT{20, 40});
    const std::string undo = move.GetUndoString().ToUtf8();
    CString userText;
    move.GetUserString(userText);
    const std::string user = userText.ToUtf8();
    const std::string script = move.GetJavascript().ToUtf8();
    TransactionDescriptor bare(kNoScript);
    const std::string bareUndo = bare.GetUndoString().ToUtf8();
    const struct {
        int mode;
        std::string row, tip, bareRow, bareTip;
    } cases[] = {
        {0, undo, user, bareUndo, bareUndo},
        {1, user, script, bareUndo, "(" + bareUndo + ")"},
        {2, script, undo, "(" + bareUndo + ")", bareUndo},
        {3, script, user, "(" + bareUndo + ")", bareUndo},
        {4, undo, script, bareUndo, "(" + bareUndo + ")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(CString(HistoryItemTree::RowTextOf(move, c.mode)).ToUtf8(), c.row);
        EXPECT_EQ(CString(HistoryItemTree::TooltipTextOf(move, c.mode)).ToUtf8(), c.tip);
        EXPECT_EQ(CString(HistoryItemTree::RowTextOf(bare, c.mode)).ToUtf8(), c.bareRow);
        EXPECT_EQ(CString(HistoryItemTree::TooltipTextOf(bare, c.mode)).ToUtf8(), c.bareTip);
    }
    // The row shows one line; the tooltip keeps the lines.
    TransactionDescriptor lines(kMove);
    lines.SetJavascript(CString(u"a();\r\nb();\rc();\nd();"));
    EXPECT_EQ(HistoryItemTree::RowTextOf(lines, 2), u"a(); b(); c(); d();");
    EXPECT_EQ(HistoryItemTree::TooltipTextOf(lines, 1), u"a();\r\nb();\rc();\nd();");
    // A tooltip shows at most 128 units, control units as blanks.
    EXPECT_EQ(HistoryItemTree::CleanTooltip(u"a\tb\nc\x7f"), u"a b c ");
    EXPECT_EQ(HistoryItemTree::CleanTooltip(std::u16string(200, u'x')).size(), 128u);
}

TEST_F(HistoryTreeTest, APointerOverARowGivesItTheTooltipOfTheMode)
{
    TransactionDescriptor tabbed(kMove);
    tabbed.SetJavascript(CString(u"first();\tsecond();" + std::u16string(150, u'z')));
    Step(tabbed);
    Build();
    controller->HandleMenuCommands(tarvel::kHistoryViewJavaScriptInTooltip);
    Mouse mouse(*list);
    mouse.Move(Mouse::OnRow(0));
    const std::u16string tip = list->RowAt(0)->GetCellToolTip(0);
    EXPECT_EQ(tip.size(), 128u);
    EXPECT_EQ(tip.substr(0, 18), u"first(); second();");
    EXPECT_EQ(list->RowAt(0)->GetCellToolTipWidth(0), 400);
}

// A step nobody named has "???" for its texts: a pointer over it gives its
// row no tooltip of that text, nor of "(???)", in any mode.
TEST_F(HistoryTreeTest, APointerOverAStepWithoutANameGivesItNoTooltip)
{
    Step(TransactionDescriptor());
    Step(kMove);
    Build();
    ASSERT_EQ(list->RowCount(), 2u);
    ASSERT_EQ(controller->GetTransactionDescriptor(0)->GetUndoString().ToUtf8(), "???");
    Mouse mouse(*list);
    for (int mode = 0; mode < HistoryItemTree::kDisplayModes; ++mode) {
        controller->HandleMenuCommands(tarvel::kHistoryViewDefault + static_cast<unsigned>(mode));
        const std::u16string tip = HistoryItemTree::CleanTooltip(list->TooltipText(0));
        SCOPED_TRACE(testing::Message() << "mode " << mode << ": " << CString(tip).ToUtf8());
        EXPECT_TRUE(tip == u"\?\?\?" || tip == u"(\?\?\?)");
        list->RowAt(0)->SetCellToolTip(0, u"", 0);
        list->RowAt(1)->SetCellToolTip(0, u"", 0);
        mouse.Move(Mouse::OnRow(0));
        mouse.Move(Mouse::OnRow(1));
        EXPECT_EQ(list->RowAt(0)->GetCellToolTip(0), u"");
        EXPECT_EQ(list->RowAt(1)->GetCellToolTip(0), HistoryItemTree::CleanTooltip(list->TooltipText(1)));
        EXPECT_FALSE(list->RowAt(1)->GetCellToolTip(0).empty());
    }
}

// Dragged above the list, the marker scrolls it a row a tick and undoes a
// step a tick; while an edit is open the ticks do nothing, and the button
// let go ends the drag at the first tick after it.
TEST_F(HistoryScrollTest, TheMarkerDraggedAboveTheListScrollsItAndTicksWaitForAnOpenEdit)
{
    Mouse mouse(*list);
    mouse.Press(Mouse::OnRow(29, 25));
    ASSERT_TRUE(list->GetInteractor().IsActive());
    ASSERT_EQ(list->GetInteractor().GetKind(), tarvel::TreeScrollInteractor::kMarker);
    EXPECT_DOUBLE_EQ(list->UI_GetTimerInterval(2), 0.05);
    EXPECT_EQ(commands.undos, 0);
    const float y = shown->ScrollTop();
    mouse.Move({10, y - 10});
    const int afterMove = list->GetTopIndex();
    const int undosAfterMove = commands.undos;
    EXPECT_EQ(controller->GetUndoMarkerItemIndex(), 29 - undosAfterMove);
    for (int tick = 1; tick <= 3; ++tick) {
        list->UI_FireTimer(2);
        EXPECT_EQ(list->GetTopIndex(), afterMove - tick) << tick;
        EXPECT_EQ(commands.undos, undosAfterMove + tick);
        EXPECT_EQ(controller->GetUndoMarkerItemIndex(), list->GetTopIndex()) << "the marker on the top row";
        EXPECT_EQ(Applied(), 30 - commands.undos);
    }

    // An edit open on the page: the tick waits, even with the button up.
    nubraui::ui::ScriptedKeyState::Get().SetMouseButtons(0);
    {
        TransactionBlock block(&s.d.scene);
        block.BeginTransaction(CDocumentPage::kTransEdit, Descriptor(kMove));
        const int topNow = list->GetTopIndex();
        const int undosNow = commands.undos;
        list->UI_FireTimer(2);
        EXPECT_EQ(list->GetTopIndex(), topNow);
        EXPECT_EQ(commands.undos, undosNow);
        EXPECT_TRUE(list->GetInteractor().IsActive());
        block.EndTransaction();
    }
    list->UI_FireTimer(2);
    EXPECT_FALSE(list->GetInteractor().IsActive()) << "the button is up";
    EXPECT_LT(list->UI_GetTimerInterval(2), 0);
}

// What a row drawing asks for: its icons (by their bytes), the fills and
// the texts with their colours.
class RecordingSurface : public nubraui::drawbot::Drawbot {
public:
    struct Image {
        std::vector<uint8_t> bytes;
        nubraui::drawbot::RectT<float> rect;
        float alpha;
    };
    void DrawPixels(const uint8_t*, int32_t, int32_t, int32_t, const nubraui::drawbot::PixelRect&, int32_t,
                    int32_t) override
    {
    }
    void DrawImage(const nubraui::drawbot::BufferImage&, int32_t, int32_t) override {}
    void FillRect(const nubraui::drawbot::RectT<float>& r, const nubraui::drawbot::ColorRGBA& c) override
    {
        fills.push_back({r, c});
    }
    void DrawText(const char16_t* text, float x, float y, float, const nubraui::drawbot::ColorRGBA& c) override
    {
        texts.push_back({text, x, y, c});
    }
    void DrawEncodedImage(const uint8_t* data, size_t size, double, const nubraui::drawbot::RectT<float>& r,
                          float alpha) override
    {
        images.push_back({std::vector<uint8_t>(data, data + size), r, alpha});
    }
    struct Fill {
        nubraui::drawbot::RectT<float> rect;
        nubraui::drawbot::ColorRGBA color;
    };
    struct Text {
        std::u16string text;
        float x, y;
        nubraui::drawbot::ColorRGBA color;
    };
    std::vector<Image> images;
    std::vector<Fill> fills;
    std::vector<Text> texts;

    // The images of an icon, in the order drawn.
    std::vector<Image> Of(const char* name) const
    {
        const auto icon = kestopro::IconProvider::Get().GetIcon(name, kestopro::IconOptions(kestopro::kIconMd));
        std::vector<Image> out;
        for (const Image& image : images)
            if (icon && image.bytes == icon->bytes)
                out.push_back(image);
        return out;
    }
};

bool Same(const nubraui::drawbot::ColorRGBA& a, const nubraui::drawbot::ColorRGBA& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

TEST_F(HistoryTreeTest, RowsDrawTheirStateTheMarkerAndTheRedX)
{
    Steps({kMove, kNoScript, kMove, kMove});
    s.d.doc.Undo();
    Build();
    Select({3});
    RecordingSurface surface;
    list->UI_Draw(surface);
    // The red X over the step without a script, at the step's icon.
    const auto crosses = surface.Of("OverlayNorepeat");
    ASSERT_EQ(crosses.size(), 1u);
    EXPECT_EQ(crosses[0].rect.top, HistoryItemTree::RowTop(1) + 2);
    EXPECT_EQ(crosses[0].rect.left, 34);
    // The marker beside row 2, the last done step.
    const auto markers = surface.Of("Slider");
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].rect.top, HistoryItemTree::RowTop(2));
    EXPECT_EQ(markers[0].rect.left, 8);
    // Backgrounds: done, done, done, and the selected redo row.
    std::vector<nubraui::drawbot::ColorRGBA> backgrounds;
    for (const auto& fill : surface.fills)
        if (fill.rect.left == 19)
            backgrounds.push_back(fill.color);
    ASSERT_EQ(backgrounds.size(), 4u);
    EXPECT_TRUE(Same(backgrounds[0], nubraui::ui::GetColor(HistoryItemTree::kRowBackgroundColor)));
    EXPECT_TRUE(Same(backgrounds[3], nubraui::ui::GetColor(HistoryItemTree::kSelectedBackgroundColor)));
    ASSERT_EQ(surface.texts.size(), 4u);
    EXPECT_EQ(surface.texts[0].x, 57);
    EXPECT_TRUE(Same(surface.texts[3].color, nubraui::ui::GetColor(HistoryItemTree::kSelectedRedoTextColor)));
    EXPECT_EQ(surface.Of("SliderTab").size(), 4u * 5u) << "the track down every row";

    // Disabled: every text in the disabled colour, the icons at half.
    panel->SetDisabled(true);
    RecordingSurface greyed;
    list->UI_Draw(greyed);
    for (const auto& text : greyed.texts)
        EXPECT_TRUE(Same(text.color, nubraui::ui::GetColor(HistoryItemTree::kDisabledTextColor)));
    EXPECT_EQ(greyed.Of("OverlayNorepeat").at(0).alpha, 0.5f);

    // Nothing done: the marker across the top edge of the first row, its
    // upper half above the row and still in the list.
    s.d.doc.Undo();
    s.d.doc.Undo();
    s.d.doc.Undo();
    panel->SetDisabled(false);
    controller->UpdateInspector();
    ASSERT_EQ(controller->GetUndoMarkerItemIndex(), -1);
    RecordingSurface before;
    list->UI_Draw(before);
    const auto top = before.Of("Slider");
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ((top[0].rect.top + top[0].rect.bottom) / 2, list->RowAt(0)->GetCellRect(0).y);
    EXPECT_GE(top[0].rect.top, 0) << "nothing of it above the list";
    EXPECT_LT(top[0].rect.top, list->RowAt(0)->GetCellRect(0).y);
}

TEST_F(HistoryTreeTest, OnlyTheRowsInViewAreDrawn)
{
    for (int i = 0; i < 1000; ++i)
        Step(kMove);
    Build();
    const uint64_t before = list->RowsDrawn();
    RecordingSurface surface;
    list->UI_Draw(surface);
    const uint64_t drawn = list->RowsDrawn() - before;
    EXPECT_GE(drawn, 9u);
    EXPECT_LE(drawn, 11u);
}

TEST_F(HistoryTreeTest, TheColumnTakesTheWidthLessTwentyFive)
{
    Build();
    const struct {
        float width;
        float column;
    } cases[] = {{200, 175}, {300, 275}, {25, 275}, {10, 275}};
    for (const auto& c : cases) {
        list->SetFrame({0, 0, c.width, 100});
        EXPECT_EQ(list->GetColumnWidth(0), c.column) << c.width;
    }
}

// Held above the list during a selection drag, the pointer scrolls it a row
// a tick; the button let go ends the drag at the next tick.
TEST_F(HistoryScrollTest, TheTimerScrollsTheListWhileThePointerIsAboveIt)
{
    Mouse mouse(*list);
    const float y = shown->ScrollTop();
    mouse.Press({40, y + kBand / 2});
    ASSERT_TRUE(list->GetInteractor().IsActive());
    EXPECT_DOUBLE_EQ(list->UI_GetTimerInterval(1), 0.05);
    mouse.Move({40, y - 10});
    for (int tick = 0; tick < 3; ++tick)
        list->UI_FireTimer(1);
    EXPECT_EQ(list->GetTopIndex(), top - 4);
    const std::vector<unsigned> selected = list->GetSelectedIndexes();
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.front(), static_cast<unsigned>(top - 4));
    EXPECT_EQ(selected.back(), static_cast<unsigned>(top));
    nubraui::ui::ScriptedKeyState::Get().SetMouseButtons(0);
    list->UI_FireTimer(1);
    EXPECT_FALSE(list->GetInteractor().IsActive());
}

// The width and height a PNG file's header gives, zeros for no PNG.
std::pair<unsigned, unsigned> PngSize(const std::vector<uint8_t>& bytes)
{
    static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()))
        return {0, 0};
    const auto at = [&](size_t i) {
        return unsigned(bytes[i]) << 24 | unsigned(bytes[i + 1]) << 16 | unsigned(bytes[i + 2]) << 8 | bytes[i + 3];
    };
    return {at(16), at(20)};
}

// Every step type that shows a picture of its own finds it among the
// shipped resources at the size it asks for, for the dark and the light
// interface, at 1x and at 2x (twice as large), rather than another size's
// picture or the plain step's.
TEST(HistoryIcons, EveryStepTypesPictureShipsAtItsSizeForBothThemesAndScales)
{
    const kestopro::ResourceManager resources(kestopro::ResourceManager::FindResourceFolder());
    kestopro::IconProvider icons(&resources);
    std::vector<std::string> missing;
    int pictured = 0;
    for (const EditTypeInfo* row = gEditTypeInfo; row->editType != -1; ++row) {
        if (!(row->typeFlags & kEditFlagPngIcon) || !row->iconName)
            continue;
        ++pictured;
        for (int brightness : {0, 1}) {
            std::pair<unsigned, unsigned> sizes[2];
            for (unsigned scale : {1u, 2u}) {
                const auto options = kestopro::IconOptions(static_cast<kestopro::IconSize>(row->iconSize))
                                         .SetBrightness(brightness)
                                         .SetScaleFactor(scale);
                const std::string file = options.FileName(row->iconName);
                const auto icon = icons.GetIcon(row->iconName, options);
                sizes[scale - 1] = icon && icon->fileName == file ? PngSize(icon->bytes) : std::pair<unsigned, unsigned>{};
                if (!sizes[scale - 1].first)
                    missing.push_back(file);
            }
            if (sizes[0].first && sizes[1].first)
                EXPECT_EQ(sizes[1], std::make_pair(2 * sizes[0].first, 2 * sizes[0].second))
                    << row->iconName << " at 2x, light " << brightness;
        }
    }
    EXPECT_GT(pictured, 100);
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    std::string list;
    for (const std::string& file : missing)
        list += " " + file;
    EXPECT_TRUE(missing.empty()) << "not shipped:" << list;
}

} // namespace
} // namespace historytest
