// The start page: a movie kept in the user's configuration folder that the
// document area shows while no document is open. The movie plays at its own
// size, centred in the tab over the ruler background colour; the tab cannot
// be closed by the user, saves no state and loads its movie again on
// request.
#pragma once

#include <string>

#include "nubraui/drawbot/ColorRGBA.h"
#include "ui/tabs/KestoPlayerTab.h"

namespace kestopro {

extern const std::string TabType_StartPageTab;

class StartPageTab : public swfviewer::KestoPlayerTab {
public:
    static constexpr pellowhost::ITabType kPanelID = 41;

    StartPageTab(pellowhost::ITabType tabType, std::u16string name, PELLOWWidgetRef hostView, bool flag);
    ~StartPageTab() override;

    // The configuration sub-folder "StartPage" of the user's configuration
    // folder (not created) followed by "StartPage.swf"; both names are
    // localised texts.
    static std::u16string GetStartPagePath();

    // Loads the start page (a missing file leaves the page empty), takes the
    // localised name "Start Page" and centres the movie.
    void FinishCreate() override;
    // Loads the movie again, playing, when the file exists; else nothing.
    void Reload();
    // The user cannot close the start page.
    bool AllowClose() const { return false; }

    swfviewer::KestoPlayerInstance* GetPlayerInstance() const;
    // The first open start page tab of the panel host; null without a host
    // or such a tab. Scripts call the start page's movie through it.
    static StartPageTab* FindFirstOpen();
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

    // pellowhost::PellowPanel
    pellowhost::ITabType GetID() const override { return kPanelID; }
    PELLOWWidgetRef GetPellowTabGroup() const override { return nullptr; }
    PELLOWWidgetRef GetPellowTabPane() const override { return nullptr; }
    PELLOWWidgetRef GetPellowDock() const override { return nullptr; }
    void DoSaveStateData(revozodod::proplist::PropList&) override {}
    void DoLoadStateData(const revozodod::proplist::PropList& list) override;
    // Only the panel name: no tab labels.
    void SetName(const std::u16string& name) override;
    void DestroyYourself() override;
    std::int32_t HandleHostEvent(PELLOWFourCC code, void* context, PELLOWDictionaryRef dictionary) override;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    void UI_SizeChanged() override;
    bool UI_DoCursor(nubraui::ui::UI_Node* node, nubraui::ui::PointF point, std::uint8_t modifiers) override;
    // The toolkit's focus asked of the tab goes through GainKeyboardFocus:
    // on to the movie's view, or refused for reasons 4 and 5.
    bool UI_TakesKeyboardFocus(int reason) override;
};

} // namespace kestopro
