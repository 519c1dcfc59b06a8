/*
 * Holds the program's installed tools and its active view, and hands activation from one view's
 * key machine to the next. The pointer to the tools is not owned here and may be null, in which
 * case views get keys that do nothing and callers need no null test. The active view is cleared by
 * a message when that view goes away, so a later switch does not touch a dead view.
 */
#include "SketchView/ViewTools.h"

#include "SketchView/SketchView.h"

namespace {

ViewTools* s_tools = nullptr;
CSketchView* s_activeSketchView = nullptr;

// Forgets the active view when it goes away.
class ActiveViewWatcher : public orrin::messaging::Listener<const UnlinkSketchViewMessage&>
{
public:
    ActiveViewWatcher() { ListenTo(GetUnlinkSketchViewBroadcaster()); }
    void ListenToMessage(const UnlinkSketchViewMessage& message) override
    {
        if (message.view == s_activeSketchView)
            s_activeSketchView = nullptr;
    }
};

} // namespace

ViewTools* GetViewTools() { return s_tools; }

void SetViewTools(ViewTools* tools) { s_tools = tools; }

CSketchView* GetActiveSketchView() { return s_activeSketchView; }

void SetActiveSketchView(CSketchView* view)
{
    // Starts listening on the first call, before any view can be stored as active.
    static ActiveViewWatcher watcher;
    if (view == s_activeSketchView)
        return;
    CSketchDoc* oldDoc = s_activeSketchView ? s_activeSketchView->GetDocument() : nullptr;
    CSketchDoc* newDoc = view ? view->GetDocument() : nullptr;
    // Told before the pointer changes, so GetActiveSketchView still answers the old view during
    // this call.
    if (oldDoc != newDoc && newDoc)
        if (ViewTools* tools = GetViewTools())
            tools->DocumentSwitched();
    if (CSketchView* old = s_activeSketchView) {
        old->GetToolMachine().PopTool();
        old->GetToolMachine().Activate(false);
    }
    s_activeSketchView = view;
    if (view) {
        view->GetToolMachine().Activate(true);
        view->GetToolMachine().RepairState(true);
    }
}

namespace {

// The keys of a view in a program without tools: they spring nothing.
class NoToolKeys final : public ViewToolKeys
{
public:
    bool DoKeyDown(unsigned int, signed char) override { return false; }
    bool DoKeyUp(unsigned int) override { return false; }
    void RepairState(bool) override {}
    void GoToNextState() override {}
    void PopTool() override {}
    void Activate(signed char) override {}
    void SetTextEditing(bool) override {}
};

} // namespace

std::unique_ptr<ViewToolKeys> MakeViewToolKeys()
{
    if (ViewTools* tools = GetViewTools())
        return tools->MakeKeys();
    return std::make_unique<NoToolKeys>();
}
