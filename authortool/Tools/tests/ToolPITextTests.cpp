// The text tool's sections without a window: their catalogue entries, the
// tool model showing the next text's settings, changes with nothing
// selected reaching the tool and the preferences without an undo step, and
// the switch between classic and rich text.
#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ColorManagement/TarvelColorDef.h"
#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/TextTool.h"
#include "DrawingTools/ToolManager.h"
#include "ObjectStore/FrameSelection.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/TextStyle.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "FontManagement/FontManager.h"
#include "Preferences/KSPreferences.h"
#include "Tools/src/TarvelToolPI.h"
#include "Tools/src/TarvelToolPIText.h"
#include "nubraui/controls/Controls.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/KestoSwatch.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"

namespace {

using namespace tarvel;
using kestoprocore::KSPreferences;

// Owns the selection list it hands out and answers a fixed screen rectangle, so tool and inspector
// code that asks a view for either gets a reply with no window made.
class ToolTextView : public CSketchView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList frames;
};

// Makes the text tool active and points an inspector manager at a document in which nothing is
// selected. The preferences and the tool manager outlive a single test, so the constructor and the
// destructor write the same starting values, and the tool manager is deleted at the end.
struct ToolTextFixture : ::testing::Test {
    ToolTextFixture()
    {
        d.doc.SetCurrentPage(&d.scene);
        view.SetPage(&d.scene);
        model.SetManager(&manager);
        manager.GetSelection().view = &view;
        manager.GetSelection().document = &d.doc;
        tools = CKestoToolManager::GetInstance();
        tools->ActivateTool(33513);
        // The tool's start forgets the inspected view: the view comes after.
        manager.GetSelection().view = &view;
        // Set again together with the view, so the selection names a view and a document that
        // belong together.
        manager.GetSelection().document = &d.doc;
        for (const char16_t* key : {u"Text Type", u"Editable", u"Read Only", u"Veldspar text"})
            KSPreferences::WriteProfileInt(u"TextOptionsPanel", key, 0);
        // A text tool takes its size from this key when it is made and keeps it in twentieths of a
        // point, so 12 here means a size of 240 there.
        KSPreferences::WriteProfileInt(u"TextFontPanel", u"Point Size", 12);
        KSPreferences::WriteProfileInt(u"TextParagraphPanel", u"Alignment", 0);
    }
    ~ToolTextFixture() override
    {
        // A text tool made later reads its settings on construction. A value left behind, such as
        // the 24 points written by the second test, would become the starting state of the next
        // one.
        for (const char16_t* key : {u"Text Type", u"Editable", u"Read Only", u"Veldspar text"})
            KSPreferences::WriteProfileInt(u"TextOptionsPanel", key, 0);
        KSPreferences::WriteProfileInt(u"TextFontPanel", u"Point Size", 12);
        KSPreferences::WriteProfileInt(u"TextParagraphPanel", u"Alignment", 0);
        // The body of a destructor runs before the members are destroyed, so the view and the
        // document are still alive while the tools shut down.
        CKestoToolManager::DeleteInstance();
    }
    size_t Steps() const
    {
        size_t n = 0;
        // Walks from the newest transaction to the older ones until the null link. With no current
        // transaction the loop does not run and the count is 0.
        for (CUndoTransaction* u = d.doc.GetCurrentUndo(); u; u = u->m_older)
            ++n;
        return n;
    }

    // Members are destroyed in reverse order, so the model and the manager, which hold pointers to
    // what is declared above them, go before the view and the document. Keep this order when
    // adding members.
    symboltest::SymbolDocument d;
    ToolTextView view;
    PIManager manager{nullptr};
    ToolPITextModel model;
    CKestoToolManager* tools = nullptr;
};

