// A stage view at 100 % over the stage test document, with its rulers made
// and shown, and helpers that read rulers drawn on a raster drawbot.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SketchView/tests/SketchViewFixture.h"
#include "Stage/UI_Ruler.h"
#include "nubraui/drawbot/RasterDrawbot.h"
#include "nubraui/ui/Theme.h"

namespace rulertest {

using namespace sketchviewtest;
using nubraui::drawbot::PremultipliedARGB;
using nubraui::drawbot::RasterDrawbot;

inline uint32_t Ink()
{
    return PremultipliedARGB(nubraui::ui::GetColor(nubraui::ui::kRulerInk));
}
constexpr uint32_t kTrackRed = 0xFFFF0000u;

inline std::u16string Digits(int value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// The ink of a text drawn alone.
inline int TextInk(const std::u16string& text)
{
    RasterDrawbot bot(100, 20);
    bot.DrawText(text.c_str(), 0, 10, 11, nubraui::drawbot::ColorRGBA{0, 0, 0, 1});
    return bot.CountPixels(0xFF000000u);
}

// A ruler painted on a fresh surface of its size.
inline RasterDrawbot Paint(UI_Ruler& ruler)
{
    const nubraui::ui::RectF r = ruler.UI_GetLocalRectF();
    RasterDrawbot bot(static_cast<int32_t>(r.width), static_cast<int32_t>(r.height));
    ruler.UI_Paint(bot, r);
    return bot;
}

struct RulerFixture {
    RulerFixture()
    {
        view = std::make_unique<TestSketchView>(&scroll);
        doc.AddLayer({10});
        view->SetPage(&doc.scene);
        view->Zoom(3277, nullptr);
        rulers = std::make_unique<StageRulers>(view.get());
        Host(kRulerHorizontal)->UI_SetSize(800, 16);
        Host(kRulerVertical)->UI_SetSize(16, 600);
        Host(kRulerCorner)->UI_SetSize(16, 16);
        rulers->ShowRulers(true);
    }
    ~RulerFixture()
    {
        nubraui::ui::UI_NodeManager::Get(true)->EndInputCapture(true);
        rulers.reset();
        view.reset();
    }
    RulerFixture(const RulerFixture&) = delete;
    RulerFixture& operator=(const RulerFixture&) = delete;

    UI_RulerView* Host(int orientation) { return rulers->GetRulerView(orientation); }
    UI_Ruler& Ruler(int orientation) { return *Host(orientation)->GetRuler(); }
    // Where the document's 0 lies on the view, in pixels.
    SPOINT Zero() { return view->OnScreen(SPOINT{0, 0}); }

    StageDocument doc;
    FakeScroll scroll;
    std::unique_ptr<TestSketchView> view;
    std::unique_ptr<StageRulers> rulers;
};

} // namespace rulertest
