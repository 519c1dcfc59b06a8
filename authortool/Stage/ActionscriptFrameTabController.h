// The Actions panel's controller saves the edited script into its action
// container before a movie is published, tested or debugged; the panel
// installs it while it is open (null: none).
#pragma once

namespace kestoauth {

class ActionscriptFrameTabController
{
public:
    virtual ~ActionscriptFrameTabController() = default;
    virtual void PreActionContainerChange() = 0;
    static ActionscriptFrameTabController* GetOpenPanelController();
    static void SetOpenPanelController(ActionscriptFrameTabController* controller);
};

} // namespace kestoauth
