/*
 * Fills the stage size, stage colour, frame rate and title controls of the Properties panel from
 * the current document and sends the user's edits back. A section fetches its controls by ID; its
 * controller then copies those pointers, installs change handlers and works through a model it
 * does not own. Size and colour are read straight from the document, but the frame rate comes from
 * the model, so the model must be updated before the rate is shown. After a finished edit the
 * fields are filled again with what was accepted. The header controller follows one document's
 * title and must let go when that document is unlinked.
 */
#include "TarvelPanels/PIDocumentSections.h"

#include <cmath>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/TarvelColorDef.h"
#include "TarvelDialogs/DocumentSetupDialog.h"
#include "TarvelPanels/PIPositionSection.h"
#include "Utility/Localizer.h"
#include "Utility/Units.h"
#include "revozodod/UTF.h"
#include "AppDocuments/KsDocument.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"

namespace tarvel {

using namespace nubraui;

namespace {

// The stage colour's swatch: solid colours only, no alpha.
constexpr unsigned kStageSwatchOptions =
    KestoColorSwatchButton::kSwatchSolidsOnly | KestoColorSwatchButton::kSwatchNoAlpha;
// Takes the place of the stage colour when there is no document. SyncBackgroundColorControl
// converts it like a document's colour and gives it full alpha.
constexpr SRGB kNoDocumentColor{{1, 1, 1, 0}};

} // namespace

bool DocumentSectionSupportsSelectionType(int type)
{
    return type == kSelectionTypeNone || type == kSelectionTypeDocument;
}

// Units 0 and 1 both give inches, and a value outside 0 to 4 falls back to pixels. The upper
// limits are one length in different units: 8192 / 72 is about 113.78 inches, which is about 289
// cm or 2890 mm. Points and pixels are equal at this resolution, so they share the range 1 to
// 8192.
StageUnitDisplay StageUnitDisplayFor(int unit)
{
    // 8192 pixels at 72 pixels to the inch in each unit, as single-precision
    // constants.
    switch (unit) {
    case 0:
    case 1:
        // Widening a float keeps its rounding: 0.01f becomes about 0.0099999998, not the double
        // 0.01.
        return {"$$$/IDS_HXV_INCHES=in", static_cast<double>(0.01f), static_cast<double>(113.77778f), 2};
    case 2:
        return {"$$$/IDS_HXV_POINTS=pts", 1, 8192, 0};
    case 3:
        return {"$$$/IDS_HXV_CENTIMETERS=cm", static_cast<double>(0.04f), static_cast<double>(288.99554f), 2};
    case 4:
        return {"$$$/IDS_HXV_MILLIMETERS=mm", static_cast<double>(0.4f), static_cast<double>(2889.9556f), 2};
    default:
        return {"$$$/IDS_HXV_PIXELS=px", 1, 8192, 0};
    }
}

std::u16string StageSizeNumberText(double value)
{
    // The tests look at the unrounded value. 550 gives "550", 12.5 gives "12.5" because 125 is
    // whole, 7.6389 gives "7.64", and 2.999 keeps two decimals and so prints as "3.00".
    int decimals = 2;
    if (value == std::trunc(value))
        decimals = 0;
    else if (value * 10 == std::trunc(value * 10))
        decimals = 1;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return revozodod::utility::UTF8to16(buffer);
}

// ---------------------------------------------------------------------------
// Properties

PIDocumentPropertiesController::PIDocumentPropertiesController(PIDocumentPropertiesSection* section)
    : PISectionController(section, 0), m_color(section->colorSwatch), m_settings(section->settingsButton),
      m_size(section->sizeText), m_frameRate(section->frameRateField), m_width(section->widthField),
      m_height(section->heightField)
{
    // Picks up rate changes that do not start in this panel's field; the handler reads the model
    // again instead of taking a value from the message.
    ListenTo(ksadocmodel::messaging::GetFramePerSecondChangedMessageBroadcaster());
}

PIDocumentPropertiesController::~PIDocumentPropertiesController() = default;

void PIDocumentPropertiesController::ConnectControls()
{
    // The handlers installed here capture the bare this pointer, so they are valid no longer than
    // the controller lives.
    if (m_settings)
        m_settings->NotifyWhenChanged([this](controls::UI_ControlChangedMessage*) { SizeButtonChanged(); });
    if (m_frameRate)
        m_frameRate->NotifyWhenChangedInteractively(
            [this](const UI_InteractiveControlChangedMessage& m) { FrameRateChanged(m); });
    // Both fields share one handler because the stage size is sent to the model as a pair,
    // whichever of the two was edited.
    for (const auto& field : {m_width, m_height})
        if (field)
            field->NotifyWhenChangedInteractively(
                [this](const UI_InteractiveControlChangedMessage& m) { StageSizeChanged(m); });
    if (m_color) {
        m_color->NotifyWhenChanged([this](controls::UI_ControlChangedMessage*) { ColorControlChanged(); });
        // The controller holds its own reference to this callback in m_liveColor. It runs while a
        // colour is still being picked; the handler above it takes the final choice.
        m_liveColor = std::make_shared<std::function<void()>>([this] { LiveColorControlChanged(); });
        m_color->InstallNotifyLiveColorChangedFunction(m_liveColor);
    }
}

bool PIDocumentPropertiesController::HasViewAndDocument() const
{
    // The manager is tested before the view and the document are asked for; the other methods keep
    // the same order.
    return m_model && m_model->GetManager() && m_model->GetSketchView() && m_model->GetDocument();
}

void PIDocumentPropertiesController::UpdateInspector()
{
    // Nothing here updates the model, so the frame rate shown is the one from its last
    // UpdateModel.
    ShowHideItems();
    SyncSizeButtonString();
    SyncFramesPerSecond();
    SyncBackgroundColorControl();
}

void PIDocumentPropertiesController::ShowHideItems()
{
    const bool on = HasViewAndDocument();
    // The controls have different types, and the casts to their common base let one list hold
    // them.
    for (controls::UI_View* control :
         {static_cast<controls::UI_View*>(m_color.get()), static_cast<controls::UI_View*>(m_settings.get()),
          static_cast<controls::UI_View*>(m_size.get()), static_cast<controls::UI_View*>(m_frameRate.get()),
          static_cast<controls::UI_View*>(m_width.get()), static_cast<controls::UI_View*>(m_height.get())})
        PIPositionController::EnableCtrl(control, on);
}

void PIDocumentPropertiesController::SizeButtonChanged() { OnSize(); }

void PIDocumentPropertiesController::FrameRateChanged(const UI_InteractiveControlChangedMessage& message)
{
    // A scrub or a typed rate is one change: it is applied when it ends.
    if (!m_model || !m_frameRate || message.GetChangeMessage() != UI_HotTextNumber_Kesto::kPhaseEnd)
        return;
    m_model->OnFrameRateChanged(PISectionController::GetNumberValue(m_frameRate.get()));
    // SyncFramesPerSecond shows m_model->frameRate and does not ask the document, so the model has
    // to be read again before the sync.
    m_model->UpdateModel();
    // The field still counts as edited in place: it shows what the document
    // took (a refused rate goes back).
    m_syncEdited = true;
    SyncFramesPerSecond();
    m_syncEdited = false;
}

void PIDocumentPropertiesController::StageSizeChanged(const UI_InteractiveControlChangedMessage& message)
{
    if (!m_model || message.GetChangeMessage() != UI_HotTextNumber_Kesto::kPhaseEnd)
        return;
    // Both numbers are in the document's ruler unit, as SyncSizeButtonString put them there. No
    // UpdateModel is needed afterwards because that method reads the paper bounds from the
    // document itself.
    const double width = PISectionController::GetNumberValue(m_width.get());
    const double height = PISectionController::GetNumberValue(m_height.get());
    m_model->OnStageSizeChanged(width, height);
    m_syncEdited = true;
    SyncSizeButtonString();
    m_syncEdited = false;
}

void PIDocumentPropertiesController::ColorControlChanged()
{
    // The last argument separates a final colour (false) from one that is still changing (true, in
    // LiveColorControlChanged).
    if (m_model && m_color)
        m_model->OnBackgroundColorChange(m_color->GetColorDef().GetRGB(), false);
}

void PIDocumentPropertiesController::LiveColorControlChanged()
{
    if (m_model && m_color)
        m_model->OnBackgroundColorChange(m_color->GetColorDef().GetRGB(), true);
}

void PIDocumentPropertiesController::ListenToMessage(const ksadocmodel::messaging::FramePerSecondChangedMessage&)
{
    if (!m_model || !m_model->GetManager())
        return;
    // The model is updated even when the field is being edited; the sync then leaves the field's
    // text alone because m_syncEdited is false.
    m_model->UpdateModel();
    SyncFramesPerSecond();
}

void PIDocumentPropertiesController::SyncSizeButtonString()
{
    // This placeholder stays when the view or the document is missing. The two number fields are
    // then left as they were, and ShowHideItems disables them.
    std::u16string text = LoadLocalizedText("$$$/private/IDS_HXV_NULLDOC=--");
    if (HasViewAndDocument()) {
        CSketchDoc* document = m_model->GetDocument();
        SRECT bounds;
        document->GetPaperBounds(&bounds);
        const int unit = document->GetRulerUnits();
        const StageUnitDisplay display = StageUnitDisplayFor(unit);
        const double factor = UnitFactor(unit);
        for (const auto& field : {m_width, m_height}) {
            if (!field)
                continue;
            // The limits go in before the values so that a clamping field measures a number
            // against its present unit: 550 pixels fits under 8192 but lies far above the 113.78
            // allowed for inches.
            field->SetMinimum(display.smallest);
            field->SetMaximum(display.largest);
            field->SetDecimalPlaces(display.decimals);
        }
        // The cast makes the subtraction and the division run in double, so fractions survive.
        // With a factor of 20, bounds from 0 to 11000 give 550.
        const double width = (static_cast<double>(bounds.xmax) - bounds.xmin) / factor;
        const double height = (static_cast<double>(bounds.ymax) - bounds.ymin) / factor;
        // A field the user is typing in is not overwritten, except right after a finished edit,
        // when m_syncEdited is set.
        if (m_width && (m_syncEdited || !m_width->IsEditingInPlace()))
            PISectionController::SetNumberValue(m_width.get(), width);
        if (m_height && (m_syncEdited || !m_height->IsEditingInPlace()))
            PISectionController::SetNumberValue(m_height.get(), height);
        const std::u16string w = StageSizeNumberText(width), h = StageSizeNumberText(height);
        // Width comes first and height second; the remaining eight entries are null.
        const std::u16string* values[10] = {&w, &h};
        text = ReplacePlaceholders(LoadLocalizedText(display.unitKey), values);
    }
    SetStringValue(m_size.get(), text);
}

void PIDocumentPropertiesController::SyncFramesPerSecond()
{
    if (!m_frameRate || (!m_syncEdited && m_frameRate->IsEditingInPlace()))
        return;
    // A document is enough here, no view is required. Without one the field shows an unknown value
    // instead of a stale rate.
    if (m_model && m_model->GetManager() && m_model->GetDocument())
        PISectionController::SetNumberValue(m_frameRate.get(), m_model->frameRate);
    else
        m_frameRate->SetValueUnknown();
}

void PIDocumentPropertiesController::SyncBackgroundColorControl()
{
    if (!m_color)
        return;
    CSketchDoc* document = m_model && m_model->GetManager() ? m_model->GetDocument() : nullptr;
    const SRGB colour = document ? document->GetBackgroundColor() : kNoDocumentColor;
    const float k = 1.0f / 255.0f;
    // Red is taken from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, each scaled to
    // 0..1: 0xFF8000 becomes 1.0, about 0.502 and 0. The top byte is ignored and alpha is fixed at
    // 1.
    const drawbot::ColorRGBA rgba{static_cast<float>((colour.all >> 16) & 0xFF) * k,
                                  static_cast<float>((colour.all >> 8) & 0xFF) * k,
                                  static_cast<float>(colour.all & 0xFF) * k, 1.0f};
    const TarvelColorDef shown(rgba, false);
    // The swatch is set only on a real difference, so a refresh that changes nothing leaves it
    // untouched.
    if (shown != m_color->GetColorDef())
        m_color->SetColor(shown);
}

void PIDocumentPropertiesController::OnSize()
{
    CSketchDoc* document = m_model && m_model->GetManager() ? m_model->GetDocument() : nullptr;
    if (!document)
        return;
    if (CSketchView* view = m_model->GetSketchView()) {
        dialogs::DoDocumentSetupIlskDialog(view);
        view->InvalidateDocRect(nullptr, false, false);
    }
    // The dialog's outcome is not looked at: the model and the controls are refreshed in any case,
    // also when there was no view to open it on. The model goes first because the frame rate is
    // read from it.
    m_model->UpdateModel();
    SyncSizeButtonString();
    SyncFramesPerSecond();
    SyncBackgroundColorControl();
}

PIDocumentPropertiesSection::~PIDocumentPropertiesSection() = default;

void PIDocumentPropertiesSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    // The layout has to provide these IDs with these control types, since several of the pointers
    // are used directly below.
    colorSwatch = builder.GetTypedControlForID<KestoColorSwatchButton>("UI_COLOR");
    settingsButton = builder.GetTypedControlForID<UI_PictureButton_Kesto>("UI_DOC_SETTINGS");
    sizeText = builder.GetTypedControlForID<controls::UI_StaticText>("UI_SIZE");
    frameRateField = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>("UI_FRAME_RATE");
    widthField = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>("UI_STAGE_WIDTH");
    heightField = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>("UI_STAGE_HEIGHT");
    settingsButton->SetPictureButtonImage("Settings", kestopro::kIconSm);
    colorSwatch->SetSwatchOptions(kStageSwatchOptions);
    // The rate field offers the rates the document takes; the size fields
    // get their unit's limits on every refresh.
    frameRateField->SetNumericInput(2);
    frameRateField->SetMinimum(PIDocumentModel::kMinFrameRate);
    frameRateField->SetMaximum(PIDocumentModel::kMaxFrameRate);
    frameRateField->SetIncrement(1);
    for (const auto& field : {widthField, heightField}) {
        field->SetNumericInput(0);
        // Clamping relies on the minimum and maximum that SyncSizeButtonString sets for the ruler
        // unit.
        field->SetFormatFlags(controls::UI_HotTextNumber::kFormatClampToRange);
    }
}

