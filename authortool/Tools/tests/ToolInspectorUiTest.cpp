// The tools' sections of the Properties panel in the real main window,
// offscreen, on a copy of the Welcome example with nothing selected: the
// rectangle tool's header and corner radii (a radius typed with the lock on
// rounds the next rectangle drawn; the primitive tool keeps its own), the
// pencil's smoothing kept over a restart, the text tool's classic sections
// (their font list following the active document), and, for a player with
// rich text, its rich text sections and a rich text container it makes.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "ColorManagement/manager/ColorManager.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/Curve.h"
#include "Geometry/Shape.h"
#include "ObjectStore/PicShape.h"
#include "Preferences/KSPreferences.h"
#include "LiveStage/LiveStage.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "TarvelPanels/TarvelPIPrimitives.h"
#include "Tools/src/TarvelToolPI.h"
#include "Tools/src/TarvelToolPIShape.h"
#include "Tools/src/TarvelToolPIText.h"
#include "TarvelPanels/TarvelPIText.h"
#include "ksadocmodel/messaging/src/Messages.h"
#include "TarvelPanels/TarvelPITextVeldspar.h"
#include "TarvelPanels/TarvelPITextVeldsparChar.h"
#include "TarvelPanels/TarvelPITextVeldsparContainer.h"
#include "TarvelPanels/TarvelPITextVeldsparPara.h"
#include "TestMovie/PlayerManager.h"
#include "Stage/core/StageCoreLibrary.h"
#include "Utility/ConfigurationFolders.h"
#include "DrawingTools/TextTool.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/PicVeldsparTextSelection.h"
#include "ObjectStore/FontElem.h"
#include "Library/LibraryController.h"
#include "ObjectStore/LibraryDocument.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "AppFramework/SketchDocModel.h"
#include "ObjectStore/TextStyle.h"
#include "FontManagement/FontManagerBase.h"
#include "ui/UI_TarvelControls_Kesto/Buttons.h"
#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "ui/UI_TarvelControls_Kesto/Popups.h"
#include "AppFramework/SketchDoc.h"
#include "History/TransactionDescriptor.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "nubraui/clipboard/Clipboard.h"
#include "nubraui/controls/Controls.h"
#include "nubraui/controls/PictureControls.h"
#include "AppResources/ResourceManager.h"
#include "shell/tests/ShellTestSupport.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "ui/UI_TarvelControls_Kesto/ColorFields.h"
#include "ui/documenttabs/SketchViewPanel.h"
#include "ui/documenttabs/tests/MainWindowHarness.h"
#include "ui/pellow/PanelManager.h"
#include "ui/pellow/front/PanelHostFront.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRectangleTool = 33325;
constexpr int kRectanglePrimitiveTool = 33713;
constexpr int kPencilTool = 33512;

void TypeInto(tarvel::UI_HotTextNumber_Kesto& field, const std::string& text)
{
    using nubraui::ui::KeyboardEvent;
    for (char c : text)
        field.UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, static_cast<char16_t>(c), 0, true));
    field.UI_DoKeyboardEvent(nullptr, KeyboardEvent(KeyboardEvent::kPress, u'\r', nubraui::ui::kKeyReturn, false));
}

class ToolInspectorUi : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("KESTO_RESOURCES_DIR", kestopro::ResourceManager::FindResourceFolder().c_str(), 1);
        tarvel::PropertyInspector::ClearAddedClasses();
        h = std::make_unique<kestotest::MainWindowHarness>("kesto_TarvelPanels_tool_inspector_ui_tests");
        tarvel::RegisterPropertiesPanel();
        h->Show();
        if (!Panel() || !Panel()->IsPanelVisible()) {
            QAction* item = h->FindMenuItem(QStringLiteral("Window"),
                                            [](QAction* a) { return a->text().startsWith(QStringLiteral("Properties")); });
            ASSERT_TRUE(item);
            item->trigger();
            h->Settle();
        }
        ASSERT_TRUE(Panel());
        // The stage movie is in the configuration before the first document
        // opens, so that every document's live stage loads it.
        ASSERT_TRUE(WriteStageMovieMarker(
            SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
        const fs::path folder = kestotest::ScratchFolder("tool-inspector-ui");
        fs::remove_all(folder / "Welcome");
        fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome", fs::copy_options::recursive);
        ASSERT_TRUE(h->Open(folder / "Welcome" / "Welcome.xks"));
        stage = h->ActiveStage();
        ASSERT_TRUE(stage);
        view = stage->GetSketchView();
        tools = CKestoToolManager::GetInstance();
        view->HandleEditDeselectAll();
    }

    void TearDown() override
    {
        if (tools)
            tools->useObjectDrawingModel = false;
        if (h)
            h->Close();
        pellowhost::PanelFactory::RegisterPanelClass(tarvel::PIPanel::kID, nullptr);
        tarvel::PropertyInspector::ClearAddedClasses();
        ::unsetenv("KESTO_RESOURCES_DIR");
    }

    static std::shared_ptr<tarvel::PIPanel> Panel()
    {
        return std::dynamic_pointer_cast<tarvel::PIPanel>(pellowhost::PanelManager::Instance().GetPanel(268));
    }
    tarvel::PropertyInspector* Inspector() { return Panel()->GetInspector(); }
    template <class Section>
    std::shared_ptr<Section> Acquire(int type)
    {
        return std::dynamic_pointer_cast<Section>(Inspector()->AcquireInspectorSection(type));
    }
    void Refresh()
    {
        for (int i = 0; i < 3; ++i) {
            h->Settle();
            std::this_thread::sleep_for(std::chrono::milliseconds(12));
        }
        h->Settle();
        Inspector()->UpdateInspector();
    }
    void Choose(int toolID)
    {
        tools->ActivateTool(toolID);
        Refresh();
    }
    // A drag on the stage between two points in pixels.
    void DragOnStage(SPOINT fromPixels, SPOINT toPixels)
    {
        QWidget* viewport = stage->GetScrollView()->viewport();
        const QPointF from = kestotest::MainWindowHarness::ViewportPoint(*stage, SPOINT{fromPixels.x * 20, fromPixels.y * 20});
        const QPointF to = kestotest::MainWindowHarness::ViewportPoint(*stage, SPOINT{toPixels.x * 20, toPixels.y * 20});
        QMouseEvent down(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &down);
        for (int i = 1; i <= 6; ++i) {
            const QPointF at = from + (to - from) * (i / 6.0);
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            h->Settle();
        }
        QMouseEvent up(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(viewport, &up);
        Refresh();
    }

    // A click at a page point in pixels.
    void ClickOnStage(SPOINT pixels)
    {
        QWidget* viewport = stage->GetScrollView()->viewport();
        const QPointF at = kestotest::MainWindowHarness::ViewportPoint(*stage, SPOINT{pixels.x * 20, pixels.y * 20});
        QMouseEvent down(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(viewport, &up);
        h->Settle();
    }
    // A key pressed and released on the stage, as the toolkit delivers it.
    void KeyOnStage(Qt::Key key, const QString& text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* scroll = stage->GetScrollView();
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(scroll, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(scroll, &release);
        h->Settle();
    }
    // Letters and spaces typed on the stage, a key each.
    void TypeOnStage(const std::string& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        for (char c : text)
            KeyOnStage(static_cast<Qt::Key>(QChar(c).toUpper().unicode()), QString(QChar(c)), modifiers);
    }
    // The Edit menu's item of a shortcut.
    QAction* EditItem(const char* shortcut)
    {
        const QKeySequence keys(QString::fromLatin1(shortcut));
        return h->FindMenuItem(QStringLiteral("Edit"), [&](QAction* a) { return a->shortcut() == keys; });
    }

    // A copy of the Welcome document targeting the shipped player 10 with
    // ActionScript 3, "Veldspar text" on: a click of the text tool makes a
    // rich text container. The stage movie is in the application's
    // configuration before the document opens.
    CSketchDoc* OpenRichTextDocument(const char* scratch)
    {
        EXPECT_TRUE(WriteStageMovieMarker(
            SketchUtilities::GetConfigurationPath(true, SketchUtilities::kAppConfig).ToUtf8()));
        h->app.CloseAllOpenDocuments(false);
        h->Settle();
        const fs::path folder = kestotest::ScratchFolder(scratch);
        fs::remove_all(folder / "Welcome");
        fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome", fs::copy_options::recursive);
        if (!h->Open(folder / "Welcome" / "Welcome.xks") || !(stage = h->ActiveStage()))
            return nullptr;
        view = stage->GetSketchView();
        view->HandleEditDeselectAll();
        CSketchDoc* doc = view->GetDocument();
        if (!doc)
            return nullptr;
        // The players the application ships (its configuration's Players
        // folder), read as the application reads them.
        PlayerManager* players = PlayerManager::Instance();
        players->GetPlayerLibraries();
        if (!players->GetPlayerLibraryByID(CString(u"KestoPlayer10")))
            players->ParsePlayerXML(CString::FromUtf8(
                (fs::path(KESTO_EXAMPLES_DIR).parent_path() / "resources" / "players" / "KestoPlayers.xml").string()));
        // Kesto Player 10 and ActionScript 3, as the document's target
        // popups set them.
        doc->WritePublishProfileInt(u"Vector", u"Version", 10);
        doc->WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);
        doc->WritePublishProfileString(u"Vector", u"External Player", CString(u"KestoPlayer10"));
        PlayerLibrary* player = players->GetCurrentPlayerLibrary(doc);
        EXPECT_TRUE(player && player->m_builtIn);
        EXPECT_TRUE(doc->CanUseVeldsparText()) << "the shipped player 10 lists rich text";
        kestoprocore::KSPreferences::WriteProfileInt(u"TextOptionsPanel", u"Veldspar text", 1);
        tools->Text()->SetCreateVeldsparText(true);
        return doc;
    }
    // The text tool and its preferences as the other tests expect them.
    void EndRichText()
    {
        tools->Text()->SetCreateVeldsparText(false);
        kestoprocore::KSPreferences::WriteProfileInt(u"TextOptionsPanel", u"Veldspar text", 0);
        kestoprocore::KSPreferences::WriteProfileInt(u"TextFontPanel", u"Point Size", 12);
        kestoprocore::KSPreferences::WriteProfileString(u"VeldsparDefaults", u"char/fontSize", u"12");
        tools->ActivateTool(33508);
    }
    // The one rich text container of the first frame of the active layer.
    CPicVeldsparText* FirstRichText()
    {
        CPicFrame* key = view->ActiveLayer() ? view->ActiveLayer()->FindFrame(0) : nullptr;
        CPicVeldsparText* found = nullptr;
        for (CPicObj* child = key ? key->GetFirstChild() : nullptr; child; child = child->GetNext())
            if (child->IsPicVeldsparText())
                found = static_cast<CPicVeldsparText*>(child);
        return found;
    }
    // Saved as a binary document, closed and opened again.
    bool SaveAndReopenBinary(CSketchDoc* doc, const fs::path& binary)
    {
        fs::remove(binary);
        if (!doc->DoFileSaveAs(CString::FromUtf8(binary.string()).GetString(), 10, false))
            return false;
        h->app.CloseAllOpenDocuments(false);
        h->Settle();
        if (!h->Open(binary) || !(stage = h->ActiveStage()))
            return false;
        view = stage->GetSketchView();
        return view != nullptr;
    }

    static size_t Steps(CSketchDoc* doc)
    {
        size_t n = 0;
        for (CUndoTransaction* u = doc ? doc->GetCurrentUndo() : nullptr; u; u = u->m_older)
            ++n;
        return n;
    }
    void GrabPanel(const char* file)
    {
        if (QWidget* panelView = h->panels->GetPresenter().ViewOf(Panel()->GetHostWidget())) {
            panelView->repaint();
            h->Settle();
            panelView->grab().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / file).string()));
        }
    }

    std::unique_ptr<kestotest::MainWindowHarness> h;
    SketchViewPanel* stage = nullptr;
    TarvelSketchView* view = nullptr;
    CKestoToolManager* tools = nullptr;
};

