/*
 * Stacks two frameless scroll views in one widget: a back one that fills it with the tab's own
 * drawing, and a movie one laid over it at the rectangle the frame callback gives. Place does the
 * layout and runs at each resize, and owners call it too when the view may have changed. The back
 * view lives as long as the widget, while the movie view is made, replaced or dropped as the view
 * callback's answer changes.
 */
#include "ui/tabs/front/PlayerTabWidget.h"

#include <QResizeEvent>

#include <cmath>

#include "nubraui/ui/QtSubView.h"
#include "ui/swfviewer/PlayerView.h"

namespace kestopro::swfviewer {

namespace {

nubraui::ui::QtScrollView* MakePlayerTabScrollView(nubraui::ui::UI_SubView* content, QWidget* parent)
{
    auto* scroll = new nubraui::ui::QtScrollView(content, parent);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    return scroll;
}

} // namespace

PlayerTabWidget::PlayerTabWidget(nubraui::ui::UI_SubView& tab, ViewOf view, FrameOf frame, QWidget* parent)
    : QWidget(parent), m_tab(tab), m_view(std::move(view)), m_frame(std::move(frame))
{
    setObjectName(QStringLiteral("PlayerTab"));
    m_back = MakePlayerTabScrollView(&m_tab, this);
    m_back->setObjectName(QStringLiteral("PlayerTabBackground"));
}

PlayerTabWidget::~PlayerTabWidget()
{
    // The scroll views go before the nodes they show.
    delete m_movie;
    m_movie = nullptr;
    delete m_back;
    m_back = nullptr;
}

QWidget* PlayerTabWidget::GetMovieWidget() const
{
    return m_movie;
}

void PlayerTabWidget::Place()
{
    m_back->setGeometry(rect());
    m_back->SetContentSize({static_cast<float>(width()), static_cast<float>(height())});
    m_tab.UI_SetSize(static_cast<float>(width()), static_cast<float>(height()));
    PlayerView* view = m_view ? m_view() : nullptr;
    // A scroll view stays tied to the view it was built on, so another view, or none, means
    // deleting it here and building a new one below.
    if (m_movie && m_movie->Content() != view) {
        delete m_movie;
        m_movie = nullptr;
    }
    if (!view)
        return;
    if (!m_movie) {
        m_movie = MakePlayerTabScrollView(view, this);
        m_movie->setObjectName(QStringLiteral("PlayerTabMovie"));
        // The movie's scroll view is a child node of the tab: the movie
        // holding the keyboard focus lies inside the tab.
        m_movie->UI_SetParent(&m_tab);
    }
    const nubraui::ui::RectF frame = m_frame ? m_frame() : nubraui::ui::RectF{};
    // The position is rounded but the size is cut: a frame with x 10.6 and width 200.9 gives a
    // widget at 11 that is 200 wide, while the content keeps 200.9.
    m_movie->setGeometry(static_cast<int>(std::lround(frame.x)), static_cast<int>(std::lround(frame.y)),
                         static_cast<int>(frame.width), static_cast<int>(frame.height));
    m_movie->SetContentSize({frame.width, frame.height});
    view->UI_SetSize(frame.width, frame.height);
    m_movie->setVisible(frame.width > 0 && frame.height > 0);
    m_movie->raise();
    m_tab.UI_Invalidate();
}

void PlayerTabWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Place();
}

} // namespace kestopro::swfviewer
