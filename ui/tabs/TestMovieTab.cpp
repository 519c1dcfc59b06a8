#include "ui/tabs/TestMovieTab.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "AppFramework/SketchDocStage.h"
#include "Preferences/KSPreferences.h"
#include "Utility/FileOperations.h"
#include "Utility/TraceHost.h"
#include "Application/Application.h"
#include "AppDocuments/KsDocument.h"
#include "ui/pellow/PanelHider.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "ui/swfviewer/TestMovieCommands.h"

namespace kestopro {

const std::string TabType_TestMovieTab = "TestMovie_Tab";

namespace {

constexpr int kTwipsPerPixel = 20;

std::map<std::u16string, PELLOWPoint>& LastPositionMap()
{
    static std::map<std::u16string, PELLOWPoint> positions;
    return positions;
}

// The tabs that exist, the newest last.
std::vector<TestMovieTab*>& LiveTabs()
{
    static std::vector<TestMovieTab*> tabs;
    return tabs;
}

TestMovieTab::Screens& InstalledScreens()
{
    static TestMovieTab::Screens screens;
    return screens;
}

// Whether the movie is one of the application's open documents (a tab
// another run of the application left is not).
bool IsOpenMovie(const SwfDocument* movie)
{
    Application* app = Application::Get();
    if (!app || !movie)
        return false;
    const auto& documents = app->GetDocuments();
    return std::any_of(documents.begin(), documents.end(),
                       [movie](const auto& document) { return document.get() == movie; });
}

PELLOWRect MainWindowFrame()
{
    if (InstalledScreens().mainWindowFrame)
        return InstalledScreens().mainWindowFrame();
    PELLOWRect frame;
    PELLOWWidgetRef container = nullptr;
    if (PELLOWGetApplicationContainer(&container) == kPellowOK && container)
        PELLOWWidgetGetBounds(container, &frame);
    return frame;
}

PELLOWRect MonitorOf(const PELLOWRect& rect)
{
    if (InstalledScreens().monitorOf)
        return InstalledScreens().monitorOf(rect);
    PELLOWRect monitor;
    PELLOWGetMainScreenVisibleFrame(&monitor);
    return monitor;
}

} // namespace

OpaquePlayerInstance::OpaquePlayerInstance()
{
    if (!UseBrimlet())
        return;
    m_view = std::make_unique<swfviewer::SWFDocumentView>(true);
    if (swfviewer::KestoPlayerInstance* instance = m_view->GetPlayerInstance()) {
        instance->SetPlayerType(3);
        instance->QXP_SetDoNotDisplayWaterMark(true);
    }
}

bool OpaquePlayerInstance::UseBrimlet()
{
    return kestoprocore::KSPreferences::GetProfileBool(u"Settings", u"useBrimlet", true);
}

void OpaquePlayerInstance::OpenMovie(const revozodod::filesupport::File& file)
{
    kestoprocore::trace::TraceHost::Get().BringOutputWinToTopOnNextFlush(true);
    if (!m_view)
        return;
    try {
        if (SketchUtilities::FileExists(CString(file.FullPath())))
            m_view->LoadFromDisk(file.FullPath(), true);
    } catch (const std::exception&) {
        // A movie that fails to load leaves the view empty.
    }
    m_view->UI_SetShown(true);
}

TestMovieTab::TestMovieTab(pellowhost::ITabType tabType, std::u16string name, PELLOWWidgetRef hostView)
    : DocumentTarvelPanel(tabType, std::move(name), hostView, false)
{
    LiveTabs().push_back(this);
}

TestMovieTab::~TestMovieTab()
{
    std::erase(LiveTabs(), this);
    AttachView(nullptr);
    m_holder.reset();
}

void TestMovieTab::SetScreens(Screens screens)
{
    InstalledScreens() = std::move(screens);
}

void TestMovieTab::ClearLastPositions()
{
    LastPositionMap().clear();
}

void TestMovieTab::SetWindowFrame(const PELLOWRect& frame)
{
    m_windowFrame = frame;
    m_hasWindowFrame = true;
    // A floating document's window moved: its dock follows.
    if (PELLOWWidgetRef host = GetHostWidget(); host && PELLOWDocumentIsFloating(host))
        if (PELLOWWidgetRef dock = HostDock())
            PELLOWDockChangePreferredOrigin(dock, PELLOWPoint{frame.x, frame.y});
}

swfviewer::PlayerView* TestMovieTab::GetKestoPlayerView() const
{
    return m_holder ? m_holder->GetView() : nullptr;
}

void TestMovieTab::InitPlayerInstance()
{
    m_holder = std::make_unique<OpaquePlayerInstance>();
    if (swfviewer::SWFDocumentView* view = m_holder->GetView()) {
        view->SetScaleFactor(std::max(1.0, std::round(UI_GetScaleFactor())));
        AttachView(view->GetDocumentView());
        AttachPanelContents(view);
        view->UI_SetParent(this);
    }
}

void TestMovieTab::OpenMovie(const revozodod::filesupport::File& file)
{
    if (!m_holder) {
        InitPlayerInstance();
        SetName(file.GetTitle() + u".swf");
        m_moviePath = file.FullPath();
    }
    const bool sized = InitPlayerBounds(file);
    m_holder->OpenMovie(file);
    if (!sized) {
        std::int32_t width = 0, height = 0;
        if (swfviewer::PlayerView* view = GetKestoPlayerView())
            if (swfviewer::KestoPlayerInstance* instance = view->GetPlayerInstance())
                instance->QXP_GetMovieBounds(width, height);
        SetBoundsAndInitLocation(width, height, file);
    }
    UI_Show(true);
    if (swfviewer::PlayerView* view = GetKestoPlayerView())
        view->UI_GainKeyboardFocus(3);
    SetCurrentPanel();
    if (DocumentView* documentView = GetDocumentView())
        if (Application* app = Application::Get())
            app->NotifyDocumentViewActivationChanged(documentView);
}

bool TestMovieTab::InitPlayerBounds(const revozodod::filesupport::File& file)
{
    Application* app = Application::Get();
    BaseDocument* active = app ? app->GetActiveDocument() : nullptr;
    if (!active)
        return false;
    if (active->IsSwfDocument())
        return true;
    auto* drawing = active->IsKsDocument() ? static_cast<KsDocument*>(active) : nullptr;
    CSketchDoc* sketch = drawing ? drawing->GetSketchDoc() : nullptr;
    if (!sketch)
        return false;
    const SRECT& paper = StageOf(*sketch).PaperBounds();
    const int width = std::max(static_cast<int>((paper.xmax - paper.xmin) / kTwipsPerPixel), kMinMovieWidth);
    const int height = std::max(static_cast<int>((paper.ymax - paper.ymin) / kTwipsPerPixel), kMinMovieHeight);
    SetBoundsAndInitLocation(width, height, file);
    return true;
}

void TestMovieTab::SetBoundsAndInitLocation(int width, int height, const revozodod::filesupport::File& file)
{
    PELLOWRect rect{0, 0, static_cast<float>(width), static_cast<float>(height)};
    if (auto last = LastPositionMap().find(file.FullPath()); last != LastPositionMap().end()) {
        rect.x = std::trunc(last->second.x);
        rect.y = std::trunc(last->second.y);
    } else {
        const PELLOWRect frame = MainWindowFrame();
        const int frameX = static_cast<int>(frame.x), frameY = static_cast<int>(frame.y);
        const int frameW = static_cast<int>(frame.width), frameH = static_cast<int>(frame.height);
        rect.x = static_cast<float>(frameX + frameW / 2 - width / 2);
        rect.y = static_cast<float>(frameY + frameH / 2 - height / 2);
        // With another movie's window open, this one opens a step down and
        // to the right of the newest of them (back at the centre where that
        // would leave the monitor): no window opens right over another.
        const TestMovieTab* newest = nullptr;
        for (const TestMovieTab* tab : LiveTabs())
            if (tab != this && !tab->IsClosed() && tab->m_hasWindowFrame && tab->m_windowFrame.width > 0 &&
                IsOpenMovie(tab->m_document))
                newest = tab;
        if (newest) {
            const PELLOWRect step{newest->m_windowFrame.x + kCascadeStep, newest->m_windowFrame.y + kCascadeStep,
                                  rect.width, rect.height};
            const PELLOWRect monitor = MonitorOf(step);
            if (step.x + step.width <= monitor.x + monitor.width && step.y + step.height <= monitor.y + monitor.height) {
                rect.x = step.x;
                rect.y = step.y;
            }
        }
    }
    // Kept on its monitor; a window wholly off it gets no bounds.
    // The floating window's frame around the movie.
    float marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    if (PELLOWWidgetRef host = GetHostWidget();
        host && PELLOWDocumentGetFloatingWindowMargin(host, &marginLeft, &marginTop, &marginRight, &marginBottom) ==
                    kPellowOK) {
        const int left = static_cast<int>(marginLeft), top = static_cast<int>(marginTop);
        rect.x -= static_cast<float>(left);
        rect.y -= static_cast<float>(top);
        rect.width += static_cast<float>(left + static_cast<int>(marginRight));
        rect.height += static_cast<float>(top + static_cast<int>(marginBottom));
    }
    const PELLOWRect monitor = MonitorOf(rect);
    const float left = std::max(rect.x, monitor.x), top = std::max(rect.y, monitor.y);
    const float right = std::min(rect.x + rect.width, monitor.x + monitor.width);
    const float bottom = std::min(rect.y + rect.height, monitor.y + monitor.height);
    if (right - left < 1 || bottom - top < 1)
        rect = PELLOWRect{};
    else
        rect = PELLOWRect{left, top, right - left, bottom - top};
    if (PELLOWWidgetRef host = GetHostWidget()) {
        PELLOWDocumentChangeWidthRange(host, kMinMovieWidth, monitor.width);
        PELLOWDocumentChangeHeightRange(host, kMinMovieHeight, monitor.height);
        PELLOWDocumentChangePreferredWindowBounds(host, rect);
    }
    m_windowBounds = rect;
    m_windowFrame = rect;
    if (swfviewer::PlayerView* view = GetKestoPlayerView())
        view->UI_SetSize(static_cast<float>(width), static_cast<float>(height));
}

PELLOWWidgetRef TestMovieTab::HostDock() const
{
    PELLOWWidgetRef widget = GetHostWidget();
    while (widget && !PELLOWIsDock(widget)) {
        PELLOWWidgetRef parent = nullptr;
        if (PELLOWWidgetGetParent(widget, &parent) != kPellowOK)
            return nullptr;
        widget = parent;
    }
    return widget;
}

void TestMovieTab::SaveLastPosition()
{
    if (m_moviePath.empty())
        return;
    // The window's place is its dock's preferred origin; a tab shown without
    // a framework document keeps the frame its window reported.
    if (GetHostWidget()) {
        PELLOWPoint origin;
        if (PELLOWWidgetRef dock = HostDock(); dock && PELLOWDockGetPreferredOrigin(dock, &origin) == kPellowOK)
            LastPositionMap()[m_moviePath] = origin;
        return;
    }
    if (m_hasWindowFrame)
        LastPositionMap()[m_moviePath] = PELLOWPoint{m_windowFrame.x, m_windowFrame.y};
}

void TestMovieTab::SetDocument(SwfDocument* document)
{
    m_document = document;
    if (!document || !m_holder || !m_holder->GetView())
        return;
    m_holder->GetView()->AttachDoc(*document);
    AttachView(m_holder->GetView()->GetDocumentView());
}

void TestMovieTab::ReleaseAttachedDocument()
{
    m_document = nullptr;
    AttachView(nullptr);
    // The movie's document view names the document: it must not outlive it
    // as anyone's active view.
    if (m_holder && m_holder->GetView())
        m_holder->GetView()->DetachDoc();
}

BaseDocument* TestMovieTab::GetDocument()
{
    return IsClosed() ? nullptr : m_document;
}

void TestMovieTab::Focus()
{
    UI_Show(true);
    if (m_bringToFront)
        m_bringToFront();
}

void TestMovieTab::DoClose()
{
    SaveLastPosition();
    DocumentTarvelPanel::DoClose();
}

void TestMovieTab::ListenToMessage(const orrin::app::DocStatusMessage& message)
{
    DocumentTarvelPanel::ListenToMessage(message);
    if (IsClosed() || !message.BecameActive() || !m_document || message.GetDocument() != m_document)
        return;
    // Floating panels over the movie step aside until a drawing is active again.
    pellowhost::PanelHider::GetInstance().HideObscurringPanels(m_windowFrame);
}

std::int32_t TestMovieTab::HandleHostEvent(PELLOWFourCC code, void* context, PELLOWDictionaryRef dictionary)
{
    switch (code) {
    case PellowFourCC("ddcl"): {
        BaseDocument* document = GetDocument();
        Application* app = Application::Get();
        if (!document || !app)
            return kPellowNotHandled;
        m_closeRunning = true;
        const bool closed = app->CloseSpecificDocument(document, false);
        m_closeRunning = false;
        return closed ? kPellowNotHandled : 2;
    }
    case PellowFourCC("dctg"): {
        BaseDocument* document = GetDocument();
        if (!document || m_closeRunning)
            return kPellowNotHandled;
        bool toggled = false;
        PELLOWWidgetRef view = nullptr;
        if (dictionary) {
            PELLOWDictionaryGetBool(dictionary, PellowFourCC("iztg"), &toggled);
            PELLOWDictionaryGetView(dictionary, PellowFourCC("diro"), &view);
        }
        Application* app = Application::Get();
        if (toggled && view == GetHostWidget() && app && app->GetActiveDocument() != document)
            pellowhost::PellowWorkspaceUtil::SetFocusedTabPanel(this, true, false);
        return kPellowNotHandled;
    }
    default: return PellowPanel::HandleHostEvent(code, context, dictionary);
    }
}

void TestMovieTab::UI_SizeChanged()
{
    DocumentTarvelPanel::UI_SizeChanged();
    if (swfviewer::PlayerView* view = GetKestoPlayerView()) {
        const nubraui::ui::RectF rect = UI_GetLocalRectF();
        view->UI_SetSize(rect.width, rect.height);
    }
}

bool TestMovieTab::UI_DoCursor(nubraui::ui::UI_Node* node, nubraui::ui::PointF point, std::uint8_t modifiers)
{
    swfviewer::PlayerView* view = GetKestoPlayerView();
    return !view || view->UI_DoCursor(node, point, modifiers);
}

bool TestMovieTab::UI_DoMouseActivate()
{
    pellowhost::PellowWorkspaceUtil::ClearPanelFocus(false);
    return false;
}

std::shared_ptr<TestMovieTab> OpenSWFDocument(const revozodod::filesupport::File& file)
{
    // With a workspace the tab is a framework document floating in a window
    // of its own; without a panel host the factory builds it unregistered
    // and without a framework document.
    std::shared_ptr<TestMovieTab> tab;
    if (pellowhost::PellowWorkspace* workspace = pellowhost::PellowWorkspace::Get()) {
        tab = std::dynamic_pointer_cast<TestMovieTab>(
            pellowhost::PellowWorkspaceUtil::AddTab(workspace, pellowhost::kTestMovieTab, nullptr, true));
    } else {
        pellowhost::PanelManager* manager = pellowhost::PanelManager::PeekInstance();
        tab = std::dynamic_pointer_cast<TestMovieTab>(
            manager ? manager->ConstructTabPanel(pellowhost::kTestMovieTab, nullptr)
                    : pellowhost::PanelFactory().ConstructTabPanel(pellowhost::kTestMovieTab, nullptr));
        if (tab)
            tab->Initialize();
    }
    if (!tab)
        return nullptr;
    tab->FinishCreate();
    tab->OpenMovie(file);
    if (swfviewer::PlayerView* view = tab->GetKestoPlayerView())
        if (swfviewer::KestoPlayerInstance* player = view->GetPlayerInstance())
            swfviewer::TestMovieCommandAttachment::ApplyZoomPreference(*player);
    return tab;
}

} // namespace kestopro