TEST_F(ToolTextFixture, TheSectionsAnswerTheClassicTextToolOnly)
{
    auto header = PISection::Make<ToolPITextHeaderSection>();
    auto font = PISection::Make<ToolPITextFontSection>();
    auto format = PISection::Make<ToolPITextFormatSection>();
    struct Case {
        // Borrowed from the three owners above, which live until the end of the test.
        PISection* section;
        int type;
        bool open;
    };
    for (const Case& c : {Case{header.get(), 56, true}, Case{font.get(), 57, true}, Case{format.get(), 58, false}}) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.section->GetSectionType(), c.type);
        EXPECT_EQ(c.section->GetModelID(), 26);
        EXPECT_EQ(c.section->GetDefaultIsOpen(), c.open);
        // 31 is the selection type answered for the active text tool in ClassicAndRichTextTools
        // below, so it is the one type the three sections have to accept.
        EXPECT_TRUE(c.section->SectionSupportsSelectionType(31));
        for (int other : {10, 42, 27, 0}) {
            EXPECT_FALSE(c.section->SectionSupportsSelectionType(other)) << other;
        }
        // The same layouts as the sections of selected text.
        EXPECT_EQ(std::u16string(c.section->GetLayoutName()),
                  std::u16string(c.type == 56 ? u"piTextHdr" : c.type == 57 ? u"piTextFont" : u"piTextFormat"));
        auto copy = c.section->NewSection();
        EXPECT_EQ(copy->GetSectionType(), c.type);
        // The controller has to exist before a model can be handed to it.
        c.section->CreateController();
        ASSERT_NE(c.section->GetController(), nullptr);
        c.section->GetController()->SetModel(&model);
        EXPECT_EQ(c.section->GetController()->GetModel(), &model);
    }
    EXPECT_TRUE(header->IsHeader());
    EXPECT_EQ(model.GetModelID(), 26);
    EXPECT_EQ(model.NewModel()->GetModelID(), 26);

    // The tool header shows its label once connected.
    header->selectionTypeText = std::make_shared<nubraui::controls::UI_StaticText>();
    // Hidden first, so that the visible label checked below is the work of ConnectControls.
    header->selectionTypeText->SetVisible(false);
    header->ConnectControls();
    EXPECT_TRUE(header->selectionTypeText->IsVisible());

    // The inspector files them and the tool model.
    PIManager inspectorManager{nullptr};
    // Has a manager of its own, which leaves the fixture's manager and its selection out of the
    // registration.
    PropertyInspector inspector(&inspectorManager);
    inspector.RegisterModels();
    inspector.RegisterSections();
    EXPECT_TRUE(inspector.HasSectionsFor(31));
    ASSERT_NE(inspector.GetRegisteredModel(26), nullptr);
    // The id alone would not tell which class was filed under it; the cast checks the concrete
    // type.
    EXPECT_NE(dynamic_cast<ToolPITextModel*>(inspector.GetRegisteredModel(26)), nullptr);
    EXPECT_NE(dynamic_cast<ToolPITextFormatSection*>(inspector.GetRegisteredSection(58)), nullptr);
}

