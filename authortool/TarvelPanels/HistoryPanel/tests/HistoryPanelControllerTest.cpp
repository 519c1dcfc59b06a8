// The History panel's controller over a document with steps: the rows and
// the marker, moving the marker by Edit > Undo and Edit > Redo, replaying,
// copying and saving steps, clearing the history, the menus and following
// the view.
#include "TarvelPanels/HistoryPanel/tests/HistoryFixture.h"

#include <sys/stat.h>

#include "AppDocuments/Documents.h"
#include "AppDocuments/KsDocument.h"
#include "AppMessages/Messages.h"
#include "Alerts/tests/AlertTestSupport.h"
#include "Dialogs/tests/LayoutRuns.h"
#include "Utility/CStringZ.h"
#include "SketchView/SketchViewMessages.h"
#include "Utility/ConfigurationFolders.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "mivrel/File.h"
#include "nubraui/clipboard/Clipboard.h"
#include "nubraui/controls/Dialog.h"

namespace historytest {
namespace {

namespace fs = std::filesystem;
class HistoryControllerTest : public HistoryFixture {
protected:
    // A fresh history of five steps, the last ones undone, shown in a new
    // panel; no Undo or Redo counted yet.
    void FiveStepsBuilt(int undone)
    {
        s.d.doc.FreeTransactions(0);
        s.d.doc.SetFrameRate(kFirstRate << 16);
        made = 0;
        Steps({kRectangle, kMove, kMove, kDelete, kRectangle});
        for (int i = 0; i < undone; ++i)
            s.d.doc.Undo();
        Build();
        commands.undos = commands.redos = 0;
    }
};

std::vector<uint8_t> Payload(const std::vector<TransactionDescriptor>& steps)
{
    // The record as the stage's Paste reads it, made here on its own: the
    // count (4 bytes, little-endian), then each step's clip record.
    CMemFile file;
    const uint8_t count[4] = {static_cast<uint8_t>(steps.size()), 0, 0, 0};
    file.Write(count, 4);
    for (const TransactionDescriptor& step : steps)
        step.WriteClipFile(file);
    const uint8_t* data = file.GetData();
    return std::vector<uint8_t>(data, data + file.GetLength());
}

TEST_F(HistoryControllerTest, NoStepsMeansNoRowsAndNothingToDo)
{
    Build();
    EXPECT_EQ(list->RowCount(), 0u);
    EXPECT_EQ(controller->GetUndoMarkerItemIndex(), -1);
    EXPECT_TRUE(ButtonsDisabled());
    for (unsigned id : {tarvel::kHistoryClear, tarvel::kHistoryReplay, tarvel::kHistoryCopy,
                        tarvel::kHistorySaveAsCommand})
        EXPECT_FALSE(MenuItemEnabled(id)) << id;
    EXPECT_TRUE(MenuItemEnabled(tarvel::kHistoryViewDefault));
    // A row that is not there answers a default step, never a stale one.
    const TransactionDescriptor* none = controller->GetTransactionDescriptor(3);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetEditType(), 0);
    EXPECT_EQ(none->GetRedrawState(), 2);
}

// The rows follow the document: its done steps, then its undone ones, with
// the marker at the last done one; each new step is a row more.
TEST_F(HistoryControllerTest, RowsAreTheDoneThenTheUndoneStepsAndFollowEachNewStep)
{
    Steps({kRectangle, kMove, kDelete});
    Build();
    EXPECT_EQ(list->RowCount(), 3u);
    EXPECT_EQ(controller->GetUndoMarkerItemIndex(), 2);
    s.d.doc.Undo();
    ksadocmodel::messaging::GetTransactionEndMessageBroadcaster().BroadcastMessage({});
    EXPECT_EQ(list->RowCount(), 3u);
    EXPECT_EQ(controller->GetUndoMarkerItemIndex(), 1);
    EXPECT_EQ(list->GetItemData(2) & HistoryItemTree::kRedoRow, HistoryItemTree::kRedoRow);
    EXPECT_EQ(list->GetItemData(1) & HistoryItemTree::kRedoRow, 0);
    // A new step drops the undone one.
    Step(kMove);
    EXPECT_EQ(list->RowCount(), 3u);
    EXPECT_EQ(controller->GetUndoMarkerItemIndex(), 2);
    EXPECT_EQ(controller->GetTransactionDescriptor(2)->GetEditType(), kMove);
}

// Choosing the row that is to be the last done step runs Edit > Undo or
// Edit > Redo as often as it takes, through the command chain.
TEST_F(HistoryControllerTest, MovingTheMarkerRunsUndoOrRedoAsOftenAsItTakes)
{
    const struct {
        int undone;    // of five steps, before the move
        int position;  // the row to be the last done step
        int undos;
        int redos;
    } cases[] = {
        {0, 0, 4, 0},   // the first row
        {0, -1, 5, 0},  // before the first step
        {0, -4, 5, 0},  // further before
        {0, 4, 0, 0},   // the last done row
        {2, 4, 0, 2},   // the second redo row (U + 1)
        {2, 3, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.undone << " undone, to " << c.position);
        FiveStepsBuilt(c.undone);
        controller->SetUndoState(controller->GetUndoIndexFromItemIndex(c.position));
        EXPECT_EQ(commands.undos, c.undos);
        EXPECT_EQ(commands.redos, c.redos);
        EXPECT_EQ(Applied(), std::max(0, c.position + 1));
        EXPECT_EQ(controller->GetUndoMarkerItemIndex(), std::max(-1, c.position)) << "the rows followed";
        EXPECT_EQ(list->RowCount(), 5u);
    }
}

// The Undo or Redo a marker move runs may come back to the controller and
// ask for another move (a refresh, a message); that nested move does
// nothing, and the outer one runs its own count alone.
TEST_F(HistoryControllerTest, AMoveAskedForWhileTheMarkerMovesDoesNothing)
{
    const struct {
        int undone;    // of five steps, before the move
        int position;  // the outer move's row
        int nested;    // the row asked for while it runs
        int undos;
        int redos;
    } cases[] = {
        {0, 2, -1, 2, 0},  // undoing, asked to undo everything
        {2, 4, 0, 0, 2},   // redoing, asked to undo
        {3, 3, 4, 0, 2},   // redoing, asked to redo further
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.undone << " undone, to " << c.position << ", then " << c.nested);
        FiveStepsBuilt(c.undone);
        bool asked = false;
        commands.during = [&] {
            asked = true;
            controller->SetUndoState(controller->GetUndoIndexFromItemIndex(c.nested));
        };
        controller->SetUndoState(controller->GetUndoIndexFromItemIndex(c.position));
        EXPECT_TRUE(asked);
        EXPECT_EQ(commands.undos, c.undos);
        EXPECT_EQ(commands.redos, c.redos);
        EXPECT_EQ(Applied(), c.position + 1);
        EXPECT_EQ(controller->GetUndoMarkerItemIndex(), c.position);
        // Once the move is over, the next one runs.
        controller->SetUndoState(controller->GetUndoIndexFromItemIndex(-1));
        EXPECT_EQ(Applied(), 0);
    }
}

