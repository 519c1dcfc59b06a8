/*
 * Lets the user pack symbols into a sprite sheet, with the model and its texture packer holding
 * the settings and the controls only mirroring them. Setup finds the controls, aligns the labels
 * and fills everything from the model; the connected callbacks then write one setting at a time
 * and run the update methods that depend on it. Several of those updates make an outdated packer
 * pack again before they read sizes or errors from it. Export settles the typed file name, asks
 * the model to validate and apply, and closes the dialog only when that succeeds. The controls
 * must be found before the callbacks are connected, and the model must outlive the dialog.
 */
#include "TarvelDialogs/GenerateSpriteSheetDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "AppFramework/SketchDoc.h"
#include "Dialogs/CustomControlAdapters.h"
#include "Dialogs/NumberFieldFactories.h"
#include "Dialogs/OwnControlAdapter.h"
#include "TarvelDialogs/TexturePackerPreview.h"
#include "Utility/CStringZ.h"
#include "Utility/PathUtilities.h"
#include "nubraui/controls/Dialog.h"
#include "nubraui/drawbot/Drawbot.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"
#include "ui/UI_TarvelControls_Kesto/KestoListBox.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"

namespace tarvel::dialogs {

using namespace nubraui::controls;
using model::GenerateSpriteSheetDialogModel;

namespace {

CString Text(const char* key)
{
    CStringZ text;
    text.LoadString(key);
    return CString(text);
}

// The strings given here carry an @0 at the place where the number goes.
CString WithNumber(const char* key, const CString& number)
{
    CStringZ text;
    text.ReplaceInString(key, number);
    return CString(text);
}

CString Unsigned(uint64_t value)
{
    return CString::FromUtf8(std::to_string(value));
}

// At least one integer digit, at most two decimals, no trailing zeros.
CString Decimal(float value)
{
    char buffer[64];
    // The fixed two decimals guarantee a fraction to trim, so the zeros of the integer part are
    // not touched: 100 goes from "100.00" to "100." to "100", 12.5 becomes "12.5" and 0 becomes
    // "0". The largest float needs about 43 characters in this form, which the buffer holds.
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    std::string text = buffer;
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return CString::FromUtf8(text);
}

// Maps 0..1 to 0..255 by cutting the fraction off, not by rounding: 0.5 gives 127.5 and so 127,
// and 255 needs a full 1.0. Values outside the range are clamped first, so 1.2 gives 255 and not a
// wrapped byte.
uint8_t ToByte(float component)
{
    return static_cast<uint8_t>(static_cast<int>(std::clamp(component, 0.0f, 1.0f) * 255.0f) & 0xFF);
}

// The swatch options: no-colour allowed with alpha for the formats with an
// alpha channel; without alpha otherwise.
constexpr unsigned kSwatchWithAlpha = 10;
constexpr unsigned kSwatchOpaque = 9;

nubraardwynilsk::ClientWidgetAdapterP PreviewFactory(const corvane::dictionary_t& parameters,
                                                     const nubraardwynilsk::WidgetNode& node,
                                                     const nubraardwynilsk::FactoryToken&)
{
    auto preview = std::make_shared<SpriteSheet::UI_TexturePacker_Preview>();
    // The view takes the name of its layout node, since both previews are made by this one factory
    // and are told apart by name in InitControls.
    preview->SetNodeID(node.name);
    return std::make_shared<custom_controls::ViewAdapter>(preview, parameters);
}

} // namespace

// The transparent flag and the remembered alpha serve OnBackgroundColorChanged: the alpha is the
// one given back when a colour is picked after "no colour".
GenerateSpriteSheetDialog::GenerateSpriteSheetDialog(GenerateSpriteSheetDialogModel* model, bool transparentBackground,
                                                     float rememberedAlpha)
    : TarvelIlskDialog(model), m_model(model), m_transparentBackground(transparentBackground),
      m_rememberedAlpha(rememberedAlpha)
{
}

GenerateSpriteSheetDialog::~GenerateSpriteSheetDialog()
{
    // The previews may outlive the dialog in the layout's hands; the packer
    // does not hear of them after it.
    for (auto* preview : {m_sheetPreview.get(), m_animationPreview.get()})
        if (preview)
            preview->SetTexturePacker(nullptr);
}

// Tests the largest unit first and shifts, which rounds down to whole units: 1023 stays "1023
// bytes", 1536 shows 1 KB, and 1048575, one byte short of a megabyte, shows 1023 KB.
CString GenerateSpriteSheetDialog::FileSizeText(uint64_t size)
{
    if (size >= (uint64_t{1} << 30))
        return WithNumber("$$$/Dialog/SpriteSheet/StaticText/ImageFileSizeGB=Output file size: @0 GB", Unsigned(size >> 30));
    if (size >= (uint64_t{1} << 20))
        return WithNumber("$$$/Dialog/SpriteSheet/StaticText/ImageFileSizeMB=Output file size: @0 MB", Unsigned(size >> 20));
    if (size >= 1024)
        return WithNumber("$$$/Dialog/SpriteSheet/StaticText/ImageFileSizeKB=Output file size: @0 KB", Unsigned(size >> 10));
    return WithNumber("$$$/Dialog/SpriteSheet/StaticText/ImageFileSizeB=Output file size: @0 bytes", Unsigned(size));
}

void GenerateSpriteSheetDialog::InitCustomControlMap(CustomControlMap& map)
{
    // The shared number field factories go in first, so an entry below would replace one of theirs
    // under the same key.
    AddNumberFieldFactories(map);
    map["list"] = custom_controls::KestoListBoxAdapterFactory;
    map["placeholder"] = PreviewFactory;
    map["swatch"] = custom_controls::SwatchAdapterFactory;
    map["static_image"] = custom_controls::StaticImageFactory;
}

// Finds the controls by their layout names, prepares their looks and then fills them through
// SetupControls. A control that the layout lacks or that has another type leaves a null pointer,
// which is why the uses in this class test for it. ConnectControls attaches callbacks only to
// pointers found here, so it has to run later.
void GenerateSpriteSheetDialog::InitControls()
{
    m_list = std::dynamic_pointer_cast<UI_KestoListBox>(GetNode<UI_View>("UI_KESTO_LISTBOX"));
    m_symbolInfo = GetNode<UI_StaticText>("uiSymbolInfoStr");
    m_selectedSymbols = GetNode<UI_StaticText>("uiSelectedSymbolsStr");
    m_frames = GetNode<UI_StaticText>("uiNumberOfFramesStr");
    m_frameRate = GetNode<UI_StaticText>("uiFrameRateStr");
    m_duration = GetNode<UI_StaticText>("uiDurationStr");
    m_total = GetNode<UI_StaticText>("uiTotalFramesStr");
    m_fileSize = GetNode<UI_StaticText>("uiImageFileSizeStr");
    m_sheetPreview = std::dynamic_pointer_cast<SpriteSheet::UI_TexturePacker_Preview>(GetNode<UI_View>("UI_SPRITESHEET_PREVIEW"));
    m_animationPreview =
        std::dynamic_pointer_cast<SpriteSheet::UI_TexturePacker_Preview>(GetNode<UI_View>("UI_ANIMATION_PREVIEW"));
    m_imageFormat = GetNode<UI_Popup>("uiImageFormatPopup");
    m_jpegQuality = GetNode<UI_NumberEdit>("uiJpegQuality");
    m_swatch = GetNode<KestoColorSwatchButton>("uiBackgroundColorSwatch");
    m_imageSize = GetNode<UI_Popup>("uiImageSizePopup");
    m_width = GetNode<UI_NumberEdit>("uiImageWidth");
    m_height = GetNode<UI_NumberEdit>("uiImageHeight");
    m_rotate = GetNode<UI_Checkbox>("uiRotateCheckbox");
    m_trim = GetNode<UI_Checkbox>("uiTrimCheckbox");
    m_stack = GetNode<UI_Checkbox>("uiStackFramesCheckbox");
    m_dataFormat = GetNode<UI_Popup>("uiDataFormatPopup");
    m_algorithm = GetNode<UI_Popup>("uiAlgorithmPopup");
    m_borderPad = GetNode<UI_NumberEdit>("uiBorderPadNumber");
    m_shapePad = GetNode<UI_NumberEdit>("uiShapePadNumber");
    m_fileName = GetNode<UI_TextEdit>("uiFileNameEdit");
    m_browse = GetNode<UI_TextButton>("uiFileBrowseButton");
    m_export = GetNode<UI_TextButton>("uiDoExportButton");
    m_overflowWarning = GetNode<UI_StaticImage>("uiOverflowWarningIcon");
    m_duplicateWarning = GetNode<UI_StaticImage>("uiDuplicateNameWarningIcon");
    // With this off, Return in a text field such as the file name leaves the window open.
    if (UI_Dialog* window = EnclosingDialog(m_fileName.get()))
        window->SetTextEditReturnClosesDialog(false);
    if (m_symbolInfo)
        m_symbolInfo->SetText(Text("$$$/Dialog/SpriteSheet/StaticText/SymbolInfo=Symbol information").Str());
    // The bold style is set before the widths are measured below, because m_total is measured in
    // its own font and bold text is usually wider.
    for (auto* heading : {m_symbolInfo.get(), m_total.get()})
        if (heading)
            heading->SetFontStyleName(u"Bold");
    // The information texts keep room for their widest forms, so a text
    // that grows after the window was laid out still shows whole.
    const struct {
        UI_StaticText* text;
        // Sample text with a number as long as is allowed for. For the file size that is 1023, the
        // longest count of bytes, as 1024 already shows as 1 KB.
        CString widest;
    } widest[] = {
        {m_selectedSymbols.get(),
         WithNumber("$$$/Dialog/SpriteSheet/StaticText/SelectedSymbols=@0 symbols selected", Unsigned(9999))},
        {m_frames.get(), WithNumber("$$$/Dialog/SpriteSheet/StaticText/NumberOfFrames=@0 frames", Unsigned(99999))},
        {m_frameRate.get(),
         WithNumber("$$$/Dialog/SpriteSheet/StaticText/FramesPerSecond=Frame rate: @0 fps", Decimal(120.99f))},
        {m_duration.get(),
         WithNumber("$$$/Dialog/SpriteSheet/StaticText/Duration=Duration: @0 seconds", Decimal(9999.99f))},
        {m_total.get(),
         WithNumber("$$$/Dialog/SpriteSheet/StaticText/TotalNumberOfFrames=Sprite Sheet: @0 frames", Unsigned(99999))},
        {m_fileSize.get(), FileSizeText(1023)},
    };
    // The measured width is rounded up to a whole pixel and gets 2 more, so a fraction lost in
    // layout does not clip the last letter.
    for (const auto& w : widest)
        if (w.text)
            w.text->SetMinimumWidth(std::ceil(w.text->MeasureInOwnFont(w.widest.Str()).width) + 2);
    for (auto* preview : {m_sheetPreview.get(), m_animationPreview.get()})
        if (preview && m_model) {
            // Both previews draw on the model's one packer. The flag is true only for the sheet
            // preview; the other one shows the single sprite chosen by ShowSelectedSprite.
            preview->SetTexturePacker(&m_model->Packer());
            preview->PreviewSpriteSheet(preview == m_sheetPreview.get());
        }
    // This only supplies the picture; whether an icon is seen is decided by UpdateWarnings.
    for (auto* icon : {m_overflowWarning.get(), m_duplicateWarning.get()})
        if (icon)
            icon->SetImageSupplyFunction(
                [](UI_PictureSupplyMessage* message) { SupplyIcon(message, "Alert", kestopro::kIconSm, false); });
    AlignImageLabels();
    // The row height is set before SetupControls creates the rows and lays them out.
    if (m_list)
        m_list->SetRowHeight(19);
    SetupControls();
}

namespace {

// A view's horizontal place in the group that holds the rows of the image
// settings (each label and control sits in a row of its own).
float LeftInGroup(const UI_View& view)
{
    // Goes up one level only: a view at x 10 in a row at x 100 is at 110. Positions are comparable
    // only between views whose rows share the same parent.
    const UI_View* row = view.GetParentView();
    return view.GetFrame().x + (row ? row->GetFrame().x : 0);
}

void MoveToLeft(UI_View& view, float left)
{
    auto frame = view.GetFrame();
    // Shifts the view inside its row by the distance still missing and leaves the row alone: a
    // view at 10 in a row at 100, sent to 130, moves by 20 and ends at 30 in its row.
    frame.x += left - LeftInGroup(view);
    view.SetFrame(frame);
}

void MoveRightEdgeTo(UI_View& view, float right)
{
    // For a right edge of 200 and a width of 60 the left side goes to 140. The width does not
    // change.
    MoveToLeft(view, right - view.GetFrame().width);
}

float RightInGroup(const UI_View& view)
{
    return LeftInGroup(view) + view.GetFrame().width;
}

} // namespace

// Works in two steps: minimum widths that hold for later layouts, then moves of the frames as they
// stand now. It needs all the labels and controls, so if one is missing nothing is touched, rather
// than leaving the column half aligned.
void GenerateSpriteSheetDialog::AlignImageLabels()
{
    auto* formatLabel = GetNode<UI_StaticText>("uiImageFormatPopup_label").get();
    auto* swatchLabel = GetNode<UI_StaticText>("uiBackgroundColorSwatch_label").get();
    auto* sizeLabel = GetNode<UI_StaticText>("uiImageSizePopup_label").get();
    auto* widthLabel = GetNode<UI_StaticText>("uiImageWidth_label").get();
    auto* heightLabel = GetNode<UI_StaticText>("uiImageHeight_label").get();
    if (!formatLabel || !swatchLabel || !sizeLabel || !widthLabel || !heightLabel || !m_imageFormat || !m_swatch ||
        !m_imageSize || !m_width || !m_height || !m_jpegQuality)
        return;
    // The labels take the width of the widest, so that the rows' controls
    // start in one column however the window is laid out again.
    float labelWidth = 0;
    for (UI_StaticText* label : {formatLabel, swatchLabel, sizeLabel, widthLabel, heightLabel})
        labelWidth = std::max(labelWidth, std::ceil(label->MeasureInOwnFont(label->GetText()).width) + 2);
    for (UI_StaticText* label : {formatLabel, swatchLabel, sizeLabel, widthLabel, heightLabel})
        label->SetMinimumWidth(labelWidth);
    // The swatch row is compared with the wider of the format and size labels. The fraction is
    // dropped first, so a label of 80.6 against a swatch label of 80 counts as equal and takes the
    // second branch.
    const float widest = std::floor(std::max(formatLabel->GetFrame().width, sizeLabel->GetFrame().width));
    if (widest > swatchLabel->GetFrame().width) {
        // The other labels are wider, so only the swatch row moves: its label ends where the
        // format label ends and the swatch starts where the format popup starts.
        MoveRightEdgeTo(*swatchLabel, RightInGroup(*formatLabel));
        MoveToLeft(*m_swatch, LeftInGroup(*m_imageFormat));
    } else {
        // The swatch label is the widest or level with the others, so its row stays and the other
        // four rows take its column. Both edges are read from the swatch row, which none of these
        // moves changes.
        const float left = LeftInGroup(*m_swatch);
        for (UI_View* control : std::initializer_list<UI_View*>{m_imageFormat.get(), m_width.get(), m_height.get(),
                                                                 m_imageSize.get()})
            MoveToLeft(*control, left);
        const float right = RightInGroup(*swatchLabel);
        for (UI_View* label : {static_cast<UI_View*>(formatLabel), static_cast<UI_View*>(sizeLabel),
                               static_cast<UI_View*>(widthLabel), static_cast<UI_View*>(heightLabel)})
            MoveRightEdgeTo(*label, right);
    }
    // This comes last because the format popup may just have moved; the quality field sits 8 to
    // the right of wherever it ended up.
    MoveToLeft(*m_jpegQuality, RightInGroup(*m_imageFormat) + 8);
}

// Fills every control from the model and the packer. The list comes first because the symbol
// information is read for its selected row, and EnableControls comes last, after the values it may
// show again.
void GenerateSpriteSheetDialog::SetupControls()
{
    if (!m_model)
        return;
    TexturePacker& packer = m_model->Packer();
    PopulateList();
    if (m_trim)
        m_trim->SetValue(packer.GetAllowTrimming() ? 1 : 0);
    if (m_rotate)
        m_rotate->SetValue(packer.GetAllowRotate() ? 1 : 0);
    if (m_stack)
        m_stack->SetValue(packer.GetStackDuplicateFrames() ? 1 : 0);
    if (m_algorithm)
        m_algorithm->SetValue(packer.GetPackingAlgorithm());
    if (m_dataFormat) {
        // The popup is filled in the order of the model's names, so a name's index is also its
        // popup value. If no name equals the current one, no item is selected here.
        m_dataFormat->RemoveAllItems();
        std::vector<CString> names;
        m_model->GetLayoutFormatNames(names);
        for (const CString& name : names)
            m_dataFormat->AddItem(name.Str());
        CString current;
        m_model->GetLayoutFormatName(current);
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == current)
                m_dataFormat->SetValue(static_cast<double>(i));
    }
    // The model's image format number is used as the popup's item index, so the items in the
    // layout must keep the order of those numbers.
    if (m_imageFormat)
        m_imageFormat->SetValue(m_model->GetImageFormat());
    if (m_jpegQuality)
        m_jpegQuality->SetNumber(m_model->GetJpegQuality());
    if (m_imageSize)
        m_imageSize->SetValue(m_model->GetImageSize());
    if (m_swatch)
        m_swatch->SetToolTip(Text("$$$/Dialog/GenerateSpriteSheet/ColorSwatch/BackgroundColor/tooltip=Select a "
                                  "background color for the sprite sheet")
                                 .Str());
    for (auto* field : {m_width.get(), m_height.get(), m_borderPad.get(), m_shapePad.get()})
        if (field)
            field->SetUnitLabel(Text("$$$/IDS_PIXELS_POSTFIX=px").Str());
    if (m_borderPad)
        m_borderPad->SetNumber(static_cast<double>(packer.GetBorderPadding()));
    if (m_shapePad)
        m_shapePad->SetNumber(static_cast<double>(packer.GetShapePadding()));
    ShowFileName();
    UpdateSizeControls();
    UpdateSymbolInfoControls();
    UpdateWarnings();
    UpdateColorControls();
    EnableControls();
}

