// Support of the on-screen (offscreen) dialog tests: the application with its
// real main window and the Qt dialog presenter, and a wait for the modal
// dialog a test opens.
#pragma once

#include "nubraui/QtFront.h"
#include "nubraui/controls/QtControls.h"
#include "shell/App.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace dialogscreen {

// Runs `user` on the modal dialog once it is on screen.
inline void WhenModal(std::function<void(QDialog&)> user)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, user] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        user(*dialog);
    });
    poll->start();
}

// The dialog's push button of that text, or null.
inline QPushButton* ButtonWithText(QDialog& dialog, const QString& text)
{
    for (auto* button : dialog.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// The application started over its main window, 1000 by 700, shown.
class MainWindowApp {
public:
    void Start()
    {
        toolkit = std::make_unique<nubraui::Toolkit>(argc, argv);
        front = std::make_unique<nubraui::QtFront>();
        app = std::make_unique<kestopro::App>();
        app->SetUIFront(front.get());
        app->Initialize();
        nubraui::controls::InstallQtDialogPresenter();
        ASSERT_TRUE(front->GetMainWindow());
        front->GetMainWindow()->resize(1000, 700);
        front->GetMainWindow()->show();
    }
    void Stop()
    {
        nubraui::controls::UI_Dialog::SetPresenter(nullptr);
        nubraui::controls::SetTextMeasurer(nullptr);
        app.reset();
        front.reset();
        toolkit.reset();
    }

    int argc = 1;
    char name[32] = "kesto_LayoutDialogs_ui_tests";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<nubraui::Toolkit> toolkit;
    std::unique_ptr<nubraui::QtFront> front;
    std::unique_ptr<kestopro::App> app;
};

} // namespace dialogscreen
