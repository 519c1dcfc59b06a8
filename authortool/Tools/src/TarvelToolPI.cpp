/*
 * Turns the active drawing tool into a selection type number and runs the inspector sections that
 * go with it: header, smoothing, script tool options and magic wand. A section's InitControls
 * finds its controls by ID. The smoothing, script and wand controllers copy those pointers when
 * constructed, so InitControls has to run before the controller is made; ConnectControls then
 * hooks up edits. UpdateInspector moves values from tools or preferences into the controls, and
 * the change handlers move them back. The functions at the end place the sections and models in
 * slot arrays that the caller owns.
 */
#include "Tools/src/TarvelToolPI.h"

#include "Tools/src/TarvelToolPIShape.h"
#include "Tools/src/TarvelToolPIText.h"

#include <cmath>

#include "DrawingTools/BrushTool.h"
#include "DrawingTools/BuiltinTools.h"
#include "JavaScript/Interp/PluginTool.h"
#include "DrawingTools/TextTool.h"
#include "DrawingTools/ToolManager.h"
#include "DrawingTools/ToolSettings.h"
#include "Preferences/KSPreferences.h"
#include "Tools/src/panel/ToolButtons.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/PictureControls.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace tarvel {

namespace {

// GetCurrentToolSelectionType treats this inspector index like -1, so a tool reporting it gets
// selection type 0.
constexpr int kMovieInspector = 3;
// Has to equal the text tool's key in m_types, or the switch from 31 to 42 never happens.
constexpr int kTextTool = 33513;

// A field's number truncated toward zero; false when it is not finite.
bool TruncatedValue(const UI_HotTextNumber_Kesto* field, int& out)
{
    // A null field becomes NAN, so the finite test below also covers a missing control. The 1e9
    // limit keeps the cast within a 32-bit int; 12.9 gives 12 and -12.9 gives -12. On failure out
    // is left untouched.
    const double value = field ? field->GetNumber() : NAN;
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        return false;
    out = static_cast<int>(std::trunc(value));
    return true;
}

} // namespace

// Maps tool IDs to selection types. The section tests rely on these numbers: the header accepts 27
// to 40 except 31, so a new tool numbered outside that range shows no header until the test is
// widened too.
ToolPIManager::ToolPIManager()
    : m_types{
          {33325, 27},  // Rectangle
          {33323, 28},  // Oval
          {33503, 29},  // Brush
          {33501, 30},  // Pen
          {33513, 31},  // Text
          {33322, 32},  // Line
          {33713, 33},  // Rectangle Primitive
          {33712, 34},  // Oval Primitive
          {33512, 35},  // Pencil
          {32829, 36},  // Paint Bucket
          {33324, 37},  // Ink Bottle
          {33744, 38},  // Deco
          {33745, 39},  // Spray Brush
          {33120, 40},  // Magic Wand
      }
{
}

// The one manager is built on the first call and lives until the program exits; callers must not
// delete the pointer.
ToolPIManager* ToolPIManager::Instance()
{
    static ToolPIManager manager;
    return &manager;
}

// Yields 0 when there is no tool manager or the tool has no entry, a value from m_types for a
// listed tool, and the negative ID itself for a tool with its own inspector. Sections recognise
// that last group by testing type < 0.
int ToolPIManager::GetCurrentToolSelectionType() const
{
    CKestoToolManager* tools = CToolManager::Get() ? CKestoToolManager::GetInstance() : nullptr;
    if (!tools)
        return 0;
    int id = 0;
    int index = 0;
    tools->GetActiveToolIDandIndex(id, index);
    if (id < 0) {
        const int inspector = tools->GetPIIndex(tools->GetActiveTool());
        return inspector == -1 || inspector == kMovieInspector ? 0 : id;
    }
    // ID 0 is not a key, so it ends up as type 0 here.
    auto it = m_types.find(id);
    if (it == m_types.end())
        return 0;
    // The text tool has two types: 42 when GetCreateVeldsparText reports true, otherwise 31 from
    // the map. The header section accepts neither.
    if (id == kTextTool && tools->Text() && tools->Text()->GetCreateVeldsparText(nullptr))
        return 42;
    return it->second;
}

// Cuts a menu string at its first parenthesis: "Brush Tool (B)" becomes "Brush Tool ", with the
// space before the parenthesis kept. Text without one, or starting with one, comes back whole, so
// the name is never cut to nothing.
CString ToolHeaderName(const CString& menuText)
{
    const int paren = menuText.Find(u'(');
    return paren > 0 ? menuText.Left(paren) : menuText;
}

