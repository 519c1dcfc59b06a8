// The editor widget: its settings from the preferences, the word lists by
// editor type, loading text, the breakpoint, debug line and error markers
// and which of their changes count as edits, and its view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <Qsci/qsciscintillabase.h>

#include <cstring>
#include <string>
#include <vector>

#include "ActionscriptEditor/TextEditorColoringManager.h"
#include "ActionscriptEditor/UI_TextEditor_Kesto.h"
#include "ActionscriptEditor/CodeHintManager.h"
#include "ActionscriptEditor/tests/CodeEditorTestSupport.h"
#include "Preferences/KSPreferences.h"
#include "Preferences/PrefsUtils.h"
#include "nubraui/texteditor/QtTextEditor.h"
#include "revozodod/UTF.h"

namespace {

using codeeditortest::CodeEditorTest;
using kestoauth::UI_TextEditor_Kesto;
using kestoprocore::KSPreferences;
using namespace nubratexteditor;

// Counts the widget's messages.
class Messages : public orrin::messaging::Listener<const kestoauth::UI_TextModifiedMessage&>,
                 public orrin::messaging::Listener<const kestoauth::UI_TextNotification&>,
                 public orrin::messaging::Listener<const kestoauth::UI_DuringCloseMessage&>,
                 public orrin::messaging::Listener<const kestoauth::UI_PostCloseMessage&> {
public:
    // Registers one object with all four broadcasters; the overload of ListenToMessage for each
    // message type does the counting. What has happened before construction is not seen, so where
    // a test builds this object decides what it counts: before InitializeText to watch the load,
    // after it to watch later changes only.
    explicit Messages(UI_TextEditor_Kesto& editor)
    {
        editor.GetTextModifiedBroadcaster().AddListener(*this);
        editor.GetMarginBroadcaster().AddListener(*this);
        editor.GetDuringCloseBroadcaster().AddListener(*this);
        editor.GetPostCloseBroadcaster().AddListener(*this);
    }
    void ListenToMessage(const kestoauth::UI_TextModifiedMessage&) override { ++modified; }
    // Line and marker state are copied out of the notification at once, so a test can compare the
    // whole list at the end without keeping a pointer into a message that has passed.
    void ListenToMessage(const kestoauth::UI_TextNotification& m) override
    {
        margins.push_back({m.notification->line, m.notification->markerPresent});
    }
    // Both close messages append to the same string, so their order shows: "during post" comes out
    // only if the during message arrives first, and a repeated message makes the string longer.
    void ListenToMessage(const kestoauth::UI_DuringCloseMessage&) override { log += "during "; }
    void ListenToMessage(const kestoauth::UI_PostCloseMessage&) override { log += "post"; }
    int modified = 0;
    std::vector<std::pair<int, bool>> margins;
    std::string log;
};

// Adds one half before the cast cuts off the fraction, which rounds to the nearest byte. A
// component stored as 0.6 may come to 152.99999 after the multiplication; with the half added it
// gives 153, not 152. This holds for values from 0 up.
int Byte(float value)
{
    return static_cast<int>(value * 255 + 0.5f);
}

// Red, green and blue in that order; alpha is left out, so the tests say nothing about it.
std::vector<int> Bytes(const nubraui::drawbot::ColorRGBA& color)
{
    return {Byte(color.red), Byte(color.green), Byte(color.blue)};
}

class TextEditorWidgetTest : public CodeEditorTest {};

TEST_F(TextEditorWidgetTest, TheFontIsThreeLargerAndTheColoursComeFromThePreferences)
{
    // The preferences are written before the widget is built, because its constructor reads them;
    // no InitializeSettings call follows here.
    KSPreferences::WriteProfileString(u"Application", u"Editor Keyword", u"10 20 30");
    KSPreferences::WriteProfileString(u"Application", u"Editor String", u"1 2");
    UI_TextEditor_Kesto editor;
    EXPECT_EQ(editor.GetFontSize(kUnitDefault), 13);
    EXPECT_EQ(editor.GetFontSize(kUnitKeyword), 13);
    bool bold = false, italic = false;
    // The preference helper gives the name as UTF-16 and the widget as UTF-8, so the expected
    // value is converted before comparing.
    EXPECT_EQ(editor.GetFontName(kUnitDefault),
              revozodod::utility::UTF16to8(tarvel::utils::PrefsUtils::GetFontName(false, &bold, &italic, true).Str()));
    EXPECT_EQ(editor.GetLexer(), kLexerScript);
    EXPECT_EQ(Bytes(editor.GetForeColor(kUnitKeyword)), (std::vector<int>{10, 20, 30}));
    // Too few numbers: the key's default.
    EXPECT_EQ(Bytes(editor.GetForeColor(kUnitString)), (std::vector<int>{0, 153, 0}));
    EXPECT_EQ(Bytes(editor.GetForeColor(kUnitComment)), (std::vector<int>{128, 128, 128}));
    EXPECT_EQ(Bytes(editor.GetForeColor(kUnitIdentifier)), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(Bytes(editor.GetForeColor(kUnitLineNumber)), (std::vector<int>{102, 102, 102}));
    EXPECT_EQ(Bytes(editor.GetBackColor(kUnitKeyword)), (std::vector<int>{255, 255, 255}));
    EXPECT_TRUE(editor.GetBold(kUnitOperator));
    EXPECT_TRUE(editor.GetBold(kUnitBraceBad));
    EXPECT_FALSE(editor.GetBold(kUnitKeyword));
    EXPECT_EQ(editor.GetTabWidth(), 4);
    EXPECT_TRUE(editor.AreLineNumbersShown());
    EXPECT_TRUE(editor.GetAutoIndent());
    EXPECT_TRUE(editor.GetAutoCloseBraces());
    EXPECT_TRUE(editor.GetBraceMatching());
    EXPECT_TRUE(editor.IsFoldingEnabled());
    // Length and content are both checked: an added or lost character breaks the first check, and
    // a period swapped in for another character breaks the second.
    EXPECT_EQ(std::strlen(UI_TextEditor_Kesto::kFillUps), 29u);
    EXPECT_EQ(std::string(UI_TextEditor_Kesto::kFillUps).find('.'), std::string::npos);
}

TEST_F(TextEditorWidgetTest, WithoutColourSyntaxThereIsNoLexerAndTypesLoadNoLists)
{
    KSPreferences::WriteProfileInt(u"Application", u"Editor Color Syntax", 0);
    // A keyword colour is stored although colouring is off, so that the check below shows it being
    // ignored and not merely absent.
    KSPreferences::WriteProfileString(u"Application", u"Editor Keyword", u"10 20 30");
    UI_TextEditor_Kesto editor;
    EXPECT_EQ(editor.GetLexer(), kLexerNone);
    // Only the default unit's colours: the keyword unit looks like it.
    EXPECT_EQ(Bytes(editor.GetForeColor(kUnitKeyword)), Bytes(editor.GetForeColor(kUnitDefault)));
    editor.SetEditorType(kestoauth::kTextEditorTypeFrameScript);
    EXPECT_EQ(editor.GetKeywords(0), "");
    EXPECT_EQ(editor.GetKeywords(1), "");
    // The breakpoint margin comes with the type all the same.
    EXPECT_TRUE(editor.AreMarkersOnClick());

    // On, then off again: the lexer and lists already set stay.
    KSPreferences::WriteProfileInt(u"Application", u"Editor Color Syntax", 1);
    // A second widget is needed because the first was built with colouring off. This one reads the
    // changed preference in its constructor, and SetEditorType then loads its lists.
    UI_TextEditor_Kesto coloured;
    coloured.SetEditorType(kestoauth::kTextEditorTypeActionScript);
    // A copy of the list from before the switch. The search for "function" also proves it isn't
    // empty; without that, the last comparison could pass on two empty strings.
    const std::string keywords = coloured.GetKeywords(0);
    EXPECT_NE(keywords.find("function"), std::string::npos);
    KSPreferences::WriteProfileInt(u"Application", u"Editor Color Syntax", 0);
    coloured.InitializeSettings();
    EXPECT_EQ(coloured.GetLexer(), kLexerScript);
    EXPECT_EQ(coloured.GetKeywords(0), keywords);
}

TEST_F(TextEditorWidgetTest, EachTypeTakesItsLanguagesListsAndTypesOneAndThreeTheMarkerMargin)
{
    // The expected lists come from the manager itself, so this test checks which list each type
    // gets and not what the lists contain.
    kestoauth::TextEditorColoringManager& lists = kestoauth::TextEditorColoringManager::Instance();
    const struct {
        kestoauth::TextEditorType type;
        std::string keywords;
        std::string identifiers;
        bool markers;
    } cases[] = {
        {kestoauth::kTextEditorTypeText, "", "", false},
        {kestoauth::kTextEditorTypeActionScript, lists.GetASKeywords(), lists.GetASIdentifiers(), true},
        {kestoauth::kTextEditorTypeScript, lists.GetJSKSKeywords(), lists.GetJSKSIdentifiers(), false},
        {kestoauth::kTextEditorTypeFrameScript, lists.GetASKeywords(), lists.GetASIdentifiers(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Each case gets a new widget, so that lists or a marker margin set for an earlier type
        // can't make a later case pass.
        UI_TextEditor_Kesto editor;
        editor.SetEditorType(c.type);
        EXPECT_EQ(editor.GetEditorType(), c.type);
        EXPECT_EQ(editor.GetKeywords(0), c.keywords);
        EXPECT_EQ(editor.GetKeywords(1), c.identifiers);
        EXPECT_EQ(editor.AreMarkersOnClick(), c.markers);
    }
}

TEST_F(TextEditorWidgetTest, LoadedTextCountsAsUnedited)
{
    UI_TextEditor_Kesto editor;
    // The listener has to be in place before the load: a modified message sent while the text is
    // put in would then be counted and fail the zero check below.
    Messages messages(editor);
    editor.InitializeText("stop();\nplay();");
    EXPECT_EQ(editor.GetText(), "stop();\nplay();");
    // Loading leaves no undo step, so Undo can't take the user back to the empty text from before
    // the load.
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_FALSE(editor.IsModified());
    EXPECT_EQ(messages.modified, 0);
    // Any hold taken on the broadcaster for the load must be given back. The insert that follows
    // shows that messages get through again.
    EXPECT_EQ(editor.GetTextModifiedBroadcaster().GetHoldCount(), 0);
    // An edit afterwards is one.
    editor.InsertText("x", 0);
    EXPECT_EQ(messages.modified, 1);
    EXPECT_TRUE(editor.CanUndo());
}

TEST_F(TextEditorWidgetTest, AMarginClickOnAFrameScriptTogglesABreakpointAndReportsTheLine)
{
    UI_TextEditor_Kesto editor;
    editor.SetEditorType(kestoauth::kTextEditorTypeFrameScript);
    editor.InitializeText("a\nb\nc");
    Messages messages(editor);
    // SendScintilla isn't part of QWidget, hence the cast. It is unchecked and holds only while
    // the editor's widget really is a QsciScintillaBase.
    auto* widget = static_cast<QsciScintillaBase*>(nubratexteditor::EditorWidgetOf(editor));
    // The size is set before any position is asked for, so that the third line lies inside the
    // visible area when its point is worked out.
    widget->resize(400, 300);
    // Lines count from 0, so 2 is the line with "c". Two pixels below the top of that line keeps
    // the click off its upper edge.
    const int y = static_cast<int>(editor.GetPointFromPosition(editor.GetPositionFromLine(2)).y) + 2;
    // Margin 0 starts at the left edge, so its width plus 4 lands a little way inside the margin
    // next to it.
    const int x = static_cast<int>(widget->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 0UL)) + 4;
    auto click = [&] {
        const QPointF at(x, y);
        // Qt's buttons argument gives the state after the event: the left button is down on the
        // press, and nothing is down on the release.
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // The viewport gets the event because a scroll area receives its mouse input there.
        // sendEvent delivers at once, so the checks can follow without running an event loop.
        QApplication::sendEvent(widget->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget->viewport(), &release);
    };
    click();
    EXPECT_TRUE(editor.MarkerPresent(2, UI_TextEditor_Kesto::kBreakpointMarker));
    click();
    EXPECT_FALSE(editor.MarkerPresent(2, UI_TextEditor_Kesto::kBreakpointMarker));
    EXPECT_EQ(messages.margins, (std::vector<std::pair<int, bool>>{{2, true}, {2, false}}));
    // In the Actions panel a breakpoint is a change of the script.
    EXPECT_EQ(messages.modified, 2);
}

TEST_F(TextEditorWidgetTest, WhichMarkerChangesCountAsEdits)
{
    // Of these pairs just one counts as an edit: a breakpoint in a frame script. The same
    // breakpoint in an ActionScript editor and the error marker in all three types listed do not.
    const struct {
        kestoauth::TextEditorType type;
        int marker;
        bool counts;
    } cases[] = {
        {kestoauth::kTextEditorTypeFrameScript, UI_TextEditor_Kesto::kBreakpointMarker, true},
        {kestoauth::kTextEditorTypeActionScript, UI_TextEditor_Kesto::kBreakpointMarker, false},
        {kestoauth::kTextEditorTypeFrameScript, UI_TextEditor_Kesto::kErrorMarker, false},
        {kestoauth::kTextEditorTypeActionScript, UI_TextEditor_Kesto::kErrorMarker, false},
        {kestoauth::kTextEditorTypeText, UI_TextEditor_Kesto::kErrorMarker, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " marker " + std::to_string(c.marker));
        UI_TextEditor_Kesto editor;
        editor.SetEditorType(c.type);
        editor.InitializeText("a\nb");
        Messages messages(editor);
        // The marker is toggled by a call and not by a click, so the rule is shown to hold for
        // changes made from code too.
        editor.MarkerToggle(1, c.marker);
        // Only whether a message came is compared, not how many, so one toggle may send more than
        // one.
        EXPECT_EQ(messages.modified > 0, c.counts);
    }
    // A marker change the component makes itself (fold levels of styled
    // text) marks nothing edited.
    UI_TextEditor_Kesto editor;
    // The frame script type is chosen on purpose: it is the one in which a breakpoint counts, so
    // the zero below can't be explained by the type.
    editor.SetEditorType(kestoauth::kTextEditorTypeFrameScript);
    editor.InitializeText("a\nb");
    Messages messages(editor);
    UI_TextNotification fold;
    fold.code = UI_TextNotification::kModified;
    fold.modificationFlags = UI_TextNotification::kChangeMarker | 0x8;
    editor.Notify(fold);
    EXPECT_EQ(messages.modified, 0);
}

TEST_F(TextEditorWidgetTest, TheDebugLineIsSelectedAndMovesWithoutCountingAsAnEdit)
{
    UI_TextEditor_Kesto editor;
    editor.SetEditorType(kestoauth::kTextEditorTypeFrameScript);
    editor.InitializeText("one\ntwo\nthree");
    Messages messages(editor);
    editor.SetDebugExecutionLine(0);
    editor.SetDebugExecutionLine(1);
    EXPECT_FALSE(editor.MarkerPresent(0, UI_TextEditor_Kesto::kCurrentLineMarker));
    EXPECT_TRUE(editor.MarkerPresent(1, UI_TextEditor_Kesto::kCurrentLineMarker));
    EXPECT_EQ(editor.GetSelection(), std::make_pair(4, 7));
    // The last line: to its end.
    editor.SetDebugExecutionLine(2);
    EXPECT_EQ(editor.GetSelection(), std::make_pair(8, 13));
    editor.ClearDebugExecutionLine();
    EXPECT_EQ(editor.MarkerNextPresent(0, UI_TextEditor_Kesto::kCurrentLineMarker), -1);
    // Clearing also drops the selection: the caret stays at 8, the start of the line that was
    // selected.
    EXPECT_EQ(editor.GetSelection(), std::make_pair(8, 8));
    EXPECT_EQ(messages.modified, 0);
}

TEST_F(TextEditorWidgetTest, WrapAndLineNumbersThroughTheWidgetAreStoredAndReadBack)
{
    KSPreferences::WriteProfileInt(u"Application", u"Word Wrap", 1);
    KSPreferences::WriteProfileInt(u"Application", u"View Line Numbers", 0);
    UI_TextEditor_Kesto editor;
    EXPECT_EQ(editor.GetWrapMode(), kWrapWord);
    EXPECT_FALSE(editor.AreLineNumbersShown());
    editor.SetWrapMode(kWrapNone);
    editor.ShowLineNumbers(true);
    // The fallback of -1 is neither of the two stored values, so a key that was never written
    // fails here instead of passing for 0.
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Application", u"Word Wrap", -1), 0);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Application", u"View Line Numbers", -1), 1);
    // The component alone changes no preference.
    editor.UI_TextEditor::ShowLineNumbers(false);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"Application", u"View Line Numbers", -1), 1);
    // At this point the component hides the numbers while the preference still says 1. Reading the
    // settings again brings the stored value back.
    editor.InitializeSettings();
    EXPECT_TRUE(editor.AreLineNumbersShown());
    // Read-only stays through new settings.
    editor.SetReadOnlyMode(true);
    editor.InitializeSettings();
    EXPECT_TRUE(editor.GetReadOnly());
    // The flag alone could be right while typing still worked, so an insert is tried as well and
    // must leave the text empty.
    editor.InsertText("x", 0);
    EXPECT_EQ(editor.GetText(), "");
}

