// The text tool driven through the stage node: clicks and drags that make
// texts, ending the editing, double clicks on words and on the width
// handle, the resize drag, and each result after Undo, Redo and a save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/TextTool.h"
#include "DrawingTools/ToolManager.h"
#include "FontManagement/FontManagerBase.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparText.h"
#include "kestopro/workspace/tests/ToolScriptStage.h"

namespace {

using tooltest::ToolScriptStage;

// Edit types as UndoTypes() reports them, one for each step in the undo history. The tests compare
// them to prove that a gesture left the right kind of step, and only that one.
constexpr int kTxtSelectNone = 11;
constexpr int kTxtProperty = 86;
constexpr int kTxtSelect = 91;
constexpr int kTxtText = 151;
constexpr int kTxtResize = 164;

// Fixture with one stage on which the text tool is already chosen. Tests that loop over cases
// build their own `stage` inside the loop, so that each case starts with an empty keyframe and an
// empty history.
class TextToolScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tool comes from the singleton tool manager, so its choice between static and field
        // text outlives a stage. It is cleared before and after each test, or a field setting
        // would leak into the next one.
        Tool()->SetFieldText(false);
        s.Run("tool text");
    }
    void TearDown() override { Tool()->SetFieldText(false); }

    static CTextTool* Tool() { return CKestoToolManager::GetInstance()->Text(); }

    // The texts of the keyframe, back to front.
    std::vector<CPicText*> Texts() const
    {
        // A missing keyframe gives an empty list, so callers can test the size without checking
        // for a frame first.
        std::vector<CPicText*> texts;
        for (CPicObj* o = s.Frame() ? s.Frame()->GetFirstChild() : nullptr; o; o = o->GetNext())
            if (o->IsPicText())
                texts.push_back(static_cast<CPicText*>(o));
        return texts;
    }
    // Null stands for no text as well as for several, so a non-null result also proves that
    // nothing else was made on the keyframe.
    CPicText* Only() const
    {
        const std::vector<CPicText*> texts = Texts();
        return texts.size() == 1 ? texts[0] : nullptr;
    }
    // frameRect is in the text's own coordinates. The matrix takes it to those of the keyframe,
    // where it can be compared with script points: a click at 100 pixels across is 2000 twips.
    static SRECT Box(CPicText* t)
    {
        SRECT r = t->frameRect, out;
        MatrixTransformRect(&t->matrix, &r, &out);
        return out;
    }
    // Script points without the suffix are in pixels and those with "tw" are in twips, so points
    // measured on a text can be used in a script without rounding to a pixel.
    static std::string Tw(SPOINT p) { return std::to_string(p.x) + "," + std::to_string(p.y) + "tw"; }
    // Makes a static text holding `words` and ends its editing.
    CPicText* MakeText(const char16_t* words)
    {
        s.Run("click 100,100");
        CPicText* text = Only();
        if (!text)
            return nullptr;
        // The words are set directly and not typed, so the history holds no typing step. The
        // layout is then redone so that the box and the point lookups match the new words.
        text->SetText(CString(words));
        text->Compose(false);
        return text;
    }

    ToolScriptStage s;
};