// The end points of a shape's edges in twips, curved edges' only.
std::set<std::pair<int, int>> CurveEnds(SHAPE& shape)
{
    std::set<std::pair<int, int>> ends;
    QTREE_ITER iter;
    QTreeIterInit(&iter, &shape.qtree, 0, nullptr);
    while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
        if (e->curve.isLine)
            continue;
        for (const SPOINT& p : {e->curve.anchor1, e->curve.anchor2})
            ends.emplace(static_cast<int>(p.x >> shapeUnitShift), static_cast<int>(p.y >> shapeUnitShift));
    }
    return ends;
}

TEST_F(ToolInspectorUi, RadiusTenWithTheLockRoundsTheNextRectangleAndThePrimitiveKeepsItsOwn)
{
    PENCIL* pencil = tools->Pencil();
    ASSERT_TRUE(pencil);
    const PENCIL::ShapeToolSettings primitiveBefore = pencil->primitiveSettings;
    Choose(kRectangleTool);
    ASSERT_EQ(Inspector()->GetSelectionType(), 27)
        << tarvel::ToolPIManager::Instance()->GetCurrentToolSelectionType() << " "
        << Inspector()->HasSectionsFor(27) << " " << (GetActiveSketchView() == view);

    // The header: the tool's name and its picture in the proxy's place.
    auto header = Acquire<tarvel::ToolPIHeaderSection>(tarvel::ToolPIHeaderSection::kSectionType);
    ASSERT_TRUE(header && header->IsInserted());
    ASSERT_TRUE(header->toolName);
    // "Rectangle Tool (R)" shows as "Rectangle Tool ".
    EXPECT_EQ(header->toolName->GetText(), tarvel::ToolHeaderName(CToolManager::MakeMenuString(kRectangleTool)).Str());
    EXPECT_EQ(header->toolName->GetText().rfind(u"Rectangle Tool", 0), 0u);
    auto preview = std::dynamic_pointer_cast<tarvel::ToolPreviewButton>(header->proxy);
    ASSERT_TRUE(preview) << "the layout's proxy button gave way to the tool's picture";
    EXPECT_TRUE(preview->GetParentView());
    EXPECT_TRUE(preview->IsVisible());
    EXPECT_GT(preview->GetFrame().width, 0);
    EXPECT_EQ(preview->GetSelectedTool()->GetToolID(), kRectangleTool);
    auto shape = Acquire<tarvel::ToolPIShapeSection>(tarvel::ToolPIShapeSection::kSectionType);
    EXPECT_TRUE(shape && shape->IsInserted());

    auto section = Acquire<tarvel::PIRectanglePrimitivesSection>(tarvel::ToolPIRectSection::kSectionType);
    ASSERT_TRUE(section && section->IsInserted());
    ASSERT_TRUE(section->lock && section->radius[0]);
    if (section->lock->GetValue() == 0) {
        section->lock->SetValue(1);
        section->lock->SendValueChanged();
        Refresh();
    }
    ASSERT_TRUE(pencil->plainSettings.rectRadiiLocked);
    TypeInto(*section->radius[0], "10");
    Refresh();
    for (int32_t radius : pencil->plainSettings.rectRadii)
        EXPECT_EQ(radius, 200);
    EXPECT_EQ(section->radius[3]->GetNumber(), 10) << "locked: all four show it";
    if (QWidget* panelView = h->panels->GetPresenter().ViewOf(Panel()->GetHostWidget())) {
        panelView->repaint();
        h->Settle();
        panelView->grab().save(
            QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "tool_rectangle_options.png").string()));
    }

    // The next rectangle: a drawing object of its own, so that its edges
    // are the rectangle's alone; its corners are 200-twip curves.
    tools->useObjectDrawingModel = true;
    DragOnStage(SPOINT{420, 40}, SPOINT{520, 100});
    CPicObj* parent = view->DestParent(false, false);
    ASSERT_TRUE(parent);
    CPicShape* drawn = nullptr;
    for (CPicObj* child = parent->GetFirstChild(); child; child = child->GetNext())
        if (child->IsPicShape() && child->IsSelected())
            drawn = static_cast<CPicShape*>(child);
    ASSERT_TRUE(drawn) << "one new selected drawing object";
    const std::set<std::pair<int, int>> ends = CurveEnds(drawn->shape);
    ASSERT_FALSE(ends.empty());
    int xmin = ends.begin()->first, ymin = ends.begin()->second;
    for (const auto& [x, y] : ends) {
        xmin = std::min(xmin, x);
        ymin = std::min(ymin, y);
    }
    EXPECT_TRUE(ends.count({xmin, ymin + 200})) << "the left edge ends 200 twips below the top";
    EXPECT_TRUE(ends.count({xmin + 200, ymin})) << "the top edge starts 200 twips right of the left";

    // The rectangle primitive tool shows and keeps its own radii.
    view->HandleEditDeselectAll();
    Choose(kRectanglePrimitiveTool);
    ASSERT_EQ(Inspector()->GetSelectionType(), 33);
    section = Acquire<tarvel::PIRectanglePrimitivesSection>(tarvel::ToolPIRectSection::kSectionType);
    ASSERT_TRUE(section);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pencil->primitiveSettings.rectRadii[i], primitiveBefore.rectRadii[i]) << i;
        EXPECT_EQ(section->radius[i]->GetNumber(), tarvel::ToolRadiusPixels(primitiveBefore.rectRadii[i])) << i;
    }
    Choose(kRectangleTool);
    EXPECT_EQ(section->radius[0]->GetNumber(), 10);
    tools->ActivateTool(33508);
}

TEST_F(ToolInspectorUi, PencilSmoothingEightySurvivesARestart)
{
    Choose(kPencilTool);
    tools->Pencil()->SetMode(1);
    Refresh();
    ASSERT_EQ(Inspector()->GetSelectionType(), 35);
    auto smoothing = Acquire<tarvel::ToolPISmoothingSection>(tarvel::ToolPISmoothingSection::kSectionType);
    ASSERT_TRUE(smoothing && smoothing->IsInserted() && smoothing->smoothing);
    EXPECT_TRUE(smoothing->smoothing->IsEnabled());
    TypeInto(*smoothing->smoothing, "80");
    Refresh();
    EXPECT_EQ(tools->Pencil()->GetSmoothness(), 80);

    // What the application writes when it ends is what the next start
    // reads: the pencil made then smooths by 80.
    ASSERT_TRUE(kestoprocore::KSPreferences::WritePreferences());
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Stroke", u"Pencil Smoothness", 0), 80);
    PENCIL next;
    EXPECT_EQ(next.GetSmoothness(), 80);
    tools->ActivateTool(33508);
}

