// Video Properties of one video library item: its name, its kind (embedded
// video with frames, or a video object without, which may carry a device
// video), its source file with Import, Update and Export, and its export
// for script. Import and Update act on the item at once; OK writes the
// rest as one undoable step ("Modify Library Item", or "Create New Video"
// for a new item) and Cancel puts the item back as it was.
#pragma once

#include <memory>
#include <vector>

#include "Dialogs/TarvelIlskDialog.h"
#include "mivrel/String.h"

class CDocumentModel;
class CLibraryItem;
class CMediaVideoStream;
class CSketchDoc;

namespace nubraui::controls {
class UI_StaticText;
class UI_TextButton;
class UI_ControlView;
} // namespace nubraui::controls

namespace tarvel {
class UI_Checkbox_Kesto;
class UI_RadioButton_Kesto;
class UI_TextEdit_Kesto;
} // namespace tarvel

namespace tarvel::model {

class VideoPropertiesIlskDialogModel : public DialogModel {
public:
    VideoPropertiesIlskDialogModel(CSketchDoc* document, CMediaVideoStream* video, CMediaVideoStream* existing);

    void Initialize() override;
    // Checks the name and the identifier (reporting a problem, false), then
    // writes the settings as one undoable step.
    bool ValidateAndApply() override;
    // Writes the settings into the item, without undo.
    void CommitChanges();
    // True when no source file is chosen (the path is the placeholder).
    bool NoSource() const;

    bool m_isEmbedded = true;
    bool m_isDeviceVideo = false;
    bool m_isExported = false;
    bool m_nameEdited = false;
    bool m_identifierSet = false;
    CString m_emptySourceText;
    CString m_symbolName;
    CString m_videoSourcePath;
    CString m_defaultVideoName;
    CString m_defaultEmbeddedName;
    CString m_linkageIdentifier;
    std::vector<CString> m_folderNames;
    std::vector<CString> m_usedIdentifiers;
    CMediaVideoStream* m_video = nullptr;
    CMediaVideoStream* m_existingVideo = nullptr;
};

// Library names of the other items in the item's folder, and the linkage
// identifiers of the other items that export (trash left out), in the
// item's document or, for a new item not yet in one, in `document`.
void GetNames(CLibraryItem* item, std::vector<CString>& names, std::vector<CString>& identifiers,
              CDocumentModel* document = nullptr);
// Whether the document's target player, and whether any installed player,
// supports device video.
void GetDeviceVideoSupport(CSketchDoc* document, bool& targetSupports, bool& anySupports);
// Same length and equal code units with A to Z folded to a to z.
bool VideoNamesMatch(const CString& a, const CString& b);
// Every "/" of a library name replaced by "-".
CString WithSlashesReplaced(const CString& name);
// "@0 frames (@1.@2 seconds at @3 fps), @4 Kb of video data".
CString VideoDurationText(int frames, double seconds, double frameRate, double bytes);
// The Export file name: ".flv" added unless it ends so (in any case).
CString FlvExportPath(const CString& chosen);

} // namespace tarvel::model

namespace tarvel::dialogs {

class VideoPropertiesIlskDialog : public TarvelIlskDialog {
public:
    explicit VideoPropertiesIlskDialog(model::VideoPropertiesIlskDialogModel* model);
    ~VideoPropertiesIlskDialog() override;

    void InitCustomControlMap(CustomControlMap& map) override;
    void InitControls() override;
    void ConnectControls() override;
    void HandleOkButton(bool validated) override;

    void UpdateControls();
    void Update();
    void EnableOKButton();
    // The source file's cue points under its other facts, or hidden.
    void ShowCuePoints(bool shown);

    void OnSymbolChanged();
    void OnEmbeddedRadio();
    void OnVideoRadio();
    void OnBundleCheck();
    void OnExportCheck();
    void OnImportButton();
    void OnUpdateButton();
    void OnExportButton();

private:
    model::VideoPropertiesIlskDialogModel* m_model;
    std::shared_ptr<UI_TextEdit_Kesto> m_symbol;
    std::shared_ptr<UI_Checkbox_Kesto> m_bundle;
    std::shared_ptr<UI_Checkbox_Kesto> m_export;
    std::shared_ptr<UI_RadioButton_Kesto> m_embeddedRadio;
    std::shared_ptr<UI_RadioButton_Kesto> m_videoRadio;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_ok;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_cancel;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_import;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_update;
    std::shared_ptr<nubraui::controls::UI_TextButton> m_exportButton;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_path;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_mod;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_size;
    std::shared_ptr<nubraui::controls::UI_StaticText> m_duration;
    // The cue points of the source file, shown with its other facts.
    std::shared_ptr<nubraui::controls::UI_StaticText> m_cuePoints;
    std::shared_ptr<nubraui::controls::UI_ControlView> m_sourceLabel;
};

// 1 when it closed with OK, 2 otherwise (the item then is as it was).
int DoVideoPropertiesIlskDialog(CSketchDoc* document, CMediaVideoStream& video, CMediaVideoStream* existing);

} // namespace tarvel::dialogs
