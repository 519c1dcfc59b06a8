// The caret of rich text on a document's own live stage. In columns: the
// caret keys move along a column and from column to column, a click puts
// the caret where it lands in the columns, and the caret shows as a line
// across its column. In rows: Up and Down move from laid-out line to line,
// through a chain and a box's columns. A run of line moves keeps its place
// along the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/TextTool.h"
#include "FontManagement/tests/FontTestSupport.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/PicVeldsparTextSelection.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/tests/TimelineFixture.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStage.h"
#include "LiveStage/LiveStageDocument.h"
#include "Stage/tests/LiveStageTestSupport.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Utility/ConfigurationFolders.h"
#include "Renderer/Draw.h"
#include "playerengine/BitBuffer.h"
#include "playerengine/Geometry.h"

namespace veldspar_caret_test {

using nubraui::ui::KeyboardEvent;

constexpr int16_t kKeyLeft = 123, kKeyRight = 124, kKeyDown = 125, kKeyUp = 126;
constexpr int16_t kKeyHome = 115, kKeyPageUp = 116, kKeyEnd = 119, kKeyPageDown = 121;

class CaretView : public CSketchView
{
public:
    SRECT GetScreenRect() override { return SRECT{0, 640, 0, 480}; }
    void SPV_GetClientRect(StageDeviceRect& out) override { out = StageDeviceRect{0, 0, 640, 480}; }
};

class LiveStageVeldsparCaret : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fonts.Complete())
            GTEST_SKIP() << "font file not installed: " << fonts.Missing().front();
        ASSERT_NO_FATAL_FAILURE(livestagetest::PrepareLiveStage());
        GiveLiveStage(d.doc);
        frame = d.AddLayer({1})->GetFirstChild();
    }
    void TearDown() override { view.ActivateText(nullptr); }

    // A container in `box` (twips) holding the paragraphs of `text` ("|"
    // between them) in the fixture font at 20 pixels, each paragraph with
    // the attributes `paragraph`.
    CPicVeldsparText* Place(const SRECT& box, const std::u16string& text, const std::u16string& paragraph = u"")
    {
        const std::u16string open = paragraph.empty() ? u"<p>" : u"<p " + paragraph + u">";
        std::u16string markup = u"<TextFlow fontFamily=\"DejaVu Sans\" fontSize=\"20\">" + open;
        for (char16_t c : text)
            markup += c == u'|' ? u"</p>" + open : std::u16string(1, c);
        markup += u"</p></TextFlow>";
        auto* container = new CPicVeldsparText(&box, CString(markup), false);
        frame->AddChild(container, CPicObj::kLast);
        return container;
    }
    // The stage ready, the containers on it and laid out in columns from
    // the right (set on `flow`, the first of their chain).
    bool Ready(CPicVeldsparText* flow)
    {
        player = static_cast<CStagePlayer*>(d.doc.GetStagePlayerManager().GetPlayer(true));
        if (!player)
            return false;
        player->InitializeVeldspar(true);
        if (!player->IsMovieLoaded())
            return false;
        DrawPage();
        Set(flow, u"flow/blockProgression", u"rl");
        return true;
    }
    // The stage ready and the containers on it, laid out in rows.
    bool ReadyInRows()
    {
        player = static_cast<CStagePlayer*>(d.doc.GetStagePlayerManager().GetPlayer(true));
        if (!player)
            return false;
        player->InitializeVeldspar(true);
        if (!player->IsMovieLoaded())
            return false;
        DrawPage();
        return true;
    }
    // Each key pressed in turn with the caret at `caret`, the caret after
    // each.
    std::vector<int> Walk(CPicVeldsparText* container, int caret, std::initializer_list<int16_t> keys)
    {
        VeldsparDozade::setSelection(container, caret, caret, false);
        veldspar2classic::RememberAlong(nullptr, veldspar2classic::kNoAlong);
        std::vector<int> out;
        for (int16_t key : keys) {
            view.DoOnKeyDownForText(KeyboardEvent(KeyboardEvent::kPress, 0, key, false, false, 0));
            out.push_back(CaretOf(container));
        }
        return out;
    }
    static std::vector<int> Starts(CPicText* text)
    {
        std::vector<int> out;
        for (int i = 0; text && i < text->nLines; ++i)
            out.push_back(text->lines[size_t(i)].firstChar);
        return out;
    }
    // `text` turned by `degrees` about `axis` through the middle of `box`;
    // answers the matrix it was given.
    static Matrix3D TurnAboutItsMiddle(CPicVeldsparText* text, const SRECT& box, int axis, float degrees)
    {
        Matrix3D turned;
        turned.move(-float(box.xmin + box.xmax) / 2, -float(box.ymin + box.ymax) / 2, 0);
        turned.rotateAxis(axis, degrees * 3.14159265f / 180);
        turned.move(float(box.xmin + box.xmax) / 2, float(box.ymin + box.ymax) / 2, 0);
        text->SetMatrix3D(turned, false);
        return turned;
    }
    // The edited pass of `text` alone into `bits` (500 x 300), on white, at
    // a pixel per 20 twips.
    // Placed by `inside` (when given), it is drawn as the contents of a
    // symbol edited in place at that matrix.
    static void DrawEditedPass(CPicVeldsparText* text, CBitBuffer& bits, const MATRIX* inside = nullptr)
    {
        const SRECT twips{0, 10000, 0, 6000}, pixels{0, 500, 0, 300};
        MATRIX toPixels;
        MatrixMap(&twips, &pixels, &toPixels);
        CDrawBits draw(&bits, true, true);
        draw.viewOptions.fullQuality = true;
        draw.Concat(&toPixels);
        if (inside) {
            draw.Concat(inside);
            draw.editMatrix = *inside;
        }
        draw.SetFrame(0);
        SRGB white;
        white.all = 0xFFFFFFFFu;
        draw.FillBackground(white);
        draw.textPassFlags |= CDraw::kActiveTextPass;
        text->Draw(&draw);
        draw.DrawFlush();
    }
    // Two containers chained in rows, the second empty so that the first's
    // text runs on into it, on the stage in the view.
    static constexpr SRECT kChainTop{1000, 9000, 400, 1000}, kChainBottom{1000, 9000, 3000, 5000};
    void PlaceChainOfTwo(CPicVeldsparText*& a, CPicVeldsparText*& b)
    {
        a = Place(kChainTop, u"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu");
        b = Place(kChainBottom, u"");
        ASSERT_TRUE(a->SetNextConnection(b));
        ASSERT_TRUE(ReadyInRows());
        view.SetPage(&d.scene);
        DrawPage();
    }
    // The highlight the edited pass of the first container of such a chain
    // draws below its box (pixels, a pixel per 20 twips), drawn inside a
    // symbol edited in place at `inside` when given.
    static std::vector<SPOINT> HighlightBelowTheFirst(CPicVeldsparText* first, const MATRIX* inside = nullptr)
    {
        CBitBuffer bits;
        std::vector<SPOINT> out;
        if (!bits.CreateBits(500, 300))
            return out;
        DrawEditedPass(first, bits, inside);
        for (int32_t y = 2000 / 20; y < 300; ++y)
            for (int32_t x = 0; x < 500; ++x) {
                const uint32_t c = reinterpret_cast<const uint32_t*>(bits.Row(y))[x];
                const int red = int((c >> 16) & 0xFF), blue = int(c & 0xFF);
                if (blue >= 150 && blue - red >= 100)
                    out.push_back(SPOINT{x, y});
            }
        return out;
    }
    void DrawPage()
    {
        CBitBuffer bits;
        ASSERT_TRUE(bits.CreateBits(300, 200));
        SRGB white;
        white.all = 0xFFFFFFFFu;
        MATRIX identity;
        MatrixIdentity(&identity);
        player->DrawPage(d.content, &identity, &bits, white, 0, false);
    }
    // The container laid out on the stage, its laid-out text placed as the
    // stage places it.
    CPicText* LaidOut(CPicVeldsparText* container)
    {
        DrawPage();
        CPicText* text = container->StageText();
        if (text) {
            container->GetMatrix(&text->matrix);
            text->matrix.tx += 40;
            text->matrix.ty += 40;
        }
        return text;
    }
    void Set(CPicVeldsparText* container, const char16_t* name, const char16_t* value)
    {
        VeldsparDozade::setSelection(container, 0, 0x7FFF, false);
        TransactionBlock block(container->OwnerPage());
        block.BeginTransaction(0x100, TransactionDescriptor(CPicVeldsparText::kTransactionDescriptor));
        container->SetTextPropertyValue(CString(name), CString(value));
        container->UpdateDataFromAS();
        block.EndTransaction();
    }
    // The caret's segment on the page (twips), from the text that shows it.
    bool Caret(CPicVeldsparText* container, SPOINT& top, SPOINT& bottom)
    {
        CPicText* text = veldspar2classic::CaretTextInChain(container);
        if (!text)
            return false;
        MATRIX identity;
        MatrixIdentity(&identity);
        text->GetTextCursorPos(&identity, &top, &bottom);
        return true;
    }
    static int CaretOf(CPicVeldsparText* c) { return VeldsparDozade::getEndSelection(c); }
    static int AnchorOf(CPicVeldsparText* c) { return VeldsparDozade::getStartSelection(c); }

    fonttest::ManagedFonts fonts;
    TimelineDocument d;
    CPicObj* frame = nullptr;
    CStagePlayer* player = nullptr;
    CaretView view;
};

