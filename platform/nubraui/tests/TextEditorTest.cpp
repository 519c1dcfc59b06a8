// The code editor node on the Qt component: UTF-8 text at byte positions,
// undo, search with its flags, lines, documents, styling by the lexer,
// markers and their change events, the events of typing and clicking, the
// context menu, the toolkit's clipboard, and the widget in a peer.
#include "nubraui/texteditor/QtTextEditor.h"
#include "nubraui/texteditor/ScintillaMessages.h"
#include "nubraui/texteditor/TextEditor.h"

#include "nubraui/clipboard/Clipboard.h"
#include "nubraui/controls/QtControls.h"
#include "nubraui/ui/ContextMenuPresenter.h"
#include "orrin/Menus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <Qsci/qsciscintillabase.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using nubratexteditor::UI_TextEditor;
using nubratexteditor::UI_TextNotification;

// An editor that records the events its hooks see.
class RecordingEditor : public UI_TextEditor {
public:
    // The lists hold copies, so a test can read a notification after its hook has returned.
    std::vector<UI_TextNotification> events;
    std::vector<UI_TextNotification> modified;
    std::vector<UI_TextNotification> margins;

protected:
    bool HandleNotification(UI_TextNotification* n) override
    {
        // The base class handles the notification first, so the record is made after the editor's
        // own reaction.
        UI_TextEditor::HandleNotification(n);
        events.push_back(*n);
        return true;
    }
    bool HandleModified(UI_TextNotification* n) override
    {
        modified.push_back(*n);
        return true;
    }
    bool HandleMarginClick(UI_TextNotification* n) override
    {
        UI_TextEditor::HandleMarginClick(n);
        // The base call has to come first: with markers on click enabled it toggles marker 1, and
        // this line then records whether the marker is there after the click.
        n->markerPresent = MarkerPresent(n->line, 1);
        margins.push_back(*n);
        return true;
    }
};

class TextEditorTest : public ::testing::Test {
protected:
    // The engine has to be in place before a test makes its editor, and test bodies run after
    // SetUp.
    void SetUp() override { nubratexteditor::InstallQtTextEditor(); }
    // An empty factory means editors made from here on have no engine. The editors local to a test
    // are gone by now, since its body has returned.
    void TearDown() override { nubratexteditor::SetEngineFactory({}); }

    static QWidget* Widget(UI_TextEditor& editor) { return nubratexteditor::EditorWidgetOf(editor); }
    static void Type(UI_TextEditor& editor, const QString& text)
    {
        for (QChar c : text) {
            // Qt's key codes for letters are those of the capitals, hence toUpper. A newline goes
            // out as the Return key with the text "\r", as a keyboard sends it.
            const int key = c == QChar(u'\n') ? static_cast<int>(Qt::Key_Return) : static_cast<int>(c.toUpper().unicode());
            const QString typed = c == '\n' ? QStringLiteral("\r") : QString(c);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
            // sendEvent delivers at once, so the event can live on the stack and the caller can
            // check the text right after.
            QApplication::sendEvent(Widget(editor), &press);
        }
    }
    static void Key(UI_TextEditor& editor, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // No text goes with the key, so this suits editing keys and shortcuts; characters go
        // through Type.
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(Widget(editor), &press);
    }
};

TEST_F(TextEditorTest, TextCrossesAsUtf8AndPositionsAreBytes)
{
    UI_TextEditor editor;
    ASSERT_TRUE(editor.HasEngine());
    editor.SetText("\xC3\xA9\xE6\xBC\xA2x\nline two");
    EXPECT_EQ(editor.GetLength(), 15);
    // The byte comes back as a value from 0 to 255, not as a negative char.
    EXPECT_EQ(editor.GetCharAt(0), 0xC3);
    EXPECT_EQ(editor.GetCharAt(5), 'x');
    EXPECT_EQ(editor.GetCharBefore(6), 'x');
    EXPECT_EQ(editor.GetCharAt(99), 0);
    EXPECT_EQ(editor.GetLineCount(), 2);
    EXPECT_EQ(editor.GetPositionFromLine(1), 7);
    // A line's end lies before its newline: 6, while the next line starts at 7.
    EXPECT_EQ(editor.GetLineEndPosition(0), 6);
    EXPECT_EQ(editor.GetLineFromPosition(9), 1);

    // The selection's bytes are replaced; the caret ends after the text.
    editor.SetSelection(2, 5);
    EXPECT_EQ(editor.GetSelectedText(), "\xE6\xBC\xA2");
    editor.AddText("ab");
    // The literal is split because a hex escape runs on over hex digits: "\xA9ab" would be read as
    // one escape.
    EXPECT_EQ(editor.GetText(), "\xC3\xA9" "abx\nline two");
    EXPECT_EQ(editor.GetCurrentPosition(), 4);
    EXPECT_FALSE(editor.HasSelection());
    // Inserting before the caret moves it on.
    editor.InsertText("[", 0);
    EXPECT_EQ(editor.GetCurrentPosition(), 5);
    EXPECT_EQ(editor.GetTextRange(0, 3), "[\xC3\xA9");
    // A range whose end lies before its start is empty.
    EXPECT_EQ(editor.GetTextRange(10, 3), "");
}

