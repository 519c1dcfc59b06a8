// A test's view of the program's dialogs in the offscreen main window.
#pragma once

#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

namespace kestotest {

// Shows the dialogs on screen as the program does, and keeps the one that
// is open, so that a test reaches its controls by name.
class SeenDialogs : public nubraui::controls::UI_Dialog::Presenter {
public:
    SeenDialogs() : m_screen(nubraui::controls::UI_Dialog::SetPresenter(this)) {}
    ~SeenDialogs() override { nubraui::controls::UI_Dialog::SetPresenter(m_screen); }
    void RunModal(nubraui::controls::UI_Dialog& dialog) override
    {
        nubraui::controls::UI_Dialog* outer = current;
        current = &dialog;
        m_screen->RunModal(dialog);
        current = outer;
    }
    void Closed(nubraui::controls::UI_Dialog& dialog) override { m_screen->Closed(dialog); }
    void BeginSession(nubraui::controls::UI_Dialog& dialog) override { m_screen->BeginSession(dialog); }
    void PumpSession(nubraui::controls::UI_Dialog& dialog) override { m_screen->PumpSession(dialog); }
    void EndSession(nubraui::controls::UI_Dialog& dialog) override { m_screen->EndSession(dialog); }

    template <class T>
    T* Control(const char* name)
    {
        return current ? dynamic_cast<T*>(nubraui::controls::FindViewByID(*current, name)) : nullptr;
    }
    // Runs `user` on the dialog once it is on screen.
    void WhenShown(std::function<void(QDialog&)> user)
    {
        auto* poll = new QTimer;
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, [this, poll, user] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || !current)
                return;
            poll->stop();
            poll->deleteLater();
            user(*dialog);
        });
        poll->start();
    }

    nubraui::controls::UI_Dialog* current = nullptr;

private:
    nubraui::controls::UI_Dialog::Presenter* m_screen;
};

} // namespace kestotest
