// The document's SWF size history in the Properties panel: the sizes of
// the last three published movies, newest first, with their date and time,
// a Debug mark and a warning when a movie grew past a threshold over the one
// before; buttons write the whole history to the Output panel and clear it.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "TarvelPanels/PIDocumentModel.h"
#include "ksacompiler/messaging/CompilerMessages.h"
#include "TarvelPanels/TarvelPI.h"

namespace nubraui::controls {
class UI_PictureButton;
class UI_StaticText;
}

namespace tarvel {

class UI_TextButton_Kesto;
class PIDocumentSWFHistorySection;

class PIDocumentSWFHistoryController : public PISectionController,
                                       public orrin::messaging::Listener<const ksacompiler::messaging::SwfHistoryChangedMessage&> {
public:
    static constexpr int kRows = 3;

    explicit PIDocumentSWFHistoryController(PIDocumentSWFHistorySection* section);
    ~PIDocumentSWFHistoryController() override;

    void ConnectControls() override;
    void UpdateInspector() override { SyncSWFHistory(); }
    void SetModel(PIModel* model) override { m_model = dynamic_cast<PIDocumentModel*>(model); }
    PIModel* GetModel() override { return m_model; }
    // The history of a document changed; only the shown document's counts.
    void ListenToMessage(const ksacompiler::messaging::SwfHistoryChangedMessage& message) override;

    void SyncSWFHistory();
    void ClearButtonChanged();
    void LogButtonChanged();
    // The history as the Output panel shows it (without the line end the
    // panel adds).
    std::u16string BuildLog() const;

    // Sizes as unsigned 32-bit counts of bytes, in B, KB, MB or GB.
    static std::u16string CalcByteText(uint32_t bytes, bool forLog, bool padByteUnit);
    // The local date ("2026-12-19") and time without seconds ("17:45") of
    // a time in seconds since 1970; empty for 0 or earlier. Log forms are
    // padded on the left to 10 and 8 characters.
    static std::u16string CalcDateText(int64_t time, bool forLog);
    static std::u16string CalcWatchTimeText(int64_t time, bool forLog);

    const std::u16string& GetLogToolTip() const { return m_logToolTip; }
    const std::u16string& GetClearToolTip() const { return m_clearToolTip; }

private:
    void FollowDocument(CSketchDoc* document);

    PIDocumentModel* m_model = nullptr;
    PIDocumentSWFHistorySection* m_rows;
    std::shared_ptr<UI_TextButton_Kesto> m_log, m_clear;
    std::u16string m_logToolTip, m_clearToolTip;
    CSketchDoc* m_followed = nullptr;
};

class PIDocumentSWFHistorySection : public PISection {
public:
    static constexpr int kSectionType = 17;
    PIDocumentSWFHistorySection() : PISection(u"piDocumentSWFHistory", false) {}
    ~PIDocumentSWFHistorySection() override;

    void InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls) override;
    void CreateController() override { m_controller = std::make_unique<PIDocumentSWFHistoryController>(this); }
    void ConnectControls() override
    {
        if (m_controller)
            m_controller->ConnectControls();
    }
    PISectionController* GetController() override { return m_controller.get(); }
    PIDocumentSWFHistoryController* GetHistoryController() const { return m_controller.get(); }
    PISectionP NewSection() override { return Make<PIDocumentSWFHistorySection>(); }
    int GetSectionType() override { return kSectionType; }
    int GetModelID() override { return PIDocumentModel::kModelID; }
    bool SectionSupportsSelectionType(int type) override;
    // Hides the warning icons and the debug labels.
    void HideMarks();

    using Row = std::array<std::shared_ptr<nubraui::controls::UI_StaticText>, PIDocumentSWFHistoryController::kRows>;
    std::array<std::shared_ptr<nubraui::controls::UI_PictureButton>, PIDocumentSWFHistoryController::kRows> warnings;
    Row sizes, dates, times, debugLabels;
    std::shared_ptr<UI_TextButton_Kesto> logButton, clearButton;

private:
    std::unique_ptr<PIDocumentSWFHistoryController> m_controller;
};

} // namespace tarvel
