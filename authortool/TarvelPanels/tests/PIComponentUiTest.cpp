// The component parameters section in the real main window, offscreen: the
// example's gauge selected shows its parameters as rows; 80 typed for
// "maximum" is one step that Undo takes back; redone, the value is kept by
// the document folder and the binary document, each saved and reopened, and
// so is the mark the collection editor adds to "marks"; Move Down in a
// scrolled panel brings the moved row back into view; a font name
// parameter's popup fills as it opens and takes a typed name; a definition
// changed while the gauge stays selected rebuilds the rows.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "AppFramework/SketchDocHistory.h"
#include "Components/PropertyInstance.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "SketchView/SketchView.h"
#include "Dialogs/ItemTree.h"
#include "Dialogs/UserPropertyParameterTree.h"
#include "Library/LibraryController.h"
#include "TarvelDialogs/UserPropertiesIlskDialog.h"
#include "TarvelPanels/PIComponentParameters.h"
#include "nubraui/controls/Dialog.h"
#include "TarvelPanels/tests/RecordingMenu.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "TarvelPanels/tests/PIPanelTestWindow.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "nubraui/pellow/QtPellowPresenter.h"
#include "revozodod/FileSupport.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"
#include "AppResources/ResourceManager.h"
#include "ui/UI_TarvelControls_Kesto/Fields.h"
#include "ui/documenttabs/DocumentTabs.h"
#include "ui/documenttabs/SketchViewPanel.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "ui/pellow/PanelManager.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder below the test's output folder that only this process
// uses (mkdtemp), removed with its contents at the end.
struct CompUiScratch {
    CompUiScratch()
    {
        std::string pattern = (fs::path(KESTO_TEST_OUTPUT_DIR) / "component_ui_scratch-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~CompUiScratch()
    {
        std::error_code error;
        if (!path.empty())
            fs::remove_all(path, error);
    }
    CompUiScratch(const CompUiScratch&) = delete;
    CompUiScratch& operator=(const CompUiScratch&) = delete;
    fs::path path;
};

CPicSymbol* CompUiGauge(CSketchView* view)
{
    CViewParentIter frames(view, CViewParentIter::kVisibleLayers);
    while (CPicShape* frame = frames.NextFrame())
        for (CPicObj* o = frame->GetFirstChild(); o; o = o->GetNext())
            if (o->IsPicSymbol())
                return o->GetCPicSymbolPtr();
    return nullptr;
}

CString CompUiValue(CPicSymbol* gauge, const char16_t* name)
{
    if (!gauge)
        return CString(u"(none)");
    CPropertyInstance& instance = gauge->GetPropertyInstance();
    instance.SynchronizeParameters();
    for (const NameValueInfo& p : instance.m_instanceProps.m_params)
        if (p.m_name == CString(name))
            return p.m_value.GetValue();
    return CString(u"(missing)");
}

// The number of items of the "marks" collection, -1 without it.
int CompUiMarks(CPicSymbol* gauge)
{
    if (!gauge)
        return -1;
    CPropertyInstance& instance = gauge->GetPropertyInstance();
    instance.SynchronizeParameters();
    for (const NameValueInfo& p : instance.m_instanceProps.m_params)
        if (p.m_name == CString(u"marks"))
            return p.m_value.GetCollectionItemCount();
    return -1;
}

// A press on a drawn control of the panel at a point, then through the
// panel's keys `erase` Backspaces, the text and Return.
void CompUiType(tarvel::PIPanel& panel, nubraui::controls::UI_View& control, nubraui::ui::PointF at, int erase,
                const std::u16string& text)
{
    using nubraui::ui::KeyboardEvent;
    using nubraui::ui::MouseEvent;
    control.UI_DoMouseEvent(&control, MouseEvent(MouseEvent::kPress, 1, 1, at, 0));
    for (int i = 0; i < erase; ++i)
        panel.UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, 0, nubraui::ui::kKeyBackspace, false));
    for (char16_t c : text)
        panel.UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, c, 0, true));
    panel.UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, u'\r', nubraui::ui::kKeyReturn, false));
}