// ----------------------------------------------------------------- header

ToolPIHeaderController::ToolPIHeaderController(ToolPIHeaderSection* section)
    : ToolPIKeptModelController(section, 0), m_header(section)
{
}

// The descriptor can hold several tools; entry picks the active one both for the name and for the
// preview. With no active entry, the previous picture and name stay as they are.
void ToolPIHeaderController::UpdateInspector()
{
    CToolManager* manager = CToolManager::Get();
    int entry = 0;
    CToolButtonDescriptor* descriptor = manager ? manager->GetActiveToolDescriptor(entry) : nullptr;
    SingleToolDescriptor* tool = descriptor ? descriptor->GetEntry(entry) : nullptr;
    if (!tool)
        return;
    // A fresh picture of the tool takes the place of the previous one.
    auto preview = std::make_shared<ToolPreviewButton>(0, std::make_shared<kestoauth::Tool>(*descriptor, entry));
    m_header->SwapProxyControl(preview);
    if (m_header->toolName) {
        // Script tools name themselves; built-in tools by their command.
        const CString text = tool->commandID > 0
                                 ? CToolManager::MakeMenuString(static_cast<unsigned int>(tool->commandID))
                                 : tool->menuString;
        m_header->toolName->SetText(ToolHeaderName(text).Str());
    }
}

// Puts the new button in the old one's place, with the same frame and parent. Does nothing until
// InitControls has found a first proxy, since that is where the frame and parent come from.
void ToolPIHeaderSection::SwapProxyControl(const std::shared_ptr<nubraui::controls::UI_PictureButton>& button)
{
    if (!proxy || !button || button == proxy)
        return;
    // Frame and parent must be read before the old button is detached and proxy is reassigned.
    // Until then proxy still holds a reference, so the raw pointer given to RemoveChild stays
    // valid.
    const nubraui::ui::RectF frame = proxy->GetFrame();
    nubraui::controls::UI_View* container = proxy->GetParentView();
    proxy->SetVisible(false);
    if (container)
        container->RemoveChild(proxy.get());
    proxy = button;
    proxy->SetFrame(frame);
    proxy->SetVisible(true);
    if (container)
        container->AppendChild(proxy);
    proxy->Changed();
}

// ----------------------------------------------------------------- preview

ToolPreviewButton::ToolPreviewButton(int buttonID, kestoauth::ToolP tool)
    : kestoauth::ToolOptionButton(buttonID, std::move(tool))
{
    SetNodeID("ToolPreviewButton");
    SetSpringLoaded(true);
    SetWantsKeyboardFocus(false);
    // The picture is always the plain one, whatever the mouse does.
    SetImageSupplyFunction([this](nubraui::controls::UI_PictureSupplyMessage* message) {
        if (!message)
            return;
        // Works on a copy of the request with the mouse-over bit cleared, then hands the resulting
        // picture to the original message. Other state bits and the scale factor pass through
        // unchanged.
        nubraui::controls::UI_PictureSupplyMessage plain(
            message->GetControl(), message->GetStateFlags() & ~unsigned(nubraui::controls::kStateMouseOver),
            message->GetScaleFactor());
        GetPictureButtonImage(&plain);
        message->SetImage(plain.GetImage());
    });
}

// Returns true for every mouse event without passing it to the base class, so the preview does not
// act as a button.
bool ToolPreviewButton::UI_DoMouseEvent(nubraui::ui::UI_Node*, const nubraui::ui::MouseEvent&)
{
    SetMouseOver(false);
    return true;
}

void ToolPIHeaderSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap& controls)
{
    proxy = InitPictureButton(builder, controls, "UI_PROXY");
    toolName = builder.GetTypedControlForID<nubraui::controls::UI_StaticText>("UI_SELECTION_TYPE");
}

// Negative types are script tools. Type 31 is left out of the range, and 0 and 42 fall outside it.
bool ToolPIHeaderSection::SectionSupportsSelectionType(int type)
{
    return (type >= 27 && type <= 40 && type != 31) || type < 0;
}

// ----------------------------------------------------------------- smoothing

ToolPISmoothingController::ToolPISmoothingController(ToolPISmoothingSection* section)
    : ToolPIKeptModelController(section, 0), m_smoothing(section->smoothing)
{
}

void ToolPISmoothingController::ConnectControls()
{
    if (m_smoothing)
        m_smoothing->NotifyWhenChanged(
            [this](nubraui::controls::UI_ControlChangedMessage*) { SmoothnessValueControlChanged(); });
}