// The text tool with nothing selected: its header, character and paragraph
// sections; input text, DejaVu Sans picked from the family menu, 18 points
// and right alignment make no undo step, and a click with "ab" typed makes
// an input text with them.
TEST_F(ToolInspectorUi, TheTextToolsSectionsSetTheNextText)
{
    Choose(33513);
    ASSERT_EQ(Inspector()->GetSelectionType(), 31);
    auto header = Acquire<tarvel::ToolPITextHeaderSection>(tarvel::ToolPITextHeaderSection::kSectionType);
    auto font = Acquire<tarvel::ToolPITextFontSection>(tarvel::ToolPITextFontSection::kSectionType);
    auto format = Acquire<tarvel::ToolPITextFormatSection>(tarvel::ToolPITextFormatSection::kSectionType);
    ASSERT_TRUE(header && header->IsInserted() && font && font->IsInserted() && format && format->IsInserted());
    ASSERT_TRUE(header->typePopup && header->selectionTypeText && header->nameField);
    EXPECT_TRUE(header->selectionTypeText->IsVisible());
    EXPECT_FALSE(header->nameField->IsVisible());
    CSketchDoc* doc = view->GetDocument();
    ASSERT_TRUE(doc);
    const size_t before = [&] {
        size_t n = 0;
        for (CUndoTransaction* u = doc->GetCurrentUndo(); u; u = u->m_older)
            ++n;
        return n;
    }();
    header->typePopup->UI_UserChose(2);
    Refresh();
    ASSERT_TRUE(font->familyPopup && font->sizeField);
    const int dejavu = font->familyPopup->FindStringExact(u"DejaVu Sans");
    ASSERT_GE(dejavu, 0);
    // As the popup's list reports a pick.
    font->familyPopup->SetValue(dejavu);
    font->familyPopup->SendValueChanged();
    Refresh();
    TypeInto(*font->sizeField, "18");
    Refresh();
    ASSERT_TRUE(format->alignButtons[2]);
    format->alignButtons[2]->Click();
    Refresh();
    size_t after = 0;
    for (CUndoTransaction* u = doc->GetCurrentUndo(); u; u = u->m_older)
        ++after;
    EXPECT_EQ(after, before);
    EXPECT_FALSE(doc->IsModified());

    // A click on the stage and two letters.
    QWidget* viewport = stage->GetScrollView()->viewport();
    const QPointF at = kestotest::MainWindowHarness::ViewportPoint(*stage, SPOINT{300 * 20, 330 * 20});
    QMouseEvent down(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(viewport, &up);
    h->Settle();
    using nubraui::ui::KeyboardEvent;
    view->OnChar(KeyboardEvent(KeyboardEvent::kChar, u'a', 0, true));
    view->OnChar(KeyboardEvent(KeyboardEvent::kChar, u'b', 0, true));
    CPicObj* edited = view->ActiveText();
    ASSERT_TRUE(edited && edited->IsPicText());
    auto* text = static_cast<CPicText*>(edited);
    EXPECT_TRUE(text->editFlags & CPicText::kEditable);
    EXPECT_FALSE(text->editFlags & CPicText::kReadOnly);
    CTextStyle style;
    text->GetStyleFromPos(&style, 0);
    EXPECT_EQ(style.size, 360);
    EXPECT_EQ(style.alignment, 1);
    CString family, face;
    FontaroFontManagerBase::GetInstance()->GetMenuNamesFromStyle(&style, family, face);
    EXPECT_EQ(family.ToUtf8(), "DejaVu Sans");
    view->ActivateText(nullptr);
    for (const char16_t* key : {u"Text Type", u"Editable", u"Read Only"})
        kestoprocore::KSPreferences::WriteProfileInt(u"TextOptionsPanel", key, 0);
    kestoprocore::KSPreferences::WriteProfileInt(u"TextFontPanel", u"Point Size", 12);
    kestoprocore::KSPreferences::WriteProfileInt(u"TextParagraphPanel", u"Alignment", 0);
    tools->ActivateTool(33508);
}

TEST_F(ToolInspectorUi, TheTextToolInRichTextModeShowsTheRichSectionsThatServeIt)
{
    // A player that runs rich text, targeted by the document.
    PlayerManager* players = PlayerManager::Instance();
    players->GetPlayerLibraries();
    const CString id(u"RichTextToolTestPlayer");
    if (!players->GetPlayerLibraryByID(id)) {
        auto library = std::make_unique<PlayerLibrary>(players);
        library->m_id = id;
        library->m_name = CString(u"Rich Text Test Player");
        library->m_version = 10;
        library->m_asVersion = 3;
        library->SetFeatureAvailable(CString(u"veldspar"), 1);
        players->AddPlayerLibrary(std::move(library));
    }
    CSketchDoc* doc = view->GetDocument();
    ASSERT_TRUE(doc);
    doc->WritePublishProfileInt(u"Vector", u"Version", 10);
    doc->WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);
    doc->WritePublishProfileString(u"Vector", u"External Player", id);
    ASSERT_TRUE(doc->CanUseVeldsparText());
    tools->Text()->SetCreateVeldsparText(true);
    Choose(33513);
    ASSERT_EQ(Inspector()->GetSelectionType(), 42);
    auto inserted = [&](int type) {
        tarvel::PISectionP section = Inspector()->AcquireInspectorSection(type);
        return section && section->IsInserted();
    };
    EXPECT_TRUE(inserted(tarvel::PIVeldsparHeaderSection::kSectionType));
    auto character = Acquire<tarvel::PIVeldsparCharacterSection>(tarvel::PIVeldsparCharacterSection::kSectionType);
    ASSERT_TRUE(character && character->IsInserted());
    EXPECT_TRUE(character->GetOpened());
    EXPECT_TRUE(inserted(tarvel::PIVeldsparParagraphSection::kSectionType));
    for (int type : {tarvel::PIVeldsparAdvCharacterSection::kSectionType,
                     tarvel::PIVeldsparAdvParagraphSection::kSectionType,
                     tarvel::PIVeldsparContainerSection::kSectionType})
        EXPECT_FALSE(inserted(type)) << type;

    // A size typed in the character section is the next text's, and no step.
    size_t before = 0;
    for (CUndoTransaction* u = doc->GetCurrentUndo(); u; u = u->m_older)
        ++before;
    auto size = nubraui::ui::GetTypedControlForID<tarvel::UI_HotTextNumber_Kesto>(character->GetControlMap(), "POINTSIZE");
    ASSERT_TRUE(size);
    EXPECT_DOUBLE_EQ(size->GetNumber(), 12);
    TypeInto(*size, "18");
    Refresh();
    EXPECT_EQ(tools->Text()->GetTextStyle().size, 360);
    EXPECT_DOUBLE_EQ(size->GetNumber(), 18);
    size_t after = 0;
    for (CUndoTransaction* u = doc->GetCurrentUndo(); u; u = u->m_older)
        ++after;
    EXPECT_EQ(after, before);

    tools->Text()->SetCreateVeldsparText(false);
    kestoprocore::KSPreferences::WriteProfileInt(u"TextOptionsPanel", u"Veldspar text", 0);
    kestoprocore::KSPreferences::WriteProfileInt(u"TextFontPanel", u"Point Size", 12);
    kestoprocore::KSPreferences::WriteProfileString(u"VeldsparDefaults", u"char/fontSize", u"12");
    tools->ActivateTool(33508);
}

