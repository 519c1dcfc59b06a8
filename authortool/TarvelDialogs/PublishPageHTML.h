// The HTML wrapper page of the Publish Settings dialog: the template the
// page is written from, the player version check and the exact version it
// asks for, the movie's size on the page, playback, quality, window mode,
// the tag warning, scale and the three alignments.
//
// The version the check asks for follows the movie page's target; the
// detection file name follows the formats page's HTML file name.
#pragma once

#include <memory>
#include <vector>

#include "Publish/DetectionSettings.h"
#include "Publish/PubHtmlProperties.h"
#include "TarvelDialogs/PublishPageView.h"

class CHtmlTemplate;
class CHtmlTemplateList;

namespace nubraui::controls {
class UI_HotTextNumber;
}

namespace tarvel::model {

// Page 976, type 1 (the HTML file), optional.
class PublishPageHTMLInfo : public PublishPageInfo {
public:
    PublishPageHTMLInfo();
};

class PublishPageHTMLModel : public PublishPageModel {
public:
    using PublishPageModel::PublishPageModel;

    void InitProperties(CSketchDoc* document) override;
    // Also reads the template folder again and picks the current template:
    // the stored path, else the template of the same file name, else the
    // default one.
    void LoadProperties() override;
    // Stores the template's path and the version numbers; never refuses.
    bool ValidateProperties() override;

    CPubHtmlProperties* GetProperties() const { return static_cast<CPubHtmlProperties*>(m_edited); }
    CPubHtmlProperties* GetLoadedProperties() const { return static_cast<CPubHtmlProperties*>(m_backup); }

    // The template titles sorted by code unit; the selection follows the
    // current template.
    void PopulateTemplateList();
    // The first template titled as the selected name becomes current.
    void OnTemplateChanged();
    void InitializeDetectionSettings();
    // The movie page's target version and the formats page's HTML name.
    void ApplyChangesFromOtherTabs(CDetectionSettings* settings);
    // After a target change: the version numbers of the new target.
    void CurrentPlayerChanged();

    std::vector<CString> m_templateNames;
    CDetectionSettings m_detection;
    const CHtmlTemplate* m_currentTemplate = nullptr;
    int m_selectedTemplate = 0;
    int m_majorVersion = 0;
    int m_minorVersion = 0;
    int m_incrementalVersion = 0;
    // None when the last reload found no template.
    CHtmlTemplateList* m_templates = nullptr;

private:
    // The player, major and minor revisions of the settings' version entry.
    void ReadVersionNumbers();
};

} // namespace tarvel::model

namespace tarvel::dialogs {

// Expandable; whether the advanced part is open is kept in
// "PublishHtmlProperties", "Show Advanced Options".
class PublishPageHTMLView : public FileBrowsePageView {
public:
    explicit PublishPageHTMLView(model::PublishPageInfo* info);
    ~PublishPageHTMLView() override;
    bool IsExpandableView() override { return true; }
    void InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container) override;
    void ConnectControls() override;
    void DetachControls() override;
    void UpdateControls(bool all) override;

    // With `applyPercent` a percent size becomes 100 x 100 first.
    void PushDataToControls(bool applyPercent);
    // The check box follows the template's support for the check; the
    // setting itself stays.
    void UpdateVersionControls();

    void OnTemplateChanged();
    void OnInfoButton();
    void OnDetectVersionChanged(bool checked);
    // Any change of the mode replaces the size: the stage's, or 100 x 100
    // for percent.
    void OnDimensionsChanged(int units);
    void OnMinorVersionChanged(int value);
    void OnIncreVersionChanged(int value);

private:
    model::PublishPageHTMLModel* Html() const { return dynamic_cast<model::PublishPageHTMLModel*>(m_model); }
    CPubHtmlProperties* Settings() const { return Html() ? Html()->GetProperties() : nullptr; }
    void ShowSizeFields();
    void ShowVersionNumbers();
    // The page's numbers into the detection settings and the record.
    void StoreVersionNumbers();

    std::shared_ptr<nubraui::controls::UI_Popup> m_template, m_dimensions, m_quality, m_windowMode, m_scale,
        m_htmlAlign, m_hAlign, m_vAlign;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_detect, m_paused, m_loop, m_menu, m_deviceFont, m_showWarning;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_major;
    std::shared_ptr<nubraui::controls::UI_HotTextNumber> m_minor, m_incremental, m_width, m_height;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_info;
};

} // namespace tarvel::dialogs
