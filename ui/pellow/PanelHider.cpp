/*
 * Closes the tab groups of the workspace that overlap a given window and remembers them in
 * m_closed until a document becomes active that the installed test does not call a movie.
 * HideObscurringPanels fills the list and starts listening for document status; ListenToMessage
 * reopens the groups, empties the list and stops listening. The single instance sits in a slot
 * filled on first use, so GetInstance after DeleteInstance makes a new one with an empty list.
 */
#include "ui/pellow/PanelHider.h"

#include "ui/pellow/PanelFactory.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/WidgetQueries_p.h"

#include <memory>

namespace pellowhost {

using namespace detail;

namespace {

std::unique_ptr<PanelHider>& HiderSlot()
{
    static std::unique_ptr<PanelHider> slot;
    return slot;
}

PanelHider::MovieDocumentTest s_isMovie = nullptr;

// The comparisons are strict, so rectangles that only share an edge do not overlap: a from 0 with
// width 100 and b from 100 give 100 < 100, which is false.
bool Intersects(const PELLOWRect& a, const PELLOWRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Whether the group's first palette is Compiler Errors or Output.
bool StaysOpen(PELLOWWidgetRef group)
{
    for (PELLOWWidgetRef palette : Children(group)) {
        if (!PELLOWIsPalette(palette))
            continue;
        PanelManager* manager = PanelManager::PeekInstance();
        PanelRef panel = manager ? manager->GetPanelFromPellowPalette(palette) : nullptr;
        return panel && (panel->GetTabType() == kCompilerErrorsPanel || panel->GetTabType() == kOutputPanel);
    }
    return false;
}

} // namespace

PanelHider& PanelHider::GetInstance()
{
    if (!HiderSlot())
        HiderSlot().reset(new PanelHider);
    return *HiderSlot();
}

void PanelHider::DeleteInstance()
{
    HiderSlot().reset();
}

PanelHider::~PanelHider()
{
    StopListening();
}

void PanelHider::SetMovieDocumentTest(MovieDocumentTest test)
{
    s_isMovie = test;
}

void PanelHider::HideObscurringPanels(const PELLOWRect& window)
{
    PELLOWCloseDrawer();
    PELLOWWidgetRef target = nullptr;
    if (PELLOWGetWorkspaceTarget(&target) != kPellowOK)
        return;
    const bool wasEmpty = m_closed.empty();
    for (PELLOWWidgetRef dock : Children(target)) {
        if (!PELLOWIsDock(dock))
            continue;
        std::uint32_t kinds = 0;
        PELLOWDockGetContentKinds(dock, &kinds);
        if (kinds & 16u)
            continue;
        for (PELLOWWidgetRef pane : Children(dock)) {
            if (!PELLOWIsTabPane(pane))
                continue;
            for (PELLOWWidgetRef group : Children(pane)) {
                if (!PELLOWIsTabGroup(group) || !IsVisible(group))
                    continue;
                PELLOWRect frame;
                if (PELLOWWidgetGetBounds(group, &frame) != kPellowOK || !Intersects(frame, window) || StaysOpen(group))
                    continue;
                PELLOWWidgetChangeIsClosed(group, true);
                m_closed.push_back(group);
            }
        }
    }
    // Listening starts only when the list goes from empty to filled; a second call before the
    // reopening adds groups without registering again.
    if (wasEmpty && !m_closed.empty())
        ListenTo(orrin::app::DocumentApplication::GetDocStatusNotifier());
}

void PanelHider::ListenToMessage(const orrin::app::DocStatusMessage& message)
{
    if (!message.BecameActive() || m_closed.empty())
        return;
    if (s_isMovie && s_isMovie(message.GetDocument()))
        return;
    // A group may have gone since it was closed, so each handle is tested before it is reopened.
    for (PELLOWWidgetRef group : m_closed)
        if (PELLOWIsTabGroup(group))
            PELLOWWidgetChangeIsClosed(group, false);
    m_closed.clear();
    StopListening();
}

} // namespace pellowhost