// The shipped player 10 lays out rich text: with "Veldspar text" on, a
// click of the text tool makes a rich text container, one step. Edited, it
// shows the rich header, Character and Paragraph; 18 typed in the size
// field is one step on the stage's text, undone and redone; saved as a
// binary document and reopened, its markup holds 18.
TEST_F(ToolInspectorUi, ARichTextContainerSizedInTheCharacterSectionKeepsItsSizeInTheBinaryDocument)
{
    const fs::path folder = kestotest::ScratchFolder("tool-inspector-rich-text");
    CSketchDoc* doc = OpenRichTextDocument("tool-inspector-rich-text");
    ASSERT_TRUE(doc);

    // ActionScript 2 runs no rich text: the tool shows and makes classic text.
    doc->WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 2);
    ASSERT_FALSE(doc->CanUseVeldsparText());
    Choose(33513);
    EXPECT_EQ(Inspector()->GetSelectionType(), 31);
    ClickOnStage(SPOINT{100, 330});
    ASSERT_TRUE(view->ActiveText());
    EXPECT_TRUE(view->ActiveText()->IsPicText());
    view->HandleEditUndo();
    view->ActivateText(nullptr);
    view->HandleEditDeselectAll();
    doc->WritePublishProfileInt(u"Vector", u"ActionScriptVersion", 3);
    ASSERT_TRUE(doc->CanUseVeldsparText());
    Choose(33508);
    Choose(33513);
    ASSERT_EQ(Inspector()->GetSelectionType(), 42);

    const size_t start = Steps(doc);
    ClickOnStage(SPOINT{300, 330});
    CPicObj* edited = view->ActiveText();
    ASSERT_TRUE(edited && edited->IsPicVeldsparText()) << "a rich text container, not classic text";
    auto* container = static_cast<CPicVeldsparText*>(edited);
    EXPECT_EQ(Steps(doc), start + 1);
    EXPECT_EQ(container->GetParent(), view->DestParent(false, false));
    MATRIX placed;
    container->GetMatrix(&placed);
    EXPECT_NEAR(placed.tx, 300 * 20, 20);
    EXPECT_NEAR(placed.ty, 330 * 20, 20);
    EXPECT_EQ(container->GetFrameRect().xmax - container->GetFrameRect().xmin, 4000);
    // Its text, typed on the stage.
    TypeOnStage("Hello rich text");
    Refresh();
    ASSERT_TRUE(container->getVeldsparPreviewManager()) << "the live stage lays the container out";
    ASSERT_EQ(VeldsparDozade::getTextInFlow(container, false, false).ToUtf8(), "Hello rich text");

    // Edited rich text: the rich header, Character (open) and Paragraph.
    const int type = Inspector()->GetSelectionType();
    EXPECT_TRUE(type == 10 || type == 11) << type;
    auto inserted = [&](int sectionType) {
        tarvel::PISectionP section = Inspector()->AcquireInspectorSection(sectionType);
        return section && section->IsInserted();
    };
    EXPECT_TRUE(inserted(tarvel::PIVeldsparHeaderSection::kSectionType));
    EXPECT_TRUE(inserted(tarvel::PIVeldsparParagraphSection::kSectionType));
    auto character = Acquire<tarvel::PIVeldsparCharacterSection>(tarvel::PIVeldsparCharacterSection::kSectionType);
    ASSERT_TRUE(character && character->IsInserted());
    EXPECT_TRUE(character->GetOpened());
    GrabPanel("tool_rich_text_edited.png");
    auto size =
        nubraui::ui::GetTypedControlForID<tarvel::UI_HotTextNumber_Kesto>(character->GetControlMap(), "POINTSIZE");
    ASSERT_TRUE(size);
    EXPECT_DOUBLE_EQ(size->GetNumber(), 12) << "the stage's size of the text";

    // 18: one step, which Undo and Redo take back and give again.
    auto sizeOnStage = [&] {
        const std::u16string data = VeldsparDozade::getTextObjectProperties({container}).Str();
        const std::u16string name = u"char/fontSize\t";
        const size_t at = data.find(name);
        if (at == std::u16string::npos)
            return std::string("none");
        const size_t end = data.find(u'\n', at);
        return CString(data.substr(at + name.size(), end - at - name.size())).ToUtf8();
    };
    const size_t before = Steps(doc);
    TypeInto(*size, "18");
    Refresh();
    EXPECT_EQ(Steps(doc), before + 1);
    EXPECT_EQ(sizeOnStage(), "18");
    EXPECT_DOUBLE_EQ(size->GetNumber(), 18);
    auto markupHolds18 = [&] { return container->GetData().Find(u"fontSize=\"18\"") != -1; };
    EXPECT_TRUE(markupHolds18());
    view->HandleEditUndo();
    Refresh();
    EXPECT_EQ(sizeOnStage(), "12");
    EXPECT_FALSE(markupHolds18());
    view->HandleEditRedo();
    Refresh();
    EXPECT_EQ(sizeOnStage(), "18");
    EXPECT_TRUE(markupHolds18());
    EXPECT_EQ(Steps(doc), before + 1);

    // Saved as a binary document and opened again.
    view->ActivateText(nullptr);
    Refresh();
    const fs::path binary = folder / "RichText.ksa";
    fs::remove(binary);
    ASSERT_TRUE(doc->DoFileSaveAs(CString::FromUtf8(binary.string()).GetString(), 10, false));
    h->app.CloseAllOpenDocuments(false);
    h->Settle();
    ASSERT_TRUE(h->Open(binary));
    stage = h->ActiveStage();
    ASSERT_TRUE(stage);
    view = stage->GetSketchView();
    CPicVeldsparText* reopened = nullptr;
    CPicFrame* key = view->ActiveLayer() ? view->ActiveLayer()->FindFrame(0) : nullptr;
    ASSERT_TRUE(key);
    for (CPicObj* child = key->GetFirstChild(); child; child = child->GetNext())
        if (child->IsPicVeldsparText())
            reopened = static_cast<CPicVeldsparText*>(child);
    ASSERT_TRUE(reopened);
    const CString markup = reopened->MarkupForWrite();
    EXPECT_NE(markup.Find(u"fontSize=\"18\""), -1) << markup.ToUtf8();
    EXPECT_NE(markup.Find(u"Hello rich text"), -1) << markup.ToUtf8();

    tools->Text()->SetCreateVeldsparText(false);
    kestoprocore::KSPreferences::WriteProfileInt(u"TextOptionsPanel", u"Veldspar text", 0);
    kestoprocore::KSPreferences::WriteProfileInt(u"TextFontPanel", u"Point Size", 12);
    kestoprocore::KSPreferences::WriteProfileString(u"VeldsparDefaults", u"char/fontSize", u"12");
    tools->ActivateTool(33508);
}

// "Vertical" chosen in the rich text tool's header is the next container's
// orientation: the container a click makes lays its typed text out in
// vertical columns, and once the selection tool takes it, the panel shows
// the rich sections with CONTAINER AND FLOW, not the classic text's.
TEST_F(ToolInspectorUi, TheRichTextToolsVerticalOrientationReachesTheNextContainerAndItsSelectionShowsItsFlow)
{
    CSketchDoc* doc = OpenRichTextDocument("tool-inspector-rich-vertical");
    ASSERT_TRUE(doc);
    Choose(33513);
    ASSERT_EQ(Inspector()->GetSelectionType(), 42);
    auto header = Acquire<tarvel::PIVeldsparHeaderSection>(tarvel::PIVeldsparHeaderSection::kSectionType);
    ASSERT_TRUE(header && header->IsInserted());
    auto orientation =
        nubraui::ui::GetTypedControlForID<nubraui::controls::UI_PicturePopup>(header->GetControlMap(), "UI_ORIENTATION");
    ASSERT_TRUE(orientation);
    orientation->UI_UserChose(1);
    Refresh();
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileString(u"VeldsparDefaults", u"flow/blockProgression", u"")
                  .ToUtf8(),
              "rl");

    auto flowOf = [](CPicVeldsparText* text) {
        const std::u16string data = VeldsparDozade::getTextObjectProperties({text}).Str();
        const std::u16string name = u"flow/blockProgression\t";
        const size_t at = data.find(name);
        if (at == std::u16string::npos)
            return std::string("none");
        const size_t end = data.find(u'\n', at);
        return CString(data.substr(at + name.size(), end - at - name.size())).ToUtf8();
    };
    ClickOnStage(SPOINT{300, 330});
    CPicObj* edited = view->ActiveText();
    ASSERT_TRUE(edited && edited->IsPicVeldsparText());
    auto* container = static_cast<CPicVeldsparText*>(edited);
    TypeOnStage("ab");
    Refresh();
    EXPECT_EQ(VeldsparDozade::getTextInFlow(container, false, false).ToUtf8(), "ab");
    EXPECT_EQ(flowOf(container), "rl");
    // The stored markup keeps it ("rl" is the flow's first orientation).
    EXPECT_NE(container->GetData().Find(u"flowCode11=\"0\""), -1) << container->GetData().ToUtf8();

    // The selection tool ends the editing; the container stays selected.
    Choose(33508);
    Refresh();
    EXPECT_EQ(view->ActiveText(), nullptr);
    if (!container->IsSelected()) {
        container->Select(true, false);
        ksadocmodel::messaging::GetSelectionDirtyMessageBroadcaster().BroadcastMessage({view->GetPage()});
        Refresh();
    }
    EXPECT_EQ(Inspector()->GetSelectionType(), tarvel::kSelectionTypeVeldsparText);
    auto inserted = [&](int sectionType) {
        tarvel::PISectionP section = Inspector()->AcquireInspectorSection(sectionType);
        return section && section->IsInserted();
    };
    EXPECT_TRUE(inserted(tarvel::PIVeldsparHeaderSection::kSectionType));
    EXPECT_TRUE(inserted(tarvel::PIVeldsparContainerSection::kSectionType));
    EXPECT_FALSE(inserted(tarvel::PITextHeaderSection::kSectionType)) << "no classic text header";
    GrabPanel("tool_rich_text_vertical_selected.png");

    kestoprocore::KSPreferences::WriteProfileString(u"VeldsparDefaults", u"flow/blockProgression", u"tb");
    EndRichText();
}

// A box the rich text tool drags out is classic text: edited, it shows the
// classic text's sections, whose fields are its own and edit it, not the
// rich text tool's, which would show nothing of it and change nothing.
TEST_F(ToolInspectorUi, AClassicTextEditedWithTheRichTextToolShowsTheClassicSections)
{
    CSketchDoc* doc = OpenRichTextDocument("tool-inspector-rich-drag");
    ASSERT_TRUE(doc);
    Choose(33513);
    ASSERT_EQ(Inspector()->GetSelectionType(), 42);
    DragOnStage(SPOINT{120, 300}, SPOINT{320, 330});
    Refresh();
    CPicObj* edited = view->ActiveText();
    ASSERT_TRUE(edited && edited->IsPicText()) << "a dragged box is classic text";
    TypeOnStage("ab");
    Refresh();
    EXPECT_EQ(Inspector()->GetSelectionType(), tarvel::kSelectionTypeText);
    auto inserted = [&](int sectionType) {
        tarvel::PISectionP section = Inspector()->AcquireInspectorSection(sectionType);
        return section && section->IsInserted();
    };
    EXPECT_TRUE(inserted(tarvel::PITextHeaderSection::kSectionType));
    EXPECT_FALSE(inserted(tarvel::PIVeldsparCharacterSection::kSectionType));
    // Nothing selected, the rich text tool's own sections are back.
    view->ActivateText(nullptr);
    view->HandleEditDeselectAll();
    Refresh();
    EXPECT_EQ(Inspector()->GetSelectionType(), 42);
    EndRichText();
}

