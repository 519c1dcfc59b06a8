// The wait while a video is measured: a progress bar over quarter-second
// ticks while the hidden measuring player reports the video's size,
// metadata and cue points into a cue points model. It closes by itself
// when cue points arrive after the size, when playback ends, on an error,
// or at the tick limit (5 for a local file, 11 otherwise); Cancel ends it
// early. The ticks come through the progress bar's timer. Layout: the
// resource "FlvLoadDim".
#pragma once

#include <cstdint>
#include <memory>

#include "Dialogs/TarvelIlskDialog.h"
#include "ImportExport/CuePointsModel.h"
#include "ImportExport/DimReplies.h"

namespace nubraui::controls {
class UI_ProgressBar;
}
namespace nubraui::ui {
class UI_SubView;
}

namespace tarvel::model {

class FLVLoadDimDialogModel : public DialogModel
{
public:
    explicit FLVLoadDimDialogModel(CuePointsModel* model) : m_cuePointsModel(model) {}
    void Initialize() override {}
    bool ValidateAndApply() override { return true; }

    CuePointsModel* m_cuePointsModel;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class DimAndCuePointPlayerWnd;

class FLVLoadDimDialog : public TarvelIlskDialog, public DimReplyListener
{
public:
    explicit FLVLoadDimDialog(model::FLVLoadDimDialogModel* model);
    ~FLVLoadDimDialog() override;

    void InitControls() override;
    void ConnectControls() override {}
    void InitCustomControlMap(CustomControlMap& map) override;
    void HandleCancelButton() override { StopTimer(); }

    // A tick of the dialog's timer: false for another timer's id.
    bool UI_DoTimerNotify(int id);
    // The tick step.
    void RealWork();

    // The listener of the measuring player.
    CuePointsModel* GetCuePointsModel() override { return m_model ? m_model->m_cuePointsModel : nullptr; }
    void Finish(int response) override;
    void OnError() override;

    int GetTickCount() const { return m_tickCount; }
    int GetTickLimit() const { return m_tickLimit; }
    int GetTimerID() const { return m_timerID; }
    DimAndCuePointPlayerWnd* GetPlayerWnd() const { return m_playerWnd; }
    // The node whose timer ticks (the progress bar).
    nubraui::ui::UI_SubView* GetTimerHost() const;

    // The live dialog (one at a time), null when none.
    static FLVLoadDimDialog* pObject;

private:
    void StopTimer();

    model::FLVLoadDimDialogModel* m_model;
    int32_t m_tickCount = 0;
    int32_t m_tickLimit = 10;
    int32_t m_timerID = 0;
    std::shared_ptr<nubraui::controls::UI_ProgressBar> m_progressBar;
    DimAndCuePointPlayerWnd* m_playerWnd = nullptr;
};

// Measures the model's content path in the dialog: 1 when it ended with
// its results, 2 after Cancel or an error. The results are in the model
// either way, as far as they were reported.
int DoFLVLoadDimDialog(CuePointsModel* model);

} // namespace tarvel::dialogs