TEST_F(ToolTextFixture, TheModelShowsTheNextTextAndChangesReachTheToolWithoutAStep)
{
    CTextStyle style;
    style.SetDefault(true);
    // Sizes are in twentieths of a point: 360 / 20 gives the 18 that the model shows below.
    style.size = 360;
    style.alignment = 1;
    tools->Text()->ApplyTextStyle(&style, CTextStyle::kSize | CTextStyle::kAlignment, false);
    model.UpdateModel();
    EXPECT_DOUBLE_EQ(model.pointSize, 18);
    EXPECT_EQ(model.alignment, 1);
    EXPECT_EQ(model.textType, 0);

    // Input text, 24 points, centred through the tool sections: the tool
    // and the preferences, no step.
    ToolPITextFontSection font;
    font.CreateController();
    font.GetController()->SetModel(&model);
    ToolPITextFormatSection format;
    // No layout is loaded here, so the alignment buttons are made by hand before the controller
    // that works with them.
    for (auto& b : format.alignButtons)
        b = std::make_shared<UI_PictureButton_Kesto>();
    format.CreateController();
    format.GetController()->SetModel(&model);
    // Cleared so that a flag found set further down can only come from the calls in between.
    d.doc.SetModifiedFlag(false);
    model.OnTextType(2);
    EXPECT_FALSE(d.doc.IsModified()) << "type";
    EXPECT_TRUE(static_cast<PITextFontController*>(font.GetController())->OnPointSize(24, false, false));
    EXPECT_FALSE(d.doc.IsModified()) << "size";
    // The controller takes the colour from its swatch, so the swatch must exist and hold the blue
    // before the change is reported.
    font.colorSwatch = std::make_shared<KestoColorSwatchButton>(0);
    font.colorSwatch->SetColor(TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 0, 1, 1}, true));
    static_cast<PITextFontController*>(font.GetController())->ColorControlChanged(false);
    // The mask drops the top byte and leaves the three colour bytes: full blue alone is 0x0000FF.
    EXPECT_EQ(tools->Text()->GetTextStyle().color.all & 0xFFFFFF, 0x0000FFu);
    EXPECT_FALSE(d.doc.IsModified()) << "colour";
    // The style applied above left the alignment at 1, so the 2 found below comes from this call.
    static_cast<PITextFormatController*>(format.GetController())->AlignmentControlChanged(2);
    EXPECT_EQ(Steps(), 0u);
    EXPECT_FALSE(d.doc.IsModified());
    EXPECT_EQ(tools->Text()->GetTextStyle().size, 480);
    EXPECT_EQ(tools->Text()->GetTextStyle().alignment, 2);
    EXPECT_TRUE(tools->Text()->IsFieldText());
    EXPECT_EQ(tools->Text()->GetTextFlags() & CPicText::kReadOnly, 0u);
    // In these three reads the fallback differs from the expected value, so a missing key fails
    // the check instead of passing by chance.
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextOptionsPanel", u"Editable", 0), 1);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextOptionsPanel", u"Read Only", 1), 0);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextFontPanel", u"Point Size", 0), 24);
    model.UpdateModel();
    EXPECT_EQ(model.textType, 2);
    EXPECT_DOUBLE_EQ(model.pointSize, 24);
    // A tool made afresh (the next start) reads them.
    CTextTool fresh;
    // Made after the changes and never told of them, so its field type and its size of 480 (24 *
    // 20) come from the preferences.
    EXPECT_TRUE(fresh.IsFieldText());
    EXPECT_EQ(fresh.GetTextStyle().size, 480);
}

TEST_F(ToolTextFixture, ClassicAndRichTextTools)
{
    EXPECT_EQ(ToolPIManager::Instance()->GetCurrentToolSelectionType(), 31);
    ToolPITextHeaderSection header;
    header.CreateController();
    static_cast<PITextHeaderController*>(header.GetController())->ChangeToVeldspar();
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextOptionsPanel", u"Veldspar text", 0), 1);
    // A document that cannot use rich text keeps the classic sections,
    // whatever the flag (there is no active view here either).
    EXPECT_EQ(ToolPIManager::Instance()->GetCurrentToolSelectionType(), 31);
    // The classic header of selected text never switches.
    PITextHeaderSection classic;
    classic.CreateController();
    // The tool header above left the flag at 1. It is cleared here so that a switch made by the
    // classic header would show.
    KSPreferences::WriteProfileInt(u"TextOptionsPanel", u"Veldspar text", 0);
    static_cast<PITextHeaderController*>(classic.GetController())->ChangeToVeldspar();
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextOptionsPanel", u"Veldspar text", 0), 0);
    SetTextToolMakesVeldsparText(false);
    EXPECT_EQ(KSPreferences::GetProfileInt(u"TextOptionsPanel", u"Veldspar text", 1), 0);
}

} // namespace

namespace {
TEST_F(ToolTextFixture, AFontChosenWithNothingSelectedIsTheNextTextsFont)
{
    CTextStyle style;
    style.SetDefault(true);
    ASSERT_TRUE(style.StyleSetFont(CString(u"DejaVuSans")));
    // The value has its top bit set and does not fit a positive int, so the unsigned literal is
    // cast to keep the same bits.
    model.ApplyFontStyle(style, false, static_cast<int>(0x80000002u));
    EXPECT_EQ(tools->Text()->GetTextStyle().fontKey, style.fontKey);
    model.UpdateModel();
    // The style was given the name without a space, while the model shows the font's name with
    // one.
    EXPECT_EQ(model.fontName.ToUtf8(), "DejaVu Sans");
    EXPECT_EQ(model.fontDisplayName.ToUtf8(), "DejaVu Sans");
    EXPECT_FALSE(d.doc.IsModified());
}
} // namespace