// The number of steps Undo can take back.
size_t CompUiUndoSteps(CSketchDoc* doc)
{
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    HistoryOf(*doc).GetUndoDescriptors(undo, redo, out);
    return undo.size();
}

// The scratch copy of the example opened, gauge1 clicked on the stage and
// the component parameters section it brings (null members on failure).
struct CompUiSelected {
    kestopro::BaseDocument* document = nullptr;
    TarvelSketchView* sketch = nullptr;
    std::shared_ptr<tarvel::PIComponentParametersSection> section;
};
void CompUiSelectGauge(kestotest::MainWindowHarness& h, tarvel::PIPanel* panel, const fs::path& scratch,
                       CompUiSelected& out)
{
    auto settle = [&] { h.Settle(); };
    out.document = h.Open(scratch / "Components" / "Components.xks");
    ASSERT_TRUE(out.document);
    CKestoToolManager::GetInstance()->DoSetTool(CKestoToolManager::GetInstance()->Gesture());
    SketchViewPanel* stage = h.ActiveStage();
    ASSERT_TRUE(stage);
    out.sketch = stage->GetSketchView();
    h.ClickStage(*stage, SPOINT{260 * 20, 200 * 20});
    tarvel::PropertyInspector* inspector = panel->GetInspector();
    ASSERT_NE(inspector, nullptr);
    for (int i = 0; i < 100 && inspector->GetSelectionType() != tarvel::kSelectionTypeComponent; ++i) {
        QThread::msleep(10);
        settle();
    }
    out.section = std::dynamic_pointer_cast<tarvel::PIComponentParametersSection>(
        inspector->AcquireInspectorSection(tarvel::PIComponentParametersSection::kSectionType));
    settle();
}

// A font name parameter in the real panel: the popup's menu holds the
// device and installed fonts as it opens, the font chosen there is stored,
// and a name typed into the popup goes to it through the panel's keys,
// Return storing it as one step.
// (Run in the window of the gauge's test, after it, in its scratch folder.)
void CompUiFontName(kestotest::MainWindowHarness& h, tarvel::PIPanel* panel, const fs::path& scratch)
{
    fs::create_directories(scratch);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Components", scratch / "Components", fs::copy_options::recursive);
    {
        // The gauge's definition gains a font name parameter.
        const fs::path definition = scratch / "Components" / "LIBRARY" / "Gauge.xml";
        std::string text;
        std::ifstream in(definition);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        in.close();
        const std::string marks = "   <property id=\"marks\">";
        const size_t at = text.find(marks);
        ASSERT_NE(at, std::string::npos);
        text.insert(at, "   <property id=\"face\">\n      <Inspectable name=\"face\" variable=\"face\" category=\"\" "
                        "verbose=\"0\" defaultValue=\"_serif\" type=\"Font Name\" "
                        "uuid=\"9a6c1d20-5b7e-4f31-8c02-6d1e0a4b7f05\"/>\n   </property>\n");
        std::ofstream out(definition, std::ios::trunc);
        out << text;
    }
    {
        auto settle = [&] { h.Settle(); };
        CompUiSelected shown;
        CompUiSelectGauge(h, panel, scratch, shown);
        ASSERT_TRUE(shown.section);
        kestopro::BaseDocument* document = shown.document;
        TarvelSketchView* sketch = shown.sketch;
        auto section = shown.section;
        tarvel::PIComponentParametersSection::TreeRow* faceRow = nullptr;
        for (const auto& row : section->GetRows())
            if (section->RecordOf(row.get())->name == CString(u"face"))
                faceRow = row.get();
        ASSERT_NE(faceRow, nullptr);
        section->OnRowVisibilityChanged(faceRow, true);
        auto* popup = dynamic_cast<tarvel::UI_Popup_Kesto*>(section->GetValueControl(faceRow));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetValueString(), u"_serif");

        using nubraui::ui::MouseEvent;
        {
            // The menu, as the user sees it when the arrow is pressed.
            comppitest::RecordingMenu menu(u"_typewriter");
            const float width = popup->GetFrame().width;
            popup->UI_DoMouseEvent(popup, MouseEvent(MouseEvent::kPress, 1, 1, {width - 6, 6}, 0));
            settle();
            EXPECT_GT(menu.items.size(), 6u) << "the device fonts and the installed ones";
            EXPECT_TRUE(menu.Offered(u"_sans"));
        }
        EXPECT_EQ(CompUiValue(CompUiGauge(sketch), u"face"), CString(u"_typewriter"));

        // Typed in through the panel's keys.
        auto undoSteps = [&] { return CompUiUndoSteps(sketch->GetDocument()); };
        const size_t before = undoSteps();
        CompUiType(*panel, *popup, {10, 6}, 11, u"Mono");
        settle();
        EXPECT_EQ(CompUiValue(CompUiGauge(sketch), u"face"), CString(u"Mono"));
        EXPECT_EQ(undoSteps(), before + 1);
        ASSERT_TRUE(h.app.CloseSpecificDocument(document, true));
        settle();
    }
}

