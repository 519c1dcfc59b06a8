/*
 * Builds one stage tab: a drawing's view in a scroll area, with an edit bar above it and rulers
 * along two sides. The constructor wires these parts together, but the view is set up for its page
 * only by EnsureInitialUpdate, once the tab is shown, resized while visible, made current or asked
 * for directly. Changes of size, rulers or edit bar go through LayoutChildren, which takes its
 * rectangles from ComputeChildRects. Becoming current publishes the view as the application's
 * active one, and CurrentPanelLeft withdraws it. Most parts hold bare pointers to the view, so the
 * destructor takes them down in a fixed order.
 */
#include "ui/documenttabs/SketchViewPanel.h"

#include <QGridLayout>

#include <algorithm>
#include <QResizeEvent>
#include <QShowEvent>

#include "AppFramework/SketchDocStage.h"
#include "Application/Application.h"
#include "SketchView/ViewTools.h"
#include "Preferences/KSPreferences.h"
#include "Stage/UI_Ruler.h"
#include "ui/documenttabs/StageEditBar.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "nubraui/ui/QtSubView.h"
#include "AppDocuments/KsDocument.h"

const std::string TabType_SketchView = "KS_SketchView";

namespace {

const char16_t* const kEditBarSection = u"Frame Settings";
// Read in the constructor and written in ShowStageEditbar. Saved settings are found by this exact
// spelling, so changing it would lose the user's choice.
const char16_t* const kEditBarKey = u"Edit Bar Visiblity";

// A ruler on screen: its view takes the size of the slot, the ruler draws
// and takes presses; it never scrolls (the ruler follows the stage).
class RulerWidget : public nubraui::ui::QtScrollView
{
public:
    // The scroll view shows the ruler while m_view, which is not owned, takes the size. The parent
    // must already have a layout, as the widgets made by Slot do.
    RulerWidget(UI_RulerView* view, QWidget* parent) : QtScrollView(view->GetRuler(), parent), m_view(view)
    {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A click on a ruler must not take the keyboard from the stage.
        setFocusPolicy(Qt::NoFocus);
        parent->layout()->addWidget(this);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QtScrollView::resizeEvent(event);
        // The viewport's size is used, not the widget's, since that is the area the ruler draws
        // in. The origin is worked out again after each change of size.
        m_view->UI_SetSize(static_cast<float>(viewport()->width()), static_cast<float>(viewport()->height()));
        m_view->UpdateRulerOrigin();
    }

private:
    UI_RulerView* m_view;
};

// An empty holder whose layout has no margins or spacing, so the one widget put in it fills it
// exactly.
QWidget* Slot(QWidget* parent, const char* name)
{
    auto* slot = new QWidget(parent);
    slot->setObjectName(QString::fromLatin1(name));
    auto* layout = new QGridLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return slot;
}

} // namespace