// Typing into a new rich text container on the stage: "ab" is its text and
// one "Text Change" step, which the Edit menu's Undo (Ctrl+Z) takes back and
// Redo gives again, the stored markup following; the caret keys, a Shift
// selection typed over, Forward Delete and Backspace edit through the
// stage; saved as a binary document and reopened, the markup holds the
// typed text.
TEST_F(ToolInspectorUi, TextTypedIntoANewRichTextContainerIsOneStepAndStaysInTheBinaryDocument)
{
    const fs::path folder = kestotest::ScratchFolder("tool-inspector-rich-typing");
    CSketchDoc* doc = OpenRichTextDocument("tool-inspector-rich-typing");
    ASSERT_TRUE(doc);
    Choose(33513);
    ASSERT_EQ(Inspector()->GetSelectionType(), 42);
    const size_t start = Steps(doc);
    ClickOnStage(SPOINT{300, 330});
    CPicObj* edited = view->ActiveText();
    ASSERT_TRUE(edited && edited->IsPicVeldsparText());
    auto* container = static_cast<CPicVeldsparText*>(edited);
    ASSERT_EQ(Steps(doc), start + 1);
    ASSERT_TRUE(container->GetData().IsEmpty()) << "a new container has no markup";
    auto text = [&] {
        CString out;
        container->GetText(out, false, 0);
        return out.ToUtf8();
    };
    auto stored = [&] { return container->GetData().ToUtf8(); };
    // Dark pixels of the viewport in a rectangle of the container's box
    // (fractions of its width and height).
    auto darkPixels = [&](double left, double top, double right, double bottom) {
        Refresh();
        CPicBounds bounds;
        container->GetBounds(&bounds);
        const SRECT& r = bounds.m_rect;
        auto at = [&](double fx, double fy) {
            return kestotest::MainWindowHarness::ViewportPoint(
                *stage, SPOINT{static_cast<int32_t>(r.xmin + (r.xmax - r.xmin) * fx),
                               static_cast<int32_t>(r.ymin + (r.ymax - r.ymin) * fy)});
        };
        const QImage grab = stage->GetScrollView()->viewport()->grab().toImage();
        const QPoint a = (at(left, top) * grab.devicePixelRatio()).toPoint();
        const QPoint b = (at(right, bottom) * grab.devicePixelRatio()).toPoint();
        int n = 0;
        for (int y = a.y(); y < b.y(); ++y)
            for (int x = a.x(); x < b.x(); ++x)
                n += grab.rect().contains(x, y) && qGray(grab.pixel(x, y)) < 100;
        return n;
    };
    // An empty container shows its box with both diagonals.
    EXPECT_GT(darkPixels(0.45, 0.4, 0.55, 0.6), 0);

    TypeOnStage("ab");
    EXPECT_EQ(text(), "ab");
    // The view shows the text the stage laid out in its place.
    EXPECT_EQ(darkPixels(0.45, 0.4, 0.55, 0.6), 0) << "no diagonals";
    EXPECT_GT(darkPixels(0, 0, 0.2, 0.4), 10) << "the letters";
    EXPECT_EQ(Steps(doc), start + 2) << "the typing is one step";
    std::vector<TransactionDescriptor> undoSteps, redoSteps;
    int32_t count = 0;
    doc->GetUndoDescriptors(undoSteps, redoSteps, count);
    ASSERT_FALSE(undoSteps.empty());
    CString name;
    undoSteps.back().GetUserString(name);
    EXPECT_EQ(name.ToUtf8(), "Text Change: ab");
    EXPECT_NE(stored().find(">ab</span>"), std::string::npos) << stored();

    // The menu's items are made anew as the steps change: found each time.
    QAction* undo = EditItem("Ctrl+Z");
    ASSERT_TRUE(undo);
    undo->trigger();
    Refresh();
    EXPECT_EQ(text(), "");
    EXPECT_EQ(stored().find("ab"), std::string::npos) << stored();
    EXPECT_EQ(Steps(doc), start + 1);
    QAction* redo = EditItem("Ctrl+Y");
    ASSERT_TRUE(redo);
    redo->trigger();
    Refresh();
    EXPECT_EQ(text(), "ab");
    EXPECT_NE(stored().find(">ab</span>"), std::string::npos) << stored();

    // Left, Shift+Left selects "a", which "X" replaces: each caret move is
    // a step of its own, so the "X" is a new typing step, and Undo puts the
    // "a" back selected.
    ASSERT_EQ(view->ActiveText(), container);
    const size_t typed = Steps(doc);
    KeyOnStage(Qt::Key_Left);
    KeyOnStage(Qt::Key_Left, QString(), Qt::ShiftModifier);
    EXPECT_EQ(Steps(doc), typed + 2);
    TypeOnStage("X", Qt::ShiftModifier);
    EXPECT_EQ(text(), "Xb");
    EXPECT_EQ(Steps(doc), typed + 3);
    undo = EditItem("Ctrl+Z");
    ASSERT_TRUE(undo);
    undo->trigger();
    Refresh();
    EXPECT_EQ(text(), "ab");
    EXPECT_EQ(VeldsparDozade::getStartSelection(container), 1);
    EXPECT_EQ(VeldsparDozade::getEndSelection(container), 0);
    TypeOnStage("X", Qt::ShiftModifier);
    EXPECT_EQ(text(), "Xb");
    // Forward Delete takes the "b", Backspace the "X"; "ab" again.
    KeyOnStage(Qt::Key_Delete);
    EXPECT_EQ(text(), "X");
    KeyOnStage(Qt::Key_Backspace);
    EXPECT_EQ(text(), "");
    KeyOnStage(Qt::Key_Backspace);
    EXPECT_EQ(text(), "");
    TypeOnStage("ab");
    EXPECT_EQ(text(), "ab");
    EXPECT_NE(stored().find(">ab</span>"), std::string::npos) << stored();

    view->ActivateText(nullptr);
    Refresh();
    ASSERT_TRUE(SaveAndReopenBinary(doc, folder / "Typed.ksa"));
    CPicVeldsparText* reopened = FirstRichText();
    ASSERT_TRUE(reopened);
    const std::string markup = reopened->MarkupForWrite().ToUtf8();
    EXPECT_NE(markup.find(">ab</span>"), std::string::npos) << markup;
    EndRichText();
}

// The Text tool's rich text settings, made with nothing selected, are a new
// container's: 18 points typed in the Character section, red and centred
// through the model, then a click and "ab" give text of 18 points in red,
// centred, also after the typing is undone and done again. While the
// container is edited the Text menu reads its style from the stage: Size 18
// and Align > Center are checked, 12 and Align > Left are not; Bold and Italic,
// which turn faces of the font menu, are not offered for rich text.
TEST_F(ToolInspectorUi, ANewRichTextContainerTakesTheToolsRichSettingsAndTheTextMenuReadsItsStyle)
{
    CSketchDoc* doc = OpenRichTextDocument("tool-inspector-rich-defaults");
    ASSERT_TRUE(doc);
    Choose(33508);
    Choose(33513);
    ASSERT_EQ(Inspector()->GetSelectionType(), 42);
    auto character = Acquire<tarvel::PIVeldsparCharacterSection>(tarvel::PIVeldsparCharacterSection::kSectionType);
    ASSERT_TRUE(character && character->IsInserted());
    auto size =
        nubraui::ui::GetTypedControlForID<tarvel::UI_HotTextNumber_Kesto>(character->GetControlMap(), "POINTSIZE");
    ASSERT_TRUE(size);
    TypeInto(*size, "18");
    tarvel::PITextVeldsparModel* model = tarvel::PITextVeldsparModel::Existing();
    ASSERT_TRUE(model && model->InToolMode());
    model->SetPropertyValueFromUI(tarvel::TEXT_COLOR_PROP, "0xff0000", 1);
    model->SetPropertyValueFromUI(tarvel::PAR_ALIGN_PROP, "center", 1);
    Refresh();
    const size_t start = Steps(doc);

    ClickOnStage(SPOINT{300, 330});
    CPicObj* edited = view->ActiveText();
    ASSERT_TRUE(edited && edited->IsPicVeldsparText());
    auto* container = static_cast<CPicVeldsparText*>(edited);
    EXPECT_EQ(Steps(doc), start + 1) << "the settings are part of the step that makes the container";
    EXPECT_TRUE(container->GetData().IsEmpty()) << "a new container has no markup";
    auto onStage = [&](const char16_t* property) {
        const std::u16string data = VeldsparDozade::getTextObjectProperties({container}).Str();
        const std::u16string name = std::u16string(property) + u"\t";
        const size_t at = data.find(name);
        if (at == std::u16string::npos)
            return std::string("none");
        const size_t end = data.find(u'\n', at);
        return CString(data.substr(at + name.size(), end - at - name.size())).ToUtf8();
    };
    EXPECT_EQ(onStage(u"char/fontSize"), "18");
    Refresh();
    EXPECT_DOUBLE_EQ(size->GetNumber(), 18) << "the section shows the edited container's size";

    TypeOnStage("ab");
    Refresh();
    stage->GetScrollView()->viewport()->grab().save(
        QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "tool_rich_text_defaults.png").string()));
    auto stored = [&] { return container->GetData().ToUtf8(); };
    auto typedWithTheSettings = [&] {
        const std::string m = stored();
        return m.find("fontSize=\"18\"") != std::string::npos && m.find("color=\"#FF0000\"") != std::string::npos &&
               m.find("paragraphCode3=\"2\"") != std::string::npos && m.find(">ab</span>") != std::string::npos;
    };
    EXPECT_TRUE(typedWithTheSettings()) << stored();
    EXPECT_EQ(Steps(doc), start + 2);
    view->HandleEditUndo();
    Refresh();
    EXPECT_EQ(stored().find("ab"), std::string::npos) << stored();
    view->HandleEditRedo();
    Refresh();
    EXPECT_TRUE(typedWithTheSettings()) << stored();

    // The Text menu's items, made up to date as the menu opens.
    auto textItem = [&](const QString& submenu, const QString& title) -> QAction* {
        QAction* sub = h->FindMenuItem(QStringLiteral("Text"), [&](QAction* a) {
            return a->menu() && a->menu()->title() == submenu;
        });
        if (!sub)
            return nullptr;
        Q_EMIT sub->menu()->aboutToShow();
        for (QAction* item : sub->menu()->actions())
            if (QString(item->text()).remove(QLatin1Char('&')).startsWith(title))
                return item;
        return nullptr;
    };
    ASSERT_EQ(view->ActiveText(), container);
    struct Expected {
        const char* submenu;
        const char* title;
        bool enabled, checked;
    };
    for (const Expected& e : {Expected{"Size", "18", true, true}, Expected{"Size", "12", true, false},
                              Expected{"Align", "Center", true, true}, Expected{"Align", "Left", true, false},
                              Expected{"Style", "Bold", false, false}, Expected{"Style", "Italic", false, false}}) {
        QAction* item = textItem(QString::fromLatin1(e.submenu), QString::fromLatin1(e.title));
        ASSERT_TRUE(item) << e.submenu << " > " << e.title;
        EXPECT_EQ(item->isEnabled(), e.enabled) << e.title;
        EXPECT_EQ(item->isChecked(), e.checked) << e.title;
    }

    view->ActivateText(nullptr);
    kestoprocore::KSPreferences::WriteProfileString(u"VeldsparDefaults", u"char/color", u"0x0");
    kestoprocore::KSPreferences::WriteProfileString(u"VeldsparDefaults", u"par/textAlign", u"start");
    kestoprocore::KSPreferences::WriteProfileInt(u"TextParagraphPanel", u"Alignment", 0);
    EndRichText();
}