TEST_F(TextEditorTest, UndoStepsCollectionAndTheSavePoint)
{
    UI_TextEditor editor;
    // The starting text is kept out of the undo history, and the save point is set on it, so
    // undoing everything below has to arrive at an unmodified text.
    editor.CollectUndo(false);
    editor.SetText("abc");
    editor.EmptyUndoCollection();
    editor.CollectUndo(true);
    editor.SetSavePoint();
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_FALSE(editor.IsModified());

    // Two insertions inside one action undo together.
    editor.BeginUndoAction();
    editor.InsertText("1", 0);
    // Both go in at 0, so the later one stands first: "21abc". The "3" comes after the action has
    // ended and is a step of its own.
    editor.InsertText("2", 0);
    editor.EndUndoAction();
    editor.InsertText("3", 0);
    EXPECT_TRUE(editor.IsModified());
    editor.Undo();
    EXPECT_EQ(editor.GetText(), "21abc");
    // This takes back both insertions and lands on the save point, which is why IsModified turns
    // false again.
    editor.Undo();
    EXPECT_EQ(editor.GetText(), "abc");
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_FALSE(editor.IsModified());
    EXPECT_TRUE(editor.CanRedo());
    editor.Redo();
    EXPECT_EQ(editor.GetText(), "21abc");
}

TEST_F(TextEditorTest, SearchFollowsTheFlagsAndWrapsAroundOnce)
{
    // The matches in any case are at 0 to 4, 5 to 9, 10 to 14 (inside "stopped") and 19 to 23. A
    // backward search from 12 passes over the one at 10, which ends behind the caret.
    const std::string text = "Stop stop stopped; stop";
    const struct {
        const char* name;
        int flags;
        bool forward;
        int from;
        std::pair<int, int> found;
    } cases[] = {
        {"no flags: the next match, any case", 0, true, 1, {5, 9}},
        {"match case skips Stop", nubratexteditor::kSearchMatchCase, true, 0, {5, 9}},
        {"whole word skips stopped", nubratexteditor::kSearchWholeWord, true, 6, {19, 23}},
        {"from the end it wraps to the start", 0, true, 23, {0, 4}},
        {"backwards from the caret", 0, false, 12, {5, 9}},
        {"backwards from the start it wraps to the end", 0, false, 0, {19, 23}},
        {"both flags", nubratexteditor::kSearchMatchCase | nubratexteditor::kSearchWholeWord, false, 19, {5, 9}},
    };
    UI_TextEditor editor;
    editor.SetText(text);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One editor serves all the cases, so each flag is switched off as well as on; otherwise a
        // case would inherit the flags of the one before.
        editor.SetSearchFlag(nubratexteditor::kSearchMatchCase, (c.flags & nubratexteditor::kSearchMatchCase) != 0);
        editor.SetSearchFlag(nubratexteditor::kSearchWholeWord, (c.flags & nubratexteditor::kSearchWholeWord) != 0);
        // An empty selection sets where the search starts. A match is then reported by becoming
        // the selection.
        editor.SetSelection(c.from, c.from);
        EXPECT_TRUE(c.forward ? editor.FindNext("stop") : editor.FindPrev("stop"));
        EXPECT_EQ(editor.GetSelection(), c.found);
    }
    editor.SetSearchFlag(nubratexteditor::kSearchMatchCase, true);
    EXPECT_FALSE(editor.FindNext("STOP"));
    // An empty search text finds nothing, rather than matching at the caret.
    EXPECT_FALSE(editor.FindNext(""));
}

TEST_F(TextEditorTest, ReplaceOnceReplacesTheSelectedMatchAndReplaceAllIsOneStep)
{
    UI_TextEditor editor;
    editor.SetText("a.b a.b a.b");
    editor.EmptyUndoCollection();
    // A selection that is no match is only moved to the next match.
    editor.SetSelection(1, 2);
    // The result tells that a match was found, not that text was replaced: the selection is just
    // ".", so the text stays and the match at 4 to 7 is selected.
    EXPECT_TRUE(editor.ReplaceOnce("a.b", "X"));
    EXPECT_EQ(editor.GetText(), "a.b a.b a.b");
    EXPECT_EQ(editor.GetSelection(), std::make_pair(4, 7));
    // Now the selection is a match. It becomes "X", the text shrinks by two bytes, and the next
    // match is selected at 6 to 9.
    EXPECT_TRUE(editor.ReplaceOnce("a.b", "X"));
    EXPECT_EQ(editor.GetText(), "a.b X a.b");
    EXPECT_EQ(editor.GetSelection(), std::make_pair(6, 9));

    editor.SetText("\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9");
    editor.EmptyUndoCollection();
    // The match text is plain: a full stop is no pattern.
    EXPECT_EQ(editor.ReplaceAll(".", "-"), 0);
    // The result is the number of replacements, which the single Undo below takes back together.
    EXPECT_EQ(editor.ReplaceAll("\xC3\xA9", "ee"), 4);
    EXPECT_EQ(editor.GetText(), "eetee eetee");
    editor.Undo();
    EXPECT_EQ(editor.GetText(), "\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9");
    EXPECT_FALSE(editor.CanUndo());
    // A replacement that contains the match does not loop.
    EXPECT_EQ(editor.ReplaceAll("t", "tt"), 2);
}