// Makes one row per model item in the model's order. The row index is used as the item index by
// ShowSelectedSprite, by the symbol information and by the checkbox callback, so rows must not be
// sorted or left out. The caller has checked m_model.
void GenerateSpriteSheetDialog::PopulateList()
{
    if (!m_list)
        return;
    m_list->RemoveAllItems();
    std::vector<UI_ListBoxItemP> rows;
    for (const auto& item : m_model->Items()) {
        UI_KestoListBoxItemP row = m_list->CreateKestoListBoxItem(item->GetName().Str(), true, false);
        // The rows start checked without asking the model, so list and model agree only if the
        // items start out included.
        row->SetChecked(true);
        rows.push_back(row);
    }
    m_list->AppendItemSet(rows);
    if (!rows.empty())
        m_list->SelectItem(0, true, true);
    m_list->AutoLayoutItems();
    // Called directly, so the first sprite is shown without relying on the selection callback,
    // which is set in ConnectControls.
    ShowSelectedSprite();
}

// No list and no selection both give 0, the first item. With an empty model that index is out of
// range too, so ShowSelectedSprite compares it with the number of items before using it.
long GenerateSpriteSheetDialog::SelectedRow() const
{
    const long row = m_list ? m_list->GetFirstSelected() : -1;
    return row < 0 ? 0 : row;
}

