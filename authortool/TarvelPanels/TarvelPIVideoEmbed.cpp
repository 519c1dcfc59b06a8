/*
 * Fills the Properties panel header for a selected video instance and carries its edits back to
 * the document. On each refresh the controller has the model find the selected video, then sets
 * which rows show, then writes their texts; the last two steps read the video and multiple fields
 * that the first one set. Edits run the other way: a committed name passes through the controller
 * to the model, which stores it inside a transaction, and Swap opens a dialog. The model looks the
 * video up again for each edit and does not rely on the pointer kept from the last refresh.
 */
#include "TarvelPanels/TarvelPIVideoEmbed.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "SketchView/SketchView.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicVideoStream.h"
#include "Dialogs/SwapLibraryItemDialog.h"
#include "ImportExport/FLVLoadDim.h"
#include "TarvelPanels/PIPositionSection.h"
#include "Utility/Localizer.h"
#include "mivrel/Exceptions.h"
#include "nubraui/controls/Controls.h"
#include "revozodod/UTF.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"

namespace tarvel {

using namespace nubraui;

namespace {

// Names the rename for its TransactionDescriptor, whose single argument is the new instance name.
constexpr int kVideoEmbedEditSetInstanceName = 46;

// Accepts a control that the layout does not have, and leaves one alone that already shows the
// value.
void SetText(controls::UI_StaticText* text, const std::u16string& value)
{
    if (text && text->GetText() != value)
        text->SetText(value);
}

std::u16string U16(const std::string& text) { return revozodod::utility::UTF8to16(text); }

} // namespace

// Either sign of script playback is enough to make the item linked: the script media type or a
// nonzero scriptVideo.
bool PIVideoEmbedModel::IsEmbedded(const CMediaVideoStream& item)
{
    return item.mediaType != CMediaVideoStream::kScriptVideo && item.scriptVideo == 0;
}

CString PIVideoEmbedModel::CuePointFile(CMediaVideoStream& item)
{
    const CString bundled = item.GetBundledDeviceVideoSrcPath();
    // The bundled file wins for linked items too, so a linked video can have cue points to list.
    if (!bundled.IsEmpty())
        return bundled;
    return IsEmbedded(item) && !item.GetSourcePath().IsEmpty() ? item.GetAbsPathName() : CString();
}

// The last backslash is looked for first, and a slash counts only when there is none.
// "C:\clips\a.flv" and "clips/a.flv" both give "a.flv", a path without either comes back whole,
// and one that ends in its separator gives an empty name.
std::u16string PIVideoEmbedModel::FileNameOf(const std::u16string& path)
{
    size_t cut = path.rfind(u'\\');
    if (cut == std::u16string::npos)
        cut = path.rfind(u'/');
    return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

std::u16string PIVideoEmbedModel::InformationLine(int width, int height, double seconds, uint32_t bytes)
{
    // A length that is not a number, infinite or negative reads as zero, and the cap keeps the
    // whole seconds within a 32-bit signed integer. Without both, the casts below could get a
    // value they cannot hold.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    seconds = std::min(seconds, 2147483647.0);
    const long long whole = static_cast<long long>(std::trunc(seconds));
    // Hundredths, truncated (a tiny allowance keeps 10.05 from reading
    // 10.04).
    const int hundredths = std::min(99, static_cast<int>(std::trunc((seconds - whole) * 100 + 1e-6)));
    char kb[32];
    std::snprintf(kb, sizeof kb, "%.2f", bytes / 1024.0);
    std::string k = kb;
    // Drops closing zeros but keeps one digit after the point: 1536 bytes give "1.50" and then
    // "1.5", while 2048 bytes give "2.00" and then "2.0".
    while (k.size() > 1 && k.back() == '0' && k[k.size() - 2] != '.')
        k.pop_back();
    char two[16];
    // Two digits with a leading zero, so that 10.05 seconds reads "10.05" and not "10.5".
    std::snprintf(two, sizeof two, "%02d", hundredths);
    const std::u16string a = U16(std::to_string(width)), b = U16(std::to_string(height)),
                         c = U16(std::to_string(whole)), d = U16(two), e = U16(k);
    // Placeholder @0 takes the first entry, @1 the second and so on; the five unused places stay
    // null.
    const std::u16string* values[10] = {&a, &b, &c, &d, &e};
    return ReplacePlaceholders(
        LoadLocalizedText("$$$/IDS_PI_INFO_FORMAT=@0 x @1 pixels, @2.@3 seconds, @4 Kb of video data"), values);
}

CPicVideoStream* PIVideoEmbedModel::FindSelectedVideo() const
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (!view)
        return nullptr;
    // Selected objects that are not videos are passed over, so a shape ahead of the video in the
    // selection does not hide it. With several videos selected, the first one found is used.
    CPicViewSelectedChildrenIter iter(view, 0);
    while (CPicObj* object = iter.Next())
        if (CPicVideoStream* v = object->GetCPicVideoStreamPtr())
            return v;
    return nullptr;
}

void PIVideoEmbedModel::SetTargetInfo(CSketchView*, CPicObj* object)
{
    // A null object, or one that is no video, clears the target, but the model then keeps the
    // instance name it had.
    CPicVideoStream* v = object ? object->GetCPicVideoStreamPtr() : nullptr;
    video = v;
    if (v)
        SetInstanceName(v->InstanceName());
}

void PIVideoEmbedModel::ApplyInstanceNameChanges(const CString& name)
{
    // Only a single selected object is renamed. Otherwise just the model's own name changes, to
    // the "---" text, and the document is not touched.
    if (GetManager() && SelectionCount() == 1) {
        OnInstanceNameChange(name);
        return;
    }
    SetInstanceName(CString(LoadLocalizedText("$$$/private/IDS_NO_DESCRIPTION=---")));
}

void PIVideoEmbedModel::OnInstanceNameChange(const CString& name)
{
    // The model takes the name before the checks below, so it holds the new name even when there
    // is no page or video to write it to.
    SetInstanceName(name);
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    // The instance is found again: a kept pointer may name a removed one.
    CPicVideoStream* target = FindSelectedVideo();
    if (!page || !target)
        return;
    TransactionDescriptor descriptor(kVideoEmbedEditSetInstanceName);
    descriptor.SetArguments(1, name);
    TransactionBlock block(page);
    block.BeginTransaction(CDocumentPage::kTransEdit, descriptor);
    // EndTransaction stands inside the try block, so an exception raised while closing the
    // transaction is also answered with an abort. Two handlers are needed because an exception
    // thrown as a pointer does not match a handler for a reference, nor the reverse.
    try {
        target->SetPIInstanceName(name);
        block.EndTransaction();
    } catch (CException* e) {
        block.AbortTransaction(e);
    } catch (CException& e) {
        block.AbortTransaction(&e);
    }
}

void PIVideoEmbedModel::OnSwapVideo()
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    if (!view)
        return;
    if (CPicVideoStream* v = FindSelectedVideo())
        dialogs::DoSwapVideoStreamIlskDialog(view, v);
}