// Up and Down go along the column, Left to the next column (to the left)
// and Right back, at the same place along it; a range without Shift gives
// its end towards the move; Shift extends. The caret shows across its
// column, which lies left of the one before.
TEST_F(LiveStageVeldsparCaret, TheCaretKeysMoveAlongAColumnAndFromColumnToColumn)
{
    // Three columns of digits, all as wide: "1234" 0-3 (its end 4), "5678"
    // 5-8, "90" 10-11.
    CPicVeldsparText* a = Place(SRECT{1000, 5000, 400, 3400}, u"1234|5678|90");
    ASSERT_TRUE(Ready(a));
    ASSERT_TRUE(a->IsVertical());
    view.SetPage(&d.scene);
    view.ActivateText(a);
    CPicText* text = LaidOut(a);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->nLines, 3);

    struct Case {
        int anchor, caret;
        int16_t key;
        bool shift;
        int wantAnchor, wantCaret;
    };
    const Case cases[] = {
        {1, 1, kKeyDown, false, 2, 2},    {1, 1, kKeyUp, false, 0, 0},
        {4, 4, kKeyDown, false, 5, 5},    {5, 5, kKeyUp, false, 4, 4},
        {1, 1, kKeyLeft, false, 6, 6},    {6, 6, kKeyRight, false, 1, 1},
        {3, 3, kKeyLeft, false, 8, 8},    {7, 7, kKeyLeft, false, 12, 12},
        {12, 12, kKeyRight, false, 7, 7}, {1, 1, kKeyRight, false, 1, 1},
        {11, 11, kKeyLeft, false, 11, 11}, {0, 0, kKeyUp, false, 0, 0},
        {1, 1, kKeyLeft, true, 1, 6},     {1, 6, kKeyRight, true, 1, 1},
        {1, 1, kKeyDown, true, 1, 2},     {1, 3, kKeyLeft, false, 8, 8},
        {6, 8, kKeyRight, false, 1, 1},   {1, 3, kKeyDown, false, 3, 3},
        {1, 3, kKeyUp, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.anchor) + "-" + std::to_string(c.caret) + " key " + std::to_string(c.key) +
                     (c.shift ? " shift" : ""));
        VeldsparDozade::setSelection(a, c.anchor, c.caret, false);
        EXPECT_TRUE(view.DoOnKeyDownForText(
            KeyboardEvent(KeyboardEvent::kPress, 0, c.key, false, false, c.shift ? nubraui::ui::kModShift : 0)));
        EXPECT_EQ(AnchorOf(a), c.wantAnchor);
        EXPECT_EQ(CaretOf(a), c.wantCaret);
    }

    // The caret at the same place of each column: a line across the
    // column, each further to the left, all at one height.
    std::vector<SPOINT> tops;
    for (int at : {1, 6, 11}) {
        SCOPED_TRACE(at);
        VeldsparDozade::setSelection(a, at, at, false);
        SPOINT top, bottom;
        ASSERT_TRUE(Caret(a, top, bottom));
        const CTextLine& column = text->lines[size_t(tops.size())];
        EXPECT_NEAR(top.y, bottom.y, 1);
        EXPECT_NEAR(std::abs(bottom.x - top.x), column.columnWidth, 1);
        EXPECT_NEAR((top.x + bottom.x) / 2, text->matrix.tx + column.x, 2);
        if (!tops.empty()) {
            EXPECT_LT(top.x, tops.back().x);
            EXPECT_NEAR(top.y, tops.back().y, 2);
        }
        tops.push_back(top);
    }

    // A key move is one step of its own that Undo takes back.
    VeldsparDozade::setSelection(a, 1, 1, false);
    view.DoOnKeyDownForText(KeyboardEvent(KeyboardEvent::kPress, 0, kKeyLeft, false, false, 0));
    ASSERT_EQ(CaretOf(a), 6);
    d.doc.Undo();
    EXPECT_EQ(CaretOf(a), 1);
}

// A click puts the caret before the character whose cell's upper half it
// lands in, after it in the lower half, at the column's end past its last
// character, in the column nearest across; a drag selects from the press.
// Also with the columns placed in the middle of the box, away from its
// right edge; the caret then shows on the clicked column.
TEST_F(LiveStageVeldsparCaret, AClickPutsTheCaretWhereItLandsInTheColumns)
{
    CPicVeldsparText* a = Place(SRECT{1000, 5000, 400, 3400}, u"1234|5678|90");
    ASSERT_TRUE(Ready(a));
    for (const char16_t* align : {u"top", u"middle"}) {
        SCOPED_TRACE(CString(align).ToUtf8());
        Set(a, u"cont/verticalAlign", align);
        CPicText* text = LaidOut(a);
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(text->nLines, 3);
        if (std::u16string(align) == u"middle") {
            EXPECT_LT(text->lines[0].x + text->lines[0].columnWidth / 2, 4000 - 80 - 200);
        }
        // A point of the laid-out text's own space on the page.
        auto page = [&](int32_t x, int32_t y) {
            SPOINT p{x, y}, out;
            MatrixTransformPoint(&text->matrix, &p, &out);
            return out;
        };
        struct Case {
            int column;       // the column clicked
            int cell;         // the character cell along it
            int part;         // in quarters of the cell along the column
            int acrossOff;    // twips off the column's axis
            int want;
        };
        const Case cases[] = {
            {0, 0, 1, 0, 0},   {0, 0, 3, 0, 1},     {0, 2, 1, 0, 2},   {0, 3, 3, 0, 4},
            {0, 3, 9, 0, 4},   {1, 1, 1, 0, 6},     {1, 1, 3, -60, 7}, {2, 1, 3, 0, 12},
            {2, 0, 1, 60, 10}, {2, 1, 20, -2000, 12}, {0, 0, 1, 2000, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.column) + " " + std::to_string(c.cell) + " " + std::to_string(c.part));
            const CTextLine& line = text->lines[size_t(c.column)];
            int32_t along = line.y;
            for (int i = line.firstChar; i < line.firstChar + c.cell; ++i)
                along += text->glyphs[size_t(i)].dy;
            along += text->glyphs[size_t(line.firstChar + c.cell)].dy * c.part / 4;
            const int at = veldspar2classic::IndexAtPoint(a, a, page(line.x + c.acrossOff, along));
            EXPECT_EQ(at, c.want);
        }

        // A caret placed by a click shows across the clicked column.
        const CTextLine& middle = text->lines[1];
        const SPOINT press = page(middle.x, middle.y + text->glyphs[size_t(middle.firstChar)].dy / 4);
        TransactionBlock block(a->OwnerPage());
        block.BeginTransaction(0x100, TransactionDescriptor(91));
        veldspar2classic::SelectRecorded(a, 5, veldspar2classic::IndexAtPoint(a, a, press));
        block.EndTransaction();
        EXPECT_EQ(CaretOf(a), 5);
        SPOINT top, bottom;
        ASSERT_TRUE(Caret(a, top, bottom));
        EXPECT_NEAR((top.x + bottom.x) / 2, press.x, 2);
        EXPECT_NEAR(top.y, press.y - text->glyphs[size_t(middle.firstChar)].dy / 4, 2);

        // A drag from there to the third column's end selects what lies
        // between, and Undo puts the caret back.
        const CTextLine& last = text->lines[2];
        const int to = veldspar2classic::IndexAtPoint(a, a, page(last.x, last.y + 4000));
        block.BeginTransaction(0x100, TransactionDescriptor(91));
        veldspar2classic::SelectRecorded(a, 5, to);
        block.EndTransaction();
        EXPECT_EQ(AnchorOf(a), 5);
        EXPECT_EQ(CaretOf(a), 12);
        d.doc.Undo();
        EXPECT_EQ(AnchorOf(a), 5);
        EXPECT_EQ(CaretOf(a), 5);
    }
}

// Through a chain of two containers: Left from the first container's last
// column goes on into the next container's first, Right comes back; a
// click in the second container places the caret in the flow's text.
TEST_F(LiveStageVeldsparCaret, ColumnMovesAndClicksGoOnThroughAChain)
{
    // Each box wide enough for two columns of 20-pixel characters.
    CPicVeldsparText* a = Place(SRECT{4000, 5000, 400, 3400}, u"ab|cd|ef|gh");
    CPicVeldsparText* b = Place(SRECT{1000, 2000, 400, 3400}, u"");
    ASSERT_TRUE(a->SetNextConnection(b));
    ASSERT_TRUE(Ready(a));
    view.SetPage(&d.scene);
    view.ActivateText(a);
    CPicText* second = LaidOut(b);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(a->StageText(), nullptr);
    ASSERT_EQ(a->StageText()->nLines, 2);
    ASSERT_EQ(second->nLines, 2);
    // "ab" 0-1, "cd" 3-4 in the first box, "ef" 6-7 and "gh" 9-10 in the
    // second.
    struct Case {
        int caret;
        int16_t key;
        int want;
    };
    const Case cases[] = {
        {4, kKeyLeft, 7}, {7, kKeyRight, 4}, {6, kKeyLeft, 9}, {10, kKeyLeft, 10}, {0, kKeyRight, 0},
        {5, kKeyDown, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.caret) + " key " + std::to_string(c.key));
        VeldsparDozade::setSelection(a, c.caret, c.caret, false);
        view.DoOnKeyDownForText(KeyboardEvent(KeyboardEvent::kPress, 0, c.key, false, false, 0));
        EXPECT_EQ(CaretOf(a), c.want);
    }
    // The caret of the second container's first column shows there.
    VeldsparDozade::setSelection(a, 7, 7, false);
    SPOINT top, bottom;
    ASSERT_TRUE(Caret(a, top, bottom));
    EXPECT_NEAR((top.x + bottom.x) / 2, second->matrix.tx + second->lines[0].x, 2);

    // A click on the second box's second column, after its first
    // character, and one on the first box's first character.
    SPOINT p{second->lines[1].x, second->lines[1].y + second->glyphs[size_t(second->lines[1].firstChar)].dy * 3 / 4}, out;
    MatrixTransformPoint(&second->matrix, &p, &out);
    EXPECT_EQ(veldspar2classic::IndexAtPoint(a, b, out), 10);
    CPicText* firstText = LaidOut(a);
    p = SPOINT{firstText->lines[0].x, firstText->lines[0].y + 20};
    MatrixTransformPoint(&firstText->matrix, &p, &out);
    EXPECT_EQ(veldspar2classic::IndexAtPoint(a, a, out), 0);
}

