/*
 * Brings the panel host up on the main window and takes it down again. The constructor's order
 * matters: the presenter exists first, then the application makes the workspace, which is started
 * and shown, then the hooks are installed, and a last Sync brings the presenter up to date. The
 * hooks on PellowWorkspace, PellowTopLevelWindow and PellowPanel are static and capture the window
 * or this object, so the destructor clears them. A failed start throws before any of those hooks
 * is set, so none is left behind.
 */
#include "ui/pellow/front/PanelHostFront.h"

#include <QMainWindow>
#include <QPixmap>

#include "nubraui/QtFront.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "Application/Application.h"
#include "AppResources/Icons.h"
#include "ui/pellow/PellowPanel.h"
#include "ui/pellow/PellowTopLevelWindow.h"
#include "ui/pellow/PellowWorkspace.h"
#include "ui/pellow/WorkspacePaths.h"

namespace pellowhost {

namespace {

// A panel menu's items as the presenter shows them, submenus nested.
std::vector<nubraui::pellow::QtPellowPresenter::MenuItem> PresenterMenuItems(const std::vector<FlyoutMenu::Item>& items)
{
    std::vector<nubraui::pellow::QtPellowPresenter::MenuItem> shown;
    shown.reserve(items.size());
    // Recursion ends at an item with an empty submenu, which yields an empty vector.
    for (const FlyoutMenu::Item& item : items)
        shown.push_back({item.text, item.command, item.enabled, item.checked, PresenterMenuItems(item.submenu)});
    return shown;
}

} // namespace

PanelHostFront::PanelHostFront(kestopro::Application& app, QMainWindow* window)
    : m_presenter(std::make_unique<nubraui::pellow::QtPellowPresenter>(window))
{
    // Set before InitWorkspace so that the workspace the application makes is a PellowWorkspace.
    app.SetWorkspaceFactory([](kestopro::Application& owner) { return std::make_shared<PellowWorkspace>(&owner); });
    m_workspace = app.InitWorkspace();
    if (!m_workspace)
        ThrowPanelHostError("the application made no workspace");
    // Without a window the default QRect starts the framework with a rectangle of zero size at 0,
    // 0.
    const QRect frame = window ? window->geometry() : QRect();
    if (!m_workspace->Initialize({static_cast<float>(frame.x()), static_cast<float>(frame.y()),
                                  static_cast<float>(frame.width()), static_cast<float>(frame.height())}))
        ThrowPanelHostError("the panel framework could not be started");
    m_workspace->ShowWorkspace();
    m_workspace->InitWorkpsaceMenuHelper(app.GetWSMenu());
    PellowWorkspace::SetModalQuery([] { return nubraui::ApplicationCallHold::IsHeld(); });
    // An activated top-level window takes the desktop's keyboard focus.
    PellowTopLevelWindow::SetActivator([window](bool activate) {
        if (activate && window) {
            window->raise();
            window->activateWindow();
        }
    });
    PellowTopLevelWindow::SetTitleShower([window](const std::u16string& title) {
        if (window)
            window->setWindowTitle(QString::fromStdU16String(title));
    });
    // Panels hand the framework their icons as framework images.
    m_presenter->SetIconReader([this](const void* icon) {
        const auto* image = static_cast<const PellowImage*>(icon);
        // An image without an icon has no key to cache under and shows as an empty QIcon.
        if (!image->icon)
            return QIcon();
        auto it = m_icons.find(image->icon);
        if (it == m_icons.end()) {
            QPixmap pixmap;
            QIcon read;
            // When decoding fails, the empty icon is cached too, so bad data is not decoded again.
            if (pixmap.loadFromData(image->icon->bytes.data(), static_cast<unsigned>(image->icon->bytes.size()))) {
                // A 32-pixel-wide pixmap for an image width of 16 gets ratio 2 and is drawn 16
                // wide; a width of 0 would divide by zero.
                if (image->width > 0)
                    pixmap.setDevicePixelRatio(pixmap.width() / static_cast<qreal>(image->width));
                read = QIcon(pixmap);
            }
            // The key is the shared pointer itself, which keeps the icon alive, so its address
            // cannot come to mean another icon.
            it = m_icons.emplace(image->icon, read).first;
        }
        return it->second;
    });
    PellowPanel::SetFlyoutMenuRunner([this](PellowPanel& panel, const FlyoutMenu& menu, const nubraui::ui::RectF& at) {
        const std::vector<nubraui::pellow::QtPellowPresenter::MenuItem> items = PresenterMenuItems(menu.items);
        QWidget* view = m_presenter->ViewOf(panel.GetHostWidget());
        // The menu's point is the rectangle's lower left corner, fractions cut off: x 10, y 20,
        // height 16 gives (10, 36).
        return nubraui::pellow::QtPellowPresenter::RunMenu(
            view, QPoint(static_cast<int>(at.x), static_cast<int>(at.y + at.height)), items);
    });
    m_presenter->Sync();
}

PanelHostFront::~PanelHostFront()
{
    PellowWorkspace::SetModalQuery(nullptr);
    PellowTopLevelWindow::SetActivator(nullptr);
    PellowTopLevelWindow::SetTitleShower(nullptr);
    PellowPanel::SetFlyoutMenuRunner(nullptr);
    // Reset by hand because m_icons is declared later and would be destroyed first, while the
    // presenter's icon reader still refers to it.
    m_presenter.reset();
}

} // namespace pellowhost
