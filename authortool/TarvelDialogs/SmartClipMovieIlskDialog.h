// The live preview and custom interface movie of a component definition:
// none, an external SWF file named by the definition, or a SWF file read
// into the document (embedded). The dialog edits the movie it is given
// (the Component Definition dialog's working copy); layouts "LivePreview"
// and "CustomUI".
#pragma once

#include <memory>

#include "Dialogs/TarvelIlskDialog.h"
#include "mivrel/String.h"

class CSmartClipMovie;
class CSketchDoc;

namespace nubraui::controls {
class UI_RadioButton;
class UI_TextEdit;
class UI_TextButton;
} // namespace nubraui::controls

namespace tarvel::model {

class SmartClipMovieIlskDialogModel : public DialogModel {
public:
    enum Mode : int { kNone = 0, kExternal = 1, kEmbedded = 2 };

    SmartClipMovieIlskDialogModel(CSketchDoc* document, CSmartClipMovie* movie)
        : DialogModel(document), movie(movie)
    {
    }
    // The mode and file name from the movie.
    void Initialize() override;
    // None clears the movie; external needs a file the movie finds;
    // embedded reads the file (unless it is the movie's own, already read).
    bool ValidateAndApply() override;
    // A ".swf" extension in any letter case.
    static bool IsSwfFile(const CString& path);
    // Reads the movie's own file again; false when there is none to read
    // (the movie then keeps its data).
    bool DoUpdate();
    // DoUpdate, with the message when it fails.
    void OnUpdate();

    int movieMode = kNone;
    CString fileName;
    CSmartClipMovie* movie;
};

} // namespace tarvel::model

namespace tarvel::dialogs {

class SmartClipMovieIlskDialog : public TarvelIlskDialog {
public:
    explicit SmartClipMovieIlskDialog(model::SmartClipMovieIlskDialogModel* model);
    ~SmartClipMovieIlskDialog() override;
    void InitControls() override;
    void ConnectControls() override;

    // The file name and Browse with a movie; Update for the embedded file
    // the movie holds, while the field names it.
    void EnableControls();
    void OnNoCustomUIChanged();
    void OnExternalChanged();
    void OnEmbededChanged();
    void OnEditFileName();
    void OnBrowseButton();
    void OnUpdateButton();

private:
    void Choose(int mode);

    model::SmartClipMovieIlskDialogModel* m_model;
    std::shared_ptr<nubraui::controls::UI_TextEdit> fileNameField;
    std::shared_ptr<nubraui::controls::UI_TextButton> browseButton;
    std::shared_ptr<nubraui::controls::UI_TextButton> updateButton;
    std::shared_ptr<nubraui::controls::UI_RadioButton> noneRadio;
    std::shared_ptr<nubraui::controls::UI_RadioButton> externalRadio;
    std::shared_ptr<nubraui::controls::UI_RadioButton> embeddedRadio;
};

// Runs the dialog on the movie with the layout; 1 after OK, 2 otherwise.
int DoSmartClipMovieIlskDialog(CSketchDoc* document, CSmartClipMovie* movie, const CString& layoutName);

} // namespace tarvel::dialogs