// The switch "Draw Views On Stage" of section "ZuzorArod" and its
// preference, both as they were afterwards.
struct ViewsOnStageSwitch
{
    static constexpr const char16_t* kSection = u"ZuzorArod";
    static constexpr const char16_t* kKey = u"Draw Views On Stage";
    const bool was = CStagePlayer::ViewsOnStage();
    const bool written =
        kestoprocore::KSPreferences::GetProfileBool(kSection, kKey, CStagePlayer::kViewsOnStageByDefault);
    void Set(bool on)
    {
        kestoprocore::KSPreferences::WriteProfileBool(kSection, kKey, on);
        CStagePlayer::SetViewsOnStage(on);
    }
    ~ViewsOnStageSwitch()
    {
        kestoprocore::KSPreferences::WriteProfileBool(kSection, kKey, written);
        CStagePlayer::SetViewsOnStage(was);
    }
};

// The rich text tool makes the same kinds of text with views drawn by the
// renderer as on the stage: a dragged box is classic text, a click makes a
// rich text container.
TEST_F(ToolInspectorUi, TheRichTextToolMakesTheSameKindsOfTextWhicheverWayViewsAreDrawn)
{
    ViewsOnStageSwitch viewsOnStage;
    for (const bool onStage : {false, true}) {
        SCOPED_TRACE(onStage ? "drawn on the stage" : "drawn by the renderer");
        viewsOnStage.Set(onStage);
        CSketchDoc* doc = OpenRichTextDocument("tool-inspector-rich-kinds");
        ASSERT_TRUE(doc);
        Choose(33513);
        ASSERT_EQ(Inspector()->GetSelectionType(), 42);
        DragOnStage(SPOINT{120, 300}, SPOINT{320, 330});
        CPicObj* dragged = view->ActiveText();
        ASSERT_TRUE(dragged && dragged->IsPicText()) << "a dragged box is classic text";
        view->ActivateText(nullptr);
        view->HandleEditDeselectAll();
        Refresh();
        ClickOnStage(SPOINT{300, 420});
        CPicObj* clicked = view->ActiveText();
        ASSERT_TRUE(clicked && clicked->IsPicVeldsparText()) << "a click makes a rich text container";
        view->ActivateText(nullptr);
        view->HandleEditDeselectAll();
        Refresh();
    }
    EndRichText();
}

// A rich text container with the arrow, with views drawn by the renderer
// and on the stage (the preference "Draw Views On Stage"): a click inside
// its box away from its letters selects it and shows the selection box,
// the Properties panel shows the rich sections, Right nudges it a pixel as
// one step, and a double click edits its text.
TEST_F(ToolInspectorUi, TheArrowSelectsNudgesAndEditsARichTextContainer)
{
    ViewsOnStageSwitch viewsOnStage;
    for (const bool onStage : {false, true}) {
        SCOPED_TRACE(onStage ? "drawn on the stage" : "drawn by the renderer");
        viewsOnStage.Set(onStage);
        CSketchDoc* doc = OpenRichTextDocument("tool-inspector-rich-arrow");
        ASSERT_TRUE(doc);
        Choose(33513);
        ClickOnStage(SPOINT{300, 330});
        CPicObj* edited = view->ActiveText();
        ASSERT_TRUE(edited && edited->IsPicVeldsparText());
        auto* container = static_cast<CPicVeldsparText*>(edited);
        {
            // Empty, it shows the caret at the start of its first line.
            h->Settle();
            CPicBounds empty;
            container->GetBounds(&empty);
            const SRECT& r = empty.m_rect;
            const QImage grab = stage->GetScrollView()->viewport()->grab().toImage();
            const qreal ratio = grab.devicePixelRatio();
            auto at = [&](int32_t dx, int32_t dy) {
                return (kestotest::MainWindowHarness::ViewportPoint(*stage, SPOINT{r.xmin + dx, r.ymin + dy}) * ratio)
                    .toPoint();
            };
            const QPoint a = at(35, 100);
            const QPoint b = at(75, 220);
            int dark = 0;
            for (int y = a.y(); y < b.y(); ++y)
                for (int x = a.x(); x < b.x(); ++x)
                    dark += grab.rect().contains(x, y) && qGray(grab.pixel(x, y)) < 100;
            EXPECT_GT(dark, 4) << "the caret of the empty container";
            const char* file = onStage ? "rich_text_empty_caret_stage.png" : "rich_text_empty_caret.png";
            grab.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / file).string()));
        }
        TypeOnStage("ab");
        Choose(33508);
        view->ActivateText(nullptr);
        view->HandleEditDeselectAll();
        Refresh();
        if (onStage) {
            IStagePlayer* player = view->GetStagePlayer(false);
            ASSERT_TRUE(player && player->PagesOnStage()) << "the view is drawn on the stage";
        }
        ASSERT_FALSE(container->IsSelected());

        CPicBounds bounds;
        container->GetBounds(&bounds);
        const SRECT box = bounds.m_rect;
        // The viewport's pixels in a ring round the box, three pixels wide.
        auto ring = [&] {
            Refresh();
            const QImage grab = stage->GetScrollView()->viewport()->grab().toImage();
            const qreal ratio = grab.devicePixelRatio();
            const QPoint a = (kestotest::MainWindowHarness::ViewportPoint(*stage, SPOINT{box.xmin, box.ymin}) * ratio).toPoint();
            const QPoint b = (kestotest::MainWindowHarness::ViewportPoint(*stage, SPOINT{box.xmax, box.ymax}) * ratio).toPoint();
            std::vector<QRgb> out;
            for (int y = a.y() - 3; y <= b.y() + 3; ++y)
                for (int x = a.x() - 3; x <= b.x() + 3; ++x) {
                    const bool inside = x > a.x() + 3 && x < b.x() - 3 && y > a.y() + 3 && y < b.y() - 3;
                    if (!inside)
                        out.push_back(grab.rect().contains(x, y) ? grab.pixel(x, y) : 0);
                }
            return out;
        };
        const std::vector<QRgb> unselected = ring();

        // A click in the middle of the box, right of the letters.
        const size_t start = Steps(doc);
        const SPOINT middle{(box.xmin + box.xmax) / 40, (box.ymin + box.ymax) / 40};
        ClickOnStage(middle);
        Refresh();
        EXPECT_TRUE(container->IsSelected());
        EXPECT_EQ(view->CountSelectedObjects(), 1);
        EXPECT_EQ(Steps(doc), start + 1) << "the selection is one step";
        const std::vector<QRgb> selected = ring();
        ASSERT_EQ(selected.size(), unselected.size());
        int changed = 0;
        for (size_t i = 0; i < selected.size(); ++i)
            changed += selected[i] != unselected[i];
        EXPECT_GT(changed, 40) << "the selection box shows round the container";
        stage->GetScrollView()->viewport()->grab().save(QString::fromStdString(
            (fs::path(KESTO_TEST_OUTPUT_DIR) / (onStage ? "arrow_rich_text_stage.png" : "arrow_rich_text.png")).string()));
        GrabPanel(onStage ? "arrow_rich_text_panel_stage.png" : "arrow_rich_text_panel.png");

        // The Properties panel: the rich text sections.
        EXPECT_EQ(Inspector()->GetSelectionType(), 10);
        auto inserted = [&](int sectionType) {
            tarvel::PISectionP section = Inspector()->AcquireInspectorSection(sectionType);
            return section && section->IsInserted();
        };
        EXPECT_TRUE(inserted(tarvel::PIVeldsparHeaderSection::kSectionType));
        EXPECT_TRUE(inserted(tarvel::PIVeldsparCharacterSection::kSectionType));
        EXPECT_TRUE(inserted(tarvel::PIVeldsparParagraphSection::kSectionType));

        // Right: a pixel to the right, one step.
        MATRIX before;
        container->GetMatrix(&before);
        const size_t nudged = Steps(doc);
        KeyOnStage(Qt::Key_Right);
        Refresh();
        MATRIX after;
        container->GetMatrix(&after);
        EXPECT_EQ(after.tx - before.tx, 20);
        EXPECT_EQ(after.ty, before.ty);
        EXPECT_EQ(Steps(doc), nudged + 1);
        EXPECT_TRUE(container->IsSelected());

        // A double click edits its text.
        QWidget* viewport = stage->GetScrollView()->viewport();
        const QPointF at = kestotest::MainWindowHarness::ViewportPoint(
            *stage, SPOINT{(box.xmin + box.xmax) / 2 + 20, (box.ymin + box.ymax) / 2});
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                              down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
        Refresh();
        EXPECT_EQ(view->ActiveText(), container);
        // Shift+Left twice from the caret, still after "ab", selects both letters:
        // they show highlighted.
        auto highlighted = [&] {
            Refresh();
            CPicBounds now;
            container->GetBounds(&now);
            const SRECT& r = now.m_rect;
            const QImage grab = stage->GetScrollView()->viewport()->grab().toImage();
            const qreal ratio = grab.devicePixelRatio();
            const QPoint a = (kestotest::MainWindowHarness::ViewportPoint(*stage, SPOINT{r.xmin, r.ymin}) * ratio).toPoint();
            const QPoint b = (kestotest::MainWindowHarness::ViewportPoint(
                                  *stage, SPOINT{(r.xmin + r.xmax) / 2, r.ymin + (r.ymax - r.ymin) / 3}) * ratio).toPoint();
            int n = 0;
            for (int y = a.y(); y < b.y(); ++y)
                for (int x = a.x(); x < b.x(); ++x)
                    n += grab.rect().contains(x, y) && std::abs(qRed(grab.pixel(x, y)) - qBlue(grab.pixel(x, y))) > 60;
            return n;
        };
        EXPECT_EQ(highlighted(), 0);
        KeyOnStage(Qt::Key_Left, QString(), Qt::ShiftModifier);
        KeyOnStage(Qt::Key_Left, QString(), Qt::ShiftModifier);
        EXPECT_EQ(std::abs(VeldsparDozade::getEndSelection(container) - VeldsparDozade::getStartSelection(container)), 2);
        EXPECT_GT(highlighted(), 20) << "the selected letters are highlighted";
        stage->GetScrollView()->viewport()->grab().save(QString::fromStdString(
            (fs::path(KESTO_TEST_OUTPUT_DIR) / (onStage ? "arrow_rich_text_range_stage.png" : "arrow_rich_text_range.png"))
                .string()));
        view->ActivateText(nullptr);
        Refresh();
        EndRichText();
    }
}