// In rows, Up and Down go to the laid-out line before and after, a
// wrapped line counting as a line, at the same place along it; a range
// without Shift gives its end towards the move; Shift extends; there is
// no line before the first or after the last. Left and Right still go by
// character.
TEST_F(LiveStageVeldsparCaret, UpAndDownMoveByLaidOutLineInRows)
{
    // Each word of digits wraps onto a line of its own: "1234 " 0-4,
    // "5678 " 5-9, "9012\r" 10-14, "34\r" 15-17, "5678 " 18-22, "9012"
    // 23-26 (its end 27).
    CPicVeldsparText* a = Place(SRECT{1000, 2700, 400, 5000}, u"1234 5678 9012|34|5678 9012");
    ASSERT_TRUE(ReadyInRows());
    ASSERT_FALSE(a->IsVertical());
    view.SetPage(&d.scene);
    view.ActivateText(a);
    ASSERT_EQ(Starts(LaidOut(a)), (std::vector<int>{0, 5, 10, 15, 18, 23}));

    struct Case {
        int anchor, caret;
        int16_t key;
        bool shift;
        int wantAnchor, wantCaret;
    };
    const Case cases[] = {
        {2, 2, kKeyDown, false, 7, 7},    {7, 7, kKeyUp, false, 2, 2},     {7, 7, kKeyDown, false, 12, 12},
        {12, 12, kKeyDown, false, 17, 17}, {13, 13, kKeyDown, false, 17, 17}, {17, 17, kKeyDown, false, 20, 20},
        {16, 16, kKeyUp, false, 11, 11},  {0, 0, kKeyDown, false, 5, 5},   {27, 27, kKeyUp, false, 22, 22},
        {2, 2, kKeyUp, false, 2, 2},      {25, 25, kKeyDown, false, 25, 25}, {2, 2, kKeyDown, true, 2, 7},
        {2, 7, kKeyDown, true, 2, 12},    {7, 12, kKeyUp, true, 7, 7},     {6, 8, kKeyUp, false, 1, 1},
        {6, 8, kKeyDown, false, 13, 13},  {8, 6, kKeyDown, false, 13, 13}, {2, 2, kKeyLeft, false, 1, 1},
        {2, 2, kKeyRight, false, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.anchor) + "-" + std::to_string(c.caret) + " key " + std::to_string(c.key) +
                     (c.shift ? " shift" : ""));
        VeldsparDozade::setSelection(a, c.anchor, c.caret, false);
        veldspar2classic::RememberAlong(nullptr, veldspar2classic::kNoAlong);
        EXPECT_TRUE(view.DoOnKeyDownForText(
            KeyboardEvent(KeyboardEvent::kPress, 0, c.key, false, false, c.shift ? nubraui::ui::kModShift : 0)));
        EXPECT_EQ(AnchorOf(a), c.wantAnchor);
        EXPECT_EQ(CaretOf(a), c.wantCaret);
    }

    // A line move is one step of its own that Undo takes back.
    VeldsparDozade::setSelection(a, 2, 2, false);
    view.DoOnKeyDownForText(KeyboardEvent(KeyboardEvent::kPress, 0, kKeyDown, false, false, 0));
    ASSERT_EQ(CaretOf(a), 7);
    d.doc.Undo();
    EXPECT_EQ(CaretOf(a), 2);
}

// A vertical box of two columns, one below the other: a click in the lower
// column lands on its own line there; Left from the upper column's last
// line goes on into the lower column's first at the same place along its
// column; Page Down and Page Up go as many lines on as the caret's column
// holds.
TEST_F(LiveStageVeldsparCaret, TheCaretGoesIntoTheLowerColumnOfAVerticalBox)
{
    // Twelve paragraphs of two digits, each a line of its own: line i
    // begins at 3 × i.
    CPicVeldsparText* a = Place(SRECT{1000, 5000, 400, 3400}, u"12|34|56|78|90|12|34|56|78|90|12|34");
    ASSERT_TRUE(Ready(a));
    Set(a, u"cont/columnCount", u"2");
    view.SetPage(&d.scene);
    view.ActivateText(a);
    CPicText* text = LaidOut(a);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->nLines, 12);
    const int second = livestagetest::SecondColumnsFirstLine(text);
    ASSERT_GT(second, 1);
    ASSERT_GT(text->lines[size_t(second)].y, text->lines[0].y + 1000);
    const CTextLine& lower = text->lines[size_t(second)];
    SPOINT p{SCOORD(lower.x), SCOORD(lower.y + text->glyphs[size_t(lower.firstChar)].dy * 3 / 4)}, page;
    MatrixTransformPoint(&text->matrix, &p, &page);
    EXPECT_EQ(veldspar2classic::IndexAtPoint(a, a, page), 3 * second + 1);
    EXPECT_EQ(Walk(a, 3 * (second - 1) + 1, {kKeyLeft, kKeyRight}), (std::vector<int>{3 * second + 1, 3 * (second - 1) + 1}));
    // The caret shows across the lower column's line, after its first
    // character.
    Walk(a, 3 * (second - 1) + 1, {kKeyLeft});
    SPOINT top, bottom;
    ASSERT_TRUE(Caret(a, top, bottom));
    SPOINT axis{SCOORD(lower.x), SCOORD(lower.y + text->glyphs[size_t(lower.firstChar)].dy)}, shown;
    MatrixTransformPoint(&text->matrix, &axis, &shown);
    EXPECT_NEAR((top.x + bottom.x) / 2, shown.x, 2);
    EXPECT_NEAR(top.y, shown.y, 2);
    const int lowerLines = 12 - second;
    EXPECT_EQ(Walk(a, 1, {kKeyPageDown, kKeyPageUp}),
              (std::vector<int>{3 * second + 1, 3 * (second - lowerLines) + 1}));
}

// A key pressed in a text with a selection from `anchor` to `caret`, and
// the selection it leaves.
struct KeyMoveCase {
    CPicVeldsparText* text;
    int anchor, caret;
    int16_t key;
    bool shift;
    int wantAnchor, wantCaret;
};

// In a row of bidirectional text Left and Right go to the caret place
// shown next to the caret that way, not to the character before or after;
// Shift extends; past the row's end that way the caret goes on to the row
// after as its paragraph runs (left in a right-to-left paragraph), or to
// the end of the row before. Rows in their own order move by characters.
TEST_F(LiveStageVeldsparCaret, LeftAndRightGoTheWayTheCaretPlacesStandInABidirectionalRow)
{
    // Hebrew alef, bet, gimel (U+05D0 to U+05D2) between Latin letters,
    // shown "ab \u05D2\u05D1\u05D0 cd": a 0, b 1, space 2, the Hebrew
    // letters 3-5, space 6, c 7, d 8, the end 9.
    CPicVeldsparText* a = Place(SRECT{1000, 7000, 400, 1400}, u"ab \u05D0\u05D1\u05D2 cd");
    // A right-to-left paragraph, shown right to left "\u05D0\u05D1 cd":
    // alef 0, bet 1, space 2, c 3, d 4, the end 5.
    CPicVeldsparText* b = Place(SRECT{1000, 7000, 1600, 2600}, u"\u05D0\u05D1 cd", u"paragraphCode5=\"1\"");
    // Two rows of a right-to-left paragraph: "\u05D0\u05D1\u05D2 " 0-3 and
    // "\u05D0\u05D1\u05D2" 4-6 (its end 7).
    CPicVeldsparText* c = Place(SRECT{1000, 2400, 2800, 4800}, u"\u05D0\u05D1\u05D2 \u05D0\u05D1\u05D2",
                                u"paragraphCode5=\"1\"");
    // In its own order: by characters.
    CPicVeldsparText* e = Place(SRECT{1000, 7000, 5000, 6000}, u"abc");
    ASSERT_TRUE(ReadyInRows());
    view.SetPage(&d.scene);
    view.ActivateText(c);
    ASSERT_EQ(Starts(LaidOut(c)), (std::vector<int>{0, 4}));

    using Case = KeyMoveCase;
    const Case cases[] = {
        // Left to right through "ab" and the Hebrew word shown reversed.
        {a, 1, 1, kKeyRight, false, 2, 2}, {a, 2, 2, kKeyRight, false, 5, 5}, {a, 5, 5, kKeyRight, false, 4, 4},
        {a, 4, 4, kKeyRight, false, 3, 3}, {a, 3, 3, kKeyRight, false, 7, 7}, {a, 7, 7, kKeyLeft, false, 6, 6},
        {a, 6, 6, kKeyLeft, false, 4, 4},  {a, 4, 4, kKeyLeft, false, 5, 5},  {a, 5, 5, kKeyLeft, false, 2, 2},
        {a, 0, 0, kKeyLeft, false, 0, 0},  {a, 9, 9, kKeyRight, false, 9, 9},
        {a, 2, 2, kKeyRight, true, 2, 5},  {a, 2, 5, kKeyRight, true, 2, 4},  {a, 7, 7, kKeyLeft, true, 7, 6},
        // A range without Shift: its end towards the move, as before.
        {a, 2, 5, kKeyLeft, false, 2, 2},  {a, 2, 5, kKeyRight, false, 5, 5},
        // Right to left: Left goes on through the Hebrew letters from the
        // right, then into "cd" from its left.
        {b, 0, 0, kKeyLeft, false, 1, 1},  {b, 1, 1, kKeyLeft, false, 2, 2},  {b, 2, 2, kKeyLeft, false, 4, 4},
        {b, 4, 4, kKeyLeft, false, 3, 3},  {b, 4, 4, kKeyRight, false, 2, 2}, {b, 1, 1, kKeyRight, false, 0, 0},
        {b, 0, 0, kKeyRight, false, 0, 0}, {b, 0, 0, kKeyLeft, true, 0, 1},
        // Past the left end of a right-to-left row: the next row's start
        // (at its right end); past the right end of the second: the end
        // of the first, before its space.
        {c, 3, 3, kKeyLeft, false, 4, 4},  {c, 4, 4, kKeyRight, false, 3, 3}, {c, 5, 5, kKeyRight, false, 4, 4},
        {e, 1, 1, kKeyLeft, false, 0, 0},  {e, 1, 1, kKeyRight, false, 2, 2}, {e, 1, 1, kKeyRight, true, 1, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.text == a ? "a " : k.text == b ? "b " : k.text == c ? "c " : "e ") +
                     std::to_string(k.anchor) + "-" + std::to_string(k.caret) + " key " + std::to_string(k.key) +
                     (k.shift ? " shift" : ""));
        view.ActivateText(k.text);
        VeldsparDozade::setSelection(k.text, k.anchor, k.caret, false);
        EXPECT_TRUE(view.DoOnKeyDownForText(
            KeyboardEvent(KeyboardEvent::kPress, 0, k.key, false, false, k.shift ? nubraui::ui::kModShift : 0)));
        EXPECT_EQ(AnchorOf(k.text), k.wantAnchor);
        EXPECT_EQ(CaretOf(k.text), k.wantCaret);
    }

    // A run of Left keys across a's row: the caret shown further left at
    // every step until the row's start.
    view.ActivateText(a);
    VeldsparDozade::setSelection(a, 9, 9, false);
    SPOINT top, bottom;
    ASSERT_TRUE(Caret(a, top, bottom));
    int32_t x = top.x;
    for (int step = 0; step < 8; ++step) {
        SCOPED_TRACE(step);
        view.DoOnKeyDownForText(KeyboardEvent(KeyboardEvent::kPress, 0, kKeyLeft, false, false, 0));
        ASSERT_TRUE(Caret(a, top, bottom));
        EXPECT_LT(top.x, x);
        x = top.x;
    }
    EXPECT_EQ(CaretOf(a), 0);
}

