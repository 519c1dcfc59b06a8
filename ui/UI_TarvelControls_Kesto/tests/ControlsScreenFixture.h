// The fixture of the controls' screen tests: the application's real main
// window (offscreen), a host widget inside it, at the scale factor of the
// test's parameter ("" 1, "2" 2), and grabs of widgets saved as PNG when
// KESTO_CONTROLS_SHOT=/path/prefix is set.
#pragma once

#include "Localization/Localizer.h"
#include "nubraui/QtFront.h"
#include "nubraui/controls/ColorSwatch.h"
#include "nubraui/controls/ScreenAccess.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/controls/ListControls.h"
#include "nubraui/controls/PictureControls.h"
#include "nubraui/controls/QtControls.h"
#include "shell/App.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace tarvel {

class ControlsScreenTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (*GetParam())
            setenv("QT_SCALE_FACTOR", GetParam(), 1);
        else
            unsetenv("QT_SCALE_FACTOR");
        toolkit = std::make_unique<nubraui::Toolkit>(argc, argv);
        front = std::make_unique<nubraui::QtFront>();
        app = std::make_unique<kestopro::App>();
        app->SetUIFront(front.get());
        app->Initialize();
        // The test binary's folder has no dictionary: default texts, with
        // their character references, as an installed dictionary gives them.
        auto localizer = std::make_unique<kestopro::Localizer>();
        localizer->LoadDictionary(u"/nonexistent/ks_dictionary.dat");
        revozodod::config::Localizer::Install(std::move(localizer));
        nubraui::controls::InstallQtDialogPresenter();
        ASSERT_TRUE(front->GetMainWindow());
        front->GetMainWindow()->resize(1000, 700);
        front->GetMainWindow()->show();
        host = new QWidget(front->GetMainWindow());
        host->setGeometry(40, 80, 400, 300);
        host->setAutoFillBackground(true);
        host->show();
        host->raise();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(front->GetMainWindow()));
    }
    void TearDown() override
    {
        delete host;
        nubraui::controls::UI_PopupListBox::SetPresenter(nullptr);
        nubraui::controls::UI_PicturePopup::SetMenuPresenter(nullptr);
        nubraui::controls::UI_Dialog::SetPresenter(nullptr);
        nubraui::controls::ColorSwatchPopup::Shared().Hide();
        nubraui::controls::OS_PopupWindow::SetPresenter(nullptr);
        nubraui::controls::SetScreenSampler(nullptr);
        nubraui::controls::SetPopupMouseTap(nullptr);
        nubraui::controls::SetTextMeasurer(nullptr);
        app.reset();
        front.reset();
        toolkit.reset();
    }
    double Scale() const { return *GetParam() ? std::atof(GetParam()) : 1.0; }
    QImage Grab(QWidget& widget, const char* what)
    {
        QApplication::processEvents();
        const QImage image = widget.grab().toImage();
        if (const char* shot = std::getenv("KESTO_CONTROLS_SHOT"); shot && *shot)
            image.save(QString::fromUtf8(shot) + "-" + what + "-" + QString::fromUtf8(*GetParam() ? GetParam() : "1") +
                       ".png");
        return image;
    }
    // The colour at a point of the widget (in its own units).
    static QColor At(const QImage& image, double x, double y)
    {
        const double r = image.devicePixelRatio();
        return image.pixelColor(static_cast<int>(x * r), static_cast<int>(y * r));
    }
    // Dark runs along a row of the widget between two x positions.
    static int DarkRuns(const QImage& image, double y, double x0, double x1)
    {
        const double r = image.devicePixelRatio();
        int runs = 0;
        bool dark = false;
        for (int x = static_cast<int>(x0 * r); x < static_cast<int>(x1 * r); ++x) {
            const bool now = image.pixelColor(x, static_cast<int>(y * r)).lightness() < 128;
            if (now && !dark)
                ++runs;
            dark = now;
        }
        return runs;
    }

    int argc = 1;
    char name[32] = "kesto_TarvelControls_ui_tests";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<nubraui::Toolkit> toolkit;
    std::unique_ptr<nubraui::QtFront> front;
    std::unique_ptr<kestopro::App> app;
    QWidget* host = nullptr;
};

} // namespace tarvel
