// Steps of the Test Movie road in the whole main window: a drawing that
// traces a line, Control > Test Movie from the main window, and what its
// movie window shows and sends to Output.
#pragma once

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <string>

#include "AppFramework/SketchDoc.h"
#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "SketchView/SketchView.h"
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/OutputLines.h"
#include "ui/tabs/TestMovieTab.h"
#include "ui/tabs/front/TestMovieWindows.h"

namespace kestotest {

// Waits until the Output panel has the line; whether it came.
inline bool WaitForLine(AppWindowHarness& h, const OutputLines& output, const std::string& line)
{
    for (int i = 0; i < 30 && output.Count(line) == 0; ++i)
        h.SettleUntil([&] { return output.Count(line) > 0; });
    return output.Count(line) > 0;
}

inline std::string Lines(const OutputLines& output)
{
    std::string all;
    for (const std::string& line : output.lines)
        all += line + "\n";
    return all;
}

// The test movie window of the movie of that title, or null.
inline kestopro::swfviewer::TestMovieWindow* MovieWindow(AppWindowHarness& h, const std::u16string& title)
{
    for (const auto& window : h.window->GetMovieWindows()->GetWindows())
        if (window->GetTab().GetName() == title && !window->GetTab().IsClosed())
            return window.get();
    return nullptr;
}

// Whether the window's movie shows `rgb` at the middle of its stage (a
// 550 x 400 stage fitted into the window), once it has played.
inline bool ShowsAtMiddle(AppWindowHarness& h, QWidget* window, QRgb rgb)
{
    auto* movie = window ? window->findChild<QWidget*>(QStringLiteral("PlayerTabMovie")) : nullptr;
    bool shown = false;
    for (int i = 0; movie && i < 30 && !shown; ++i)
        h.SettleUntil([&] {
            const QImage grab = movie->grab().toImage();
            shown = !grab.isNull() &&
                    (grab.pixel(QPoint(movie->width() / 2, movie->height() / 2) * grab.devicePixelRatio()) &
                     0xFFFFFF) == (rgb & 0xFFFFFF);
            return shown;
        });
    return shown;
}

// A new drawing with a rectangle of `fill` over the stage's middle and a
// frame script tracing `line`.
inline kestopro::BaseDocument* NewTracingDrawing(AppWindowHarness& h, const nubraui::drawbot::ColorRGBA& fill,
                                                 const std::u16string& line)
{
    CSketchView* view = h.NewDrawing();
    if (!view)
        return nullptr;
    theColorManager.SetFillColor(false, TarvelColorDef(fill, true), true);
    h.Draw(Qt::Key_R, SPOINT{2000, 1500}, SPOINT{9000, 6500});
    view->ActiveLayer()->FindFrame(0)->Actions().SetActionText(CString(u"trace(\"" + line + u"\");"));
    return h.app.GetActiveDocument();
}

// The user clicks into the main window, on the drawing's stage.
inline void BackToMainWindow(AppWindowHarness& h, kestopro::BaseDocument* drawing)
{
    h.Window()->activateWindow();
    QApplication::setActiveWindow(h.Window());
    h.Settle();
    h.app.SetActiveDocument(drawing);
    h.Settle();
    h.ActiveStage()->GetScrollView()->viewport()->setFocus();
}

// Control > Test Movie from there.
inline void TestFromMainWindow(AppWindowHarness& h, kestopro::BaseDocument* drawing)
{
    BackToMainWindow(h, drawing);
    h.Key(Qt::Key_Return, Qt::ControlModifier);
    h.Settle();
}

} // namespace kestotest