// A selection of steps without a script can do nothing; a selection with
// one asks about the others first, and a No leaves everything as it was.
TEST_F(HistoryControllerTest, StepsWithoutScriptsDisableTheButtonsOrAreAskedAbout)
{
    Steps({kNoScript, kMove, kNoScript});
    Build();
    Select({0, 2});
    EXPECT_TRUE(controller->IsAllOfSelectionNonExecutable());
    EXPECT_TRUE(ButtonsDisabled());
    for (unsigned id : {tarvel::kHistoryReplay, tarvel::kHistoryCopy, tarvel::kHistorySaveAsCommand})
        EXPECT_FALSE(MenuItemEnabled(id)) << id;

    Select({0, 1});
    EXPECT_TRUE(ButtonsEnabled());
    for (unsigned id : {tarvel::kHistoryReplay, tarvel::kHistoryCopy, tarvel::kHistorySaveAsCommand})
        EXPECT_TRUE(MenuItemEnabled(id)) << id;
    nubraui::clipboard::PutText(u"before");
    alerts.answer = 7;
    controller->OnRightMousePlay();
    controller->OnRightMouseCopy();
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_NE(alerts.shown[0].find("red X"), std::string::npos) << alerts.shown[0];
    EXPECT_EQ(alerts.flags[0], 4u);
    EXPECT_TRUE(scripts.empty());
    std::u16string text;
    ASSERT_TRUE(nubraui::clipboard::GetText(text));
    EXPECT_EQ(text, u"before");

    alerts.answer = 6;
    controller->OnRightMousePlay();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0], controller->GetStepsAsDescriptor({0, 1}).GetJavascript().ToUtf8());
    EXPECT_NE(scripts[0].find("moveSelectionBy"), std::string::npos);
}

