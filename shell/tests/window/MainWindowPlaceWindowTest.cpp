// The main window's place, in the whole window offscreen: a start puts the
// window's frame, title bar and all, where the stored workspace says, and a
// stored place whose title bar would lie above the screen, or which lies
// off every screen, comes back on the screen. Leaving full screen gives
// back the window as it was before, maximised or at its place, also when
// the window system reports the window neither maximised nor full screen
// on its way there; the next start shows it so again.
#include "shell/tests/window/AppWindowHarness.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Alerts/OptionalDialog.h"
#include "revozodod/UTF.h"
#include "ui/pellow/PellowWorkspaceUtil.h"
#include "ui/pellow/WorkspaceCommandAttachments.h"
#include "ui/pellow/WorkspacePaths.h"

namespace mainwindowplacetest {

using kestotest::AppWindowHarness;

// The user's copy of Essentials with the main window at APPLICATION: Tools
// on the left, Timeline below, Properties on the right.
std::string StoredLayout(const std::string& application)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<panelset>
  )" + application + R"(
  <panelframe dock="left" x="0" y="0" width="150" height="500">
    <panelcontainer visible="true" expanded="true" height="500">
      <panel id="tools" width="150" height="500"/>
    </panelcontainer>
  </panelframe>
  <panelframe dock="bottom" x="0" y="500" width="400" height="200">
    <panelcontainer visible="true" expanded="true" height="200">
      <panel id="tarveltimeline" width="400" height="200"/>
    </panelcontainer>
  </panelframe>
  <panelframe dock="right" x="500" y="0" width="250" height="700">
    <panelcontainer visible="true" expanded="true" height="700">
      <panel id="tarvelproperties" width="250" height="700"/>
    </panelcontainer>
  </panelframe>
</panelset>
)";
}

// Writes the layout as the user's current workspace.
void Store(const std::string& layout)
{
    const std::filesystem::path folder(
        revozodod::utility::UTF16to8(pellowhost::GetWorkspacePath(pellowhost::kConfigUser)));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Essentials.xml", std::ios::binary | std::ios::trunc) << layout;
    std::ofstream(folder / "current.txt", std::ios::binary | std::ios::trunc) << "Essentials.xml";
}

// A first start writes the folders of the home.
void StartOnce()
{
    AppWindowHarness h("kesto_shell_window_tests");
    h.Close();
}

QRect ScreenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

struct StoredPlace {
    const char* name;
    const char* rect;
    // Where the frame's top left is expected; unset: anywhere on the screen.
    std::optional<QPoint> at;
};

// Each start (two with the same home) shows the frame's title bar on the
// screen, at the stored place where that place shows it already.
TEST(MainWindowPlace, AStoredPlaceComesBackWithItsTitleBarOnTheScreen)
{
    StartOnce();
    const StoredPlace cases[] = {
        {"a place on the screen", "40 30 600 500", QPoint(40, 30)},
        {"the screen's top left", "0 0 600 500", QPoint(0, 0)},
        {"above the top of the screen", "100 -300 600 500", std::nullopt},
        {"left of and above the screen", "-3000 -2000 600 500", std::nullopt},
        {"right of and below the screen", "5000 4000 600 500", std::nullopt},
    };
    for (const StoredPlace& stored : cases) {
        SCOPED_TRACE(stored.name);
        Store(StoredLayout(std::string("<application rect=\"") + stored.rect + "\" maximize=\"false\"/>"));
        for (const char* start : {"first start", "second start"}) {
            SCOPED_TRACE(start);
            AppWindowHarness h("kesto_shell_window_tests");
            const QRect frame = h.Window()->frameGeometry();
            const QRect area = ScreenArea();
            EXPECT_FALSE(h.Window()->isMaximized());
            EXPECT_GE(frame.top(), area.top()) << "the title bar is not above the screen";
            EXPECT_TRUE(area.contains(frame.topLeft())) << "the frame's top left is on the screen";
            if (stored.at)
                EXPECT_EQ(frame.topLeft(), *stored.at) << "the frame where the workspace put it";
            h.Close();
        }
    }
}

struct FullScreenRoad {
    const char* name;
    const char* application;
    bool maximised;
};

// Full screen without panels and back to Normal, then a second start: the
// window is as it was before full screen. On its way into full screen the
// window system may report the window neither maximised nor full screen
// for a moment (it drops the one state before it takes the other): that is
// not the user's choice and changes nothing.
TEST(MainWindowPlace, LeavingFullScreenGivesBackTheWindowAsItWasBefore)
{
    TarvelWarningDialog::SetDontShowMeAgainState(pellowhost::ScreenModeCommandAttachment::kFullScreenTitleKey, true);
    StartOnce();
    const FullScreenRoad roads[] = {
        {"maximised", "<application rect=\"0 0 800 800\" maximize=\"true\"/>", true},
        {"at a place", "<application rect=\"40 30 600 500\" maximize=\"false\"/>", false},
    };
    for (const FullScreenRoad& road : roads) {
        SCOPED_TRACE(road.name);
        Store(StoredLayout(road.application));
        QPoint place;
        for (const char* start : {"first start", "second start"}) {
            SCOPED_TRACE(start);
            AppWindowHarness h("kesto_shell_window_tests");
            EXPECT_EQ(h.Window()->isMaximized(), road.maximised) << "as the workspace left it";
            if (!road.maximised && place.isNull())
                place = h.Window()->pos();
            ASSERT_TRUE(h.NewDrawing());
            ASSERT_TRUE(h.Choose({"View", "Screen Mode", "Full Screen without Panels"}));
            ASSERT_EQ(pellowhost::PellowWorkspaceUtil::GetScreenMode(), 2u);
            EXPECT_TRUE(h.Window()->isFullScreen());
            // The window system's steps on the way.
            h.Window()->setWindowState(Qt::WindowNoState);
            h.Settle();
            h.Window()->setWindowState(Qt::WindowFullScreen);
            h.Settle();
            ASSERT_TRUE(h.Choose({"View", "Screen Mode", "Normal"}));
            ASSERT_EQ(pellowhost::PellowWorkspaceUtil::GetScreenMode(), 0u);
            EXPECT_FALSE(h.Window()->isFullScreen());
            EXPECT_EQ(h.Window()->isMaximized(), road.maximised) << "back as before full screen";
            if (!road.maximised)
                EXPECT_EQ(h.Window()->pos(), place) << "back at its place";
            EXPECT_GE(h.Window()->frameGeometry().top(), ScreenArea().top());
            h.Close();
        }
    }
    TarvelWarningDialog::SetDontShowMeAgainState(pellowhost::ScreenModeCommandAttachment::kFullScreenTitleKey, false);
}

}  // namespace mainwindowplacetest
