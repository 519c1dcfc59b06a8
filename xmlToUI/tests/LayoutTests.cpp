// The layout with known text widths (10 pixels a character): class sizes
// and measured texts, boxes, spacers, grids, flex shares, group frames and
// the dialog's outer size. Positions include the dialog margins of 15.
#include "xmlToUI/tests/XmlDialogTestSupport.h"

namespace {

using xmltest::DialogTest;

class LayoutTest : public DialogTest {
protected:
    // The width and height of the only control of a description's dialog.
    std::pair<float, float> SizeOf(const std::u16string& control)
    {
        Build(u"<dialog>" + control + u"</dialog>");
        const LayoutItem* item = Item(CString(u"c"));
        EXPECT_TRUE(item);
        return item ? std::make_pair(item->width, item->height) : std::make_pair(-1.0f, -1.0f);
    }
};

struct SizeCase {
    const char16_t* control;
    float width;
    float height;
};

TEST_F(LayoutTest, ControlsTakeTheirClassSizesAndMeasuredTexts)
{
    const SizeCase cases[] = {
        // 40 + 50 (the text) + 1 + 30 (the box beside it).
        {u"<checkbox id=\"c\" label=\"abcde\"/>", 121, 20},
        // A given width is where the text starts: 100 + 40 + 1.
        {u"<button id=\"c\" width=\"100\" label=\"abcd\"/>", 141, 20},
        {u"<textbox id=\"c\" multiline=\"true\" rows=\"3\"/>", 200, 72},
        {u"<textbox id=\"c\" multiline=\"true\" rows=\"6\"/>", 200, 108},
        {u"<textbox id=\"c\"/>", 200, 18},
        // The widest entry (70) + 20 + 1; one row of 16.
        {u"<listbox id=\"c\"><listitem label=\"abc\"/><listitem label=\"abcdefg\"/></listbox>", 91, 16},
        {u"<listbox id=\"c\" rows=\"4\"/>", 20, 64},
        // A menu adds its arrow: 30 + 20 + 1 + 30.
        {u"<menulist id=\"c\"><menuitem label=\"abc\"/></menulist>", 81, 21},
        // A label with a width wraps: three lines are 16 + 2 x 14 high.
        {u"<label id=\"c\" width=\"100\" value=\"aaaaaaaaaaaaaaaaaaaaaaaaa\"/>", 100, 44},
        {u"<choosefile id=\"c\" width=\"100\"/>", 300, 20},
        {u"<kesto id=\"c\" width=\"40\" height=\"30\"/>", 40, 30},
        // Heights are held to 10,000 pixels as widths are: 1,000 rows of a
        // list or a text box would be 16,000 and 18,000.
        {u"<listbox id=\"c\" rows=\"1000\"/>", 20, 10000},
        {u"<textbox id=\"c\" multiline=\"true\" rows=\"1000\"/>", 200, 10000},
        {u"<kesto id=\"c\" width=\"40\" height=\"99999\"/>", 40, 10000},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::string(CString(c.control).ToUtf8()));
        const auto [width, height] = SizeOf(c.control);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST_F(LayoutTest, BoxesStackWithSpacingAndRowsAlignTheirBottoms)
{
    Build(u"<dialog><vbox><button id=\"a\" label=\"\"/><kesto id=\"b\" width=\"10\" height=\"30\"/>"
          u"<button id=\"c\" label=\"\"/></vbox>"
          u"<hbox><label id=\"l\" value=\"Name:\"/><textbox id=\"t\"/></hbox></dialog>");
    LayoutNode* column = dialog->GetRoot()->GetChild(0);
    EXPECT_EQ(column->GetHeight(), 90);  // 20 + 30 + 20 and twice the spacing
    EXPECT_EQ(Item(CString(u"a"))->y, 15);
    EXPECT_EQ(Item(CString(u"b"))->y, 45);
    EXPECT_EQ(Item(CString(u"c"))->y, 85);
    // A label 16 high beside a text box 18 high: both bottoms meet.
    const LayoutItem* label = Item(CString(u"l"));
    const LayoutItem* text = Item(CString(u"t"));
    EXPECT_EQ(label->y - text->y, 2);
    EXPECT_EQ(label->y + label->height, text->y + text->height);
    EXPECT_EQ(text->x, label->x + label->width + 10);
    // The outer size is the root's and the margins.
    EXPECT_EQ(dialog->GetInfo().width, static_cast<int64_t>(dialog->GetRoot()->GetWidth()) + 30);
    EXPECT_EQ(dialog->GetInfo().height, static_cast<int64_t>(dialog->GetRoot()->GetHeight()) + 30);
}

TEST_F(LayoutTest, SpacersShareTheSpareWidthOfARow)
{
    // A row 200 wide (30 + 50 + 80 and four spacings) in a box 300 wide.
    Build(u"<dialog><kesto id=\"wide\" width=\"300\" height=\"10\"/>"
          u"<hbox><kesto id=\"a\" width=\"30\" height=\"10\"/><spacer/><kesto id=\"b\" width=\"50\" height=\"10\"/>"
          u"<spacer/><kesto id=\"c\" width=\"80\" height=\"10\"/></hbox></dialog>");
    EXPECT_EQ(dialog->GetRoot()->GetChild(1)->GetWidth(), 200);
    EXPECT_EQ(Item(CString(u"a"))->x, 15);
    EXPECT_EQ(Item(CString(u"b"))->x, 15 + 50 + 50);
    EXPECT_EQ(Item(CString(u"c"))->x, 15 + 120 + 100);
}

TEST_F(LayoutTest, StandardButtonsStandAtTheRightOfTheDialog)
{
    Build(u"<dialog buttons=\"accept,cancel\"><kesto id=\"wide\" width=\"400\" height=\"10\"/></dialog>");
    const LayoutItem* ok = ItemOfControlId(1);
    const LayoutItem* cancel = ItemOfControlId(2);
    ASSERT_TRUE(ok && cancel);
    // 91 + the text + 1.
    EXPECT_EQ(ok->width, 91 + 20 + 1);
    EXPECT_EQ(cancel->width, 91 + 60 + 1);
    EXPECT_EQ(ok->x + ok->width, 15 + 400);
    EXPECT_EQ(cancel->x + cancel->width + 10, ok->x);
    EXPECT_EQ(ok->y, 15 + 10 + 10);
}

TEST_F(LayoutTest, GridColumnsTakeTheirWidestCellAndAlignCells)
{
    Build(u"<dialog><grid><columns><column/><column/></columns><rows>"
          u"<row><kesto id=\"a\" width=\"40\" height=\"20\"/><kesto id=\"b\" width=\"10\" height=\"20\"/></row>"
          u"<row><kesto id=\"c\" width=\"60\" height=\"30\"/><label id=\"r\" width=\"40\" align=\"right\" value=\"ab\"/>"
          u"</row></rows></grid></dialog>");
    LayoutNode* grid = dialog->GetRoot()->GetChild(0);
    EXPECT_EQ(grid->GetHeight(), 70);  // 20 + 10 + 30 + 10
    EXPECT_EQ(grid->GetWidth(), 100);  // 60 + 40
    EXPECT_EQ(Item(CString(u"a"))->x, 15);
    EXPECT_EQ(Item(CString(u"b"))->x, 15 + 60);
    EXPECT_EQ(Item(CString(u"r"))->x, 15 + 60);
    EXPECT_EQ(Item(CString(u"c"))->y, 15 + 30);

    Build(u"<dialog><grid><columns><column/></columns><rows>"
          u"<row><label id=\"r\" width=\"40\" align=\"right\" value=\"ab\"/></row>"
          u"<row><kesto id=\"w\" width=\"60\" height=\"20\"/></row></rows></grid></dialog>");
    EXPECT_EQ(Item(CString(u"r"))->x, 15 + 20);
}

TEST_F(LayoutTest, FlexWeightsBecomeSharesAndSpreadTheSpareWidth)
{
    Build(u"<dialog><grid><columns><column/></columns><rows>"
          u"<row><hbox><kesto id=\"one\" width=\"10\" height=\"10\" flex=\"1\"/>"
          u"<kesto id=\"many\" width=\"10\" height=\"10\" flex=\"200\"/></hbox></row>"
          u"<row><kesto id=\"wide\" width=\"200\" height=\"10\"/></row></rows></grid></dialog>");
    EXPECT_EQ(Item(CString(u"one"))->flex, 0);
    EXPECT_EQ(Item(CString(u"many"))->flex, 99);
    // The only flexible cell takes the spare width: 200 - (10 + 10 + 10).
    EXPECT_EQ(Item(CString(u"many"))->width, 10 + 170);

    // Weights that cancel out leave the cell as it is.
    Build(u"<dialog><grid><columns><column/></columns><rows>"
          u"<row><hbox><kesto id=\"p\" width=\"10\" height=\"10\" flex=\"2\"/>"
          u"<kesto id=\"n\" width=\"10\" height=\"10\" flex=\"-2\"/></hbox></row>"
          u"<row><kesto id=\"wide\" width=\"200\" height=\"10\"/></row></rows></grid></dialog>");
    EXPECT_EQ(Item(CString(u"p"))->flex, 2);
    EXPECT_EQ(Item(CString(u"n"))->flex, -2);
}

TEST_F(LayoutTest, GroupFramesTakeIdsNoControlHas)
{
    for (int i = 0; i < 3; ++i) {
        Build(u"<dialog buttons=\"accept,cancel,help\"><vbox groupbox=\"true\"><kesto id=\"k\" width=\"40\" height=\"20\"/>"
              u"</vbox></dialog>");
        const LayoutItem* frame = nullptr;
        for (const LayoutItem& item : dialog->GetLayoutItems())
            if (item.itemClass == GROUPBOXFRAME)
                frame = &item;
        ASSERT_TRUE(frame);
        for (const LayoutItem& item : dialog->GetLayoutItems()) {
            if (&item != frame) {
                EXPECT_NE(item.controlId, frame->controlId);
            }
        }
        // The frame holds the box; the control sits inside its insets.
        EXPECT_EQ(frame->x, 15);
        EXPECT_EQ(frame->width, 40 + 28);
        EXPECT_EQ(frame->height, 20 + 32);
        EXPECT_EQ(Item(CString(u"k"))->x, 15 + 8);
        EXPECT_EQ(Item(CString(u"k"))->y, 15 + 22);
        EXPECT_EQ(ItemOfControlId(1)->width, 91 + 20 + 1);
    }
}

TEST_F(LayoutTest, AStatusBarPanelSpansTheDialogsTop)
{
    Build(u"<dialog><statusbarpanel id=\"s\" value=\"ready\"/><kesto id=\"k\" width=\"300\" height=\"20\"/></dialog>");
    ASSERT_FALSE(dialog->GetDialogItems().empty());
    const double* rect = dialog->GetDialogItems().front()->GetRect();
    EXPECT_EQ(rect[0], 0);
    EXPECT_EQ(rect[1], 0);
    EXPECT_EQ(rect[2], static_cast<double>(dialog->GetInfo().width));
}

}  // namespace