// Replace All against a plain left-to-right replacement of the text, with
// where the caret ends.
TEST_F(TextEditorTest, ReplaceAllMatchesAPlainReplacementAndKeepsTheCaretsPlace)
{
    // The caret moves by the change in length of the matches before it: at 5 in "aXbXc", two
    // matches each grow by one byte, giving 7. With "X" removed, the caret at 3 has one match
    // before it and goes to 2.
    const struct {
        std::string text, find, replacement;
        int caret, caretAfter;
    } cases[] = {
        {"aXbXc", "X", "yy", 0, 0},
        {"aXbXc", "X", "yy", 5, 7},
        {"aXbXc", "X", "", 3, 2},
        {"aXXbXc", "XX", "Z", 2, 1},     // inside a match: to its start
        {"aaaa", "aa", "a", 4, 2},
        {"\xC3\xA9x\xC3\xA9", "\xC3\xA9", "e", 3, 2},
        {"none", "X", "y", 2, 2},
    };
    UI_TextEditor editor;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.find);
        std::string expected;
        size_t at = 0;
        int count = 0;
        // The search goes on behind each match in the source, so matches do not overlap ("aaaa"
        // holds two of "aa") and replacements are not searched.
        for (size_t found; (found = c.text.find(c.find, at)) != std::string::npos; at = found + c.find.size(), ++count)
            expected += c.text.substr(at, found - at) + c.replacement;
        expected += c.text.substr(at);
        editor.SetText(c.text);
        // Emptied so that the text before Replace All is the furthest Undo can go; CanUndo below
        // then proves a single step.
        editor.EmptyUndoCollection();
        editor.SetCurrentPosition(c.caret);
        EXPECT_EQ(editor.ReplaceAll(c.find, c.replacement), count);
        EXPECT_EQ(editor.GetText(), expected);
        EXPECT_EQ(editor.GetCurrentPosition(), c.caretAfter);
        // Without a match there is no step to take back.
        if (count > 0) {
            editor.Undo();
            EXPECT_EQ(editor.GetText(), c.text);
            EXPECT_FALSE(editor.CanUndo());
        }
    }
}

TEST_F(TextEditorTest, LinesIndentationAndColumns)
{
    UI_TextEditor editor;
    editor.SetTabWidth(4);
    editor.SetIndentWidth(4);
    editor.SetUseTabs(false);
    editor.SetText("a\n\tb\n  c");
    EXPECT_EQ(editor.GetLineIndentation(1), 4);
    // Position 3 is the "b" behind the tab. The tab fills up to column 4, so column and byte
    // offset differ.
    EXPECT_EQ(editor.GetColumn(3), 4);
    editor.SetLineIndentation(2, 8);
    EXPECT_EQ(editor.GetText(), "a\n\tb\n        c");
    EXPECT_EQ(editor.GetIndentWidth(), 4);
    // A negative indentation counts as 0.
    editor.SetLineIndentation(2, -3);
    EXPECT_EQ(editor.GetLineIndentation(2), 0);
    editor.GotoLineEnsureVisible(1);
    EXPECT_EQ(editor.GetCurrentLineNumber(), 1);
    EXPECT_EQ(editor.GetCurrentPosition(), 2);
}

TEST_F(TextEditorTest, EachDocumentKeepsItsTextAndUndoAndTakesTheEditorsLexer)
{
    UI_TextEditor editor;
    editor.SetLexer(nubratexteditor::kLexerScript);
    editor.SetKeywords(0, "if else");
    // Kept so that the test can go back to the editor's first document after showing another.
    void* first = editor.GetDocument();
    editor.SetText("if (a) stop();");
    // The style is read straight after the text was set, with no call to RefreshStyle between.
    EXPECT_EQ(editor.GetStyleAt(0), nubratexteditor::StyleOfUnit(nubratexteditor::kUnitKeyword));
    void* second = editor.CreateDocument();
    ASSERT_NE(second, nullptr);
    // A document made by CreateDocument is not shown until it is set here. It comes with its own
    // empty text and undo history.
    editor.SetDocument(second);
    EXPECT_EQ(editor.GetText(), "");
    EXPECT_FALSE(editor.CanUndo());
    editor.SetText("else x");
    // The new document is coloured with the editor's lexer and words.
    EXPECT_EQ(editor.GetStyleAt(0), nubratexteditor::StyleOfUnit(nubratexteditor::kUnitKeyword));
    editor.SetDocument(first);
    EXPECT_EQ(editor.GetText(), "if (a) stop();");
    EXPECT_TRUE(editor.CanUndo());
    // Released once the editor shows the first document again, whose styles have to survive the
    // release.
    editor.ReleaseDocument(second);
    EXPECT_EQ(editor.GetStyleAt(0), nubratexteditor::StyleOfUnit(nubratexteditor::kUnitKeyword));
}

