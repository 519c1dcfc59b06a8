// The container and flow section of rich text.
#include "TarvelPanels/TarvelPITextVeldsparContainer.h"

#include "TarvelPanels/TarvelPITextVeldsparControls.h"

namespace tarvel {

// Binds the container and flow controls of the rich text panel to their properties and keeps some
// icons in step with the text orientation. The section creates the controller and its label;
// ConnectControls then registers the property controllers, sets the visibility rules and builds
// the icon swappers. The swappers are owned by the controller, while the base class is handed only
// plain pointers to them.
void PIVeldsparContainerSection::CreateController()
{
    m_controller = std::make_unique<PIVeldsparContainerController>(this, m_controls);
    SetLabel(LoadLocalizedText("$$$/PI/Text/ContainerFlow/title=CONTAINER AND FLOW"));
}

void PIVeldsparContainerController::ConnectControls()
{
    using namespace veldspar;
    // Drags at a scale of 0.1, against 1 for the number fields below, which suits a range of only
    // 1 to 10.
    AddPropertyController(
        std::make_unique<HotNumericPropController>(NUM_COLUMNS_PROP, this, "UI_ColumnCount", 1, 10, false, 1, 0.1f, false));
    AddNumber(*this, COLUMN_GAP_PROP, "UI_GutterWidth", 0, 200, true, 1);
    // Four buttons share one property, each standing for one value.
    auto align = std::make_unique<MultiToggleButtonController>(CONT_ALIGN_PROP, this);
    for (const auto& [id, value] : std::vector<std::pair<const char*, const char*>>{
             {"ALIGN_TOP", "top"}, {"ALIGN_MIDDLE", "middle"}, {"ALIGN_BOTTOM", "bottom"}, {"VERTICAL_JUSTIFY", "justify"}})
        align->AddValueButton(ValueButtonSpec{id, value});
    // No button stands for "inherit", so it is mapped to "top" and that button represents it.
    align->substitutions["inherit"] = "top";
    AddPropertyController(std::move(align));
    AddToggle(*this, PADDING_LOCK_PROP, "UI_LOCK_PADDING", "false", "true");
    AddNumber(*this, PADDING_LEFT_PROP, "PAD_LEFT", 0, 200, true, 1);
    AddNumber(*this, PADDING_RIGHT_PROP, "PAD_RIGHT", 0, 200, true, 1);
    AddNumber(*this, PADDING_TOP_PROP, "PAD_TOP", 0, 200, true, 1);
    AddNumber(*this, PADDING_BOTTOM_PROP, "PAD_BOTTOM", 0, 200, true, 1);
    // The border width is not shown in ruler units, unlike the gutter and the paddings.
    AddNumber(*this, BORDER_WIDTH_PROP, "CONTAINER_BORDER_WIDTH", 0, 200, false, 1);
    AddPropertyController(
        std::make_unique<ColorPropController>(COMBINED_BORDER_COLOR_PROP, this, "CONTAINER_BORDER_COLOR", "none"));
    AddPropertyController(
        std::make_unique<ColorPropController>(COMBINED_BACK_COLOR_PROP, this, "CONTAINER_BACKGROUND_COLOR", "none"));
    AddPropertyController(std::make_unique<BehaviorPropController>(this));
    AddPopup(*this, FLOW_DIRECTION_PROP, "VELDSPAR_CONTAINER_DIRECTION",
             {{"$$$/PI/Text/Paragraph/Direction/ltr=Left to Right", "ltr"},
              {"$$$/PI/Text/Paragraph/Direction/rtl=Right to Left", "rtl"}});
    AddNumber(*this, MAX_CHARS_PROP, "UI_VELDSPAR_MAX_CHARS", 0, 65535, false, 1);
    AddPropertyController(std::make_unique<LocaleMenuPropController>(FLOW_LOCALE_PROP, this, "FLOW_LOCALE"));
    // The first line's offset is either a number from 0 to 1000 or one of three keywords, all
    // offered in the same type menu.
    auto offset = std::make_unique<HotNumWithUnitsPropController>(FIRST_BASELINE_PROP, this, "FIRST_LINE_OFFSET",
                                                                  "FIRST_LINE_TYPES");
    offset->AddUnit({VeldsparLocalized("$$$/PI/Text/Character/firstOffset/pt=pt"), "", 0, 1000, 1});
    offset->AddEnumValue(VeldsparLocalized("$$$/PI/Text/Container/firstOffset/auto=Auto"), "auto");
    offset->AddEnumValue(VeldsparLocalized("$$$/PI/Text/Container/firstOffset/ascent=Ascent"), "ascent");
    offset->AddEnumValue(VeldsparLocalized("$$$/PI/Text/Container/firstOffset/lineheight=Line Height"), "lineHeight");
    AddPropertyController(std::move(offset));

    // The stroke and fill icons get only this setup; the column and gutter icons also take part in
    // the swapping below.
    for (const char* id : {"UI_COLUMNCOUNT_ICON", "UI_COLUMNGUTTER_ICON", "UI_STROKE_ICON", "UI_FILL_ICON"})
        InitPictureButton(id);
    ShowHideNodeByPrefs("RTLlabels", false, true, false, true);
    ShowHideNodeByPrefs("RTLcontrols", false, true, false, true);
    ShowHideNodeByPrefs("intlLabels", true, true, false, true);
    ShowHideNodeByPrefs("intlControls", true, true, false, true);
    struct Pictures {
        const char* buttonId;
        const char* horizontal;
        const char* vertical;
    };
    // Pairs each button's picture for horizontal text with the one for vertical text. In "rl" text
    // the lines start at the right, so ALIGN_TOP shows the right-align picture and ALIGN_BOTTOM
    // the left-align one, while the values they write stay "top" and "bottom".
    for (const Pictures& row : {
             Pictures{"UI_COLUMNCOUNT_ICON", "SP_ColumnCount_Sm_N", "SP_VertColumnCount_Sm_N"},
             Pictures{"UI_COLUMNGUTTER_ICON", "SP_GutterSize_Sm_N", "SP_VertGutterSize_Sm_N"},
             Pictures{"ALIGN_TOP", "SP_TextAlignTop_Sm_N", "SP_VertRightAlign_Sm_N"},
             Pictures{"ALIGN_MIDDLE", "SP_TextAlignMiddle_Sm_N", "SP_VertMiddleAlign_Sm_N"},
             Pictures{"ALIGN_BOTTOM", "SP_TextAlignBottom_Sm_N", "SP_VertLeftAlign_Sm_N"},
             Pictures{"VERTICAL_JUSTIFY", "SP_TextJustifyLines_Sm_N", "SP_VertJustifyLines_Sm_N"},
         }) {
        auto swapper = std::make_unique<ASPropIconSwapper>(ORIENTATION_PROP, this, row.buttonId);
        swapper->AddValueIconMapping("tb", row.horizontal);
        swapper->AddValueIconMapping("rl", row.vertical);
        // Register the plain pointer before the move, because the local is empty afterwards. The
        // swapper itself does not move in memory when its owner enters the vector or the vector
        // grows, so the registered address stays valid.
        AddIconSwapper(swapper.get());
        // Keeps the swapper alive beyond this loop. Entries are only added here, so a second call
        // would append another six.
        m_swappers.push_back(std::move(swapper));
    }
}

} // namespace tarvel
