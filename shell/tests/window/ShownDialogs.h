// Dialogs of the main window on screen in a test: shown as the program
// shows them, with the one that is open kept so that a test reaches its
// controls by name, and a step run once it is on screen.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

#include "nubraui/controls/Controls.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/ListControls.h"
#include "shell/tests/window/NodeInput.h"

namespace kestotest {

class ShownDialogs : public nubraui::controls::UI_Dialog::Presenter {
public:
    using UI_Dialog = nubraui::controls::UI_Dialog;
    ShownDialogs() : m_screen(UI_Dialog::SetPresenter(this)) {}
    // A step still waiting for its dialog goes with the object: it would
    // answer a later case's dialog with what this case left.
    ~ShownDialogs() override
    {
        for (const QPointer<QTimer>& poll : m_polls)
            delete poll.data();
        UI_Dialog::SetPresenter(m_screen);
    }
    ShownDialogs(const ShownDialogs&) = delete;
    ShownDialogs& operator=(const ShownDialogs&) = delete;
    void RunModal(UI_Dialog& dialog) override
    {
        UI_Dialog* outer = current;
        current = &dialog;
        m_screen->RunModal(dialog);
        current = outer;
    }
    void Closed(UI_Dialog& dialog) override { m_screen->Closed(dialog); }
    void BeginSession(UI_Dialog& dialog) override { m_screen->BeginSession(dialog); }
    void PumpSession(UI_Dialog& dialog) override { m_screen->PumpSession(dialog); }
    void EndSession(UI_Dialog& dialog) override { m_screen->EndSession(dialog); }

    template <class T>
    T* Control(const char* name)
    {
        return current ? dynamic_cast<T*>(nubraui::controls::FindViewByID(*current, name)) : nullptr;
    }
    // Runs `user` on the dialog once it is on screen.
    void WhenShown(std::function<void(QDialog&)> user)
    {
        auto* poll = new QTimer;
        m_polls.emplace_back(poll);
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

    // Once the dialog is on screen, types into its number fields in order
    // (field name, text), each but the last ended with Tab, the last with
    // Return; `closed` tells whether Return closed the dialog. A dialog
    // without one of the fields, or that stays open, is cancelled.
    void TypeWhenShown(std::vector<std::pair<const char*, const char*>> typed, bool& closed)
    {
        closed = false;
        WhenShown([this, typed, &closed](QDialog& window) {
            for (size_t i = 0; i < typed.size(); ++i) {
                auto* field = Control<nubraui::controls::UI_NumberEdit>(typed[i].first);
                if (!field ||
                    !TypeIntoTextField(field, typed[i].second, i + 1 < typed.size() ? Ending::kTab : Ending::kReturn,
                                       &window))
                    return current->RequestCancel();
            }
            closed = !window.isVisible();
            if (!closed)
                current->RequestCancel();
        });
    }

    UI_Dialog* current = nullptr;

private:
    UI_Dialog::Presenter* m_screen;
    std::vector<QPointer<QTimer>> m_polls;
};

} // namespace kestotest
