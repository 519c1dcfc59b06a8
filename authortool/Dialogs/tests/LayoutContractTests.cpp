// Every layout the application ships parses, and its nodes, their kinds,
// its cells and its actions are the ones the dialogs rely on.
#include "nubraardwynilsk/Ilsk.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

using namespace nubraui::controls;

namespace {

// Holds a table of what the layout files must contain and a test that parses the files and
// compares them with it. A row is one Contract; small builder functions make the rows that several
// layouts share or that need a loop or a condition, and Contracts() gathers them in one static
// list. The test first compares the file names in the layout folder with the names in the table.
// It then parses each row's layout with a new engine and checks nodes, button actions and marked
// buttons, in that order. Rows hold bare character pointers, so their text has to outlive the
// table.
struct Contract {
    // File name without its extension, and also the name the parsed root must report. The pointer
    // is stored as it is, not copied, so it must refer to text that lives as long as the table,
    // such as a string literal.
    const char* layout;
    // Only the listed nodes are looked up, so a further node in the layout goes unnoticed, while a
    // listed one that is gone or changes kind fails the test. The kind must be one of the four
    // strings KindOf returns: "button", "edit_text", "static_text" or "view". A misspelt kind can
    // match nothing.
    std::vector<std::pair<const char*, const char*>> nodes;  // name, kind
    // Each button here is clicked and must fire exactly this one action. The button has to stand
    // in nodes too, because the click uses the looked-up button without a check of its own and
    // relies on the node loop having found it. A button whose action is not part of the contract
    // is left out, as UI_OK is in VideoImportWizard.
    std::vector<std::pair<const char*, const char*>> actions;  // button, action
    // This and the next two flags are filled by position in the table, so "true, false, false"
    // means marked buttons, not a page, no default button. A new field belongs after them, or the
    // existing rows would silently change their meaning. Rows that give no flags get true, false,
    // true: a window with both a default and a cancel button.
    bool markedButtons = true;  // a default and a cancel button (the progress windows have neither)
    // When true, the test asks for no parent dialog and skips both searches for marked buttons,
    // since these start from that dialog. The other two flags then have no effect on the result,
    // although the page rows set them to false.
    bool page = false;          // a page of a multi-page dialog: no window of its own
    // Counts only together with markedButtons: the test expects a default button when both are
    // true. The progressBar row gives false for markedButtons and leaves this at true, and the
    // expected result is still no default button. FlvLoadDim has true and false: a cancel button
    // must be found, a default button must not.
    bool defaultButton = true;  // with the marked buttons, one for Return
};

// A page of Publish Settings: the output file name and its Browse button.
Contract PublishPage(const char* layout)
{
    // The three flags at the end are no marked buttons, a page, no default button. The action list
    // is empty because a page has no OK or Cancel of its own here; the Browse button is checked
    // for its kind but is not clicked.
    return {layout, {{"UI_FILE_NAME", "edit_text"}, {"UI_BROWSE_FILE", "button"}}, {}, false, true, false};
}

// The name of a publish profile, one layout per mode.
Contract ProfileName(const char* layout)
{
    // The flags are left out, so their defaults hold: the layout must have a parent dialog, a
    // default button and a cancel button. The three profile layouts share these names, so a name
    // changed here has to change in all three files.
    return {layout,
            {{"UI_INPUT_TEXT", "edit_text"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
            {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}};
}

// A class dialog: the name field and its message, the editor choice.
Contract CreateClassLayout(const char* layout, bool name, bool editor)
{
    // Starts with what the six class and interface layouts have in common, the two buttons and
    // their actions, and appends the rest below. With name and editor both true the row ends up
    // with 2 + 2 + 3 = 7 nodes (CreateClass), with name alone 4 (CreateClassSimple), with editor
    // alone 5 (EditClass).
    Contract contract{layout, {{"UI_OK", "button"}, {"UI_CANCEL", "button"}},
                      {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}};
    // The field and its message go in together: a layout that lets the user type a name must also
    // have the text that can report on it. The Edit layouts pass false, and nothing then checks
    // whether they have these nodes.
    if (name) {
        contract.nodes.push_back({"UI_CLASSNAME_EDIT", "edit_text"});
        contract.nodes.push_back({"UI_CLASSNAME_ERROR", "static_text"});
    }
    // The "Simple" layouts pass false here. The three nodes are expected as plain views, so they
    // fail the test if they ever parse as one of the text button, text edit or static text
    // classes.
    if (editor) {
        contract.nodes.push_back({"UI_KESTOPRO_RADIO", "view"});
        contract.nodes.push_back({"UI_KESTOBUILDER_RADIO", "view"});
        contract.nodes.push_back({"UI_DONTSHOWAGAIN_CHECK", "view"});
    }
    // The flags were not touched, so each of these layouts must be a window with a default and a
    // cancel button.
    return contract;
}

// One row in a function of its own, built with the default flags. The test therefore demands that
// a default button is found, and what Return does inside a field plays no part in it. This differs
// from LineStyleLayout, which turns the default button off in the layout contract itself.
Contract UserPropertiesLayout()
{
    // OK is the default button (Return in a text field only commits it:
    // the dialog keeps Return to its fields).
    Contract contract{"UserProperties",
                      {{"IDD_USER_PROPERTIES", "view"}, {"UI_UPP_ITEM_TREE", "view"}, {"IDC_PARAMETERS_LABEL", "static_text"},
                       {"IDC_COMPONENT_AS_CLASS", "edit_text"}, {"IDC_BUTTON_CLASS_CHECK", "button"},
                       {"IDC_CUSTOM_ICON_SELECT", "view"}, {"IDC_SET_CUSTOM_UI", "button"}, {"IDC_CUSTOM_UI", "edit_text"},
                       {"IDC_SET_LIVE_PREVIEW", "button"}, {"IDC_LIVE_PREVIEW", "edit_text"}, {"IDC_LOCK", "view"},
                       {"IDC_PANEL_DISPLAY", "view"}, {"IDC_TOOLTIP_TEXT", "edit_text"}, {"IDC_EDIT_FRAME_NUM", "view"},
                       {"IDC_REQ_PLAYER_VERSION", "view"}, {"IDC_VERSION", "view"}, {"UI_OK", "button"},
                       {"UI_CANCEL", "button"}},
                      {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}};
    return contract;
}

// The live preview and custom interface movie: none, external, embedded.
Contract MovieLayout(const char* layout)
{
    // LivePreview and CustomUI share this row, so both files must offer the same eight nodes under
    // the same names. UI_EMBEDED is spelt as the layouts must spell it: names are looked up as
    // written, so correcting it here alone would make the lookup fail.
    return {layout,
            {{"UI_NOCUSTOMUI", "view"}, {"UI_EXTERNAL", "view"}, {"UI_EMBEDED", "view"}, {"UI_FILENAME", "edit_text"},
             {"UI_BROWSE", "button"}, {"UI_UPDATE", "button"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
            {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}};
}

// The stroke style dialog: every parameter control with its label; Return
// in a field does not close it (no default button).
Contract LineStyleLayout()
{
    // Eight fixed nodes come first; the loop below adds a control and a label for each of fifteen
    // parameters, which makes 8 + 30 = 38 nodes in the finished row.
    Contract contract{"LineStyle",
                      {{"IDD_LINESTYLE", "view"}, {"UI_LINESTYLE_LINETHICK", "view"}, {"UI_LINESTYLE_LINETYPE", "view"},
                       {"UI_LINESTYLE_ZOOM4X", "view"}, {"UI_LINESTYLE_BREAKATCORNERS", "view"},
                       {"UI_LINESTYLE_PREVIEW", "view"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
                      {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}};
    // With markedButtons still true, this makes the test expect no default button but still a
    // cancel button. If the layout later marks OK as the default, the test fails, which guards the
    // rule that Return in a field leaves the dialog open.
    contract.defaultButton = false;
    // To add a parameter, put its control name here and give the layout both that node and one
    // named the same with "_label" at the end. The list itself is temporary, but its elements
    // point to literals, so the pointers copied into the row stay valid after the loop.
    for (const char* name : {"UI_LINESTYLE_DASH", "UI_LINESTYLE_DASH_SPACE", "UI_LINESTYLE_DOTSPACING",
                             "UI_LINESTYLE_RAGPATTERN", "UI_LINESTYLE_RAGAMPLITUDE", "UI_LINESTYLE_RAGPERIOD",
                             "UI_LINESTYLE_STIPDOTSIZE", "UI_LINESTYLE_STIPVARIATION", "UI_LINESTYLE_STIPDENSITY",
                             "UI_LINESTYLE_HATCHTHICKNESS", "UI_LINESTYLE_HATCHSPACE", "UI_LINESTYLE_HATCHROTATE",
                             "UI_LINESTYLE_HATCHJIGGLE", "UI_LINESTYLE_HATCHCURVE", "UI_LINESTYLE_HATCHLENGTH"}) {
        // Static, so it is built on the first pass and then keeps the texts until the program
        // ends; a local string would be gone after its pass and leave the row with a dangling
        // pointer. A deque does not move its elements when one is added at the end. A vector could
        // move them as it grows, and pointers taken earlier could then be invalid.
        static std::deque<std::string> labels;  // the names stay where they are
        // The label name is derived from the control name: "UI_LINESTYLE_DASH" gives
        // "UI_LINESTYLE_DASH_label". The text is made at run time, so unlike the literals in the
        // table it needs an owner.
        labels.push_back(std::string(name) + "_label");
        contract.nodes.push_back({name, "view"});
        // Must follow the push above, because back() is the string just added. The stored pointer
        // holds as long as that string is neither changed nor removed, so the deque may only grow.
        contract.nodes.push_back({labels.back().c_str(), "static_text"});
    }
    // Contracts() calls this once, while its static list is being built, so the fifteen label
    // strings are made a single time however often the table is read.
    return contract;
}

// Turns the class of a parsed node into the word the table uses. The casts run in order and the
// first match wins, so if one of these classes derives from another, the derived one has to be
// tested first. Callers compare the result by its text, not by its address.
const char* KindOf(const UI_View& view)
{
    // The pointer form of dynamic_cast gives null for a node of another class instead of throwing,
    // so a miss simply goes on to the next test.
    if (dynamic_cast<const UI_TextButton*>(&view))
        return "button";
    if (dynamic_cast<const UI_TextEdit*>(&view))
        return "edit_text";
    if (dynamic_cast<const UI_StaticText*>(&view))
        return "static_text";
    // The answer for a node that is none of the three classes above, such as a check box, popup,
    // tree or number field in these layouts. It is still an exact expectation: if UI_DISTANCE in
    // SoftenEdges were to parse as a text edit, the result would be "edit_text" and the test would
    // fail. A new kind needs a test above this line and new words in the rows it affects.
    return "view";
}

// Returns a reference to one list, so the comparison of names and the loop over the layouts work
// on the same rows and nothing is copied. Being const, it cannot be altered by one check in a way
// that would affect the next.
const std::vector<Contract>& Contracts()
{
    // Built on the first call and kept until the program ends. A row reads: layout name, nodes
    // with kinds, buttons with actions, then up to three flags. A new layout file needs a row here
    // and a removed file has to lose its row, or the comparison of names fails. The order of rows
    // decides only the order of the checks. Where a layout has just one marked OK button, as in
    // HtmlTemplateInfo, the default flags still apply: both searches must find a button, and the
    // same one may answer both.
    static const std::vector<Contract> contracts = {
        {"GenericPrompt",
         {{"ID_PROMPT", "static_text"}, {"UI_INPUT_TEXT", "edit_text"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        // The number fields are the application's elements (views here).
        {"SoftenEdges",
         {{"UI_DISTANCE", "view"}, {"UI_DISTANCE_UNIT", "static_text"}, {"UI_STEPS", "view"}, {"UI_EXPAND", "view"},
          {"UI_INSET", "view"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"ExpandFill",
         {{"UI_DISTANCE", "view"}, {"UI_DISTANCE_UNIT", "static_text"}, {"UI_EXPAND", "view"}, {"UI_INSET", "view"},
          {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"ScalePercent",
         {{"UI_SCALE", "view"}, {"UI_ROTATE", "view"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"MultipleItemsEdit",
         {{"ID_MultipleEditAll_SymbolPropertiesGroup", "view"}, {"ID_MultipleEditAll_ApplySymboltype", "view"},
          {"ID_MultipleEditAll_SymboltypeOpt", "view"}, {"UI_Popup_Kesto_SliceOption", "view"},
          {"ID_MultipleEditAll_BitmapPropertiesGroup", "view"}, {"UI_Popup_Kesto_SmoothingOption", "view"},
          {"ID_MultipleEditAll_BmpCompFormat", "view"}, {"ID_MultipleEditAll_TestCompress", "button"},
          {"ID_PropertiesBitmap_CompQuality", "view"}, {"ID_MultipleEditAll_SoundPropertiesGroup", "view"},
          {"ID_MultipleEditAll_SndCompFormat", "view"}, {"ID_PropertiesSound_Info", "static_text"},
          {"ID_MultipleEditAll_LinkageGroup", "view"}, {"UI_CLASS", "view"},
          {"ID_MultipleEditAll_SharingGroup", "view"}, {"UI_TextEdit_Kesto_SymbolUrl", "view"},
          {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"MoveToFolder",
         {{"UI_TREE", "view"}, {"UI_FOLDER_NAME", "edit_text"}, {"UI_NEW_FOLDER", "view"},
          {"UI_EXISTING_FOLDER", "view"}, {"UI_LIBRARY_ROOT", "view"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        LineStyleLayout(),
        {"EditCommands",
         {{"UI_ITEM_TREE", "view"}, {"UI_RENAME", "button"}, {"UI_DELETE", "button"}, {"UI_OK", "button"},
          {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"HistorySaveAsCmd",
         {{"UI_CMDNAME", "edit_text"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        // The script tools' dialogs.
        {"GotoLine",
         {{"UI_INPUT_NUMBER", "view"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"OpenJSKS",
         {{"ID_PROMPT", "static_text"}, {"UI_RUN_AS_COMMAND_RADIO", "view"}, {"UI_OPEN_TO_EDIT_RADIO", "view"},
          {"UI_DONTSHOWAGAIN_CHECK", "view"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"TellTarget",
         {{"ID_Target_Path", "edit_text"}, {"ID_RelativeMode", "view"}, {"ID_AbsoluteMode", "view"},
          {"ID_DotNotation", "view"}, {"ID_SlashNotation", "view"}, {"UI_TARGET_TREE", "view"}, {"UI_OK", "button"},
          {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"VayloSdkManage",
         {{"UI_ITEM_TREE", "view"}, {"UI_ADD", "view"}, {"UI_REMOVE", "view"}, {"UI_OK", "button"},
          {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"PlyxSDKWarning",
         {{"UI_WARNING_ICON", "view"}, {"IDS_PLYX_SDK_WARNING_DIALOG_FORMAT", "static_text"},
          {"UI_PLYXSDK_EDIT", "edit_text"}, {"UI_PLYXSDK_BROWSE_BTN", "view"}, {"UI_EDIT_tmp", "edit_text"},
          {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"SwapLibraryItem",
         {{"UI_TREE", "view"}, {"UI_PREVIEW", "view"}, {"UI_DUPLICATE", "button"}, {"UI_BROWSE", "button"},
          {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"OptimizeCurves",
         {{"UI_STRENGTH", "view"}, {"UI_TOTAL", "view"}, {"UI_PREVIEW", "view"}, {"UI_OK", "button"},
          {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"SmoothCurves",
         {{"UI_INLINE_BELOW", "view"}, {"UI_INLINE_ABOVE", "view"}, {"UI_INLINE_STRENGTH", "view"},
          {"UI_CHECKBOX_BELOW", "view"}, {"UI_CHECKBOX_ABOVE", "view"}, {"UI_CHECKBOX_PREVIEW", "view"},
          {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"PublishSettings",
         {{"UI_ITEM_TREE", "view"}, {"UI_MULTI_SUBVIEW_CONTAINER", "view"}, {"UI_PICTURE_POPUP", "view"},
          {"UI_PROFILE_OPTIONS", "view"}, {"UI_PLAYER_OPTIONS", "view"}, {"UI_SCRIPT_OPTIONS_label", "static_text"},
          {"UI_SCRIPT_OPTIONS", "view"}, {"UI_PLAYER_SETTINGS", "button"}, {"UI_SCRIPT_SETTINGS", "button"},
          {"UI_HELP", "button"}, {"UI_PUBLISH", "button"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}},
         // Return in a file name field does not close it: no default button.
         true, false, false},
        PublishPage("PublishSWFSettings"),
        PublishPage("PublishSWCSettings"),
        {"PublishHTMLSettings_hc",
         {{"UI_FILE_NAME", "edit_text"}, {"UI_BROWSE_FILE", "button"}, {"UI_TEMPLATE", "view"}, {"UI_INFO", "button"},
          {"UI_DETECT_VERSION", "view"}, {"UI_VER_MAJOR", "static_text"}, {"UI_VER_MINOR", "view"},
          {"UI_VER_INCRE", "view"}, {"UI_PUB_DIMENSIONS", "view"}, {"UI_PUB_WIDTH", "view"}, {"UI_PUB_HEIGHT", "view"},
          {"UI_PAUSED", "view"}, {"UI_LOOP", "view"}, {"UI_DISPLAY_MENU", "view"}, {"UI_DEVICE_FONT", "view"},
          {"UI_TRIANGLE", "view"}, {"UI_QUALITY", "view"}, {"UI_WINDOW_MODE", "view"}, {"UI_SHOW_MSG", "view"},
          {"UI_SCALE", "view"}, {"UI_HTML_ALIGNMENT", "view"}, {"UI_KESTO_H_ALIGN", "view"},
          {"UI_KESTO_V_ALIGN", "view"}},
         {},
         false,
         true,
         false},
        PublishPage("PublishGIFSettings"),
        PublishPage("PublishJPGSettings"),
        PublishPage("PublishPNGSettings"),
        ProfileName("NewProfile"),
        ProfileName("DuplicateProfile"),
        ProfileName("ProfileProperty"),
        {"HtmlTemplateInfo",
         {{"ID_HtmlTemplateInfo_Name", "static_text"}, {"ID_HtmlTemplateInfo_File", "static_text"},
          {"ID_HtmlTemplateInfo_TemplateDescription", "edit_text"}, {"ID_HtmlTemplateInfo_Desc", "static_text"},
          {"UI_OK", "button"}},
         // Nothing to cancel: OK is also the Escape button.
         {{"UI_OK", "do_ok"}}},
        {"StraightenCurves",
         {{"UI_STRENGTH", "view"}, {"UI_PREVIEW", "view"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"DocumentSetup",
         {{"UI_POP_UNITS", "view"}, {"UI_EDIT_WIDTH", "view"}, {"UI_EDIT_HEIGHT", "view"},
          {"UI_UNIT", "static_text"}, {"UI_MULTIPLY", "static_text"}, {"UI_BTN_MATCHCONTENTS", "button"},
          {"UI_CB_SCALECONTENT", "view"}, {"UI_CB_LAYER", "view"}, {"UI_LINEBORDER_PICBTN_ANCHOR", "view"},
          {"UI_SWATCH_STAGECOLOR", "view"}, {"UI_EDIT_FRAMERATE", "view"}, {"UI_BTN_MAKEDEFAULT", "button"},
          {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"PresetRectangle",
         {{"UI_WIDTH", "view"}, {"UI_HEIGHT", "view"}, {"UI_ROUND", "view"}, {"UI_CHECKBOX_CENTER", "view"},
          {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"PresetOval",
         {{"UI_WIDTH", "view"}, {"UI_HEIGHT", "view"}, {"UI_CHECKBOX_CENTER", "view"}, {"UI_OK", "button"},
          {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"SymbolProperties",
         {{"UI_NAME", "edit_text"}, {"UI_SYMBOL_TYPES", "view"}, {"UI_GRID_LABEL", "static_text"},
          {"UI_GRID_CONTROL", "view"}, {"UI_FOLDER_PATH_label", "static_text"}, {"UI_FOLDER_PATH", "button"},
          {"UI_EDIT_SYMBOL", "button"}, {"UI_ENABLE_SLICE", "view"}, {"UI_TRIANGLE", "view"},
          {"UI_CB_EXPORT_ACTIONSCRIPT", "view"}, {"UI_CLASS", "view"}, {"UI_URL", "edit_text"}, {"UI_OK", "button"},
          {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"ContentPath",
         {{"ID_ContentPath_Edit", "edit_text"}, {"ID_ContentPath_Browse", "view"}, {"ID_ContentPath_MatchDim", "view"},
          {"ID_ContentPath_DownloadFlv", "view"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"FlvLoadDim",
         {{"UI_FlvLoadDim_Progress", "view"}, {"UI_FlvLoadDim_PLAYWINDOW", "view"}, {"UI_CANCEL", "button"}},
         {{"UI_CANCEL", "do_cancel"}},
         true, false, false},
        {"InstanceName",
         {{"UI_EDIT_INSTANCE_NAME", "edit_text"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"SymbolName",
         {{"ID_PROMPT", "static_text"}, {"UI_INPUT_TEXT", "edit_text"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        // Two tabs: the options with the preview, and the linkage.
        {"BitmapProperties",
         {{"UI_TAB_GROUP", "view"}, {"UI_BITMAP_PREVIEW", "view"}, {"UI_NAME", "edit_text"},
          {"ID_PropertiesBitmap_Path", "static_text"}, {"ID_PropertiesBitmap_Time", "static_text"},
          {"ID_PropertiesBitmap_Format", "static_text"}, {"ID_PropertiesBitmap_AllowSmoothing", "view"},
          {"ID_PropertiesBitmap_CompFormat", "view"}, {"ID_PropertiesBitmap_Quality", "view"},
          {"ID_PropertiesBitmap_UsePublishRadio", "view"}, {"ID_PropertiesBitmap_UseCustomRadio", "view"},
          {"ID_PropertiesBitmap_CompQuality", "view"}, {"ID_PropertiesBitmap_Jpegdeblock", "view"},
          {"ID_PropertiesBitmap_Info", "static_text"}, {"UI_UPDATE", "button"}, {"UI_IMPORT", "button"},
          {"UI_TEST", "button"}, {"UI_CB_EXPORT_ACTIONSCRIPT", "view"}, {"UI_CB_EXPORT_FRAME_1", "view"}, {"UI_CB_EXPORT_SHARING", "view"},
          {"UI_CB_IMPORT_SHARING", "view"}, {"UI_CLASS", "view"}, {"UI_BASECLASS", "view"}, {"UI_URL", "edit_text"},
          {"UI_BTN_CLASS_CHECK", "view"}, {"UI_BTN_BASE_CHECK", "view"},
          {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        // The check boxes, the class fields and the picture buttons are
        // the application's elements (views here).
        {"LinkageProperties",
         {{"UI_CB_EXPORT_ACTIONSCRIPT", "view"}, {"UI_CB_EXPORT_FRAME_1", "view"}, {"UI_CB_EXPORT_SHARING", "view"},
          {"UI_CB_IMPORT_SHARING", "view"}, {"UI_CLASS", "view"}, {"UI_BASECLASS", "view"}, {"UI_URL", "edit_text"},
          {"UI_CLASS_label", "static_text"}, {"UI_BASECLASS_label", "static_text"}, {"UI_URL_label", "static_text"},
          {"UI_BTN_CLASS_CHECK", "view"}, {"UI_BTN_CLASS_EDIT", "view"}, {"UI_BTN_BASE_CHECK", "view"},
          {"UI_BTN_BASE_EDIT", "view"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"SharedLibraryURL",
         {{"UI_INPUT_TEXT", "edit_text"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"TraceSettings",
         {{"UI_EDIT_COLORTHRESHOLD", "view"}, {"UI_EDIT_MINAREA", "view"}, {"UI_STATIC_PIXEL", "static_text"},
          {"UI_POP_CURVEFIT", "view"}, {"UI_POP_CORNERTHRESHOLD", "view"}, {"UI_PREVIEW", "button"}, {"UI_OK", "button"},
          {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"VideoImportWizard",
         {{"IDC_VIDIMP_SEDRIN_SELECT_FILE_BROWSE", "button"}, {"IDC_VIDIMP_SEDRIN_SELECT_FILE_CURRENT", "static_text"},
          {"IDC_VIDIMP_SEDRIN_SELECT_URL_PATH", "edit_text"}, {"IDC_VIDIMP_SEDRIN_LAUNCH", "button"},
          {"IDC_VIDIMP_SEDRIN_EMBED_IMPORTINTO", "view"}, {"IDC_VIDIMP_SEDRIN_EMBED_ONSTAGE", "view"},
          {"IDC_VIDIMP_SEDRIN_COMPLETE_URL_PATH", "static_text"}, {"UI_EDIT_URL", "edit_text"},
          {"UI_WIZARD_PAGE_BACK", "button"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_CANCEL", "do_cancel"}}},
        {"SelectSkinIlskDialog",
         {{"UI_WIDTH_HEIGHT", "static_text"}, {"UI_POPUP_SKIN", "view"}, {"UI_COLOR_TEXT", "static_text"},
          {"UI_SKIN_COLOR", "view"}, {"UI_EDIT_URL", "edit_text"}, {"UI_EDIT_URL_label", "static_text"},
          {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"GridSetup",
         {{"UI_CHECK_SHOWGRID", "view"}, {"UI_CHECK_SHOWOVEROBJECT", "view"}, {"UI_CHECK_SNAPTOGRID", "view"},
          {"UI_WIDTH", "view"}, {"UI_HEIGHT", "view"}, {"UI_POP_ACCURACY", "view"}, {"UI_BACKGROUND_COLOR", "view"},
          {"UI_ICON_WIDTH", "view"}, {"UI_ICON_HEIGHT", "view"}, {"UI_DEFAULT", "button"},
          {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"GuidesSetup",
         {{"UI_CHECK_SHOWGUIDES", "view"}, {"UI_CHECK_LOCKGUIDES", "view"}, {"UI_CHECK_SNAPTOGUIDES", "view"},
          {"UI_POP_ACCURACY", "view"}, {"UI_BACKGROUND_COLOR", "view"}, {"UI_DEFAULT", "button"},
          {"UI_CLEARALL", "button"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"SnapAlign",
         {{"ID_SNAPALIGN_SNAPALIGN", "view"}, {"ID_SnapAlign_SnapToGrid", "view"}, {"ID_SNAPALIGN_SNAPTOGUIDES", "view"},
          {"ID_SNAPALIGN_SNAPTOPIXELS", "view"}, {"ID_SNAPALIGN_SNAPTOOBJECTS", "view"},
          {"ID_SNAPALIGN_SNAPALIGNHCENTER", "view"}, {"ID_SNAPALIGN_SNAPALIGNVCENTER", "view"},
          {"ID_SNAPALIGN_STAGEBORDER", "view"}, {"ID_SNAPALIGN_HORIZONTAL", "view"},
          {"ID_SNAPALIGN_VERTICAL", "view"}, {"ID_SNAPALIGN_SAVEDEFAULT", "button"}, {"UI_TRIANGLE", "view"},
          {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"ExportQuicktimeEnhanced",
         {{"ID_ExportQuicktimeEnhanced_Width", "static_text"}, {"ID_ExportQuicktimeEnhanced_Height", "static_text"},
          {"ID_ExportQuicktimeEnhanced_TransparentCheckbox", "view"}, {"ID_ExportQuicktimeEnhanced_UseSedrin", "view"},
          {"ID_ExportQuicktimeEnhanced_StopLastFrame", "view"}, {"ID_ExportQuicktimeEnhanced_StopTime", "view"},
          {"ID_ExportQuicktimeEnhanced_StopTimeText", "edit_text"}, {"ID_ExportQuicktimeEnhanced_FileName", "edit_text"},
          {"ID_ExportQuicktimeEnhanced_Browse", "button"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"MoveGuide",
         {{"UI_INPUT_NUMBER", "view"}, {"UI_RULER_UNITS", "view"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"CustAASetting",
         {{"UI_THICKNESS", "view"}, {"UI_SHARPNESS", "view"}, {"UI_DISPLAY_INSIDE", "static_text"},
          {"UI_DISPLAY_OUTSIDE", "static_text"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"progressBar", {{"ProgressBar", "view"}, {"PercentageField", "static_text"}}, {}, false},
        {"progressWithCancel",
         {{"ProgressBar", "view"}, {"PercentageField", "static_text"}, {"CancelButton", "button"}},
         {},
         false},
        {"progressWithTimeEst",
         {{"ProgressBar", "view"},
          {"PercentageField", "static_text"},
          {"EstimatedTimeField", "static_text"},
          {"CancelButton", "button"}},
         {},
         false},
        // The library's sound dialogs.
        {"SoundProperties",
         {{"UI_TAB_GROUP", "view"}, {"UI_PREVIEW", "view"}, {"UI_NAME", "edit_text"},
          {"ID_PropertiesSound_Path", "static_text"}, {"ID_PropertiesSound_Time", "static_text"},
          {"ID_PropertiesSound_Format", "static_text"}, {"ID_PropertiesSound_CompFormat", "view"},
          {"ID_PropertiesSound_DocumentMp3", "view"}, {"ID_PropertiesSound_StereoToMono", "view"},
          {"ID_PropertiesSound_Use8kSampleRate", "view"}, {"ID_PropertiesSound_SampleRate", "view"},
          {"ID_PropertiesSound_BitRate", "view"}, {"ID_PropertiesSound_Quality", "view"},
          {"ID_PropertiesSound_AdpcmBits", "view"}, {"ID_PropertiesSound_Preprocessing", "view"},
          {"ID_PropertiesSound_CompFormat_label", "static_text"}, {"ID_PropertiesSound_BitRate_label", "static_text"},
          {"ID_PropertiesSound_Quality_label", "static_text"}, {"ID_PropertiesSound_SampleRate_label", "static_text"},
          {"ID_PropertiesSound_AdpcmBits_label", "static_text"}, {"ID_PropertiesSound_Info", "static_text"},
          {"ID_PropertiesSound_Info_tmp", "edit_text"}, {"ID_PropertiesSound_DeviceSound", "edit_text"},
          {"ID_PropertiesSound_DeviceSoundFile", "view"}, {"ID_PropertiesSound_DeviceSound_label", "static_text"},
          {"UI_UPDATE", "button"}, {"UI_IMPORT", "button"}, {"UI_TEST", "button"}, {"UI_STOP", "button"},
          {"UI_CB_EXPORT_ACTIONSCRIPT", "view"}, {"UI_CB_EXPORT_FRAME_1", "view"}, {"UI_CB_EXPORT_SHARING", "view"},
          {"UI_CB_IMPORT_SHARING", "view"}, {"UI_CLASS", "view"}, {"UI_BASECLASS", "view"}, {"UI_URL", "edit_text"},
          {"UI_BTN_CLASS_CHECK", "view"}, {"UI_BTN_BASE_CHECK", "view"},
          {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        // The popups' items stand in the settings' index order.
        {"SoundSettings",
         {{"ID_SoundSettings_DocumentMp3", "view"}, {"ID_SoundSettings_Use8kSampleRate", "view"},
          {"ID_SoundSettings_StereoToMono", "view"}, {"ID_SoundSettings_Compression", "view"},
          {"ID_SoundSettings_Mp3Rate", "view"}, {"ID_SoundSettings_Mp3Quality", "view"},
          {"ID_SoundSettings_SampleRate", "view"}, {"ID_SoundSettings_AdpcmBits", "view"},
          {"ID_SoundSettings_Preprocessing", "view"}, {"ID_SoundSettings_Compression_label", "static_text"},
          {"ID_SoundSettings_Mp3Rate_label", "static_text"}, {"ID_SoundSettings_Mp3Quality_label", "static_text"},
          {"ID_SoundSettings_SampleRate_label", "static_text"}, {"ID_SoundSettings_AdpcmBits_label", "static_text"},
          {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"FontEmbedding",
         {{"UI_TREE_FONTS", "view"}, {"UI_BTN_PLUS", "view"}, {"UI_BTN_MINUS", "view"}, {"UI_TAB_GROUP", "view"},
          {"UI_SYMBOL_NAME", "edit_text"}, {"UI_COMBO_FAMILY", "view"}, {"UI_COMBO_STYLE", "view"},
          {"UI_INCLUDE_RANGES", "view"}, {"UI_INCLUDE_CHARS", "edit_text"}, {"UI_GLYPH_COUNT", "static_text"},
          {"UI_COPYRIGHT", "edit_text"}, {"UI_BTN_MORE_INFO", "button"}, {"UI_RADIO_CLASSIC", "view"},
          {"UI_RADIO_VELDSPAR", "view"}, {"UI_CB_EXPORT_ACTIONSCRIPT", "view"}, {"UI_CB_EXPORT_FRAME_1", "view"},
          {"UI_CLASS", "view"}, {"UI_BASECLASS", "view"}, {"UI_CB_EXPORT_SHARING", "view"},
          {"UI_CB_IMPORT_SHARING", "view"}, {"UI_URL", "edit_text"}, {"UI_BTN_HELP", "button"}, {"UI_OK", "button"},
          {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"FontMapping",
         {{"ID_Fontmapping_SomeText", "static_text"}, {"UI_ITEM_TREE", "view"},
          {"ID_Fontmapping_SubstituteFont", "static_text"}, {"UI_COMBO_FAMILY", "view"}, {"UI_COMBO_STYLE", "view"},
          {"ID_Fontmapping_Usedefault", "button"}, {"ID_Fontmapping_Deletemapping", "button"},
          {"UI_DONT_SHOW", "view"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"UpdateMedia",
         {{"UI_ITEM_TREE", "view"}, {"UI_STATUS_TEXT", "static_text"}, {"UI_UPDATE_BUTTON", "button"},
          {"UI_OK", "button"}},
         {{"UI_OK", "do_ok"}}},
        {"GenerateSpriteSheet",
         {{"IDD_GENERATE_SPRITE_SHEET", "view"}, {"UI_KESTO_LISTBOX", "view"}, {"uiSymbolInfoStr", "static_text"},
          {"uiSelectedSymbolsStr", "static_text"}, {"uiNumberOfFramesStr", "static_text"},
          {"uiFrameRateStr", "static_text"}, {"uiDurationStr", "static_text"}, {"uiTotalFramesStr", "static_text"},
          {"uiImageFileSizeStr", "static_text"}, {"UI_SPRITESHEET_PREVIEW", "view"}, {"UI_ANIMATION_PREVIEW", "view"},
          {"uiImageFormatPopup", "view"}, {"uiJpegQuality", "view"}, {"uiBackgroundColorSwatch", "view"},
          {"uiImageSizePopup", "view"}, {"uiImageWidth", "view"}, {"uiImageHeight", "view"},
          {"uiRotateCheckbox", "view"}, {"uiTrimCheckbox", "view"}, {"uiStackFramesCheckbox", "view"},
          {"uiDataFormatPopup", "view"}, {"uiAlgorithmPopup", "view"}, {"uiBorderPadNumber", "view"},
          {"uiShapePadNumber", "view"}, {"uiFileNameEdit", "edit_text"}, {"uiFileBrowseButton", "button"},
          {"uiDoExportButton", "button"}, {"uiOverflowWarningIcon", "view"}, {"uiDuplicateNameWarningIcon", "view"},
          {"uiBackgroundColorSwatch_label", "static_text"}, {"uiImageFormatPopup_label", "static_text"},
          {"uiImageSizePopup_label", "static_text"}, {"uiImageWidth_label", "static_text"},
          {"uiImageHeight_label", "static_text"}, {"UI_CANCEL", "button"}},
         {{"UI_CANCEL", "do_cancel"}}},
        {"VideoProperties",
         {{"UI_INPUT_SYMBOL", "view"}, {"UI_CHECKBOX_BUNDLE", "view"}, {"UI_CHECKBOX_EXPORT", "view"},
          {"UI_RADIO_EMBEDDED", "view"}, {"UI_RADIO_VIDEO", "view"}, {"UI_BTN_IMPORT", "button"},
          {"UI_BTN_UPDATE", "button"}, {"UI_BTN_EXPORT", "button"}, {"UI_TEXT_PATH", "static_text"},
          {"UI_TEXT_MOD", "static_text"}, {"UI_TEXT_SIZE", "static_text"}, {"UI_TEXT_DURATION", "static_text"},
          {"UI_TEXT_CUEPOINTS", "static_text"}, {"UI_LABEL_SOURCE", "static_text"}, {"UI_OK", "button"},
          {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        // The library path item dialog of the ActionScript 3 settings.
        // The Component Definition dialog (Return in a field does not close
        // it) and its movie dialog, one layout per movie.
        UserPropertiesLayout(),
        MovieLayout("LivePreview"),
        MovieLayout("CustomUI"),
        // The component parameter value editors.
        {"CollectionManager",
         {{"UI_PLUS", "view"}, {"UI_MINUS", "view"}, {"UI_MOVEUP", "view"}, {"UI_MOVEDOWN", "view"},
          {"UI_ITEM_TREE", "view"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"ListManager",
         {{"UI_PLUS", "view"}, {"UI_MINUS", "view"}, {"UI_MOVEUP", "view"}, {"UI_MOVEDOWN", "view"},
          {"UI_ITEM_TREE", "view"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"LibraryPathItem",
         {{"UI_DEFAULT_LINKAGE", "view"}, {"UI_LINK_TYPE_LABEL", "static_text"}, {"UI_LINK_TYPE", "view"},
          {"UI_RESET_DEFAULTS", "button"}, {"UI_PLUS", "view"}, {"UI_MINUS", "view"}, {"UI_MOVEUP", "view"},
          {"UI_MOVEDOWN", "view"}, {"UI_ITEM_TREE_LABEL", "static_text"}, {"UI_ITEM_TREE", "view"},
          {"UI_RSL_DEPLOYMENT_TEXT", "static_text"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        // The image export options.
        {"ExportGif",
         {{"ID_EDIT_WIDTH", "view"}, {"ID_EDIT_HEIGHT", "view"}, {"ID_EDIT_RESOLUTION", "view"},
          {"ID_BTN_MATCHSCREEN", "button"}, {"ID_POP_SIZEOPTION", "view"}, {"ID_POP_SIZEOPTION_label", "static_text"},
          {"ID_ExportGif_Interlace", "view"}, {"ID_ExportGif_Smooth", "view"}, {"ID_ExportGif_Transparent", "view"},
          {"ID_ExportGif_DitherSolids", "view"}, {"ID_ExportGif_NumColors", "view"}, {"ID_ExportGif_Loop", "view"},
          {"ID_ExportGif_Loop_label", "static_text"}, {"ID_ExportGif_Repetitions", "static_text"},
          {"ID_ExportGif_0To", "static_text"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"ExportJPEG",
         {{"ID_EDIT_WIDTH", "view"}, {"ID_EDIT_HEIGHT", "view"}, {"ID_EDIT_RESOLUTION", "view"},
          {"ID_BTN_MATCHSCREEN", "button"}, {"ID_POP_SIZEOPTION", "view"}, {"ID_POP_SIZEOPTION_label", "static_text"},
          {"ID_CHECKBOX_DISPLAY", "view"}, {"ID_EDIT_QUALITY", "view"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"ExportPng",
         {{"ID_ExportPng_Width", "view"}, {"ID_ExportPng_Height", "view"}, {"ID_ExportPng_Res", "view"},
          {"ID_ExportPng_ColorType", "view"}, {"ID_ExportPng_BackgroundType_label", "static_text"},
          {"ID_ExportPng_BackgroundType", "view"}, {"ID_ExportPng_Swatch", "view"}, {"ID_ExportPng_Smooth", "view"},
          {"IDD_ExportPng", "view"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}, {"ID_POP_SIZEOPTION", "view"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"ExportPngSequence",
         {{"ID_ExportPng_Width", "view"}, {"ID_ExportPng_Height", "view"}, {"ID_ExportPng_Res", "view"},
          {"ID_ExportPng_ColorType", "view"}, {"ID_ExportPng_BackgroundType_label", "static_text"},
          {"ID_ExportPng_BackgroundType", "view"}, {"ID_ExportPng_Swatch", "view"}, {"ID_ExportPng_Smooth", "view"},
          {"IDD_ExportPng", "view"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}, {"ID_ExportPng_Total", "static_text"},
          {"ID_ExportPng_FrameNum", "static_text"}, {"ID_ExportPng_Frame", "static_text"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        // The ActionScript 3.0 settings of a document and of the application,
        // the class dialogs and the Code Editor preferences stand-in.
        {"AS3Settings",
         {{"ID_As3Settings_DocclassSettings", "edit_text"}, {"ID_As3Settings_As3Expframe", "view"},
          {"ID_As3Settings_As3Strict", "view"}, {"ID_As3Settings_As3Coach", "view"},
          {"ID_As3Settings_As3AutodeclareCheck", "view"}, {"ID_As3Settings_As3Dialect", "view"},
          {"ID_As3Settings_As3DefcheckBtn", "view"}, {"ID_As3Settings_As3DefeditBtn", "view"}, {"UI_TAB_GROUP", "view"},
          {"UI_SP_PLUS", "view"}, {"UI_SP_MINUS", "view"}, {"UI_SP_LIBFODER", "view"}, {"UI_SP_UP", "view"},
          {"UI_SP_DOWN", "view"}, {"UI_ITEM_TREE", "view"}, {"UI_LP_INFO", "view"}, {"UI_LP_ADD", "view"},
          {"UI_LP_MINUS", "view"}, {"UI_LP_SWC", "view"}, {"UI_LP_XVE", "view"}, {"UI_LP_FOLDER", "view"},
          {"UI_LP_UP", "view"}, {"UI_LP_DOWN", "view"}, {"UI_LP_BROWSER", "view"}, {"UI_LP_DEFAULT", "view"},
          {"UI_LP_PREMETHOD", "view"}, {"UI_LP_PRESWF", "edit_text"}, {"UI_ITEM_TREE1", "view"},
          {"UI_CC_PLUS", "view"}, {"UI_CC_MINUS", "view"}, {"UI_ITEM_TREE2", "view"}, {"UI_OK", "button"},
          {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"AS3SettingsPrefs",
         {{"UI_PLYXSDK", "edit_text"}, {"UI_BROWSER", "view"}, {"UI_ITEM_TREE", "view"}, {"UI_SRC_ADD", "view"},
          {"UI_SRC_MINUS", "view"}, {"UI_SRC_FOLDER", "view"}, {"UI_SRC_UP", "view"}, {"UI_SRC_DOWN", "view"},
          {"UI_ITEM_TREE1", "view"}, {"UI_LIB_ADD", "view"}, {"UI_LIB_MINUS", "view"}, {"UI_LIB_SWC", "view"},
          {"UI_LIB_FOLDER", "view"}, {"UI_LIB_UP", "view"}, {"UI_LIB_DOWN", "view"}, {"UI_ITEM_TREE2", "view"},
          {"UI_EXT_ADD", "view"}, {"UI_EXT_MINUS", "view"}, {"UI_EXT_SWC", "view"}, {"UI_EXT_FOLDER", "view"},
          {"UI_EXT_UP", "view"}, {"UI_EXT_DOWN", "view"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        CreateClassLayout("CreateClass", true, true), CreateClassLayout("CreateClassSimple", true, false),
        CreateClassLayout("CreateInterface", true, true), CreateClassLayout("CreateInterfaceSimple", true, false),
        CreateClassLayout("EditClass", false, true), CreateClassLayout("EditInterface", false, true),
        // Preferences and its pages.
        {"Preferences",
         {{"UI_PREF_DIALOG", "view"}, {"UI_PREFS_TREE_VIEW", "view"}, {"UI_PREFS_TREE", "view"},
          {"UI_MULTI_SUBVIEW_CONTAINER", "view"}, {"UI_RESET", "button"}, {"UI_OK", "button"},
          {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"PrefsGeneral",
         {{"UI_RESET_WARNINGS", "button"}, {"UI_UNDO_LEVEL", "view"}, {"UI_AUTO_RECOVERY", "view"},
          {"UI_SAVE_MINS", "view"}, {"UI_WORKSPACE_AUTO_COLLAPSE_ICON_PANELS", "view"},
          {"UI_WORKSPACE_OPEN_TEXT_DOC_IN_NEW_TABGROUP", "view"}, {"UI_RADIO_UI_USELAYER", "view"},
          {"UI_RADIO_UI_OTHER", "view"}, {"UI_SWATCH_UI_OBJ", "view"}, {"UI_SWATCH_UI_PRIMITIVE", "view"},
          {"UI_SWATCH_UI_GROUP", "view"}, {"UI_SWATCH_UI_SYMBOL", "view"}, {"UI_SWATCH_UI_OTHER", "view"},
          {"UI_SWATCH_LABEL_OBJ", "static_text"}, {"UI_SWATCH_LABEL_PRIMITIVE", "static_text"},
          {"UI_SWATCH_LABEL_GROUP", "static_text"}, {"UI_SWATCH_LABEL_SYMBOL", "static_text"},
          {"UI_SWATCH_LABEL_OTHER", "static_text"}, {"UI_CB_UI_USEGRADIENTS", "view"},
          {"UI_USER_INTERFACE", "view"}},
         {}, false, true, false},
        {"PrefsUserInterface",
         {{"UI_SELECTION", "view"}, {"UI_PEN_PREVIEW", "view"}, {"UI_CONNECT_LINES", "view"},
          {"UI_SMOOTH_CURVES", "view"}, {"UI_RECOGNIZE_LINES", "view"}, {"UI_RECOGNIZE_SHAPES", "view"},
          {"UI_CLICK_ACCURACY", "view"}},
         {}, false, true, false},
        {"PrefsText_mac",
         {{"UI_TEXT_FONT", "static_text"}, {"UI_POPUP_TEXT_DEFAULT", "view"}, {"UI_COMBO_TEXT_STYLE", "view"},
          {"UI_CB_TEXT_SHOWNAME", "view"}, {"UI_CB_TEXT_SHOWPREVIEW", "view"}, {"UI_POPUP_TEXT_SIZE", "view"}},
         {}, false, true, false},
        {"PrefsSyncSettings",
         {{"UI_SYNC_STATIC_SIGNED_ID", "static_text"}, {"UI_SYNC_STATIC_LASTSYNC_TIME", "static_text"},
          {"UI_SYNC_MANAGE_ACCOUNT", "button"}, {"UI_SYNC_BTN_SYNCNOW", "button"}, {"UI_SYNC_OPTIONS", "view"},
          {"UI_SYNC_CB_APPLICATION", "view"}, {"UI_SYNC_CB_DEFAULT_DOCUMENT", "view"},
          {"UI_SYNC_CB_KEYBOARD_SHORTCUTS", "view"}, {"UI_SYNC_CB_GRID_GUIDS_SNAPPING", "view"},
          {"UI_SYNC_CB_SPRITE_SHEET", "view"}, {"UI_SYNC_STATIC_APP_NOTE", "static_text"}},
         {}, false, true, false},
        {"SyncFirstLaunch",
         {{"FIRST_LAUNCH_ADVANCED", "button"}, {"FIRST_LAUNCH_DISABLE", "button"}, {"FIRST_LAUNCH_SYNC", "button"}},
         {}, false, false, false},
        {"SyncQuittingKesto", {{"UI_OK", "button"}, {"UI_CANCEL", "button"}}, {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"PrefsActionScript_mac",
         {{"UI_GROUP_EDITING", "view"}, {"UI_CB_AS_AUTOCLOSE", "view"}, {"UI_CB_AS_AUTOINDENT", "view"},
          {"UI_IEN_AS_TABSIZE", "view"}, {"UI_IEN_AS_CACHESIZE", "view"}, {"UI_CB_AS_CODEHINTS", "view"},
          {"UI_CB_AS_YEN_BACKSLASH", "view"}, {"UI_GROUP_ASOPTION", "view"}, {"UI_POPUP_AS_FONT", "view"},
          {"UI_POPUP_AS_SIZE", "view"}, {"UI_POPUP_AS_STYLE", "view"}, {"UI_POPUP_AS_OPENIMPORT", "view"},
          {"UI_POPUP_AS_RELOAD", "view"}, {"UI_POPUP_AS_CLASSEDITOR", "view"}, {"UI_GROUP_LANGUAGE", "view"},
          {"UI_SWATCH_AUTOFORMAT_FOREGROUND", "view"}, {"UI_SWATCH_AUTOFORMAT_BACKGROUND", "view"},
          {"UI_SWATCH_AUTOFORMAT_KEYWORD", "view"}, {"UI_SWATCH_AUTOFORMAT_COMMENTS", "view"},
          {"UI_SWATCH_AUTOFORMAT_ID", "view"}, {"UI_SWATCH_AUTOFORMAT_STRING", "view"},
          {"UI_BTN_AS_AS3SETTING", "button"}},
         {}, false, true, false},
        // The timeline's dialogs.
        {"CustomEase",
         {{"UI_POPUP_PROPERTY", "view"}, {"UI_CHECKBOX_USEONESETTING", "view"}, {"UI_BEZIERCURVE", "view"},
          {"UI_DISPLAY_FRAME", "static_text"}, {"UI_BTN_PLAY", "view"}, {"UI_BTN_STOP", "view"},
          {"UI_BTN_RESET", "button"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"EditEnvelope",
         {{"UI_POP_EFFECT", "view"}, {"UI_PLAY", "view"}, {"UI_STOP", "view"}, {"UI_ZOOMIN", "view"},
          {"UI_ZOOMOUT", "view"}, {"UI_SECONDS", "view"}, {"UI_FRAMES", "view"}, {"UI_ENVELOPEEDITOR", "view"},
          {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"LayerProperties",
         {{"ID_LayerProperties_Name", "edit_text"}, {"ID_LayerProperties_Visible", "view"},
          {"ID_LayerProperties_Locked", "view"}, {"ID_LayerProperties_LayerNormal", "view"},
          {"ID_LayerProperties_LayerGuide", "view"}, {"ID_LayerProperties_LayerGuided", "view"},
          {"ID_LayerProperties_LayerMask", "view"}, {"ID_LayerProperties_LayerMasked", "view"},
          {"ID_LayerProperties_LayerFolder", "view"}, {"ID_LayerProperties_LayerColor", "view"},
          {"ID_LayerProperties_Viewasoutlines", "view"}, {"ID_LayerProperties_LayerHeight", "view"},
          {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"PasteMotionPropsSpecial",
         {{"ID_PASTEPROPSPOSITION", "view"}, {"ID_PASTEPROPSROTATION", "view"}, {"ID_PASTEPROPSSCALE", "view"},
          {"ID_PASTEPROPSSKEW", "view"}, {"ID_PASTEPROPSCOLORXFORM", "view"}, {"ID_PASTEPROPSFILTERS", "view"},
          {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"PresetName",
         {{"UI_INPUT_TEXT", "edit_text"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"EditPreset",
         {{"UI_ITEM_TREE", "view"}, {"UI_DELETE", "button"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        // File > New... and File > Save as Template....
        {"NewDocument",
         {{"UI_TAB_GROUP", "view"}, {"UI_ITEM_TREE", "view"}, {"UI_EDIT_FILE_DESCRIPTION", "edit_text"},
          {"UI_WIDTH", "view"}, {"UI_HEIGHT", "view"}, {"UI_RULER_UNITS", "view"}, {"UI_FRAME_RATE", "view"},
          {"UI_BACKGROUND_COLOR", "view"}, {"UI_MAKE_DEFAULT", "button"}, {"UI_WIDTH_label", "static_text"},
          {"UI_HEIGHT_label", "static_text"}, {"UI_RULER_UNITS_label", "static_text"},
          {"UI_FRAME_RATE_label", "static_text"}, {"UI_LABEL_BGCOLOR_label", "static_text"},
          {"UI_CLASSNAME_EDIT_label", "static_text"}, {"UI_CLASSNAME_EDIT", "edit_text"},
          {"UI_INTERFACENAME_EDIT_label", "static_text"}, {"UI_INTERFACENAME_EDIT", "edit_text"},
          {"UI_CLASSNAME_ERROR", "static_text"}, {"UI_EDITOR_GROUP", "view"}, {"UI_WHICHAPP_STATIC", "static_text"},
          {"UI_KESTOPRO_RADIO", "view"}, {"UI_KESTOBUILDER_RADIO", "view"}, {"UI_DONTSHOWAGAIN_CHECK", "view"},
          {"UI_ITEM_TREE1", "view"}, {"UI_ITEM_TREE2", "view"}, {"UI_TEMPLATE_PREVIEW", "view"},
          {"UI_EDIT_DESCRIPTION", "edit_text"}, {"IDD_LABEL_TEMPLATES", "static_text"},
          {"IDD_LABEL_PREVIEW", "static_text"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
        {"TemplateSave",
         {{"UI_EDIT_NAME", "edit_text"}, {"UI_EDIT_DESCRIPTION", "edit_text"}, {"UI_POPUP_CATEGORY", "view"},
          {"UI_TEMPLATE_PREVIEW", "view"}, {"UI_OK", "button"}, {"UI_CANCEL", "button"}},
         {{"UI_OK", "do_ok"}, {"UI_CANCEL", "do_cancel"}}},
    };
    return contracts;
}

// One test covers the whole table. Failed EXPECT checks are noted and the run goes on, so one run
// can report several differing layouts. A failed ASSERT leaves the test function at once, and the
// rows after it are then not checked in that run.
TEST(LayoutContractTest, EveryShippedLayoutParsesAndKeepsItsNames)
{
    // The macro has to be defined by the build as a string that a path can be made from. The
    // layouts are expected directly in its "ilsk" subfolder.
    const std::filesystem::path folder = std::filesystem::path(KESTO_SOURCE_RESOURCES_DIR) / "ilsk";
    // Sets make the later comparison independent of the order in which the folder is listed, which
    // the standard library leaves open, and of the order of the table.
    std::set<std::string> shipped;
    // Looks at this folder only and does not go down into subfolders. If the folder does not
    // exist, this form of the iterator throws, and the test fails instead of passing with nothing
    // checked.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // extension() includes the dot, and the comparison is case-sensitive. Other files in the
        // folder are ignored; from "GotoLine.ilsk" the stem "GotoLine" is kept, the form the table
        // uses.
        if (entry.path().extension() == ".ilsk")
            shipped.insert(entry.path().stem().string());
    }
    std::set<std::string> covered;
    // The character pointer becomes a std::string on insertion, so names are compared by their
    // text. A set of bare pointers would compare addresses. A layout listed twice counts once
    // here, but the loop below would check both rows.
    for (const Contract& contract : Contracts())
        covered.insert(contract.layout);
    // Works both ways: a file without a row and a row without a file each make the sets differ. On
    // failure both sets are printed, which shows the name that is missing. The check does not stop
    // the test, so the contents of the layouts are looked at as well.
    EXPECT_EQ(shipped, covered) << "every shipped layout has its contract";

    // Everything made inside this loop belongs to one layout: the engine, the list of fired
    // actions and the parsed root are new on each pass. Names such as UI_OK and UI_CANCEL recur in
    // many rows, so results from one layout must not carry over into the next.
    for (const Contract& contract : Contracts()) {
        // Adds the layout's name to each failure reported during this pass. Without it a message
        // about UI_OK would not tell which of the many layouts with that name is meant.
        SCOPED_TRACE(contract.layout);
        // Puts back the extension that was cut off when the names were collected, so "GotoLine"
        // opens "GotoLine.ilsk" in the same folder.
        std::ifstream file(folder / (std::string(contract.layout) + ".ilsk"));
        std::stringstream text;
        // Reads the whole file into memory in one step; the parser below then works on a copy of
        // the text and not on the open file.
        text << file.rdbuf();
        nubraardwynilsk::UI_Ilsk engine(nullptr, nullptr);
        // Collects the actions in the order they fire. It is a list and not a single value, so
        // that an action fired twice by one click can be told from one fired once.
        std::vector<std::string> fired;
        // The handler keeps a reference to fired, so fired must still exist whenever a button is
        // clicked below. It records only the action's name and ignores the value that comes with
        // it. Since it runs no dialog code, OK and Cancel can be clicked one after the other on
        // the same layout.
        engine.SetActionHandler(
            [&](const corvane::name_t& action, const corvane::any_regular_t&) { fired.push_back(action.str()); });
        std::istringstream in(text.str());
        // The unique_ptr takes ownership of the root the parser returns. It is declared after the
        // engine, and locals are destroyed in reverse order, so the root goes before the engine
        // that parsed it. The last argument is the file name with its extension, while the name
        // checked next has none.
        std::unique_ptr<nubraardwynilsk::UI_NUBRAIlskRoot> root(
            engine.ParseIlskScript(in, nullptr, nullptr, std::string(contract.layout) + ".ilsk"));
        // Ties three names together: the file, the row in the table and the name the parsed layout
        // reports. A layout copied to a new file must therefore report the new name too.
        EXPECT_EQ(root->GetLayoutName(), contract.layout);
        // Pages such as PublishGIFSettings or PrefsGeneral are shown inside another dialog's
        // container, so no dialog of their own is demanded. For them the test checks the name, the
        // nodes and any actions.
        if (!contract.page) {
            // Fatal on purpose, because the searches for marked buttons at the end of the pass
            // dereference this dialog.
            ASSERT_TRUE(root->GetParentDialog());
        }
        // Has to run before the clicks: it proves that the buttons in the action list exist, as
        // each of them is listed among the nodes too.
        for (const auto& [name, kind] : contract.nodes) {
            // A second trace inside the first, so a failure names both the layout and the node,
            // for example GotoLine and UI_INPUT_NUMBER.
            SCOPED_TRACE(name);
            auto node = engine.GetUINodePtr(name);
            // Stops the test if the name is not found, because the next line dereferences the node
            // to ask for its kind.
            ASSERT_TRUE(node);
            // Compares the characters. Two equal literals may lie at different addresses, so a
            // plain comparison of the pointers could fail for the same word.
            EXPECT_STREQ(KindOf(*node), kind);
        }
        // Rows with an empty action list, such as the pages and the progress windows, pass
        // straight through here. Their buttons are checked for name and kind only.
        for (const auto& [button, action] : contract.actions) {
            // Emptied before each click, so what follows holds this button's actions alone.
            // Without it the click on UI_CANCEL would be compared against both "do_ok" and
            // "do_cancel" and fail.
            fired.clear();
            // Clicks the button in code, so the path from the layout's button to the action
            // handler is tested along with the name. The result is used directly, which is why a
            // button named here must also be in the row's nodes.
            nubraardwynilsk::GetUINodeAs<UI_TextButton>(engine, button)->Click();
            // The braces make a list with one element, so the click must fire this action, once,
            // and nothing else. For UI_OK the expected list is {"do_ok"}; an empty list, a
            // different name or a second entry fails.
            EXPECT_EQ(fired, std::vector<std::string>{action});
        }
        // Both searches start at the parent dialog, which a page need not have; for the windows
        // its presence was asserted above.
        if (!contract.page) {
            // true asks for the default button, the one for Return. The check works in both
            // directions: in PublishSettings a default button that appears is as much a failure as
            // one that is missing in GotoLine. Only whether a button is found counts, not which
            // one it is.
            EXPECT_EQ(FindMarkedButton(*root->GetParentDialog(), true) != nullptr,
                      contract.markedButtons && contract.defaultButton);
            // false asks for the cancel button, and here defaultButton plays no part. LineStyle
            // thus expects null from the search above and a button from this one. The progress
            // windows expect null from both, even where they have a node named CancelButton.
            EXPECT_EQ(FindMarkedButton(*root->GetParentDialog(), false) != nullptr, contract.markedButtons);
        }
        // Called while the root is still alive. get() hands over the pointer without giving up
        // ownership, so the unique_ptr still deletes the root when the pass ends, after this call
        // and before the engine is destroyed.
        engine.Release(root.get());
    }
}

} // namespace
