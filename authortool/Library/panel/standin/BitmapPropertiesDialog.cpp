#include "Library/panel/standin/BitmapPropertiesDialog.h"

#include <string>

#include "AppFramework/SketchDoc.h"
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

BitmapPropertiesModel::BitmapPropertiesModel(CSketchDoc* document, CMediaBits* bits)
    : DialogModel(document), m_bits(bits)
{
    if (!bits)
        return;
    bits->GetNameForLibrary(m_name);
    m_smoothing = bits->allowSmoothing;
    m_compression = bits->compressionKind;
    m_qualityText = CString::FromUtf8(std::to_string(bits->quality));
}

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
    if (!(m_name == current) &&
        LibraryItemModel::SetLibraryItemName(m_document, m_bits, m_name) != LibraryItemModel::kRenamed)
        return false;
    const bool smoothingChanged = m_smoothing != m_bits->allowSmoothing;
    if (!smoothingChanged && m_compression == m_bits->compressionKind && quality == m_bits->quality)
        return true;
    TransactionBlock block(m_document->GetUndoContext());
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kEditBitmapProperties));
    try {
        m_bits->SaveUndo();
        m_bits->allowSmoothing = m_smoothing;
        m_bits->compressionKind = m_compression;
        m_bits->quality = quality;
        if (smoothingChanged)
            m_bits->Update(CMediaElem::kUpdateSmoothing);
    } catch (...) {
        block.AbortTransaction(nullptr);
        return false;
    }
    block.EndTransaction();
    m_document->SetModifiedFlag(true);
    return true;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

void BitmapPropertiesIlskDialog::InitControls()
{
    m_name = GetNode<UI_TextEdit>("UI_NAME");
    m_smoothing = GetNode<UI_Checkbox>("UI_SMOOTHING");
    m_compression = GetNode<UI_Popup>("UI_COMPRESSION");
    m_quality = GetNode<UI_TextEdit>("UI_QUALITY");
    if (m_name)
        utils::SetStringValue(*m_name, m_model->m_name);
    if (m_smoothing)
        m_smoothing->SetValue(m_model->m_smoothing ? 1.0 : 0.0);
    if (m_compression)
        m_compression->SetValue(static_cast<double>(m_model->m_compression));
    if (m_quality)
        utils::SetStringValue(*m_quality, m_model->m_qualityText);
}

void BitmapPropertiesIlskDialog::ConnectControls()
{
    if (m_name)
        m_name->NotifyWhenChanged([this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_name, m_model->m_name); });
    if (m_smoothing)
        m_smoothing->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { m_model->m_smoothing = m_smoothing->GetValue() >= 0.5; });
    if (m_compression)
        m_compression->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            m_model->m_compression = static_cast<int>(m_compression->GetValue() + 0.5);
        });
    if (m_quality)
        m_quality->NotifyWhenChanged(
            [this](UI_ControlChangedMessage*) { utils::GetStringValue(*m_quality, m_model->m_qualityText); });
}

int DoBitmapPropertiesDialog(CSketchDoc* document, CMediaBits* bits)
{
    if (!document || !bits)
        return 2;
    auto model = std::make_unique<model::BitmapPropertiesModel>(document, bits);
    auto dialog = std::make_unique<BitmapPropertiesIlskDialog>(model.get());
    dialog->Launch(u"BitmapProperties", u"", nullptr);
    const int response = dialog->GetResponse();
    // The model first, then the dialog.
    model.reset();
    dialog.reset();
    return response;
}

} // namespace tarvel::dialogs
