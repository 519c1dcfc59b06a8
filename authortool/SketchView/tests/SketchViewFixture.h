// A stage view in a fake scroll view of a fixed client size, over the stage
// test document.
#pragma once

#include <algorithm>
#include <functional>
#include <string>

#include "SketchView/SketchView.h"
#include "Stage/tests/StageFixture.h"
#include "Utility/MasterHandlers.h"

namespace sketchviewtest {

using namespace stagetest;

// The script events the views fire, handed to the test while it lives.
class ScriptEventRecorder : public kestoprocore::scriptevents::ScriptEventHandler
{
public:
    explicit ScriptEventRecorder(std::function<void(const std::string&)> heard) : m_heard(std::move(heard))
    {
        m_previous = kestoprocore::scriptevents::InstallMasterScriptEventHandler(this);
    }
    ~ScriptEventRecorder() override { kestoprocore::scriptevents::InstallMasterScriptEventHandler(m_previous); }
    void FireViewEvent(CSketchView*, const char16_t* event) override
    {
        m_heard(std::string(event, event + std::char_traits<char16_t>::length(event)));
    }

private:
    std::function<void(const std::string&)> m_heard;
    kestoprocore::scriptevents::ScriptEventHandler* m_previous = nullptr;
};

// A scroll view that clamps its position to the content like the toolkit's.
class FakeScroll : public SketchScrollHost
{
public:
    SRECT GetContentRect() override { return content; }
    void SetContentRect(const SRECT& r) override
    {
        content = r;
        Clamp();
    }
    SRECT GetViewedContentRect() override { return SRECT{pos.x, pos.x + width, pos.y, pos.y + height}; }
    void ScrollIntoView(const SRECT& r) override
    {
        pos = SPOINT{r.xmin, r.ymin};
        Clamp();
    }
    void Clamp()
    {
        pos.x = std::clamp(pos.x, 0, std::max(0, content.xmax - content.xmin - width));
        pos.y = std::clamp(pos.y, 0, std::max(0, content.ymax - content.ymin - height));
    }

    SRECT content{0, 0, 0, 0};
    SPOINT pos{0, 0};
    int32_t width = 800;
    int32_t height = 600;
};

class TestSketchView : public CSketchView
{
public:
    explicit TestSketchView(FakeScroll* scroll = nullptr) : m_scroll(scroll)
    {
        if (scroll)
            SetScrollHost(scroll);
    }
    using CSketchView::Draw;
    SRECT GetScreenRect() override { return SRECT{0, Width(), 0, Height()}; }
    void SPV_GetClientRect(StageDeviceRect& out) override { out = StageDeviceRect{0, 0, Width(), Height()}; }
    bool Draw(CBitBuffer* buffer, const SRECT* rect) override
    {
        drawn.push_back(*rect);
        return CSketchView::Draw(buffer, rect);
    }
    int32_t Width() const { return m_scroll ? m_scroll->width : width; }
    int32_t Height() const { return m_scroll ? m_scroll->height : height; }
    // Stage corner on the screen.
    SPOINT OnScreen(SPOINT twips)
    {
        MATRIX m;
        DocToDevice(&m, false, false);
        SPOINT out;
        MatrixTransformPoint(&m, &twips, &out);
        return out;
    }

    // Shows a page without making it the root page (a symbol opened in
    // place keeps the scene around it as the root).
    void ShowPageInPlace(CDocumentPage* page) { CStageView::SetPage(page); }

    std::vector<SRECT> drawn;
    int32_t width = 800;
    int32_t height = 600;

private:
    FakeScroll* m_scroll;
};

// A red drawing object filling `r`, last on `frame`, not selected.
inline CPicShape* AddDrawingBox(CPicFrame* frame, const SRECT& r)
{
    auto* box = new CPicShape(false);
    frame->AddChild(box, CPicObj::kLast);
    AddFilledRect(box, r, kRed);
    box->SetObjectBits(CPicShape::kDrawingObject);
    return box;
}

// Edit > Undo as the view offers it: "on " or "off " and the item's text.
inline std::string UndoText(CSketchView& view)
{
    CString text;
    const bool on = view.CanEditUndo(text);
    return (on ? "on " : "off ") + text.ToUtf8();
}

// Nothing of the buffer waits to be redrawn.
inline bool InvalidEmpty(TestSketchView& view)
{
    const SRECT r = view.GetInvalidRect();
    return RectIsEmpty(&r);
}

} // namespace sketchviewtest
