/*
 * Brings a document, a stage view and a track control together for the timeline tests. The
 * constructor puts the scene into the view, a test then builds its layers, and Bind sizes the
 * control before binding it and working out the grid. The destructor unbinds the control while the
 * view still exists. Layers are named by row, which lets tests find them and compare orders as
 * text.
 */
#include "TrackControlTestSupport.h"

#include <cstdio>

#include "ObjectStore/PicLayer.h"
#include "nubraui/ui/Theme.h"
#include "AppResources/ResourceManager.h"

TrackControlTest::ThemeColors::ThemeColors()
{
    kestopro::InstallKestoThemeColors();
    nubraui::ui::SetThemeBrightness(0.86);
}

TrackControlTest::TrackControlTest()
{
    view.SetPage(&t.scene);
}

TrackControlTest::~TrackControlTest()
{
    control.DocumentViewActivationChanged(nullptr);
}

void TrackControlTest::Bind(float width, float height)
{
    control.UI_SetSize(width, height);
    control.DocumentViewActivationChanged(&view);
    control.CalcGridDims();
    control.SizeControl(0);
}

std::vector<CPicLayer*> TrackControlTest::Layers(int count, std::vector<int> durations)
{
    std::vector<CPicLayer*> out(static_cast<size_t>(count));
    // Each added layer goes on top of the earlier ones, so the loop runs backwards: L0 is added
    // last, becomes the top row and is out[0].
    for (int i = count - 1; i >= 0; --i) {
        char name[16];
        std::snprintf(name, sizeof name, "L%d", i);
        std::u16string wide;
        for (const char* p = name; *p; ++p)
            wide.push_back(static_cast<char16_t>(*p));
        out[static_cast<size_t>(i)] = t.AddLayer(durations, wide.c_str());
    }
    return out;
}

CPicLayer* TrackControlTest::Named(const char* name)
{
    for (CPicObj* row = t.content->GetLastChild(); row; row = row->GetPrev())
        if (row->GetCPicLayerPtr()->GetName().ToUtf8() == name)
            return row->GetCPicLayerPtr();
    return nullptr;
}

std::string TimelinePanelLayoutText()
{
    const kestopro::ResourceManager resources(kestopro::ResourceManager::FindResourceFolder());
    return resources.GetText("timelinepanel", "xml").value_or(std::string());
}

std::string TrackRectText(const tarvel::TRect& r)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%g,%g,%g,%g", r.x, r.y, r.width, r.height);
    return buffer;
}