// The gauge's definition changed in the Component Definition dialog while
// gauge1 stays selected: once the library tells of the changed item, the
// rows show the new parameter list and an edit in a row writes the
// parameter that row shows.
// (Run in the window of the gauge's test, after it, in its scratch folder.)
void CompUiDefinitionChange(kestotest::MainWindowHarness& h, tarvel::PIPanel* panel, const fs::path& scratch)
{
    fs::create_directories(scratch);
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Components", scratch / "Components", fs::copy_options::recursive);
    auto settle = [&] { h.Settle(); };
    CompUiSelected shown;
    CompUiSelectGauge(h, panel, scratch, shown);
    ASSERT_TRUE(shown.section);
    kestopro::BaseDocument* document = shown.document;
    TarvelSketchView* sketch = shown.sketch;
    auto section = shown.section;
    auto rowNames = [&] {
        std::vector<std::string> names;
        for (const auto& row : section->GetRows())
            names.push_back(section->RecordOf(row.get())->name.ToUtf8());
        return names;
    };
    ASSERT_EQ(rowNames(), (std::vector<std::string>{"maximum", "label", "mode", "marks"}));

    // The dialog adds a parameter after "maximum" (the class name cleared
    // so that the list can change), then OK.
    CPicSymbol* gauge = CompUiGauge(sketch);
    ASSERT_TRUE(gauge && gauge->GetLibraryPage());
    CDocumentPage* page = gauge->GetLibraryPage();
    using nubraui::controls::UI_Dialog;
    auto previous = UI_Dialog::SetScriptedModalDriver([&](UI_Dialog& window) {
        auto* parameters = dynamic_cast<tarvel::controls::UserPropertyParameterTree*>(
            nubraui::controls::FindViewByID(window, "UI_UPP_ITEM_TREE"));
        auto* className =
            dynamic_cast<nubraui::controls::UI_TextEdit*>(nubraui::controls::FindViewByID(window, "IDC_COMPONENT_AS_CLASS"));
        auto* ok = dynamic_cast<nubraui::controls::UI_TextButton*>(nubraui::controls::FindViewByID(window, "UI_OK"));
        ASSERT_TRUE(parameters && parameters->GetSeparatebar() && className && ok);
        className->UI_UserEditedText(u"");
        className->UI_UserCommitted();
        parameters->SelectAndRevealRow(parameters->GetItemTreeNode(parameters->GetTopLevelRow(0)));
        parameters->GetSeparatebar()->PlusButton()->Click();
        ok->Click();
    });
    const int answer = tarvel::dialogs::DoUserPropertiesIlskDialog(page);
    UI_Dialog::SetScriptedModalDriver(previous);
    ASSERT_EQ(answer, 1);
    CLibraryController* library = sketch->GetDocument()->GetLibraryController();
    ASSERT_TRUE(library);
    library->ItemChanged(page, true, true);
    settle();
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"maximum", "varName", "label", "mode", "marks"}));

    // Typed into the "label" row's field, the text goes to "label".
    tarvel::PIComponentParametersSection::TreeRow* labelRow = nullptr;
    for (const auto& row : section->GetRows())
        if (section->RecordOf(row.get())->name == CString(u"label"))
            labelRow = row.get();
    ASSERT_NE(labelRow, nullptr);
    section->OnRowVisibilityChanged(labelRow, true);
    auto* field = dynamic_cast<tarvel::UI_TextEdit_Kesto*>(section->GetValueControl(labelRow));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetText(), u"Fuel");
    CompUiType(*panel, *field, {4, 4}, 0, u"Oil");
    settle();
    EXPECT_NE(CompUiValue(CompUiGauge(sketch), u"label").ToUtf8().find("Oil"), std::string::npos);
    EXPECT_EQ(CompUiValue(CompUiGauge(sketch), u"varName"), CString(u"defaultValue"));
    ASSERT_TRUE(h.app.CloseSpecificDocument(document, true));
    settle();
}

} // namespace