// The text tool's family menu lists the shared fonts of the document in
// front: a switch of tabs lists the other document's.
TEST_F(ToolInspectorUi, TheTextToolsFamilyMenuListsTheSharedFontsOfTheDocumentInFront)
{
    const fs::path folder = kestotest::ScratchFolder("tool-inspector-ui");
    fs::remove_all(folder / "Second");
    fs::create_directories(folder / "Second");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Second", fs::copy_options::recursive);
    ASSERT_TRUE(h->Open(folder / "Second" / "Welcome.xks"));
    SketchViewPanel* second = h->ActiveStage();
    ASSERT_TRUE(second && second != stage);
    CSketchDoc* secondDoc = second->GetSketchView()->GetDocument();
    auto* heads = new CFontElem;
    heads->CreateQuietly(ModelOf(secondDoc));
    heads->SetLabel(CString(u"Heads"), false);
    GetLibraryController(ModelOf(secondDoc))->Add(heads);
    second->GetSketchView()->HandleEditDeselectAll();

    Choose(33513);
    ASSERT_EQ(Inspector()->GetSelectionType(), 31);
    auto font = Acquire<tarvel::ToolPITextFontSection>(tarvel::ToolPITextFontSection::kSectionType);
    ASSERT_TRUE(font && font->IsInserted() && font->familyPopup);
    EXPECT_GE(font->familyPopup->FindStringExact(u"Heads*"), 0) << "the second document is in front";

    QTabWidget* tabs = h->tabs->GetTabs();
    ASSERT_EQ(tabs->count(), 2);
    const int first = tabs->indexOf(stage);
    ASSERT_GE(first, 0);
    tabs->setCurrentIndex(first);
    Refresh();
    ASSERT_EQ(h->ActiveStage(), stage);
    EXPECT_LT(font->familyPopup->FindStringExact(u"Heads*"), 0) << "the first document has no shared font";
    tabs->setCurrentIndex(tabs->indexOf(second));
    Refresh();
    EXPECT_GE(font->familyPopup->FindStringExact(u"Heads*"), 0);
    tools->ActivateTool(33508);
}

// Tab, Select All and an input method's composition edit a rich text
// container as they edit classic text: Tab types a tab; Select All selects
// the whole text as one step, and what is typed next replaces it; a
// composition shows selected in the text, each step replacing the one
// before, and the committed text takes its place in the typing step.
TEST_F(ToolInspectorUi, TabSelectAllAndACompositionEditARichTextContainerAsClassicText)
{
    CSketchDoc* doc = OpenRichTextDocument("tool-inspector-rich-keys");
    ASSERT_TRUE(doc);
    Choose(33513);
    ClickOnStage(SPOINT{300, 330});
    CPicObj* edited = view->ActiveText();
    ASSERT_TRUE(edited && edited->IsPicVeldsparText());
    auto* container = static_cast<CPicVeldsparText*>(edited);
    auto text = [&] {
        CString out;
        container->GetText(out, false, 0);
        return std::u16string(out.GetString());
    };
    auto selection = [&] {
        return std::pair<int, int>{VeldsparDozade::getStartSelection(container),
                                   VeldsparDozade::getEndSelection(container)};
    };
    TypeOnStage("ab");
    // Tab reaches the stage that has the keyboard focus.
    QWidget* scroll = stage->GetScrollView();
    scroll->window()->activateWindow();
    scroll->setFocus();
    h->Settle();
    ASSERT_TRUE(scroll->hasFocus());
    KeyOnStage(Qt::Key_Tab, QStringLiteral("\t"));
    TypeOnStage("c");
    EXPECT_EQ(text(), u"ab\tc");
    EXPECT_NE(container->MarkupForWrite().Find(u"ab<tab/>c"), -1) << container->MarkupForWrite().ToUtf8();
    // The Text menu reads the colour with its opacity from the stage.
    CTextStyle style;
    EXPECT_NE(view->CurrentTextStyle(style) & CTextStyle::kColor, 0u);
    EXPECT_EQ(style.color.rgb.alpha, 255);

    QAction* all = EditItem("Ctrl+A");
    ASSERT_TRUE(all);
    const size_t before = Steps(doc);
    all->trigger();
    Refresh();
    EXPECT_EQ(view->ActiveText(), container);
    EXPECT_EQ(selection(), (std::pair<int, int>{0, 4}));
    EXPECT_EQ(Steps(doc), before + 1);
    TypeOnStage("x");
    EXPECT_EQ(text(), u"x");

    QInputMethodEvent first(QStringLiteral("k"), {{QInputMethodEvent::Cursor, 1, 1, QVariant()}});
    QApplication::sendEvent(scroll, &first);
    QInputMethodEvent second(QStringLiteral("ka"), {{QInputMethodEvent::Cursor, 2, 1, QVariant()}});
    QApplication::sendEvent(scroll, &second);
    h->Settle();
    EXPECT_EQ(text(), u"xka");
    EXPECT_EQ(selection(), (std::pair<int, int>{1, 3})) << "the composition is selected";
    // The input method's candidates stand by the composition's start, where
    // the stage lays it out: after the "x".
    {
        const std::vector<veldspar2classic::ShownSelection> shown = veldspar2classic::SelectionInChain(container);
        ASSERT_EQ(shown.size(), 1u);
        CPicText* laid = shown.front().text;
        ASSERT_TRUE(laid);
        const MATRIX was = laid->matrix;
        container->GetMatrix(&laid->matrix);
        laid->matrix.tx += 40;
        laid->matrix.ty += 40;
        laid->SetSelection(1, 1);
        SPOINT caret{0, 0};
        laid->GetSelectionLoc(&caret);
        laid->SetSelection(0, 0);
        SPOINT start{0, 0};
        laid->GetSelectionLoc(&start);
        laid->matrix = was;
        EXPECT_GT(caret.x, start.x + 20) << "the caret's cell is after the x";
        QInputMethodQueryEvent query(Qt::ImCursorRectangle);
        QApplication::sendEvent(scroll, &query);
        const QRectF cell = query.value(Qt::ImCursorRectangle).toRectF();
        const QPointF caretAt = stage->GetScrollView()->viewport()->mapTo(
            scroll, kestotest::MainWindowHarness::ViewportPoint(*stage, caret).toPoint());
        EXPECT_NEAR(cell.x(), caretAt.x(), 2.0);
        EXPECT_NEAR(cell.y(), caretAt.y(), 2.0);
        EXPECT_GT(cell.height(), 5.0);
    }
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("K"));
    QApplication::sendEvent(scroll, &commit);
    h->Settle();
    EXPECT_EQ(text(), u"xK");
    EXPECT_EQ(selection(), (std::pair<int, int>{2, 2}));
    std::vector<TransactionDescriptor> undoSteps, redoSteps;
    int32_t count = 0;
    doc->GetUndoDescriptors(undoSteps, redoSteps, count);
    ASSERT_FALSE(undoSteps.empty());
    EXPECT_EQ(undoSteps.back().GetEditType(), 163);
    EXPECT_NE(container->MarkupForWrite().Find(u">xK</span>"), -1) << container->MarkupForWrite().ToUtf8();
    EndRichText();
}

