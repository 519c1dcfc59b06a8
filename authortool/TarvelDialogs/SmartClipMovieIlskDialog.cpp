/*
 * Lets the user choose how a component's custom movie is kept: none, an external swf file, or one
 * embedded in the document. Initialize reads the mode and file name from the movie, the dialog's
 * handlers change only the model's copies, and ValidateAndApply writes them back after checking
 * the file. The Update button is the exception: it reads the file into the movie at once.
 * DoSmartClipMovieIlskDialog ties the model and the dialog together for one opening.
 */
#include "TarvelDialogs/SmartClipMovieIlskDialog.h"

#include <filesystem>
#include <system_error>

#include "Components/SmartClipMovie.h"
#include "Preferences/KSPreferences.h"
#include "Utility/CStringZ.h"
#include "Utility/MasterHandlers.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

namespace {

void Message(const char* key)
{
    SketchUtilities::DisplayMessageBox(key, 0, false);
}

constexpr const char* kFileRequired = "$$$/IDS_SMARTCLIP_FILE_REQUIRED=You must enter the name of a swf file.";

} // namespace

void SmartClipMovieIlskDialogModel::Initialize()
{
    fileName = movie ? movie->GetFileName() : CString();
    // A missing movie gives an empty name and so ends in kNone, which is why the other branch can
    // use movie without a check. A name with data means embedded, a name alone means external.
    if (fileName.IsEmpty())
        movieMode = kNone;
    else
        movieMode = movie->GetSwfData() ? kEmbedded : kExternal;
}

bool SmartClipMovieIlskDialogModel::IsSwfFile(const CString& path)
{
    // The extension alone decides: files carry no type codes here.
    const std::u16string& text = path.Str();
    const size_t dot = text.rfind(u'.');
    if (dot == std::u16string::npos)
        return false;
    // The text from the last dot on is compared without regard to case: "clip.SWF" passes, while
    // "clip.swf.bak" gives ".bak" and fails, as does a name without a dot.
    return CString(text.substr(dot).c_str()).CompareNoCase(CString(u".swf")) == 0;
}

// Reads from the path the movie itself gives, not from the model's fileName, so a new name must be
// set on the movie before this is called.
bool SmartClipMovieIlskDialogModel::DoUpdate()
{
    if (!movie)
        return false;
    const CString path = movie->GetFullPath();
    return !path.IsEmpty() && movie->ReadSWFFromFile(path);
}

void SmartClipMovieIlskDialogModel::OnUpdate()
{
    if (!DoUpdate())
        Message("$$$/IDS_SMARTCLIP_UPDATE_ERROR=The swf file could not be found. Please check to make sure the file "
                "exists.");
}