TEST_F(TextEditorTest, TheLexerStylesWordsStringsAndCommentsByTheUnitTable)
{
    UI_TextEditor editor;
    // Without a lexer nothing is styled.
    editor.SetText("if (x) // note");
    EXPECT_EQ(editor.GetStyleAt(0), 0);
    EXPECT_FALSE(editor.IsLineCommentStyle(editor.GetStyleAt(10)));

    editor.SetLexer(nubratexteditor::kLexerScript);
    editor.SetKeywords(0, "if var");
    editor.SetKeywords(1, "trace");
    // The positions used below: "if" at 0, "(" at 3, "trace" at 7, the s in quotes at 14, "note"
    // at 22, "block" at 30 and the number at 39.
    editor.SetText("if (x) trace(\"s\"); // note\n/* block */ 12");
    using namespace nubratexteditor;
    EXPECT_EQ(editor.GetStyleAt(0), StyleOfUnit(kUnitKeyword));
    // A word of list 1 is checked against another unit than "if" of list 0. A word in neither list
    // falls back to the lexer's identifier style, as the check after RefreshStyle shows.
    EXPECT_EQ(editor.GetStyleAt(7), StyleOfUnit(kUnitIdentifier));
    EXPECT_EQ(editor.GetStyleAt(3), StyleOfUnit(kUnitOperator));
    EXPECT_TRUE(editor.IsStringStyle(editor.GetStyleAt(14)));
    EXPECT_TRUE(editor.IsLineCommentStyle(editor.GetStyleAt(22)));
    EXPECT_TRUE(editor.IsBlockCommentStyle(editor.GetStyleAt(30)));
    EXPECT_EQ(editor.GetStyleAt(39), StyleOfUnit(kUnitNumber));
    // A word is coloured only while it is in a list.
    editor.SetKeywords(0, "var");
    // The text has not changed, so styling it again with the new list is asked for.
    editor.RefreshStyle(0, editor.GetLength());
    EXPECT_EQ(editor.GetStyleAt(0), static_cast<int>(nubratexteditor::sci::SCE_C_IDENTIFIER));

    // Colours go through bytes; the default unit reaches every style.
    editor.SetForeColor(kUnitDefault, {128 / 255.0f, 0, 128 / 255.0f, 1});
    editor.SetFontSize(kUnitDefault, 13);
    editor.SetBold(kUnitDefault, true);
    // Copies the default style to the others, so it has to follow the settings it is to spread.
    // The units read below were not set themselves.
    editor.StyleClearAll();
    EXPECT_EQ(editor.GetFontSize(kUnitKeyword), 13);
    EXPECT_TRUE(editor.GetBold(kUnitString));
    const auto color = editor.GetForeColor(kUnitComment);
    // The channel is a float, so it is rounded back to its byte before the comparison.
    EXPECT_EQ(static_cast<int>(color.red * 255 + 0.5f), 128);
    EXPECT_EQ(static_cast<int>(color.green * 255 + 0.5f), 0);
    // kUnitCount is no unit, so it has no style.
    EXPECT_EQ(StyleOfUnit(kUnitCount), -1);
}

TEST_F(TextEditorTest, MarkersAndTheChangesTheyReport)
{
    RecordingEditor editor;
    editor.SetText("one\ntwo\nthree");
    // Setting the text reports modifications too; they are dropped so that back() below belongs to
    // a marker.
    editor.modified.clear();
    // A line that does not exist is refused with -1, and so is marker number 30 on the next line.
    EXPECT_EQ(editor.MarkerAdd(9, 1), -1);
    EXPECT_EQ(editor.MarkerAdd(0, 30), -1);
    const int handle = editor.MarkerAdd(2, 3);
    ASSERT_GE(handle, 0);
    ASSERT_FALSE(editor.modified.empty());
    EXPECT_TRUE(editor.modified.back().modificationFlags & UI_TextNotification::kChangeMarker);
    // changedMarkers has one bit per marker number: marker 3 gives 1 << 3 = 0x8, marker 1 gives
    // 0x2.
    EXPECT_EQ(editor.modified.back().changedMarkers, 0x8u);
    // The result is the state after the toggle: true when the marker was set, false when it was
    // taken away.
    EXPECT_TRUE(editor.MarkerToggle(1, 1));
    EXPECT_EQ(editor.modified.back().changedMarkers, 0x2u);
    EXPECT_TRUE(editor.MarkerPresent(1, 1));
    EXPECT_EQ(editor.MarkerNextPresent(0, 1), 1);
    EXPECT_EQ(editor.MarkerNextPresent(2, 1), -1);
    // A marker follows its line as text is inserted above it.
    editor.InsertText("zero\n", 0);
    EXPECT_EQ(editor.GetMarkedLineFromHandle(handle), 3);
    // The insertion moved both markers down a line, but the last modification reports no marker as
    // changed.
    EXPECT_EQ(editor.modified.back().changedMarkers, 0u);
    EXPECT_FALSE(editor.MarkerToggle(2, 1));
    editor.MarkerClearAll(3);
    EXPECT_EQ(editor.MarkerNextPresent(0, 3), -1);
    // A handle whose marker was deleted has no line any more.
    EXPECT_EQ(editor.GetMarkedLineFromHandle(handle), -1);
}

