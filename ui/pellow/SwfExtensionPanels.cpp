/*
 * Finds, lists, makes and toggles the panels that play extension movies, each recognised by an id
 * in a fixed range and by the movie path in its saved state. ToggleSWFPanel first looks for an
 * open panel of the movie and makes one only when there is none. While it does, one static string
 * holds the movie's path for the new panel to read, so only one panel can be in the making at a
 * time.
 */
#include "ui/pellow/SwfExtensionPanels.h"

#include <filesystem>

#include "revozodod/PropList.h"
#include "ui/pellow/PanelManager.h"

namespace pellowhost::swfextension {

namespace {

std::u16string& LaunchingMovie()
{
    static std::u16string path;
    return path;
}

// Both ends belong to the range, which makes 103 - 64 + 1 = 40 ids.
bool IsSwfPanelID(ITabType id)
{
    return id >= kFirstSwfPanelID && id <= kLastSwfPanelID;
}

std::u16string MoviePathOf(PellowPanel& panel)
{
    // The path is obtained by having the panel write its state into a temporary list; a panel that
    // stores no path gives an empty string.
    revozodod::proplist::PropList state;
    panel.DoSaveStateData(state);
    std::string path;
    if (!state.GetValue(kPanelSWFNamePropertyKey, path))
        return {};
    return std::filesystem::path(path).u16string();
}

} // namespace

ITabType GetUnusedSWFPanelID()
{
    PanelManager* manager = PanelManager::PeekInstance();
    if (!manager)
        return 1024;
    for (ITabType id = kFirstSwfPanelID; id <= kLastSwfPanelID; ++id)
        if (!manager->GetPanel(id))
            return id;
    return 1024;
}

std::vector<OpenSwfPanel> GetActiveSWFPanels()
{
    std::vector<OpenSwfPanel> out;
    PanelManager* manager = PanelManager::PeekInstance();
    if (!manager)
        return out;
    for (const PanelRef& panel : manager->GetPanels())
        if (panel && IsSwfPanelID(panel->GetID()))
            out.push_back({panel->GetName(), MoviePathOf(*panel), panel.get()});
    return out;
}

PanelRef ToggleSWFPanel(const std::u16string& name, const std::u16string& movieFolder)
{
    PanelManager* manager = PanelManager::PeekInstance();
    if (!manager || name.empty())
        return nullptr;
    // The movie is looked for by its plain file name only: a name holding a
    // folder part names nothing.
    if (name.find(u'/') != std::u16string::npos || name == u"." || name == u"..")
        return nullptr;
    const std::filesystem::path movie = std::filesystem::path(movieFolder) / std::filesystem::path(name + u".swf");
    // A panel is its movie's (its displayed name may be a translation).
    for (const PanelRef& panel : manager->GetPanels()) {
        if (!panel || !IsSwfPanelID(panel->GetID()) || movieFolder.empty() || MoviePathOf(*panel) != movie.u16string())
            continue;
        // Read before the switch, because the result depends on the earlier state: a panel just
        // hidden is returned as null.
        const bool shown = manager->IsPanelShown(panel);
        manager->ShowPanel(panel, shown ? PanelManager::kHide : PanelManager::kShow, false);
        return shown ? nullptr : panel;
    }
    std::error_code error;
    // With the error code, a path that cannot be examined counts as no file and does not throw.
    if (movieFolder.empty() || !std::filesystem::is_regular_file(movie, error))
        return nullptr;
    const ITabType free = GetUnusedSWFPanelID();
    // The value for no free id, 1024, lies above 103, so this one comparison catches it.
    if (free > kLastSwfPanelID)
        return nullptr;
    // The panel is told which movie it is being made for.
    struct Launching {
        explicit Launching(std::u16string path) { LaunchingMovie() = std::move(path); }
        // Clears the path on every way out, also when no panel is made or an exception passes.
        ~Launching() { LaunchingMovie().clear(); }
    } launching(movie.u16string());
    PanelRef panel = manager->CreatePanel(free);
    if (!panel)
        return nullptr;
    revozodod::proplist::PropList state;
    state.SetValue(kPanelSWFNamePropertyKey, movie.string());
    panel->SetName(name);
    // Loading the state gives the panel its movie path, by which the next toggle finds it again.
    panel->DoLoadStateData(state);
    manager->ShowPanel(panel, PanelManager::kShow, false);
    return panel;
}

const std::u16string& GetLaunchingMoviePath() { return LaunchingMovie(); }

} // namespace pellowhost::swfextension
