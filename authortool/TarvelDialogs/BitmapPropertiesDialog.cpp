/*
 * Runs the bitmap properties dialog on a model that holds the working copy of the settings, while
 * the controls are filled from that copy. A change handler stores the new value in the model, has
 * BuildCompress make a fresh preview movie, refreshes the controls and, for compression settings,
 * writes the result into the live item. BuildCompress also sets the size text, so UpdatePreview
 * has to come before UpdateControls wherever both are called. Replacing the pixels, by update or
 * by import, marks the item as modified, which makes the next ValidateAndApply send out a content
 * update even if no setting differs.
 */
#include "TarvelDialogs/BitmapPropertiesDialog.h"

#include <string>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocPlayers.h"
#include "Cursor/KsCursor.h"
#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/OwnControlAdapter.h"
#include "ImportExport/ImportFile.h"
#include "Library/LinkageProps.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/StagePlayer.h"
#include "Preferences/KSPreferences.h"
#include "SWFExport/SRECORD.h"
#include "SketchView/SketchView.h"
#include "TarvelDialogs/MediaDialogSupport.h"
#include "Utility/Localizer.h"
#include "Utility/MasterHandlers.h"
#include "Utility/PathUtilities.h"
#include "Utility/CSMemFile.h"
#include "nubraui/controls/ColorControls.h"
#include "nubraui/controls/Controls.h"
#include "orrin/Timers.h"
#include "Application/Application.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/swfviewer/PlayerPreview.h"

// A null `bits` gives a record of defaults with a null item, which the model then takes as having
// no bitmap.
BITMAP_PROP_DATA BitmapPropDataOf(CMediaBits* bits)
{
    BITMAP_PROP_DATA data;
    if (!bits)
        return data;
    data.item = bits;
    data.sourcePath = bits->GetSourcePath();
    bits->GetNameForLibrary(data.name);
    data.compressionType = bits->compressionKind;
    data.quality = bits->quality;
    data.deblocking = bits->useDeblocking;
    data.allowSmoothing = bits->allowSmoothing;
    bits->GetSourceFileFormat(data.formatText);
    // The time text stays empty for a bitmap without a source path; AfterPixelsReplaced keeps the
    // same rule.
    if (!data.sourcePath.IsEmpty())
        data.timeText = CMediaElem::CalcTimeText(bits->GetModTime());
    return data;
}

