// The document tab that plays one movie file in a movie view for its whole
// life. Grey until a movie loads; the file's path is kept with the
// workspace's panel state and loaded again when the state comes back.
#pragma once

#include <memory>
#include <string>

#include "ui/tabs/SWFDocumentView.h"
#include "ui/workspace/DocumentTarvelPanel.h"

namespace kestopro::swfviewer {

// The name of this tab kind.
extern const std::string TabType_SWFPlayerTab;

class KestoPlayerTab : public tarvel::DocumentTarvelPanel {
public:
    static constexpr const char* kDocumentPathKey = "DocumentPath";

    KestoPlayerTab(pellowhost::ITabType tabType, std::u16string name, PELLOWWidgetRef hostView, bool flag);
    ~KestoPlayerTab() override;

    // Loads the movie once: after a movie loaded, later calls do nothing; a
    // missing file leaves the tab named and grey, and the next call tries
    // again with a new view.
    virtual void LoadSWF(const std::u16string& file);
    bool IsLoaded() const { return m_loaded; }
    const std::u16string& GetSWFFile() const { return m_file; }
    SWFDocumentView* GetView() const { return m_view.get(); }
    // Where the view sits in the tab (the screen front places it there).
    virtual nubraui::ui::RectF GetViewFrame() const { return m_viewFrame; }

    // The tab holds its view itself: no controls container.
    void CreateControlsContainer() override {}
    void AttachPanelContents(nubraui::ui::UI_SubView* node) override;
    void DoSaveStateData(revozodod::proplist::PropList& list) override;
    void DoLoadStateData(const revozodod::proplist::PropList& list) override;
    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    void UI_SizeChanged() override;

protected:
    void SetViewFrame(const nubraui::ui::RectF& frame);

private:
    std::unique_ptr<SWFDocumentView> m_view;
    nubraui::ui::RectF m_viewFrame;
    std::u16string m_file;
    bool m_loaded = false;
};

} // namespace kestopro::swfviewer