void GenerateSpriteSheetDialog::ShowSelectedSprite()
{
    const auto& items = m_model->Items();
    const size_t row = static_cast<size_t>(SelectedRow());
    if (m_animationPreview && row < items.size())
        m_animationPreview->PreviewSprite(items[row]->GetSourceKey());
}

// Attaches a callback to each control that was found. The usual pattern is to refuse changes that
// are not finished, write the value to the model or packer, and then update whatever depends on
// it. Without a model nothing is connected, so the callbacks use m_model without a test.
void GenerateSpriteSheetDialog::ConnectControls()
{
    if (!m_model)
        return;
    // The callbacks capture this reference and run long after this method has returned. That works
    // because it refers to the model's own packer and not to a local object, as long as the model
    // lives.
    TexturePacker& packer = m_model->Packer();
    // Turns away a null message, a value still being edited and a cancelled edit, so half-typed
    // numbers do not reach the packer.
    const auto committed = [](UI_ControlChangedMessage* message) {
        return message && message->kind != kChangeEditing && message->kind != kChangeCancelled;
    };
    if (m_list) {
        m_list->SetCheckboxChangedCallback([this](size_t index) {
            // A row that is missing or of another type counts as unchecked. Including or dropping
            // a symbol can change the fit, the duplicate names and an automatic size;
            // UpdateWarnings covers all three, so UpdateSizeControls is not called.
            auto* row = dynamic_cast<UI_KestoListBoxItem*>(m_list->GetItem(index));
            m_model->SelectSymbolItem(static_cast<int>(index), row && row->IsChecked());
            UpdateSymbolInfoControls();
            UpdateWarnings();
        });
        // The selected row decides only which sprite is previewed and described; the checkbox
        // decides whether it goes into the sheet.
        m_list->SetSelectionChangedCallback([this](unsigned) {
            ShowSelectedSprite();
            UpdateSymbolInfoControls();
        });
    }
    // Each box is paired with its packer setter, so one callback body serves all three. A new
    // option needs a line here, and also one in SetupControls and EnableControls to show its
    // value.
    const std::pair<UI_Checkbox*, void (TexturePacker::*)(bool)> boxes[] = {
        {m_stack.get(), &TexturePacker::SetStackDuplicateFrames},
        {m_trim.get(), &TexturePacker::SetAllowTrimming},
        {m_rotate.get(), &TexturePacker::SetAllowRotate},
    };
    for (const auto& entry : boxes)
        if (UI_Checkbox* box = entry.first; box)
            box->NotifyWhenChanged([this, &packer, box, setter = entry.second](UI_ControlChangedMessage* message) {
                if (!message)
                    return;
                (packer.*setter)(box->GetValue() == 1);
                UpdateSizeControls();
                UpdateWarnings();
                UpdateSymbolInfoControls();
            });
    // The popup gives an index but the model wants a name, so the text of the chosen item is
    // passed on. The full refresh follows because EnableControls asks the packer again which
    // features it can use.
    if (m_dataFormat)
        m_dataFormat->NotifyWhenChanged([this, committed](UI_ControlChangedMessage* message) {
            if (!committed(message))
                return;
            const size_t index = static_cast<size_t>(m_dataFormat->GetValue());
            if (index < m_dataFormat->GetItems().size())
                m_model->SetLayoutFormatName(CString(m_dataFormat->GetItems()[index]));
            RefreshAfterSheetChange();
        });
    if (m_algorithm)
        m_algorithm->NotifyWhenChanged([this, &packer, committed](UI_ControlChangedMessage* message) {
            if (!committed(message))
                return;
            const int value = static_cast<int>(m_algorithm->GetValue());
            // Picking the current algorithm again ends here, without another refresh.
            if ((value != 0 && value != 1) || value == packer.GetPackingAlgorithm())
                return;
            packer.SetPackingAlgorithm(static_cast<TexturePacker::packingAlgorithm>(value));
            RefreshAfterSheetChange();
        });
    if (m_imageFormat)
        m_imageFormat->NotifyWhenChanged([this, committed](UI_ControlChangedMessage* message) {
            if (!committed(message))
                return;
            const int value = static_cast<int>(m_imageFormat->GetValue());
            if (value == m_model->GetImageFormat() || value < 0 || value > 3)
                return;
            m_model->SetImageFormat(value);
            // The name is read from the model again after the format has changed. The symbol
            // information comes last because UpdateColorControls may first make the background
            // opaque in the model, and the file size should be asked for after that.
            ShowFileName();
            UpdateColorControls();
            EnableControls();
            UpdateSymbolInfoControls();
        });
    if (m_jpegQuality)
        m_jpegQuality->NotifyWhenChanged([this, committed](UI_ControlChangedMessage* message) {
            if (!committed(message))
                return;
            // Clamped first and then cut to a whole number: 150 becomes 100 and 87.9 becomes 87.
            m_model->SetJpegQuality(static_cast<int>(std::clamp(m_jpegQuality->GetNumber(), 0.0, 100.0)));
            UpdateSymbolInfoControls();
        });
    if (m_swatch)
        m_swatch->NotifyWhenChanged([this](UI_ControlChangedMessage*) {
            OnBackgroundColorChanged();
            UpdateSymbolInfoControls();
        });
    if (m_imageSize)
        m_imageSize->NotifyWhenChanged([this, committed](UI_ControlChangedMessage* message) {
            if (!committed(message))
                return;
            const int value = static_cast<int>(m_imageSize->GetValue());
            if (value == m_model->GetImageSize())
                return;
            m_model->SetImageSize(static_cast<GenerateSpriteSheetDialogModel::ImageSize>(value));
            RefreshAfterSheetChange();
        });
    const std::pair<UI_NumberEdit*, bool> sides[] = {{m_width.get(), true}, {m_height.get(), false}};
    for (const auto& entry : sides)
        if (UI_NumberEdit* field = entry.first; field)
            field->NotifyWhenChanged([this, committed, field, isWidth = entry.second](UI_ControlChangedMessage* message) {
                if (!committed(message))
                    return;
                // An entry of 0 becomes 1, 9000 becomes 8192 and 300.7 becomes 300. The refresh
                // below then writes the packer's size into the field, so the user sees what was
                // taken.
                const auto value = static_cast<uint64_t>(std::clamp(field->GetNumber(), 1.0, 8192.0));
                if (isWidth)
                    m_model->SetSheetWidth(value);
                else
                    m_model->SetSheetHeight(value);
                RefreshAfterSheetChange();
            });
    const std::pair<UI_NumberEdit*, void (TexturePacker::*)(unsigned long)> pads[] = {
        {m_borderPad.get(), &TexturePacker::SetBorderPadding},
        {m_shapePad.get(), &TexturePacker::SetShapePadding},
    };
    for (const auto& entry : pads)
        if (UI_NumberEdit* field = entry.first; field)
            field->NotifyWhenChanged(
                [this, &packer, committed, field, setter = entry.second](UI_ControlChangedMessage* message) {
                if (!committed(message))
                    return;
                (packer.*setter)(static_cast<unsigned long>(std::clamp(field->GetNumber(), 0.0, 100.0)));
                // Padding can change the fit and, with automatic sizing, the sheet's sides.
                // UpdateWarnings packs again and rewrites both fields in that case.
                UpdateWarnings();
                UpdateSymbolInfoControls();
            });
    if (m_fileName)
        m_fileName->NotifyWhenChanged([this](UI_ControlChangedMessage* message) {
            // Stricter than the shared test: a path is resolved only on an explicit commit, not on
            // other kinds of change.
            if (message && message->kind == kChangeCommitted)
                ValidateFileName();
        });
    if (m_browse)
        m_browse->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnBrowse(); });
    if (m_export)
        m_export->NotifyWhenChanged([this](UI_ControlChangedMessage*) { OnExport(); });
}