// Writes the choice into the movie, or shows a message and answers false.
bool SmartClipMovieIlskDialogModel::ValidateAndApply()
{
    if (!movie)
        return false;
    if (fileName.IsEmpty()) {
        // An empty name is valid only with the none choice, which removes both data and name.
        // OnNoCustomUIChanged empties fileName along with the mode, so a name that gets past here
        // belongs to an embedded or external movie.
        if (movieMode != kNone) {
            Message(kFileRequired);
            return false;
        }
        movie->ClearSwfData();
        movie->SetFileName(CString());
        return true;
    }
    if (!IsSwfFile(fileName)) {
        Message(kFileRequired);
        return false;
    }
    if (movieMode == kEmbedded) {
        // Same name and data already present: the file is not read again, so OK works even if it
        // has since been moved. Reading it anew is the Update button's job.
        if (fileName == movie->GetFileName() && movie->GetSwfData())
            return true;
        const CString former = movie->GetFileName();
        // The name goes in first because DoUpdate asks the movie for its path; the former name is
        // kept for the way back.
        movie->SetFileName(fileName);
        if (DoUpdate())
            return true;
        // A file that could not be read leaves the movie as it was.
        movie->SetFileName(former);
        Message("$$$/IDS_SMARTCLIP_EMBED_ERROR=The swf file could not be found. Please check that the file name is "
                "correct.");
        return false;
    }
    // The test runs on a copy carrying the new name, so the movie itself is cleared and renamed
    // only once the file is known to exist.
    CSmartClipMovie probe(*movie);
    probe.ClearSwfData();
    probe.SetFileName(fileName);
    if (probe.SwfExists()) {
        movie->ClearSwfData();
        movie->SetFileName(fileName);
        return true;
    }
    Message("$$$/IDS_SMARTCLIP_FILE_NOT_FOUND=The swf file could not be found. Please check to make sure the file "
            "exists.");
    return false;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;
using Model = model::SmartClipMovieIlskDialogModel;

namespace {

constexpr const char16_t* kFolderSection = u"SWF_SCM";
constexpr const char16_t* kFolderKey = u"LastFileOpenDirectory";

void Enable(const std::shared_ptr<UI_View>& control, bool on)
{
    if (control)
        utils::EnableCtrl(*control, on);
}

} // namespace

SmartClipMovieIlskDialog::SmartClipMovieIlskDialog(Model* model) : TarvelIlskDialog(model), m_model(model) {}

SmartClipMovieIlskDialog::~SmartClipMovieIlskDialog() = default;

// Fetches the controls by their layout ids and shows the model's state in them. A control the
// layout lacks stays null, hence the checks here and in the handlers.
void SmartClipMovieIlskDialog::InitControls()
{
    noneRadio = GetNode<UI_RadioButton>("UI_NOCUSTOMUI");
    externalRadio = GetNode<UI_RadioButton>("UI_EXTERNAL");
    embeddedRadio = GetNode<UI_RadioButton>("UI_EMBEDED");
    fileNameField = GetNode<UI_TextEdit>("UI_FILENAME");
    browseButton = GetNode<UI_TextButton>("UI_BROWSE");
    updateButton = GetNode<UI_TextButton>("UI_UPDATE");
    const int mode = m_model->movieMode;
    if (noneRadio)
        utils::CheckCtrl(*noneRadio, mode == Model::kNone);
    if (externalRadio)
        utils::CheckCtrl(*externalRadio, mode == Model::kExternal);
    if (embeddedRadio)
        utils::CheckCtrl(*embeddedRadio, mode == Model::kEmbedded);
    if (fileNameField)
        utils::SetStringValue(*fileNameField, m_model->fileName);
    // Comes after the field has its text, since EnableControls reads the text back to decide about
    // the Update button.
    EnableControls();
    UI_RadioButton* current = mode == Model::kNone ? noneRadio.get()
                              : mode == Model::kExternal ? externalRadio.get()
                                                         : embeddedRadio.get();
    if (current)
        current->UI_GainKeyboardFocus(3);
}

// Needs the pointers that InitControls fills; a control that is null then gets no handler.
void SmartClipMovieIlskDialog::ConnectControls()
{
    if (noneRadio)
        noneRadio->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnNoCustomUIChanged(); });
    if (externalRadio)
        externalRadio->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnExternalChanged(); });
    if (embeddedRadio)
        embeddedRadio->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnEmbededChanged(); });
    if (fileNameField)
        fileNameField->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnEditFileName(); });
    if (browseButton)
        browseButton->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnBrowseButton(); });
    if (updateButton)
        updateButton->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnUpdateButton(); });
}

// Sets which controls can be used from the mode and the field's text, so it has to run after each
// change to either.
void SmartClipMovieIlskDialog::EnableControls()
{
    const int mode = m_model->movieMode;
    Enable(fileNameField, mode != Model::kNone);
    Enable(browseButton, mode != Model::kNone);
    CString text;
    if (fileNameField)
        utils::GetStringValue(*fileNameField, text);
    CSmartClipMovie* movie = m_model->movie;
    // Update rereads the file the movie already names, so it is offered only while the field still
    // shows that name. If the movie embeds "a.swf" and the user types "b.swf", the button goes off
    // until OK has embedded the new file.
    Enable(updateButton, mode == Model::kEmbedded && movie && text == movie->GetFileName() && movie->GetSwfData());
}