// ---------------------------------------------------------------------------
// Header

PIDocumentHeaderController::PIDocumentHeaderController(PIDocumentHeaderSection* section)
    : PISectionController(section, 0), m_title(section->titleText)
{
    // The class has two Listener bases, so the call must name the one it means; a plain ListenTo
    // would be ambiguous.
    orrin::messaging::Listener<const kestopro::messaging::UnlinkKsDocumentMessage&>::ListenTo(
        kestopro::messaging::GetUnlinkKsDocumentMessageBroadcaster());
}

// Passing null leaves the title broadcaster, and does nothing if no document is tracked.
PIDocumentHeaderController::~PIDocumentHeaderController() { RegisterUnregisterDocumentTitleChanged(nullptr); }

void PIDocumentHeaderController::PutSettingsToUI()
{
    if (!m_model)
        return;
    CSketchDoc* document = m_model->GetManager() ? m_model->GetDocument() : nullptr;
    // A title needs both a document and a view. If either is missing, the stored title is emptied
    // and the document is no longer followed.
    const bool shown = document && m_model->GetSketchView();
    m_model->documentTitle = shown ? document->GetTitle() : CString();
    // The title is followed between refreshes while the document is shown.
    RegisterUnregisterDocumentTitleChanged(shown ? document : nullptr);
    SyncMovieName();
}