// The full update after a change to the sheet's format, algorithm or size. The size controls go
// first, as that step packs an automatically sized sheet whose data is outdated.
void GenerateSpriteSheetDialog::RefreshAfterSheetChange()
{
    UpdateSizeControls();
    UpdateSymbolInfoControls();
    UpdateWarnings();
    UpdateColorControls();
    EnableControls();
}

void GenerateSpriteSheetDialog::ChangeInitialFocus()
{
    if (m_list)
        m_list->UI_GainKeyboardFocus(3);
}

void GenerateSpriteSheetDialog::UpdateSizeControls()
{
    if (!m_model)
        return;
    TexturePacker& packer = m_model->Packer();
    // With automatic sizing the width and height are results of packing, so an outdated sheet is
    // packed before they are read. The returned sheet is not needed, only the effect on the
    // packer. With a fixed size they are inputs and can be read at once.
    if (packer.GetAutosize() && packer.IsOutOfDate())
        packer.GetPackedSpriteSheet();
    if (m_width)
        m_width->SetNumber(static_cast<double>(packer.GetSheetWidth()));
    if (m_height)
        m_height->SetNumber(static_cast<double>(packer.GetSheetHeight()));
    if (m_imageSize)
        m_imageSize->SetValue(m_model->GetImageSize());
}

