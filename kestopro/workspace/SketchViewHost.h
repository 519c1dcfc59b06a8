// What the stage node asks of the document tabs that hold it: the main
// window's document tab services install themselves here (none in headless
// runs).
#pragma once

class TarvelSketchView;

namespace tarvel {

class SketchViewHost
{
public:
    virtual ~SketchViewHost() = default;
    // Shows or hides the rulers of the tab that holds the view.
    virtual void ShowRulersOf(TarvelSketchView* view, bool show) = 0;
    // The document's title changed: the tab's name and tool tip follow.
    virtual void TitleChanged(TarvelSketchView* view) = 0;

    static SketchViewHost* Get() { return s_host; }
    static void Set(SketchViewHost* host) { s_host = host; }

private:
    static inline SketchViewHost* s_host = nullptr;
};

} // namespace tarvel
