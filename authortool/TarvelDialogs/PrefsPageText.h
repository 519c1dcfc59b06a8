// The Text page of the Preferences dialog: the default mapping font (family
// and style), font names in English, and whether font menus preview each
// name in its own font at which size. Saving tells the font manager when
// anything that changes how fonts show changed.
#pragma once

#include <memory>

#include "TarvelDialogs/PrefsPageView.h"

namespace nubraui::controls {
class UI_Checkbox;
class UI_Popup;
class UI_StaticText;
} // namespace nubraui::controls

namespace tarvel {
class KestoFontNamePreviewPopup;
class KestoPreviewPopup;
} // namespace tarvel

namespace tarvel::model {

inline constexpr const char16_t* szEditorFontIndex = u"Editor Font Index";

class PrefsPageTextInfo : public PrefsPageInfo {
public:
    PrefsPageTextInfo();
};

class PrefsPageTextModel : public PrefsPageModel {
public:
    explicit PrefsPageTextModel(PrefsPageInfo* info) : PrefsPageModel(info) {}
    void InitPrefsSettings() override;
    void SavePrefsSettings() override;
    bool ValidatePrefsSettings() override { return true; }

    // "_ゴシック" on a Japanese system, else "_sans".
    static CString FallbackFontName();

    CString m_defaultFontName;
    int m_familyIndex = 0;
    unsigned m_fontKey = 0;
    bool m_englishFontNames = false;
    bool m_showFontPreview = true;
    int m_previewSize = 0;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

// A font popup's change as a step of one interaction (1 typing, 2 its end,
// 3 cancelled); a choice from the menu shows the chosen entry in the field
// and ends the interaction.
int FontPopupChangePhase(tarvel::KestoPreviewPopup& popup, int changeKind);

class PrefsPageTextView : public PrefsPageView {
public:
    explicit PrefsPageTextView(model::PrefsPageInfo* info) : PrefsPageView(info) {}
    void InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container) override;
    void ConnectControls() override;

    void OnDefaultMapFontChanged(int kind);
    void OnChangeStyle(int kind);

private:
    model::PrefsPageTextModel* Model() const { return static_cast<model::PrefsPageTextModel*>(m_model); }

    std::shared_ptr<nubraui::controls::UI_StaticText> m_fontLabel;
    std::shared_ptr<tarvel::KestoFontNamePreviewPopup> m_family;
    std::shared_ptr<tarvel::KestoPreviewPopup> m_style;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_englishNames, m_showPreview;
    std::shared_ptr<nubraui::controls::UI_Popup> m_previewSize;
};

} // namespace tarvel::dialogs