// Command Left and Right go by words in the text's own order, in rows of
// one direction and of both: back to the start of the word that holds the
// caret or the one before, on to the start of the next word. Words are
// runs of letters or digits of any script with their marks; spaces,
// punctuation (the Arabic comma too) and paragraph ends stand between
// them.
TEST_F(LiveStageVeldsparCaret, WordMovesGoByTheWordsOfAnyScriptInTheTextsOwnOrder)
{
    // a 0, b 1, space 2, alef bet gimel 3-5, space 6, c 7, d 8, the end 9.
    CPicVeldsparText* a = Place(SRECT{1000, 9000, 400, 1400}, u"ab \u05D0\u05D1\u05D2 cd");
    // A right-to-left paragraph: alef bet 0-1, comma 2, space 3, c d 4-5,
    // space 6, beh alef 7-8, Arabic comma 9, ain meem 10-11, the end 12.
    CPicVeldsparText* b = Place(SRECT{1000, 9000, 1600, 2600}, u"\u05D0\u05D1, cd \u0628\u0627\u060C\u0639\u0645",
                                u"paragraphCode5=\"1\"");
    // e with an acute mark 0-1, t e 2-3, space 4, "don't" 5-9, space 10,
    // "3.14" 11-14, space 15, "(x)" 16-18, a paragraph end 19, y 20, the
    // end 21.
    CPicVeldsparText* c = Place(SRECT{1000, 9000, 2800, 4800}, u"e\u0301te don't 3.14 (x)|y");
    ASSERT_TRUE(ReadyInRows());
    view.SetPage(&d.scene);
    using Case = KeyMoveCase;
    const Case cases[] = {
        {a, 0, 0, kKeyRight, false, 3, 3}, {a, 3, 3, kKeyRight, false, 7, 7}, {a, 4, 4, kKeyRight, false, 7, 7},
        {a, 2, 2, kKeyRight, false, 3, 3}, {a, 7, 7, kKeyRight, false, 9, 9}, {a, 9, 9, kKeyRight, false, 9, 9},
        {a, 9, 9, kKeyLeft, false, 7, 7},  {a, 7, 7, kKeyLeft, false, 3, 3},  {a, 5, 5, kKeyLeft, false, 3, 3},
        {a, 3, 3, kKeyLeft, false, 0, 0},  {a, 0, 0, kKeyLeft, false, 0, 0},
        // Shift extends from the anchor; a range without Shift goes from
        // its start back and from its end on.
        {a, 0, 3, kKeyRight, true, 0, 7},  {a, 4, 5, kKeyLeft, false, 3, 3},  {a, 4, 5, kKeyRight, false, 7, 7},
        // Right to left: still the text's own order, the Arabic comma no
        // part of a word.
        {b, 0, 0, kKeyRight, false, 4, 4}, {b, 4, 4, kKeyRight, false, 7, 7}, {b, 7, 7, kKeyRight, false, 10, 10},
        {b, 10, 10, kKeyRight, false, 12, 12}, {b, 12, 12, kKeyLeft, false, 10, 10}, {b, 9, 9, kKeyLeft, false, 7, 7},
        {b, 7, 7, kKeyLeft, false, 4, 4},  {b, 4, 4, kKeyLeft, false, 0, 0},  {b, 2, 2, kKeyLeft, false, 0, 0},
        // A mark stays with its letter, an apostrophe and a decimal point
        // inside their words, brackets and a paragraph end between them.
        {c, 0, 0, kKeyRight, false, 5, 5}, {c, 1, 1, kKeyRight, false, 5, 5}, {c, 5, 5, kKeyRight, false, 11, 11},
        {c, 11, 11, kKeyRight, false, 17, 17}, {c, 17, 17, kKeyRight, false, 20, 20}, {c, 20, 20, kKeyLeft, false, 17, 17},
        {c, 17, 17, kKeyLeft, false, 11, 11}, {c, 13, 13, kKeyLeft, false, 11, 11}, {c, 8, 8, kKeyLeft, false, 5, 5},
        {c, 3, 3, kKeyLeft, false, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.text == a ? "a " : k.text == b ? "b " : "c ") + std::to_string(k.anchor) + "-" +
                     std::to_string(k.caret) + " key " + std::to_string(k.key) + (k.shift ? " shift" : ""));
        view.ActivateText(k.text);
        VeldsparDozade::setSelection(k.text, k.anchor, k.caret, false);
        const uint8_t modifiers = nubraui::ui::kModCommand | (k.shift ? nubraui::ui::kModShift : 0);
        EXPECT_TRUE(view.DoOnKeyDownForText(KeyboardEvent(KeyboardEvent::kPress, 0, k.key, false, false, modifiers)));
        EXPECT_EQ(AnchorOf(k.text), k.wantAnchor);
        EXPECT_EQ(CaretOf(k.text), k.wantCaret);
    }
}

// A case that shows a character as several (a sharp s as "SS" in German
// capitals): the caret and a selection take all of them, a click on them
// lands before or after the character, and the keys go past it at once,
// in a row of one direction and in a bidirectional one.
TEST_F(LiveStageVeldsparCaret, TheCaretGoesPastAllTheCapitalsACaseShowsForOneCharacter)
{
    // "Fu\u00DF ab" shown "FUSS AB": F 0, u 1, sharp s 2 (laid out 2-3),
    // space 3 (4), a 4 (5), b 5 (6), the end 6 (7).
    CPicVeldsparText* a = Place(SRECT{1000, 7000, 400, 1400}, u"Fu\u00DF ab");
    // A right-to-left paragraph "\u05D0\u05D1 Fu\u00DF" shown from the right
    // "\u05D0\u05D1 FUSS": alef 0, bet 1, space 2, F 3, u 4, sharp s 5 (5-6),
    // the end 6 (7).
    CPicVeldsparText* b = Place(SRECT{1000, 7000, 1600, 2600}, u"\u05D0\u05D1 Fu\u00DF", u"paragraphCode5=\"1\"");
    // A dotted capital I in small letters, "\u0130z" shown "i\u0307z": the
    // dot the case adds goes with the i.
    CPicVeldsparText* e = Place(SRECT{1000, 7000, 2800, 3800}, u"\u0130z");
    ASSERT_TRUE(ReadyInRows());
    for (CPicVeldsparText* c : {a, b}) {
        Set(c, u"char/locale", u"de");
        Set(c, u"char/typographicCase", u"uppercase");
    }
    Set(e, u"char/typographicCase", u"lowercase");
    view.SetPage(&d.scene);
    CPicText* laid = LaidOut(a);
    ASSERT_NE(laid, nullptr);
    std::u16string shown;
    for (int i = 0; i + 1 < laid->GetLength(); ++i)
        shown.push_back(char16_t(laid->glyphs[size_t(i)].ch));
    ASSERT_EQ(shown, u"FUSS AB");
    EXPECT_EQ(VeldsparDozade::getTextInFlow(a, false, false).Str(), u"Fu\u00DF ab");

    // The caret after the sharp s stands after both capitals; before it,
    // before them.
    view.ActivateText(a);
    const std::pair<int, int> carets[] = {{2, 2}, {3, 4}, {4, 5}, {6, 7}};
    for (const auto& [own, at] : carets) {
        SCOPED_TRACE(own);
        VeldsparDozade::setSelection(a, own, own, false);
        CPicText* text = veldspar2classic::CaretTextInChain(a);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->selStart, at);
    }
    // The sharp s selected: both capitals.
    VeldsparDozade::setSelection(a, 2, 3, false);
    std::vector<veldspar2classic::ShownSelection> range = veldspar2classic::SelectionInChain(a);
    ASSERT_EQ(range.size(), 1u);
    EXPECT_EQ(range[0].from, 2);
    EXPECT_EQ(range[0].to, 4);
    VeldsparDozade::setSelection(a, 1, 5, false);
    range = veldspar2classic::SelectionInChain(a);
    ASSERT_EQ(range.size(), 1u);
    EXPECT_EQ(range[0].from, 1);
    EXPECT_EQ(range[0].to, 6);

    // Clicks: after the capitals, after the sharp s; before them, before it.
    laid = LaidOut(a);
    const CTextLine& line = laid->lines[0];
    auto page = [&](int laidIndex) {
        return SPOINT{laid->matrix.tx + laid->FindXFromPos(laidIndex) + 10, laid->matrix.ty + line.y - line.ascent / 2};
    };
    EXPECT_EQ(veldspar2classic::IndexAtPoint(a, a, page(4)), 3);
    EXPECT_EQ(veldspar2classic::IndexAtPoint(a, a, page(2)), 2);
    EXPECT_EQ(veldspar2classic::IndexAtPoint(a, a, page(5)), 4);

    view.ActivateText(e);
    VeldsparDozade::setSelection(e, 1, 1, false);
    CPicText* dotted = veldspar2classic::CaretTextInChain(e);
    ASSERT_NE(dotted, nullptr);
    ASSERT_EQ(dotted->GetLength(), 4);
    EXPECT_EQ(dotted->glyphs[1].ch, 0x0307);
    EXPECT_EQ(dotted->selStart, 2);
    VeldsparDozade::setSelection(e, 0, 1, false);
    range = veldspar2classic::SelectionInChain(e);
    ASSERT_EQ(range.size(), 1u);
    EXPECT_EQ(range[0].to, 2);
    view.ActivateText(a);

    // Right and Left by the text's own characters; End after the last.
    EXPECT_EQ(Walk(a, 1, {kKeyRight, kKeyRight, kKeyRight, kKeyLeft, kKeyLeft}), (std::vector<int>{2, 3, 4, 3, 2}));
    EXPECT_EQ(Walk(a, 0, {kKeyEnd, kKeyHome}), (std::vector<int>{6, 0}));

    // In the bidirectional row Left goes on from the right through the
    // Hebrew letters, then through the capitals, passing the place between
    // the sharp s's two (which no caret of the text has), and last to the
    // text's end at the row's left end; Right the way back.
    view.ActivateText(b);
    EXPECT_EQ(Walk(b, 0, {kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft, kKeyLeft}),
              (std::vector<int>{1, 2, 5, 4, 3, 6}));
    EXPECT_EQ(Walk(b, 3, {kKeyRight, kKeyRight, kKeyRight, kKeyRight}), (std::vector<int>{4, 5, 2, 1}));
}