SketchViewPanel::SketchViewPanel(kestopro::KsDocument& document, QWidget* parent, PELLOWWidgetRef hostView)
    : QWidget(parent), DocumentTarvelPanel(pellowhost::kStageViewTab, u"", hostView, false), m_document(document),
      m_view(std::make_unique<TarvelSketchView>(document))
{
    m_editBar = Slot(this, "editBar");
    m_corner = Slot(this, "rulerCorner");
    m_corner->setFixedSize(kRulerSize, kRulerSize);
    m_topRuler = Slot(this, "topRuler");
    m_topRuler->setFixedHeight(kRulerSize);
    m_leftRuler = Slot(this, "leftRuler");
    m_leftRuler->setFixedWidth(kRulerSize);
    m_scroll = new nubraui::ui::QtScrollView(m_view.get(), this);
    m_scroll->setObjectName(QStringLiteral("stage"));
    // The link runs both ways: the scroll view was built on the view, and the view now knows its
    // scroll view. The destructor has to undo both.
    m_view->SetScrollView(m_scroll);
    // The edit bar follows the view's levels from before its first page.
    m_stageEditBar = new tarvel::StageEditBar(m_view.get(), m_editBar);
    m_stageEditBar->CreateControlsContainer();
    m_editBar->layout()->addWidget(m_stageEditBar);
    // With nothing saved the default of 1 shows the bar.
    m_editBarShown = kestoprocore::KSPreferences::GetProfileInt(kEditBarSection, kEditBarKey, 1) != 0;
    m_editBar->setVisible(m_editBarShown);
    m_rulers = std::make_unique<StageRulers>(m_view.get());
    // Indexed by orientation in the loop below, so the order must stay that of the constants:
    // horizontal, vertical, corner.
    QWidget* places[3] = {m_topRuler, m_leftRuler, m_corner};
    for (int orientation = kRulerHorizontal; orientation <= kRulerCorner; ++orientation)
        m_rulerWidgets[orientation] = new RulerWidget(m_rulers->GetRulerView(orientation), places[orientation]);
    // The scroll view and the rulers are the tab's child nodes: the stage
    // holding the keyboard focus lies inside the tab.
    m_scroll->UI_SetParent(this);
    for (nubraui::ui::QtScrollView* ruler : m_rulerWidgets)
        ruler->UI_SetParent(this);
    // Hidden until the view's set-up shows them.
    for (QWidget* place : places)
        place->setVisible(false);
    // The document comes last, when the scroll view, edit bar and rulers that follow the view are
    // in place.
    m_view->AttachDoc(&document);
    AttachView(m_view.get());
    SetName(QString::fromStdU16String(document.GetTitle()));
}

// Gives null for an orientation out of range, and also once the destructor has deleted the rulers.
nubraui::ui::QtScrollView* SketchViewPanel::GetRulerWidget(int orientation) const
{
    return orientation >= kRulerHorizontal && orientation <= kRulerCorner ? m_rulerWidgets[orientation] : nullptr;
}

SketchViewPanel::~SketchViewPanel()
{
    // The view and rulers are let go of while the tab is whole.
    DeactivateView();
    // Clears the application's pointers to this view and tab while both still exist.
    CurrentPanelLeft();
    // The workspace drops a tab when its drawing closes, or at its own end:
    // the tab base takes no document along.
    AttachView(nullptr);
    // The rulers and the node let go of the view, the document and the
    // scroll view before they go.
    for (nubraui::ui::QtScrollView*& ruler : m_rulerWidgets) {
        // The child widgets are deleted by hand because QWidget's own destructor would do it only
        // after the members, the view among them, were gone. The ruler widgets point into
        // m_rulers, so they go before it.
        delete ruler;
        ruler = nullptr;
    }
    m_rulers.reset();
    delete m_stageEditBar;
    m_stageEditBar = nullptr;
    m_view->ReleaseAttachedDocument();
    m_view->SetScrollView(nullptr);
    // Built on the view, so it goes first; the view was told to forget it just above.
    delete m_scroll;
    m_scroll = nullptr;
    m_view.reset();
}

void SketchViewPanel::ShowRulers(bool show)
{
    // Set before LayoutChildren, which reads it to decide whether the rulers take space from the
    // stage.
    m_rulersShown = show;
    m_corner->setVisible(show);
    m_topRuler->setVisible(show);
    m_leftRuler->setVisible(show);
    LayoutChildren(rect());
    m_rulers->ShowRulers(show);
    // The document remembers it for the next tab on it.
    if (CSketchDoc* doc = m_document.GetSketchDoc())
        StageOf(*doc).SetRulerSetting(show ? 1 : 0);
}

void SketchViewPanel::ShowStageEditbar(bool show)
{
    if (show != m_editBarShown) {
        m_editBarShown = show;
        m_editBar->setVisible(show);
        LayoutChildren(rect());
    }
    // Written even when nothing changed on screen. Unlike the rulers, which are remembered by the
    // document, this is one setting that tabs opened later start from.
    kestoprocore::KSPreferences::WriteProfileInt(kEditBarSection, kEditBarKey, show ? 1 : 0);
}

