// The TextTool example: the settings of the next text chosen in the text
// tool's sections of the Properties panel with nothing selected (input
// text, DejaVu Sans, 18 points, blue, right-aligned), then a click of the
// text tool on the stage and "ab" typed: the input text it makes has them.
#include "shell/examples/TextToolExamples.h"

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/TextTool.h"
#include "DrawingTools/ToolManager.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/TextStyle.h"
#include "Preferences/KSPreferences.h"
#include "TarvelPanels/TarvelPIManager.h"
#include "ObjectStore/PicText.h"
#include "TarvelPanels/TarvelPIText.h"
#include "Dialogs/FontEmbeddingIlskDialog.h"
#include "Tools/src/TarvelToolPIText.h"
#include "nubraui/ui/Input.h"

namespace kestoexamples {

namespace {

// "Numerals [0..9]" of the embedding table.
constexpr int kNumeralsRange = 3;

// A stage view without a window, over the whole stage at 100 %.
class ExampleStageView : public CSketchView {
public:
    // The view owns the list it hands out, so the pointer is good only as long as the view itself,
    // which both builders keep as a local.
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    // The same 800 by 600 area is given twice with the fields in a different order: both
    // horizontal limits first in SRECT, the two corners in StageDeviceRect.
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    void SPV_GetClientRect(StageDeviceRect& out) override { out = StageDeviceRect{0, 0, 800, 600}; }
    CFrameSelectionList frames;
};

// The preferences the tool's settings start from, whatever the user's are.
void KnownTextPreferences()
{
    using kestoprocore::KSPreferences;
    // Writes a value for each key outright, without reading what is stored, so an example comes
    // out the same on every machine. A text setting that the examples depend on has to be given a
    // value here too.
    for (const char16_t* key : {u"Text Type", u"Editable", u"Read Only", u"Multiline", u"Password", u"Line Type",
                                u"Word Wrap", u"Border", u"HTML", u"Use Device Fonts", u"Max Length",
                                u"Veldspar text"})
        KSPreferences::WriteProfileInt(u"TextOptionsPanel", key, 0);
    // Stored as -1 rather than 1, unlike Auto Kern below; the zero keys are grouped in the loops,
    // and the others are written one by one.
    KSPreferences::WriteProfileInt(u"TextOptionsPanel", u"Selectable", -1);
    KSPreferences::WriteProfileString(u"TextFontPanel", u"Font Name", u"NimbusSans-Regular");
    KSPreferences::WriteProfileString(u"TextFontPanel", u"Font Style", u"Regular");
    KSPreferences::WriteProfileInt(u"TextFontPanel", u"Point Size", 12);
    for (const char16_t* key : {u"Bold", u"Italic", u"Char Space", u"Char Pos", u"Small Text"})
        KSPreferences::WriteProfileInt(u"TextFontPanel", key, 0);
    KSPreferences::WriteProfileInt(u"TextFontPanel", u"Auto Kern", 1);
    for (const char16_t* key : {u"Alignment", u"Text Orientation", u"Text Flow", u"Text Rotation", u"Indent",
                                u"Left Margin", u"Right Margin"})
        KSPreferences::WriteProfileInt(u"TextParagraphPanel", key, 0);
    KSPreferences::WriteProfileInt(u"TextParagraphPanel", u"Line Spacing", 40);
}

// Wraps one character as a kChar event for OnChar, so a string is typed by sending one event per
// character.
nubraui::ui::KeyboardEvent Typed(char16_t c)
{
    return nubraui::ui::KeyboardEvent(nubraui::ui::KeyboardEvent::kChar, c, 0, true, false, 0);
}

} // namespace

// Runs in a fixed order: known preferences, tool activated, settings changed through the panel
// model, then the tap and the typing. The settings must be changed before the tap, because the
// text takes them when it is made. Without a current page only the publish settings are written.
void BuildTextTool(CSketchDoc& doc)
{
    doc.WritePublishProfileInt(u"Vector", u"Version", 10);
    doc.WritePublishProfileString(u"Vector", u"External Player", CString(u"KestoPlayer10"));
    doc.WritePublishProfileInt(u"Vector", u"Compress Movie", 0);
    CDocumentPage* scene = doc.GetCurrentPage();
    if (!scene)
        return;
    if (CPicLayer* layer = scene->GetContent() ? scene->GetContent()->GetCurrentLayer() : nullptr)
        layer->SetName(CString(u"Texts"), false);
    // Comes before the tool manager is fetched and the tool activated, since the tool's settings
    // start from these values.
    KnownTextPreferences();

    ExampleStageView view;
    view.SetPage(scene);
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->ActivateTool(33513);
    {
        tarvel::PIManager manager(nullptr);
        // The selection gets a view and a document but no objects, which is what makes the model's
        // changes apply to the tool instead of to a text.
        manager.GetSelection().view = &view;
        manager.GetSelection().document = &doc;
        tarvel::ToolPITextModel model;
        model.SetManager(&manager);
        model.UpdateModel();
        // The sections' changes with nothing selected: input text, the
        // family, 18 points, blue, aligned right.
        model.OnTextType(2);
        CTextStyle font;
        font.SetDefault(true);
        font.StyleSetFont(CString(u"DejaVuSans"));
        // The mask names the parts of the style to apply, so the rest of this otherwise default
        // style is left out of the change.
        model.ApplyFontStyle(font, false, static_cast<int>(CTextStyle::kFont | CTextStyle::kRealFaces));
        model.ApplyPointSize(18, false, false);
        CTextStyle colour;
        colour.SetDefault(true);
        colour.color.all = 0xFF0000FF;
        model.ApplyStyle(colour, CTextStyle::kColor, false, false);
        // The model takes the alignment from its own field, so it is set first and OnAlignment
        // then applies it.
        model.alignment = 1;
        model.OnAlignment();
        // Detaches the model before the block ends, as the manager is a local of the same block.
        model.SetManager(nullptr);
    }
    // A click of the text tool and two letters.
    tools->Text()->Tap(&view, SPOINT{40 * 20, 60 * 20}, 0, 0, 0);
    view.OnChar(Typed(u'a'));
    view.OnChar(Typed(u'b'));
    // Ends the editing that the tap began, while the view and the tool manager both still exist.
    view.ActivateText(nullptr);
    view.SetEditedText(nullptr);
    CKestoToolManager::DeleteInstance();
    // Puts the known values back, so that settings changed above do not carry over into whatever
    // is built next.
    KnownTextPreferences();
}

// Makes a static text with the tool first, then selects it and changes it through the panel model,
// where BuildTextTool changes the settings before any text exists. The changes therefore go to
// this one object, ending with its embedded numerals.
void BuildTextFields(CSketchDoc& doc)
{
    doc.WritePublishProfileInt(u"Vector", u"Version", 10);
    doc.WritePublishProfileString(u"Vector", u"External Player", CString(u"KestoPlayer10"));
    doc.WritePublishProfileInt(u"Vector", u"Compress Movie", 0);
    CDocumentPage* scene = doc.GetCurrentPage();
    if (!scene)
        return;
    CPicLayer* layer = scene->GetContent() ? scene->GetContent()->GetCurrentLayer() : nullptr;
    if (!layer)
        return;
    layer->SetName(CString(u"Fields"), false);
    KnownTextPreferences();

    ExampleStageView view;
    view.SetPage(scene);
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->ActivateTool(33513);
    // A static text of the tool's defaults.
    tools->Text()->Tap(&view, SPOINT{40 * 20, 40 * 20}, 0, 0, 0);
    for (char16_t c : std::u16string(u"Score: 0"))
        view.OnChar(Typed(c));
    // Read before the editing ends, because the next call clears the active text and the pointer
    // could not be had from the view afterwards.
    CPicObj* made = view.ActiveText();
    view.ActivateText(nullptr);
    view.SetEditedText(nullptr);
    // Stays null when the tap made nothing or something other than a text; the panel steps are
    // then skipped, but the cleanup at the end still runs.
    auto* text = made && made->IsPicText() ? static_cast<CPicText*>(made) : nullptr;
    if (text) {
        // Selected, it is changed in the Properties panel's text sections.
        tarvel::PIManager manager(nullptr);
        manager.GetSelection().view = &view;
        manager.GetSelection().document = &doc;
        text->SetSelected(true);
        // The text is both flagged as selected and listed in the manager's selection before the
        // model first updates. The flag is cleared again at the end of the block, so the document
        // is not left with a selected text.
        manager.GetSelection().objects.push_back(text);
        tarvel::PITextModel model;
        model.SetManager(&manager);
        model.UpdateModel();
        model.OnTextType(1);
        // Refreshes the model after the type change, so that the instance name is applied to the
        // text as it now is.
        model.UpdateModel();
        model.ApplyInstanceNameChanges(CString(u"score"));
        CTextStyle font;
        font.SetDefault(true);
        font.StyleSetFont(CString(u"DejaVuSans"));
        model.ApplyFontStyle(font, false, static_cast<int>(CTextStyle::kFont | CTextStyle::kRealFaces));
        model.ApplyPointSize(24, false, false);
        CTextStyle colour;
        colour.SetDefault(true);
        colour.color.all = 0xFFFF0000;
        model.ApplyStyle(colour, CTextStyle::kColor, false, false);
        model.alignment = 2;
        model.OnAlignment();
        // Embed... in the character section: the font embedding dialog on
        // the text's font, the numerals checked, OK.
        model.UpdateModel();
        tarvel::model::FontEmbeddingModel embedding(&doc);
        // This style serves only to turn the model's font name into the font key the dialog works
        // with; it is not applied to the text.
        CTextStyle embedded;
        embedded.SetDefault(false);
        embedded.StyleSetFont(model.fontName);
        embedding.fontKey = embedded.fontKey;
        // The ranges are passed as text, so the constant 3 becomes "3". The key and the ranges
        // must be set before AddNewFont, and ValidateAndApply comes last, as OK would.
        embedding.embedRanges = CString::FromUtf8(std::to_string(kNumeralsRange));
        embedding.AddNewFont();
        embedding.ValidateAndApply();
        model.SetManager(nullptr);
        text->SetSelected(false);
    }
    CKestoToolManager::DeleteInstance();
    KnownTextPreferences();
    doc.FreeTransactions(0);
}

} // namespace kestoexamples
