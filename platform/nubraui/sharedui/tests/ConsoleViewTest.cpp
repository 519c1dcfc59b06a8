/*
 * Checks the line accounting and the command entry of the console view by comparing its output
 * with text built separately, and the front edits of the text control on their own. CopyingPeer
 * follows a control through its edits, so a wrong edit shows even where the control's own text is
 * right. LimitGuard lowers the class-wide line limit for one test, so that a few short posts are
 * enough to start the trimming.
 */
#include "nubraui/sharedui/ConsoleView.h"

#include "revozodod/Console.h"
#include "revozodod/UTF.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nubraui::controls::UI_TextEdit;
using nubraui::sharedui::ConsoleView;
using revozodod::utility::UTF16to8;

// A peer that keeps its own copy of a field's text from the edits the field
// keeps, as a widget does: the copy must always equal the field's text.
class CopyingPeer : public nubraui::controls::ViewPeer {
public:
    explicit CopyingPeer(UI_TextEdit& field) : m_field(field) { m_field.SetViewPeer(this); }
    // Detaches from the field, so a peer has to be destroyed before its field; the tests declare
    // it after the field or view.
    ~CopyingPeer() override { m_field.SetViewPeer(nullptr); }
    void PeerSync() override
    {
        std::vector<UI_TextEdit::PartialEdit> edits;
        // A serial of 0 means nothing was copied yet, so the first sync takes the whole text.
        // Later ones do so only when the field can't list the edits since the last serial.
        if (m_serial != 0 && m_field.GetEditsSince(m_serial, edits)) {
            for (const UI_TextEdit::PartialEdit& edit : edits) {
                // An edit replaces its first edit.front units by frontText and then adds edit.back
                // at the end: front 5 with "(1)\n" turns "aaaa\nbbbb\n" into "(1)\nbbbb\n".
                text.replace(0, edit.front, edit.frontText);
                text += edit.back;
            }
            partialSyncs += edits.empty() ? 0 : 1;
        } else {
            text = m_field.GetText();
            ++wholeSyncs;
        }
        m_serial = m_field.GetTextSerial();
    }
    std::u16string text;
    int wholeSyncs = 0;
    int partialSyncs = 0;

private:
    UI_TextEdit& m_field;
    uint64_t m_serial = 0;
};

// The limit is shared by all console views in the process, so the destructor puts it back even
// when an assertion ends the test early.
struct LimitGuard {
    explicit LimitGuard(std::int64_t limit) : saved(ConsoleView::kMaxLineCount) { ConsoleView::kMaxLineCount = limit; }
    ~LimitGuard() { ConsoleView::kMaxLineCount = saved; }
    std::int64_t saved;
};

