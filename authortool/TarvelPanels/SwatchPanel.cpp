/*
 * Shows the document's swatches in a grid and keeps the marked cell in step with the current fill
 * or stroke. The panel owns the controller, which shares the grid, holds a plain pointer to the
 * panel and listens to the colour manager and the application. Colour messages end in
 * SelectCurrent, which asks the panel's FindColorIndex for the cell; changes of the list or the
 * active view refill the grid. Menu commands pass from the panel to the controller. The grid must
 * exist before the controller, which takes its grid pointer on construction.
 */
#include "TarvelPanels/SwatchPanel.h"

#include "AppFramework/SketchDoc.h"
#include "ColorManagement/ColorDef.h"
#include "ColorManagement/ColorList.h"
#include "ColorManagement/manager/SwatchCommands.h"
#include "ColorManagement/manager/SwatchGridControl.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/PanelActiveView.h"
#include "Utility/Localizer.h"
#include "Application/Application.h"
#include "AppDocuments/Documents.h"
#include "AppResources/ResourceManager.h"
#include "ui/pellow/PanelFactory.h"

namespace kestoauth {

// ----- The controller

SwatchController::SwatchController(SwatchPanel* panel) : m_panel(panel), m_grid(panel->GetGrid()) {}

// Ends the registration made in ConnectControls, so that the application does not go on notifying
// a destroyed listener.
SwatchController::~SwatchController()
{
    if (kestopro::Application* app = kestopro::Application::Get())
        app->UnregisterForDocumentViewActivationChangedMessage(*this);
}

void SwatchController::ConnectControls()
{
    orrin::messaging::Listener<const FillChangedMessage&>::ListenTo(theColorManager.m_fillChangedBroadcaster);
    orrin::messaging::Listener<const StrokeColorChangedMessage&>::ListenTo(
        theColorManager.m_strokeColorChangedBroadcaster);
    orrin::messaging::Listener<const StrokeStyleChangedMessage&>::ListenTo(
        theColorManager.m_strokeStyleChangedBroadcaster);
    orrin::messaging::Listener<const ColorSetFocusChangedMessage&>::ListenTo(theColorManager.m_focusChangedBroadcaster);
    orrin::messaging::Listener<const ColorListChangedMessage&>::ListenTo(theColorManager.m_colorListChangedBroadcaster);
    if (kestopro::Application* app = kestopro::Application::Get())
        app->RegisterForDocumentViewActivationChangedMessage(*this);
}

void SwatchController::SelectCurrent(bool stroke)
{
    if (!m_panel || !m_grid)
        return;
    CColorDef colour;
    if (stroke)
        theColorManager.GetStrokeColor(&colour);
    else
        theColorManager.GetFillColor(&colour);
    // When no swatch matches, the -1 from FindColorIndex is passed on as the active swatch;
    // duplicate and delete act only on an index above 0.
    m_grid->SetActiveSwatch(m_panel->FindColorIndex(&colour, false), false);
}

void SwatchController::ListenToMessage(const FillChangedMessage&)
{
    SelectCurrent(false);
}

void SwatchController::ListenToMessage(const StrokeColorChangedMessage&)
{
    SelectCurrent(true);
}

void SwatchController::ListenToMessage(const StrokeStyleChangedMessage&)
{
    SelectCurrent(true);
}

void SwatchController::ListenToMessage(const ColorSetFocusChangedMessage& message)
{
    SelectCurrent(message.focus == 1);
}

void SwatchController::ListenToMessage(const ColorListChangedMessage&)
{
    if (!m_panel || !m_grid)
        return;
    m_grid->PopulateSwatches();
    // The cells are new: the mark goes to the current colour's swatch again.
    SelectCurrent(theColorManager.TargetIsStroke());
}

void SwatchController::ListenToMessage(const kestopro::DocumentViewActivationChangedMessage& message)
{
    if (kestopro::Application* app = kestopro::Application::Get()) {
        const pellowhost::PellowPanel* panel = app->GetActiveDocumentPanel();
        // With a test movie tab in front the message is dropped, so the panel keeps the swatches
        // and the enabled state it had.
        if (panel && panel->GetTabType() == pellowhost::kTestMovieTab)
            return;
    }
    DocumentViewActivationChanged(message.GetSketchView());
}

// A null view disables the panel and empties the grid; a view without a document fills the grid
// but hides it.
void SwatchController::DocumentViewActivationChanged(CSketchView* view)
{
    if (!m_panel)
        return;
    m_panel->SetDisabled(view == nullptr);
    if (!m_grid)
        return;
    if (!view) {
        m_grid->RemoveAllItems();
        m_grid->Redraw();
        return;
    }
    m_grid->PopulateSwatches();
    m_grid->RecalSwatchSize();
    m_grid->SetVisible(view->GetDocument() != nullptr);
}

void SwatchController::OnAddSwatch()
{
    if (!m_grid)
        return;
    const int index = m_grid->GetActiveSwatch();
    const auto* colour = index > 0 ? static_cast<const CColorDef*>(m_grid->GetCellData(index)) : nullptr;
    if (!colour)
        return;
    // Copied by value because a list change message makes this controller refill the grid, after
    // which the cell's pointer may no longer be good.
    const CColorDef copy = *colour;
    theColorManager.AddColorToList(*copy.GetShapeFill());
    // The duplicate equals its original, so the search runs from the end: with the original in
    // cell 3 and the copy in cell 9, a search from the start would mark 3 again.
    m_grid->SetActiveSwatch(m_panel->FindColorIndex(&copy, true), false);
}

void SwatchController::HandleMenuCommands(unsigned command)
{
    CSketchView* view = PanelActiveView();
    // These two commands need no view; the others wait for the second switch, which is reached
    // only with one.
    switch (command) {
    case SwatchPanel::kDuplicateSwatch:
        OnAddSwatch();
        return;
    case SwatchPanel::kDeleteSwatch:
        if (m_grid) {
            int index = m_grid->GetActiveSwatch();
            if (index > 0) {
                m_grid->DeleteSwatches(&index);
                m_grid->PopulateSwatches();
            }
        }
        return;
    default:
        break;
    }
    if (!view)
        return;
    // The list changes first and the grid is refilled after it; the other way round the grid would
    // be filled before the new colours were there. Clear Colors is the one caller that leaves the
    // cell size as it is.
    auto update = [&](int mode, bool resize) {
        UpdateColorSwatch(view, mode);
        if (m_grid) {
            m_grid->PopulateSwatches();
            if (resize)
                m_grid->RecalSwatchSize();
        }
    };
    switch (command) {
    case SwatchPanel::kAddColors:
        update(kSwatchAddColors, true);
        break;
    case SwatchPanel::kReplaceColors:
        update(kSwatchReplaceColors, true);
        break;
    case SwatchPanel::kLoadDefaultColors:
        update(kSwatchLoadDefault, true);
        break;
    case SwatchPanel::kClearColors:
        update(kSwatchClearColors, false);
        break;
    case SwatchPanel::kWeb216:
        update(kSwatchWeb216, true);
        break;
    case SwatchPanel::kSaveColors:
    case SwatchPanel::kSaveAsDefault:
        SaveColorSwatch(view, command == SwatchPanel::kSaveAsDefault);
        if (m_grid)
            m_grid->PopulateSwatches();
        break;
    case SwatchPanel::kSortByColor:
        if (CSketchDoc* doc = view->GetDocument()) {
            SortColorSwatch(doc, 0);
            if (m_grid)
                m_grid->PopulateSwatches();
        }
        break;
    default:
        break;
    }
}

// ----- The panel

SwatchPanel::SwatchPanel(pellowhost::ITabType tabType, std::u16string title)
    : PellowPanel(tabType, std::move(title), true)
{
}

SwatchPanel::~SwatchPanel()
{
    // The controller holds a plain pointer to this panel and unregisters itself when destroyed, so
    // it goes first, while the panel's members are still alive.
    m_controller.reset();
}

pellowhost::PanelRef SwatchPanel::Make(pellowhost::ITabType tabType, std::u16string title)
{
    return std::make_shared<SwatchPanel>(tabType, std::move(title));
}

void SwatchPanel::BuildControls()
{
    // An existing grid means the controls are built; going on would replace both the grid and the
    // controller.
    if (m_grid)
        return;
    m_grid = std::make_shared<SwatchGridControl>();
    m_grid->SetColumnInPortion(kColumns);
    m_grid->m_panelMode = true;
    m_grid->SetFrame(UI_GetLocalRectF());
    SetHostedControls({m_grid});
    m_grid->PopulateSwatches();
    m_grid->RecalSwatchSize();
    m_grid->SetVisible(true);
    m_controller = std::make_unique<SwatchController>(this);
    m_controller->ConnectControls();
    // Registration brings only later changes, so the present view is applied by hand. With no view
    // this empties the grid filled above and disables the panel.
    m_controller->DocumentViewActivationChanged(PanelActiveView());
}

void SwatchPanel::FinishCreate()
{
    PellowPanel::FinishCreate();
    // Without a container or a resource manager nothing is built and m_grid and m_controller stay
    // null, which is why the methods below test them.
    if (GetControlsContainer() && kestopro::GetAppResourceManager())
        BuildControls();
}

void SwatchPanel::UI_SizeChanged()
{
    PellowPanel::UI_SizeChanged();
    if (m_grid) {
        m_grid->SetFrame(UI_GetLocalRectF());
        m_grid->RecalSwatchSize();
    }
    HostedControlsMoved();
}

void SwatchPanel::PopulateFlyoutMenu(pellowhost::FlyoutMenu& menu)
{
    // The items are enabled or disabled together, by the state at the moment the menu is filled.
    const bool enabled = m_controller && PanelActiveView();
    auto item = [&](const char* key, unsigned command) { menu.Add(LoadLocalizedText(key), command, enabled); };
    item("$$$/IDR_SWATCH_OPTIONS/ID_SWATCH_OPTIONS_ADD_SWATCH=Duplicate Swatch", kDuplicateSwatch);
    item("$$$/IDR_SWATCH_OPTIONS/ID_SWATCH_OPTIONS_DELETE_SWATCH=Delete Swatch", kDeleteSwatch);
    menu.AddSeparator();
    item("$$$/IDR_SWATCH_OPTIONS/ID_SWATCH_OPTIONS_ADD_COLORS=Add Colors...", kAddColors);
    item("$$$/IDR_SWATCH_OPTIONS/ID_SWATCH_OPTIONS_REPLACE_COLOR=Replace Colors...", kReplaceColors);
    item("$$$/IDR_SWATCH_OPTIONS/ID_SWATCH_OPTIONS_LOAD_DEFAULT_COLOR=Load Default Colors", kLoadDefaultColors);
    menu.AddSeparator();
    item("$$$/IDR_SWATCH_OPTIONS/ID_SWATCH_OPTIONS_SAVE_COLOR=Save Colors...", kSaveColors);
    item("$$$/IDR_SWATCH_OPTIONS/ID_SWATCH_OPTIONS_SAVE_DEFAULT_COLOR=Save as Default", kSaveAsDefault);
    menu.AddSeparator();
    item("$$$/IDR_SWATCH_OPTIONS/ID_SWATCH_OPTIONS_CLEAR_COLOR=Clear Colors", kClearColors);
    menu.AddSeparator();
    item("$$$/IDR_SWATCH_OPTIONS/ID_SWATCH_OPTIONS_RESTORE_DEFAULT_COLOR=Web 216", kWeb216);
    menu.AddSeparator();
    item("$$$/IDR_SWATCH_OPTIONS/ID_SWATCH_OPTIONS_SORT_COLOR=Sort by Color", kSortByColor);
    menu.AddSeparator();
}

bool SwatchPanel::DoFlyoutMenuCommand(unsigned command)
{
    if (m_controller)
        m_controller->HandleMenuCommands(command);
    return false;
}

int SwatchPanel::FindColorIndex(const CColorDef* color, bool fromEnd) const
{
    if (!color || !m_grid)
        return -1;
    // Fills are compared as copies with the matrix set to identity, so two gradients that differ
    // only in their matrix match and the cells themselves stay unchanged.
    SHAPE_FILL wanted = *color->GetShapeFill();
    MatrixIdentity(&wanted.matrix);
    const int count = m_grid->GetNumItems();
    for (int step = 0; step < count; ++step) {
        // With 5 cells this visits 1 to 5, or 5 down to 1 when searching from the end.
        const int index = fromEnd ? count - step : step + 1;
        const auto* cell = static_cast<const CColorDef*>(m_grid->GetCellData(index));
        if (!cell)
            continue;
        SHAPE_FILL fill = *cell->GetShapeFill();
        MatrixIdentity(&fill.matrix);
        if (ShapeFillEqual(&fill, &wanted))
            return index;
    }
    return -1;
}

void RegisterSwatchPanel()
{
    // Ties panel id 276 to Make, so the factory can create the panel from its id alone.
    pellowhost::PanelFactory::RegisterPanelClass(SwatchPanel::kPanelID, &SwatchPanel::Make);
}

}  // namespace kestoauth
