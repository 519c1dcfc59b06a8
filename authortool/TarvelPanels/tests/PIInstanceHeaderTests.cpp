// The compiled clip and video instance headers without a window: what they
// show of the selected instance and its library item, and the instance
// name as one undo step.
#include <gtest/gtest.h>

#include "AppFramework/LibraryDocument.h"
#include "AppFramework/SketchDocModel.h"
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "Library/LibraryController.h"
#include "Library/panel/DialogLibraryItemTree.h"
#include "Dialogs/tests/SwapDialogRows.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/tests/SymbolFixture.h"
#include "TarvelPanels/TarvelPISWF.h"
#include "TarvelPanels/TarvelPIVideoEmbed.h"
#include "nubraui/controls/Controls.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"

namespace {

using namespace tarvel;

class InstHdrView : public CSketchView {
public:
    CFrameSelectionList* GetFrameSelectionList() override { return &frames; }
    SRECT GetScreenRect() override { return SRECT{0, 800, 0, 600}; }
    CFrameSelectionList frames;
};

// A placed compiled clip: a name and, maybe, a library item.
class InstHdrClip : public CPicObj {
public:
    // Keeps a plain pointer to the item. Null means a clip without a library item, for which the
    // header shows three dashes.
    explicit InstHdrClip(CLibraryItem* item) : CPicObj(false), m_item(item) {}
    bool IsPicSwf() const override { return true; }
    int GetPIID() override { return 10; }
    bool CanHaveInstanceName() override { return true; }
    void GetPIInstanceName(CString& name) override { name = m_name; }
    void SetPIInstanceName(const CString& name) override
    {
        // Saved before the change, so the recorded state is the one from before the new name.
        SaveUndo(kUndoStateChange);
        m_name = name;
    }
    CLibraryItem* FindInLibrary() override { return m_item; }
    // Public so that a test can set a starting name directly, which adds no undo step.
    CString m_name;

private:
    CLibraryItem* m_item;
};

struct InstHdrFixture : ::testing::Test {
    InstHdrFixture()
    {
        d.doc.SetCurrentPage(&d.scene);
        view.SetPage(&d.scene);
        manager.GetSelection().view = &view;
        manager.GetSelection().document = &d.doc;
    }
    // Replaces the selection list and marks the new objects as selected. Objects that drop out
    // keep their mark, so a caller clears it by hand where it matters, as the video test does for
    // its first instance.
    void Select(const std::vector<CPicObj*>& objects)
    {
        manager.GetSelection().objects.clear();
        for (CPicObj* o : objects) {
            o->SetSelected(true);
            manager.GetSelection().objects.push_back(o);
        }
    }
    // Follows m_older from the current step, so the newest step comes first; with no steps the
    // result is empty.
    std::vector<int> StepTypes() const
    {
        std::vector<int> types;
        for (CUndoTransaction* u = d.doc.GetCurrentUndo(); u; u = u->m_older)
            types.push_back(u->m_descriptor.GetEditType());
        return types;
    }
    static void Commit(UI_AutoGhostTextEdit_Kesto& field, const char16_t* text)
    {
        field.UI_UserEditedText(text);
        field.UI_UserCommitted();
    }