TEST(PIComponentUi, TheGaugeShowsItsParametersAndKeepsATypedMaximum)
{
    ::setenv("KESTO_RESOURCES_DIR", kestopro::ResourceManager::FindResourceFolder().c_str(), 1);
    tarvel::PropertyInspector::ClearAddedClasses();
    // The copies live in a folder of this process's own: a fixed folder was
    // emptied and filled again by every other run of this test, between this
    // run's save and its reopening.
    const CompUiScratch own;
    ASSERT_FALSE(own.path.empty());
    const fs::path& scratch = own.path;
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Components", scratch / "Components", fs::copy_options::recursive);
    const fs::path copy = scratch / "Components" / "Components.xks";

    kestotest::MainWindowHarness h("kesto_TarvelPanels_component_ui_tests");
    tarvel::RegisterPropertiesPanel();
    {
        h.Show(QSize(1400, 1100));
        auto settle = [&] { h.Settle(); };
        auto settleUntil = [&](const std::function<bool()>& done) {
            for (int i = 0; i < 100 && !done(); ++i) {
                QThread::msleep(10);
                settle();
            }
        };
        std::shared_ptr<tarvel::PIPanel> panel = pitest::ShowPropertiesPanel(h);
        ASSERT_TRUE(panel);
        kestopro::BaseDocument* document = h.Open(copy);
        ASSERT_TRUE(document);
        CKestoToolManager::GetInstance()->DoSetTool(CKestoToolManager::GetInstance()->Gesture());
        SketchViewPanel* stage = h.ActiveStage();
        ASSERT_TRUE(stage);
        TarvelSketchView* sketch = stage->GetSketchView();
        CSketchDoc* doc = sketch->GetDocument();
        // The gauge sits at (200, 180), 120 by 40.
        h.ClickStage(*stage, SPOINT{260 * 20, 200 * 20});
        tarvel::PropertyInspector* inspector = panel->GetInspector();
        ASSERT_NE(inspector, nullptr);
        settleUntil([&] { return inspector->GetSelectionType() == tarvel::kSelectionTypeComponent; });
        ASSERT_EQ(inspector->GetSelectionType(), tarvel::kSelectionTypeComponent);
        auto section = std::dynamic_pointer_cast<tarvel::PIComponentParametersSection>(
            inspector->AcquireInspectorSection(tarvel::PIComponentParametersSection::kSectionType));
        ASSERT_TRUE(section);
        ASSERT_TRUE(section->IsInserted());
        settle();
        std::vector<std::u16string> names;
        for (const auto& row : section->GetRows())
            names.push_back(section->RecordOf(row.get())->name.Str());
        EXPECT_EQ(names, (std::vector<std::u16string>{u"maximum", u"label", u"mode", u"marks"}));

        QWidget* view = h.panels->GetPresenter().ViewOf(panel->GetHostWidget());
        ASSERT_TRUE(view);
        ASSERT_TRUE(pitest::GiveDockRoom(h, view));
        settle();
        view->repaint();
        settle();
        view->grab().toImage().save(
            QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "component_parameters.png").string()));

        auto undoSteps = [&] { return CompUiUndoSteps(doc); };
        const size_t before = undoSteps();
        auto* row = section->GetRows().front().get();
        section->OnRowVisibilityChanged(row, true);
        auto* field = dynamic_cast<tarvel::UI_NumberEdit_Kesto*>(section->GetValueControl(row));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetNumber(), 50);
        // Backspace twice takes "50" away; then 80 and Return.
        CompUiType(*panel, *field, {4, 4}, 2, u"80");
        settle();
        EXPECT_EQ(CompUiValue(CompUiGauge(sketch), u"maximum"), CString(u"80.0"));
        EXPECT_EQ(undoSteps(), before + 1);
        auto menuItem = [&](const QString& menu, const QString& prefix) {
            return h.FindMenuItem(menu, [&](QAction* a) { return a->text().startsWith(prefix); });
        };
        QAction* undo = menuItem(QStringLiteral("Edit"), QStringLiteral("Undo"));
        ASSERT_TRUE(undo);
        undo->trigger();
        settle();
        EXPECT_EQ(CompUiValue(CompUiGauge(sketch), u"maximum"), CString(u"50"));
        QAction* redo = menuItem(QStringLiteral("Edit"), QStringLiteral("Redo"));
        ASSERT_TRUE(redo);
        redo->trigger();
        settle();
        ASSERT_EQ(CompUiValue(CompUiGauge(sketch), u"maximum"), CString(u"80.0"));

        // The marks button opens the collection editor; plus adds a mark.
        auto* marksRow = section->GetRows().back().get();
        section->OnRowVisibilityChanged(marksRow, true);
        auto* marksButton = dynamic_cast<tarvel::KestoTextPictureButton*>(section->GetValueControl(marksRow));
        ASSERT_NE(marksButton, nullptr);
        EXPECT_TRUE(marksButton->IsEnabled());
        ASSERT_EQ(CompUiMarks(CompUiGauge(sketch)), 2);
        std::vector<std::string> columns;
        auto previous = nubraui::controls::UI_Dialog::SetScriptedModalDriver([&](nubraui::controls::UI_Dialog& window) {
            auto* tree = dynamic_cast<tarvel::controls::ItemTree*>(nubraui::controls::FindViewByID(window, "UI_ITEM_TREE"));
            auto* plus = dynamic_cast<tarvel::UI_PictureButton_Kesto*>(nubraui::controls::FindViewByID(window, "UI_PLUS"));
            ASSERT_TRUE(tree && plus && tree->GetHeaderRow());
            for (uint32_t c = 0; c < tree->GetNumberOfColumns(); ++c)
                columns.push_back(
                    CString(tree->GetHeaderRow()->GetColumnTitle(tree->GetHeaderRow()->GetColumnAt(c)).c_str()).ToUtf8());
            plus->Click();
            window.RequestDefault();
        });
        section->ComponentValueInfoButtonChanged(marksButton);
        nubraui::controls::UI_Dialog::SetScriptedModalDriver(previous);
        settle();
        EXPECT_EQ(columns, (std::vector<std::string>{"label", "at"}));
        EXPECT_EQ(CompUiMarks(CompUiGauge(sketch)), 3);
        EXPECT_EQ(CompUiValue(CompUiGauge(sketch), u"maximum"), CString(u"80.0")) << "the mark added keeps the maximum";

        // A definition that leaves its parameters open shows the button
        // strip above the tree; Add puts a parameter on the instance.
        CPicSymbol* gauge = CompUiGauge(sketch);
        ASSERT_TRUE(gauge && gauge->GetLibraryPage());
        gauge->GetLibraryPage()->GetPropertySymbol().m_parametersLocked = 0;
        h.ClickStage(*stage, SPOINT{20 * 20, 20 * 20});
        settleUntil([&] { return inspector->GetSelectionType() != tarvel::kSelectionTypeComponent; });
        h.ClickStage(*stage, SPOINT{260 * 20, 200 * 20});
        settleUntil([&] { return inspector->GetSelectionType() == tarvel::kSelectionTypeComponent; });
        section = std::dynamic_pointer_cast<tarvel::PIComponentParametersSection>(
            inspector->AcquireInspectorSection(tarvel::PIComponentParametersSection::kSectionType));
        ASSERT_TRUE(section);
        settle();
        EXPECT_TRUE(section->buttonSubview->IsVisible());
        EXPECT_TRUE(section->addButton->IsEnabled());
        EXPECT_FALSE(section->removeButton->IsEnabled()) << "no row selected";
        section->addButton->UI_UserChangedValue(1);
        settle();
        EXPECT_EQ(gauge->GetPropertyInstance().m_instanceProps.GetCount(), 5);
        EXPECT_EQ(CompUiValue(gauge, u"varName"), CString(u"defaultValue"));
        EXPECT_EQ(CompUiValue(gauge, u"maximum"), CString(u"80.0")) << "the parameter added keeps the maximum";
        view->repaint();
        settle();
        view->grab().toImage().save(QString::fromStdString(
            (fs::path(KESTO_TEST_OUTPUT_DIR) / "component_parameters_open.png").string()));

        // Move Down scrolls the inspector back to the moved row when the
        // panel had been scrolled past it.
        {
            nubraui::controls::UI_View* content = section->GetParentView();
            auto* scroll = dynamic_cast<tarvel::PIGroupScrollView*>(content ? content->GetParentView() : nullptr);
            ASSERT_NE(scroll, nullptr);
            const auto frame = scroll->GetFrame();
            scroll->SetFrame({frame.x, frame.y, frame.width, 60});
            auto* tree = section->GetTree();
            tree->DeselectAllRows(false);
            tree->SelectRow(section->GetRows().front().get(), true, true);
            scroll->ScrollTo({0, 100000});
            const float scrolled = scroll->GetScrollPosition().y;
            ASSERT_GT(scrolled, 0) << "the short panel scrolls";
            section->moveDownButton->UI_UserChangedValue(1);
            ASSERT_FALSE(tree->GetSelectedRows().empty());
            auto* moved = tree->GetSelectedRows().front();
            EXPECT_EQ(section->RecordOf(moved)->name.ToUtf8(), "maximum");
            EXPECT_EQ(CompUiValue(gauge, u"maximum"), CString(u"80.0")) << "the move keeps the maximum";
            const auto cell = moved->GetCellRect(0);
            const auto treeAt = tree->GetRootFrame();
            const auto contentAt = content->GetRootFrame();
            const float top = treeAt.y - contentAt.y + cell.y - tree->GetViewedContentRectF().y;
            const auto viewed = scroll->GetViewedContentRect();
            EXPECT_LT(scroll->GetScrollPosition().y, scrolled);
            EXPECT_GE(top, viewed.y);
            EXPECT_LE(top + cell.height, viewed.y + viewed.height);
            scroll->SetFrame(frame);
            settle();
        }

        // Saved as a folder and as a binary document, each reopened.
        const fs::path binary = scratch / "Gauge80.ksa";
        ASSERT_TRUE(document->Save());
        ASSERT_TRUE(document->SaveAsFile(revozodod::filesupport::File(CString::FromUtf8(binary.string()).Str())));
        ASSERT_TRUE(h.app.CloseSpecificDocument(document, true));
        settle();
        for (const fs::path& path : {copy, binary}) {
            SCOPED_TRACE(path.string());
            kestopro::BaseDocument* reopened = h.Open(path);
            ASSERT_TRUE(reopened);
            settle();
            SketchViewPanel* again = h.ActiveStage();
            ASSERT_TRUE(again);
            EXPECT_EQ(CompUiValue(CompUiGauge(again->GetSketchView()), u"maximum"), CString(u"80.0"));
            EXPECT_EQ(CompUiValue(CompUiGauge(again->GetSketchView()), u"label"), CString(u"Fuel"));
            EXPECT_EQ(CompUiMarks(CompUiGauge(again->GetSketchView())), 3);
            ASSERT_TRUE(h.app.CloseSpecificDocument(reopened, true));
            settle();
        }
        CompUiFontName(h, panel.get(), scratch / "font");
        CompUiDefinitionChange(h, panel.get(), scratch / "definition");
    }
    h.Close();
}