TEST_F(TextEditorTest, TypingReportsCharactersDeletionsAndModifications)
{
    RecordingEditor editor;
    editor.SetText("ab");
    editor.SetSavePoint();
    editor.SetCurrentPosition(2);
    // Setting the text and the save point may have reported already; from here the lists hold what
    // the typing causes.
    editor.events.clear();
    editor.modified.clear();
    Type(editor, "c");
    ASSERT_FALSE(editor.modified.empty());
    EXPECT_TRUE(editor.modified.back().modificationFlags & UI_TextNotification::kInsertText);
    EXPECT_EQ(editor.modified.back().text, "c");
    // Looks for a code anywhere in the list, whatever its order or number. The list is not cleared
    // between typing, deleting and undoing, so it gathers the codes of all three.
    auto has = [&](int code) {
        for (const UI_TextNotification& n : editor.events)
            if (n.code == code)
                return true;
        return false;
    };
    EXPECT_TRUE(has(UI_TextNotification::kCharAdded));
    EXPECT_TRUE(has(UI_TextNotification::kSavePointLeft));
    EXPECT_EQ(editor.GetText(), "abc");
    Key(editor, Qt::Key_Backspace);
    EXPECT_TRUE(has(UI_TextNotification::kCharDeleted));
    editor.Undo();
    // The first Undo brings back the deleted "c", the second takes away its typing, and "ab" is
    // the text at the save point.
    editor.Undo();
    EXPECT_TRUE(has(UI_TextNotification::kSavePointReached));
    // Drawing brings the caret's news.
    editor.events.clear();
    Widget(editor)->resize(300, 200);
    // grab paints the widget without showing a window, and the update notification comes with
    // painting. The resize gives it an area to paint.
    Widget(editor)->grab();
    EXPECT_TRUE(has(UI_TextNotification::kUpdateUI));
}

TEST_F(TextEditorTest, AutoIndentClosingBracesAndBraceMatching)
{
    UI_TextEditor editor;
    editor.SetUseTabs(false);
    editor.SetIndentWidth(4);
    editor.SetAutoIndent(true);
    editor.SetAutoCloseBraces(true);
    editor.SetText("    x");
    editor.SetCurrentPosition(5);
    Type(editor, "(");
    EXPECT_EQ(editor.GetText(), "    x()");
    // The caret stays between the two braces: behind "(" at 6, before the ")" that was put in.
    EXPECT_EQ(editor.GetCurrentPosition(), 6);
    editor.SetCurrentPosition(7);
    Type(editor, "{\n");
    // The new line takes the 4 spaces of the line before plus one indent width of 4. The closing
    // brace is carried along behind the caret, so the caret ends one byte before the end.
    EXPECT_EQ(editor.GetText(), "    x(){\n        }");
    EXPECT_EQ(editor.GetCurrentPosition(), editor.GetLength() - 1);
    // Typing the closing brace steps over the one put there, and the typing
    // stays one undo step.
    editor.SetText("");
    editor.EmptyUndoCollection();
    // The ")" is typed while the caret stands before the one put in, so the text ends with one
    // brace, not two.
    Type(editor, "stop();");
    EXPECT_EQ(editor.GetText(), "stop();");
    editor.Undo();
    EXPECT_EQ(editor.GetText(), "");
    // What is typed between the braces moves the closing one on; it is
    // still typed over, once.
    struct Case {
        const char* typed;
        const char* text;
    };
    // The nested cases need more than one pending brace at a time, each typed over once. In
    // "k(1))" the second ")" finds none left and is inserted.
    for (const Case c : {Case{"trace(1);", "trace(1);"}, Case{"f(a, b[2]);", "f(a, b[2]);"},
                         Case{"g(h(x));", "g(h(x));"}, Case{"k(1))", "k(1))"}}) {
        SCOPED_TRACE(c.typed);
        editor.SetText("");
        Type(editor, c.typed);
        EXPECT_EQ(editor.GetText(), c.text);
    }
    // Typed on another line, a closing brace is a brace of its own.
    editor.SetText("");
    Type(editor, "m(");
    // Leaves the pending ")" behind on the first line, so the one typed after the newline must not
    // step over it.
    editor.SetCurrentPosition(editor.GetLength());
    Type(editor, "\n)");
    EXPECT_EQ(editor.GetText(), "m()\n)");
    editor.SetAutoCloseBraces(false);
    editor.SetText("a");
    editor.SetCurrentPosition(1);
    Type(editor, "[");
    EXPECT_EQ(editor.GetText(), "a[");
}