TEST_F(TextToolScript, AClickMakesAnEditedTextAtThePointAsOneTextStep)
{
    // A clicked static text grows with its content, so its width depends on the font and is left
    // unchecked. A clicked field gets a fixed width of 2000 twips, which is 100 pixels.
    struct Case {
        bool field;
        bool autoWidth;
        int32_t width;   // 0: not checked
    };
    for (const Case& c : {Case{false, true, 0}, Case{true, false, 2000}}) {
        SCOPED_TRACE(c.field ? "field" : "static");
        ToolScriptStage stage;
        // The choice must be made before the click, because the new text takes its type from the
        // tool at that moment.
        Tool()->SetFieldText(c.field);
        stage.Run("tool text; click 100,50");
        CPicFrame* frame = stage.Frame();
        ASSERT_NE(frame->GetFirstChild(), nullptr);
        ASSERT_TRUE(frame->GetFirstChild()->IsPicText());
        auto* text = static_cast<CPicText*>(frame->GetFirstChild());
        EXPECT_EQ(stage.View()->ActiveText(), text);
        EXPECT_EQ(text->autoExpand, c.autoWidth);
        EXPECT_EQ(text->IsEditable(), c.field);
        EXPECT_EQ(text->GetTextType(), c.field ? CPicText::textInput : CPicText::textStatic);
        if (c.width) {
            EXPECT_EQ(text->frameRect.xmax - text->frameRect.xmin, c.width);
        }
        // The box starts at the click.
        SRECT box = Box(text);
        // 100 pixels at 20 twips each is 2000; the margin of 40 twips is two pixels.
        EXPECT_NEAR(box.xmin, 2000, 40);
        EXPECT_EQ(stage.UndoTypes(), std::vector<int>{kTxtText}) << stage.History();
        // From here on the child is looked up afresh after each step and `text` is no longer used,
        // so the test does not depend on Redo bringing back the same object.
        stage.Doc()->Undo();
        EXPECT_EQ(stage.Frame()->GetFirstChild(), nullptr);
        stage.Doc()->Redo();
        ASSERT_NE(stage.Frame()->GetFirstChild(), nullptr);
        EXPECT_TRUE(stage.Frame()->GetFirstChild()->IsPicText());
        // The editing is ended by a direct call and not by a click. The text is still empty, and a
        // click that ends the edit of an empty text takes the text away, which would leave nothing
        // to find in the save.
        stage.View()->ActivateText(nullptr);
        // Both save forms must read back to the same description that was saved. Within it a field
        // shows as "type 2" and a static text as "type 0".
        for (bool package : {false, true}) {
            const ToolScriptStage::Reopened r = stage.SaveAndReopen(package);
            EXPECT_EQ(r.read, r.saved);
            EXPECT_NE(r.saved.find(c.field ? "type 2" : "type 0"), std::string::npos) << r.saved;
        }
    }
    Tool()->SetFieldText(false);
}

TEST_F(TextToolScript, ANewTextTakesTheDocumentsLineSpacing)
{
    for (bool legacy : {true, false}) {
        SCOPED_TRACE(legacy);
        ToolScriptStage stage;
        stage.Doc()->SetLegacyLineSpacing(legacy);
        stage.Run("tool text; click 100,50");
        auto* text = dynamic_cast<CPicText*>(stage.View()->ActiveText());
        ASSERT_NE(text, nullptr);
        // The style at position 0 is read although the text has no characters yet: the spacing has
        // to be there from the start, before anything is typed.
        EXPECT_EQ(text->StyleOf(0).legacyLineSpacing != 0, legacy);
    }
}

TEST_F(TextToolScript, AClickWhileEditingOnlyEndsTheEditing)
{
    s.Run("click 100,50");
    ASSERT_NE(s.View()->ActiveText(), nullptr);
    // Something was typed: the text stays when the edit ends.
    ASSERT_TRUE(s.View()->OnChar(nubraui::ui::KeyboardEvent(nubraui::ui::KeyboardEvent::kChar, u'a', 0, true)));
    // This point is away from the first text. With an edit open the click must not make a second
    // text there, which is why the count stays at one.
    s.Run("click 300,300");
    EXPECT_EQ(s.View()->ActiveText(), nullptr);
    EXPECT_EQ(Texts().size(), 1u);
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{kTxtText, 163, kTxtSelectNone})) << s.History();
    // The next click makes the next text; left empty, it goes with the
    // click that ends its edit, in that click's one step.
    s.Run("click 300,300");
    EXPECT_EQ(Texts().size(), 2u);
    s.Run("click 500,400");
    EXPECT_EQ(Texts().size(), 1u);
    // 163 appears once although two texts were made, since only the first got a character. The
    // third click adds kTxtText and the fourth adds just kTxtSelectNone, so the removal of the
    // empty text shows no step of its own.
    EXPECT_EQ(s.UndoTypes(), (std::vector<int>{kTxtText, 163, kTxtSelectNone, kTxtText, kTxtSelectNone}))
        << s.History();
}

