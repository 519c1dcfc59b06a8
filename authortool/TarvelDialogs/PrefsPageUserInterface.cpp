/*
 * Moves the drawing settings between three places: the stored preferences, the global gAssistant
 * and the page's controls. The model keeps popup indices, not assistant levels, and converts in
 * both directions, so InitPrefsSettings and SavePrefsSettings must stay mirror images. The view
 * relies on the same numbering when it trims the popups and selects entries. Edits reach only the
 * model until a save passes them on, and the values recorded at load decide which usage events
 * that save logs.
 */
#include "TarvelDialogs/PrefsPageUserInterface.h"

#include "DrawingAssistant/Assistant.h"
#include "DrawingTools/ToolManager.h"
#include "Preferences/KSPreferences.h"
#include "nubraui/controls/Controls.h"
#include "ui/UI_TarvelControls_Kesto/ControlUtils.h"

namespace tarvel::model {

using kestoprocore::KSPreferences;

namespace {

constexpr const char16_t* kApplication = u"Application";
constexpr const char16_t* kContactSensitive = u"Contact Sensitive Selection";
constexpr const char16_t* kPenPreview = u"ShowBexwStylePenTrail";
// Names of the level events only; the assistant stores the levels itself.
constexpr const char16_t* kConnectLines = u"Connect lines";
constexpr const char16_t* kSmoothCurves = u"Smooth curves";
constexpr const char16_t* kRecognizeLines = u"Recognize lines";
constexpr const char16_t* kRecognizeShapes = u"Recognize shapes";
constexpr const char16_t* kClickAccuracy = u"Click accuracy";

// Narrows an index to 16 bits. The argument has to lie between 0 and 65535, as a negative one
// would wrap: -1 becomes 65535.
uint16_t Level(int index)
{
    return static_cast<uint16_t>(index);
}

} // namespace

PrefsPageUserInterfaceInfo::PrefsPageUserInterfaceInfo()
    : PrefsPageInfo("$$$/Dialogs/Preferences/Page/UserInterface=Drawing", u"PrefsUserInterface", kPrefPageDrawing)
{
}

void PrefsPageUserInterfaceModel::InitPrefsSettings()
{
    // Any stored number other than 0 reads as on and is recorded as 1, so a stored 2 that the user
    // leaves alone logs no change on save.
    m_contactSensitive = KSPreferences::GetProfileInt(kApplication, kContactSensitive, 1) != 0;
    SaveProfileIntForCheck(kApplication, kContactSensitive, m_contactSensitive ? 1 : 0);
    m_penPreview = KSPreferences::GetProfileInt(kApplication, kPenPreview, 0) != 0;
    SaveProfileIntForCheck(kApplication, kPenPreview, m_penPreview ? 1 : 0);
    // Has to come before the levels are read from gAssistant below.
    gAssistant.Init();
    // The connect and tap levels count from 1 while popup indices count from 0, so level 3 becomes
    // index 2. The other three levels are used as indices unchanged.
    m_connectLines = gAssistant.connect - 1;
    m_smoothCurves = gAssistant.curve;
    m_recognizeLines = gAssistant.line;
    m_recognizeShapes = gAssistant.shape;
    m_clickAccuracy = gAssistant.tap - 1;
    // The records hold indices, not levels, so the checks in SavePrefsSettings must pass indices
    // too; passing a shifted level would log a change on every save.
    SaveProfileIntForCheck(kApplication, kConnectLines, m_connectLines);
    SaveProfileIntForCheck(kApplication, kSmoothCurves, m_smoothCurves);
    SaveProfileIntForCheck(kApplication, kRecognizeLines, m_recognizeLines);
    SaveProfileIntForCheck(kApplication, kRecognizeShapes, m_recognizeShapes);
    SaveProfileIntForCheck(kApplication, kClickAccuracy, m_clickAccuracy);
}

void PrefsPageUserInterfaceModel::SavePrefsSettings()
{
    // This is the base class's WriteProfileInt, which also logs a change, so the two checkboxes
    // need no separate check below.
    WriteProfileInt(kApplication, kContactSensitive, m_contactSensitive ? 1 : 0);
    // The tool manager gets the setting at once if there is one; the preference is written either
    // way.
    if (CKestoToolManager* tools = CKestoToolManager::GetInstance())
        tools->SetUseContactSensitiveSelection(m_contactSensitive ? 1 : 0);
    WriteProfileInt(kApplication, kPenPreview, m_penPreview ? 1 : 0);
    // Undoes the shift made on loading. If level 3 was loaded as index 2 and the user picks index
    // 0, level 1 is stored and the event for "Connect lines" is logged, because 0 differs from the
    // recorded 2.
    gAssistant.connect = Level(m_connectLines + 1);
    gAssistant.curve = Level(m_smoothCurves);
    gAssistant.line = Level(m_recognizeLines);
    gAssistant.shape = Level(m_recognizeShapes);
    gAssistant.tap = Level(m_clickAccuracy + 1);
    // Called once all five levels are set, so neither Update nor Save sees a mix of old and new
    // ones.
    gAssistant.Update();
    gAssistant.Save();
    // The levels are stored by the assistant and not through WriteProfileInt, so their changes
    // have to be checked here.
    CheckAndLogPemblyEventInt(kApplication, kConnectLines, m_connectLines);
    CheckAndLogPemblyEventInt(kApplication, kSmoothCurves, m_smoothCurves);
    CheckAndLogPemblyEventInt(kApplication, kRecognizeLines, m_recognizeLines);
    CheckAndLogPemblyEventInt(kApplication, kRecognizeShapes, m_recognizeShapes);
    CheckAndLogPemblyEventInt(kApplication, kClickAccuracy, m_clickAccuracy);
}

} // namespace tarvel::model