void GenerateSpriteSheetDialog::UpdateWarnings()
{
    if (!m_model)
        return;
    TexturePacker& packer = m_model->Packer();
    // The error state describes the last packing, so here an outdated sheet is packed for fixed
    // sizes as well; otherwise the overflow icon could show the result of earlier settings.
    if (packer.IsOutOfDate())
        packer.GetPackedSpriteSheet();
    if (m_overflowWarning)
        m_overflowWarning->SetVisible(packer.ErrorState() == TexturePacker::kErrorDoesNotFit);
    if (m_duplicateWarning)
        m_duplicateWarning->SetVisible(m_model->HasDuplicateNames());
    // The packing above may have chosen new sides, so the fields are refreshed here for callers
    // that do not call UpdateSizeControls.
    if (packer.GetAutosize()) {
        if (m_width)
            m_width->SetNumber(static_cast<double>(packer.GetSheetWidth()));
        if (m_height)
            m_height->SetNumber(static_cast<double>(packer.GetSheetHeight()));
    }
}

// Shows the model's background in the swatch, but may also write to the model: a format without an
// alpha channel forces the colour opaque there. Nothing in this method brings the earlier alpha
// back when a PNG format is chosen again.
void GenerateSpriteSheetDialog::UpdateColorControls()
{
    if (!m_model)
        return;
    const int format = m_model->GetImageFormat();
    const bool alpha = format == GenerateSpriteSheetDialogModel::kImageFormatPng8 ||
                       format == GenerateSpriteSheetDialogModel::kImageFormatPng32;
    if (m_swatch)
        m_swatch->SetSwatchOptions(alpha ? kSwatchWithAlpha : kSwatchOpaque);
    // The colour is packed as alpha, red, green, blue from the top byte down, so 0x00336699
    // becomes 0xFF336699.
    if (!alpha)
        m_model->SetBackgroundColor(m_model->GetBackgroundColor() | 0xFF000000u);
    const uint32_t colour = m_model->GetBackgroundColor();
    if (m_swatch) {
        // The shift binds tighter than the mask, so each part is one byte scaled to 0..1:
        // 0x80FF0000 gives red 1.0, green and blue 0 and alpha 128/255, about 0.5.
        m_swatch->SetColor(nubraui::drawbot::ColorRGBA{static_cast<float>(colour >> 16 & 0xFF) / 255.0f,
                                                       static_cast<float>(colour >> 8 & 0xFF) / 255.0f,
                                                       static_cast<float>(colour & 0xFF) / 255.0f,
                                                       static_cast<float>(colour >> 24 & 0xFF) / 255.0f});
        m_swatch->mNoColor = (colour >> 24) == 0;
        m_swatch->Changed();
    }
}