TEST_F(HistoryControllerTest, ReplayRecordsOneStepOfItsOwnThatUndoTakesBack)
{
    Steps({kRectangle, kMove, kDelete});
    Build();
    // One step: a step of that step's own type.
    Select({1});
    controller->OnRightMousePlay();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(DoneTypes(), (std::vector<int>{kRectangle, kMove, kDelete, kMove}));
    EXPECT_EQ(list->RowCount(), 4u) << "the new step is a row";
    EXPECT_EQ(Applied(), 4);

    // Three: one "Replay Steps" step with the merged script.
    Select({0, 1, 2});
    const TransactionDescriptor merged = controller->GetStepsAsDescriptor({0, 1, 2});
    EXPECT_EQ(merged.GetEditType(), kReplaySteps);
    EXPECT_EQ(merged.GetUndoString().ToUtf8(), "Replay Steps");
    TransactionDescriptor expected = *controller->GetTransactionDescriptor(0);
    expected.Merge(controller->GetTransactionDescriptor(1));
    expected.Merge(controller->GetTransactionDescriptor(2));
    EXPECT_EQ(merged.GetJavascript().ToUtf8(), expected.GetJavascript().ToUtf8());
    controller->OnRightMousePlay();
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[1], expected.GetJavascript().ToUtf8());
    EXPECT_EQ(DoneTypes(), (std::vector<int>{kRectangle, kMove, kDelete, kMove, kReplaySteps}));
    EXPECT_EQ(Applied(), 5);
    s.d.doc.Undo();
    EXPECT_EQ(Applied(), 4);
    EXPECT_EQ(DoneTypes().size(), 4u);

    // Without an active stage view nothing runs.
    active = nullptr;
    controller->PlaySteps({0}, true);
    EXPECT_EQ(scripts.size(), 2u);
}

// Copy Steps puts the scripts on the clipboard as text and the steps as the
// record the stage's Paste replays; a record cut short replays nothing.
TEST_F(HistoryControllerTest, CopiedStepsAreTheScriptsAndARecordThatPasteReplays)
{
    Steps({kRectangle, kMove, kDelete});
    Build();
    Select({0, 2});
    controller->OnRightMouseCopy();
    EXPECT_TRUE(alerts.shown.empty());
    const std::string first = controller->GetTransactionDescriptor(0)->GetJavascript().ToUtf8();
    const std::string second = controller->GetTransactionDescriptor(2)->GetJavascript().ToUtf8();
    std::u16string text;
    ASSERT_TRUE(nubraui::clipboard::GetText(text));
    EXPECT_EQ(CString(text).ToUtf8(), first + "\r" + second + "\r");
    std::vector<uint8_t> record;
    ASSERT_TRUE(nubraui::clipboard::GetData(stageclipboard::kHistoryDataType, record));
    ASSERT_GE(record.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.begin() + 4), (std::vector<uint8_t>{2, 0, 0, 0}));
    EXPECT_EQ(record, Payload({*controller->GetTransactionDescriptor(0), *controller->GetTransactionDescriptor(2)}))
        << "byte for byte what the paste reads";
    std::vector<TransactionDescriptor> read;
    ASSERT_TRUE(stageclipboard::ReadHistorySteps(record, read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].GetEditType(), kDelete);

    // Edit > Paste on the stage replays both, as one step.
    s.view.HandleEditPaste(true, false);
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0], first + "\r" + second + "\r");
    EXPECT_EQ(DoneTypes().size(), 4u);

    // The same record cut short, or of no step: nothing runs.
    for (size_t keep : {record.size() - 1, size_t{4}, size_t{2}}) {
        nubraui::clipboard::Content content;
        content.hasText = true;
        content.text = text;
        content.data[stageclipboard::kHistoryDataType] = std::vector<uint8_t>(record.begin(), record.begin() + keep);
        nubraui::clipboard::PutContent(content);
        s.view.HandleEditPaste(true, false);
        EXPECT_EQ(scripts.size(), 1u) << keep;
    }
}