    // The order matters: members are destroyed in reverse, so the manager goes before the view and
    // document its selection points to.
    symboltest::SymbolDocument d;
    InstHdrView view;
    PIManager manager{nullptr};
};

// ---------------------------------------------------------------------------
// Compiled clips

struct InstHdrSwfFixture : InstHdrFixture {
    InstHdrSwfFixture()
    {
        model.SetManager(&manager);
        // The section gets its controls by hand. They are in place before ConnectControls, and the
        // controller has to exist before it can be given the model.
        section = PISection::Make<PISWFHeaderSection>();
        section->nameField = std::make_shared<UI_AutoGhostTextEdit_Kesto>();
        section->libraryNameText = std::make_shared<nubraui::controls::UI_StaticText>();
        section->scriptButton = std::make_shared<UI_PictureButton_Kesto>();
        section->CreateController();
        section->ConnectControls();
        section->GetController()->SetModel(&model);
    }
    void Show()
    {
        model.UpdateModel();
        section->GetController()->UpdateInspector();
    }
    // Declared before the section, so it is destroyed after the fixture lets go of the section,
    // whose controller was given its address.
    PISWFModel model;
    std::shared_ptr<PISWFHeaderSection> section;
};

TEST_F(InstHdrSwfFixture, TheHeaderShowsNameAndItemAndANameIsOneStep)
{
    CDocumentPage* item = d.AddSymbol(1, {1});
    item->SetLabel(u"Player");
    auto* placed = new InstHdrClip(item);
    placed->m_name = CString(u"player1");
    d.key->AddChild(placed, CPicObj::kLast);
    auto* bare = new InstHdrClip(nullptr);
    d.key->AddChild(bare, CPicObj::kLast);

    Select({placed});
    Show();
    EXPECT_EQ(section->nameField->GetValue(), u"player1");
    EXPECT_EQ(section->libraryNameText->GetText(), u"Player");
    EXPECT_FALSE(section->scriptButton->IsVisible());

    Commit(*section->nameField, u"main");
    EXPECT_EQ(placed->m_name.Str(), u"main");
    EXPECT_EQ(StepTypes(), std::vector<int>{46});
    // A name starting with a digit is turned down: the instance keeps "main", and the field drops
    // "2nd" and shows "main" again.
    Commit(*section->nameField, u"2nd");
    EXPECT_EQ(placed->m_name.Str(), u"main") << "refused";
    EXPECT_EQ(section->nameField->GetValue(), u"main");

    // Off the stage (the selection still names it): not renamed.
    placed->Orphan();
    Commit(*section->nameField, u"gone");
    EXPECT_EQ(placed->m_name.Str(), u"main");

    Select({bare});
    Show();
    EXPECT_EQ(section->libraryNameText->GetText(), u"---");
    EXPECT_EQ(section->GetSectionType(), 34);
    EXPECT_TRUE(section->SectionSupportsSelectionType(kSelectionTypeCompiledClip));
    EXPECT_FALSE(section->SectionSupportsSelectionType(kSelectionTypeMovieClip));
}

// ---------------------------------------------------------------------------
// Video

struct InstHdrVideoFixture : InstHdrFixture {
    InstHdrVideoFixture()
    {
        model.SetManager(&manager);
        section = PISection::Make<PIVideoEmbedHeaderSection>();
        section->nameField = std::make_shared<UI_AutoGhostTextEdit_Kesto>();
        section->swapButton = std::make_shared<UI_TextButton_Kesto>();
        // Runs over the addresses of the section's pointers, since assigning to a copy of a
        // pointer would leave the section's own one empty.
        for (auto* text : {&section->symbolNameText, &section->sourceText, &section->sourceLabel, &section->infoText,
                           &section->typeText, &section->cuePointsText})
            *text = std::make_shared<nubraui::controls::UI_StaticText>();
        section->CreateController();
        section->ConnectControls();
        section->GetController()->SetModel(&model);
    }
    CPicVideoStream* Place(CMediaVideoStream* item)
    {
        auto* v = new CPicVideoStream;
        v->SetVideoStream(item);
        d.key->AddChild(v, CPicObj::kLast);
        return v;
    }
    // The type decides what the header calls the video: kVP6 gives "Embedded Video" and
    // kScriptVideo "Linked Video". The item is not put into the library here; the swap test does
    // that itself.
    CMediaVideoStream* Item(uint32_t type, const char16_t* label, const char16_t* path)
    {
        auto* item = new CMediaVideoStream(type);
        item->SetLabel(label);
        item->SetSourcePath(CString(path));
        return item;
    }
    PIVideoEmbedModel model;
    std::shared_ptr<PIVideoEmbedHeaderSection> section;
};

TEST_F(InstHdrVideoFixture, EmbeddedAndLinkedVideoShowTheirKindSourceAndInformation)
{
    CMediaVideoStream* embedded = Item(CMediaVideoStream::kVP6, u"Clip", u"C:\\media\\walk.flv");
    embedded->width = 320;
    embedded->height = 240;
    embedded->duration = 10.05;
    // The 3072 bytes show up in the information line as 3072 / 1024 = 3.0 Kb. The string is a
    // temporary, so its pointer is valid just for this call.
    ASSERT_TRUE(embedded->Attach(CMediaVideoStream::kVideoList, std::string(3072, 'v').data(), 3072, 1,
                                 CMediaVideoStream::kKeyFrame));
    CMediaVideoStream* linked = Item(CMediaVideoStream::kScriptVideo, u"Stream", u"/clips/run.flv");
    CPicVideoStream* first = Place(embedded);
    CPicVideoStream* second = Place(linked);

    Select({first});
    section->GetController()->UpdateInspector();
    EXPECT_EQ(section->typeText->GetText(), u"Embedded Video");
    EXPECT_EQ(section->sourceText->GetText(), u"walk.flv (embedded)");
    EXPECT_EQ(section->infoText->GetText(), u"320 x 240 pixels, 10.05 seconds, 3.0 Kb of video data");
    EXPECT_TRUE(section->infoText->IsVisible());
    EXPECT_EQ(section->symbolNameText->GetText(), u"Clip");
    // The source file's cue points: its file is not there, so none.
    EXPECT_EQ(section->cuePointsText->GetText(), u"Cue points: None");
    EXPECT_TRUE(section->cuePointsText->IsVisible());

    first->SetSelected(false);
    Select({second});
    section->GetController()->UpdateInspector();
    EXPECT_EQ(section->typeText->GetText(), u"Linked Video");
    // For this linked video the path set on the item, /clips/run.flv, does not appear, and the
    // information line is hidden.
    EXPECT_EQ(section->sourceText->GetText(), u"None (external video)");
    EXPECT_FALSE(section->infoText->IsVisible());
    EXPECT_TRUE(section->sourceText->IsVisible());
    EXPECT_FALSE(section->cuePointsText->IsVisible()) << "a linked video without a file has no cue points";

    // Two selected instances have no single name or item to show or swap, so the name field and
    // button are off and the item name is hidden.
    Select({first, second});
    section->GetController()->UpdateInspector();
    EXPECT_FALSE(section->swapButton->IsEnabled());
    EXPECT_FALSE(section->nameField->IsEnabled());
    EXPECT_FALSE(section->symbolNameText->IsVisible());
}

TEST_F(InstHdrVideoFixture, ANameIsOneStepEvenUnchanged)
{
    CMediaVideoStream* a = Item(CMediaVideoStream::kVP6, u"A", u"a.flv");
    CPicVideoStream* video = Place(a);
    Select({video});
    section->GetController()->UpdateInspector();
    Commit(*section->nameField, u"intro");
    EXPECT_EQ(video->InstanceName().Str(), u"intro");
    // The same name again still adds a step, so the list holds two. The first Undo goes from
    // "intro" back to "intro", the second to the empty name.
    Commit(*section->nameField, u"intro");
    EXPECT_EQ(StepTypes(), (std::vector<int>{46, 46}));
    d.doc.Undo();
    d.doc.Undo();
    EXPECT_TRUE(video->InstanceName().IsEmpty());
}

// Swap opens the Swap Video dialog on the library's folders and videos with
// the instance's item chosen: Cancel keeps it, OK puts the chosen video in
// as one step that Undo takes back.
TEST_F(InstHdrVideoFixture, SwapOpensTheSwapVideoDialogOnTheInstancesItem)
{
    kestopro::App app;
    app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
    tarvel::controls::DialogLibraryItemTree::Install();
    CMediaVideoStream* a = Item(CMediaVideoStream::kVP6, u"A", u"a.flv");
    CMediaVideoStream* b = Item(CMediaVideoStream::kVP6, u"B", u"b.flv");
    CLibraryController* library = GetLibraryController(&d.doc);
    ASSERT_TRUE(library);
    for (CMediaVideoStream* item : {a, b}) {
        // The dialog lists the library's videos, so both items have to be added before the swap to
        // appear as rows A and B.
        item->Create(ModelOf(&d.doc), true);
        library->Add(item);
    }
    CPicVideoStream* video = Place(a);
    Select({video});
    section->GetController()->UpdateInspector();
    using nubraui::controls::UI_Dialog;
    // Cancel has to come first: it leaves A in place and adds no step, so the OK run also opens on
    // A and ends with exactly one step. The other way round, the second run would open on B.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        int runs = 0;
        std::u16string title, first;
        std::vector<std::u16string> rows;
        // The driver acts as the user of the modal dialog. It captures variables of this loop
        // round by reference, so the previous driver is put back before they go out of scope.
        auto previous = UI_Dialog::SetScriptedModalDriver([&](UI_Dialog& window) {
            ++runs;
            title = window.UI_GetTitle();
            // Read before the click below, so it is the row that was chosen when the dialog
            // opened.
            first = swapdialogtest::Selected(window);
            for (auto* row : swapdialogtest::ShownRows(window))
                rows.push_back(swapdialogtest::Tree(window)->GetCellString(row, 0));
            // B is chosen in both runs, so the Cancel run shows that a real choice is dropped.
            EXPECT_TRUE(swapdialogtest::Click(window, u"B"));
            if (ok)
                window.RequestDefault();
            else
                window.RequestCancel();
        });
        // The dialog runs inside this call, so the driver's results are ready when it returns.
        section->swapButton->SendValueChanged();
        UI_Dialog::SetScriptedModalDriver(previous);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(title, u"Swap Video");
        EXPECT_EQ(first, u"A") << "the instance's video";
        EXPECT_EQ(rows, (std::vector<std::u16string>{u"A", u"B"}));
        EXPECT_EQ(video->MediaVideoStream(), ok ? b : a);
        EXPECT_EQ(StepTypes(), ok ? std::vector<int>{47} : std::vector<int>{});
    }
    d.doc.Undo();
    EXPECT_EQ(video->MediaVideoStream(), a);
}

