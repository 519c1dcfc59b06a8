// A stage view for the tool tests: a document of one scene with a layer and
// a keyframe, shown at 100 % (one pixel, 20 twips) or at 2000 % with a
// pixel size of 20 (one pixel, one twip: positions in twips exactly). The
// view is the active stage view; keys, buttons and the clock are scripted;
// a fresh tool manager is laid out for each fixture.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Cursor/KsCursor.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "nubraui/ui/Input.h"

namespace tooltest {

using namespace sketchviewtest;
using namespace nubraui::ui;

class ToolView : public TestSketchView
{
public:
    using TestSketchView::TestSketchView;
    // Pixel size set by hand (the view recomputes it when zoomed).
    void SetPixelSize(int32_t size) { m_pixelSize = size; }
    // The timeline's frame selection, when a test gives one.
    CFrameSelectionList* frames = nullptr;
    CFrameSelectionList* GetFrameSelectionList() override { return frames; }
};

struct ToolFixture {
    explicit ToolFixture(bool oneTwipPerPixel = false)
    {
        ScriptedKeyState::Get().Reset();
        CKestoToolManager::DeleteInstance();
        CToolManager::SetUsageLogger([this](const char*, const CString& text) { usage.push_back(text.ToUtf8()); });
        CKestoToolManager::GetInstance();
        view = std::make_unique<ToolView>(&scroll);
        layer = doc.AddLayer({10});
        view->SetPage(&doc.scene);
        view->Zoom(oneTwipPerPixel ? 65536 : 3277, nullptr);
        if (oneTwipPerPixel)
            view->SetPixelSize(20);
        SetActiveSketchView(view.get());
    }
    ~ToolFixture()
    {
        UI_NodeManager::Get(false)->EndInputCapture(true);
        SetActiveSketchView(nullptr);
        view.reset();
        CKestoToolManager::DeleteInstance();
        CToolManager::SetUsageLogger(nullptr);
        ScriptedKeyState::Get().Reset();
        SetTickSource(nullptr);
    }
    ToolFixture(const ToolFixture&) = delete;
    ToolFixture& operator=(const ToolFixture&) = delete;

    CKestoToolManager* Manager() { return CKestoToolManager::GetInstance(); }
    // The document point of a view pixel position.
    SPOINT Doc(float x, float y)
    {
        SPOINT p{0, 0};
        SketchViewToDocPoint(view.get(), PointF{x, y}, &p);
        return p;
    }

    StageDocument doc;
    FakeScroll scroll;
    std::unique_ptr<ToolView> view;
    CPicLayer* layer = nullptr;
    std::vector<std::string> usage;
};

} // namespace tooltest