TEST_F(TextEditorTest, ACommentOfTheLinesAndItsRemovalAreEachOneStep)
{
    UI_TextEditor editor;
    editor.SetText("a\n  b\nc");
    editor.EmptyUndoCollection();
    // A selection ending at a line's start leaves that line alone.
    editor.SetSelection(0, 6);
    editor.CommentSelection();
    EXPECT_EQ(editor.GetText(), "//a\n//  b\nc");
    editor.Undo();
    EXPECT_EQ(editor.GetText(), "a\n  b\nc");
    editor.SetText("//a\n  //b\nc");
    // The selection starts inside the first line and ends at the second line's end; both lines are
    // treated whole. On the second the slashes behind the indentation go and the indentation
    // stays.
    editor.SetSelection(1, 9);
    editor.UncommentSelection();
    EXPECT_EQ(editor.GetText(), "a\n  b\nc");
    editor.SetCurrentPosition(0);
    // Without a selection the caret's line is duplicated.
    editor.DuplicateSelection();
    EXPECT_EQ(editor.GetText(), "a\na\n  b\nc");
}

TEST_F(TextEditorTest, TheClipboardIsTheToolkitsAsText)
{
    UI_TextEditor editor;
    editor.SetText("stop(); play();");
    // With nothing selected there is nothing to copy.
    EXPECT_FALSE(editor.CanCopy());
    editor.SetSelection(0, 7);
    ASSERT_TRUE(editor.CanCut());
    editor.Cut();
    std::u16string text;
    // Read through the toolkit, not the editor, to show that Cut reached the shared clipboard.
    ASSERT_TRUE(nubraui::clipboard::GetText(text));
    EXPECT_EQ(text, u"stop();");
    EXPECT_EQ(editor.GetText(), " play();");
    // One UTF-16 unit on the clipboard becomes two bytes in the editor, so the caret ends at 2.
    nubraui::clipboard::PutText(u"\u00e9");
    editor.SetCurrentPosition(0);
    ASSERT_TRUE(editor.CanPaste());
    editor.Paste();
    EXPECT_EQ(editor.GetText(), "\xC3\xA9 play();");
    EXPECT_EQ(editor.GetCurrentPosition(), 2);
    editor.SetReadOnlyMode(true);
    EXPECT_FALSE(editor.CanPaste());
    // Called although CanPaste said no: a read-only text has to stay as it is even then.
    editor.Paste();
    EXPECT_EQ(editor.GetText(), "\xC3\xA9 play();");
}

// Answers the context menu with an item chosen by its text.
class MenuAnswer : public nubraui::ui::ContextMenuPresenter {
public:
    // Registers itself for its own lifetime. Two of these must not overlap, because the destructor
    // of either takes the presenter away; hence the separate blocks in the test.
    explicit MenuAnswer(std::u16string pick) : m_pick(std::move(pick)) { nubraui::ui::SetContextMenuPresenter(this); }
    ~MenuAnswer() override { nubraui::ui::SetContextMenuPresenter(nullptr); }
    // Stands in for showing a menu: it notes the texts in order and returns the command of the
    // picked item, or 0 if that item is missing or disabled.
    std::int32_t Present(const orrin::uisupport::Menu& menu, nubraui::ui::UI_Node*, nubraui::ui::PointF) override
    {
        for (int i = 0; i < menu.GetItemCount(); ++i) {
            const auto& item = menu.GetItem(i);
            texts.push_back(item.kind == orrin::uisupport::MenuItem::Kind::kSeparator ? u"-" : item.text);
            if (item.text == m_pick && item.enabled)
                chosen = item.commandID;
        }
        return chosen;
    }
    std::vector<std::u16string> texts;
    std::int32_t chosen = 0;

private:
    std::u16string m_pick;
};

class ExtraItems : public nubratexteditor::ContextMenuHandler {
public:
    void DoCustomMenu(orrin::uisupport::Menu& menu, int& position) override
    {
        // The menu shows the part behind "=". The position is passed by reference and moves on
        // with each item, so the separator lands behind this one.
        AddItemToMenu(menu, "$$$/Test/Extra=Extra", position, 300);
        AddSeparatorToMenu(menu, position);
    }
    void HandleMenuResult(long id) override
    {
        // Commands other than the handler's own must go to the base class, which passes them to
        // the editor; without that, Select All would do nothing.
        if (id == 300)
            ++extras;
        else
            ContextMenuHandler::HandleMenuResult(id);
    }
    int extras = 0;
};

