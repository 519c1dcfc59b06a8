// The forced active view: for the length of a script class's operation the
// stage view of one document counts as the active view and gets the
// application's commands, though another document's tab is in front.
#include "SketchView/SketchView.h"
#include "JavaScript/Interp/JSInterp.h"

namespace {

JSInterp::ViewActivation& Activation()
{
    static JSInterp::ViewActivation activation;
    return activation;
}

}  // namespace

void JSInterp::SetViewActivation(ViewActivation activation)
{
    Activation() = std::move(activation);
}

JSInterp::stForceActiveSketchView::stForceActiveSketchView(CSketchView* view, bool keep)
{
    JSInterp* host = GetInstance();
    const ViewActivation& activation = Activation();
    if (!host || !activation.frontView || !activation.force)
        return;
    if (!view)
        view = host->m_activeView;
    if (!view || view == host->m_forcedView)
        return;
    void* front = activation.frontView();
    if (!front)
        return;
    // The view already belongs to the document in front.
    if (activation.drawingOf && activation.drawingOf(front) == view->GetDocument())
        return;
    m_previous = front;
    m_keep = keep;
    host->m_forcedView = view;
    activation.force(front, view);
}

JSInterp::stForceActiveSketchView::~stForceActiveSketchView()
{
    JSInterp* host = GetInstance();
    if (!m_previous || !host)
        return;
    CSketchView* forced = host->m_forcedView;
    host->m_forcedView = nullptr;
    const ViewActivation& activation = Activation();
    if (m_keep || !activation.frontView || !activation.restore || activation.frontView() != m_previous)
        return;
    // A view activation meanwhile ended the forced view: only the one in
    // front before is activated again.
    activation.restore(forced, m_previous);
}