// Both ends are included; a range with from above to gives an empty string.
std::string Lines(int from, int to)
{
    std::string text;
    for (int i = from; i <= to; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

TEST(ConsoleViewTest, PostsKeepTheirLinesAndAPartialLineCounts)
{
    ConsoleView view;
    EXPECT_EQ(view.GetOutput(), u"");
    EXPECT_EQ(view.GetLineCount(), 0);
    // One complete line and the partial "sec" make two; the next post completes "sec" without
    // adding a line.
    view.PostBuffer("first\nsec");
    EXPECT_EQ(view.GetLineCount(), 2);
    view.PostBuffer("ond\n");
    view.PostBuffer("\xC3\xA9t\xC3\xA9\n");
    EXPECT_EQ(view.GetOutput(), u"first\nsecond\nété\n");
    EXPECT_EQ(view.GetLineCount(), 3);
    view.PostBuffer("bad \xFF\n");
    // Unit 17 is where the fourth line begins: 6 for "first\n", 7 for "second\n" and 4 for
    // "été\n", whose accented letters take two bytes each but one unit.
    EXPECT_EQ(view.GetOutput().substr(17), u"bad \uFFFD\n") << "an ill-formed byte shows as U+FFFD";
    view.ClearOutput();
    EXPECT_EQ(view.GetOutput(), u"");
    EXPECT_EQ(view.GetLineCount(), 0);
}

// Past the limit the oldest lines go, a sixteenth of the limit at a time,
// and one line at the front says how many went.
TEST(ConsoleViewTest, PastTheLimitTheOldestLinesGoAndOneLineSaysHowMany)
{
    struct Case {
        std::int64_t limit;
        int posted;
    };
    // At limit 32 a trim keeps 30 lines: 32 posts drop none, 33 drop 3, and 40 trim at posts 33,
    // 36 and 39, which leaves 31 lines and 9 dropped. At limit 1 each post after the first drops
    // one line.
    for (const Case& c : {Case{32, 32}, Case{32, 33}, Case{32, 40}, Case{32, 1000}, Case{1, 5}, Case{16, 100}}) {
        SCOPED_TRACE(std::to_string(c.limit) + " / " + std::to_string(c.posted));
        LimitGuard limit(c.limit);
        ConsoleView view;
        CopyingPeer peer(*view.GetOutputControl());
        for (int i = 1; i <= c.posted; ++i)
            view.PostBuffer(Lines(i, i));
        EXPECT_LE(view.GetLineCount(), c.limit);
        EXPECT_GE(view.GetLineCount(), std::min<std::int64_t>(c.posted, std::max<std::int64_t>(c.limit - c.limit / 16, 1)));
        const std::u16string output = view.GetOutput();
        const std::int64_t dropped = c.posted - view.GetLineCount();
        EXPECT_EQ(view.GetDroppedLineCount(), dropped);
        // With nothing dropped the notice is empty and the wanted text is the posted lines alone.
        std::string wanted = UTF16to8(ConsoleView::DroppedLinesNotice(dropped));
        wanted += Lines(static_cast<int>(dropped) + 1, c.posted);
        EXPECT_EQ(UTF16to8(output), wanted);
        EXPECT_EQ(peer.text, output) << "the peer follows the edits";
        // Only the first sync may copy everything; the later appends and trims have to arrive as
        // partial edits.
        EXPECT_LE(peer.wholeSyncs, 1);
    }
}

TEST(ConsoleViewTest, TheNoticeNamesEveryDroppedLineOnce)
{
    LimitGuard limit(16);
    ConsoleView view;
    // All 200 lines come in one post, so a single trim drops 185 of them and keeps 15.
    view.PostBuffer(Lines(1, 200));
    const std::u16string output = view.GetOutput();
    EXPECT_EQ(output.find(u"earlier lines were dropped"), output.rfind(u"earlier lines were dropped"));
    EXPECT_EQ(output.rfind(u"(", 0), 0u);
    EXPECT_EQ(UTF16to8(output.substr(0, output.find(u'\n') + 1)),
              UTF16to8(ConsoleView::DroppedLinesNotice(view.GetDroppedLineCount())));
    EXPECT_EQ(view.GetDroppedLineCount() + view.GetLineCount(), 200);
    view.ClearOutput();
    view.PostBuffer("again\n");
    EXPECT_EQ(view.GetOutput(), u"again\n") << "clearing forgets the dropped lines";
}

TEST(ConsoleViewTest, TheFieldKeepsItsSelectionWhereItsTextStays)
{
    UI_TextEdit field(UI_TextEdit::kMultiLine | UI_TextEdit::kReadOnly);
    CopyingPeer peer(field);
    field.AppendText(u"aaaa\nbbbb\n");
    field.SetSelection(5, 9);
    // The front shrinks from 5 units to 4, so the selection over "bbbb" moves from 5..9 to 4..8.
    field.ReplaceTextFront(5, u"(1)\n");
    EXPECT_EQ(field.GetText(), u"(1)\nbbbb\n");
    EXPECT_EQ(field.GetSelectionStart(), 4);
    EXPECT_EQ(field.GetSelectionEnd(), 8);
    EXPECT_EQ(peer.text, field.GetText());
    // A whole new text: the peer takes it whole.
    const int whole = peer.wholeSyncs;
    field.SetText(u"new");
    EXPECT_EQ(peer.text, u"new");
    EXPECT_EQ(peer.wholeSyncs, whole + 1);
    field.AppendText(u"er");
    EXPECT_EQ(peer.text, u"newer");
}

TEST(ConsoleViewTest, OnlyTheConsoleViewShowsTheEntryLine)
{
    ConsoleView view;
    view.SetFrame({0, 0, 300, 200});
    // A new view is the console view.
    EXPECT_EQ(view.GetVisibleView(), ConsoleView::kConsoleView);
    EXPECT_TRUE(view.GetEntryLine()->IsVisible());
    EXPECT_EQ(view.GetOutputControl()->GetFrame().height, 200 - ConsoleView::kEntryLineHeight);
    for (int state : {1, 2, 3, 4, 0, 5, -1}) {
        SCOPED_TRACE(state);
        // Each round starts from the output view, so a state that ShowView ignores is seen to
        // leave 4 in place.
        view.ShowView(4);
        view.ShowView(state);
        const int shown = state >= 1 && state <= 4 ? state : 4;
        EXPECT_EQ(view.GetVisibleView(), shown);
        EXPECT_EQ(view.GetEntryLine()->IsVisible(), shown == 1);
        EXPECT_EQ(view.GetOutputControl()->GetFrame().height, shown == 1 ? 200 - ConsoleView::kEntryLineHeight : 200);
    }
    EXPECT_EQ(view.GetOutputControl()->GetNodeID(), "ConsoleOut");
    EXPECT_EQ(view.GetChildren().front(), view.GetOutputPane());
    EXPECT_EQ(view.GetOutputPane()->GetChildren().front(), view.GetOutputControl());
}

// Writes no line feed at its end; the one in the expected output is added by RunCommandLine.
class EchoCommand : public revozodod::console::Command {
public:
    using Command::Command;
    void Execute(const revozodod::UTF16String& arguments, revozodod::UTF16OutputStream& out) override
    {
        out << u"echo:" << arguments;
    }
};

TEST(ConsoleViewTest, AnEntryLineRunsAsAConsoleCommandAndItsOutputIsPosted)
{
    ASSERT_TRUE(revozodod::console::CommandRegistry::RegisterCommand(
        u"test.echo", u"", &revozodod::console::CommandRegistrar<EchoCommand>::CreateCommand));
    ConsoleView view;
    view.ShowView(ConsoleView::kConsoleView);
    view.PostBuffer("half");
    view.GetEntryLine()->UI_UserEditedText(u"  test.echo  one two ");
    view.GetEntryLine()->UI_UserCommitted(UI_TextEdit::kCommitReturn);
    // The unfinished "half" gets a line feed before the echo. The echo loses its outer blanks but
    // keeps the two inside, while the command receives its arguments without the blanks before
    // them.
    EXPECT_EQ(view.GetOutput(), u"half\n> test.echo  one two\necho:one two\n");
    EXPECT_EQ(view.GetEntryLine()->GetText(), u"");
    // Leaving the field runs nothing; an unknown name says so.
    view.GetEntryLine()->UI_UserEditedText(u"test.echo x");
    view.GetEntryLine()->UI_UserCommitted(UI_TextEdit::kCommitFocusLeft);
    EXPECT_EQ(view.GetLineCount(), 3);
    view.RunCommandLine(u"no.such thing");
    EXPECT_NE(view.GetOutput().find(u"> no.such thing\nNo console command \"no.such\".\n"), std::u16string::npos);
    view.RunCommandLine(u"   ");
    // The unknown command added two lines to the three before it, its echo and the message; the
    // blank line isn't even echoed.
    EXPECT_EQ(view.GetLineCount(), 5) << "a blank line runs nothing";
    // The registry outlives this test, so the name is taken out again.
    revozodod::console::CommandRegistry::UnregisterCommand(u"test.echo");
}

} // namespace