void PIDocumentHeaderController::SyncMovieName()
{
    if (m_model)
        SetStringValue(m_title.get(), m_model->documentTitle.Str());
}

// The message's content is not used; the title is read from the document again. The document is
// already tracked then, so the registration returns early and leaves the listener as it is.
void PIDocumentHeaderController::ListenToMessage(const ::DocumentTitleChangedMessage&) { PutSettingsToUI(); }

void PIDocumentHeaderController::ListenToMessage(const kestopro::messaging::UnlinkKsDocumentMessage& message)
{
    // IsKsDocument has to be tested before the static_cast below, which checks nothing itself.
    // Messages about documents other than the tracked one are ignored.
    if (!m_trackedDocument || !message.document || !message.document->IsKsDocument())
        return;
    if (static_cast<kestopro::KsDocument*>(message.document)->GetSketchDoc() == m_trackedDocument)
        RegisterUnregisterDocumentTitleChanged(nullptr);
}

// Null means follow nothing. The stored pointer is compared but not dereferenced here, so the call
// also works once the old document has been destroyed.
void PIDocumentHeaderController::RegisterUnregisterDocumentTitleChanged(CSketchDoc* doc)
{
    if (doc == m_trackedDocument)
        return;
    using TitleListener = orrin::messaging::Listener<const ::DocumentTitleChangedMessage&>;
    // Every title broadcaster is left without touching the old document,
    // which may be gone.
    TitleListener::StopListening();
    if (doc)
        TitleListener::ListenTo(doc->GetTitleChangedBroadcaster());
    m_trackedDocument = doc;
}

PIDocumentHeaderSection::~PIDocumentHeaderSection() = default;

void PIDocumentHeaderSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    // The proxy button just gets its picture; the controller works with the title text alone.
    proxyButton = builder.GetTypedControlForID<UI_PictureButton_Kesto>("UI_PROXY");
    titleText = builder.GetTypedControlForID<controls::UI_StaticText>("UI_TITLE");
    proxyButton->SetPictureButtonImage("KestoDocument", kestopro::kIconMd);
}

} // namespace tarvel