// Save As Command writes the steps, commented, into the Commands folder
// under the name asked for; the menu lists it.
class HistorySaveTest : public HistoryFixture {
protected:
    // Runs Save As Command with the name typed into its dialog (OK), or
    // cancelled (empty name).
    void Save(const char16_t* name)
    {
        dialogtest::LayoutRuns runs([&](nubraui::controls::UI_Dialog& dialog) {
            auto* field = dynamic_cast<nubraui::controls::UI_TextEdit*>(nubraui::controls::FindViewByID(dialog, "UI_CMDNAME"));
            ASSERT_NE(field, nullptr);
            if (!*name) {
                dialog.RequestCancel();
                return;
            }
            field->UI_UserEditedText(name);
            dialog.RequestDefault();
            // A name refused keeps the dialog open: the user gives up.
            if (!dialog.IsClosed())
                dialog.RequestCancel();
        });
        controller->OnRightMouseSaveAsCommand();
    }
    fs::path Folder() const
    {
        return fs::path(SketchUtilities::GetConfigurationPath("$$$/private/IDS_COMMANDS_DIR=Commands", true,
                                                              SketchUtilities::kUserConfig)
                            .ToUtf8());
    }
};

TEST_F(HistorySaveTest, TheFileHoldsTheHeaderAndEachStepCommentedAndTheMenuListsIt)
{
    TransactionDescriptor twoLines = Descriptor(kDelete);
    twoLines.SetUndoString(CString(u"Delete\nthe box"));
    Step(Descriptor(kMove));
    Step(twoLines);
    Build();
    Select({0, 1});
    Save(u"Tidy up");
    const fs::path file = Folder() / "Tidy up.jsks";
    ASSERT_TRUE(fs::exists(file));
    const std::string move = controller->GetTransactionDescriptor(0)->GetJavascript().ToUtf8();
    CString moveUser;
    controller->GetTransactionDescriptor(0)->GetUserString(moveUser);
    CStringZ product;
    product.LoadString("$$$/private/IDS_KESTO_NAME_FULL=Corvane Kesto Professional");
    const std::string expected = "\xEF\xBB\xBF//\r// Tidy up\r//\r// This command was recorded by " +
                                 product.ToUtf8() + ".\r//\r\r// " +
                                 moveUser.ToUtf8() + "\r" + move +
                                 "\r\r// Delete\r//    the box\rks.getDocumentDOM().deleteSelection();\r\r\r";
    EXPECT_EQ(ReadFile(file), expected);
    const std::vector<std::u16string>& listed = app.GetSavedCommands();
    EXPECT_NE(std::find(listed.begin(), listed.end(), u"Tidy up"), listed.end()) << "the Commands menu lists it";

    // Cancelled, nothing is written.
    fs::remove(file);
    Save(u"");
    EXPECT_FALSE(fs::exists(file));
}

// Steps that cannot be replayed are asked about before the dialog: No
// saves nothing; Yes saves the command, where such a step is only its
// comment, with no script to run.
TEST_F(HistorySaveTest, StepsWithoutScriptsAreAskedAboutBeforeTheCommandIsSaved)
{
    Steps({kNoScript, kMove});
    Build();
    Select({0, 1});
    const fs::path file = Folder() / "Mixed.jsks";
    alerts.answer = 7;
    Save(u"Mixed");
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].find("red X"), std::string::npos) << alerts.shown[0];
    EXPECT_EQ(alerts.flags[0], 4u);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(app.GetSavedCommands().empty());

    alerts.answer = 6;
    Save(u"Mixed");
    EXPECT_EQ(alerts.shown.size(), 2u) << "asked again, and nothing else";
    CString skipped, moved;
    controller->GetTransactionDescriptor(0)->GetUserString(skipped);
    controller->GetTransactionDescriptor(1)->GetUserString(moved);
    const std::string move = controller->GetTransactionDescriptor(1)->GetJavascript().ToUtf8();
    const std::string text = ReadFile(file);
    const std::string steps = "// " + skipped.ToUtf8() + "\r\r// " + moved.ToUtf8() + "\r" + move + "\r\r\r";
    ASSERT_GE(text.size(), steps.size());
    EXPECT_EQ(text.substr(text.size() - steps.size()), steps);
    EXPECT_EQ(text.find("\xEF\xBB\xBF//\r// Mixed\r"), 0u);
    const std::vector<std::u16string>& listed = app.GetSavedCommands();
    EXPECT_NE(std::find(listed.begin(), listed.end(), u"Mixed"), listed.end());
}

