/*
 * Edits a library bitmap's name, smoothing, compression and quality in a dialog, and can reload
 * its picture from a file. The settings are copied into a model, the controls write each change
 * there, and ValidateAndApply carries them to the bitmap; an import changes the bitmap at once.
 * The preview goes through hooks, and an installed answer function can take the dialog's place.
 * Hooks and answer are shared by the whole process, so they have to be set before the dialog is
 * opened.
 */
#include "Library/panel/standin/BitmapPropertiesDialog.h"

#include <string>
#include <utility>

#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocHistory.h"
#include "SketchView/SketchView.h"
#include "Library/panel/BitmapPreviewMovie.h"
#include "Library/panel/LibraryPanelModel.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "shell/App.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "Library/panel/LibraryItemModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"

namespace tarvel::model {

namespace {

constexpr int kEditBitmapProperties = 207;

} // namespace

// Without a bitmap the fields keep their defaults, and both ValidateAndApply and ImportImage
// refuse to run.
BitmapPropertiesModel::BitmapPropertiesModel(CSketchDoc* document, CMediaBits* bits)
    : DialogModel(document), m_bits(bits)
{
    if (!bits)
        return;
    bits->GetNameForLibrary(m_name);
    m_smoothing = bits->allowSmoothing;
    m_compression = bits->compressionKind;
    // Kept as text, so that whatever is typed stays as it is until ValidateAndApply parses it.
    m_qualityText = CString::FromUtf8(std::to_string(bits->quality));
}

// Compression and quality are checked before anything is written, so a quality of "101" returns
// false with the bitmap untouched. The rename comes next, and the other settings follow in one
// transaction.
bool BitmapPropertiesModel::ValidateAndApply()
{
    if (!m_bits || !m_document || m_compression < CMediaBits::kPhotoImported ||
        m_compression > CMediaBits::kPhotoQuality)
        return false;
    int quality = 0;
    if (!utils::ParseWholeNumber(m_qualityText, 0, 100, quality))
        return false;
    CString current;
    m_bits->GetNameForLibrary(current);
    // An unchanged name skips the rename, so its result can't block the other settings.
    if (!(m_name == current) &&
        LibraryItemModel::SetLibraryItemName(m_document, m_bits, m_name) != LibraryItemModel::kRenamed)
        return false;
    const bool smoothingChanged = m_smoothing != m_bits->allowSmoothing;
    // With nothing else changed this counts as success, and no empty undo step is made.
    if (!smoothingChanged && m_compression == m_bits->compressionKind && quality == m_bits->quality)
        return true;
    TransactionBlock block(HistoryOf(*m_document).GetUndoContext());
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kEditBitmapProperties));
    try {
        // Has to come before the assignments, so that undo records the old values.
        m_bits->SaveUndo();
        m_bits->allowSmoothing = m_smoothing;
        m_bits->compressionKind = m_compression;
        m_bits->quality = quality;
        // Sent once all three fields are set, and only when smoothing changed.
        if (smoothingChanged)
            m_bits->Update(CMediaElem::kUpdateSmoothing);
    } catch (...) {
        // A throw at any step drops the transaction and returns before the document is marked as
        // modified.
        block.AbortTransaction(nullptr);
        return false;
    }
    block.EndTransaction();
    DocumentOf(*m_document).SetModifiedFlag(true);
    return true;
}