// A run of Up and Down keeps the place along the line it started from, also
// through the short line "34"; another key, a click or typing forgets it.
// So do Left and Right in columns.
TEST_F(LiveStageVeldsparCaret, ARunOfLineMovesKeepsItsPlaceAlongTheLine)
{
    CPicVeldsparText* a = Place(SRECT{1000, 2700, 400, 5000}, u"1234 5678 9012|34|5678 9012");
    ASSERT_TRUE(ReadyInRows());
    view.SetPage(&d.scene);
    view.ActivateText(a);
    ASSERT_EQ(Starts(LaidOut(a)), (std::vector<int>{0, 5, 10, 15, 18, 23}));

    EXPECT_EQ(Walk(a, 13, {kKeyDown, kKeyDown, kKeyUp, kKeyUp, kKeyUp}), (std::vector<int>{17, 21, 17, 13, 8}));
    EXPECT_EQ(Walk(a, 13, {kKeyDown, kKeyDown, kKeyDown}), (std::vector<int>{17, 21, 26}));
    // Left forgets: the place is taken afresh from 20.
    EXPECT_EQ(Walk(a, 13, {kKeyDown, kKeyDown, kKeyLeft, kKeyUp, kKeyUp}), (std::vector<int>{17, 21, 20, 17, 12}));
    // Shift keeps it too.
    VeldsparDozade::setSelection(a, 13, 13, false);
    veldspar2classic::RememberAlong(nullptr, veldspar2classic::kNoAlong);
    for (int i = 0; i < 2; ++i)
        view.DoOnKeyDownForText(KeyboardEvent(KeyboardEvent::kPress, 0, kKeyDown, false, false, nubraui::ui::kModShift));
    EXPECT_EQ(AnchorOf(a), 13);
    EXPECT_EQ(CaretOf(a), 21);

    // A click at the caret forgets it.
    Walk(a, 13, {kKeyDown});
    ASSERT_EQ(CaretOf(a), 17);
    {
        TransactionBlock block(a->OwnerPage());
        block.BeginTransaction(0x100, TransactionDescriptor(91));
        veldspar2classic::SelectRecorded(a, 17, 17);
        block.EndTransaction();
    }
    view.DoOnKeyDownForText(KeyboardEvent(KeyboardEvent::kPress, 0, kKeyDown, false, false, 0));
    EXPECT_EQ(CaretOf(a), 20);

    // Typing forgets it, also when a Delete gives back the same characters
    // and caret.
    Walk(a, 13, {kKeyDown});
    ASSERT_EQ(CaretOf(a), 17);
    EXPECT_TRUE(view.HandleTextChar(KeyboardEvent(KeyboardEvent::kPress, u'x', 7, true, false, 0)));
    ASSERT_EQ(CaretOf(a), 18);
    view.DoOnKeyDownForText(KeyboardEvent(KeyboardEvent::kPress, 0, 51, false, false, 0));
    ASSERT_EQ(CaretOf(a), 17);
    view.DoOnKeyDownForText(KeyboardEvent(KeyboardEvent::kPress, 0, kKeyDown, false, false, 0));
    EXPECT_EQ(CaretOf(a), 20);
}

// Columns keep the place along them over a run of Left and Right too.
TEST_F(LiveStageVeldsparCaret, ARunOfColumnMovesKeepsItsPlaceAlongTheColumn)
{
    // "1234" 0-3, "5" 5, "6789" 7-10.
    CPicVeldsparText* a = Place(SRECT{1000, 5000, 400, 3400}, u"1234|5|6789");
    ASSERT_TRUE(Ready(a));
    view.SetPage(&d.scene);
    view.ActivateText(a);
    ASSERT_EQ(Starts(LaidOut(a)), (std::vector<int>{0, 5, 7}));
    EXPECT_EQ(Walk(a, 3, {kKeyLeft, kKeyLeft, kKeyRight, kKeyRight}), (std::vector<int>{6, 10, 6, 3}));
    EXPECT_EQ(Walk(a, 3, {kKeyLeft, kKeyUp, kKeyRight}), (std::vector<int>{6, 5, 0}));
}

// Rows through a chain of two containers and through a box's two columns:
// Up and Down go on into the next container's or column's first line and
// back, at the same place along the line, which a run of moves keeps.
TEST_F(LiveStageVeldsparCaret, LineMovesInRowsGoOnThroughAChainAndColumns)
{
    // Two lines in the first box: "1234 " 0-4 and "5678 " 5-9; three in
    // the second: "9012 " 10-14, "34\r" 15-17 and "5678" 18-21.
    CPicVeldsparText* a = Place(SRECT{1000, 2700, 400, 1500}, u"1234 5678 9012 34|5678");
    CPicVeldsparText* b = Place(SRECT{4000, 5700, 400, 2000}, u"");
    ASSERT_TRUE(a->SetNextConnection(b));
    ASSERT_TRUE(ReadyInRows());
    view.SetPage(&d.scene);
    view.ActivateText(a);
    ASSERT_EQ(Starts(LaidOut(a)), (std::vector<int>{0, 5}));
    ASSERT_EQ(Starts(LaidOut(b)), (std::vector<int>{0, 5, 8}));
    EXPECT_EQ(Walk(a, 7, {kKeyDown, kKeyUp}), (std::vector<int>{12, 7}));
    EXPECT_EQ(Walk(a, 8, {kKeyDown, kKeyDown, kKeyDown, kKeyUp, kKeyUp, kKeyUp}), (std::vector<int>{13, 17, 21, 17, 13, 8}));
    EXPECT_EQ(Walk(a, 2, {kKeyUp}), (std::vector<int>{2}));
    EXPECT_EQ(Walk(a, 20, {kKeyDown}), (std::vector<int>{20}));
    // The caret moved into the second box shows there.
    Walk(a, 7, {kKeyDown});
    SPOINT top, bottom;
    ASSERT_TRUE(Caret(a, top, bottom));
    EXPECT_GT(top.x, 4000);

    // A box of two columns, two lines in each.
    CPicVeldsparText* c = Place(SRECT{1000, 5000, 3000, 4100}, u"1234 5678 9012 3456");
    DrawPage();
    Set(c, u"cont/columnCount", u"2");
    view.ActivateText(c);
    CPicText* text = LaidOut(c);
    ASSERT_EQ(Starts(text), (std::vector<int>{0, 5, 10, 15}));
    ASSERT_GT(text->lines[2].x, text->lines[1].x + 1000);
    EXPECT_EQ(Walk(c, 7, {kKeyDown, kKeyDown, kKeyUp, kKeyUp}), (std::vector<int>{12, 17, 12, 7}));
}

