#include "TarvelPanels/PanelActiveView.h"

#include "shell/App.h"

namespace kestoauth {

namespace {

std::function<CSketchView*()>& Source()
{
    static std::function<CSketchView*()> source;
    return source;
}

}  // namespace

CSketchView* PanelActiveView()
{
    if (Source())
        return Source()();
    kestopro::App* app = kestopro::App::GetApp();
    return app ? app->GetActiveSketchView() : nullptr;
}

void SetPanelActiveViewSource(std::function<CSketchView*()> source)
{
    Source() = std::move(source);
}

}  // namespace kestoauth
