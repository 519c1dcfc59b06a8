/*
 * Drives timeline commands against a small test document and judges them by its text dump and undo
 * count. The constructor publishes the fixture's view and track control through global hooks, and
 * the destructor takes them back. A check dumps the document, runs the command and dumps it again,
 * either walking the undo history both ways or making a named control call throw partway. The row,
 * name and flag helpers read the layers from the last child backwards, which is top to bottom on
 * screen.
 */
#include "TimelineTestSupport.h"

#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicUpdate.h"
#include "mivrel/Exceptions.h"

void RecordingTrackControl::Record(const char* call)
{
    calls.emplace_back(call);
    // The call is recorded before the throw, so a failing call still appears in `calls`. An empty
    // `failOn` turns failures off.
    if (!failOn.empty() && failOn == call)
        AfxThrowMemoryException();
}

TimelineCommandTest::TimelineCommandTest()
{
    view.SetPage(&t.scene);
    // The view showing the scene binds the control to it; the commands are
    // driven on the control unbound, their layers being made afterwards.
    track.SetPage(nullptr);
    fakeViews.emplace([this]() -> CSketchView* { return &view; });
    tarvel::SetTimelineTrackControl(&track);
    tarvel::dialogs::SetTimelineDialogHost(nullptr);
}

TimelineCommandTest::~TimelineCommandTest()
{
    // The hooks hold pointers into this fixture, so they are cleared here, before the members they
    // point at are destroyed.
    tarvel::SetTimelineTrackControl(nullptr);
    fakeViews.reset();
    tarvel::dialogs::SetTimelineDialogHost(nullptr);
    // The clipboard is static and would otherwise carry one test's copied properties into the
    // next.
    TimelineModel::m_motionPropertiesClipboardData = MotionPropertiesClipboardData{};
}

std::string TimelineCommandTest::Dump()
{
    std::string text = DumpDocument(&t.doc, t.content);
    const std::string::size_type at = text.find("\n  current frame ");
    // Erases the line with its newline: with `at` 10 and the next newline at 30, 20 characters go,
    // 11 to 30. On a last line without a newline the huge count is cut at the end of the text.
    if (at != std::string::npos)
        text.erase(at + 1, text.find('\n', at + 1) - at);
    return text;
}

void TimelineCommandTest::ExpectUndoRedo(const std::function<void()>& command, int steps)
{
    // The page's changes are collected after each edit, as the application
    // does when it redraws.
    Settle();
    const std::string before = Dump();
    const int count = UndoSteps();
    command();
    Settle();
    const std::string after = Dump();
    EXPECT_NE(before, after);
    EXPECT_EQ(UndoSteps(), count + steps);
    for (int i = 0; i < steps; ++i)
        t.scene.Undo();
    Settle();
    EXPECT_EQ(Dump(), before);
    for (int i = 0; i < steps; ++i)
        t.scene.Redo();
    Settle();
    EXPECT_EQ(Dump(), after);
}

// The command has to handle the exception itself; one that escapes would skip the checks below.
// The depth of 0 shows that no transaction was left open.
void TimelineCommandTest::ExpectRolledBack(const char* call, const std::function<void()>& command)
{
    const std::string before = Dump();
    const int count = UndoSteps();
    track.failOn = call;
    command();
    track.failOn.clear();
    EXPECT_EQ(Dump(), before) << "failing on " << call;
    EXPECT_EQ(UndoSteps(), count) << "failing on " << call;
    EXPECT_EQ(t.scene.GetTransactionDepth(), 0);
}

std::string TimelineCommandTest::Rows()
{
    std::string out;
    for (CPicObj* row = t.content->GetLastChild(); row; row = row->GetPrev()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (!out.empty())
            out += ", ";
        out += layer->GetName().ToUtf8();
        if (layer->GetParentLayer())
            out += ">" + layer->GetParentLayer()->GetName().ToUtf8();
    }
    return out;
}

// With duplicate names the topmost row wins; null when no row matches.
CPicLayer* TimelineCommandTest::Named(const char* name)
{
    for (CPicObj* row = t.content->GetLastChild(); row; row = row->GetPrev())
        if (row->GetCPicLayerPtr()->GetName().ToUtf8() == name)
            return row->GetCPicLayerPtr();
    return nullptr;
}

CFrameSelectionList TimelineCommandTest::Select(std::vector<CFrameSelection> items)
{
    CFrameSelectionList list;
    for (const CFrameSelection& item : items)
        list.AddItem(item);
    return list;
}

std::string TimelineCommandTest::Flags()
{
    std::string out;
    for (CPicObj* row = t.content->GetLastChild(); row; row = row->GetPrev()) {
        CPicLayer* layer = row->GetCPicLayerPtr();
        if (!out.empty())
            out += " ";
        out += layer->GetName().ToUtf8() + ":" + (layer->IsHidden() ? "h" : "") + (layer->IsLayerLocked() ? "l" : "") +
               (layer->OutlineViewMode() ? "o" : "");
    }
    return out;
}

void TimelineCommandTest::Settle()
{
    // The update is thrown away; computing it is what collects the pending changes, after the
    // content is resolved.
    t.content->Resolve();
    CPicUpdate update;
    t.content->CalcUpdate(&update);
}