PIVideoEmbedHeaderSection::~PIVideoEmbedHeaderSection() = default;

// Has to run before CreateController, because the controller copies these pointers in its
// constructor and does not look at the section's fields again.
void PIVideoEmbedHeaderSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    proxyButton = builder.GetTypedControlForID<UI_PictureButton_Kesto>("UI_PROXY");
    nameField = builder.GetTypedControlForID<UI_AutoGhostTextEdit_Kesto>("UI_INSTANCE_NAME");
    swapButton = builder.GetTypedControlForID<UI_TextButton_Kesto>("UI_SWAP");
    symbolNameText = builder.GetTypedControlForID<controls::UI_StaticText>("UI_SYMBOL_NAME");
    sourceText = builder.GetTypedControlForID<controls::UI_StaticText>("UI_SOURCE_NAME");
    sourceLabel = builder.GetTypedControlForID<controls::UI_StaticText>("UI_SOURCE_LABEL");
    infoText = builder.GetTypedControlForID<controls::UI_StaticText>("UI_SOURCE_DESC");
    typeText = builder.GetTypedControlForID<controls::UI_StaticText>("UI_VIDEO_TYPE");
    cuePointsText = builder.GetTypedControlForID<controls::UI_StaticText>("UI_CUE_POINTS");
    // A list of cue points wraps onto a second line; the tooltip holds it whole.
    if (cuePointsText)
        cuePointsText->SetMultiLine(true);
    if (proxyButton)
        proxyButton->SetPictureButtonImage("Video", kestopro::kIconMd);
}

// Shares ownership of the section's controls as they are at this moment. Any of them can be null
// when the layout lacks the id, which is why the later methods test them or pass them to helpers.
PIVideoEmbedHeaderController::PIVideoEmbedHeaderController(PIVideoEmbedHeaderSection* section)
    : PISectionController(section, 0), m_name(section->nameField), m_swap(section->swapButton),
      m_symbolName(section->symbolNameText), m_source(section->sourceText), m_sourceLabel(section->sourceLabel),
      m_info(section->infoText), m_type(section->typeText), m_cuePoints(section->cuePointsText)
{
}

void PIVideoEmbedHeaderController::ConnectControls()
{
    if (m_name)
        m_name->NotifyWhenChanged([this](controls::UI_ControlChangedMessage* m) {
            // Other kinds of change message are ignored, so a name still being typed does not open
            // a transaction.
            if (m && m->kind == controls::kChangeCommitted)
                InstanceNameEditChanged();
        });
    if (m_swap)
        m_swap->NotifyWhenChanged([this](controls::UI_ControlChangedMessage*) { SwapControlChanged(); });
}

void PIVideoEmbedHeaderController::UpdateInspector()
{
    if (!m_model || !m_model->GetManager())
        return;
    CSketchView* view = m_model->GetSketchView();
    // Runs even without a view: FindSelectedVideo then returns null and the old target is cleared,
    // so the two calls below cannot read a video left from an earlier selection.
    m_model->SetTargetInfo(view, m_model->FindSelectedVideo());
    if (view)
        m_model->multiple = m_model->SelectionCount() >= 2;
    ShowHideItems();
    PutSettingsToUI();
}