TEST_F(TextToolScript, ADraggedBoxIsFixedWidthUnlessNarrowerThanTwiceTheFontSize)
{
    // The limit is worked out from the tool's current font size, so the test holds for any
    // default. With a size of 240 it is 480, and the narrow case drags a box of 440.
    const int32_t twiceSize = 2 * Tool()->GetTextStyle().size;
    ASSERT_GT(twiceSize, 40);
    struct Case {
        int32_t width;
        bool autoWidth;
    };
    for (const Case& c : {Case{twiceSize - 40, true}, Case{4000, false}}) {
        SCOPED_TRACE(c.width);
        ToolScriptStage stage;
        // The button is still down at the end of this script, so the preview can be examined
        // before the release makes the text.
        stage.Run("tool text; down 1000,1000tw; move 1200,1100tw; move " + std::to_string(1000 + c.width) +
                  ",1400tw");
        ASSERT_NE(Tool()->GetPreviewText(), nullptr);
        // Nothing is in the document while the box is dragged out.
        EXPECT_EQ(stage.Frame()->GetFirstChild(), nullptr);
        stage.Run("up " + std::to_string(1000 + c.width) + ",1400tw");
        CPicObj* made = stage.Frame()->GetFirstChild();
        ASSERT_NE(made, nullptr);
        auto* text = static_cast<CPicText*>(made);
        EXPECT_EQ(text->autoExpand, c.autoWidth);
        // The width is compared only for the fixed box. With automatic width it follows the
        // content and not the drag.
        if (!c.autoWidth) {
            EXPECT_EQ(text->frameRect.xmax - text->frameRect.xmin, c.width);
        }
        EXPECT_EQ(stage.View()->ActiveText(), text);
        EXPECT_EQ(stage.UndoTypes(), std::vector<int>{kTxtText}) << stage.History();
        stage.Doc()->Undo();
        EXPECT_EQ(stage.Frame()->GetFirstChild(), nullptr);
    }
}

TEST_F(TextToolScript, AShiftDragOfAFieldTextGivesWholeLinesAtLeastOne)
{
    Tool()->SetFieldText(true);
    std::vector<int32_t> heights;
    // The drags are 10, 500 and 1500 twips high. The first is far less than a line and must still
    // give one whole line.
    for (const char* end : {"3000,1010tw", "3000,1500tw", "3000,2500tw"}) {
        SCOPED_TRACE(end);
        ToolScriptStage stage;
        stage.Run(std::string("tool text; down 1000,1000tw shift; move 1500,1005tw shift; move ") + end +
                  " shift; up " + end + " shift");
        CPicObj* made = stage.Frame()->GetFirstChild();
        ASSERT_NE(made, nullptr);
        auto* text = static_cast<CPicText*>(made);
        // The line table is filled by the layout, so it has to be composed before lines[0] is
        // read.
        text->Compose(false);
        ASSERT_GT(text->nLines, 0);
        const CTextLine& line = text->lines[0];
        const int32_t lineHeight = line.ascent + line.descent + line.leading;
        const int32_t height = text->frameRect.ymax - text->frameRect.ymin;
        // The gap between the top of the box and the top of the first line, which is not part of
        // the line count. With a top of 0, a baseline at 240 and an ascent of 200 the gap is 40; a
        // height of 540 with lines of 250 then holds exactly two.
        const int32_t offset = line.y - line.ascent - text->frameRect.ymin;
        ASSERT_GT(lineHeight, 0);
        EXPECT_EQ((height - offset) % lineHeight, 0) << height;
        EXPECT_GE(height - offset, lineHeight);
        heights.push_back(height);
    }
    // A height stuck at one line would pass the remainder check above, so the longer drags must
    // also give strictly taller boxes.
    EXPECT_LT(heights[0], heights[1]);
    EXPECT_LT(heights[1], heights[2]);
    Tool()->SetFieldText(false);
}

