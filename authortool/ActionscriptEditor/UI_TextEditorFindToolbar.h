// The find and replace bar that slides open under a code editor's toolbar
// ("UI_ACTIONSCRIPT_FIND_TOOLBAR" of the layout "texteditorview"). Three
// rows: the find row (search box, previous, next, options, advanced, the
// find or find-and-replace popup, close), the replace row (shown with the
// popup's find-and-replace) and the options row (whole word, match case;
// shown with the options button down). The search is the editor
// component's plain text search; the options are the editor's search flags,
// so each editor keeps its own.
//
// The search box: typing updates the enabling of previous and next (on
// while it holds text); Return finds the next match and keeps the box in
// editing; Escape closes the bar. The Advanced button opens the Find and
// Replace panel; it is off while there is none to show.
#pragma once

#include <memory>
#include <string>

#include "nubraui/controls/Controls.h"
#include "nubraui/controls/ListControls.h"
#include "nubraui/ui/NodeBuilder.h"

namespace tarvel {
class UI_PictureButton_Kesto;
}

namespace kestoauth {

class TextEditorContainer;

class UI_TextEditorFindToolbar : public nubraui::controls::UI_LayoutSubView {
public:
    static constexpr int kThemeLineColor = 183;

    virtual void InitControls(nubraui::ui::UI_NodeBuilder& builder, const nubraui::ui::UI_ControlIdMap& controls);
    void ConnectControls();
    void SetContainer(TextEditorContainer* container) { m_container = container; }
    TextEditorContainer* GetContainer() const { return m_container; }

    // Copy the search box's text and answer whether it is not empty.
    bool CanEditFindNext();
    bool CanEditFindPrev();
    // Search with the box's text; true.
    bool HandleEditFindNext();
    bool HandleEditFindPrev();
    void HandleReplace();
    void HandleReplaceAll();
    // The text up to its first line break goes into the search box, all of
    // it selected.
    void SetSearchText(const std::u16string& text);
    void SetShowReplaceState(bool show);
    bool GetShowReplaceState() const { return m_showReplace; }
    void SetShowOptionsState(bool show);
    bool GetShowOptionsState() const { return m_showOptions; }
    // True gives the search box the keyboard focus, false takes it from
    // the bar.
    void SetFocus(bool focus);
    // Its height as laid out, every row showing.
    float FullOpenHeight() const { return m_fullOpenHeight; }
    // The height it needs now: without the hidden rows.
    float OpenHeight() const;
    // Stacks the shown rows; an open bar takes its new height (and the
    // editor follows).
    void ReLayout();
    // The advanced button is on while there is a panel to open.
    void UpdateAdvancedButton();

    void UI_Draw(nubraui::drawbot::Drawbot& drawbot) override;
    // The rows take the bar's width; the close button keeps to the right.
    void UI_SizeChanged() override;

    const std::u16string& GetSearchText() const { return m_searchText; }
    const std::u16string& GetReplaceText() const { return m_replaceText; }
    const std::shared_ptr<nubraui::controls::UI_SearchBox>& GetSearchBox() const { return m_searchBox; }
    const std::shared_ptr<nubraui::controls::UI_TextEdit>& GetReplaceBox() const { return m_replaceBox; }
    const std::shared_ptr<tarvel::UI_PictureButton_Kesto>& GetNextButton() const { return m_next; }
    const std::shared_ptr<tarvel::UI_PictureButton_Kesto>& GetPrevButton() const { return m_prev; }
    const std::shared_ptr<tarvel::UI_PictureButton_Kesto>& GetOptionsButton() const { return m_options; }
    const std::shared_ptr<tarvel::UI_PictureButton_Kesto>& GetAdvancedButton() const { return m_advanced; }
    const std::shared_ptr<tarvel::UI_PictureButton_Kesto>& GetCloseButton() const { return m_close; }
    const std::shared_ptr<nubraui::controls::UI_TextButton>& GetReplaceButton() const { return m_replace; }
    const std::shared_ptr<nubraui::controls::UI_TextButton>& GetReplaceAllButton() const { return m_replaceAll; }
    const std::shared_ptr<nubraui::controls::UI_Checkbox>& GetWholeWordBox() const { return m_wholeWord; }
    const std::shared_ptr<nubraui::controls::UI_Checkbox>& GetMatchCaseBox() const { return m_matchCase; }
    const std::shared_ptr<nubraui::controls::UI_Popup>& GetModePopup() const { return m_mode; }
    const nubraui::controls::UI_ViewP& GetFindSection() const { return m_findSection; }
    const nubraui::controls::UI_ViewP& GetReplaceSection() const { return m_replaceSection; }
    const nubraui::controls::UI_ViewP& GetOptionsSection() const { return m_optionsSection; }

private:
    void UpdateFindButtons();
    void ShowSection(const nubraui::controls::UI_ViewP& section, bool show);
    void ReadSearchBox();

    TextEditorContainer* m_container = nullptr;
    std::u16string m_searchText;
    std::u16string m_replaceText;
    float m_fullOpenHeight = 0;
    std::shared_ptr<nubraui::controls::UI_SearchBox> m_searchBox;
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> m_next;
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> m_prev;
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> m_options;
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> m_advanced;
    std::shared_ptr<tarvel::UI_PictureButton_Kesto> m_close;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_replace;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_replaceAll;
    std::shared_ptr<nubraui::controls::UI_TextEdit> m_replaceBox;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_wholeWord;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_matchCase;
    std::shared_ptr<nubraui::controls::UI_Popup> m_mode;
    nubraui::controls::UI_ViewP m_findSection;
    nubraui::controls::UI_ViewP m_replaceSection;
    nubraui::controls::UI_ViewP m_optionsSection;
    bool m_showReplace = true;
    bool m_showOptions = false;
};

} // namespace kestoauth
