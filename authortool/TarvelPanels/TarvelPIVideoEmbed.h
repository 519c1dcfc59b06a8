// The video instance header of the Properties panel: the video icon, the
// instance name, Swap, the library item's name, the video's kind, source
// and, for embedded video, its size, length and amount of data; and the
// cue points of the video's file.
#pragma once

#include <memory>
#include <string>

#include "TarvelPanels/TarvelPI.h"

class CMediaVideoStream;
class CPicVideoStream;

namespace nubraui::controls {
class UI_StaticText;
}

namespace tarvel {

class UI_PictureButton_Kesto;
class UI_TextButton_Kesto;

class PIVideoEmbedModel : public PIModel {
public:
    static constexpr int kModelID = 7;
    int GetModelID() override { return kModelID; }
    int GetHelpID() override { return 0; }
    std::u16string GetHelpName() const { return u"HELPID_PI_VIDEOEMBEDDED"; }
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PIVideoEmbedModel>(); }
    void UpdateModel() override {}

    void SetTargetInfo(CSketchView* view, CPicObj* object);
    void ApplyInstanceNameChanges(const CString& name);
    void OnInstanceNameChange(const CString& name);
    // Swap Video for the selected video instance.
    void OnSwapVideo();
    // The first selected video instance of the view's editable frames.
    CPicVideoStream* FindSelectedVideo() const;

    // Whether an item is embedded video (linked video is played by script
    // from its file).
    static bool IsEmbedded(const CMediaVideoStream& item);
    // "@0 x @1 pixels, @2.@3 seconds, @4 Kb of video data".
    static std::u16string InformationLine(int width, int height, double seconds, uint32_t bytes);
    // The file name of a source path: after its last backslash, else its
    // last slash.
    static std::u16string FileNameOf(const std::u16string& path);
    // The file whose cue points the header lists: the device video's
    // source, else the embedded video's source resolved against the
    // document; empty for a linked video without a file.
    static CString CuePointFile(CMediaVideoStream& item);

    CPicVideoStream* video = nullptr;
    bool multiple = false;
};

class PIVideoEmbedHeaderSection;

class PIVideoEmbedHeaderController : public PISectionController {
public:
    explicit PIVideoEmbedHeaderController(PIVideoEmbedHeaderSection* section);
    void ConnectControls() override;
    void UpdateInspector() override;
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PIVideoEmbedModel*>(model); }
    PIModel* GetModel() override { return m_model; }

    void ShowHideItems();
    void PutSettingsToUI();
    void InstanceNameEditChanged();
    void SwapControlChanged();

private:
    PIVideoEmbedModel* m_model = nullptr;
    std::shared_ptr<UI_AutoGhostTextEdit_Kesto> m_name;
    std::shared_ptr<UI_TextButton_Kesto> m_swap;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_symbolName, m_source, m_sourceLabel, m_info, m_type,
        m_cuePoints;
};

class PIVideoEmbedHeaderSection : public PISectionHeader {
public:
    static constexpr int kSectionType = 26;
    PIVideoEmbedHeaderSection() : PISectionHeader(u"piVideoEmbedHdr") {}
    ~PIVideoEmbedHeaderSection() override;

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<PIVideoEmbedHeaderController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    PISectionP NewSection() override { return Make<PIVideoEmbedHeaderSection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PIVideoEmbedModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override { return type == kSelectionTypeVideo; }

    std::shared_ptr<UI_PictureButton_Kesto> proxyButton;
    std::shared_ptr<UI_AutoGhostTextEdit_Kesto> nameField;
    std::shared_ptr<UI_TextButton_Kesto> swapButton;
    std::shared_ptr<nubraui::controls::UI_StaticText> symbolNameText, sourceText, sourceLabel, infoText, typeText,
        cuePointsText;

private:
    std::unique_ptr<PIVideoEmbedHeaderController> m_controller;
};

} // namespace tarvel