// Enables the packing options by what the packer can do with its present format and shows the
// quality field for JPEG only. The three boxes are then read again from the packer, so they show
// its current answers after a change of format.
void GenerateSpriteSheetDialog::EnableControls()
{
    if (!m_model)
        return;
    TexturePacker& packer = m_model->Packer();
    const std::pair<UI_View*, bool> features[] = {
        {m_rotate.get(), packer.CanRotate()},          {m_trim.get(), packer.CanTrim()},
        {m_stack.get(), packer.CanStackDuplicateFrames()}, {m_borderPad.get(), packer.CanBorderPad()},
        {m_shapePad.get(), packer.CanShapePad()},
    };
    for (const auto& [view, can] : features)
        if (view)
            view->SetEnabled(can);
    // The casts give the list a single element type; a braced list of mixed control pointers would
    // not compile in this loop.
    for (UI_View* view : {static_cast<UI_View*>(m_dataFormat.get()), static_cast<UI_View*>(m_imageSize.get()),
                          static_cast<UI_View*>(m_imageFormat.get()), static_cast<UI_View*>(m_swatch.get()),
                          static_cast<UI_View*>(m_fileName.get()), static_cast<UI_View*>(m_browse.get()),
                          static_cast<UI_View*>(m_export.get()), static_cast<UI_View*>(m_width.get()),
                          static_cast<UI_View*>(m_height.get())})
        if (view)
            view->SetEnabled(true);
    if (m_jpegQuality)
        m_jpegQuality->SetVisible(m_model->GetImageFormat() == GenerateSpriteSheetDialogModel::kImageFormatJpeg);
    if (m_trim)
        m_trim->SetValue(packer.GetAllowTrimming() ? 1 : 0);
    if (m_rotate)
        m_rotate->SetValue(packer.GetAllowRotate() ? 1 : 0);
    if (m_stack)
        m_stack->SetValue(packer.GetStackDuplicateFrames() ? 1 : 0);
}