TEST_F(TextEditorTest, TheContextMenuHasTheComponentsItemsThenTheHandlers)
{
    UI_TextEditor editor;
    editor.SetText("abc");
    auto handler = std::make_shared<ExtraItems>();
    editor.SetContextMenuHandler(handler);
    // Setting the handler also ties it to the editor, which its base class needs to pass commands
    // on.
    EXPECT_EQ(handler->GetEditor(), &editor);
    {
        MenuAnswer answer(u"Extra");
        editor.DoContextMenu({4, 4});
        EXPECT_EQ(answer.texts, (std::vector<std::u16string>{u"Undo", u"Redo", u"-", u"Cut", u"Copy", u"Paste",
                                                             u"Delete", u"-", u"Select All", u"-", u"Extra", u"-"}));
        EXPECT_EQ(handler->extras, 1);
    }
    {
        // The component's own items go back to it through the handler.
        MenuAnswer answer(u"Select All");
        editor.DoContextMenu({4, 4});
        EXPECT_EQ(editor.GetSelection(), std::make_pair(0, 3));
    }
    {
        // A disabled item cannot be chosen.
        MenuAnswer answer(u"Redo");
        // Nothing has been undone, so Redo is disabled.
        editor.DoContextMenu({4, 4});
        EXPECT_EQ(answer.chosen, 0);
    }
}

TEST_F(TextEditorTest, AClickInTheMarkerMarginTogglesABreakpoint)
{
    RecordingEditor editor;
    editor.EnableMarkersOnClick(true);
    editor.SetText("a\nb\nc");
    QWidget* widget = Widget(editor);
    widget->resize(400, 300);
    auto* scintilla = static_cast<QsciScintillaBase*>(widget);
    const int y = static_cast<int>(editor.GetPointFromPosition(editor.GetPositionFromLine(1)).y) + 2;
    // Margin 0 lies leftmost, so its width plus 4 pixels falls into the margin next to it.
    const int x = static_cast<int>(scintilla->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0UL)) + 4;
    for (bool expected : {true, false}) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, y), scintilla->viewport()->mapToGlobal(QPointF(x, y)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // Mouse events of a scroll area go to its viewport, not to the widget itself.
        QApplication::sendEvent(scintilla->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(x, y),
                            scintilla->viewport()->mapToGlobal(QPointF(x, y)), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(scintilla->viewport(), &release);
        ASSERT_FALSE(editor.margins.empty());
        EXPECT_EQ(editor.margins.back().line, 1);
        EXPECT_EQ(editor.margins.back().markerPresent, expected);
        EXPECT_EQ(editor.MarkerPresent(1, 1), expected);
    }
}

// A press in the text ends the reporting completion (the caret goes
// elsewhere); the place the completion started stays readable after it.
TEST_F(TextEditorTest, APressInTheTextEndsTheReportingCompletion)
{
    RecordingEditor editor;
    editor.SetText("abc\ndef");
    editor.SetSelection(7, 7);
    QWidget* widget = Widget(editor);
    widget->resize(400, 300);
    // The list is empty, yet the completion counts as active: it reports its events without having
    // items to show.
    editor.ShowAutoCompleteList(1, std::string());
    ASSERT_TRUE(editor.IsAutoCompleteActive());
    editor.events.clear();
    auto* scintilla = static_cast<QsciScintillaBase*>(widget);
    // Position 1 is in the first line, away from the caret at 7 where the completion started.
    const auto point = editor.GetPointFromPosition(1);
    const QPointF at(point.x + 1, point.y + 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, scintilla->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(scintilla->viewport(), &press);
    int ends = 0;
    // Counts the end notifications that carry no character, so that a second report of the same
    // end would fail the test.
    for (const UI_TextNotification& n : editor.events)
        ends += n.code == UI_TextNotification::kCompletionEnded && n.character == 0;
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(editor.IsAutoCompleteActive());
    // Still the starting place, neither reset nor moved to the place of the press.
    EXPECT_EQ(editor.GetAutoCompletePosition(), 7);
    QMouseEvent release(QEvent::MouseButtonRelease, at, scintilla->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(scintilla->viewport(), &release);
}

TEST_F(TextEditorTest, TheWidgetTakesEditingKeysBeforeTheShortcutsButNotTheMenusLetters)
{
    UI_TextEditor editor;
    // Qt sends ShortcutOverride before it looks for a shortcut. A widget that accepts it gets the
    // key as an ordinary press; if not, the menus may take it.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool taken;
    } keys[] = {
        {Qt::Key_A, Qt::NoModifier, "a", true},
        {Qt::Key_Return, Qt::NoModifier, "\r", true},
        {Qt::Key_Left, Qt::ControlModifier, "", true},
        {Qt::Key_Z, Qt::ControlModifier, "\x1a", false},
        {Qt::Key_C, Qt::ControlModifier, "\x03", false},
        {Qt::Key_F9, Qt::NoModifier, "", false},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        QKeyEvent override(QEvent::ShortcutOverride, k.key, k.modifiers, k.text);
        // Qt events start out accepted, so without this a key the widget leaves alone would count
        // as taken.
        override.ignore();
        QApplication::sendEvent(Widget(editor), &override);
        EXPECT_EQ(override.isAccepted(), k.taken);
    }
    // The menus' bindings leave the component: Control Z typed into it
    // changes nothing.
    editor.SetText("abc");
    editor.SetCurrentPosition(3);
    // Gives Undo something to take back: if the component still handled Control Z, the text would
    // fall back to "abc".
    editor.InsertText("d", 3);
    editor.ClearExtendedShortcuts();
    Key(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor.GetText(), "abcd");
}

TEST_F(TextEditorTest, ThePeerShowsTheWidgetAndGivesItBackWithItsText)
{
    auto editor = std::make_shared<UI_TextEditor>();
    editor->SetFrame({0, 0, 200, 100});
    editor->SetText("kept");
    // A QPointer turns null when its widget is deleted, so it can tell below who deleted it and
    // when.
    QPointer<QWidget> widget = Widget(*editor);
    {
        // Leaving the block destroys the host and with it the peer, its child. The editor's widget
        // has to be out of the peer by then, or Qt would delete it too.
        QWidget host;
        QWidget* peer = nubraui::controls::MakeControlWidget(*editor, &host);
        EXPECT_EQ(widget->parentWidget(), peer);
        EXPECT_EQ(widget->size(), QSize(200, 100));
        editor->SetVisible(false);
        EXPECT_TRUE(peer->isHidden());
    }
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->parentWidget(), nullptr);
    EXPECT_EQ(editor->GetText(), "kept");
    // The editor owns its widget: it outlived the peer but goes with the editor.
    editor.reset();
    EXPECT_FALSE(widget);
}