// Stores the mode first, as EnableControls takes it from the model, and sets all three radio
// buttons so that exactly one is checked.
void SmartClipMovieIlskDialog::Choose(int mode)
{
    m_model->movieMode = mode;
    if (noneRadio)
        utils::CheckCtrl(*noneRadio, mode == Model::kNone);
    if (externalRadio)
        utils::CheckCtrl(*externalRadio, mode == Model::kExternal);
    if (embeddedRadio)
        utils::CheckCtrl(*embeddedRadio, mode == Model::kEmbedded);
    EnableControls();
}

void SmartClipMovieIlskDialog::OnNoCustomUIChanged()
{
    // Field and model are both emptied before Choose: ValidateAndApply looks at the model's name,
    // and EnableControls reads the field.
    if (fileNameField)
        utils::SetStringValue(*fileNameField, CString());
    m_model->fileName = CString();
    Choose(Model::kNone);
}

void SmartClipMovieIlskDialog::OnExternalChanged()
{
    Choose(Model::kExternal);
}

void SmartClipMovieIlskDialog::OnEmbededChanged()
{
    Choose(Model::kEmbedded);
}

void SmartClipMovieIlskDialog::OnEditFileName()
{
    // The field is typed into: its text is what OK checks.
    if (fileNameField)
        utils::GetStringValue(*fileNameField, m_model->fileName);
    EnableControls();
}

// Offers a file dialog that starts in the folder used last, and takes the chosen path as the file
// name. The movie is not touched before OK.
void SmartClipMovieIlskDialog::OnBrowseButton()
{
    nubraui::dialogs::FileDialogRequest request;
    CStringZ title;
    title.LoadString("$$$/IDS_CHOOSE_SWF_MOVIE=Choose SWF Movie");
    request.title = title.Str();
    request.filters.push_back({u"SWF Movie (*.swf)", u"swf"});
    request.filterIndex = 0;
    request.parent = GetParentDialog().get();
    const CString folder = kestoprocore::KSPreferences::GetProfileString(kFolderSection, kFolderKey, u"");
    std::error_code error;
    // The remembered folder may be gone by now; then no initial folder is set. With the error
    // argument the check reports failure as false and does not throw.
    if (!folder.IsEmpty() && std::filesystem::is_directory(std::filesystem::path(folder.Str()), error))
        request.initialFolder = folder.Str();
    const nubraui::dialogs::FileDialogResult chosen = nubraui::dialogs::OS_FileOpenDialog(request);
    // A cancel leaves the name and the remembered folder unchanged.
    if (!chosen.chosen || chosen.paths.empty())
        return;
    const std::filesystem::path path(chosen.paths.front());
    // Only the folder part is remembered: "C:/movies/a.swf" stores "C:/movies".
    kestoprocore::KSPreferences::WriteProfileString(kFolderSection, kFolderKey,
                                                    path.parent_path().u16string().c_str());
    if (fileNameField) {
        utils::SetStringValue(*fileNameField, CString(path.u16string().c_str()));
        // The name is read back from the field, so the model holds exactly what the user sees
        // there.
        utils::GetStringValue(*fileNameField, m_model->fileName);
    } else {
        m_model->fileName = CString(path.u16string().c_str());
    }
    EnableControls();
}

void SmartClipMovieIlskDialog::OnUpdateButton()
{
    m_model->OnUpdate();
}

// Runs the dialog once and returns 1 for a nonzero response, 2 for zero.
int DoSmartClipMovieIlskDialog(CSketchDoc* document, CSmartClipMovie* movie, const CString& layoutName)
{
    auto model = std::make_unique<Model>(document, movie);
    model->Initialize();
    auto dialog = std::make_unique<SmartClipMovieIlskDialog>(model.get());
    dialog->Launch(layoutName.Str(), u"", nullptr);
    // The response must be read before the dialog is destroyed, and the dialog goes before the
    // model because it holds a plain pointer to it.
    const int response = dialog->GetResponse();
    dialog.reset();
    model.reset();
    return response != 0 ? 1 : 2;
}

} // namespace tarvel::dialogs
