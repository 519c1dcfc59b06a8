// A player tab of the document area on screen: the tab draws the background
// and the tab's movie view shows where the tab placed it.
#pragma once

#include <QWidget>

#include <functional>

#include "nubraui/ui/SubView.h"

namespace nubraui::ui {
class QtScrollView;
}

namespace kestopro::swfviewer {

class PlayerView;

class PlayerTabWidget : public QWidget {
public:
    using ViewOf = std::function<PlayerView*()>;
    using FrameOf = std::function<nubraui::ui::RectF()>;
    // `tab` draws the background; `view` and `frame` give the tab's view and
    // its place, asked again at each layout (the tab may make a new view).
    PlayerTabWidget(nubraui::ui::UI_SubView& tab, ViewOf view, FrameOf frame, QWidget* parent = nullptr);
    ~PlayerTabWidget() override;

    // The widget showing the movie view (null without a view).
    QWidget* GetMovieWidget() const;
    // Sizes the tab to the widget and puts the view where the tab wants it.
    void Place();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    nubraui::ui::UI_SubView& m_tab;
    ViewOf m_view;
    FrameOf m_frame;
    nubraui::ui::QtScrollView* m_back = nullptr;
    nubraui::ui::QtScrollView* m_movie = nullptr;
};

} // namespace kestopro::swfviewer