// A command of that name is replaced only when the user says so; until
// then it stays as it was.
TEST_F(HistorySaveTest, AnExistingCommandIsReplacedOnlyAfterTheUserAgrees)
{
    Steps({kMove});
    Build();
    Select({0});
    fs::create_directories(Folder());
    const fs::path file = Folder() / "Twice.jsks";
    std::ofstream(file, std::ios::binary) << "old";
    ::chmod(file.c_str(), 0640);
    alerttest::BoxDriver boxes(alerttest::Press(tarvel::alerts::UI_MessageBox::kButtonNo));
    Save(u"Twice");
    EXPECT_EQ(ReadFile(file), "old");
    boxes.SetAct(alerttest::Press(tarvel::alerts::UI_MessageBox::kButtonYes));
    Save(u"Twice");
    EXPECT_NE(ReadFile(file).find("moveSelectionBy"), std::string::npos);
    struct stat mode {};
    ASSERT_EQ(::stat(file.c_str(), &mode), 0);
    EXPECT_EQ(mode.st_mode & 0777, 0640u) << "it keeps its permissions";
    for (const auto& entry : fs::directory_iterator(Folder()))
        EXPECT_EQ(entry.path().filename().string().front() == '.', false) << "no file is left half made";
}

TEST(HistoryCommandNames, ANameIsOneFileOfTheCommandsFolder)
{
    const struct {
        const char16_t* name;
        bool safe;
    } cases[] = {
        {u"Tidy up", true}, {u"a.b", true},    {u"", false},      {u"../up", false}, {u"..", false},
        {u"a/b", false},    {u"a\\b", false},  {u"tab\there", false}, {u"line\nend", false},
        {u"del\x7f", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HistoryPanelController::IsSafeCommandName(CString(c.name)), c.safe) << CString(c.name).ToUtf8();
    EXPECT_FALSE(HistoryPanelController::IsSafeCommandName(CString(std::u16string(u"nul\0x", 5))));
}

// A write that fails leaves the old command whole, and no file beside it.
TEST(HistoryCommandFile, AFailedWriteLeavesTheOldCommandAndNoOtherFile)
{
    ScratchHome home;
    const fs::path kept = home.root / "kept.jsks";
    std::ofstream(kept, std::ios::binary) << "old";
    // A folder in the file's place cannot be replaced by the file.
    const fs::path blocked = home.root / "blocked.jsks";
    fs::create_directories(blocked / "inside");
    std::string error;
    EXPECT_FALSE(HistoryPanelController::WriteCommandFile(blocked.string(), CString(u"new"), error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    // A folder that is not there takes no file at all.
    EXPECT_FALSE(
        HistoryPanelController::WriteCommandFile((home.root / "missing" / "x.jsks").string(), CString(u"new"), error));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(home.root))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"blocked.jsks", "kept.jsks"}));
    EXPECT_EQ(ReadFile(kept), "old");
    ASSERT_TRUE(HistoryPanelController::WriteCommandFile(kept.string(), CString(u"new \u00e9"), error));
    EXPECT_EQ(ReadFile(kept), "\xEF\xBB\xBFnew \xC3\xA9");
}

TEST_F(HistoryControllerTest, ClearHistoryAsksThenLeavesNothingToUndo)
{
    Steps({kRectangle, kMove});
    s.d.doc.Undo();
    Build();
    EXPECT_TRUE(MenuItemEnabled(tarvel::kHistoryClear));
    alerts.answer = 7;
    controller->HandleMenuCommands(tarvel::kHistoryClear);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].find("Clearing the History"), std::string::npos);
    EXPECT_EQ(list->RowCount(), 2u) << "No changes nothing";
    alerts.answer = 6;
    controller->HandleMenuCommands(tarvel::kHistoryClear);
    EXPECT_EQ(list->RowCount(), 0u);
    EXPECT_EQ(s.d.doc.GetCurrentUndo(), nullptr);
    EXPECT_EQ(s.d.doc.GetCurrentRedo(), nullptr);
    CString undo;
    EXPECT_FALSE(s.view.CanEditUndo(undo));
    EXPECT_FALSE(MenuItemEnabled(tarvel::kHistoryClear));
}

