// A scroll view whose content always fills it: no scroll bars, the
// content resized with the view.
#pragma once

#include <QResizeEvent>

#include "nubraui/ui/QtSubView.h"

namespace nubraui::ui {

class QtFittedScrollView : public QtScrollView {
public:
    QtFittedScrollView(UI_SubView* content, QWidget* parent) : QtScrollView(content, parent)
    {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        const QSize size = viewport()->size();
        if (Content()) {
            Content()->UI_SetSize(static_cast<float>(size.width()), static_cast<float>(size.height()));
            SetContentSize({static_cast<float>(size.width()), static_cast<float>(size.height())});
        }
        QtScrollView::resizeEvent(event);
    }
};

} // namespace nubraui::ui
