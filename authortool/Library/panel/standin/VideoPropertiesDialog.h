// The video properties dialog until its own exists: the video item's name,
// on the layout "VideoProperties". Opened on a video that is not yet part
// of the library (a new script video), OK adds it as one "Create New Video"
// step; on a library video, a new name is one "Rename Library Item" step.
// No import, update or source settings yet.
#pragma once

#include "Dialogs/TarvelIlskDialog.h"

class CMediaVideoStream;

namespace tarvel::model {

class VideoPropertiesModel : public DialogModel {
public:
    // `existing` is the video when it is already in the library, null for
    // a new one.
    VideoPropertiesModel(CSketchDoc* document, CMediaVideoStream* video, CMediaVideoStream* existing);
    // A taken or unusable name is reported and the dialog stays.
    bool ValidateAndApply() override;

    CString m_name;

private:
    CMediaVideoStream* m_video;
    bool m_new;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class VideoPropertiesIlskDialog : public TarvelIlskDialog {
public:
    explicit VideoPropertiesIlskDialog(model::VideoPropertiesModel* model) : TarvelIlskDialog(model), m_model(model) {}
    void InitControls() override;
    void ConnectControls() override;

private:
    model::VideoPropertiesModel* m_model;
    nubraui::controls::UI_TextEditP m_name;
};

// 1 when it closed with OK, 2 otherwise.
int DoVideoPropertiesIlskDialog(CSketchDoc* document, CMediaVideoStream* video, CMediaVideoStream* existing);

} // namespace tarvel::dialogs