TEST_F(TextEditorTest, WithoutAnEngineEverythingAnswersNo)
{
    // Takes away what SetUp installed. It has to come before the editor is made for that editor to
    // have no engine.
    nubratexteditor::SetEngineFactory({});
    UI_TextEditor editor;
    EXPECT_FALSE(editor.HasEngine());
    // The text is dropped without an error, and the reading calls answer empty, 0 or -1.
    editor.SetText("x");
    EXPECT_EQ(editor.GetText(), "");
    EXPECT_EQ(editor.GetLineCount(), 0);
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_FALSE(editor.CanPaste());
    EXPECT_FALSE(editor.FindNext("x"));
    EXPECT_EQ(editor.ReplaceAll("x", "y"), 0);
    EXPECT_EQ(editor.MarkerAdd(0, 1), -1);
    EXPECT_EQ(editor.GetMarkedLineFromHandle(0), -1);
    // Closing works without an engine and is still remembered.
    editor.Close();
    EXPECT_TRUE(editor.IsClosed());
}

} // namespace

namespace {

TEST_F(TextEditorTest, TheWholeTextIsCommentedAsABlockAndItsFoldsOpen)
{
    // (selection, comment or not, the text after), from "function f(x)".
    struct Step {
        int start, end;  // -1: all
        bool comment;
        const char* expected;
    };
    const Step steps[] = {
        {0, 0, true, "//function f(x)"},  {1, 5, true, "////function f(x)"}, {1, 1, false, "//function f(x)"},
        {-1, -1, true, "/*//function f(x)*/"}, {1, 5, false, "/*//function f(x)*/"},
        {-1, -1, false, "//function f(x)"},
    };
    UI_TextEditor editor;
    editor.SetText("function f(x)");
    for (const Step& s : steps) {
        if (s.start < 0)
            editor.SelectAll();
        else {
            editor.SetSelectionStart(s.start);
            editor.SetSelectionEnd(s.end);
        }
        if (s.comment)
            editor.CommentSelection();
        else
            editor.UncommentSelection();
        EXPECT_EQ(editor.GetText(), s.expected);
    }

    editor.SetLexer(nubratexteditor::kLexerScript);
    editor.EnableFolding(true);
    editor.SetText("trace(\"Hello\");\r\nfunction f(x)\r\n{\r\n     trace(\"Hello\");\r\n}\r\n");
    // Folds come from the lexer's pass over the text, so it has to run before they are toggled.
    // The end -1 stands for the end of the text.
    editor.RefreshStyle(0, -1);
    editor.ToggleAllFolds();
    EXPECT_FALSE(editor.IsLineVisible(3)) << "folded";
    editor.SelectAll();
    editor.CommentSelection();
    editor.RefreshStyle(0, -1);
    for (int line = 0; line < 5; ++line) {
        EXPECT_EQ(editor.IsLineFoldable(line), line == 0) << line;
        EXPECT_TRUE(editor.IsLineVisible(line)) << line;
    }
}

} // namespace
