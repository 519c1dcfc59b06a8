// A stage test's main window, offscreen: the toolkit, the Qt front, an
// initialised application, the document tabs and the panel host (the
// workspace the tabs stand on) on a shown 1280 x 800 window; the example
// drawing opens in a tab. Tear-down closes every document unsaved and goes
// back to the tool a new window starts with.
#pragma once

#include <QApplication>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "nubraui/QtFront.h"
#include "revozodod/UTF.h"
#include "shell/App.h"
#include "ui/documenttabs/SketchViewPanel.h"
#include "ui/documenttabs/tests/DocumentTabsProbe.h"
#include "ui/pellow/front/PanelHostFront.h"

class StageWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "kesto_documenttabs_tests";
        static char* argv[] = {name, nullptr};
        toolkit = std::make_unique<nubraui::Toolkit>(argc, argv);
        front = std::make_unique<nubraui::QtFront>();
        app = std::make_unique<kestopro::App>();
        app->SetUIFront(front.get());
        app->Initialize();
        window = front->GetMainWindow();
        ASSERT_TRUE(window);
        host = std::make_unique<kestotest::DocumentTabsProbe>(*app, window);
        panels = std::make_unique<pellowhost::PanelHostFront>(*app, window);
        window->resize(1280, 800);
        window->show();
        Settle();
    }
    void TearDown() override
    {
        // Back to the tool a new window starts with (a test's own tool goes).
        CKestoToolManager::GetInstance()->DoSetTool(CKestoToolManager::GetInstance()->Gesture());
        if (app)
            app->CloseAllOpenDocuments(false);
        if (app)
            app->TerminateApplication();
        panels.reset();
        host.reset();
        app.reset();
        front.reset();
        toolkit.reset();
    }
    void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // The Welcome example in a new tab: its stage panel.
    SketchViewPanel* OpenExample()
    {
        const std::filesystem::path path = std::filesystem::path(KESTO_EXAMPLES_DIR) / "Welcome" / "Welcome.xks";
        revozodod::filesupport::File file(revozodod::utility::UTF8to16(path.string()));
        app->OpenDocument(&file);
        Settle();
        return static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    }

    std::unique_ptr<nubraui::Toolkit> toolkit;
    std::unique_ptr<nubraui::QtFront> front;
    std::unique_ptr<kestopro::App> app;
    QMainWindow* window = nullptr;
    std::unique_ptr<kestotest::DocumentTabsProbe> host;
    std::unique_ptr<pellowhost::PanelHostFront> panels;
};