// One field serves two tools: it shows the pencil's value while the pencil is active and the
// brush's otherwise. It can be edited only for an active brush or for a pencil in mode 1; other
// pencil modes show the number disabled.
void ToolPISmoothingController::UpdateInspector()
{
    CKestoToolManager* tools = CToolManager::Get() ? CKestoToolManager::GetInstance() : nullptr;
    if (!m_smoothing || !tools || !tools->Pencil() || !tools->Brush())
        return;
    const bool pencil = tools->ThePencilIsActive(false);
    m_smoothing->SetNumber(static_cast<double>(pencil ? tools->Pencil()->GetSmoothness()
                                                      : tools->Brush()->GetSmoothness()));
    const bool smoothMode = pencil && tools->Pencil()->GetMode() == 1;
    EnableCtrl(m_smoothing.get(), smoothMode || tools->TheBrushIsActive(false));
}

// A number that TruncatedValue rejects changes neither the tool nor the preference.
void ToolPISmoothingController::SmoothnessValueControlChanged()
{
    CKestoToolManager* tools = CToolManager::Get() ? CKestoToolManager::GetInstance() : nullptr;
    int value = 0;
    if (!tools || !tools->Pencil() || !tools->Brush() || !TruncatedValue(m_smoothing.get(), value))
        return;
    if (tools->ThePencilIsActive(false)) {
        tools->Pencil()->SetSmoothness(value);
        // Saves the value read back from the tool rather than the typed one, so the preference
        // matches what the setter kept.
        kestoprocore::KSPreferences::WriteProfileInt(u"Stroke", u"Pencil Smoothness",
                                                     static_cast<int>(tools->Pencil()->GetSmoothness()));
    } else {
        tools->Brush()->SetSmoothness(value);
        kestoprocore::KSPreferences::WriteProfileInt(u"Stroke", u"Brush Smoothness",
                                                     static_cast<int>(tools->Brush()->GetSmoothness()));
    }
}

void ToolPISmoothingSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    smoothing = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>("UI_SMOOTHING");
}

// ----------------------------------------------------------------- script tool options

ToolPIPluginController::ToolPIPluginController(ToolPIPluginSection* section)
    : ToolPIKeptModelController(section, 0), m_options(section->options)
{
}

void ToolPIPluginController::ConnectControls()
{
    if (m_options)
        m_options->NotifyWhenChanged(
            [this](nubraui::controls::UI_ControlChangedMessage*) { OptionsButtonControlChanged(); });
}

// Tells the script tool about new settings only after the dialog returns true; a false result ends
// here. The tool is fetched again and cast after the dialog, so a tool of another type is skipped.
void ToolPIPluginController::OptionsButtonControlChanged()
{
    CToolManager* manager = CToolManager::Get();
    if (!manager || !manager->IsPluginTool(manager->GetActiveTool()))
        return;
    CToolSettings* settings = manager->GetToolSettings(manager->GetActiveTool());
    if (!settings)
        return;
    if (!PostToolSettingsDialog(settings))
        return;
    if (auto* tool = dynamic_cast<CPluginTool*>(manager->GetActiveTool()))
        tool->NotifySettingsChanged();
}

void ToolPIPluginSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    options = builder.GetTypedControlForID<UI_TextButton_Kesto>("UI_PLUGIN_OPTIONS");
}

// A script tool gets this section only if it has settings to edit. The type test comes first, so
// built-in tools never reach the settings lookup.
bool ToolPIPluginSection::SectionSupportsSelectionType(int type)
{
    CToolManager* manager = CToolManager::Get();
    return type < 0 && manager && manager->GetToolSettings(manager->GetSelectedTool()) != nullptr;
}

// ----------------------------------------------------------------- magic wand

ToolPIMagicWandController::ToolPIMagicWandController(ToolPIMagicWandSection* section)
    : ToolPIKeptModelController(section, 0), m_threshold(section->threshold), m_smoothing(section->smoothing)
{
}

void ToolPIMagicWandController::ConnectControls()
{
    if (m_threshold)
        m_threshold->NotifyWhenChanged(
            [this](nubraui::controls::UI_ControlChangedMessage*) { ThresholdControlChanged(); });
    if (m_smoothing)
        m_smoothing->NotifyWhenChanged(
            [this](nubraui::controls::UI_ControlChangedMessage*) { SmoothingControlChanged(); });
}

