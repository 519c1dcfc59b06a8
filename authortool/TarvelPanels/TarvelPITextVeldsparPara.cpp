// The paragraph and advanced paragraph sections of rich text.
#include "TarvelPanels/TarvelPITextVeldsparPara.h"

#include "TarvelPanels/TarvelPITextVeldsparControls.h"

namespace tarvel {

namespace {

// Orientation and paragraph direction at once.
std::string OrientationAndDirection() { return ORIENTATION_PROP + ASPROP_PROP_DELIM + PAR_DIRECTION_PROP; }

// One button's row of pictures. When byDirection is true, the keys of icons join orientation and
// paragraph direction, as in "tb|ltr"; when false they hold the orientation alone, as in "tb".
// ConnectControls chooses the watched property from this flag, so flag and key form must change
// together, or no key would fit the value.
struct ParagraphPictures {
    const char* buttonId;
    bool byDirection;
    std::vector<std::pair<const char*, const char*>> icons;
};

// Built once, on the first call, and shared after that. The rows hold only pointers to string
// literals, so they stay valid for the whole run.
const std::vector<ParagraphPictures>& ParagraphSwappers()
{
    // Rows marked true mirror their pictures, because their buttons stand for the start or end of
    // a line and not for a fixed side. UI_ALIGN_LEFT applies "start|*": in "tb|ltr" text it shows
    // the left picture, in "tb|rtl" the right one, and in "rl|ltr" the top one. Centred and fully
    // justified text looks the same in both directions, so those rows need only the orientation.
    static const std::vector<ParagraphPictures> table = {
        {"UI_ALIGN_LEFT", true,
         {{"tb|ltr", "SP_TextAlignLeft_Sm_N"}, {"tb|rtl", "SP_TextAlignRight_Sm_N"},
          {"rl|ltr", "SP_VertTextAlignTop_Sm_N"}, {"rl|rtl", "SP_VertTextAlignBottom_Sm_N"}}},
        {"UI_ALIGN_CENTER", false, {{"tb", "SP_TextAlignCenter_Sm_N"}, {"rl", "SP_VertTextAlignCenter_Sm_N"}}},
        {"UI_ALIGN_RIGHT", true,
         {{"tb|ltr", "SP_TextAlignRight_Sm_N"}, {"tb|rtl", "SP_TextAlignLeft_Sm_N"},
          {"rl|ltr", "SP_VertTextAlignBottom_Sm_N"}, {"rl|rtl", "SP_VertTextAlignTop_Sm_N"}}},
        {"UI_ALIGN_LAST_LEFT", true,
         {{"tb|ltr", "SP_TextJustifyLastLeft_Sm_N"}, {"tb|rtl", "SP_TextJustifyLastRight_Sm_N"},
          {"rl|ltr", "SP_VertTextJustifyLastTop_Sm_N"}, {"rl|rtl", "SP_VertTextJustifyLastBottom_Sm_N"}}},
        {"UI_ALIGN_LAST_CENTER", false,
         {{"tb", "SP_TextJustifyLastCenter_Sm_N"}, {"rl", "SP_VertTextJustifyLastCenter_Sm_N"}}},
        {"UI_ALIGN_LAST_RIGHT", true,
         {{"tb|ltr", "SP_TextJustifyLastRight_Sm_N"}, {"tb|rtl", "SP_TextJustifyLastLeft_Sm_N"},
          {"rl|ltr", "SP_VertTextJustifyLastBottom_Sm_N"}, {"rl|rtl", "SP_VertTextJustifyLastTop_Sm_N"}}},
        {"UI_ALIGN_JUSTIFY", false, {{"tb", "SP_TextJustifyAll_Sm_N"}, {"rl", "SP_VertTextJustifyAll_Sm_N"}}},
        {"UI_LEFT_MARGIN_ICON", false, {{"tb", "SP_MarginLeft_Md_N"}, {"rl", "SP_MarginTop_Md_N"}}},
        {"UI_RIGHT_MARGIN_ICON", false, {{"tb", "SP_MarginRight_Md_N"}, {"rl", "SP_MarginBottom_Md_N"}}},
        {"UI_INDENT_ICON", false, {{"tb", "SP_Indent_Md_N"}, {"rl", "SP_VertTextIndent_Md_N"}}},
        {"UI_SPACE_BEFORE_ICON", false, {{"tb", "SP_SpaceBefore_Md_N"}, {"rl", "SP_VertTextSpaceBefore_Md_N"}}},
        {"UI_SPACE_AFTER_ICON", false, {{"tb", "SP_SpaceAfter_Md_N"}, {"rl", "SP_VertTextSpaceAfter_Md_N"}}},
    };
    return table;
}

} // namespace

void PIVeldsparParagraphSection::CreateController()
{
    m_controller = std::make_unique<PIVeldsparParagraphController>(this, m_controls);
    SetLabel(LoadLocalizedText("$$$/PI/Text/Paragraph/title=Paragraph"));
}

void PIVeldsparParagraphController::ConnectControls()
{
    // Each button's value is the alignment, then "|", then the last line's alignment, matching the
    // two properties that PAR_ALIGN_AND_LAST_PROP covers. The four "justify" buttons differ only
    // in the second half, so "justify|end" lights UI_ALIGN_LAST_RIGHT and not UI_ALIGN_JUSTIFY.
    auto align = std::make_unique<MultiToggleButtonController>(PAR_ALIGN_AND_LAST_PROP, this);
    for (const auto& [id, value] : std::vector<std::pair<const char*, const char*>>{
             {"UI_ALIGN_LEFT", "start|*"},
             {"UI_ALIGN_CENTER", "center|*"},
             {"UI_ALIGN_RIGHT", "end|*"},
             {"UI_ALIGN_LAST_LEFT", "justify|start"},
             {"UI_ALIGN_LAST_CENTER", "justify|center"},
             {"UI_ALIGN_LAST_RIGHT", "justify|end"},
             {"UI_ALIGN_JUSTIFY", "justify|justify"},
         })
        align->AddValueButton(ValueButtonSpec{id, value});
    AddPropertyController(std::move(align));
    // The indent is the only one of these five numbers that may go below zero, for a first line
    // that hangs out to the left; the margins and spacings start at 0.
    AddNumber(*this, PAR_INDENT_PROP, "PARAGRAPH_INDENT", -999, 999, true, 1);
    AddNumber(*this, LEFT_MARGIN_PROP, "LEFT_MARGIN", 0, 999, true, 1);
    AddNumber(*this, RIGHT_MARGIN_PROP, "RIGHT_MARGIN", 0, 999, true, 1);
    AddNumber(*this, SPACE_BEFORE_PROP, "SPACE_BEFORE", 0, 999, true, 1);
    AddNumber(*this, SPACE_AFTER_PROP, "SPACE_AFTER", 0, 999, true, 1);
    // In each popup pair the first string is the label's key with its default text, and the second
    // is the property value. Labels may be reworded freely, while the values have to stay as they
    // are.
    AddPopup(*this, PAR_DIRECTION_PROP, "PARAGRAPH_DIRECTION",
             {{"$$$/PI/Text/Paragraph/Direction/ltr=Left to Right", "ltr"},
              {"$$$/PI/Text/Paragraph/Direction/rtl=Right to Left", "rtl"}});
    AddPopup(*this, TEXT_JUSTIFY_PROP, "TEXT_JUSTIFY",
             {{"$$$/PI/Text/Paragraph/TextJustify/distribute=Letter spacing", "distribute"},
              {"$$$/PI/Text/Paragraph/TextJustify/interword=Word spacing", "interWord"}});
    // These buttons carry a picture but no property value, unlike the alignment buttons above,
    // which are tied to theirs through AddValueButton. Their pictures still follow the orientation
    // through the swappers below.
    for (const char* id :
         {"UI_LEFT_MARGIN_ICON", "UI_RIGHT_MARGIN_ICON", "UI_INDENT_ICON", "UI_SPACE_BEFORE_ICON", "UI_SPACE_AFTER_ICON"})
        InitPictureButton(id);
    ShowHideNodeByPrefs("RTLlabels", false, true, false, true);
    ShowHideNodeByPrefs("RTLcontrols", false, true, false, true);
    for (const ParagraphPictures& row : ParagraphSwappers()) {
        // A row that depends on direction watches both properties, so a change of either one picks
        // a new picture; the others watch the orientation alone.
        auto swapper = std::make_unique<ASPropIconSwapper>(row.byDirection ? OrientationAndDirection()
                                                                            : ORIENTATION_PROP,
                                                           this, row.buttonId);
        for (const auto& [value, icon] : row.icons)
            swapper->AddValueIconMapping(value, icon);
        // The controller is handed a plain pointer while m_swappers owns the object. The
        // registration has to come before the move, which leaves the local pointer empty.
        AddIconSwapper(swapper.get());
        m_swappers.push_back(std::move(swapper));
    }
}

void PIVeldsparAdvParagraphSection::CreateController()
{
    m_controller = std::make_unique<PIVeldsparAdvParagraphController>(this, m_controls);
    SetLabel(LoadLocalizedText("$$$/PI/Text/AdvParagraph/title=ADVANCED PARAGRAPH"));
}

void PIVeldsparAdvParagraphController::ConnectControls()
{
    // The second string of each pair is the value stored in the property, so "East Asian" on
    // screen is "eastAsian" in the text's attributes.
    AddPopup(*this, JUST_RULE_PROP, "UI_JUST_RULE",
             {{"$$$/PI/Text/Paragraph/JustRule/auto=Auto", "auto"},
              {"$$$/PI/Text/Paragraph/JustRule/space=Space", "space"},
              {"$$$/PI/Text/Paragraph/JustRule/eastAsian=East Asian", "eastAsian"}});
    AddPopup(*this, JUST_STYLE_PROP, "UI_JUST_STYLE",
             {{"$$$/PI/Text/Paragraph/JustStyle/auto=Auto", "auto"},
              {"$$$/PI/Text/Paragraph/JustStyle/least=Prioritize Least Adjustment", "prioritizeLeastAdjustment"},
              {"$$$/PI/Text/Paragraph/JustStyle/pushIn=Push In Kinsoku", "pushInKinsoku"},
              {"$$$/PI/Text/Paragraph/JustStyle/pushOut=Push Out Only", "pushOutOnly"}});
    AddPopup(*this, LEADING_MODEL_PROP, "UI_LEADING_MODEL",
             {{"$$$/PI/Text/Paragraph/LeadingModel/auto=Auto", "auto"},
              {"$$$/PI/Text/Paragraph/LeadingModel/romanUp=Roman Up", "romanUp"},
              {"$$$/PI/Text/Paragraph/LeadingModel/idTopUp=Ideographic Top Up", "ideographicTopUp"},
              {"$$$/PI/Text/Paragraph/LeadingModel/idCentUp=Ideographic Center Up", "ideographicCenterUp"},
              {"$$$/PI/Text/Paragraph/LeadingModel/idTopDown=Ideographic Top Down", "ideographicTopDown"},
              {"$$$/PI/Text/Paragraph/LeadingModel/idCentDown=Ideographic Center Down", "ideographicCenterDown"},
              {"$$$/PI/Text/Paragraph/LeadingModel/ascDecUp=Ascent Descent Up", "ascentDescentUp"}});
}

} // namespace tarvel
