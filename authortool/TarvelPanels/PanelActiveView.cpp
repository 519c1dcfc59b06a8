#include "TarvelPanels/PanelActiveView.h"

#include "Application/Application.h"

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
    kestopro::Application* app = kestopro::Application::Get();
    return app ? app->GetActiveSketchView() : nullptr;
}

void SetPanelActiveViewSource(std::function<CSketchView*()> source)
{
    Source() = std::move(source);
}

}  // namespace kestoauth