void PIVideoEmbedHeaderController::ShowHideItems()
{
    // Hides the optional rows first, so the code below only has to show those that fit the target.
    // It needs m_model to be set, which UpdateInspector has checked.
    for (controls::UI_View* c : {static_cast<controls::UI_View*>(m_source.get()),
                                 static_cast<controls::UI_View*>(m_sourceLabel.get()),
                                 static_cast<controls::UI_View*>(m_info.get()),
                                 static_cast<controls::UI_View*>(m_cuePoints.get())})
        PIPositionController::ShowCtrl(c, false);
    if (m_model->video) {
        CMediaVideoStream* item = m_model->video->MediaVideoStream();
        const bool embedded = item && PIVideoEmbedModel::IsEmbedded(*item);
        PIPositionController::ShowCtrl(m_source.get(), true);
        PIPositionController::ShowCtrl(m_sourceLabel.get(), true);
        PIPositionController::ShowCtrl(m_info.get(), embedded);
        // Uses the same CuePointFile test as PutSettingsToUI, so the row shows exactly when that
        // method writes its text.
        PIPositionController::ShowCtrl(m_cuePoints.get(), item && !PIVideoEmbedModel::CuePointFile(*item).IsEmpty());
    }
    // Swapping and renaming work on one instance, so both controls are greyed once two or more
    // objects are selected.
    const bool one = !m_model->multiple;
    PIPositionController::EnableCtrl(m_swap.get(), one);
    PIPositionController::EnableCtrl(m_name.get(), one);
    PIPositionController::ShowCtrl(m_symbolName.get(), one);
}

void PIVideoEmbedHeaderController::PutSettingsToUI()
{
    // Without a library item the texts keep their earlier content, and only the name field at the
    // end is brought up to date.
    CMediaVideoStream* item = m_model->video ? m_model->video->MediaVideoStream() : nullptr;
    if (item) {
        CString library;
        item->GetNameForLibrary(library);
        SetText(m_symbolName.get(), library.Str());
        SetText(m_source.get(), {});
        // Only the embedded branch writes this again, so without the clearing a linked video would
        // keep the size and length of the embedded one before it.
        SetText(m_info.get(), {});
        // The cue points of the video's file (its metadata or XMP packet).
        const CString cueFile = PIVideoEmbedModel::CuePointFile(*item);
        if (!cueFile.IsEmpty()) {
            const std::u16string list = dialogs::CuePointListOfFile(cueFile);
            const std::u16string* values[10] = {&list};
            SetText(m_cuePoints.get(),
                    ReplacePlaceholders(LoadLocalizedText("$$$/PIVideo/CuePoints=Cue points: @0"), values));
            if (m_cuePoints)
                m_cuePoints->SetToolTip(m_cuePoints->GetText());
        }
        // A bundled device file is named in preference to the source file, and whether there is
        // one also decides the wording for a linked video below.
        CString path = item->GetBundledDeviceVideoSrcPath();
        const bool bundled = !path.IsEmpty();
        if (!bundled)
            item->GetSourceFilePath(path);
        const std::u16string file = PIVideoEmbedModel::FileNameOf(path.Str());
        if (PIVideoEmbedModel::IsEmbedded(*item)) {
            SetText(m_type.get(), LoadLocalizedText("$$$/IDS_SYMCTRL_VIDEOSTREAM=Embedded Video"));
            SetText(m_source.get(), file + LoadLocalizedText("$$$/IDS_PI_SRC_EMBEDDED= (embedded)"));
            SetText(m_info.get(), PIVideoEmbedModel::InformationLine(item->width, item->height, item->duration,
                                                                     item->UsedSize(CMediaVideoStream::kVideoList)));
        } else {
            SetText(m_type.get(), LoadLocalizedText("$$$/IDS_SYMCTRL_VIDEO=Linked Video"));
            SetText(m_source.get(),
                    bundled ? file + LoadLocalizedText("$$$/IDS_PI_SRC_BUNDLE= (bundled for mobile and devices)")
                            : LoadLocalizedText("$$$/IDS_PI_SRC_EXTERNAL=None (external video)"));
        }
    }
    if (m_name && m_name->GetValue() != m_model->GetInstanceName().Str())
        m_name->SetValue(m_model->GetInstanceName().Str());
}

void PIVideoEmbedHeaderController::InstanceNameEditChanged()
{
    if (!m_model || !m_name)
        return;
    const CString value(m_name->GetValue());
    // The edited name reaches the model only if OnInstanceNameEditDone accepts it.
    if (OnInstanceNameEditDone(value, m_model, m_name.get(), CString()))
        m_model->ApplyInstanceNameChanges(value);
}

void PIVideoEmbedHeaderController::SwapControlChanged()
{
    if (!m_model || !m_model->GetManager())
        return;
    m_model->OnSwapVideo();
}

} // namespace tarvel
