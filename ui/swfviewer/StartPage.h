// The start page: a movie kept in the user's configuration folder that the
// document area shows while no document is open. The movie plays at its own
// size, centred in the page over the ruler background colour; the page
// cannot be closed by the user and loads its movie again on request.
#pragma once

#include <memory>
#include <string>

#include "nubraui/drawbot/ColorRGBA.h"
#include "ui/swfviewer/PlayerView.h"

namespace kestopro {

class StartPageTab {
public:
    StartPageTab();
    ~StartPageTab();
    StartPageTab(const StartPageTab&) = delete;
    StartPageTab& operator=(const StartPageTab&) = delete;

    // The configuration sub-folder "StartPage" of the user's configuration
    // folder (not created) followed by "StartPage.swf"; both names are
    // localised texts.
    static std::u16string GetStartPagePath();

    // Loads the start page (a missing file leaves the page empty) and takes
    // the localised name "Start Page".
    void FinishCreate();
    // Loads the movie again, playing, when the file exists; else nothing.
    void Reload();
    // The user cannot close the start page.
    bool AllowClose() const { return false; }
    const std::u16string& GetName() const { return m_name; }
    void SetName(std::u16string name) { m_name = std::move(name); }

    swfviewer::PlayerView* GetView() const { return m_view.get(); }
    swfviewer::KestoPlayerInstance* GetPlayerInstance() const;
    // Whether a movie is loaded (the view has a player with a movie).
    bool HasMovie() const;

    // The rectangle of the movie at its own size, centred in `page`
    // (x + W/2 - w/2, y + H/2 - h/2); an empty rectangle at the centre
    // without a movie. Larger movies overhang equally on both sides.
    nubraui::ui::RectF MovieFrame(const nubraui::ui::RectF& page) const;
    // Keyboard focus for the toolkit's reasons 4 and 5 is refused; other
    // requests go to the view.
    bool GainKeyboardFocus(int reason);
    // The page's background (theme colour 277, as the stage tab's).
    static nubraui::drawbot::ColorRGBA BackgroundColor();

private:
    std::unique_ptr<swfviewer::PlayerView> m_view;
    std::u16string m_name;
};

} // namespace kestopro