// The panel follows the stage view: the view or its document going empties
// the rows; a script tab becoming active disables the panel and keeps them.
TEST_F(HistoryControllerTest, TheRowsFollowTheViewAndItsDocument)
{
    Steps({kRectangle, kMove});
    Build();
    ASSERT_EQ(list->RowCount(), 2u);
    EXPECT_EQ(panel->GetFollowedView(), &s.view);

    // A script tab is active: the application announces a view without a
    // stage.
    app.NotifyDocumentViewActivationChanged(nullptr);
    EXPECT_FALSE(list->IsEnabled());
    EXPECT_EQ(list->RowCount(), 2u) << "kept while disabled";
    Step(kDelete);
    EXPECT_EQ(list->RowCount(), 2u) << "no refresh while disabled";
    panel->SetDisabled(false);

    GetUnlinkSketchViewBroadcaster().BroadcastMessage(UnlinkSketchViewMessage{&s.view});
    EXPECT_EQ(list->RowCount(), 0u);
    EXPECT_EQ(panel->GetFollowedView(), nullptr);
    EXPECT_TRUE(ButtonsDisabled());
    controller->UpdateInspector();
    EXPECT_EQ(list->RowCount(), 3u) << "the active view is followed again";

    // Another document closing changes nothing; the shown one empties the rows.
    kestopro::KsDocument other(4);
    kestopro::messaging::GetUnlinkKsDocumentMessageBroadcaster().BroadcastMessage({&other});
    EXPECT_EQ(list->RowCount(), 3u);
    controller->NotifyHistoryChanged(nullptr);
    EXPECT_EQ(list->RowCount(), 0u);
    EXPECT_EQ(controller->GetShownDocument(), nullptr);
}

// A drawing document of the test's own: its first scene, a stage view on
// it and the document's view the application announces. When the document
// closes, its stage lets go of the page as the document tabs do, after
// whoever listened before it (`closing` tells what the panel had then).
struct OtherDrawing : orrin::messaging::Listener<const kestopro::messaging::UnlinkKsDocumentMessage&> {
    class View : public kestopro::DocumentView {
    public:
        View(kestopro::BaseDocument& document, CSketchView* view) : DocumentView(document), m_view(view) {}
        bool IsKsDocumentView() const override { return true; }
        bool IsTextDocumentView() const override { return false; }
        CSketchView* GetSketchView() override { return m_view; }

    private:
        CSketchView* m_view;
    };
    OtherDrawing()
    {
        document->InitNewDocument(u"Other");
        stage.SetPage(doc()->GetFirstPage());
        ListenTo(kestopro::messaging::GetUnlinkKsDocumentMessageBroadcaster());
    }
    ~OtherDrawing() override
    {
        StopListening();
        stage.SetPage(nullptr);
        document.reset();
    }
    void ListenToMessage(const kestopro::messaging::UnlinkKsDocumentMessage& message) override
    {
        if (message.document != identity)
            return;
        if (closing)
            closing();
        stage.SetPage(nullptr);
    }
    CSketchDoc* doc() const { return document->GetSketchDoc(); }
    void Step(EDIT_TYPE type)
    {
        CDocumentPage* page = doc()->GetFirstPage();
        TransactionBlock block(page);
        block.BeginTransaction(CDocumentPage::kTransEdit, HistoryScene::Descriptor(type));
        doc()->SaveUndo();
        doc()->SetFrameRate(12 << 16);
        block.EndTransaction();
    }
    void Close() { document.reset(); }

    std::unique_ptr<kestopro::KsDocument> document = std::make_unique<kestopro::KsDocument>(0);
    // The document the message names (the pointer above is null by then).
    const kestopro::BaseDocument* const identity = document.get();
    sketchviewtest::TestSketchView stage;
    View view{*document, &stage};
    std::function<void()> closing;
};