TEST_F(TextToolScript, DoubleClicksSelectWordsAndShiftExtendsByWords)
{
    CPicText* text = MakeText(u"alpha beta gamma");
    ASSERT_NE(text, nullptr);
    // The double clicks below act on a text that is being edited, so the new text must still be
    // the active one here.
    ASSERT_EQ(s.View()->ActiveText(), text);
    // Points inside the second and the third word.
    text->Compose(false);
    const SRECT box = Box(text);
    const int32_t y = (box.ymin + box.ymax) / 2;
    // Finds a point for a character position by trying the middle of the box every 10 twips until
    // PointToPos gives that position. This relies on the words standing on one line. If no point
    // matches, the left edge is returned and the selection checks fail.
    auto pointAt = [&](int pos) {
        for (int32_t x = box.xmin; x < box.xmax; x += 10) {
            SPOINT p{x, y};
            if (text->PointToPos(&p, nullptr) == pos)
                return p;
        }
        return SPOINT{box.xmin, y};
    };
    // In "alpha beta gamma" the words span 0 to 5, 6 to 10 and 11 to 16, so position 8 lies inside
    // the second word and 13 inside the third.
    const SPOINT inBeta = pointAt(8);
    const SPOINT inGamma = pointAt(13);
    s.Run("dbl " + Tw(inBeta));
    EXPECT_EQ(text->selStart, 6);
    EXPECT_EQ(text->selEnd, 10);
    EXPECT_EQ(s.UndoTypes().back(), kTxtSelect) << s.History();
    s.Run("dbl " + Tw(inGamma) + " shift");
    // The start stays at the first word chosen and only the end moves, from 10 to 16, the end of
    // the third word.
    EXPECT_EQ(text->selStart, 6);
    EXPECT_EQ(text->selEnd, 16);
    // A drag continuing a double click selects whole words from the word.
    s.Run("click 20,20tw");
    // The click near the stage's corner ended the edit. The text is made active again so that the
    // word drag does not build on the selection left by the double clicks above.
    s.View()->ActivateText(text);
    // The pointer stops at position 13, in the middle of the third word, yet the selection must
    // run to 16 because the drag began with a double click.
    s.Run("dbldown " + Tw(inBeta) + "; move " + Tw(SPOINT{inBeta.x + 30, inBeta.y}) + "; move " + Tw(inGamma) +
          "; up " + Tw(inGamma));
    EXPECT_EQ(text->selStart, 6);
    EXPECT_EQ(text->selEnd, 16);
}

TEST_F(TextToolScript, APressPlacesTheCaretShiftExtendsItAndADragSelectsCharacters)
{
    CPicText* text = MakeText(u"alpha beta gamma");
    ASSERT_NE(text, nullptr);
    text->Compose(false);
    const SRECT box = Box(text);
    const int32_t y = (box.ymin + box.ymax) / 2;
    auto pointAt = [&](int pos) {
        for (int32_t x = box.xmin; x < box.xmax; x += 10) {
            SPOINT p{x, y};
            if (text->PointToPos(&p, nullptr) == pos)
                return p;
        }
        return SPOINT{box.xmin, y};
    };
    s.Run("click " + Tw(pointAt(8)));
    EXPECT_EQ(s.View()->ActiveText(), text);
    // An equal start and end is a caret. It is also the fixed end for the click with Shift that
    // follows, which moves only selEnd.
    EXPECT_EQ(text->selStart, 8);
    EXPECT_EQ(text->selEnd, 8);
    s.Run("click " + Tw(pointAt(13)) + " shift");
    EXPECT_EQ(text->selStart, 8);
    EXPECT_EQ(text->selEnd, 13);
    EXPECT_EQ(Texts().size(), 1u);
    // A drag selects from the press to the pointer, as one Select Text step.
    const size_t steps = s.UndoTypes().size();
    s.Run("down " + Tw(pointAt(2)) + "; move " + Tw(pointAt(5)) + "; move " + Tw(pointAt(9)) + "; up " +
          Tw(pointAt(9)));
    EXPECT_EQ(text->selStart, 2);
    EXPECT_EQ(text->selEnd, 9);
    const std::vector<int> types = s.UndoTypes();
    ASSERT_EQ(types.size(), steps + 1) << s.History();
    EXPECT_EQ(types.back(), kTxtSelect);
}