// Home and End go to the ends of the laid-out line or column that shows
// the caret (a wrapped line is a line of its own), before a paragraph end
// or the space where the line wrapped; Shift extends. Command goes to the
// text's ends.
TEST_F(LiveStageVeldsparCaret, HomeAndEndGoToTheEndsOfTheLaidOutLine)
{
    // "1234 " 0-4, "5678 " 5-9, "9012\r" 10-14, "34\r" 15-17, "5678 " 18-22,
    // "9012" 23-26 (its end 27).
    CPicVeldsparText* a = Place(SRECT{1000, 2700, 400, 5000}, u"1234 5678 9012|34|5678 9012");
    // In columns: "1234" 0-3 (its end 4), "5678" 5-8, "90" 10-11.
    CPicVeldsparText* b = Place(SRECT{3000, 7000, 400, 3400}, u"1234|5678|90");
    ASSERT_TRUE(ReadyInRows());
    Set(b, u"flow/blockProgression", u"rl");
    view.SetPage(&d.scene);
    ASSERT_EQ(Starts(LaidOut(a)), (std::vector<int>{0, 5, 10, 15, 18, 23}));
    ASSERT_EQ(Starts(LaidOut(b)), (std::vector<int>{0, 5, 10}));
    struct Case {
        CPicVeldsparText* text;
        int anchor, caret;
        int16_t key;
        uint8_t modifiers;
        int wantAnchor, wantCaret;
    };
    const uint8_t shift = nubraui::ui::kModShift, command = nubraui::ui::kModCommand;
    const Case cases[] = {
        {a, 7, 7, kKeyHome, 0, 5, 5},       {a, 7, 7, kKeyEnd, 0, 9, 9},         {a, 5, 5, kKeyEnd, 0, 9, 9},
        {a, 12, 12, kKeyHome, 0, 10, 10},   {a, 12, 12, kKeyEnd, 0, 14, 14},     {a, 16, 16, kKeyEnd, 0, 17, 17},
        {a, 16, 16, kKeyHome, 0, 15, 15},   {a, 25, 25, kKeyEnd, 0, 27, 27},     {a, 25, 25, kKeyHome, 0, 23, 23},
        {a, 0, 0, kKeyEnd, 0, 4, 4},        {a, 27, 27, kKeyHome, 0, 23, 23},    {a, 7, 7, kKeyEnd, shift, 7, 9},
        {a, 7, 7, kKeyHome, shift, 7, 5},   {a, 6, 12, kKeyHome, 0, 10, 10},     {a, 12, 12, kKeyHome, command, 0, 0},
        {a, 12, 12, kKeyEnd, command, 27, 27},
        {b, 6, 6, kKeyHome, 0, 5, 5},       {b, 6, 6, kKeyEnd, 0, 9, 9},         {b, 11, 11, kKeyEnd, 0, 12, 12},
        {b, 3, 3, kKeyHome, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text == a ? "rows " : "columns ") + std::to_string(c.anchor) + "-" +
                     std::to_string(c.caret) + " key " + std::to_string(c.key) + " " + std::to_string(c.modifiers));
        view.ActivateText(c.text);
        VeldsparDozade::setSelection(c.text, c.anchor, c.caret, false);
        EXPECT_TRUE(view.DoOnKeyDownForText(KeyboardEvent(KeyboardEvent::kPress, 0, c.key, false, false, c.modifiers)));
        EXPECT_EQ(AnchorOf(c.text), c.wantAnchor);
        EXPECT_EQ(CaretOf(c.text), c.wantCaret);
    }
    // The caret at a wrapped line's end shows on that line, after its
    // last character.
    view.ActivateText(a);
    VeldsparDozade::setSelection(a, 7, 7, false);
    view.DoOnKeyDownForText(KeyboardEvent(KeyboardEvent::kPress, 0, kKeyEnd, false, false, 0));
    SPOINT top, bottom;
    ASSERT_TRUE(Caret(a, top, bottom));
    CPicText* text = LaidOut(a);
    EXPECT_EQ(top.y, text->matrix.ty + text->lines[1].y - text->lines[1].ascent);
    EXPECT_EQ(top.x, text->matrix.tx + text->FindXFromPos(9));
    // One step, taken back by Undo.
    d.doc.Undo();
    EXPECT_EQ(CaretOf(a), 7);
}

// Page Up and Page Down go a box's height of laid-out lines on (a box's
// width of columns), at the same place along the line, through a chain;
// past the flow's first or last line they stop on it. A run of line and
// page moves keeps the place along the line.
TEST_F(LiveStageVeldsparCaret, PageUpAndPageDownGoABoxOfLinesOn)
{
    CPicVeldsparText* a = Place(SRECT{1000, 2700, 400, 5000}, u"1234 5678 9012|34|5678 9012");
    ASSERT_TRUE(ReadyInRows());
    view.SetPage(&d.scene);
    view.ActivateText(a);
    ASSERT_EQ(Starts(LaidOut(a)), (std::vector<int>{0, 5, 10, 15, 18, 23}));
    // The box holds all six lines: a page takes the caret to the first or
    // last line.
    EXPECT_EQ(Walk(a, 2, {kKeyPageDown, kKeyPageDown, kKeyPageUp}), (std::vector<int>{25, 25, 2}));
    EXPECT_EQ(Walk(a, 7, {kKeyPageUp}), (std::vector<int>{2}));
    // Through the short line "34": the place along is kept.
    EXPECT_EQ(Walk(a, 13, {kKeyDown, kKeyPageDown, kKeyPageUp}), (std::vector<int>{17, 26, 3}));
    // Shift extends; a range without it starts from its end the move goes
    // towards.
    VeldsparDozade::setSelection(a, 7, 7, false);
    veldspar2classic::RememberAlong(nullptr, veldspar2classic::kNoAlong);
    view.DoOnKeyDownForText(KeyboardEvent(KeyboardEvent::kPress, 0, kKeyPageDown, false, false, nubraui::ui::kModShift));
    EXPECT_EQ(AnchorOf(a), 7);
    EXPECT_EQ(CaretOf(a), 25);
    VeldsparDozade::setSelection(a, 12, 7, false);
    veldspar2classic::RememberAlong(nullptr, veldspar2classic::kNoAlong);
    view.DoOnKeyDownForText(KeyboardEvent(KeyboardEvent::kPress, 0, kKeyPageUp, false, false, 0));
    EXPECT_EQ(AnchorOf(a), 2);
    EXPECT_EQ(CaretOf(a), 2);

    // A chain: two lines in the first box, "1234 " 0-4 and "5678 " 5-9;
    // three in the second, "9012 " 10-14, "34\r" 15-17 and "5678" 18-21. A
    // page is the caret's own box's lines.
    CPicVeldsparText* first = Place(SRECT{1000, 2700, 5400, 6500}, u"1234 5678 9012 34|5678");
    CPicVeldsparText* second = Place(SRECT{4000, 5700, 5400, 7000}, u"");
    ASSERT_TRUE(first->SetNextConnection(second));
    DrawPage();
    view.ActivateText(first);
    ASSERT_EQ(Starts(LaidOut(first)), (std::vector<int>{0, 5}));
    ASSERT_EQ(Starts(LaidOut(second)), (std::vector<int>{0, 5, 8}));
    EXPECT_EQ(Walk(first, 2, {kKeyPageDown}), (std::vector<int>{12}));
    EXPECT_EQ(Walk(first, 7, {kKeyPageDown}), (std::vector<int>{17}));
    EXPECT_EQ(Walk(first, 20, {kKeyPageUp}), (std::vector<int>{7}));
    EXPECT_EQ(Walk(first, 13, {kKeyPageUp}), (std::vector<int>{3}));
    EXPECT_EQ(Walk(first, 20, {kKeyPageDown}), (std::vector<int>{20}));
    // Where the first box's text runs on into the second, the caret
    // between them stands at the second's start, as between wrapped
    // lines: after Down at the line's start and after Home there. End on
    // the first box's last line goes before the space it wrapped at, as
    // does a click past that line's end.
    SPOINT top, bottom;
    for (int16_t key : {kKeyDown, kKeyHome}) {
        SCOPED_TRACE(key);
        Walk(first, key == kKeyDown ? 5 : 12, {key});
        ASSERT_EQ(CaretOf(first), 10);
        ASSERT_TRUE(Caret(first, top, bottom));
        CPicText* shownIn = LaidOut(second);
        EXPECT_EQ(top.x, shownIn->matrix.tx + shownIn->lines[0].x);
        EXPECT_EQ(top.y, shownIn->matrix.ty + shownIn->lines[0].y - shownIn->lines[0].ascent);
    }
    EXPECT_EQ(Walk(first, 7, {kKeyEnd}), (std::vector<int>{9}));
    ASSERT_TRUE(Caret(first, top, bottom));
    CPicText* firstText = LaidOut(first);
    EXPECT_EQ(top.x, firstText->matrix.tx + firstText->FindXFromPos(9));
    EXPECT_EQ(top.y, firstText->matrix.ty + firstText->lines[1].y - firstText->lines[1].ascent);
    SPOINT past{firstText->FindXFromPos(9) + 400, firstText->lines[1].y - 100}, onPage;
    MatrixTransformPoint(&firstText->matrix, &past, &onPage);
    EXPECT_EQ(veldspar2classic::IndexAtPoint(first, first, onPage), 9);
    // Up from the second box's start goes to the first box's last line.
    EXPECT_EQ(Walk(first, 10, {kKeyUp}), (std::vector<int>{5}));

    // Columns: the box's three columns are a page.
    CPicVeldsparText* c = Place(SRECT{3000, 7000, 400, 3400}, u"1234|5678|90");
    DrawPage();
    Set(c, u"flow/blockProgression", u"rl");
    view.ActivateText(c);
    ASSERT_EQ(Starts(LaidOut(c)), (std::vector<int>{0, 5, 10}));
    EXPECT_EQ(Walk(c, 1, {kKeyPageDown, kKeyPageUp}), (std::vector<int>{11, 1}));

    // A page move is one step of its own.
    view.ActivateText(a);
    Walk(a, 2, {kKeyPageDown});
    ASSERT_EQ(CaretOf(a), 25);
    d.doc.Undo();
    EXPECT_EQ(CaretOf(a), 2);
}