// Another drawing's stage view the application announces as active is
// followed, with that drawing's steps; the drawing shown closing empties
// the rows, and one not shown changes nothing.
TEST_F(HistoryControllerTest, AnotherDrawingBecomingActiveIsShownUntilItCloses)
{
    Steps({kRectangle, kMove});
    Build();
    ASSERT_EQ(list->RowCount(), 2u);
    OtherDrawing other;
    other.Step(kDelete);
    active = &other.stage;
    app.NotifyDocumentViewActivationChanged(&other.view);
    EXPECT_EQ(panel->GetFollowedView(), &other.stage);
    EXPECT_EQ(controller->GetShownDocument(), other.doc());
    EXPECT_TRUE(list->IsEnabled());
    ASSERT_EQ(list->RowCount(), 1u);
    EXPECT_EQ(controller->GetTransactionDescriptor(0)->GetEditType(), kDelete);

    // Back to the first drawing, and once more to the other one.
    active = &s.view;
    kestopro::KsDocument unshown(0);
    OtherDrawing::View first(unshown, &s.view);
    app.NotifyDocumentViewActivationChanged(&first);
    EXPECT_EQ(controller->GetShownDocument(), &s.d.doc);
    EXPECT_EQ(list->RowCount(), 2u);
    active = &other.stage;
    app.NotifyDocumentViewActivationChanged(&other.view);
    ASSERT_EQ(list->RowCount(), 1u);

    // A drawing not shown closes: nothing changes.
    {
        OtherDrawing third;
        third.Step(kMove);
        third.Close();
    }
    EXPECT_EQ(list->RowCount(), 1u);
    EXPECT_EQ(controller->GetShownDocument(), other.doc());
    // The shown one closes: no rows, nothing to do, from the document's
    // message alone (its view still shows its page then).
    size_t rows = 99;
    const CSketchDoc* shown = other.doc();
    bool buttonsOff = false, clearOn = true;
    other.closing = [&] {
        rows = list->RowCount();
        shown = controller->GetShownDocument();
        buttonsOff = ButtonsDisabled();
        clearOn = MenuItemEnabled(tarvel::kHistoryClear);
    };
    other.Close();
    EXPECT_EQ(rows, 0u);
    EXPECT_EQ(shown, nullptr);
    EXPECT_TRUE(buttonsOff);
    EXPECT_FALSE(clearOn);
    active = nullptr;
    controller->UpdateInspector();
    EXPECT_EQ(list->RowCount(), 0u);
}

// The followed view showing another page, and a step's descriptor changed
// in place (a text step named anew as typing goes on), each refresh the
// rows; another view's page changes nothing.
TEST_F(HistoryControllerTest, ANewPageOfTheViewOrAStepDescribedAnewRefreshesTheRows)
{
    Steps({kRectangle, kMove, kDelete});
    Build();
    ASSERT_EQ(list->RowCount(), 3u);
    CDocumentPage* second = s.AddScene(u"Scene 2");

    // Steps dropped without a transaction: the rows are stale until told.
    s.d.doc.FreeTransactions(1);
    ASSERT_EQ(list->RowCount(), 3u);
    sketchviewtest::TestSketchView elsewhere;
    elsewhere.SetPage(second);
    EXPECT_EQ(list->RowCount(), 3u) << "not the followed view";
    elsewhere.SetPage(&s.d.scene);
    s.view.SetPage(second);
    EXPECT_EQ(list->RowCount(), 1u);
    EXPECT_EQ(controller->GetTransactionDescriptor(0)->GetEditType(), kDelete);
    s.view.SetPage(&s.d.scene);

    Step(kMove);
    ASSERT_EQ(list->RowCount(), 2u);
    const std::string before = controller->GetTransactionDescriptor(1)->GetJavascript().ToUtf8();
    s.d.doc.GetCurrentUndo()->m_descriptor.SetArguments(1, SPOINT{60, 80});
    EXPECT_EQ(controller->GetTransactionDescriptor(1)->GetJavascript().ToUtf8(), before) << "not told yet";
    ksadocmodel::messaging::GetTransactionDescriptorUpdatedMessageBroadcaster().BroadcastMessage({});
    const std::string after = controller->GetTransactionDescriptor(1)->GetJavascript().ToUtf8();
    EXPECT_NE(after, before);
    EXPECT_NE(after.find("moveSelectionBy({x:3, y:4})"), std::string::npos) << before << " then " << after;
}

