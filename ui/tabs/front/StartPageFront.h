// The start page on the Qt front: the start page tab (made through the
// workspace on its welcome screen when there is one) shown over the document
// area while no document is open. The first document to open closes it at the
// next idle pass; when the last one closes it comes back, reloaded.
#pragma once

#include <QObject>

#include <memory>

#include "orrin/AppBase.h"
#include "ui/tabs/StartPageTab.h"

class QWidget;

namespace kestopro::swfviewer {

class PlayerTabWidget;

class StartPageFront : public QObject, private orrin::messaging::Listener<const orrin::app::DocStatusMessage&> {
public:
    // `documentArea` is the widget the document tabs fill.
    explicit StartPageFront(QWidget* documentArea);
    ~StartPageFront() override;
    StartPageFront(const StartPageFront&) = delete;
    StartPageFront& operator=(const StartPageFront&) = delete;

    StartPageTab* GetTab() const { return m_tab.get(); }
    QWidget* GetPage() const;
    QWidget* GetMovieWidget() const;
    bool IsShown() const;
    // Shows the page, reloaded, when no document is open.
    void Reload();
    // Hides the page (it comes back with the next reload).
    void Close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ListenToMessage(const orrin::app::DocStatusMessage& message) override;

private:
    // The page's background in the current theme.
    void ApplyTheme();
    // Fills the document area and centres the movie in it.
    void Place();

    QWidget* m_area;
    std::shared_ptr<StartPageTab> m_tab;
    PlayerTabWidget* m_page = nullptr;
    // Idle tasks queued here run only while the page exists.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace kestopro::swfviewer