// A double click with the text tool selects the word under it, a space or
// a delimiter alone; a drag that follows goes on by whole words, either
// way from the word clicked; Shift extends by words.
TEST_F(LiveStageVeldsparCaret, ADoubleClickSelectsAWordAndADragAfterItGoesByWords)
{
    // "alpha" 0-4, " " 5, "beta" 6-9, "," 10, " " 11, "gamma" 12-16, "\r"
    // 17, "delta" 18-22, all on their lines of a wide box.
    CPicVeldsparText* a = Place(SRECT{1000, 9000, 400, 3000}, u"alpha beta, gamma|delta");
    ASSERT_TRUE(ReadyInRows());
    view.SetPage(&d.scene);
    view.ActivateText(a);
    CPicText* text = LaidOut(a);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(Starts(text), (std::vector<int>{0, 18}));
    // The first quarter of a character's cell on the page.
    auto at = [&](int index) {
        const int line = index < 18 ? 0 : 1;
        const CTextLine& l = text->lines[size_t(line)];
        int32_t x = l.x;
        for (int i = l.firstChar; i < index; ++i)
            x += text->glyphs[size_t(i)].dx;
        SPOINT p{x + text->glyphs[size_t(index)].dx / 4, l.y - l.ascent / 2}, out;
        MatrixTransformPoint(&text->matrix, &p, &out);
        return out;
    };
    // A selection recorded as the click before a double click records it
    // (which the double click takes back).
    auto recorded = [&](int anchor, int caret) {
        TransactionBlock block(a->OwnerPage());
        block.BeginTransaction(0x100, TransactionDescriptor(91));
        veldspar2classic::SelectRecorded(a, anchor, caret);
        block.EndTransaction();
    };
    CTextTool tool;
    struct Case {
        int index;
        int from, to;
    };
    const Case cases[] = {{2, 0, 5}, {7, 6, 10}, {10, 10, 11}, {5, 5, 6}, {20, 18, 23}, {16, 12, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        recorded(c.index, c.index);
        tool.DoubleTap(&view, at(c.index), 0, 0, 0);
        EXPECT_EQ(AnchorOf(a), c.from);
        EXPECT_EQ(CaretOf(a), c.to);
    }
    // Shift extends from the anchor by words.
    recorded(7, 7);
    recorded(7, 20);
    tool.DoubleTap(&view, at(20), 0, 1, 0);
    EXPECT_EQ(AnchorOf(a), 6);
    EXPECT_EQ(CaretOf(a), 23);

    // A drag after the double click on "beta": on into "gamma" takes it
    // whole, back into "alpha" takes it whole and keeps "beta".
    recorded(7, 7);
    tool.DoubleTap(&view, at(7), 0, 0, 0);
    ASSERT_EQ(AnchorOf(a), 6);
    ASSERT_EQ(CaretOf(a), 10);
    DragGestureTextSelect drag(&tool, &view, nullptr, nullptr, a, true, true);
    drag.DragUpdate(at(14), at(7), at(7), 0, 0, 0);
    EXPECT_EQ(AnchorOf(a), 6);
    EXPECT_EQ(CaretOf(a), 17);
    drag.DragUpdate(at(1), at(14), at(7), 0, 0, 0);
    EXPECT_EQ(AnchorOf(a), 10);
    EXPECT_EQ(CaretOf(a), 0);
    drag.DragFinished(at(13), at(7), 0, 0, 0);
    EXPECT_EQ(AnchorOf(a), 6);
    EXPECT_EQ(CaretOf(a), 17);
    // A drag without the double click goes by character.
    DragGestureTextSelect plain(&tool, &view, nullptr, nullptr, a, false, false);
    plain.DragFinished(at(14), at(7), 0, 0, 0);
    EXPECT_EQ(CaretOf(a), 14);
    EXPECT_EQ(AnchorOf(a), 7);
}

// A sharp s shown as "SS" whose capitals a box's end splits (a word broken
// inside where it is wider than the box): selected, it shows in both
// containers, the first capital at the end of the first box and the
// second at the start of the next.
TEST_F(LiveStageVeldsparCaret, ACharacterShownAsSeveralSplitByABoxsEndShowsSelectedInBoth)
{
    // A first box one line high, so narrow that the word of sharp s's
    // breaks inside it; its width tried until the break falls between
    // two capitals of one sharp s.
    const std::u16string word = u"\u00DF\u00DF\u00DF\u00DF\u00DF\u00DF\u00DF\u00DF";
    bool split = false;
    for (int k = 0; k < 10 && !split; ++k) {
        const int32_t width = 1300 + 60 * k, top = 400 + 800 * k;
        SCOPED_TRACE(width);
        CPicVeldsparText* a = Place(SRECT{1000, 1000 + width, top, top + 700}, word);
        CPicVeldsparText* b = Place(SRECT{4000, 4000 + width, top, top + 700}, u"");
        ASSERT_TRUE(a->SetNextConnection(b));
        if (!player) {
            ASSERT_TRUE(ReadyInRows());
        }
        DrawPage();
        Set(a, u"char/locale", u"de");
        Set(a, u"char/typographicCase", u"uppercase");
        Set(a, u"char/breakOpportunity", u"all");
        view.SetPage(&d.scene);
        // (Each drawing of the page lays the texts out anew.)
        DrawPage();
        CPicText* first = a->StageText();
        CPicText* next = b->StageText();
        if (!first || !next || first->nLines != 1)
            continue;
        // The capitals the first box shows.
        int capitals = 0;
        for (int i = 0; i < first->GetLength(); ++i)
            capitals += first->glyphs[size_t(i)].ch == u'S';
        if (capitals % 2 == 0 || capitals >= 16)
            continue;
        split = true;
        view.ActivateText(a);
        // The sharp s the box's end splits, alone and with its neighbours.
        const int cut = capitals / 2;
        struct Case {
            int from, to;
            int firstFrom, nextTo;
        };
        const Case cases[] = {
            {cut, cut + 1, capitals - 1, 1},
            {cut - 1, cut + 2, capitals - 3, 3},
        };
        for (const Case& c : cases) {
            if (c.from < 0)
                continue;
            SCOPED_TRACE(c.from);
            VeldsparDozade::setSelection(a, c.from, c.to, false);
            const std::vector<veldspar2classic::ShownSelection> shown = veldspar2classic::SelectionInChain(a);
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[0].container, a);
            EXPECT_EQ(shown[0].from, c.firstFrom);
            EXPECT_EQ(shown[0].to, capitals);
            EXPECT_EQ(shown[1].container, b);
            EXPECT_EQ(shown[1].from, 0);
            EXPECT_EQ(shown[1].to, c.nextTo);
        }
        // The caret after it stands after its last capital, in the next box.
        VeldsparDozade::setSelection(a, cut + 1, cut + 1, false);
        const std::vector<veldspar2classic::ShownSelection> caret = veldspar2classic::SelectionInChain(a);
        ASSERT_EQ(caret.size(), 1u);
        EXPECT_EQ(caret[0].container, b);
        EXPECT_EQ(caret[0].from, 1);
    }
    EXPECT_TRUE(split) << "no width broke the word inside a sharp s";
}

} // namespace veldspar_caret_test

namespace veldspar_caret_test {

// In a chain of two containers turned in depth, the first edited: a press
// on the second, which shows turned, puts the caret at the character shown
// under it; a press on the first, which the editor shows flat, at the one
// its flat drawing shows there; a press that enters the first is made on
// it turned, as it showed before.
TEST_F(LiveStageVeldsparCaret, APressInATurnedChainLandsOnTheCharacterEachContainerShowsThere)
{
    const SRECT top = kChainTop, bottom = kChainBottom;
    CPicVeldsparText *a = nullptr, *b = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlaceChainOfTwo(a, b));
    CPicText* first = a->StageText();
    CPicText* second = b->StageText();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(first->nLines, 1);
    ASSERT_GE(second->nLines, 1);
    // Points along each container's first line (their page places, flat),
    // with the caret each gives unturned.
    struct Press {
        CPicVeldsparText* container;
        SPOINT flat;
        int want;
    };
    std::vector<Press> presses;
    for (auto [container, text] : {std::pair{a, first}, std::pair{b, second}}) {
        const CTextLine& line = text->lines[0];
        ASSERT_FALSE(RectIsEmpty(&line.bounds));
        for (const int part : {1, 4, 7}) {
            SPOINT own{line.bounds.xmin + (line.bounds.xmax - line.bounds.xmin) * part / 8, line.y - line.ascent / 3};
            // Placed as the stage places it: the container's matrix, in by
            // the gutter.
            MATRIX m;
            container->GetMatrix(&m);
            const SPOINT flat{own.x + m.tx + 40, own.y + m.ty + 40};
            presses.push_back({container, flat, veldspar2classic::IndexAtPoint(a, container, flat)});
        }
    }
    ASSERT_GT(presses[3].want, presses[2].want) << "the second container's text follows the first's";
    for (const Press& p : presses) {
        ASSERT_GE(p.want, 0);
    }

    const struct {
        int axis;
        float degrees;
    } turns[] = {{0, 45}, {1, 35}, {1, -40}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(testing::Message() << "axis " << turn.axis << ", " << turn.degrees << " degrees");
        std::map<CPicVeldsparText*, Matrix3D> placed;
        for (auto [container, box] : {std::pair{a, top}, std::pair{b, bottom}}) {
            placed[container] = TurnAboutItsMiddle(container, box, turn.axis, turn.degrees);
            ASSERT_TRUE(container->HasMatrix3D());
        }
        DrawPage();
        // A flat page point where the stage shows it on its turned container.
        auto shown = [&](CPicVeldsparText* container, SPOINT flat) {
            float x = 0, y = 0, z = 0;
            placed[container].apply(float(flat.x), float(flat.y), 0.0f, &x, &y, &z);
            return player->World3DToScreenGlobal(x / 20.0f, y / 20.0f, z / 20.0f);
        };
        for (const Press& p : presses) {
            SCOPED_TRACE(testing::Message() << (p.container == a ? "first" : "second") << " at " << p.flat.x << ", "
                                            << p.flat.y << ", caret " << p.want);
            // Edited: the first shows flat, the second turned.
            const SPOINT press = p.container == a ? p.flat : shown(b, p.flat);
            EXPECT_EQ(veldspar2classic::IndexAtPoint(a, p.container, press), p.want);
            // Entering: both show turned.
            EXPECT_EQ(veldspar2classic::IndexAtPoint(a, p.container, shown(p.container, p.flat), false), p.want);
        }
    }
}