void SketchViewPanel::SetName(const QString& name)
{
    m_name = name;
    PellowPanel::SetName(name.toStdU16String());
    UpdateDisplayName();
    UpdateTabToolTip();
}

void SketchViewPanel::UpdateTabToolTip()
{
    const std::u16string path = m_document.GetPathName();
    // A document without a path shows its title instead.
    SetToolTip(path.empty() ? m_document.GetTitle() : path);
    UpdateDisplayToolTip();
}

void SketchViewPanel::DoSaveStateData(revozodod::proplist::PropList& list)
{
    if (!IsClosed())
        list.SetValue(kDocumentPathKey, m_document.GetPathName());
}

// The second tab of a changed document named "Walk" reads "Walk:2*". The first tab gets no number,
// even when there are others.
QString SketchViewPanel::Decorated(const QString& text) const
{
    QString decorated = text;
    if (m_windowCount > 1)
        decorated += QStringLiteral(":") + QString::number(m_windowCount);
    if (m_document.DoIsDirty())
        decorated += QStringLiteral("*");
    return decorated;
}

QString SketchViewPanel::GetDisplayName() const
{
    return Decorated(m_name);
}

QString SketchViewPanel::GetDisplayToolTip() const
{
    return Decorated(QString::fromStdU16String(GetToolTip()));
}

void SketchViewPanel::UpdateDisplayName()
{
    setWindowTitle(GetDisplayName());
    SetTabLabels(GetDisplayName().toStdU16String());
    ResetAutomationWindowTitle();
}

void SketchViewPanel::UpdateDisplayToolTip()
{
    setToolTip(GetDisplayToolTip());
    SetTabToolTipLabel(GetDisplayToolTip().toStdU16String());
}

void SketchViewPanel::SetWindowCount(int count)
{
    const int old = m_windowCount;
    m_windowCount = count;
    // Going from 0 to 1 changes nothing visible and is skipped; going from 2 to 1 must remove the
    // ":2".
    if (count != old && (old > 1 || count > 1)) {
        UpdateDisplayName();
        UpdateDisplayToolTip();
    }
}

// Runs its work once, however many of its callers come first.
void SketchViewPanel::EnsureInitialUpdate()
{
    if (m_initialised)
        return;
    LayoutChildren(rect());
    // Set after the layout, so that LayoutChildren does not yet measure or fit a page, and before
    // InitialUpdate, so that a call coming back here returns at once.
    m_initialised = true;
    const QSize size = m_scroll->viewport()->size();
    m_scroll->UI_SetSize(size.width(), size.height());
    m_view->UI_SetSize(size.width(), size.height());
    m_view->InitialUpdate(nullptr);
    m_scroll->viewport()->update();
}

// Works on numbers only and touches no widget. For 800 by 600, a bar of 30 and rulers 20 thick,
// the corner is at (0, 30), the top ruler is 780 wide from x 20, the left ruler 550 high from y
// 50, and the stage gets 780 by 550 at (20, 50). Parts not shown keep empty rectangles.
SketchViewPanel::ChildRects SketchViewPanel::ComputeChildRects(const QRect& rect, bool editBarShown, int editBarHeight,
                                                               bool rulersShown)
{
    ChildRects out;
    QRect content = rect;
    if (editBarShown) {
        // A bar taller than the tab is cut to the tab's height, so the rest never gets a negative
        // height.
        const int height = std::clamp(editBarHeight, 0, rect.height());
        out.editBar = QRect(rect.x(), rect.y(), rect.width(), height);
        content.setTop(content.top() + height);
    }
    if (rulersShown) {
        // The rulers start where the stage starts: their origin is the
        // stage view's own.
        const int thickness = std::min({kRulerSize, content.width(), content.height()});
        out.corner = QRect(content.x(), content.y(), thickness, thickness);
        out.topRuler = QRect(content.x() + thickness, content.y(), content.width() - thickness, thickness);
        out.leftRuler = QRect(content.x(), content.y() + thickness, thickness, content.height() - thickness);
        content.adjust(thickness, thickness, 0, 0);
    }
    out.scroll = content;
    return out;
}