TEST(InstHdrVideoText, InformationLinesAndFileNames)
{
    // Seconds have two decimals and are kept between 0 and 2147483647: -3 gives 0.00 and 1e300 the
    // upper limit. Bytes are divided by 1024 and have one decimal: 1536 gives 1.5. The count is
    // unsigned because 3000000000, shown as 2929687.5, is above the signed 32-bit limit.
    struct Case {
        int w, h;
        double seconds;
        uint32_t bytes;
        const char16_t* line;
    } cases[] = {
        {320, 240, 10.05, 1024, u"320 x 240 pixels, 10.05 seconds, 1.0 Kb of video data"},
        {16, 9, 0.5, 1536, u"16 x 9 pixels, 0.50 seconds, 1.5 Kb of video data"},
        {1, 1, -3, 0, u"1 x 1 pixels, 0.00 seconds, 0.0 Kb of video data"},
        {2, 2, 1e300, 3000000000u, u"2 x 2 pixels, 2147483647.00 seconds, 2929687.5 Kb of video data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(PIVideoEmbedModel::InformationLine(c.w, c.h, c.seconds, c.bytes), c.line);
    }
    // Both kinds of slash end a folder part, and a path without one comes back whole.
    EXPECT_EQ(PIVideoEmbedModel::FileNameOf(u"C:\\a\\b.flv"), u"b.flv");
    EXPECT_EQ(PIVideoEmbedModel::FileNameOf(u"/x/y/z.flv"), u"z.flv");
    EXPECT_EQ(PIVideoEmbedModel::FileNameOf(u"plain.flv"), u"plain.flv");
}

} // namespace