void GenerateSpriteSheetDialog::UpdateSymbolInfoControls()
{
    if (!m_model)
        return;
    // Exactly 1 has a text of its own here and in the counts below; 0 takes the plural form.
    const size_t included = m_model->IncludedCount();
    if (m_selectedSymbols)
        m_selectedSymbols->SetText(
            (included == 1 ? Text("$$$/Dialog/SpriteSheet/StaticText/SelectedSymbol=1 symbol selected")
                           : WithNumber("$$$/Dialog/SpriteSheet/StaticText/SelectedSymbols=@0 symbols selected",
                                        Unsigned(included)))
                .Str());
    // These describe the selected row, whether it is checked or not, while the total further down
    // counts the included symbols. The zeros are what is shown if the model fills nothing in.
    uint64_t frames = 0;
    float rate = 0, duration = 0;
    m_model->GetSymbolInfo(static_cast<unsigned>(SelectedRow()), frames, rate, duration);
    if (m_frames)
        m_frames->SetText((frames == 1 ? Text("$$$/Dialog/SpriteSheet/StaticText/frame=1 frame")
                                       : WithNumber("$$$/Dialog/SpriteSheet/StaticText/NumberOfFrames=@0 frames",
                                                    Unsigned(frames)))
                              .Str());
    if (m_frameRate)
        m_frameRate->SetText(
            WithNumber("$$$/Dialog/SpriteSheet/StaticText/FramesPerSecond=Frame rate: @0 fps", Decimal(rate)).Str());
    if (m_duration)
        m_duration->SetText(
            (duration == 1.0f
                 ? Text("$$$/Dialog/SpriteSheet/StaticText/Duration1Second=Duration: 1 second")
                 : WithNumber("$$$/Dialog/SpriteSheet/StaticText/Duration=Duration: @0 seconds", Decimal(duration)))
                .Str());
    // The total is signed, so a negative one is raised to 0 before the cast; -1 would otherwise
    // show as 18446744073709551615.
    const int64_t total = m_model->IncludedFrames();
    if (m_total)
        m_total->SetText((total == 1 ? Text("$$$/Dialog/SpriteSheet/StaticText/TotalOneFrame=Sprite Sheet: 1 frame")
                                     : WithNumber("$$$/Dialog/SpriteSheet/StaticText/TotalNumberOfFrames=Sprite Sheet: "
                                                  "@0 frames",
                                                  Unsigned(static_cast<uint64_t>(std::max<int64_t>(0, total)))))
                             .Str());
    if (m_fileSize)
        m_fileSize->SetText(FileSizeText(m_model->Packer().GetExportedImageSize()).Str());
}