void SketchViewPanel::LayoutChildren(const QRect& rect)
{
    const ChildRects rects =
        ComputeChildRects(rect, m_editBarShown, m_editBar->sizeHint().height(), m_rulersShown);
    if (m_editBarShown)
        m_editBar->setGeometry(rects.editBar);
    if (m_rulersShown) {
        m_topRuler->setGeometry(rects.topRuler);
        m_leftRuler->setGeometry(rects.leftRuler);
        m_corner->setGeometry(rects.corner);
        m_corner->raise();
    }
    m_scroll->setGeometry(rects.scroll);
    // Until the view is set up for its page there is nothing to fit.
    if (!m_initialised || !m_view->GetDocument())
        return;
    // The extents are renewed for the new size before the page is fitted to it. Without the fit
    // flag the user's zoom stays.
    m_view->BufferNeedsResize();
    m_view->UpdateExtents();
    if (m_view->GetFitFlag())
        m_view->ZoomShowPage();
    if (m_editBarShown && m_stageEditBar)
        m_stageEditBar->UpdateCenterButton();
}

void SketchViewPanel::ReleaseAttachedDocument()
{
    if (m_view)
        m_view->ReleaseAttachedDocument();
}

void SketchViewPanel::UI_FocusChanged(bool focused)
{
    // The focus given to the tab goes on to its stage.
    if (focused && UI_HasKeyboardFocus() && m_view && !IsClosed())
        m_view->UI_GainKeyboardFocus(UI_GetFocusReason());
    DocumentTarvelPanel::UI_FocusChanged(focused);
}

void SketchViewPanel::SetCurrentPanel()
{
    if (GetCurrentDocumentViewPanel() == this || !IsCreated() || IsClosed())
        return;
    // Set up for its page before the commands and tools take the view.
    EnsureInitialUpdate();
    // The base may not make this tab current, so the check after it keeps the view from being
    // published for a tab that is not.
    DocumentTarvelPanel::SetCurrentPanel();
    if (GetCurrentDocumentViewPanel() != this)
        return;
    ::SetActiveSketchView(m_view.get());
    if (ViewCommandHandler* commands = ViewCommandHandler::GetInstance())
        commands->SetActiveTabRulers(this);
}

// Each pointer is cleared only if it is still this tab's, since another tab may have registered
// itself already.
void SketchViewPanel::CurrentPanelLeft()
{
    if (::GetActiveSketchView() == m_view.get())
        ::SetActiveSketchView(nullptr);
    if (ViewCommandHandler* commands = ViewCommandHandler::GetInstance();
        commands && commands->GetActiveTabRulers() == this)
        commands->SetActiveTabRulers(nullptr);
}

std::int32_t SketchViewPanel::HandleHostEvent(PELLOWFourCC code, void* context, PELLOWDictionaryRef dictionary)
{
    // The numbers depend on the order of the tabs, so they are counted again for all of them. The
    // event counts as handled even without an application; other codes go to the base.
    if (code == PellowFourCC("dcmv")) {
        if (kestopro::Application* app = kestopro::Application::Get())
            app->UpdateWindowCounts();
        return kPellowHandled;
    }
    return DocumentTarvelPanel::HandleHostEvent(code, context, dictionary);
}

void SketchViewPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutChildren(rect());
    // While hidden the tab is only laid out; its first set-up waits for showEvent or another
    // caller, when the size is real.
    if (isVisible())
        EnsureInitialUpdate();
}

void SketchViewPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    EnsureInitialUpdate();
}