// The turns in depth given to the second container of a chain.
constexpr struct {
    int axis;
    float degrees;
} kSecondsTurns[] = {{0, 45}, {1, 35}, {0, -50}};

// While the first container of a chain is edited, a range selected on into
// the second, which is turned in depth, shows highlighted on the second as
// it shows turned: the edited drawing puts the second's text only inside
// its projected box, never at its flat place.
TEST_F(LiveStageVeldsparCaret, ASelectionReachingATurnedContainerOfTheChainShowsWithItsTurn)
{
    const SRECT bottom = kChainBottom;
    CPicVeldsparText *a = nullptr, *b = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlaceChainOfTwo(a, b));
    ASSERT_NE(a->StageText(), nullptr);
    ASSERT_NE(b->StageText(), nullptr);
    ASSERT_GE(b->StageText()->nLines, 1);
    const int firstLength = a->StageText()->GetLength() - 1;
    ASSERT_GT(firstLength, 4);

    // The edited pass of the first container alone, on white, at a pixel
    // per 20 twips; the second's ink is whatever lies below the first's box.
    auto edited = [&](CBitBuffer& bits) { DrawEditedPass(a, bits); };
    auto inkBelowTheFirst = [](CBitBuffer& bits, int& count) {
        SRECT ink{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
        count = 0;
        for (int32_t y = 2000 / 20; y < 300; ++y)
            for (int32_t x = 0; x < 500; ++x) {
                // The selection's highlight: blue well above red.
                const uint32_t c = reinterpret_cast<const uint32_t*>(bits.Row(y))[x];
                const int red = int((c >> 16) & 0xFF), blue = int(c & 0xFF);
                if (blue < 150 || blue - red < 100)
                    continue;
                ++count;
                ink = SRECT{std::min(ink.xmin, x), std::max(ink.xmax, x + 1), std::min(ink.ymin, y),
                            std::max(ink.ymax, y + 1)};
            }
        return ink;
    };

    for (const auto& turn : kSecondsTurns) {
        SCOPED_TRACE(testing::Message() << "axis " << turn.axis << ", " << turn.degrees << " degrees");
        TurnAboutItsMiddle(b, bottom, turn.axis, turn.degrees);
        ASSERT_TRUE(b->HasMatrix3D());
        DrawPage();
        CPicBounds projected;
        b->GetBounds(&projected);
        const SRECT shown{projected.m_rect.xmin / 20 - 1, projected.m_rect.xmax / 20 + 2,
                          projected.m_rect.ymin / 20 - 1, projected.m_rect.ymax / 20 + 2};
        // Far enough from its flat place that the two cannot be mistaken.
        ASSERT_TRUE(shown.xmin > bottom.xmin / 20 + 2 || shown.ymin > bottom.ymin / 20 + 2);

        // Within the first container, the edited drawing shows nothing of
        // the second; reaching into it, the second's first characters show
        // highlighted where it shows turned.
        for (const int reach : {0, 6}) {
            SCOPED_TRACE(testing::Message() << "selected " << reach << " into the second");
            VeldsparDozade::setSelection(a, 2, firstLength + reach, false);
            CBitBuffer bits;
            ASSERT_TRUE(bits.CreateBits(500, 300));
            edited(bits);
            int count = 0;
            const SRECT ink = inkBelowTheFirst(bits, count);
            if (reach == 0) {
                EXPECT_EQ(count, 0);
                continue;
            }
            ASSERT_GT(count, 40);
            EXPECT_GE(ink.xmin, shown.xmin);
            EXPECT_LE(ink.xmax, shown.xmax);
            EXPECT_GE(ink.ymin, shown.ymin);
            EXPECT_LE(ink.ymax, shown.ymax);
        }
    }
}


// While the first container of a chain is edited, a caret put into the
// second, which is turned in depth, stands where that container shows the
// character after it turned: on the left side of the character's
// highlight as the edited drawing shows it, and the caret after that
// character on its right side; never at the container's flat place.
TEST_F(LiveStageVeldsparCaret, ACaretInATurnedContainerOfTheChainStandsAtItsTurnedCharacter)
{
    const SRECT bottom = kChainBottom;
    CPicVeldsparText *a = nullptr, *b = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlaceChainOfTwo(a, b));
    ASSERT_NE(a->StageText(), nullptr);
    ASSERT_NE(b->StageText(), nullptr);
    const int firstLength = a->StageText()->GetLength() - 1;
    ASSERT_GT(firstLength, 4);

    auto highlight = [&]() { return HighlightBelowTheFirst(a); };
    // How far a point (twips) lies from the nearest highlighted pixel's
    // centre, in pixels.
    auto away = [](const std::vector<SPOINT>& lit, double x, double y) {
        double best = 1e9;
        for (const SPOINT& p : lit)
            best = std::min(best, std::hypot(p.x + 0.5 - x / 20, p.y + 0.5 - y / 20));
        return best;
    };

    for (const auto& turn : kSecondsTurns) {
        SCOPED_TRACE(testing::Message() << "axis " << turn.axis << ", " << turn.degrees << " degrees");
        TurnAboutItsMiddle(b, bottom, turn.axis, turn.degrees);
        ASSERT_TRUE(b->HasMatrix3D());
        DrawPage();
        for (const int into : {2, 5}) {
            SCOPED_TRACE(testing::Message() << "character " << into << " of the second");
            const int at = firstLength + into;
            VeldsparDozade::setSelection(a, at, at + 1, false);
            const std::vector<SPOINT> lit = highlight();
            ASSERT_GT(lit.size(), 10u);
            for (const int caret : {at, at + 1}) {
                SCOPED_TRACE(testing::Message() << "caret at " << caret);
                VeldsparDozade::setSelection(a, caret, caret, false);
                SPOINT from, to;
                ASSERT_TRUE(veldspar2classic::CaretInChain(a, from, to));
                // Its middle at the character's side, each end at most a
                // pixel or two past the highlight.
                EXPECT_LE(away(lit, (from.x + to.x) / 2.0, (from.y + to.y) / 2.0), 2.0);
                EXPECT_LE(away(lit, from.x, from.y), 2.5);
                EXPECT_LE(away(lit, to.x, to.y), 2.5);
                EXPECT_GT(std::hypot(double(to.x - from.x), double(to.y - from.y)) / 20, 8.0);
                // The flat place is far enough off that it cannot pass: an
                // end of it lies well away from the highlight.
                SPOINT flatFrom, flatTo;
                ASSERT_TRUE(Caret(a, flatFrom, flatTo));
                EXPECT_GT(std::max(away(lit, flatFrom.x, flatFrom.y), away(lit, flatTo.x, flatTo.y)), 4.0);
            }
        }
    }
}

// The same inside a symbol edited in place, moved and scaled: the stage
// projects the turned container in the root's space, so the caret's ends
// go through the symbol's placement as the edited drawing does. Taken in
// the symbol's own space they stand off the highlight.
TEST_F(LiveStageVeldsparCaret, ACaretInATurnedContainerInsideASymbolEditedInPlaceStandsAtItsTurnedCharacter)
{
    const SRECT bottom = kChainBottom;
    CPicVeldsparText *a = nullptr, *b = nullptr;
    ASSERT_NO_FATAL_FAILURE(PlaceChainOfTwo(a, b));
    ASSERT_NE(b->StageText(), nullptr);
    const int firstLength = a->StageText()->GetLength() - 1;
    ASSERT_GT(firstLength, 4);

    const struct {
        const char* name;
        MATRIX placed;
    } kPlacements[] = {
        {"moved", MATRIX{fixed1, 0, 0, fixed1, 900, 700}},
        {"scaled and moved", MATRIX{fixed1 / 2, 0, 0, fixed1 / 2, 2500, 1600}},
    };
    for (const auto& placement : kPlacements) {
        SCOPED_TRACE(placement.name);
        const MATRIX& placed = placement.placed;
        auto highlight = [&]() { return HighlightBelowTheFirst(a, &placed); };
        // How far a point of the symbol's space (twips) shows from the
        // nearest highlighted pixel's centre, in pixels.
        auto away = [&](const std::vector<SPOINT>& lit, SPOINT own) {
            SPOINT p;
            MatrixTransformPoint(&placed, &own, &p);
            double best = 1e9;
            for (const SPOINT& q : lit)
                best = std::min(best, std::hypot(q.x + 0.5 - p.x / 20.0, q.y + 0.5 - p.y / 20.0));
            return best;
        };
        double offInOwnSpace = 0;
        for (const auto& turn : kSecondsTurns) {
            SCOPED_TRACE(testing::Message() << "axis " << turn.axis << ", " << turn.degrees << " degrees");
            TurnAboutItsMiddle(b, bottom, turn.axis, turn.degrees);
            DrawPage();
            const int at = firstLength + 3;
            VeldsparDozade::setSelection(a, at, at + 1, false);
            const std::vector<SPOINT> lit = highlight();
            ASSERT_GT(lit.size(), 10u);
            for (const int caret : {at, at + 1}) {
                SCOPED_TRACE(testing::Message() << "caret at " << caret);
                VeldsparDozade::setSelection(a, caret, caret, false);
                SPOINT from, to;
                ASSERT_TRUE(veldspar2classic::CaretInChain(a, from, to, &placed));
                EXPECT_LE(away(lit, SPOINT{(from.x + to.x) / 2, (from.y + to.y) / 2}), 2.0);
                EXPECT_LE(away(lit, from), 2.5);
                EXPECT_LE(away(lit, to), 2.5);
                SPOINT ownFrom, ownTo;
                ASSERT_TRUE(veldspar2classic::CaretInChain(a, ownFrom, ownTo));
                offInOwnSpace = std::max({offInOwnSpace, away(lit, ownFrom), away(lit, ownTo)});
            }
        }
        // Off by how far the symbol's placement moves the projection: at
        // least one turn puts an end well away.
        EXPECT_GT(offInOwnSpace, 3.5);
    }
}

} // namespace veldspar_caret_test