// The wand's values live in preferences, not in a tool object, so both controls are always
// enabled. The defaults 10 and 2 apply when nothing has been stored.
void ToolPIMagicWandController::UpdateInspector()
{
    if (m_threshold) {
        EnableCtrl(m_threshold.get(), true);
        m_threshold->SetNumber(kestoprocore::KSPreferences::GetProfileInt(u"Wand", u"Threshold", 10));
    }
    if (m_smoothing) {
        EnableCtrl(m_smoothing.get(), true);
        SetPopupIndex(*m_smoothing, kestoprocore::KSPreferences::GetProfileInt(u"Wand", u"Smoothing", 2));
    }
}

void ToolPIMagicWandController::ThresholdControlChanged()
{
    int value = 0;
    if (TruncatedValue(m_threshold.get(), value))
        kestoprocore::KSPreferences::WriteProfileInt(u"Wand", u"Threshold", value);
}

// Stores the popup's index, not its text, so reordering the popup's entries would change the
// meaning of values already saved.
void ToolPIMagicWandController::SmoothingControlChanged()
{
    if (m_smoothing)
        kestoprocore::KSPreferences::WriteProfileInt(u"Wand", u"Smoothing", GetPopupIndex(*m_smoothing));
}

// The ID UI_SMOOTHING names a popup here but a number field in the smoothing section, so the
// requested type has to differ.
void ToolPIMagicWandSection::InitControls(nubraui::ui::UI_NodeBuilder& builder, nubraui::ui::UI_ControlIdMap&)
{
    threshold = builder.GetTypedControlForID<UI_HotTextNumber_Kesto>("UI_THRESHOLD");
    smoothing = builder.GetTypedControlForID<UI_Popup_Kesto>("UI_SMOOTHING");
}

// ----------------------------------------------------------------- catalogue

namespace {

// Creates a section in the slot given by its own kSectionType, unless that slot is already marked.
// The first to file wins, and a repeated call creates nothing. The type must be below
// kSectionSlots because the index is not checked.
template <class Section>
void FileSection(std::array<PISectionP, PropertyInspector::kSectionSlots>& sections,
                 std::array<bool, PropertyInspector::kSectionSlots>& filed)
{
    const size_t type = Section::kSectionType;
    if (!filed[type]) {
        sections[type] = PISection::Make<Section>();
        filed[type] = true;
    }
}

// Same first-come rule as FileSection, indexed by kModelID; the array takes sole ownership of the
// model.
template <class Model>
void FileModel(std::array<std::unique_ptr<PIModel>, PropertyInspector::kModelSlots>& models,
               std::array<bool, PropertyInspector::kModelSlots>& filed)
{
    const size_t id = Model::kModelID;
    if (!filed[id]) {
        models[id] = std::make_unique<Model>();
        filed[id] = true;
    }
}

} // namespace

// Sections and flags must be passed as a matching pair, since a set flag is taken to mean that the
// slot is filled. A section type not listed here is not created by this function.
void FileToolSections(std::array<PISectionP, PropertyInspector::kSectionSlots>& sections,
                      std::array<bool, PropertyInspector::kSectionSlots>& filed)
{
    FileSection<ToolPIHeaderSection>(sections, filed);
    FileSection<ToolPISmoothingSection>(sections, filed);
    FileSection<ToolPIPluginSection>(sections, filed);
    FileSection<ToolPIMagicWandSection>(sections, filed);
    FileSection<ToolPIShapeSection>(sections, filed);
    FileSection<ToolPIRectSection>(sections, filed);
    FileSection<ToolPIOvalSection>(sections, filed);
    FileSection<ToolPITextHeaderSection>(sections, filed);
    FileSection<ToolPITextFontSection>(sections, filed);
    FileSection<ToolPITextFormatSection>(sections, filed);
}

// There are fewer models than sections: the rectangle and oval sections have no model of their own
// filed here, and a single text model is filed beside three text sections.
void FileToolModels(std::array<std::unique_ptr<PIModel>, PropertyInspector::kModelSlots>& models,
                    std::array<bool, PropertyInspector::kModelSlots>& filed)
{
    FileModel<ToolPIHeaderModel>(models, filed);
    FileModel<ToolPISmoothingModel>(models, filed);
    FileModel<ToolPIPluginModel>(models, filed);
    FileModel<ToolPIMagicWandModel>(models, filed);
    FileModel<ToolPIShapeModel>(models, filed);
    FileModel<ToolPITextModel>(models, filed);
}

} // namespace tarvel