TEST_F(TextToolScript, DoubleClickOnTheWidthHandleTurnsAutomaticWidthOnOrTogglesScrolling)
{
    struct Case {
        bool field;
        bool shift;
        int type;        // the step's edit type, 0 for none
        bool autoWidth;
        bool scrolling;
    };
    // In order: a plain double click turns automatic width on for a static text and for a field;
    // with Shift a field switches scrolling and keeps its width; with Shift a static text changes
    // neither.
    const Case cases[] = {
        {false, false, kTxtProperty, true, false},
        {true, false, kTxtProperty, true, false},
        {true, true, kTxtProperty, false, true},
        {false, true, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + std::to_string(c.shift));
        ToolScriptStage stage;
        Tool()->SetFieldText(c.field);
        // A box dragged 4000 twips wide has a fixed width, so that a change to automatic width can
        // be seen. The assertion below confirms this starting state.
        stage.Run("tool text; down 1000,1000tw; move 2000,1100tw; move 5000,1400tw; up 5000,1400tw");
        auto* text = static_cast<CPicText*>(stage.Frame()->GetFirstChild());
        ASSERT_NE(text, nullptr);
        ASSERT_FALSE(text->autoExpand);
        SPOINT handle;
        text->GetHandlePoint(&handle);
        const size_t before = stage.UndoTypes().size();
        stage.Run("dbl " + Tw(handle) + (c.shift ? " shift" : ""));
        EXPECT_EQ(text->autoExpand, c.autoWidth);
        EXPECT_EQ(text->ScrollingMode(), c.scrolling);
        const std::vector<int> steps = stage.UndoTypes();
        if (c.type) {
            ASSERT_FALSE(steps.empty());
            EXPECT_EQ(steps.back(), c.type) << stage.History();
            stage.Doc()->Undo();
            // Both flags are off again whichever of them the step had changed, since the dragged
            // text started with both off.
            EXPECT_FALSE(text->autoExpand);
            EXPECT_FALSE(text->ScrollingMode());
        } else {
            // The press itself may still leave a step, so one more is allowed even where the
            // double click has no effect on the text.
            EXPECT_LE(steps.size(), before + 1) << stage.History();
        }
    }
    Tool()->SetFieldText(false);
}

TEST_F(TextToolScript, AResizeDragIsOneResizeStepAndAnEarlyCancelChangesNothing)
{
    s.Run("down 1000,1000tw; move 2000,1100tw; move 5000,1400tw; up 5000,1400tw");
    auto* text = Only();
    ASSERT_NE(text, nullptr);
    // Back to automatic width, then the handle drag makes it fixed again.
    SPOINT handle;
    text->GetHandlePoint(&handle);
    const SRECT fixed = text->frameRect;
    // The drag is cancelled before the pointer moves. The box must be as before, and the last step
    // must still be the one that made the text.
    s.Run("down " + Tw(handle) + "; cancel");
    EXPECT_EQ(text->frameRect.xmax, fixed.xmax);
    EXPECT_EQ(s.UndoTypes().back(), kTxtText) << s.History();

    // Set on the text directly, so that the resize drag starts from automatic width. The layout
    // can change the box, so both the starting box and the handle point are read again after it.
    text->SetHorizFlex(true);
    text->Compose(false);
    const SRECT start = text->frameRect;
    text->GetHandlePoint(&handle);
    const SPOINT end{handle.x + 1000, handle.y};
    s.Run("down " + Tw(handle) + "; move " + Tw(SPOINT{handle.x + 300, handle.y}) + "; move " + Tw(end) + "; up " +
          Tw(end));
    EXPECT_FALSE(text->autoExpand);
    std::vector<int> steps = s.UndoTypes();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), kTxtResize) << s.History();
    // The whole history is counted, since a step for each move would also end with a resize and
    // pass the check of the last step.
    int resizes = 0;
    for (int t : steps)
        resizes += t == kTxtResize;
    EXPECT_EQ(resizes, 1) << s.History();
    const SRECT resized = text->frameRect;
    // Only the final pointer position counts: the box grows by 1000 twips, not by 1300 for the two
    // moves added together.
    EXPECT_NEAR(resized.xmax - resized.xmin, (start.xmax - start.xmin) + 1000, 40);
    s.Doc()->Undo();
    EXPECT_EQ(text->frameRect.xmax, start.xmax);
    // Undo brings the automatic width back with the old box.
    EXPECT_TRUE(text->autoExpand);
    s.Doc()->Redo();
    EXPECT_EQ(text->frameRect.xmax, resized.xmax);
    EXPECT_FALSE(text->autoExpand);
    s.View()->ActivateText(nullptr);
    const ToolScriptStage::Reopened r = s.SaveAndReopen(false);
    EXPECT_EQ(r.read, r.saved);
}