// Copy, Cut and Clear of the Edit menu act on the selected characters of an
// edited rich text container as on classic text: enabled only while
// characters are selected; Copy puts them on the clipboard as text and
// changes nothing; Cut and Clear each take them out as one step that Undo
// puts back, and the container keeps the result; Paste puts the text back
// into the container.
TEST_F(ToolInspectorUi, CutCopyPasteAndClearActOnTheSelectionOfARichTextContainer)
{
    CSketchDoc* doc = OpenRichTextDocument("tool-inspector-rich-clear");
    ASSERT_TRUE(doc);
    Choose(33513);
    ClickOnStage(SPOINT{300, 330});
    CPicObj* edited = view->ActiveText();
    ASSERT_TRUE(edited && edited->IsPicVeldsparText());
    auto* container = static_cast<CPicVeldsparText*>(edited);
    auto text = [&] {
        CString out;
        container->GetText(out, false, 0);
        return std::u16string(out.GetString());
    };
    TypeOnStage("abcd");
    ASSERT_EQ(text(), u"abcd");
    auto clearItem = [&] {
        return h->FindMenuItem(QStringLiteral("Edit"),
                               [](QAction* a) { return QString(a->text()).remove(QLatin1Char('&')) == QStringLiteral("Clear"); });
    };
    QAction* cut = EditItem("Ctrl+X");
    QAction* copy = EditItem("Ctrl+C");
    QAction* clear = clearItem();
    ASSERT_TRUE(cut && copy && clear);
    EXPECT_FALSE(view->CanEditCopy()) << "nothing selected";
    EXPECT_FALSE(view->CanEditClear());
    EXPECT_FALSE(EditItem("Ctrl+X")->isEnabled());
    EXPECT_FALSE(clearItem()->isEnabled());

    // "bc" selected.
    KeyOnStage(Qt::Key_Left);
    KeyOnStage(Qt::Key_Left, QString(), Qt::ShiftModifier);
    KeyOnStage(Qt::Key_Left, QString(), Qt::ShiftModifier);
    ASSERT_EQ(VeldsparDozade::getStartSelection(container) + VeldsparDozade::getEndSelection(container), 4);
    EXPECT_TRUE(EditItem("Ctrl+C")->isEnabled());
    EXPECT_TRUE(EditItem("Ctrl+X")->isEnabled());
    EXPECT_TRUE(clearItem()->isEnabled());

    nubraui::clipboard::PutText(u"before");
    size_t steps = Steps(doc);
    EditItem("Ctrl+C")->trigger();
    Refresh();
    std::u16string clipped;
    ASSERT_TRUE(nubraui::clipboard::GetText(clipped));
    EXPECT_EQ(clipped, u"bc");
    EXPECT_EQ(text(), u"abcd");
    EXPECT_EQ(Steps(doc), steps) << "Copy is no step";
    EXPECT_EQ(view->ActiveText(), container);

    EditItem("Ctrl+X")->trigger();
    Refresh();
    EXPECT_EQ(text(), u"ad");
    EXPECT_EQ(Steps(doc), steps + 1);
    EXPECT_NE(container->MarkupForWrite().Find(u">ad</span>"), -1) << container->MarkupForWrite().ToUtf8();
    EXPECT_EQ(view->ActiveText(), container);
    EXPECT_FALSE(view->CanEditCopy()) << "the cut characters are gone";
    view->HandleEditUndo();
    Refresh();
    EXPECT_EQ(text(), u"abcd");
    EXPECT_EQ(Steps(doc), steps);

    // Select All, then Clear: one step, the container stays, empty.
    EditItem("Ctrl+A")->trigger();
    Refresh();
    steps = Steps(doc);
    ASSERT_TRUE(clearItem()->isEnabled());
    clearItem()->trigger();
    Refresh();
    EXPECT_EQ(text(), u"");
    EXPECT_EQ(Steps(doc), steps + 1);
    EXPECT_EQ(view->ActiveText(), container) << "Clear takes the characters, not the container";
    EXPECT_EQ(container->GetParent() != nullptr, true);
    view->HandleEditUndo();
    Refresh();
    EXPECT_EQ(text(), u"abcd");

    // Paste puts the clipboard's text (the cut "bc") in place of the
    // selection, one step, into the container and not beside it.
    EditItem("Ctrl+A")->trigger();
    Refresh();
    KeyOnStage(Qt::Key_Right);
    steps = Steps(doc);
    QAction* paste = EditItem("Ctrl+V");
    ASSERT_TRUE(paste && paste->isEnabled());
    paste->trigger();
    Refresh();
    EXPECT_EQ(text(), u"abcdbc");
    EXPECT_EQ(Steps(doc), steps + 1);
    EXPECT_EQ(view->ActiveText(), container);
    EXPECT_NE(container->MarkupForWrite().Find(u">abcdbc</span>"), -1) << container->MarkupForWrite().ToUtf8();
    int texts = 0;
    for (CPicObj* child = container->GetParent()->GetFirstChild(); child; child = child->GetNext())
        texts += child->IsPicText() || child->IsPicVeldsparText();
    EXPECT_EQ(texts, 1);
    view->HandleEditUndo();
    Refresh();
    EXPECT_EQ(text(), u"abcd");
    EndRichText();
}

// The Paragraph section's indent on an edited rich text container goes
// through the stage: the field shows the stage's value, the change is one
// step, the first line moves in by it where the stage lays the text out,
// and the container's binary document keeps it.
TEST_F(ToolInspectorUi, AParagraphIndentSetInTheParagraphSectionMovesTheTextAndStaysInTheBinaryDocument)
{
    const fs::path folder = kestotest::ScratchFolder("tool-inspector-rich-indent");
    CSketchDoc* doc = OpenRichTextDocument("tool-inspector-rich-indent");
    ASSERT_TRUE(doc);
    Choose(33513);
    ClickOnStage(SPOINT{300, 330});
    CPicObj* edited = view->ActiveText();
    ASSERT_TRUE(edited && edited->IsPicVeldsparText());
    auto* container = static_cast<CPicVeldsparText*>(edited);
    TypeOnStage("Hello");
    Refresh();
    auto paragraph = Acquire<tarvel::PIVeldsparParagraphSection>(tarvel::PIVeldsparParagraphSection::kSectionType);
    ASSERT_TRUE(paragraph && paragraph->IsInserted());
    auto indent = nubraui::ui::GetTypedControlForID<tarvel::UI_HotTextNumber_Kesto>(paragraph->GetControlMap(),
                                                                                     "PARAGRAPH_INDENT");
    ASSERT_TRUE(indent);
    EXPECT_DOUBLE_EQ(indent->GetNumber(), 0) << "the stage's indent";
    ASSERT_TRUE(container->StageText() && !container->StageText()->lines.empty());
    const int32_t lineBefore = container->StageText()->lines.front().x;

    const size_t before = Steps(doc);
    TypeInto(*indent, "20");
    Refresh();
    EXPECT_EQ(Steps(doc), before + 1);
    EXPECT_DOUBLE_EQ(indent->GetNumber(), 20);
    EXPECT_NE(VeldsparDozade::getTextObjectProperties({container}).Find(u"par/textIndent\t20\n"), -1);
    EXPECT_NE(container->GetData().Find(u"textIndent=\"20\""), -1) << container->GetData().ToUtf8();
    ASSERT_TRUE(container->StageText() && !container->StageText()->lines.empty());
    EXPECT_EQ(container->StageText()->lines.front().x, lineBefore + 20 * 20) << "20 px further in";
    view->HandleEditUndo();
    Refresh();
    EXPECT_EQ(container->GetData().Find(u"textIndent"), -1) << container->GetData().ToUtf8();
    view->HandleEditRedo();
    Refresh();

    view->ActivateText(nullptr);
    Refresh();
    ASSERT_TRUE(SaveAndReopenBinary(doc, folder / "Indent.ksa"));
    CPicVeldsparText* reopened = FirstRichText();
    ASSERT_TRUE(reopened);
    const CString markup = reopened->MarkupForWrite();
    EXPECT_NE(markup.Find(u"textIndent=\"20\""), -1) << markup.ToUtf8();
    EXPECT_NE(markup.Find(u"Hello"), -1) << markup.ToUtf8();
    EndRichText();
}

} // namespace