// While an undo runs, the ends of its transactions leave the rows alone:
// they are made again once it is over, when the application is next idle.
TEST_F(HistoryControllerTest, AnUndoOrRedoRefreshesTheRowsOnceItIsOver)
{
    Steps({kRectangle, kMove, kDelete});
    Build();
    ASSERT_EQ(controller->GetUndoMarkerItemIndex(), 2);
    orrin::uisupport::IdleTaskQueue::Get().Clear();
    for (bool undo : {true, false}) {
        SCOPED_TRACE(undo ? "undo" : "redo");
        const int before = controller->GetUndoMarkerItemIndex();
        if (undo)
            s.d.doc.Undo();
        else
            s.d.doc.Redo();
        EXPECT_EQ(Applied(), undo ? 2 : 3);
        EXPECT_EQ(controller->GetUndoMarkerItemIndex(), before) << "not while it ran";
        EXPECT_EQ(orrin::uisupport::IdleTaskQueue::Get().GetCount(), 1u);
        orrin::uisupport::IdleTaskQueue::Get().RunAll();
        EXPECT_EQ(controller->GetUndoMarkerItemIndex(), undo ? 1 : 2);
        EXPECT_EQ(list->GetItemData(2) & HistoryItemTree::kRedoRow, undo ? HistoryItemTree::kRedoRow : 0);
    }
}

// The refresh after an undo waits until the undo is over, and a panel
// gone by then is never reached.
TEST_F(HistoryControllerTest, TheDeferredRefreshRunsLaterAndNeverAfterThePanelWent)
{
    Steps({kRectangle, kMove});
    Build();
    panel->SetFollowedView(nullptr);
    ksadocmodel::messaging::GetTransactionEndMessageBroadcaster().BroadcastMessage({});
    EXPECT_EQ(panel->GetFollowedView(), nullptr) << "not yet";
    EXPECT_EQ(orrin::uisupport::IdleTaskQueue::Get().GetCount(), 1u);
    ksadocmodel::messaging::GetTransactionEndMessageBroadcaster().BroadcastMessage({});
    EXPECT_EQ(orrin::uisupport::IdleTaskQueue::Get().GetCount(), 1u) << "one refresh for many ends";
    orrin::uisupport::IdleTaskQueue::Get().RunAll();
    EXPECT_EQ(panel->GetFollowedView(), &s.view);

    panel->SetFollowedView(nullptr);
    ksadocmodel::messaging::GetTransactionEndMessageBroadcaster().BroadcastMessage({});
    ASSERT_EQ(orrin::uisupport::IdleTaskQueue::Get().GetCount(), 1u);
    panel.reset();
    // The task finds its controller gone and does nothing.
    EXPECT_NO_THROW(orrin::uisupport::IdleTaskQueue::Get().RunAll());
}

// Eight surplus rows or more are all made anew; fewer are taken from the
// end, and the rows that stay are the same rows.
TEST_F(HistoryControllerTest, ARefreshRebuildsTheRowsOnlyPastEightSurplusOnes)
{
    for (int i = 0; i < 12; ++i)
        Step(kMove);
    Build();
    ASSERT_EQ(list->RowCount(), 12u);
    const uint64_t made = list->RowsMade();
    HistoryItemTree::Row* first = list->RowAt(0);
    s.d.doc.FreeTransactions(5);
    controller->UpdateInspector();
    EXPECT_EQ(list->RowCount(), 5u);
    EXPECT_EQ(list->RowAt(0), first) << "7 surplus rows taken from the end";
    EXPECT_EQ(list->RowsMade(), made);
    for (int i = 0; i < 9; ++i)
        Step(kMove);
    EXPECT_EQ(list->RowCount(), 14u);
    s.d.doc.FreeTransactions(2);
    controller->UpdateInspector();
    EXPECT_EQ(list->RowCount(), 2u);
    EXPECT_EQ(list->RowsMade(), made + 9 + 2) << "12 surplus rows: all made anew";
}

} // namespace
} // namespace historytest