// Takes the swatch's colour into the model and tells three cases apart: "no colour" was chosen, a
// colour was picked while the background was transparent, or an ordinary change. The result is
// written back to the swatch in each case, because the stored alpha can differ from the picked
// one.
void GenerateSpriteSheetDialog::OnBackgroundColorChanged()
{
    if (!m_model || !m_swatch)
        return;
    const nubraui::drawbot::ColorRGBA picked = m_swatch->GetColor();
    const uint32_t rgb = static_cast<uint32_t>(ToByte(picked.red)) << 16 |
                         static_cast<uint32_t>(ToByte(picked.green)) << 8 | ToByte(picked.blue);
    // Read before any of the cases stores a new colour, since two of them need the previous alpha.
    const uint32_t old = m_model->GetBackgroundColor();
    const auto show = [this](uint32_t colour, bool none) {
        m_swatch->SetColor(nubraui::drawbot::ColorRGBA{static_cast<float>(colour >> 16 & 0xFF) / 255.0f,
                                                       static_cast<float>(colour >> 8 & 0xFF) / 255.0f,
                                                       static_cast<float>(colour & 0xFF) / 255.0f,
                                                       static_cast<float>(colour >> 24 & 0xFF) / 255.0f});
        m_swatch->mNoColor = none;
        m_swatch->Changed();
    };
    // The colour is stored with alpha 0 but keeps its red, green and blue, and the picked alpha is
    // remembered for the next real colour.
    if (m_swatch->IsNoneSelected()) {
        m_transparentBackground = true;
        m_rememberedAlpha = picked.alpha;
        m_model->SetBackgroundColor(rgb);
        show(rgb, true);
        return;
    }
    const uint32_t a = ToByte(picked.alpha);
    // The alpha has not moved since the background became transparent, so only the colour was
    // changed, and the remembered alpha makes it visible again: from 0x00FFFFFF with 1.0
    // remembered, picking red at alpha 0 stores 0xFFFF0000.
    if (m_transparentBackground && (old >> 24) == a) {
        // Widened to 32 unsigned bits before the shift; a byte is promoted to a signed int, which
        // an alpha of 128 or more would overflow.
        const uint32_t colour = rgb | static_cast<uint32_t>(ToByte(m_rememberedAlpha)) << 24;
        m_model->SetBackgroundColor(colour);
        m_transparentBackground = false;
        show(colour, false);
        return;
    }
    const uint32_t colour = rgb | a << 24;
    // An alpha of 0 set by hand also counts as transparent. The alpha to go back to is then the
    // previous colour's, as the picked one is already 0.
    if (a == 0) {
        m_rememberedAlpha = static_cast<float>(old >> 24) / 255.0f;
        m_transparentBackground = true;
    } else {
        m_transparentBackground = false;
    }
    m_model->SetBackgroundColor(colour);
    show(colour, a == 0);
}

void GenerateSpriteSheetDialog::ValidateFileName()
{
    if (!m_model || !m_fileName)
        return;
    // The name the field shows already is the model's own (its "../" steps
    // included); only a name the user typed is resolved.
    CString current;
    // Asked for with the same flag as in ShowFileName; the other form could differ from the
    // field's text and make an untouched name look typed.
    m_model->GetVisibleFileName(current, true);
    if (CString(m_fileName->GetText()) == current)
        return;
    m_model->SetImageFileName(m_model->ResolveTypedFileName(CString(m_fileName->GetText())));
    // Puts the resolved name in place of the typed text, so that the next comparison finds them
    // equal.
    ShowFileName();
}

// Uses m_model without a test, so callers check it first.
void GenerateSpriteSheetDialog::ShowFileName()
{
    if (!m_fileName)
        return;
    CString shown;
    m_model->GetVisibleFileName(shown, true);
    m_fileName->SetText(shown.Str());
}

void GenerateSpriteSheetDialog::OnBrowse()
{
    if (!m_model)
        return;
    CString name;
    m_model->GetVisibleFileName(name, false);
    // The name goes in as the starting value and comes back as the choice. When the call returns
    // false, the model and the field stay as they were.
    if (!m_model->DoFileBrowseDialog(name, GetParentDialog().get()))
        return;
    m_model->SetImageFileName(name);
    ShowFileName();
}

void GenerateSpriteSheetDialog::OnExport()
{
    if (!m_model)
        return;
    // A name still being typed may not have been committed, so it is taken over before the model
    // validates and applies the settings.
    ValidateFileName();
    if (m_model->ValidateAndApply()) {
        Close();
        return;
    }
    // The dialog stays open after a failure, with the focus in the file name field so that another
    // name can be entered.
    if (m_fileName) {
        m_fileName->SetSelection(0, -1);
        m_fileName->UI_GainKeyboardFocus(3);
    }
}

void DoGenerateSpriteSheetDialog(CSketchDoc* document, CSketchView* view)
{
    model::GenerateSpriteSheetDialogModel model(document, view);
    // With no symbol included there is nothing to pack, so the user gets a message and no dialog
    // is built.
    if (model.IncludedCount() == 0) {
        SketchUtilities::DisplayMessageBox(
            "$$$/IDS_GENERATE_SPRITESHEET_MISCERR=Selected library item may be corrupted, spritesheet cannot be "
            "generated",
            0x30, false);
        return;
    }
    // A colour below 0x01000000 has an alpha byte of 0: 0x00FFFFFF counts as transparent,
    // 0x01000000 does not. The remembered alpha starts at 1.0, so the first colour picked on a
    // transparent background becomes opaque.
    auto dialog =
        std::make_unique<GenerateSpriteSheetDialog>(&model, model.GetBackgroundColor() < 0x01000000u, 1.0f);
    dialog->Launch(u"GenerateSpriteSheet", u"", nullptr);
    // The dialog's destructor takes the packer away from the previews, and that packer belongs to
    // the local model, so the dialog has to go before the model does.
    dialog.reset();
}

} // namespace tarvel::dialogs