namespace tarvel::dialogs {

using namespace nubraui::controls;
using nubraardwynilsk::GetUINodeAs;

void PrefsPageUserInterfaceView::InitControls(std::shared_ptr<nubraardwynilsk::UI_IlskMultiSubViewContainer> container)
{
    if (!container || !Model())
        return;
    const auto& engine = container->GetEngine();
    m_selection = GetUINodeAs<UI_Checkbox>(engine, "UI_SELECTION");
    m_penPreview = GetUINodeAs<UI_Checkbox>(engine, "UI_PEN_PREVIEW");
    m_connect = GetUINodeAs<UI_Popup>(engine, "UI_CONNECT_LINES");
    m_curves = GetUINodeAs<UI_Popup>(engine, "UI_SMOOTH_CURVES");
    m_lines = GetUINodeAs<UI_Popup>(engine, "UI_RECOGNIZE_LINES");
    m_shapes = GetUINodeAs<UI_Popup>(engine, "UI_RECOGNIZE_SHAPES");
    m_accuracy = GetUINodeAs<UI_Popup>(engine, "UI_CLICK_ACCURACY");
    // The layout's popups start with one entry the page does not offer.
    for (const auto& popup : {m_connect, m_curves, m_lines, m_shapes, m_accuracy})
        if (popup && !popup->GetItems().empty())
            popup->RemoveItemAt(0);
    // The extra first entry is gone by now, which matters because the model's indices count from
    // the entry after it. Selecting before the removal would be off by one.
    model::PrefsPageUserInterfaceModel& m = *Model();
    if (m_selection)
        tarvel::utils::CheckCtrl(*m_selection, m.m_contactSensitive);
    if (m_penPreview)
        tarvel::utils::CheckCtrl(*m_penPreview, m.m_penPreview);
    // Holds pointers to the view's members, so a control the layout lacks shows up as an empty
    // pointer and is skipped in the loop.
    const std::pair<std::shared_ptr<UI_Popup>*, int> popups[] = {{&m_connect, m.m_connectLines},
                                                                  {&m_curves, m.m_smoothCurves},
                                                                  {&m_lines, m.m_recognizeLines},
                                                                  {&m_shapes, m.m_recognizeShapes},
                                                                  {&m_accuracy, m.m_clickAccuracy}};
    for (const auto& [popup, index] : popups)
        if (*popup)
            tarvel::utils::SetPopupIndex(**popup, index);
}

void PrefsPageUserInterfaceView::ConnectControls()
{
    // Ties a checkbox to one bool of the model, named by a member pointer. The callback takes the
    // raw control pointer, since a shared one kept by the control itself would stop it from being
    // released. The model is looked up at each change, so one set later is used.
    auto box = [this](const std::shared_ptr<UI_Checkbox>& control, bool model::PrefsPageUserInterfaceModel::*field) {
        if (control)
            control->NotifyWhenChanged([this, c = control.get(), field](UI_ControlChangedMessage*) {
                if (Model())
                    Model()->*field = c->GetValue() == 1;
            });
    };
    // The same for a popup and an int field. The index is stored as it stands; turning it into a
    // level is left to SavePrefsSettings.
    auto popup = [this](const std::shared_ptr<UI_Popup>& control, int model::PrefsPageUserInterfaceModel::*field) {
        if (control)
            control->NotifyWhenChanged([this, c = control.get(), field](UI_ControlChangedMessage*) {
                if (Model())
                    Model()->*field = tarvel::utils::GetPopupIndex(*c);
            });
    };
    // These pairs must match those in InitControls, or a control would show one setting and change
    // another.
    box(m_selection, &model::PrefsPageUserInterfaceModel::m_contactSensitive);
    box(m_penPreview, &model::PrefsPageUserInterfaceModel::m_penPreview);
    popup(m_connect, &model::PrefsPageUserInterfaceModel::m_connectLines);
    popup(m_curves, &model::PrefsPageUserInterfaceModel::m_smoothCurves);
    popup(m_lines, &model::PrefsPageUserInterfaceModel::m_recognizeLines);
    popup(m_shapes, &model::PrefsPageUserInterfaceModel::m_recognizeShapes);
    popup(m_accuracy, &model::PrefsPageUserInterfaceModel::m_clickAccuracy);
}

} // namespace tarvel::dialogs
