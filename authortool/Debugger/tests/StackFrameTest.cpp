// The call stack as the debugger service sends it: one frame per "fm"
// element, its attributes, and values the service escaped once too often.
#include <gtest/gtest.h>

#include "Debugger/panels/StackFrame.h"
#include "ASCompiler/CompileUnits.h"
#include "SWFExport/FrameDebugData.h"
#include "mivrel/String.h"

namespace {

using kestoauth::ConvertXMLEntities;
using kestoauth::ReadStackFrames;

std::string Utf8(const std::u16string& text)
{
    return CString(text).ToUtf8();
}

TEST(StackFrames, EachFmElementIsOneFrameInStackOrder)
{
    // The "x" element and the unknown "zz" attribute are there to be passed over: three frames
    // come out, not four, and the second is read normally.
    const auto frames = ReadStackFrames(
        u"<stack><fm l=\"a/b::c/frame1\" f=\"0\" h=\"a.b.c\" m=\"frame1\" n=\"3.9\"/><x/>"
        u"<fm l=\"Main.as:12\" f=\"1\" p=\"/src/Main.as\" n=\"12\" zz=\"1\"/><fm l=\"top\"/></stack>");
    // Stops the test here on a wrong count, since the lines below index the frames.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(Utf8(frames[0]->GetLabel()), "a/b::c/frame1");
    EXPECT_FALSE(frames[0]->external) << "\"f\" 0 is a frame script";
    EXPECT_EQ(frames[0]->GetHandlerAsCStr().ToUtf8(), "a.b.c");
    EXPECT_EQ(Utf8(frames[0]->GetModule()), "frame1");
    EXPECT_EQ(frames[0]->line, 3) << "truncated";
    EXPECT_TRUE(frames[1]->external);
    EXPECT_EQ(Utf8(frames[1]->GetPath()), "/src/Main.as");
    EXPECT_EQ(frames[1]->line, 12);
    EXPECT_EQ(frames[2]->line, 0) << "no \"n\"";
    // A missing "f" counts like "0": the frame is not external.
    EXPECT_FALSE(frames[2]->external);

    EXPECT_TRUE(ReadStackFrames(u"fm l=\"x\"").empty()) << "not XML";
    EXPECT_TRUE(ReadStackFrames(u"").empty());
    // The second element breaks off inside its attribute and so adds no frame, while the finished
    // first one stays.
    EXPECT_EQ(ReadStackFrames(u"<s><fm l=\"kept\"/><fm l=\"").size(), 1u) << "a damaged text keeps what came before";
}

TEST(StackFrames, OnceMoreEscapedValuesAreStoredPlain)
{
    struct Case {
        const char16_t* in;
        const char* out;
    };
    // Of two equal entities one is replaced, so the second "&lt;" stays, while different entities
    // in one text are each replaced. The "&" that comes out of "&amp;lt;" is not read again as the
    // start of an entity; otherwise that row would end as "a < b".
    const Case cases[] = {
        {u"&amp;", "&"},
        {u"&lt;x&gt;", "<x>"},
        {u"&lt;&lt;", "<&lt;"},
        {u"&apos;&quot;", "'\""},
        {u"a &amp;lt; b", "a &lt; b"},
        {u"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(ConvertXMLEntities(c.in)), c.out) << Utf8(c.in);
    // "&amp;amp;" in the text is "&amp;" after the parser, "&" when stored.
    const auto frames = ReadStackFrames(u"<fm l=\"a&amp;amp;b\"/>");
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(Utf8(frames[0]->GetLabel()), "a&b");
}

} // namespace

// A frame script that moved to another frame shows that frame's name in
// its label; its module, by which it is found, stays.
TEST(StackFrames, AMovedFrameScriptsLabelNamesItsFrameNow)
{
    // Both records name the same script and differ only in the renumbering, so the change in the
    // label can come from nothing else.
    CFrameDebugData moved(nullptr, nullptr, 3, u"S::frame3");
    moved.renumbered = true;
    moved.frameName = u"frame5";
    CFrameDebugData stayed(nullptr, nullptr, 3, u"S::frame3");
    // The data is what the lookup answers, with null for no script found; lookups is how often it
    // may be asked.
    struct Case {
        const char16_t* label;
        const char16_t* module;
        bool external;
        const CFrameDebugData* data;
        const char16_t* shown;
        int lookups;
    };
    // The new name replaces the first occurrence of the module in the label and leaves later ones:
    // in the first row "S::frame3" becomes "S::frame5" but "frame3()" stays. The last three rows
    // must not ask at all: the frame is external, the label does not contain the module, or the
    // module is empty.
    const Case cases[] = {
        {u"S::frame3/frame3() [frame3:2]", u"frame3", false, &moved, u"S::frame5/frame3() [frame3:2]", 1},
        {u"S::frame3:2", u"frame3", false, &stayed, u"S::frame3:2", 1},
        {u"S::frame3:2", u"frame3", false, nullptr, u"S::frame3:2", 1},
        {u"S::frame3:2", u"frame3", true, &moved, u"S::frame3:2", 0},
        {u"S::other:2", u"frame3", false, &moved, u"S::other:2", 0},
        {u"S::frame3:2", u"", false, &moved, u"S::frame3:2", 0},
    };
    for (const Case& c : cases) {
        // Adjusting changes the label in place, so each case needs a frame of its own.
        kestoauth::StackFrame frame;
        frame.SetLabel(c.label);
        frame.SetModule(c.module);
        frame.external = c.external;
        int lookups = 0;
        frame.SetAdjustedDisplayLabel([&](const kestoauth::StackFrame&) {
            ++lookups;
            return c.data;
        });
        EXPECT_EQ(CString(frame.GetLabel()).ToUtf8(), CString(c.shown).ToUtf8()) << CString(c.label).ToUtf8();
        EXPECT_EQ(CString(frame.GetModule()).ToUtf8(), CString(c.module).ToUtf8());
        EXPECT_EQ(lookups, c.lookups) << CString(c.label).ToUtf8();
    }
}

// A frame script below another layer's in its frame function shows its own
// line in the label: the function's line less the line the script starts
// at; the top layer's script, and a label without the closing line, as sent.
TEST(StackFrames, ALowerLayersFrameScriptsLabelGivesTheLineInThatScript)
{
    LineToNameInfo topLines, belowLines;
    topLines.endLine = 4;
    belowLines.startLine = 4;
    belowLines.endLine = 9;
    CFrameDebugData top(nullptr, &topLines, 1, u"S::frame1"), below(nullptr, &belowLines, 1, u"S::frame1");
    CFrameDebugData moved(nullptr, &belowLines, 1, u"S::frame1");
    moved.renumbered = true;
    moved.frameName = u"frame5";
    struct Case {
        const char16_t* label;
        int line;
        const CFrameDebugData* data;
        const char16_t* shown;
    };
    const Case cases[] = {
        {u"MainTimeline/frame1() [S::frame1:6]", 6, &below, u"MainTimeline/frame1() [S::frame1:2]"},
        {u"MainTimeline/frame1() [S::frame1:5]", 5, &below, u"MainTimeline/frame1() [S::frame1:1]"},
        {u"MainTimeline/frame1() [S::frame1:6]", 6, &moved, u"MainTimeline/frame5() [S::frame1:2]"},
        {u"MainTimeline/frame1() [S::frame1:3]", 3, &top, u"MainTimeline/frame1() [S::frame1:3]"},
        {u"MainTimeline/frame1() [S::frame1:16]", 6, &below, u"MainTimeline/frame1() [S::frame1:16]"},
        {u"S::frame1:6", 6, &below, u"S::frame1:6"},
    };
    for (const Case& c : cases) {
        kestoauth::StackFrame frame;
        frame.SetLabel(c.label);
        frame.SetModule(u"frame1");
        // Set apart from the label, because the adjustment compares the two before it rewrites the
        // number.
        frame.line = c.line;
        frame.SetAdjustedDisplayLabel([&](const kestoauth::StackFrame&) { return c.data; });
        EXPECT_EQ(Utf8(frame.GetLabel()), CString(c.shown).ToUtf8()) << CString(c.label).ToUtf8();
        EXPECT_EQ(frame.line, c.line) << "the line the editor is moved by stays the function's";
    }
}