// Needs an open view of the document, because the view does the reload. The reload is the last
// test in the condition, so it runs only when all the others pass, and the new source path and
// time are stored only after it succeeds.
bool BitmapPropertiesModel::ImportImage(const CString& path)
{
    kestopro::App* app = kestopro::App::GetApp();
    CSketchView* view = app && m_document ? app->GetSketchViewForSketchDoc(m_document) : nullptr;
    if (!m_bits || !view || path.IsEmpty() || !view->ReloadLibraryMedia(m_bits, path))
        return false;
    m_bits->SetSourcePath(path);
    m_bits->SetModTime(CTime::GetCurrentTime(), false);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

namespace {

BitmapPropertiesAnswer& TheBitmapPropertiesAnswer()
{
    // Created on first use, so it is ready even for a caller that runs during static
    // initialisation.
    static BitmapPropertiesAnswer answer;
    return answer;
}

} // namespace

// Returns the previous answer, so a caller can put it back afterwards. Setting an empty one brings
// the real dialog back.
BitmapPropertiesAnswer SetBitmapPropertiesAnswer(BitmapPropertiesAnswer answer)
{
    return std::exchange(TheBitmapPropertiesAnswer(), std::move(answer));
}

namespace {

BitmapPreviewHooks& ThePreviewHooks()
{
    static BitmapPreviewHooks hooks;
    return hooks;
}

} // namespace

void SetBitmapPreviewHooks(BitmapPreviewHooks hooks)
{
    ThePreviewHooks() = std::move(hooks);
}

// Without a factory the control name gets no entry in the map.
void BitmapPropertiesIlskDialog::InitCustomControlMap(CustomControlMap& map)
{
    if (ThePreviewHooks().factory)
        map["kesto_player_preview"] = ThePreviewHooks().factory;
}

// Returns false when the view, the load hook or the bitmap is missing, or when the movie comes out
// empty. Both callers ignore the result, so a failed preview doesn't stop the dialog.
bool BitmapPropertiesIlskDialog::ShowPreview()
{
    if (!m_preview || !ThePreviewHooks().load || !m_model->GetBits())
        return false;
    std::vector<std::uint8_t> movie = librarypanel::BitmapPreviewMovie(*m_model->GetBits());
    return !movie.empty() && ThePreviewHooks().load(*m_preview, movie);
}

using namespace nubraui::controls;

// Each control is checked for null before use, so a layout may leave some out. ShowPreview has to
// come after the lookup of UI_PREVIEW, since it reads m_preview.
void BitmapPropertiesIlskDialog::InitControls()
{
    m_name = GetNode<UI_TextEdit>("UI_NAME");
    m_smoothing = GetNode<UI_Checkbox>("UI_SMOOTHING");
    m_compression = GetNode<UI_Popup>("UI_COMPRESSION");
    m_quality = GetNode<UI_TextEdit>("UI_QUALITY");
    m_import = GetNode<UI_TextButton>("UI_IMPORT");
    m_preview = GetNode<UI_View>("UI_PREVIEW");
    ShowPreview();
    if (m_name)
        utils::SetStringValue(*m_name, m_model->m_name);
    if (m_smoothing)
        m_smoothing->SetValue(m_model->m_smoothing ? 1.0 : 0.0);
    if (m_compression)
        m_compression->SetValue(static_cast<double>(m_model->m_compression));
    if (m_quality)
        utils::SetStringValue(*m_quality, m_model->m_qualityText);
}

// The handlers capture `this` and write straight to the model, so both must be alive whenever a
// control reports a change.
void BitmapPropertiesIlskDialog::ConnectControls()
{
    if (m_name)
        m_name->NotifyWhenChanged([this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_name, m_model->m_name); });
    if (m_smoothing)
        m_smoothing->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->m_smoothing = m_smoothing->GetValue() >= 0.5; });
    if (m_compression)
        m_compression->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            // The popup's value is a double; adding 0.5 before the cast rounds it, so 1.9999 gives
            // 2 and not 1.
            m_model->m_compression = static_cast<int>(m_compression->GetValue() + 0.5);
        });
    if (m_quality)
        m_quality->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_quality, m_model->m_qualityText); });
    if (m_import)
        m_import->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            nubraui::dialogs::FileDialogRequest request;
            request.title = std::u16string(u"Import");
            for (const char16_t* extension : {u"png", u"jpg", u"gif"}) {
                nubraui::dialogs::FileFilter filter;
                filter.extension = std::u16string(extension);
                filter.description = std::u16string(u"*.") + filter.extension;
                request.filters.push_back(std::move(filter));
            }
            const nubraui::dialogs::FileDialogResult chosen = nubraui::dialogs::OS_FileOpenDialog(request);
            // A cancelled or empty choice does nothing, and only the first path is used. The
            // preview is rebuilt only after a successful import.
            if (chosen.chosen && !chosen.paths.empty() && m_model->ImportImage(CString(chosen.paths.front().c_str())))
                ShowPreview();
        });
}

// Returns 2 when the document or the bitmap is null.
int DoBitmapPropertiesDialog(CSketchDoc* document, CMediaBits* bits)
{
    if (!document || !bits)
        return 2;
    return LibraryPanelModel::EditBitmapProperties(document, bits, [document, bits] {
        auto model = std::make_unique<model::BitmapPropertiesModel>(document, bits);
        if (TheBitmapPropertiesAnswer()) {
            const int answer = TheBitmapPropertiesAnswer()(*model);
            // An answer of 1 stays 1 only if the values can be applied: with a quality of "abc" it
            // turns into 2. Any other answer is returned as it is and nothing is applied.
            return answer == 1 && model->ValidateAndApply() ? 1 : answer == 1 ? 2 : answer;
        }
        auto dialog = std::make_unique<BitmapPropertiesIlskDialog>(model.get());
        dialog->Launch(u"BitmapProperties", u"", nullptr);
        const int response = dialog->GetResponse();
        // The model first, then the dialog.
        model.reset();
        dialog.reset();
        return response;
    });
}

} // namespace tarvel::dialogs