TEST_F(TextToolScript, TheCursorSaysWhetherATextCanBeMade)
{
    s.Run("move 100,100");
    EXPECT_EQ(s.Cursor(), texttool::kCursorTextBox);
    s.Frame()->Layer()->SetLocked(true, false);
    // The pointer has to move again after the layer is locked, because the test reads the cursor
    // that the latest move chose.
    s.Run("move 120,100");
    EXPECT_EQ(s.Cursor(), texttool::kCursorTextBoxNo);
    s.Frame()->Layer()->SetLocked(false, false);
}

} // namespace

namespace {

// Rich text containers on the keyframe, linked into chains directly.
class TextLinkScript : public ::testing::Test {
protected:
    void SetUp() override { s.Run("tool text"); }
    // The loaded container is remembered by the shared tool. It is dropped here, while the stage
    // and its containers still exist, so that no later test finds a pointer into a stage that is
    // gone.
    void TearDown() override { Tool()->UnloadCursor(); }
    static CTextLinkContainersTool* Tool() { return CKestoToolManager::GetInstance()->Text(); }
    // A container of 1000 by 500 twips with its top left at (x, y).
    CPicVeldsparText* Add(int32_t x, int32_t y, int32_t w = 1000, int32_t h = 500)
    {
        // The rectangle is given as left, right, top, bottom. Add(3000, 1000) therefore spans 3000
        // to 4000 across and 1000 to 1500 down.
        const SRECT box{x, x + w, y, y + h};
        auto* c = new CPicVeldsparText(&box);
        s.Frame()->AddChild(c, CPicObj::kLast);
        return c;
    }
    static void Link(CPicVeldsparText* a, CPicVeldsparText* b) { a->SetNextConnection(b); }
    // The chain from `head`, by the order of `names`.
    static std::string Chain(CPicVeldsparText* head, const std::vector<std::pair<CPicVeldsparText*, char>>& names)
    {
        std::string out;
        // The length limit ends the walk when a chain loops back on itself. `names` has to hold
        // every container of the chain, since one that is not listed adds no letter.
        for (CPicVeldsparText* t = head; t && out.size() < 10; t = t->GetConnectedObject(1))
            for (const auto& [c, n] : names)
                if (c == t)
                    out += n;
        return out;
    }
    // Clicks the middle of the container: one added at (1000, 3000) gives "click 1500,3250tw". The
    // frame is used without a matrix, which fits containers placed by Add.
    static std::string Click(CPicVeldsparText* c)
    {
        const SRECT& r = c->GetFrameRect();
        return "click " + std::to_string((r.xmin + r.xmax) / 2) + "," + std::to_string((r.ymin + r.ymax) / 2) + "tw";
    }

