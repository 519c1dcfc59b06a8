#include "Stage/ViewCommandHandler.h"

#include "AppFramework/SketchView.h"
#include "Timeline/TimelineCommandAttachment.h"

using orrin::uisupport::CommandRegistry;
using orrin::uisupport::EnablementParms;

ViewCommandHandler* ViewCommandHandler::GetInstance()
{
    static ViewCommandHandler* handler = [] {
        auto* h = new ViewCommandHandler;
        h->RegisterCommands();
        return h;
    }();
    return handler;
}

void ViewCommandHandler::RegisterCommands()
{
    const CommandRegistry& registry = CommandRegistry::Get();
    auto bind = [&](const char16_t* name, HandlerFunction handler, EnablerFunction enabler) {
        if (const int32_t id = registry.CommandIDForName(name))
            RegisterCommandFunctions(id, std::move(handler), std::move(enabler));
    };
    bind(u"View.ZoomIn", [this](int32_t id) { return OnViewZoomIn(id); },
         [this](EnablementParms& p) { return OnUpdateViewZoomIn(p); });
    bind(u"View.ZoomOut", [this](int32_t id) { return OnViewZoomOut(id); },
         [this](EnablementParms& p) { return OnUpdateViewZoomOut(p); });
    bind(u"View.Rulers", [this](int32_t id) { return OnViewRulers(id); },
         [this](EnablementParms& p) { return OnUpdateViewRulers(p); });
    bind(u"Magnification.FitInWindow", [this](int32_t id) { return OnMagnificationFitInWindow(id); },
         [this](EnablementParms& p) { return OnUpdateMagnificationFitInWindow(p); });
    bind(u"Magnification.CenterStage", [this](int32_t id) { return OnMagnificationCenterStage(id); },
         [this](EnablementParms& p) { return OnUpdateMagnificationCenterStage(p); });
    const struct {
        const char16_t* name;
        int32_t factor;
    } percents[] = {
        {u"Magnification.Percent25", 0x4000},   {u"Magnification.Percent50", 0x8000},
        {u"Magnification.Percent100", 0x10000}, {u"Magnification.Percent200", 0x20000},
        {u"Magnification.Percent400", 0x40000}, {u"Magnification.Percent800", 0x80000},
    };
    for (const auto& p : percents) {
        const int32_t factor = p.factor;
        bind(p.name, [this, factor](int32_t) { return OnMagnificationPercent(factor); },
             [this, factor](EnablementParms& parms) { return OnUpdateMagnificationPercent(factor, parms); });
    }
    bind(u"Magnification.ShowFrame", [this](int32_t id) { return OnMagnificationShowFrame(id); },
         [this](EnablementParms& p) { return OnUpdateMagnificationShow(p); });
    bind(u"Magnification.ShowAll", [this](int32_t id) { return OnMagnificationShowAll(id); },
         [this](EnablementParms& p) { return OnUpdateMagnificationShow(p); });
}

void ViewCommandHandler::ActivateView(CSketchView* view)
{
    m_view = view;
    // The timeline's commands act on the active drawing view, or on none.
    kestopro::TimelineCommandAttachment::GetInstance()->SetDrawingView(view);
    SetAsCurrentCommandHandler(false);
}

void ViewCommandHandler::DeactivateView(CSketchView* view)
{
    if (view && view == m_view) {
        m_view = nullptr;
        kestopro::TimelineCommandAttachment::GetInstance()->SetDrawingView(nullptr);
    }
}

// ----- View

bool ViewCommandHandler::OnViewZoomIn(int32_t)
{
    if (!m_view)
        return false;
    m_view->ZoomIn();
    return true;
}

bool ViewCommandHandler::OnUpdateViewZoomIn(EnablementParms& parms)
{
    if (!m_view)
        return false;
    parms.enabled = true;
    return true;
}

bool ViewCommandHandler::OnViewZoomOut(int32_t)
{
    if (!m_view)
        return false;
    m_view->ZoomOut();
    return true;
}

bool ViewCommandHandler::OnUpdateViewZoomOut(EnablementParms& parms)
{
    return OnUpdateViewZoomIn(parms);
}

bool ViewCommandHandler::OnViewRulers(int32_t)
{
    if (!m_view || !m_rulers)
        return false;
    m_rulers->ShowRulers(!m_rulers->RulersShown());
    return true;
}

bool ViewCommandHandler::OnUpdateViewRulers(EnablementParms& parms)
{
    parms.enabled = m_view && m_rulers;
    parms.checked = parms.enabled && m_rulers->RulersShown();
    return true;
}

// ----- Magnification

bool ViewCommandHandler::OnMagnificationFitInWindow(int32_t)
{
    if (m_view)
        m_view->SetZoomToFit(true, true);
    return true;
}

bool ViewCommandHandler::OnUpdateMagnificationFitInWindow(EnablementParms& parms)
{
    parms.enabled = m_view != nullptr;
    parms.checked = m_view && m_view->GetFitFlag();
    return true;
}

bool ViewCommandHandler::OnMagnificationCenterStage(int32_t)
{
    if (m_view)
        m_view->BringToCenter();
    return true;
}

bool ViewCommandHandler::OnUpdateMagnificationCenterStage(EnablementParms& parms)
{
    if (!m_view) {
        parms.enabled = false;
        return true;
    }
    // Only when the visible part is narrower or lower than the extents.
    SRECT visible;
    m_view->ViewRect(&visible, false);
    const SRECT& extents = m_view->GetExtents();
    parms.enabled = visible.xmax - visible.xmin < extents.xmax - extents.xmin ||
                    visible.ymax - visible.ymin < extents.ymax - extents.ymin;
    return true;
}

bool ViewCommandHandler::OnMagnificationPercent(int32_t factor)
{
    if (!m_view)
        return true;
    if (m_view->GetFitFlag())
        m_view->SetZoomToFit(false, true);
    m_view->ZoomView(factor, false);
    return true;
}

bool ViewCommandHandler::OnUpdateMagnificationPercent(int32_t factor, EnablementParms& parms)
{
    if (!m_view) {
        parms.enabled = false;
        parms.checked = false;
        return true;
    }
    parms.enabled = true;
    const int64_t scale100 = m_view->Scale100();
    const int64_t expected = factor < 0x10000 ? (scale100 * factor + 0x8000) >> 16 : scale100 * (factor >> 16);
    parms.checked = m_view->GetScale() == expected;
    return true;
}

bool ViewCommandHandler::OnMagnificationShowFrame(int32_t)
{
    if (m_view)
        m_view->ZoomShowPage();
    return true;
}

bool ViewCommandHandler::OnMagnificationShowAll(int32_t)
{
    if (!m_view)
        return false;
    m_view->ZoomShowAll();
    return true;
}

bool ViewCommandHandler::OnUpdateMagnificationShow(EnablementParms& parms)
{
    if (!m_view)
        return false;
    parms.enabled = true;
    return true;
}