TEST_F(TextEditorWidgetTest, CodeHintsFollowTheirPreference)
{
    // The manager is a single instance shared by the widgets. Building a widget hands it the
    // current preference, so the one built last decides, even while the first is still alive.
    KSPreferences::WriteProfileInt(u"Application", u"Editor Code Hints", 0);
    UI_TextEditor_Kesto off;
    EXPECT_FALSE(kestoauth::CodeHintManager::Instance()->AreCodeHintsEnabled());
    KSPreferences::WriteProfileInt(u"Application", u"Editor Code Hints", 1);
    UI_TextEditor_Kesto on;
    EXPECT_TRUE(kestoauth::CodeHintManager::Instance()->AreCodeHintsEnabled());
}

TEST_F(TextEditorWidgetTest, ClosingSendsTheTwoCloseMessagesInOrder)
{
    std::string log;
    {
        UI_TextEditor_Kesto editor;
        Messages messages(editor);
        editor.Close();
        // The copy is taken before the second Close, so the comparison after it fails if closing
        // twice sends anything again. It also outlives the widget for the check below the block.
        log = messages.log;
        editor.Close();
        EXPECT_EQ(messages.log, log);
    }
    EXPECT_EQ(log, "during post");
}

TEST_F(TextEditorWidgetTest, TheViewHoldsOneEditorAtItsOwnSize)
{
    auto view = std::make_shared<kestoauth::UI_TextEditorView>();
    view->SetFrame({0, 40, 300, 200});
    auto first = std::make_shared<UI_TextEditor_Kesto>();
    auto second = std::make_shared<UI_TextEditor_Kesto>();
    view->Attach(first);
    // The view sits at y 40, but the editor's frame is relative to the view: it takes the width of
    // 300 and starts at 0.
    EXPECT_EQ(first->GetFrame().width, 300);
    EXPECT_EQ(first->GetFrame().y, 0);
    // Attaching a second editor replaces the first instead of adding a sibling. The first stays
    // alive here because the test still holds it.
    view->Attach(second);
    ASSERT_EQ(view->GetChildren().size(), 1u);
    EXPECT_EQ(view->GetChildren()[0], second);
    // A new frame for the view is passed on to the attached editor without another Attach.
    view->SetFrame({0, 0, 500, 120});
    EXPECT_EQ(second->GetFrame().width, 500);
    EXPECT_EQ(second->GetFrame().height, 120);
}

} // namespace