namespace tarvel::model {

namespace {

// Twenty twips make one pixel, so a bitmap 100 pixels wide gets a movie frame 2000 twips wide.
constexpr int kTwips = 20;

using mediatexts::Whole;

// Takes bytes and gives kilobytes of 1024 to one decimal: 1536 bytes become 1.5.
std::u16string Kilobytes(long long bytes)
{
    return mediatexts::OneDecimal(static_cast<double>(bytes) * (1.0 / 1024.0));
}

CString FormatTextOf(CMediaBits& bits)
{
    CString text;
    bits.GetSourceFileFormat(text);
    return text;
}

// All three conditions must hold before the stored JPEG bytes may be used in place of a new
// compression.
bool HasImportedJPEG(const CMediaBits& bits)
{
    return bits.jpegData && bits.jpegUsable && bits.jpegDataLength > 0;
}

} // namespace

// The profile lookup uses -1 for "not set", so a missing document and a document without the entry
// both fall through to the preference, whose own default is 13.
int BitmapPropertiesModel::PublishPlayerVersion(CSketchDoc* doc)
{
    int version = doc ? doc->GetPublishProfileInt(u"Vector", u"Version", -1) : -1;
    if (version == -1)
        version = kestoprocore::KSPreferences::GetProfileInt(u"VectorDefault", u"Version", 13);
    return version;
}

// Multiplies before dividing, since integer division first would give 0 for anything smaller than
// the original: 5000 of 20000 bytes is 500000 / 20000 = 25.
long long BitmapPropertiesModel::PercentOf(long long compressed, long long original)
{
    return original > 0 ? compressed * 100 / original : 0;
}

BitmapPropertiesModel::BitmapPropertiesModel(CSketchDoc* doc, BITMAP_PROP_DATA* data) : LinkagePropertiesModel(doc)
{
    if (data) {
        // An item that is null or no bitmap leaves `bitmap` null, and the other methods test for
        // that before they touch the item.
        bitmap = dynamic_cast<CMediaBits*>(data->item);
        name = data->name;
        sourcePath = data->sourcePath;
        formatText = data->formatText;
        sourceTimeText = data->timeText;
        quality = data->quality;
        deblocking = data->deblocking;
        allowSmoothing = data->allowSmoothing;
        // The stored type is split into two flags: 0 clears both, 1 sets lossless, and any other
        // value means custom quality. CompressionType joins them again and gives 2 for custom
        // quality, whatever the other value was.
        lossless = data->compressionType == 1 ? 1 : 0;
        useCustomQuality = data->compressionType != 0 && data->compressionType != 1;
    }
    // Version 9 makes deblocking unavailable, version 10 does not. The flag is worked out once
    // here and holds for the life of the model.
    deblockingUnavailable = PublishPlayerVersion(doc) < 10;
    // Inside a constructor this call reaches the Initialize of this class, not one of a derived
    // class. It needs `bitmap` to be set already.
    Initialize();
}

void BitmapPropertiesModel::Initialize()
{
    // Usable imported JPEG data takes precedence over the publish quality in the label, as it does
    // in BuildCompress when neither lossless nor custom quality is chosen. With no such data and
    // no document the label stays empty.
    if (bitmap && HasImportedJPEG(*bitmap))
        publishChoiceLabel = CString(LoadLocalizedText("$$$/IDS_USE_ORIG_JPEG_DATA=Use imported JPEG data"));
    else if (m_document)
        publishChoiceLabel = mediatexts::WithValues("$$$/PropertiesBitmap/RadioButton/UsePublish=Use publish setting: @0",
                                        {Whole(m_document->GetPublishProfileInt(u"Vector", u"Quality", 80))});
    InitializeDefaultBaseClass(kBitmapKind);
    // The item and its linkage are put into the inherited fields before the base class
    // initializes.
    libraryItem = bitmap;
    linkageProps = bitmap ? bitmap->GetLinkageProps() : nullptr;
    LinkagePropertiesModel::Initialize();
}

bool BitmapPropertiesModel::ValidateAndApply()
{
    // The panel holds one step open around the whole dialog: the linkage
    // goes into it with the rest.
    const bool apply = applyOnValidate;
    applyOnValidate = false;
    const bool valid = LinkagePropertiesModel::ValidateAndApply();
    // Restored before the result is looked at, so a failed check leaves the flag as it was too.
    applyOnValidate = apply;
    if (!valid)
        return false;
    // Without a bitmap a valid linkage counts as success and nothing is written.
    if (!bitmap)
        return true;
    if (CLinkageProps* props = bitmap->GetLinkageProps()) {
        props->SetDocument(bitmap->GetDocModel());
        props->SetLinkageType(linkageType);
        props->SetIdentifier(identifier);
        props->SetClassname(className);
        props->SetBaseClassname(baseClass);
        props->SetExportType(GetSymbolExportFlags());
        props->SetURL(url, true);
    }
    bitmap->SetLabel(name.Str().c_str());
    const int type = CompressionType();
    // The comparison has to come before the assignments below, which would make both sides equal.
    // Smoothing is left out of it: OnAllowSmoothingChanged sends its own update. `contentModified`
    // covers replaced pixels, where the settings may all be the same as before.
    const bool changed = bitmap->contentModified || type != bitmap->compressionKind || quality != bitmap->quality ||
                         deblocking != bitmap->useDeblocking;
    bitmap->compressionKind = type;
    bitmap->quality = quality;
    bitmap->useDeblocking = deblocking;
    bitmap->allowSmoothing = allowSmoothing;
    if (changed)
        bitmap->Update(CMediaElem::kUpdateContent);
    return true;
}

// Writes a small movie in which character 1 is the compressed bitmap and character 2 a rectangle
// filled with it, then places character 2 on the single frame. The pixel lock and the busy cursor
// are held throughout and must be released on every way out after they are taken.
void BitmapPropertiesModel::BuildCompress(signed char, CSMemFile& out)
{
    // This return comes before the lock and the busy cursor, so there is nothing to undo, and
    // `infoText` keeps its last value.
    if (!bitmap || !bitmap->Loaded())
        return;
    SBitmap& pixels = bitmap->bitmap;
    pixels.LockBits();
    ks::Cursor::BeginBusy();
    const int32_t w = pixels.width, h = pixels.height;
    // The frame is given in twips and in the order x minimum, x maximum, y minimum, y maximum. A
    // bitmap of 550 by 400 pixels gives 0, 11000, 0, 8000.
    const SRECT frame{0, w * kTwips, 0, h * kTwips};
    try {
        ScriptRecorder recorder;
        recorder.Attach(&out);
        const auto version = static_cast<unsigned char>(PublishPlayerVersion(m_document));
        recorder.Create(&frame, 0xA0000, version, kSwfCompressionNone);
        // On white, as the Library panel shows bitmaps (the player's own
        // background is black): a bitmap's transparent parts look the same
        // in both.
        SRGB white;
        white.all = 0xFFFFFFFFu;
        recorder.SetBackgroundColor(white);
        // These values stand when the bitmap has no document model: quality 80 and no deblocking.
        int publishQuality = 80;
        bool publishDeblocking = false;
        if (CDocumentModel* owner = bitmap->GetDocModel()) {
            publishQuality = owner->GetPublishProfileInt(u"Vector", u"Quality", 80);
            publishDeblocking = owner->GetPublishProfileInt(u"Vector", u"DeblockingFilter", 0) != 0;
        }
        // The position is taken after the header and the background color, so the compressed size
        // counts just what is written for the bitmap.
        const int start = recorder.GetPos();
        // The order of the tests sets the precedence: lossless wins even if custom quality is
        // still set from earlier, and the imported data is considered when neither is chosen.
        if (lossless == 1) {
            recorder.DefineBitsLossless(1, &pixels, 1);
        } else if (useCustomQuality) {
            // When the publish version rules deblocking out as an item setting, the document's
            // publish profile decides instead, and no document means off. The item's own flag is
            // not changed by this.
            bool deblock = deblocking;
            if (deblockingUnavailable)
                deblock = m_document && m_document->GetPublishProfileInt(u"Vector", u"DeblockingFilter", 0) != 0;
            recorder.DefineBitsJPEG(1, &pixels, quality, 1, deblock ? 1 : 0);
        } else if (HasImportedJPEG(*bitmap) && bitmap->jpegColorSpace != 4 && bitmap->jpegColorSpace != 5) {
            recorder.DefineBitsJPEGData(1, bitmap->jpegData.get(), bitmap->jpegDataLength, 1);
        } else if (pixels.transparent) {
            recorder.DefineBitsJPEG(1, &pixels, publishQuality, 1, publishDeblocking ? 1 : 0);
        } else {
            recorder.DefineBits(1, &pixels);
        }
        const long long compressed = recorder.GetPos() - start;
        // Widened before the multiplication so that a large bitmap does not overflow an int. With
        // 400 bytes to a row and 50 rows the original is 20000 bytes, shown as 19.5 kb.
        const long long original = static_cast<long long>(pixels.rowBytes) * h;
        const std::u16string originalKb = Kilobytes(original), compressedKb = Kilobytes(compressed);
        const std::u16string percent = Whole(PercentOf(compressed, original));
        if (lossless == 1)
            infoText = mediatexts::WithValues(
                "$$$/IDS_BM_COMP_LOSSLESS=Lossless: original = @0 kb, compressed = @1 kb, @2% of original",
                {originalKb, compressedKb, percent});
        else if (useCustomQuality)
            infoText = mediatexts::WithValues(
                "$$$/IDS_BM_COMP_JPEG=JPEG: quality = @0: original = @1 kb, compressed = @2 kb, @3% of original",
                {Whole(quality), originalKb, compressedKb, percent});
        else if (HasImportedJPEG(*bitmap))
            infoText = mediatexts::WithValues(
                "$$$/IDS_BM_COMP_ORIG=Imported JPEG: original = @0 kb, compressed = @1 kb, @2% of original",
                {originalKb, compressedKb, percent});
        else
            infoText = CString(LoadLocalizedText("$$$/IDS_BM_COMP_DEFAULT=Will use JPEG setting from Export Movie"));

        // The shape refers to the bitmap by its id 1, so the bitmap must have been defined before
        // it. Smoothing takes effect here, in how the shape is filled, and does not change the
        // compressed size.
        recorder.DefineBitmapRectShape(2, 1, w, h, allowSmoothing, version);
        // The players draw a first-form placement in no movie of this
        // version: the same placement in the second form.
        recorder.PlaceObject2or3(1, 2, nullptr, nullptr, 0, nullptr, 0, 0, nullptr, 1, 0, nullptr, 0, true, false,
                                 nullptr, nullptr);
        recorder.ShowFrame();
        recorder.Close();
        recorder.Flush();
    } catch (...) {
        // The cursor and the lock are undone before the exception goes on, so a caller that
        // catches it, such as OnTestBitmap, has nothing to release.
        ks::Cursor::EndBusy();
        pixels.UnlockBits();
        throw;
    }
    // Rewound after the recorder is closed and flushed, so that a reader starts at the movie's
    // first byte.
    out.SeekToBegin();
    ks::Cursor::EndBusy();
    pixels.UnlockBits();
}

// Brings the model in line with the item after new pixels are in. `bitmap` must not be null, and
// `sourcePath` must already be the new one, because the time text depends on it.
void BitmapPropertiesModel::AfterPixelsReplaced()
{
    formatText = FormatTextOf(*bitmap);
    sourceTimeText = sourcePath.IsEmpty() ? CString() : CMediaElem::CalcTimeText(bitmap->GetModTime());
    // Makes the next ValidateAndApply see a change even when type, quality and deblocking are the
    // same.
    bitmap->contentModified = true;
    bitmap->xksContentModified = true;
}

// A false result makes OnUpdateBitmap offer the import dialog instead, so true is also returned
// where there is nothing to read into, without a bitmap or a document.
bool BitmapPropertiesModel::UpdateBitmap()
{
    kestopro::Application* app = kestopro::Application::Get();
    CSketchView* view = app ? app->GetActiveSketchView() : nullptr;
    // The active view's document is preferred; the model's own serves when there is no view.
    CSketchDoc* doc = view ? view->GetDocument() : m_document;
    if (!bitmap)
        return true;
    if (!doc)
        return true;
    // A document that is not saved yet has no folder: the path stands as
    // it is.
    CString full;
    const CString& docPath = doc->GetPathName();
    if (docPath.IsEmpty())
        full = sourcePath;
    else
        CreateFullPath(&full, docPath, sourcePath);
    // An empty path counts as a failure without trying to read. The leading `::` is needed, since
    // the member of the same name would otherwise hide the free function.
    if (full.IsEmpty() || !::UpdateBitmap(bitmap, full))
        return false;
    AfterPixelsReplaced();
    return true;
}

bool BitmapPropertiesModel::ImportBitmap()
{
    std::vector<utils::FileDialogFilterInfo> filters;
    utils::addSpecificsToFileFilter(filters, mediatexts::Localized("$$$/IDS_IMPORT_FORMAT_JPG=JPEG Image (*.jpg;*.jpeg)"), u"jpg;jpeg");
    utils::addSpecificsToFileFilter(filters, mediatexts::Localized("$$$/IDS_IMPORT_FORMAT_GIF=GIF Image (*.gif)"), u"gif");
    utils::addSpecificsToFileFilter(filters, mediatexts::Localized("$$$/IDS_IMPORT_FORMAT_PNG=PNG Image (*.png)"), u"png");
    const utils::ImportFileDialog chosen =
        utils::LaunchDialog(mediatexts::Localized("$$$/IDS_IMPORT_BITMAPTITLE=Import Bitmap"), filters, u"jpg;gif;png", true, 1);
    // Cancelling ends here without a message, before the progress indicator and the busy cursor
    // exist.
    if (chosen.GetResult() != 1 || chosen.GetChosenFiles().empty() || !bitmap)
        return false;
    const CString path(chosen.GetChosenFiles().front());
    auto progress = kestoprocore::ui::GetProgressIndicator("$$$/IDS_IMPORTING=Importing", 7);
    ks::Cursor::BeginBusy();
    bool result = false;
    if (::UpdateBitmap(bitmap, path)) {
        if (progress)
            progress->SetPos(100);
        // Read back from the item, and ahead of AfterPixelsReplaced, which tests this path to
        // decide on the time text.
        sourcePath = bitmap->GetSourcePath();
        AfterPixelsReplaced();
        result = true;
    } else {
        // The progress indicator is let go before the message box opens. The model's path and
        // texts stay as they were.
        progress.reset();
        SketchUtilities::DisplayMessageBox("$$$/IDS_IMPORTBITMAP_FAIL=Bitmap import failed.", 0, false);
    }
    ks::Cursor::EndBusy();
    return result;
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;

BitmapPropertiesDialog::BitmapPropertiesDialog(model::BitmapPropertiesModel* model)
    : LinkagePropertiesDialog(model), m_model(model)
{
}

// The timer's callback holds a plain pointer to this dialog, so it must not run once the dialog is
// gone.
BitmapPropertiesDialog::~BitmapPropertiesDialog()
{
    if (m_qualityTimer)
        m_qualityTimer->Stop();
}

void BitmapPropertiesDialog::InitCustomControlMap(CustomControlMap& map)
{
    LinkagePropertiesDialog::InitCustomControlMap(map);
    // The base class fills the map first, and `try_emplace` leaves an existing entry alone, so a
    // "placeholder" registered by the base would stay in force.
    map.try_emplace("placeholder", PlayerPreviewAdapterFactory);
    AddQualityFieldFactory(map);
}

void BitmapPropertiesDialog::AddQualityFieldFactory(CustomControlMap& map)
{
    map.try_emplace("hot_number", [](const corvane::dictionary_t& parameters, const nubraardwynilsk::WidgetNode& node,
                                     const nubraardwynilsk::FactoryToken&) -> nubraardwynilsk::ClientWidgetAdapterP {
        // The field is created to clamp to its range, but the range itself is not set here;
        // InitControls gives it 0 to 100. AddNumberControls registers another field under the same
        // "hot_number" key, without the clamping.
        auto field = std::make_shared<UI_HotTextNumber>(UI_HotTextNumber::kFormatClampToRange);
        field->SetNodeID(node.name);
        field->SetWantsKeyboardFocus(true);
        return std::make_shared<custom_controls::ViewAdapter>(field, parameters);
    });
}

// Looks up the controls and fills them from the model. A node the layout lacks leaves its pointer
// null, which is why the uses here and in the update methods are guarded.
void BitmapPropertiesDialog::InitControls()
{
    LinkagePropertiesDialog::InitControls();
    TabGroupManager::InitControls();
    m_preview = GetNode<PlayerPreview>("UI_BITMAP_PREVIEW");
    m_name = GetNode<UI_TextEdit>("UI_NAME");
    m_path = GetNode<UI_StaticText>("ID_PropertiesBitmap_Path");
    m_time = GetNode<UI_StaticText>("ID_PropertiesBitmap_Time");
    m_format = GetNode<UI_StaticText>("ID_PropertiesBitmap_Format");
    m_smoothing = GetNode<UI_Checkbox>("ID_PropertiesBitmap_AllowSmoothing");
    m_compression = GetNode<UI_Popup>("ID_PropertiesBitmap_CompFormat");
    m_qualityGroup = GetNode<UI_View>("ID_PropertiesBitmap_Quality");
    m_usePublish = GetNode<UI_RadioButton>("ID_PropertiesBitmap_UsePublishRadio");
    m_useCustom = GetNode<UI_RadioButton>("ID_PropertiesBitmap_UseCustomRadio");
    m_quality = GetNode<UI_HotTextNumber>("ID_PropertiesBitmap_CompQuality");
    m_deblock = GetNode<UI_Checkbox>("ID_PropertiesBitmap_Jpegdeblock");
    m_info = GetNode<UI_StaticText>("ID_PropertiesBitmap_Info");
    m_update = GetNode<UI_TextButton>("UI_UPDATE");
    m_import = GetNode<UI_TextButton>("UI_IMPORT");
    m_test = GetNode<UI_TextButton>("UI_TEST");
    if (m_path)
        m_path->SetMultiLine(true);
    if (m_info)
        m_info->SetMultiLine(true);
    if (m_preview)
        m_preview->EnableContextMenu(true);
    // Comes before UpdateControls because building the preview produces the size text shown there.
    // There is no earlier zoom to keep on this first load.
    UpdatePreview(false);
    if (m_usePublish)
        m_usePublish->SetText(m_model->publishChoiceLabel.Str());
    if (m_quality) {
        // The range is set before UpdateDefaultQuality puts the first value into the field.
        m_quality->SetMaximum(100);
        m_quality->SetMinimum(0);
    }
    UpdateControls();
    UpdateDefaultQuality();
    if (m_deblock)
        m_deblock->SetToolTip(
            LoadLocalizedText(
                "$$$/IDS_JPEGDEBLOCK=Enable JPEG deblocking to reduce artifacts with low quality settings."),
            400);
}

// Rebuilds the movie from the model's current settings and loads it into the preview. `keepZoom`
// carries the user's view over to the new movie; false shows it at 100 percent.
void BitmapPropertiesDialog::UpdatePreview(bool keepZoom)
{
    if (!m_model->bitmap || !m_model->bitmap->Loaded())
        return;
    CSMemFile movie;
    if (!m_preview) {
        // Without the control the text still follows the settings.
        m_model->BuildCompress(0, movie);
        return;
    }
    m_preview->QXP_ClearScript();
    // The zoom has to be read before the new movie is loaded, as it is put back afterwards.
    const PlayerInstance::ZoomRect zoom = m_preview->QXP_GetZoomRect();
    m_model->BuildCompress(0, movie);
    m_preview->LoadFileFromMemory(&movie);
    // The flags are added to the current scale mode, so those already set stay set.
    m_preview->QXP_SetScaleMode(m_preview->QXP_GetScaleMode() | 0x1050);
    m_preview->QXP_GotoFrame(1);
    if (keepZoom)
        m_preview->QXP_SetZoomRect(zoom.values[0], zoom.values[1], zoom.values[2], zoom.values[3]);
    else
        m_preview->QXP_Zoom100();
}

// Copies the model into the general controls. The quality, deblocking and radio controls are left
// to UpdateDefaultQuality, so a handler that changes the kind of compression calls both.
void BitmapPropertiesDialog::UpdateControls()
{
    if (m_name)
        m_name->SetText(m_model->name.Str());
    if (m_path)
        m_path->SetText(m_model->sourcePath.Str());
    if (m_time)
        m_time->SetText(m_model->sourceTimeText.Str());
    if (m_format)
        m_format->SetText(m_model->formatText.Str());
    if (m_smoothing)
        m_smoothing->SetValue(m_model->allowSmoothing ? 1 : 0);
    if (m_compression)
        m_compression->SetValue(m_model->lossless);
    if (m_info)
        m_info->SetText(m_model->infoText.Str());
    if (m_path)
        m_path->SetToolTip(m_model->sourcePath.Str(), 50);
}

// Shows the quality controls for photo compression and hides them for lossless, and enables the
// number field for custom quality alone.
void BitmapPropertiesDialog::UpdateDefaultQuality()
{
    const bool photo = m_model->lossless != 1;
    // The casts give the list one element type; a control missing from the layout is null and is
    // skipped.
    for (UI_View* view : {m_qualityGroup.get(), static_cast<UI_View*>(m_usePublish.get()),
                          static_cast<UI_View*>(m_useCustom.get()), static_cast<UI_View*>(m_quality.get()),
                          static_cast<UI_View*>(m_deblock.get())})
        if (view)
            view->SetVisible(photo);
    if (photo) {
        if (m_usePublish)
            m_usePublish->SetValue(m_model->useCustomQuality ? 0 : 1);
        if (m_useCustom)
            m_useCustom->SetValue(m_model->useCustomQuality ? 1 : 0);
        if (m_quality)
            m_quality->SetEnabled(m_model->useCustomQuality);
    }
    if (m_deblock) {
        // The box is shown off and disabled, but the model's `deblocking` is not cleared, so
        // ValidateAndApply still writes back the value the item came with.
        if (m_model->deblockingUnavailable) {
            m_deblock->SetEnabled(false);
            m_deblock->SetValue(0);
        } else {
            m_deblock->SetEnabled(m_model->useCustomQuality);
            m_deblock->SetValue(m_model->deblocking ? 1 : 0);
        }
    }
    if (m_quality)
        m_quality->SetValue(m_model->quality);
}

void BitmapPropertiesDialog::ConnectControls()
{
    LinkagePropertiesDialog::ConnectControls();
    TabGroupManager::ConnectControls();
    using mediatexts::Connect;
    // A handler may read its control without a null test, since that control's own message is what
    // runs it.
    Connect(m_name, [this] { OnNameChanged(); });
    Connect(m_smoothing, [this] { OnAllowSmoothingChanged(); });
    Connect(m_compression, [this] { OnCompressOptionChanged(); });
    Connect(m_usePublish, [this] { OnPublishRadioChanged(); });
    Connect(m_useCustom, [this] { OnCustomRadioChanged(); });
    Connect(m_quality, [this] { OnCustomTextChanged(); });
    Connect(m_deblock, [this] { OnDeblockingChanged(); });
    Connect(m_update, [this] { OnUpdateBitmap(); });
    Connect(m_import, [this] { OnImportBitmap(); });
    Connect(m_test, [this] { OnTestBitmap(); });
}

// Goes no further than the model; the item gets its new label in ValidateAndApply.
void BitmapPropertiesDialog::OnNameChanged()
{
    m_model->name = CString(m_name->GetText());
}

// Writes smoothing into the item at once and sends the update itself, because ValidateAndApply
// does not count smoothing as a change. The stage is then refreshed if a player exists.
void BitmapPropertiesDialog::OnAllowSmoothingChanged()
{
    m_model->allowSmoothing = m_smoothing->GetValue() != 0;
    UpdatePreview(true);
    if (CMediaBits* bits = m_model->bitmap) {
        bits->allowSmoothing = m_model->allowSmoothing;
        bits->Update(CMediaElem::kUpdateSmoothing | CMediaElem::kUpdateContent);
    }
    if (CSketchDoc* doc = m_model->GetDocument())
        if (IStagePlayer* player = PlayersOf(*doc).GetStagePlayerManager().GetPlayer(false))
            player->ForceRefresh(false);
}

// The preview comes first, as it produces the text UpdateControls shows, and the item is written
// last. If the linkage fails its check the item is left alone, while the model keeps the choice
// for the next call.
void BitmapPropertiesDialog::OnCompressOptionChanged()
{
    m_model->lossless = static_cast<int>(m_compression->GetValue());
    UpdatePreview(true);
    UpdateDefaultQuality();
    UpdateControls();
    m_model->ValidateAndApply();
}

// Sets the model flag and lets UpdateDefaultQuality put both radio buttons in step with it, so the
// two cannot both show as chosen. OnCustomRadioChanged is its counterpart.
void BitmapPropertiesDialog::OnPublishRadioChanged()
{
    m_model->useCustomQuality = false;
    UpdatePreview(true);
    UpdateDefaultQuality();
    UpdateControls();
    m_model->ValidateAndApply();
}

void BitmapPropertiesDialog::OnCustomRadioChanged()
{
    m_model->useCustomQuality = true;
    UpdatePreview(true);
    UpdateDefaultQuality();
    UpdateControls();
    m_model->ValidateAndApply();
}

// The item takes in every new quality right away; what is held back is the costly preview. With
// changes at 0, 30 and 60 ms, the first is shown at 0, the timer shows the value from 60 at about
// 100 and starts again, and at about 200 it finds nothing pending and stops.
void BitmapPropertiesDialog::OnCustomTextChanged()
{
    m_model->quality = static_cast<int>(m_quality->GetValue());
    m_model->ValidateAndApply();
    // The first change of a burst shows at once; the others wait for the
    // timer, which shows the last of them.
    if (m_qualityTimer && m_qualityTimer->IsRunning()) {
        // The value itself need not be kept, since the preview reads the quality from the model
        // when the time is up.
        m_qualityPending = true;
        return;
    }
    if (!m_qualityTimer)
        m_qualityTimer = std::make_unique<orrin::uisupport::Timer>([this] {
            // Returning without a restart leaves the timer idle, so the next change is shown at
            // once.
            if (!m_qualityPending)
                return;
            m_qualityPending = false;
            UpdatePreview(true);
            UpdateControls();
            m_qualityTimer->Start(kQualityPreviewMs, false);
        });
    UpdatePreview(true);
    UpdateControls();
    m_qualityTimer->Start(kQualityPreviewMs, false);
}

// The check box changes the preview and the item, but not which controls are enabled, so
// UpdateDefaultQuality is not needed.
void BitmapPropertiesDialog::OnDeblockingChanged()
{
    m_model->deblocking = m_deblock->GetValue() != 0;
    UpdatePreview(true);
    UpdateControls();
    m_model->ValidateAndApply();
}

void BitmapPropertiesDialog::OnUpdateBitmap()
{
    // The import dialog opens only after the source file could not be read. If that fails or is
    // cancelled as well, preview and controls stay as they are.
    if (!m_model->UpdateBitmap() && !m_model->ImportBitmap())
        return;
    UpdatePreview(true);
    UpdateControls();
}

void BitmapPropertiesDialog::OnImportBitmap()
{
    if (!m_model->ImportBitmap())
        return;
    UpdatePreview(true);
    UpdateControls();
}

// Builds the preview again from the settings as they stand. A CException ends the attempt without
// a message; other exceptions pass through.
void BitmapPropertiesDialog::OnTestBitmap()
{
    try {
        UpdatePreview(true);
        UpdateControls();
    } catch (const CException&) {
    }
}

bool BitmapPropertiesDialog::HandleTabClicked(UI_TabContainerP container, unsigned long index)
{
    // Without a container there is no current tab to compare, and the switch is allowed.
    return !container || MayLeaveLinkageTab(static_cast<unsigned long>(container->GetCurrentTab()), index);
}

// Runs the dialog to its end. The item has been written to during the run, so a result of 2 does
// not mean it is unchanged; undoing is left to the caller.
int DoBitmapPropertiesDialog(CSketchDoc* doc, BITMAP_PROP_DATA* data)
{
    auto model = std::make_unique<model::BitmapPropertiesModel>(doc, data);
    auto dialog = std::make_unique<BitmapPropertiesDialog>(model.get());
    dialog->Launch(u"BitmapProperties", u"", nullptr);
    const int response = dialog->GetResponse();
    // The dialog keeps a plain pointer to the model, so it has to be destroyed first, and its
    // response must be read before that.
    dialog.reset();
    model.reset();
    return response == 1 ? 1 : 2;
}

} // namespace tarvel::dialogs
