// The content path of a video playback component on the stage: the path or
// URL the component plays, typed or browsed for, measured on OK (size,
// metadata and cue points), and the component scaled to the video's size
// afterwards. Layout: the resource "ContentPath".
#pragma once

#include <cstdint>
#include <memory>

#include "Dialogs/TarvelIlskDialog.h"
#include "ImportExport/CuePointsModel.h"
#include "mivrel/String.h"

class CPicObj;
class CSketchDoc;

namespace nubraui::controls {
class UI_Checkbox;
class UI_TextEdit;
}

namespace tarvel {

class UI_PictureButton_Kesto;

class ContentPathModel : public CuePointsModel
{
public:
    // The document and the component are those of the active stage view:
    // its document and its single selected object (both may be null).
    ContentPathModel();

    // Both forms of a stored path, a relative one resolved beside the movie.
    void SetContentPath(const char16_t* path) override;
    // The stored path without spaces at either end (kept so).
    CString GetContentPath();
    // The SWF file publishing writes for the document; empty while the
    // document has no file.
    void GetSwfPath(CString& out) const;
    // Brings the path forms up to date with the edited text.
    void OnEditChange();
    // The OK step: remembers the two choices, rewrites a stream address of
    // an MPEG-4 file, measures the video and takes the results.
    void DoOK();
    // Lets the user choose a video file; true when one was chosen.
    bool OnBrowse();
    // Unloads the live display objects of a selected compiled clip.
    void UnloadComponentDisplayObject();
    // Scales the component to the measured size about its transformation
    // point (nothing without a size, or for a component without area).
    void ScaleComponent();

    // An "rtmp" address of an MPEG-4 file with "mp4:" before its file name
    // (right after "/vod/" when the path holds one); false, `text` kept,
    // for any other text.
    static bool RewriteStreamAddress(CString& text);
    // The form the player loads: a path beginning with "/" that is no
    // address becomes a "file://" address.
    static CString LoadPath(const CString& absolute);
    // Scales `object` so that its bounds become `width` by `height` pixels
    // (a side of 0 counts as 1 pixel); false when its bounds have no area.
    static bool ScaleObjectTo(CPicObj& object, int32_t width, int32_t height);

    bool m_isRelativePath = false;
    bool m_isParentRelativePath = false;
    // 0 after an OK step with a usable result, 1 otherwise.
    int32_t m_loadFailed = 1;
    bool m_hasPath = false;
    CString m_editText;
    // Set from the active stage view; the caller may name others.
    CSketchDoc* m_document = nullptr;
    CPicObj* m_component = nullptr;
};

} // namespace tarvel

namespace tarvel::model {

class ContentPathDialogModel : public DialogModel
{
public:
    // Initializes the model at once.
    explicit ContentPathDialogModel(ContentPathModel* model);
    // The edited text from the stored path, the two choices from the
    // preferences.
    void Initialize() override;
    // Runs the OK step; OK always closes.
    bool ValidateAndApply() override;

    ContentPathModel* m_contentPathModel;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class ContentPathDialog : public TarvelIlskDialog
{
public:
    explicit ContentPathDialog(model::ContentPathDialogModel* model) : TarvelIlskDialog(model), m_dialogModel(model) {}
    ~ContentPathDialog() override;
    void InitControls() override;
    void ConnectControls() override;
    void InitCustomControlMap(CustomControlMap& map) override;
    int GetButtonLayout() override { return 1; }

private:
    void UpdateControls(bool setText);
    void OnContentPathChanged();
    void OnBrowseBtn();
    void OnWantDimensionsChanged();

    std::shared_ptr<nubraui::controls::UI_TextEdit> m_pathEdit;
    std::shared_ptr<UI_PictureButton_Kesto> m_browseButton;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_matchDimensionsCheck;
    std::shared_ptr<nubraui::controls::UI_Checkbox> m_downloadCheck;
    model::ContentPathDialogModel* m_dialogModel;
};

// 1 after OK with a usable measurement; 2 after Cancel or a failed or
// cancelled measurement (the model's two path flags then tell what to do).
int DoContentPathDialog(ContentPathModel* model);

} // namespace tarvel::dialogs