    ToolScriptStage s;
};

TEST_F(TextLinkScript, TheHeadOfOneChainAfterTheTailOfAnotherMakesOneChainInOneStep)
{
    CPicVeldsparText* a1 = Add(1000, 1000);
    CPicVeldsparText* a2 = Add(3000, 1000);
    CPicVeldsparText* b1 = Add(1000, 3000);
    CPicVeldsparText* b2 = Add(3000, 3000);
    Link(a1, a2);
    Link(b1, b2);
    const std::vector<std::pair<CPicVeldsparText*, char>> names{{a1, 'a'}, {a2, 'b'}, {b1, 'c'}, {b2, 'd'}};
    const size_t steps = s.UndoTypes().size();
    // Side 1 is the link to the next container and side 0 the link to the one before. Here the
    // clicked container is to follow a2.
    Tool()->LoadCursor(a2, 1);
    s.Run(Click(b1));
    EXPECT_EQ(Tool()->LoadedCursorObject(), nullptr);
    EXPECT_EQ(Chain(a1, names), "abcd");
    // The last container must name the head of the joined chain, not b1, which was its head
    // before.
    EXPECT_EQ(b2->GetParentLinkedContainer(), a1);
    // The press places the caret (a Select Text step); the click's one
    // Text step holds every link.
    std::vector<int> types = s.UndoTypes();
    ASSERT_EQ(types.size(), steps + 2) << s.History();
    EXPECT_EQ(types[steps], texttool::kEditSelectText);
    EXPECT_EQ(types.back(), texttool::kEditText);
    // One Undo takes the joining back and leaves the two chains that were linked before the click.
    s.Doc()->Undo();
    EXPECT_EQ(Chain(a1, names), "ab");
    EXPECT_EQ(Chain(b1, names), "cd");
    s.Doc()->Redo();
    EXPECT_EQ(Chain(a1, names), "abcd");

    // Before the head of another chain: that chain's containers come first.
    CPicVeldsparText* c1 = Add(1000, 5000);
    CPicVeldsparText* c2 = Add(3000, 5000);
    Link(c1, c2);
    const std::vector<std::pair<CPicVeldsparText*, char>> more{{a1, 'a'}, {a2, 'b'}, {b1, 'c'}, {b2, 'd'},
                                                                {c1, 'e'}, {c2, 'f'}};
    // Side 0 puts the clicked container in front of a1. The click lands on the tail c2, so its
    // whole chain can go first without being cut.
    Tool()->LoadCursor(a1, 0);
    s.Run(Click(c2));
    EXPECT_EQ(Chain(c1, more), "efabcd");
}

TEST_F(TextLinkScript, TheLoadedContainerOrOneOfItsChainLinksNothingAndUnloads)
{
    CPicVeldsparText* a1 = Add(1000, 1000);
    CPicVeldsparText* a2 = Add(3000, 1000);
    CPicVeldsparText* a3 = Add(5000, 1000);
    Link(a1, a2);
    Link(a2, a3);
    const std::vector<std::pair<CPicVeldsparText*, char>> names{{a1, 'a'}, {a2, 'b'}, {a3, 'c'}};
    struct Case {
        CPicVeldsparText* loaded;
        int side;
        CPicVeldsparText* clicked;
    };
    // In order: the loaded container itself, a later one of its chain, the head clicked for the
    // side before a3, and the head clicked for the side after a3, which would close the chain into
    // a ring.
    for (const Case& c : {Case{a2, 1, a2}, Case{a1, 1, a3}, Case{a3, 0, a1}, Case{a3, 1, a1}}) {
        SCOPED_TRACE(Chain(c.loaded, names) + " " + Chain(c.clicked, names));
        Tool()->LoadCursor(c.loaded, c.side);
        s.Run(Click(c.clicked));
        EXPECT_EQ(Tool()->LoadedCursorObject(), nullptr);
        EXPECT_EQ(Chain(a1, names), "abc");
        // A ring would give the head a container before it, so this checks the backward link as
        // well as the forward walk.
        EXPECT_EQ(a1->GetConnectedObject(0), nullptr);
    }
}

TEST_F(TextLinkScript, ANewContainerTakesTheLoadedSizeWithinTheBound)
{
    struct Case {
        int32_t w, h;
        bool sized;
    };
    // The largest accepted side is 0x27FFF, or 163839 twips. One twip more in either direction and
    // neither side is taken over, so the container keeps its 1000 by 500.
    for (const Case& c : {Case{2000, 800, true}, Case{0x27FFF, 0x27FFF, true}, Case{0x28000, 800, false},
                          Case{800, 0x28000, false}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        ToolScriptStage stage;
        const SRECT loadedBox{0, c.w, 0, c.h}, madeBox{5000, 6000, 5000, 5500};
        auto* loaded = new CPicVeldsparText(&loadedBox);
        auto* made = new CPicVeldsparText(&madeBox);
        stage.Frame()->AddChild(loaded, CPicObj::kLast);
        stage.Frame()->AddChild(made, CPicObj::kLast);
        // SetConnections is given only the view, so the new container must be the active text for
        // the link to reach it.
        stage.View()->ActivateText(made);
        Tool()->LoadCursor(loaded, 1);
        Tool()->SetConnections(stage.View(), true);
        // The link is made in every case; the bound decides only about the size.
        EXPECT_EQ(loaded->GetConnectedObject(1), made);
        const SRECT& r = made->GetFrameRect();
        EXPECT_EQ(r.xmax - r.xmin, c.sized ? c.w : 1000);
        EXPECT_EQ(r.ymax - r.ymin, c.sized ? c.h : 500);
        stage.View()->ActivateText(nullptr);
    }
}

TEST(TextLinkChains, ADamagedCycleEndsEveryWalk)
{
    ToolScriptStage stage;
    const SRECT box{0, 10, 0, 10};
    CPicVeldsparText* t[4];
    for (CPicVeldsparText*& c : t) {
        c = new CPicVeldsparText(&box);
        stage.Frame()->AddChild(c, CPicObj::kLast);
    }
    CPicVeldsparText *a = t[0], *b = t[1], *c = t[2], *outside = t[3];
    // Three containers linked in a ring, so that following the next links never meets a null end.
    // Each walk below has to notice that it has come round.
    a->SetNextConnection(b);
    b->SetNextConnection(c);
    c->SetNextConnection(a);
    EXPECT_FALSE(a->InChain(outside));
    EXPECT_TRUE(a->InChain(c));
    // A ring has no true head, so the test asks only that the search ends with some container.
    EXPECT_NE(a->GetParentLinkedContainer(), nullptr);
    std::vector<CPicVeldsparText*> chain;
    a->GetOrderedLinkedContainerList(chain);
    // Each container of the ring is listed once, and the walk stops on returning to the first.
    EXPECT_EQ(chain.size(), 3u);
    // A container linked to itself is refused outright, unlike the longer ring above.
    EXPECT_FALSE(a->SetNextConnection(a));
}

} // namespace

namespace {

TEST(TextToolFonts, AFontSymbolOfTheDocumentLeftFallsBackToTimes)
{
    ToolScriptStage stage;
    CTextTool* tool = CKestoToolManager::GetInstance()->Text();
    // The tool is shared by all tests, so its style is copied here and its font put back at the
    // end.
    const CTextStyle kept = tool->GetTextStyle();
    CTextStyle shared;
    shared.StyleSetFont(CString(u"Headline*"));
    tool->ApplyTextStyle(&shared, CTextStyle::kFont, false);
    // The starting state must really be a font symbol, known by the style or by the font manager;
    // otherwise the check after the switch would pass without proving anything.
    ASSERT_TRUE(tool->GetTextStyle().IsSharedFont() ||
                FontaroFontManagerBase::GetInstance()->IsSharedFont(tool->GetTextStyle().fontKey));
    tool->DocumentSwitched();
    EXPECT_FALSE(FontaroFontManagerBase::GetInstance()->IsSharedFont(tool->GetTextStyle().fontKey));
    // The expected name is asked of the font manager, because the name under which Times is found
    // may differ from the plain word.
    EXPECT_EQ(tool->GetTextStyle().GetFontName(),
              FontaroFontManagerBase::GetInstance()->GetPSName(CString(u"Times"), false, false, false));
    tool->ApplyTextStyle(&kept, CTextStyle::kFont, false);
}

} // namespace
