// The example drawing in a stage tab of a 1280 by 800 main window,
// offscreen: grabs of the stage compared with what the document and the
// view's mapping say, zoom by command and by Command-wheel, scrolling, key
// routing with two tabs, cursors.
#include "ui/documenttabs/DocumentTabs.h"
#include "ui/documenttabs/SketchViewPanel.h"
#include "ui/documenttabs/tests/StageWindowFixture.h"
#include "ui/documenttabs/StageEditBar.h"
#include "Library/panel/DialogLibraryItemTree.h"
#include "Library/LibraryController.h"
#include "ObjectStore/MediaBits.h"
#include "Publish/HtmlTemplates.h"
#include "ObjectStore/PicBitmap.h"
#include "nubraui/dialogs/FileDialogs.h"
#include <QPushButton>

#include <QApplication>
#include <QElapsedTimer>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QColor>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMimeData>
#include <QClipboard>
#include <QComboBox>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QUrl>
#include <QMenu>
#include <QToolButton>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTabletEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../../../shell/tests/ShellTestSupport.h"
#include "Cursor/KsCursor.h"
#include "TestMovieRun/TestMovieRun.h"
#include "ObjectStore/PersistentData.h"
#include "AppFramework/SketchDoc.h"
#include "ColorManagement/manager/ColorManager.h"
#include "Dialogs/PresetShapeIlskDialogs.h"
#include "Dialogs/MoveGuideIlskDialog.h"
#include "SketchView/SymbolDialogs.h"
#include "TarvelDialogs/SymbolPropertiesDialog.h"
#include "DrawingTools/GESTURE.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolCommands.h"
#include "DrawingTools/ToolManager.h"
#include "History/Undo.h"
#include "DrawingTools/TextTool.h"
#include "History/TransactionDescriptor.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/TextStyle.h"
#include "ObjectStore/GuideLine.h"
#include "DrawingTools/PenTool.h"
#include "Geometry/BezierCurveList.h"
#include "SwfReader/SwfMovie.h"
#include "SwfReader/SwfReader.h"
#include "SWFExport/SwfTagCache.h"
#include "ObjectStore/DocumentPage.h"
#include "Geometry/ShapeSelect.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicObjVector.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "ObjectStore/PicSymbol.h"
#include "ImportExport/tests/PngFixtures.h"
#include "XKSBinding/KestoXKSDocument.h"
#include "XKSBinding/XKSClipboardUtilities.h"
#include "XKS/tests/binding/XKSDocumentDump.h"
#include "nubraui/clipboard/Clipboard.h"
#include "nubraui/audio/Audio.h"
#include "nubraui/audio/QtAudio.h"
#include "playerengine/AuthorSound.h"
#include "Library/LibraryFolder.h"
#include "Library/LibraryItem.h"
#include "StageView/StageView.h"
#include "Stage/UI_Ruler.h"
#include "Preferences/KSPreferences.h"
#include "nubraui/ui/Theme.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "nubraui/QtFront.h"
#include "nubraui/controls/QtControls.h"
#include "nubraui/controls/ColorSwatch.h"
#include "ui/UI_TarvelControls_Kesto/PathBar.h"
#include "nubraui/ui/QtSubView.h"
#include "orrin/Commands.h"
#include "orrin/Menus.h"
#include "revozodod/UTF.h"
#include "shell/App.h"
#include "AppDocuments/KsDocument.h"
#include "shell/WelcomeExample.h"

namespace {

namespace fs = std::filesystem;

class CountingTool : public TOOL {
public:
    bool KeyDown(CSketchView*, unsigned short, short, signed char, signed char, signed char) override
    {
        ++keyDowns;
        return false;
    }
    int keyDowns = 0;
};

// The first keyframe of the first layer of the document's first scene.
CPicFrame* FirstFrame(CSketchDoc* doc)
{
    CDocumentPage* scene = doc ? doc->GetFirstPage() : nullptr;
    CPicPage* content = scene ? scene->GetContent() : nullptr;
    CPicLayer* layer = nullptr;
    for (CPicObj* row = content ? content->GetLastChild() : nullptr; row && !layer; row = row->GetPrev())
        layer = row->GetCPicLayerPtr();
    for (CPicObj* child = layer ? layer->GetFirstChild() : nullptr; child; child = child->GetNext())
        if (CPicFrame* frame = child->GetCPicFramePtr())
            return frame;
    return nullptr;
}

// The scenes of the canonical text (the document's own settings left out).
std::string ScenesOf(CSketchDoc* doc)
{
    const std::string dump = XKSDocumentDump(doc);
    const size_t scene = dump.find("scene \"");
    return scene == std::string::npos ? std::string() : dump.substr(scene);
}

class StageTabTest : public StageWindowTest {
protected:
    bool Run(const char16_t* name)
    {
        const int32_t id = orrin::uisupport::CommandRegistry::Get().CommandIDForName(name);
        return id != 0 && orrin::uisupport::CommandRouter::Get().HandleCommand(id);
    }
    // A copy of the Welcome example folder in the scratch folder `name`:
    // the copied document's path.
    static fs::path CopyOfExample(const char* name)
    {
        const fs::path folder = kestotest::ScratchFolder(name);
        fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome", fs::copy_options::recursive);
        return folder / "Welcome" / "Welcome.xks";
    }
    static QImage Grab(SketchViewPanel* panel, const std::string& name)
    {
        QWidget* viewport = panel->GetScrollView()->viewport();
        const QImage image = viewport->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Kept with the test output for a look.
        image.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / (name + ".png")).string()));
        return image;
    }
    // Device pixel of a document point (twips) in a grab.
    static QPoint Device(TarvelSketchView* view, int32_t x, int32_t y)
    {
        MATRIX m;
        view->DocToDevice(&m, false, true);
        const SPOINT in{x, y};
        SPOINT out;
        MatrixTransformPoint(&m, &in, &out);
        return QPoint(out.x, out.y);
    }
    // A left click at a page point (twips) of the tab's stage, settled.
    void ClickPage(SketchViewPanel& panel, int32_t x, int32_t y)
    {
        QWidget* viewport = panel.GetScrollView()->viewport();
        const QPoint at = Device(panel.GetSketchView(), x, y);
        QMouseEvent down(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(viewport, &up);
        Settle();
    }
    // The probes of the example: inside the stage, around it, inside the
    // rectangle; every probe that falls into the grab is checked.
    static int CheckProbes(SketchViewPanel* panel, const QImage& image)
    {
        TarvelSketchView* view = panel->GetSketchView();
        const double scale = view->GetScreenScalefactor();
        const int in = static_cast<int>(2 * scale), out = static_cast<int>(20 * scale);
        SRECT paper;
        view->GetDocument()->GetPaperBounds(&paper);
        const QPoint tl = Device(view, paper.xmin, paper.ymin), br = Device(view, paper.xmax, paper.ymax);
        const QPoint centre = Device(view, (paper.xmin + paper.xmax) / 2, (paper.ymin + paper.ymax) / 2);
        const QRgb stage = 0xFFFFFFFFu;
        const QRgb pasteboard = GetNUBRAPasteboardColor();
        const int* r = kestopro::kWelcomeRect;
        const QPoint rtl = Device(view, r[0] * 20, r[1] * 20), rbr = Device(view, r[2] * 20, r[3] * 20);
        struct Probe {
            QPoint at;
            QRgb colour;
            const char* what;
        } probes[] = {
            {centre, stage, "stage centre"},
            {QPoint(tl.x() + in, tl.y() + in), stage, "stage top left"},
            {QPoint(br.x() - in - 1, tl.y() + in), stage, "stage top right"},
            {QPoint(br.x() - in - 1, br.y() - in - 1), stage, "stage bottom right"},
            {QPoint(tl.x() + in, br.y() - in - 1), stage, "stage bottom left"},
            {QPoint(tl.x() - out, centre.y()), pasteboard, "left of the stage"},
            {QPoint(br.x() + out, centre.y()), pasteboard, "right of the stage"},
            {QPoint(centre.x(), tl.y() - out), pasteboard, "above the stage"},
            {QPoint(centre.x(), br.y() + out), pasteboard, "below the stage"},
            {QPoint(rtl.x() + in, rtl.y() + in), kestopro::kWelcomeRectColor, "rectangle top left"},
            {QPoint(rbr.x() - in - 1, rbr.y() - in - 1), kestopro::kWelcomeRectColor, "rectangle bottom right"},
            {QPoint((rtl.x() + rbr.x()) / 2, (rtl.y() + rbr.y()) / 2), kestopro::kWelcomeRectColor, "rectangle centre"},
        };
        int checked = 0;
        for (const Probe& p : probes) {
            if (!image.rect().contains(p.at))
                continue;
            ++checked;
            EXPECT_EQ(image.pixel(p.at), p.colour)
                << p.what << " at " << p.at.x() << "," << p.at.y() << " of " << image.width() << "x" << image.height();
        }
        return checked;
    }
};

TEST_F(StageTabTest, TheExampleShowsItsStagePasteboardAndRectangleAt100And200Percent)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    EXPECT_EQ(host->GetTabs()->count(), 1);
    EXPECT_EQ(host->GetTabs()->tabText(0), QStringLiteral("Welcome.xks"));
    TarvelSketchView* view = panel->GetSketchView();
    EXPECT_EQ(app->GetActiveSketchView(), static_cast<CSketchView*>(view));
    EXPECT_EQ(app->GetSketchViewPanelForSketchView(view), panel);
    EXPECT_EQ(view->GetScale(), 3277);
    EXPECT_TRUE(panel->RulersShown());
    EXPECT_EQ(panel->GetTopRulerSlot()->height(), SketchViewPanel::kRulerSize);

    const double ratio = panel->GetScrollView()->viewport()->devicePixelRatioF();
    const std::string suffix = ratio > 1.5 ? "_x2" : "";
    QImage image = Grab(panel, "stage_100" + suffix);
    EXPECT_DOUBLE_EQ(view->GetScreenScalefactor(), ratio);
    EXPECT_EQ(CheckProbes(panel, image), 12);

    ASSERT_TRUE(Run(u"Magnification.Percent200"));
    EXPECT_EQ(view->GetScale(), 6554);
    Settle();
    image = Grab(panel, "stage_200" + suffix);
    EXPECT_GE(CheckProbes(panel, image), 4);

    // "View.Rulers" hides the ruler slots and shows them again.
    ASSERT_TRUE(Run(u"View.Rulers"));
    EXPECT_FALSE(panel->RulersShown());
    EXPECT_TRUE(panel->GetTopRulerSlot()->isHidden());
    ASSERT_TRUE(Run(u"View.Rulers"));
    EXPECT_TRUE(panel->RulersShown());

    ASSERT_TRUE(Run(u"Magnification.Percent100"));
    EXPECT_EQ(view->GetScale(), 3277);
    ASSERT_TRUE(Run(u"View.ZoomIn"));
    EXPECT_EQ(view->GetScale(), 6554);
}

TEST_F(StageTabTest, CommandWheelZoomsAroundTheMouseAndAPlainWheelScrolls)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    QWidget* viewport = panel->GetScrollView()->viewport();
    const QPointF mouse(500, 300);
    MATRIX toDoc;
    view->DeviceToDoc(&toDoc, false, false);
    const SPOINT device{500, 300};
    SPOINT under;
    MatrixTransformPoint(&toDoc, &device, &under);

    QWheelEvent zoom(mouse, viewport->mapToGlobal(mouse), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &zoom);
    EXPECT_EQ(view->GetScale(), 4096);
    MATRIX toDevice;
    view->DocToDevice(&toDevice, false, false);
    SPOINT after;
    MatrixTransformPoint(&toDevice, &under, &after);
    EXPECT_LE(std::abs(after.x - 500), 1);
    EXPECT_LE(std::abs(after.y - 300), 1);

    const int before = panel->GetScrollView()->verticalScrollBar()->value();
    const SPOINT offset = view->GetScrolledOffset();
    QWheelEvent scroll(mouse, viewport->mapToGlobal(mouse), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &scroll);
    EXPECT_EQ(view->GetScale(), 4096);
    EXPECT_GT(panel->GetScrollView()->verticalScrollBar()->value(), before);
    EXPECT_GT(view->GetScrolledOffset().y, offset.y);
}

TEST_F(StageTabTest, AKeyReachesTheToolsOnceWithTwoTabsOpen)
{
    ASSERT_TRUE(OpenExample());
    app->OpenDocument(nullptr);
    Settle();
    ASSERT_EQ(host->GetTabs()->count(), 2);
    auto* current = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(current);
    EXPECT_EQ(host->GetTabs()->currentWidget(), current);
    window->activateWindow();
    current->GetScrollView()->setFocus();
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), current->GetScrollView());
    CountingTool tool;
    CKestoToolManager::GetInstance()->DoSetTool(&tool);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(current->GetScrollView(), &press);
    // Once as a tool key through the filter of the shown tab, once as the
    // stage node's own key; the tab behind sees nothing.
    EXPECT_EQ(tool.keyDowns, 2);
    CKestoToolManager::GetInstance()->DoSetTool(nullptr);

    // Switching tabs makes the other document the active one.
    host->GetTabs()->setCurrentIndex(0);
    Settle();
    EXPECT_EQ(app->GetActiveSketchViewPanel(), host->GetTabs()->widget(0));
    EXPECT_EQ(app->GetActiveDocument(), &static_cast<SketchViewPanel*>(host->GetTabs()->widget(0))->GetDocument());
}

TEST_F(StageTabTest, RulersShowBesideTheStageAndAPressOnTheTopRulerAddsAGuide)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    nubraui::ui::QtScrollView* top = panel->GetRulerWidget(kRulerHorizontal);
    nubraui::ui::QtScrollView* left = panel->GetRulerWidget(kRulerVertical);
    ASSERT_TRUE(top && left);
    EXPECT_TRUE(top->isVisible());
    EXPECT_EQ(top->viewport()->height(), SketchViewPanel::kRulerSize);
    EXPECT_EQ(top->width(), panel->GetScrollView()->width());
    EXPECT_EQ(left->height(), panel->GetScrollView()->height());

    // The top ruler's ink lies where the stage's left edge is (ruler 0).
    const QImage ruler = top->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ruler.save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "ruler_top.png").string()));
    const nubraui::drawbot::ColorRGBA inkColour = nubraui::ui::GetColor(nubraui::ui::kRulerInk);
    const QRgb ink = QColor::fromRgbF(inkColour.red, inkColour.green, inkColour.blue).rgb();
    int inkPixels = 0;
    for (int y = 0; y < ruler.height(); ++y)
        for (int x = 0; x < ruler.width(); ++x)
            inkPixels += ruler.pixel(x, y) == ink;
    EXPECT_GT(inkPixels, ruler.width() / 5);
    const QPoint stageLeft = Device(view, 0, 0);
    int inkAtZero = 0;
    for (int y = 0; y < ruler.height(); ++y)
        inkAtZero += ruler.pixel(stageLeft.x(), y) == ink;
    EXPECT_GT(inkAtZero, 0);

    // A press on the top ruler released 3 pixels further adds one guide.
    CSketchDoc* doc = view->GetDocument();
    doc->ShowGuides(false);
    QWidget* target = top->viewport();
    const QPointF press(300, 8), release(300, 11);
    QMouseEvent down(QEvent::MouseButtonPress, press, target->mapToGlobal(press), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, release, target->mapToGlobal(release), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(target, &up);
    auto& guides = view->PageObj()->GetGuides();
    ASSERT_EQ(guides.size(), 1u);
    EXPECT_FALSE(guides[0].IsVertical());
    EXPECT_TRUE(doc->GetGuidesVisible());
    MATRIX toDoc;
    view->DeviceToDoc(&toDoc, true, false);
    const SPOINT device{300, 8 - SketchViewPanel::kRulerSize};
    SPOINT at;
    MatrixTransformPoint(&toDoc, &device, &at);
    EXPECT_EQ(guides[0].Location(), at.y);
}

// View > Rulers writes the document's ruler setting, and a tab's first
// set-up shows the rulers as the setting says.
TEST_F(StageTabTest, TheRulersFollowTheDocumentsRulerSetting)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    CSketchDoc* doc = panel->GetSketchView()->GetDocument();
    EXPECT_TRUE(panel->RulersShown());
    EXPECT_EQ(doc->GetRulerSetting(), 1);
    ASSERT_TRUE(Run(u"View.Rulers"));
    EXPECT_FALSE(panel->RulersShown());
    EXPECT_EQ(doc->GetRulerSetting(), 0);
    for (int setting : {0, 1, 0}) {
        SCOPED_TRACE(setting);
        doc->SetRulerSetting(setting);
        panel->GetSketchView()->InitialUpdate(nullptr);
        EXPECT_EQ(panel->RulersShown(), setting == 1);
        EXPECT_EQ(doc->GetRulerSetting(), setting);
    }
}

TEST_F(StageTabTest, TheCurrentTabRunsItsStagePlayerTimerAtTheFrameRate)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    nubraui::ui::QtScrollView* scroll = panel->GetScrollView();
    view->GetDocument()->SetFrameRate(12 << 16);
    EXPECT_EQ(scroll->TimerIntervalMs(view->GetStagePlayerTimerID()), 83);
    EXPECT_TRUE(scroll->TimerIsPrecise(view->GetStagePlayerTimerID()));
    view->Play();
    EXPECT_EQ(scroll->TimerIntervalMs(view->GetPlaybackTimerID()), 83);
    view->Stop();
    EXPECT_EQ(scroll->TimerIntervalMs(view->GetPlaybackTimerID()), -1);
    // A second tab takes the stage player timer over.
    app->OpenDocument(nullptr);
    Settle();
    EXPECT_EQ(scroll->TimerIntervalMs(view->GetStagePlayerTimerID()), -1);
}

TEST_F(StageTabTest, TheHandToolGivesItsCursorAndBusyShowsTheWaitCursor)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->DoSetTool(tools->Hand());
    QWidget* viewport = panel->GetScrollView()->viewport();
    const QPointF at(600, 350);
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    EXPECT_EQ(viewport->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(viewport->cursor().hotSpot(), QPoint(11, 11));

    ks::Cursor::BeginBusy();
    ASSERT_TRUE(QGuiApplication::overrideCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ks::Cursor::EndBusy();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The timeline's commands follow the current tab's stage view: an edit
// through them lands in that tab's scene, and the tab and the window title
// show the modified mark until the document is saved.
TEST_F(StageTabTest, TimelineCommandsActOnTheCurrentTabAndTheEditShowsTheModifiedMark)
{
    const int32_t insertLayer = orrin::uisupport::CommandRegistry::Get().CommandIDForName(u"Timeline.InsertLayer");
    ASSERT_NE(insertLayer, 0);
    auto enabled = [&] {
        orrin::uisupport::EnablementParms parms;
        parms.commandID = insertLayer;
        parms.enabled = true;
        orrin::uisupport::CommandRouter::Get().UpdateEnablement(parms);
        return parms.enabled;
    };
    EXPECT_FALSE(enabled());

    const fs::path folder = kestotest::ScratchFolder("timeline-tab");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome", fs::copy_options::recursive);
    revozodod::filesupport::File file(revozodod::utility::UTF8to16((folder / "Welcome" / "Welcome.xks").string()));
    app->OpenDocument(&file);
    Settle();
    auto* panel = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(panel);
    const int tab = host->GetTabs()->indexOf(panel);
    EXPECT_EQ(host->GetTabs()->tabText(tab), QStringLiteral("Welcome.xks"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome.xks - Kesto Pro"));
    EXPECT_TRUE(enabled());

    CPicPage* scene = panel->GetSketchView()->PageObj();
    auto layers = [scene] {
        int count = 0;
        for (CPicObj* row = scene->GetFirstChild(); row; row = row->GetNext())
            count += row->GetCPicLayerPtr() != nullptr;
        return count;
    };
    const int before = layers();
    ASSERT_TRUE(Run(u"Timeline.InsertLayer"));
    Settle();
    EXPECT_EQ(layers(), before + 1);
    EXPECT_EQ(host->GetTabs()->tabText(tab), QStringLiteral("Welcome.xks*"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome.xks* - Kesto Pro"));

    ASSERT_TRUE(Run(u"File.Save"));
    Settle();
    EXPECT_EQ(host->GetTabs()->tabText(tab), QStringLiteral("Welcome.xks"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome.xks - Kesto Pro"));

    // A script document coming to the front takes the timeline commands
    // away; the drawing coming back brings them back.
    revozodod::filesupport::File script(
        revozodod::utility::UTF8to16(kestotest::MakeFile(folder / "tool.jsks").string()));
    kestopro::BaseDocument* drawing = app->GetActiveDocument();
    app->OpenDocument(&script);
    Settle();
    EXPECT_FALSE(enabled());
    ASSERT_TRUE(app->SetActiveWindow(drawing));
    Settle();
    EXPECT_TRUE(enabled());
    ASSERT_TRUE(app->CloseSpecificDocument(app->GetBaseDocumentIfOpen(script), true));
    ASSERT_TRUE(app->SetActiveWindow(drawing));

    ASSERT_TRUE(app->CloseSpecificDocument(app->GetActiveDocument(), true));
    Settle();
    EXPECT_FALSE(enabled());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kesto Pro"));
}

TEST_F(StageTabTest, ClosingTheDocumentClosesItsTabAndCancelsADragOnIt)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    struct Capture : nubraui::ui::InputCapture {
        using InputCapture::InputCapture;
        void End() override { *ended = HasBeenCancelled() ? 2 : 1; }
        int* ended = nullptr;
    };
    int ended = 0;
    auto capture = std::make_shared<Capture>(panel->GetSketchView(),
                                             nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, 1, {}, 0));
    capture->ended = &ended;
    nubraui::ui::UI_NodeManager::Get(true)->BeginInputCapture(capture);
    ASSERT_TRUE(app->CloseSpecificDocument(app->GetActiveDocument(), true));
    Settle();
    EXPECT_EQ(host->GetTabs()->count(), 0);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(app->GetActiveSketchView(), nullptr);
}

} // namespace

TEST_F(StageTabTest, ObjectsCopiedThroughTheSystemClipboardPasteAsTheDirectCallsDo)
{
    // Copy the example's objects in one open document and paste them into
    // another through the desktop's clipboard.
    SketchViewPanel* example = OpenExample();
    ASSERT_TRUE(example);
    CSketchDoc* source = example->GetDocument().GetSketchDoc();
    ASSERT_TRUE(source);
    CPicFrame* from = FirstFrame(source);
    ASSERT_TRUE(from);
    // The example's drawing becomes a symbol in a folder, placed on the
    // stage beside the drawing.
    CDocumentPage* symbol = xksdoc::MakeSymbol(source, CString(u"Art/Welcome"), CDocumentPage::kGraphic, nullptr);
    ASSERT_TRUE(symbol);
    auto* inside = static_cast<CPicShape*>(symbol->GetContent()->GetLayerFromIndex(0)->GetFirstChild());
    XKSClipboardUtilities::AddFrameToShape(from, inside, 0);
    auto* instance = new CPicSymbol;
    instance->Attach(symbol);
    from->AddChild(instance, CPicObj::kLast);
    TVectorOfPicObj objects;
    objects.AddFast(instance);
    ASSERT_TRUE(XKSClipboardUtilities::CopyObjectsToSystemClipboard(source, objects));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat(QString::fromStdString(
        nubraui::clipboard::MimeTypeOf(XKSClipboardUtilities::kClipboardDocumentFormat))));

    ASSERT_TRUE(Run(u"File.New"));
    Settle();
    auto* fresh = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(fresh);
    ASSERT_NE(fresh, example);
    CSketchDoc* target = fresh->GetDocument().GetSketchDoc();
    CPicFrame* into = FirstFrame(target);
    ASSERT_TRUE(into);
    TVectorOfPicObj pasted;
    ASSERT_TRUE(XKSClipboardUtilities::PasteObjectsFromSystemClipboard(target, nullptr, kNoParentID, pasted));
    for (CPicObj* object : pasted)
        into->AddChild(object, CPicObj::kLast);

    // The same through the direct calls, into a document made alike.
    ASSERT_TRUE(Run(u"File.New"));
    Settle();
    CSketchDoc* direct = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel())->GetDocument().GetSketchDoc();
    const char* bytes = nullptr;
    uint64_t count = 0;
    ASSERT_TRUE(XKSClipboardUtilities::CopyObjectsToClipboard(source, objects, bytes, count));
    const std::vector<unsigned char> buffer(bytes, bytes + count);
    delete[] bytes;
    TVectorOfPicObj read;
    ASSERT_TRUE(XKSClipboardUtilities::ReadObjectsFromClipboard(direct, nullptr, kNoParentID, buffer, read, false));
    for (CPicObj* object : read)
        FirstFrame(direct)->AddChild(object, CPicObj::kLast);

    EXPECT_EQ(pasted.size(), objects.size());
    const std::string result = ScenesOf(target);
    EXPECT_EQ(result, ScenesOf(direct));
    EXPECT_NE(result.find("symbol \"Art/Welcome\""), std::string::npos) << result;
    EXPECT_NE(result.find("instance of \"Art/Welcome\""), std::string::npos) << result;
}

// A click of the selection arrow at the rectangle's centre selects its fill,
// which shows the selection highlight; the free transform tool then shows
// the eight handles and the transformation point; a click on the empty
// stage deselects.
TEST_F(StageTabTest, AnArrowClickSelectsTheRectanglesFillAndAnEmptyClickDeselects)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    // The arrow is the tool a new window starts with.
    ASSERT_EQ(CKestoToolManager::GetInstance()->GetActiveTool(),
              static_cast<TOOL*>(CKestoToolManager::GetInstance()->Gesture()));
    QWidget* viewport = panel->GetScrollView()->viewport();
    auto click = [&](int32_t x, int32_t y) {
        MATRIX m;
        view->DocToDevice(&m, false, false);
        const SPOINT in{x, y};
        SPOINT out;
        MatrixTransformPoint(&m, &in, &out);
        const QPointF at(out.x, out.y);
        QMouseEvent down(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(viewport, &up);
        Settle();
    };
    const int* r = kestopro::kWelcomeRect;
    const int32_t cx = (r[0] + r[2]) * 10, cy = (r[1] + r[3]) * 10;
    const QImage before = Grab(panel, "select_before");
    click(cx, cy);
    EXPECT_TRUE(view->HasSelection(CSketchView::kSelShapeOrFloater, false));
    EXPECT_FALSE(view->HasSelection(CSketchView::kSelObject, false));

    // Inside the rectangle the highlight changes pixels that were red.
    const QImage selected = Grab(panel, "select_fill");
    const QPoint tl = Device(view, r[0] * 20, r[1] * 20), br = Device(view, r[2] * 20, r[3] * 20);
    int changed = 0, inside = 0;
    for (int y = tl.y() + 3; y < br.y() - 3; ++y)
        for (int x = tl.x() + 3; x < br.x() - 3; ++x) {
            ++inside;
            changed += before.pixel(x, y) == kestopro::kWelcomeRectColor && selected.pixel(x, y) != before.pixel(x, y);
        }
    EXPECT_GT(changed, inside / 20);

    // The free transform box: square handles at the corners and edge
    // middles, and the round transformation point at the centre.
    view->SetMode(7);
    Settle();
    const QImage handles = Grab(panel, "select_free_transform");
    const QPoint centre = Device(view, cx, cy);
    const QPoint at[8] = {tl, QPoint(br.x(), tl.y()), br, QPoint(tl.x(), br.y()), QPoint(centre.x(), tl.y()),
                          QPoint(br.x(), centre.y()), QPoint(centre.x(), br.y()), QPoint(tl.x(), centre.y())};
    for (const QPoint& p : at) {
        SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
        int drawn = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                drawn += handles.pixel(p.x() + dx, p.y() + dy) != selected.pixel(p.x() + dx, p.y() + dy);
        EXPECT_GT(drawn, 4);
    }
    int centreDrawn = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            centreDrawn += handles.pixel(centre.x() + dx, centre.y() + dy) !=
                           selected.pixel(centre.x() + dx, centre.y() + dy);
    EXPECT_GT(centreDrawn, 4);

    // A click on the empty stage deselects.
    click(500 * 20, 380 * 20);
    EXPECT_FALSE(view->HasSelection(CSketchView::kSelShapeOrFloater | CSketchView::kSelObject, false));
    Grab(panel, "select_none");
}

namespace {

// View > Grid > Show Grid checks the item and the stage shows the grid at
// the document's spacing, also after saving and opening the document
// again; File > Publish writes the movie beside the document.
TEST_F(StageTabTest, ShowGridDrawsTheGridAndPublishWritesTheMovieBesideTheDocumentFolder)
{
    const int32_t showGrid = orrin::uisupport::CommandRegistry::Get().CommandIDForName(u"Grid.ShowGrid");
    ASSERT_NE(showGrid, 0);
    auto state = [&](int32_t id) {
        orrin::uisupport::EnablementParms parms;
        parms.commandID = id;
        parms.enabled = false;
        parms.checked = false;
        orrin::uisupport::CommandRouter::Get().UpdateEnablement(parms);
        return std::make_pair(parms.enabled, parms.checked);
    };
    const fs::path folder = kestotest::ScratchFolder("grid-publish-tab");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome", fs::copy_options::recursive);
    const fs::path path = folder / "Welcome" / "Welcome.xks";
    auto open = [&] {
        revozodod::filesupport::File file(revozodod::utility::UTF8to16(path.string()));
        app->OpenDocument(&file);
        Settle();
        return static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    };
    // Grid lines cross the stage at every spacing; between them the stage
    // stays white (a row above the example's shapes).
    auto gridShows = [&](SketchViewPanel* panel, const std::string& name) {
        TarvelSketchView* view = panel->GetSketchView();
        CSketchDoc* doc = view->GetDocument();
        const QImage image = Grab(panel, name);
        const int32_t spacing = doc->GetGridSpacingX() >> 16;  // twips, 16.16
        SRECT paper;
        doc->GetPaperBounds(&paper);
        const int32_t y = paper.ymin + spacing / 2;
        int lines = 0, gaps = 0;
        for (int k = 1; k <= 5; ++k) {
            const QPoint on = Device(view, paper.xmin + k * spacing, y);
            const QPoint between = Device(view, paper.xmin + k * spacing + spacing / 2, y);
            if (!image.rect().contains(on))
                continue;
            // The hairline lies on the device pixel at the spacing or the one
            // before it.
            lines += image.pixel(on) != 0xFFFFFFFFu || image.pixel(on - QPoint(1, 0)) != 0xFFFFFFFFu;
            gaps += image.pixel(between) == 0xFFFFFFFFu;
        }
        return lines >= 3 && gaps == lines;
    };

    SketchViewPanel* panel = open();
    ASSERT_TRUE(panel);
    EXPECT_EQ(state(showGrid), std::make_pair(true, false));
    EXPECT_FALSE(gridShows(panel, "grid_off"));
    ASSERT_TRUE(Run(u"Grid.ShowGrid"));
    Settle();
    EXPECT_EQ(state(showGrid), std::make_pair(true, true));
    EXPECT_TRUE(gridShows(panel, "grid_on"));

    // Saved and opened again: still on.
    app->GetActiveDocument()->SetDirty(true);
    ASSERT_TRUE(Run(u"File.Save"));
    app->CloseAllOpenDocuments(false);
    Settle();
    panel = open();
    ASSERT_TRUE(panel);
    EXPECT_EQ(state(showGrid), std::make_pair(true, true));
    EXPECT_TRUE(gridShows(panel, "grid_reopened"));

    // File > Publish: Welcome.swf where the profile's default names go,
    // beside the document folder, read back.
    const int32_t publish = orrin::uisupport::CommandRegistry::Get().CommandIDForName(u"File.Publish");
    ASSERT_NE(publish, 0);
    EXPECT_TRUE(state(publish).first);
    const fs::path movie = folder / "Welcome.swf";
    EXPECT_FALSE(fs::exists(movie));
    // Publishing needs an HTML template in the user's folder.
    const fs::path templates(CHtmlTemplateList::GetHtmlFolder().ToUtf8());
    fs::create_directories(templates);
    std::ofstream(templates / "t.html") << "$TTT\n$DF\nx\n";
    ASSERT_TRUE(Run(u"File.Publish"));
    ASSERT_TRUE(fs::exists(movie));
    std::ifstream in(movie, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CSwfReader reader;
    std::unique_ptr<CSwf> swf = reader.Read(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), true);
    ASSERT_TRUE(swf);
    EXPECT_GE(swf->m_frameCount, 1);
    EXPECT_FALSE(swf->m_tags.empty());
}

} // namespace

namespace {

TEST_F(StageTabTest, TheGoToMenuListsTheScenesAndLosesThemWithTheLastTab)
{
    using orrin::uisupport::CommandRouter;
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    CSketchDoc* doc = view->GetDocument();
    auto* second = new CDocumentPage(doc);
    second->Create(doc, false);
    second->SetLabel(u"A&B");
    doc->AddPage(second, doc->GetFirstPage());
    const std::shared_ptr<orrin::uisupport::Menu> menu = app->GetGotoMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->GetItemCount(), 6);

    // The first scene's item names it and is checked; the others follow.
    orrin::uisupport::EnablementParms parms;
    parms.commandID = orrin::uisupport::CommandRegistry::Get().CommandIDForName(u"Goto.Scene");
    parms.itemText = u"Scene";
    ASSERT_TRUE(CommandRouter::Get().UpdateEnablement(parms));
    EXPECT_TRUE(parms.enabled);
    EXPECT_TRUE(parms.checked);
    EXPECT_EQ(parms.itemText, u"Scene 1");
    ASSERT_EQ(menu->GetItemCount(), 7);
    EXPECT_EQ(menu->GetItemText(6), u"A&B");
    const int32_t sceneTwo = menu->GetItemCommand(6);
    EXPECT_EQ(sceneTwo, ViewCommandHandler::GetInstance()->GetSceneRangeStart());

    ASSERT_TRUE(CommandRouter::Get().HandleCommand(sceneTwo));
    EXPECT_EQ(view->GetPage(), second);
    orrin::uisupport::EnablementParms first;
    first.commandID = orrin::uisupport::CommandRegistry::Get().CommandIDForName(u"Goto.First");
    ASSERT_TRUE(CommandRouter::Get().UpdateEnablement(first));
    EXPECT_TRUE(first.enabled);
    ASSERT_TRUE(Run(u"Goto.First"));
    EXPECT_EQ(view->GetPage(), doc->GetFirstPage());

    // With the last tab the scene items go and no handler of ours is current.
    app->CloseAllOpenDocuments(false);
    Settle();
    EXPECT_EQ(menu->GetItemCount(), 6);
    EXPECT_EQ(menu->GetItemText(5), u"");
    EXPECT_FALSE(ViewCommandHandler::GetInstance()->IsCurrentCommandHandler());
}

} // namespace

namespace {

// The labels of the path bar's atoms and whether the last one is pressed.
std::vector<std::u16string> EditBarPathBarAtoms(tarvel::StageEditBar* bar, bool* lastPressed = nullptr)
{
    std::vector<std::u16string> labels;
    nubraui_kesto::controls::UI_PathBar* pathBar = bar->GetPath()->GetPathBar();
    if (!pathBar)
        return labels;
    for (const auto& item : pathBar->GetItems())
        if (auto* atom = dynamic_cast<nubraui_kesto::controls::UI_PathAtomButton*>(item.get())) {
            labels.push_back(atom->GetText());
            if (lastPressed)
                *lastPressed = atom->GetValue() == 1 && pathBar->GetDepressed().get() == atom;
        }
    return labels;
}

// A click of the mouse on the path bar's first atom, through its widget.
void EditBarClickRootAtom(tarvel::StageEditBar* bar)
{
    nubraui_kesto::controls::UI_PathBar* pathBar = bar->GetPath()->GetPathBar();
    QWidget* peer = bar->GetPath()->GetWidget()->findChild<QWidget*>();
    ASSERT_TRUE(pathBar && peer);
    ASSERT_FALSE(pathBar->GetItems().empty());
    const nubraui::controls::RectF atom = nubraui::controls::GetGlobalRect(*pathBar->GetItems().front());
    const QPointF at = peer->mapFromGlobal(QPointF(atom.x + atom.width / 2, atom.y + atom.height / 2));
    const QPointF global = peer->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(peer, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(peer, &release);
}

int EditBarUndoSteps(CSketchDoc* doc)
{
    int n = 0;
    for (CUndoTransaction* t = doc->GetCurrentUndo(); t; t = t->m_older)
        ++n;
    return n;
}

std::vector<std::u16string> EditBarSceneItems(tarvel::StageEditBar* bar, int* checked)
{
    bar->RebuildSceneMenu();
    std::vector<std::u16string> items;
    *checked = -1;
    const QList<QAction*> actions = bar->GetSceneMenu()->actions();
    for (int i = 0; i < actions.size(); ++i) {
        items.push_back(actions[i]->text().toStdU16String());
        if (actions[i]->isChecked())
            *checked = i;
    }
    return items;
}

TEST_F(StageTabTest, TheEditBarShowsTheSceneAndTheZoomAndFollowsTheEditLevels)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    tarvel::StageEditBar* bar = panel->GetEditBar();
    ASSERT_TRUE(bar);
    TarvelSketchView* view = panel->GetSketchView();
    CSketchDoc* doc = view->GetDocument();
    Settle();
    EXPECT_TRUE(bar->isVisible());
    // The controls come from the layout resource, by their ids.
    EXPECT_EQ(bar->findChild<QToolButton*>(QStringLiteral("BackButton")), bar->GetBackButton());
    EXPECT_EQ(bar->findChild<QToolButton*>(QStringLiteral("StatusScenePopup")), bar->GetScenePopup());
    EXPECT_EQ(bar->findChild<QToolButton*>(QStringLiteral("StatusSymbolPopup")), bar->GetSymbolButton());
    EXPECT_EQ(bar->findChild<QToolButton*>(QStringLiteral("CenterStageButton")), bar->GetCenterButton());
    EXPECT_EQ(bar->findChild<QComboBox*>(QStringLiteral("ZoomControl")), bar->GetZoomControl());
    EXPECT_EQ(bar->findChild<QWidget*>(QStringLiteral("PathBarView")), bar->GetPath()->GetWidget());
    EXPECT_EQ(bar->GetPathLabels(), std::vector<std::u16string>{u"Scene 1"});
    bool pressed = false;
    EXPECT_EQ(EditBarPathBarAtoms(bar, &pressed), std::vector<std::u16string>{u"Scene 1"});
    EXPECT_TRUE(pressed);
    EXPECT_EQ(bar->GetZoomControl()->currentText().toStdU16String(), u"100%");
    EXPECT_FALSE(bar->GetBackButton()->isEnabled());
    // The whole stage fits at 100 %: nothing to centre.
    EXPECT_FALSE(bar->GetCenterButton()->isEnabled());
    bar->grab().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "editbar.png").string()));

    // A typed zoom that is no positive number shows the zoom again.
    for (const char* typed : {"0", "-5", "x"}) {
        SCOPED_TRACE(typed);
        bar->GetZoomControl()->setEditText(QString::fromLatin1(typed));
        bar->SelectionChanged(-1);
        EXPECT_EQ(bar->GetZoomControl()->currentText().toStdU16String(), u"100%");
    }
    bar->GetZoomControl()->setEditText(QStringLiteral("200"));
    bar->SelectionChanged(-1);
    EXPECT_EQ(bar->GetZoomControl()->currentText().toStdU16String(), u"200%");
    bar->SelectionChanged(8);
    EXPECT_EQ(bar->GetZoomControl()->currentText().toStdU16String(), u"800%");
    EXPECT_TRUE(bar->GetCenterButton()->isEnabled());
    bar->SelectionChanged(5);
    EXPECT_EQ(bar->GetZoomControl()->currentText().toStdU16String(), u"100%");

    // No symbols in the library: one disabled item.
    QMenu symbols;
    bar->BuildSymbolMenu(symbols);
    ASSERT_EQ(symbols.actions().size(), 1);
    EXPECT_EQ(symbols.actions()[0]->text(), QStringLiteral("No Symbols"));
    EXPECT_FALSE(symbols.actions()[0]->isEnabled());

    // A group entered in place, then a primitive; the root atom leaves them
    // in one step and an unmodified document stays unmodified.
    CPicFrame* frame = FirstFrame(doc);
    ASSERT_TRUE(frame);
    auto* group = new CPicShape;
    frame->AddChild(group);
    auto* oval = new CPicShape;
    oval->SetObjectBits(CPicShape::kOvalObject);
    group->AddChild(oval);
    doc->SetModifiedFlag(false, true);
    view->EditGroup(group, true);
    EXPECT_EQ(bar->GetPathLabels(), (std::vector<std::u16string>{u"Scene 1", u"Group"}));
    pressed = false;
    EXPECT_EQ(EditBarPathBarAtoms(bar, &pressed), (std::vector<std::u16string>{u"Scene 1", u"Group"}));
    EXPECT_TRUE(pressed);
    bar->grab().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "editbar-group.png").string()));
    EXPECT_TRUE(bar->GetBackButton()->isEnabled());
    view->EditGroup(oval, true);
    EXPECT_EQ(bar->GetPathLabels(), (std::vector<std::u16string>{u"Scene 1", u"Group", u"Oval Primitive"}));
    EXPECT_FALSE(bar->HandlePathBarAction(2));
    EXPECT_EQ(bar->GetDepth(), 3);
    const int steps = EditBarUndoSteps(doc);
    bar->HandlePathBarAction(0);
    EXPECT_EQ(EditBarUndoSteps(doc), steps + 1);
    EXPECT_EQ(bar->GetPathLabels(), std::vector<std::u16string>{u"Scene 1"});
    EXPECT_EQ(view->GetEditGroup(), nullptr);
    EXPECT_FALSE(bar->GetBackButton()->isEnabled());
    EXPECT_FALSE(doc->IsModified());

    // A click on the path bar's root atom leaves the group the same way.
    view->EditGroup(group, true);
    ASSERT_EQ(bar->GetDepth(), 2);
    EditBarClickRootAtom(bar);
    EXPECT_EQ(bar->GetPathLabels(), std::vector<std::u16string>{u"Scene 1"});
    EXPECT_EQ(EditBarPathBarAtoms(bar), std::vector<std::u16string>{u"Scene 1"});
    EXPECT_EQ(view->GetEditGroup(), nullptr);
}

TEST_F(StageTabTest, TheScenePopupListsTheScenesOutsideTheTrash)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    tarvel::StageEditBar* bar = panel->GetEditBar();
    TarvelSketchView* view = panel->GetSketchView();
    CSketchDoc* doc = view->GetDocument();
    auto* second = new CDocumentPage(doc);
    second->Create(doc, false);
    second->SetLabel(u"A&B");
    doc->AddPage(second, doc->GetFirstPage());
    auto* third = new CDocumentPage(doc);
    third->Create(doc, false);
    third->SetLabel(u"Gone");
    doc->AddPage(third, second);
    doc->DeletePage(third);

    int checked = -1;
    EXPECT_EQ(EditBarSceneItems(bar, &checked), (std::vector<std::u16string>{u"Scene 1\t ", u"A&&B\t "}));
    EXPECT_EQ(checked, 0);
    const int steps = EditBarUndoSteps(doc);
    bar->OnScenePopupChanged(1);
    EXPECT_EQ(EditBarUndoSteps(doc), steps + 1);
    EXPECT_EQ(view->GetPage(), second);
    EXPECT_EQ(bar->GetPathLabels(), std::vector<std::u16string>{u"A&B"});
    EditBarSceneItems(bar, &checked);
    EXPECT_EQ(checked, 1);
    // Past the scenes outside the trash nothing happens.
    bar->OnScenePopupChanged(2);
    EXPECT_EQ(view->GetPage(), second);
}

} // namespace

namespace {

TEST(StageEditBarText, ZoomIndicatorRoundsToTheNearestSixteenthsStep)
{
    const struct {
        int32_t scale, scale100;
        const char16_t* text;
    } cases[] = {
        {3277, 3277, u"100%"}, {6554, 3277, u"200%"}, {819, 3277, u"25%"},
        // A third: 21845.33/65536 rounds to 21845 before the percentage.
        {1, 3, u"33.3%"},      {-3277, 3277, u"-100%"}, {5, 0, u"3276800%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(tarvel::ZoomIndicatorText(c.scale, c.scale100), c.text);
    }
    EXPECT_EQ(tarvel::ParseAmpersands(u"A&B&&"), u"A&&B&&&&");
    EXPECT_EQ(tarvel::ParseAmpersands(u"Plain"), u"Plain");
}

TEST_F(StageTabTest, TheSymbolMenuNumbersSymbolsDepthFirstAndChecksTheEditedOne)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    tarvel::StageEditBar* bar = panel->GetEditBar();
    TarvelSketchView* view = panel->GetSketchView();
    CSketchDoc* doc = view->GetDocument();
    auto symbol = [doc](const char16_t* name) {
        auto* page = new CDocumentPage(doc);
        page->Create(doc, true);
        page->SetLabel(name);
        doc->AddSymbol(page, nullptr, true);
        return page;
    };
    CDocumentPage* top = symbol(u"Top");
    CDocumentPage* inner = symbol(u"Inner");
    CLibraryFolder* folder = doc->MakeLibraryFolder(CString(u"Folder"));
    CLibraryFolder* empty = doc->MakeLibraryFolder(CString(u"Empty"));
    ASSERT_TRUE(folder && empty);
    inner->SetParentID(folder->GetID());

    QMenu menu;
    bar->BuildSymbolMenu(menu);
    std::vector<QString> texts;
    for (QAction* action : menu.actions())
        texts.push_back(action->text());
    // The empty folder is left out; the folder holds its symbol.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("Empty")), 0);
    ASSERT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("Folder")), 1);
    ASSERT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("Top")), 1);
    // Numbers from 1 in the menu and from 0 in the search match.
    for (QAction* action : menu.actions()) {
        if (action->menu()) {
            ASSERT_EQ(action->menu()->actions().size(), 1);
            QAction* item = action->menu()->actions()[0];
            EXPECT_EQ(bar->FindLibItem(item->data().toInt() - 1), inner);
        } else if (action->text() == QStringLiteral("Top")) {
            EXPECT_EQ(bar->FindLibItem(action->data().toInt() - 1), top);
            EXPECT_FALSE(action->isChecked());
        }
    }
    view->SetPage(top, 0, 0, -1);
    EXPECT_EQ(bar->GetPathLabels(), (std::vector<std::u16string>{u"Scene 1", u"Top"}));
    QMenu again;
    bar->BuildSymbolMenu(again);
    for (QAction* action : again.actions()) {
        if (action->text() == QStringLiteral("Top")) {
            EXPECT_TRUE(action->isChecked());
        }
    }
}

} // namespace

namespace {

TEST_F(StageTabTest, TheEditBarNamesDrawingObjectsAndSymbolsEditedInPlace)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    tarvel::StageEditBar* bar = panel->GetEditBar();
    TarvelSketchView* view = panel->GetSketchView();
    CSketchDoc* doc = view->GetDocument();
    CPicFrame* frame = FirstFrame(doc);
    ASSERT_TRUE(frame);

    // A drawing object: the flag and nothing but shapes inside.
    auto* drawing = new CPicShape;
    drawing->SetObjectBits(CPicShape::kDrawingObject);
    auto* part = new CPicShape;
    part->SetFloater(true);
    drawing->AddChild(part);
    frame->AddChild(drawing);
    view->EditGroup(drawing, true);
    EXPECT_EQ(bar->GetPathLabels(), (std::vector<std::u16string>{u"Scene 1", u"Drawing Object"}));
    view->ExitGroup(true, true);
    EXPECT_EQ(bar->GetPathLabels(), std::vector<std::u16string>{u"Scene 1"});

    // A symbol edited in place through a graphic instance shows its name.
    auto* page = new CDocumentPage(doc);
    page->Create(doc, true);
    page->SetLabel(u"Ball");
    doc->AddSymbol(page, nullptr, true);
    auto* instance = new CPicSymbol(false);
    frame->AddChild(instance);
    instance->Attach(page);
    view->EditSymbolInPlace(instance);
    ASSERT_EQ(view->GetPage(), page);
    EXPECT_EQ(bar->GetPathLabels(), (std::vector<std::u16string>{u"Scene 1", u"Ball"}));
    EXPECT_TRUE(bar->GetBackButton()->isEnabled());
    bar->OnBackButtonChanged();
    EXPECT_EQ(view->GetPage(), doc->GetFirstPage());
    EXPECT_EQ(bar->GetPathLabels(), std::vector<std::u16string>{u"Scene 1"});
    EXPECT_FALSE(bar->GetBackButton()->isEnabled());
}

} // namespace

TEST_F(StageTabTest, ASecondTabOfADocumentIsNumberedAndBothShowTheModifiedMark)
{
    app->OpenDocument(nullptr);
    Settle();
    auto* first = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(first);
    const QString name = first->GetName();
    EXPECT_EQ(first->GetWindowCount(), 1);
    QTabWidget* tabs = host->GetTabs();
    EXPECT_EQ(tabs->tabText(tabs->indexOf(first)), name);

    ASSERT_TRUE(Run(u"Window.DuplicateWindow"));
    Settle();
    auto* second = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(second);
    ASSERT_NE(second, first);
    EXPECT_EQ(tabs->tabText(tabs->indexOf(first)), name);
    EXPECT_EQ(tabs->tabText(tabs->indexOf(second)), name + QStringLiteral(":2"));
    EXPECT_EQ(window->windowTitle(), name + QStringLiteral(":2 - Kesto Pro"));

    first->GetDocument().SetDirty(true);
    host->TitleChanged(second->GetSketchView());
    EXPECT_EQ(tabs->tabText(tabs->indexOf(first)), name + QStringLiteral("*"));
    EXPECT_EQ(tabs->tabText(tabs->indexOf(second)), name + QStringLiteral(":2*"));
    EXPECT_EQ(tabs->tabToolTip(tabs->indexOf(second)), second->GetDisplayToolTip());

    CSketchDoc* drawing = first->GetSketchView()->GetDocument();
    EXPECT_EQ(app->GetSketchViewPanelForSketchDoc(drawing), second);
    EXPECT_EQ(app->GetSketchViewPanelForSketchDoc(nullptr), nullptr);

    // Moving the second tab in front makes it the first.
    tabs->tabBar()->moveTab(tabs->indexOf(second), 0);
    EXPECT_EQ(second->GetWindowCount(), 1);
    EXPECT_EQ(first->GetWindowCount(), 2);
    EXPECT_EQ(tabs->tabText(tabs->indexOf(second)), name + QStringLiteral("*"));
    first->GetDocument().SetDirty(false);
    ASSERT_TRUE(app->CloseSpecificDocument(&first->GetDocument(), true));
    Settle();
    EXPECT_EQ(tabs->count(), 0);
}

TEST_F(StageTabTest, WindowCountsFromZeroToOneChangeNoLabel)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    // Labels put on the tab's framework document since it was last
    // relabelled stay until the tab relabels it.
    const auto label = [panel](int index) {
        std::u16string text;
        PELLOWWidgetGetLabel(panel->GetHostWidget(), index, &text);
        return text;
    };
    ASSERT_TRUE(panel->GetHostWidget());
    for (int index : {0, 2})
        PELLOWWidgetChangeLabel(panel->GetHostWidget(), index, u"unchanged");
    for (int count : {0, 1, 0, 1}) {
        panel->SetWindowCount(count);
        EXPECT_EQ(panel->GetDisplayName(), QStringLiteral("Welcome.xks"));
    }
    EXPECT_EQ(label(0), u"unchanged");
    EXPECT_EQ(label(2), u"unchanged");
    panel->SetWindowCount(3);
    EXPECT_EQ(panel->GetDisplayName(), QStringLiteral("Welcome.xks:3"));
    EXPECT_EQ(label(0), u"Welcome.xks:3");
    EXPECT_EQ(label(2), panel->GetDisplayToolTip().toStdU16String());
}

TEST_F(StageTabTest, WithoutEditBarAndRulersTheStageFillsTheTab)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    const auto setting = [] {
        return kestoprocore::KSPreferences::GetProfileInt(u"Frame Settings", u"Edit Bar Visiblity", -1);
    };
    panel->ShowStageEditbar(true);
    ASSERT_TRUE(panel->StageEditbarShown());
    // The current state is written again.
    kestoprocore::KSPreferences::WriteProfileInt(u"Frame Settings", u"Edit Bar Visiblity", 7);
    panel->ShowStageEditbar(true);
    EXPECT_EQ(setting(), 1);

    panel->ShowStageEditbar(false);
    panel->ShowRulers(false);
    Settle();
    EXPECT_EQ(setting(), 0);
    EXPECT_FALSE(panel->GetEditBarRow()->isVisible());
    EXPECT_EQ(panel->GetScrollView()->geometry(), panel->rect());

    panel->ShowRulers(true);
    Settle();
    EXPECT_EQ(panel->GetTopRulerSlot()->geometry(), QRect(16, 0, panel->width() - 16, 16));
    EXPECT_EQ(panel->GetLeftRulerSlot()->geometry(), QRect(0, 16, 16, panel->height() - 16));
    EXPECT_EQ(panel->GetCorner()->geometry(), QRect(0, 0, 16, 16));
    EXPECT_EQ(panel->GetScrollView()->geometry(), QRect(16, 16, panel->width() - 16, panel->height() - 16));
    panel->ShowStageEditbar(true);
    EXPECT_EQ(setting(), 1);
}

// The arrow in the real window on a copy of the example: a press on the
// rectangle selects it, a drag moves it, a marquee round the oval selects
// the oval, Edit > Undo takes the marquee and the move back, and what is
// saved is what opens again.
TEST_F(StageTabTest, TheArrowSelectsDragsAndMarqueesOnTheExample)
{
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(CopyOfExample("arrow-tab").string()));
    app->OpenDocument(&file);
    Settle();
    auto* panel = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->ActivateTool(33508);   // the Tools panel's arrow button
    ASSERT_EQ(tools->GetActiveTool(), static_cast<TOOL*>(tools->Gesture()));
    QWidget* viewport = panel->GetScrollView()->viewport();
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        const QPointF p(at);
        QMouseEvent e(type, p, viewport->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    };
    auto drag = [&](QPoint from, QPoint to) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 5; ++i)
            send(QEvent::MouseMove, from + (to - from) * i / 5, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
        Settle();
    };
    const int* r = kestopro::kWelcomeRect;
    const QPoint centre = Device(view, (r[0] + r[2]) * 10, (r[1] + r[3]) * 10);
    send(QEvent::MouseButtonPress, centre, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, centre, Qt::NoButton);
    Settle();
    EXPECT_TRUE(view->HasSelection(CSketchView::kSelShapeOrFloater, false));
    const std::string selected = ScenesOf(view->GetDocument());

    const double scale = view->GetScreenScalefactor();
    const QPoint by(static_cast<int>(50 * scale), static_cast<int>(25 * scale));
    drag(centre, centre + by);
    // Red (drawn selected: red between the highlight's lines) at the new
    // place, the stage's white at the old place.
    const QImage moved = Grab(panel, "arrow_moved");
    const QPoint oldTopLeft = Device(view, r[0] * 20 + 40, r[1] * 20 + 40);
    const QPoint newTopLeft = Device(view, r[0] * 20 + 40, r[1] * 20 + 40) + by;
    const QPoint newBottomRight = Device(view, r[2] * 20 - 40, r[3] * 20 - 40) + by;
    auto redShare = [](const QImage& image, QPoint from, QPoint to) {
        int red = 0, all = 0;
        for (int y = from.y(); y < to.y(); ++y)
            for (int x = from.x(); x < to.x(); ++x, ++all)
                red += image.pixel(x, y) == kestopro::kWelcomeRectColor;
        return all ? double(red) / all : 0.0;
    };
    EXPECT_GT(redShare(moved, newTopLeft, newBottomRight), 0.25);
    EXPECT_EQ(moved.pixel(oldTopLeft), 0xFFFFFFFFu);

    const int* o = kestopro::kWelcomeOval;
    drag(Device(view, (o[0] - 10) * 20, (o[1] - 10) * 20), Device(view, (o[2] + 10) * 20, (o[3] + 10) * 20));
    CPicFrame* ovalFrame = nullptr;
    for (CPicObj* row = view->PageObj()->GetFirstChild(); row; row = row->GetNext())
        if (CPicLayer* layer = row->GetCPicLayerPtr())
            if (CPicFrame* frame = layer->FindFrame(0); frame && ShapeHasSelection(&frame->shape))
                ovalFrame = frame;
    ASSERT_TRUE(ovalFrame);
    const SRECT ovalBounds = CSketchView::SelectedShapeBounds(&ovalFrame->shape);
    EXPECT_NEAR(ovalBounds.xmin, o[0] * 20, 40);
    EXPECT_NEAR(ovalBounds.ymax, o[3] * 20, 40);

    const std::string afterMove = [&] {
        EXPECT_TRUE(Run(u"Edit.Undo"));   // the marquee
        Settle();
        return ScenesOf(view->GetDocument());
    }();
    ASSERT_TRUE(Run(u"File.Save"));
    Settle();
    EXPECT_TRUE(Run(u"Edit.Undo"));   // the move
    Settle();
    const QImage back = Grab(panel, "arrow_undone");
    EXPECT_GT(redShare(back, oldTopLeft, newBottomRight - by), 0.25);
    EXPECT_EQ(back.pixel(newBottomRight), 0xFFFFFFFFu);
    // Everything, the line on its own layer too, is as it was before the
    // move.
    EXPECT_EQ(ScenesOf(view->GetDocument()), selected);

    // The saved document holds the moved rectangle.
    kestopro::KsDocument reopened(CSketchDoc::kActionScript3);
    reopened.Read(file);
    EXPECT_EQ(ScenesOf(reopened.GetSketchDoc()), afterMove);
}

// Control > Play in the main window plays the Tween example on the node's
// timer; its menu row reads "Stop" meanwhile. Without an audio device the
// sounds go to the null output and nothing fails.
TEST_F(StageTabTest, ControlPlayPlaysTheTimelineOnTheTimer)
{
    nubraui::audio::InstallQtAudioOutput();
    CAuthorSoundMix::theSoundMix()->SetOutput(nullptr);
    const fs::path path = fs::path(KESTO_EXAMPLES_DIR) / "Tween" / "Tween.xks";
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(path.string()));
    app->OpenDocument(&file);
    Settle();
    auto* panel = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    ASSERT_EQ(view->PageObj()->GetNumFrames(), 21);
    const int32_t play = orrin::uisupport::CommandRegistry::Get().CommandIDForName(u"Control.Play");
    orrin::uisupport::EnablementParms parms;
    parms.commandID = play;
    ASSERT_TRUE(orrin::uisupport::CommandRouter::Get().UpdateEnablement(parms));
    EXPECT_TRUE(parms.enabled);
    EXPECT_EQ(parms.itemText, u"Play");
    ASSERT_TRUE(Run(u"Control.Play"));
    EXPECT_TRUE(view->Playing());
    ASSERT_TRUE(orrin::uisupport::CommandRouter::Get().UpdateEnablement(parms));
    EXPECT_EQ(parms.itemText, u"Stop");
    QElapsedTimer timer;
    timer.start();
    while (view->ActiveFrame() < 3 && timer.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GE(view->ActiveFrame(), 3);
    const bool noDevice = QMediaDevices::audioOutputs().isEmpty();
    if (noDevice) {
        EXPECT_TRUE(CAuthorSoundMix::theSoundMix()->GetOutput()->IsNull());
    }
    ASSERT_TRUE(Run(u"Control.Stop"));
    EXPECT_FALSE(view->Playing());
    const int stoppedAt = view->ActiveFrame();
    Settle();
    EXPECT_EQ(view->ActiveFrame(), stoppedAt);
    nubraui::audio::SetOutputFactory({});
    CAuthorSoundMix::theSoundMix()->SetOutput(nullptr);
}

namespace {

// The selected objects' bounds in the tab's stage view.
SRECT SelectionBoundsOfTab(SketchViewPanel* panel)
{
    SRECT bounds;
    panel->GetSketchView()->SelectionBounds(&bounds, false);
    return bounds;
}

// The arrow keys on the stage: a plain arrow nudges the selection one
// pixel (the stage's own key), Shift with an arrow ten (the shortcut of
// the Edit menu's Fast item, which the stage leaves to the window).
TEST_F(StageTabTest, ShiftWithAnArrowMovesTheSelectionTenPixels)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(Run(u"Edit.SelectAll"));
    window->activateWindow();
    panel->GetScrollView()->setFocus();
    Settle();
    // The event loop until it has waited once: the idle pass brings the
    // shortcuts' enabled states up to date.
    auto idle = [&] {
        QTimer::singleShot(50, [this] { front->ExitEventLoop(); });
        app->RunEventLoop();
        Settle();
    };
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        idle();
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : panel->GetScrollView();
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(target, &up);
        idle();
    };
    const SRECT before = SelectionBoundsOfTab(panel);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int32_t dx, dy;
    };
    const Case cases[] = {
        {Qt::Key_Right, Qt::ShiftModifier, 200, 0}, {Qt::Key_Down, Qt::ShiftModifier, 200, 200},
        {Qt::Key_Left, Qt::NoModifier, 180, 200},   {Qt::Key_Up, Qt::ShiftModifier, 180, 0},
        {Qt::Key_Left, Qt::ShiftModifier, -20, 0},
    };
    for (const Case& c : cases) {
        press(c.key, c.modifiers);
        const SRECT now = SelectionBoundsOfTab(panel);
        EXPECT_EQ(now.xmin - before.xmin, c.dx) << c.key << " " << c.modifiers.toInt();
        EXPECT_EQ(now.ymin - before.ymin, c.dy) << c.key << " " << c.modifiers.toInt();
    }
}

TEST_F(StageTabTest, ConvertToSymbolIsKeptThroughSaveAndTheCopiedInstancePastesCentredInAnotherTab)
{
    const fs::path path = CopyOfExample("transfer-tab");
    auto open = [&] {
        revozodod::filesupport::File file(revozodod::utility::UTF8to16(path.string()));
        app->OpenDocument(&file);
        Settle();
        return static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    };
    SketchViewPanel* panel = open();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(Run(u"Edit.SelectAll"));
    const SRECT before = SelectionBoundsOfTab(panel);
    ASSERT_TRUE(Run(u"Modify.ConvertToSymbol"));
    Settle();
    CSketchDoc* doc = panel->GetDocument().GetSketchDoc();
    ASSERT_TRUE(doc->GetFirstSymbol());
    EXPECT_EQ("Symbol 1", doc->GetFirstSymbol()->GetName().ToUtf8());
    CPicFrame* frame = FirstFrame(doc);
    ASSERT_TRUE(frame && frame->GetFirstChild());
    CPicSymbol* instance = frame->GetFirstChild()->GetCPicSymbolPtr();
    ASSERT_TRUE(instance);
    EXPECT_EQ(nullptr, instance->GetNext());
    const SRECT converted = SelectionBoundsOfTab(panel);
    EXPECT_EQ(before.xmin, converted.xmin);
    EXPECT_EQ(before.ymax, converted.ymax);

    ASSERT_TRUE(Run(u"File.Save"));
    app->CloseAllOpenDocuments(false);
    Settle();
    panel = open();
    ASSERT_TRUE(panel);
    doc = panel->GetDocument().GetSketchDoc();
    const std::string reopened = ScenesOf(doc);
    EXPECT_NE(reopened.find("instance of \"Symbol 1\""), std::string::npos) << reopened;

    // Edit > Copy here, Edit > Paste in a new tab: centred in its view.
    ASSERT_TRUE(Run(u"Edit.SelectAll"));
    ASSERT_TRUE(Run(u"Edit.Copy"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat("image/png"));
    ASSERT_TRUE(Run(u"File.New"));
    Settle();
    auto* fresh = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(fresh);
    ASSERT_NE(fresh, panel);
    ASSERT_TRUE(Run(u"Edit.Paste"));
    Settle();
    CSketchDoc* target = fresh->GetDocument().GetSketchDoc();
    const std::string pasted = ScenesOf(target);
    EXPECT_NE(pasted.find("instance of \"Symbol 1\""), std::string::npos) << pasted;
    SRECT view;
    fresh->GetSketchView()->ViewRect(&view, true);
    const SRECT r = SelectionBoundsOfTab(fresh);
    ASSERT_FALSE(RectIsEmpty(&r));
    EXPECT_NEAR((view.xmin + view.xmax) / 2, (r.xmin + r.xmax) / 2, 20);
    EXPECT_NEAR((view.ymin + view.ymax) / 2, (r.ymin + r.ymax) / 2, 20);
}

} // namespace

namespace {

// A drop of the MIME data at a point of the tab's viewport, through the
// toolkit's events.
bool DropOnTab(SketchViewPanel* panel, QMimeData* mime, QPoint at)
{
    QWidget* viewport = panel->GetScrollView()->viewport();
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

TEST_F(StageTabTest, ADroppedImageFileAndDroppedObjectsLandWhereTheyAreDropped)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    CSketchDoc* doc = panel->GetDocument().GetSketchDoc();
    const fs::path folder = kestotest::ScratchFolder("drop-tab");
    const fs::path png = folder / "dot.png";
    {
        const uint32_t pixels[4] = {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u};
        const std::vector<uint8_t> bytes = pngfixture::Encode(pixels, 2, 2, 8);
        ASSERT_FALSE(bytes.empty());
        std::ofstream out(png, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const QPoint at(200, 150);
    auto* files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(QString::fromStdString(png.string()))});
    ASSERT_TRUE(DropOnTab(panel, files, at));
    delete files;
    Settle();
    std::string scenes = ScenesOf(doc);
    EXPECT_NE(scenes.find("bitmap"), std::string::npos) << scenes;
    CString undo;
    ASSERT_TRUE(view->CSketchView::CanEditUndo(undo));
    EXPECT_EQ("Undo Import", undo.ToUtf8());

    // The dropped objects are centred on the drop point.
    ASSERT_TRUE(Run(u"Edit.SelectAll"));
    ASSERT_TRUE(Run(u"Edit.Copy"));
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    auto* objects = new QMimeData;
    const QString native = QString::fromStdString(nubraui::clipboard::MimeTypeOf("Kesto11Picture"));
    objects->setData(native, copied->data(native));
    ASSERT_TRUE(DropOnTab(panel, objects, at));
    delete objects;
    Settle();
    ASSERT_TRUE(view->CSketchView::CanEditUndo(undo));
    EXPECT_EQ("Undo Add Library Item To Document", undo.ToUtf8());
    SRECT r;
    view->SelectionBounds(&r, false);
    MATRIX toDoc;
    view->DeviceToDoc(&toDoc, false, false);
    const SPOINT device{at.x(), at.y()};
    SPOINT expected;
    MatrixTransformPoint(&toDoc, &device, &expected);
    EXPECT_NEAR(expected.x, (r.xmin + r.xmax) / 2, 40);
    EXPECT_NEAR(expected.y, (r.ymin + r.ymax) / 2, 40);
}

} // namespace

TEST_F(StageTabTest, TheRectangleToolDrawsWithTheCurrentColoursAndTheRectangleIsSaved)
{
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(CopyOfExample("rect-tab").string()));
    app->OpenDocument(&file);
    Settle();
    auto* panel = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    CColorManager& colours = theColorManager;
    colours.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{1, 0, 0, 1}, true), false);
    colours.SetStrokeColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true), false);
    colours.SetStrokeWidth([&] { SHAPE_LINE width = colours.m_strokeLine; width.thickness = static_cast<int16_t>(20); return width; }(), true, false, false);
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->ActivateTool(33325);   // the Tools panel's rectangle button
    ASSERT_EQ(tools->GetActiveTool(), static_cast<TOOL*>(tools->Pencil()));
    ASSERT_EQ(tools->Pencil()->GetMode(), 17);
    QWidget* viewport = panel->GetScrollView()->viewport();
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        const QPointF p(at);
        QMouseEvent e(type, p, viewport->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    };
    // An empty part of the example's stage, between its rectangle, oval and
    // line (twips).
    const QPoint from = Device(view, 4200, 4200), to = Device(view, 5800, 5200);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 5; ++i)
        send(QEvent::MouseMove, from + (to - from) * i / 5, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    Settle();
    const QImage drawn = Grab(panel, "rectangle_drawn");
    EXPECT_EQ(drawn.pixel(Device(view, 5000, 4700)), 0xFFFF0000u);
    // The one-pixel black outline on the left side.
    const QPoint side = Device(view, 4200, 4700);
    int darkest = 255;
    for (int dx = -1; dx <= 1; ++dx)
        darkest = std::min(darkest, qRed(drawn.pixel(side + QPoint(dx, 0))));
    EXPECT_LT(darkest, 80);
    EXPECT_EQ(drawn.pixel(Device(view, 4000, 4700)), 0xFFFFFFFFu);
    const std::string afterDraw = ScenesOf(view->GetDocument());
    ASSERT_TRUE(Run(u"File.Save"));
    Settle();
    kestopro::KsDocument reopened(CSketchDoc::kActionScript3);
    reopened.Read(file);
    EXPECT_EQ(ScenesOf(reopened.GetSketchDoc()), afterDraw);
    colours.BlackWhiteStrokeFill();
    tools->ActivateTool(33508);
}

// The free transform tool in the real window on a copy of the example: a
// click on the rectangle shows its handles, a drag of the bottom right
// corner outward enlarges it as one Scale step, Edit > Undo takes it back,
// and the saved document holds the last state.
TEST_F(StageTabTest, FreeTransformShowsHandlesAndACornerDragEnlargesTheRectangle)
{
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(CopyOfExample("freexform-tab").string()));
    app->OpenDocument(&file);
    Settle();
    auto* panel = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->ActivateTool(33507);   // the Tools panel's free transform button
    ASSERT_EQ(tools->GetActiveTool(), static_cast<TOOL*>(tools->FreeXform()));
    QWidget* viewport = panel->GetScrollView()->viewport();
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        const QPointF p(at);
        QMouseEvent e(type, p, viewport->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    };
    const int* r = kestopro::kWelcomeRect;
    const QPoint centre = Device(view, (r[0] + r[2]) * 10, (r[1] + r[3]) * 10);
    send(QEvent::MouseButtonPress, centre, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, centre, Qt::NoButton);
    Settle();
    EXPECT_EQ(view->GetMode(), 7);
    const SRECT handles = view->GetHandleRect();
    ASSERT_FALSE(RectIsEmpty(&handles));
    Grab(panel, "freexform_handles");
    const std::string before = ScenesOf(view->GetDocument());
    SRECT start;
    view->SelectionBounds(&start, false);

    const double scale = view->GetScreenScalefactor();
    const QPoint corner = Device(view, r[2] * 20, r[3] * 20);
    const QPoint to = corner + QPoint(static_cast<int>(50 * scale), static_cast<int>(25 * scale));
    send(QEvent::MouseButtonPress, corner, Qt::LeftButton);
    for (int i = 1; i <= 5; ++i)
        send(QEvent::MouseMove, corner + (to - corner) * i / 5, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    Settle();
    Grab(panel, "freexform_scaled");
    SRECT scaled;
    view->SelectionBounds(&scaled, false);
    // From the opposite corner, which stays.
    EXPECT_NEAR(scaled.xmax - scaled.xmin, start.xmax - start.xmin + 1000, 60);
    EXPECT_NEAR(scaled.ymax - scaled.ymin, start.ymax - start.ymin + 500, 60);
    EXPECT_NEAR(scaled.xmin, start.xmin, 30);
    EXPECT_NEAR(scaled.ymin, start.ymin, 30);
    TransactionDescriptor step;
    ASSERT_TRUE(view->GetDocument()->GetNextUndoDescriptor(step));
    EXPECT_EQ(step.GetEditType(), 184);
    ASSERT_TRUE(Run(u"File.Save"));
    Settle();
    const std::string afterScale = ScenesOf(view->GetDocument());

    EXPECT_TRUE(Run(u"Edit.Undo"));
    Settle();
    SRECT undone;
    view->SelectionBounds(&undone, false);
    EXPECT_NEAR(undone.xmax - undone.xmin, start.xmax - start.xmin, 2);
    EXPECT_NEAR(undone.ymax - undone.ymin, start.ymax - start.ymin, 2);

    kestopro::KsDocument reopened(CSketchDoc::kActionScript3);
    reopened.Read(file);
    EXPECT_EQ(ScenesOf(reopened.GetSketchDoc()), afterScale);
    EXPECT_NE(afterScale, before);
}

namespace {

// Runs `user` on the modal dialog once it is on screen.
void StageTabWhenModal(std::function<void(QDialog&)> user)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, user] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        user(*dialog);
        // A check that failed inside left the dialog open: close it, so
        // that the test fails instead of waiting for it for ever.
        if (::testing::Test::HasFatalFailure() && dialog->isVisible())
            dialog->reject();
    });
    poll->start();
}

} // namespace

// An Alt-click with the rectangle tool in the real window asks the size in
// the rectangle dialog (shown by the toolkit's dialog presenter): the
// typed 60 by 30 pixels, centred on the click, are drawn as one Rectangle
// step; Cancel draws nothing.
TEST_F(StageTabTest, AnAltClickWithTheRectangleToolAsksTheSizeAndDrawsIt)
{
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(CopyOfExample("preset-tab").string()));
    app->OpenDocument(&file);
    Settle();
    auto* panel = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    CColorManager& colours = theColorManager;
    colours.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{1, 0, 0, 1}, true), false);
    colours.SetStrokeColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true), false);
    kestoprocore::KSPreferences::WriteProfileInt(u"Pencil", u"Rectangle width", 100);
    kestoprocore::KSPreferences::WriteProfileInt(u"Pencil", u"Rectangle center", 1);
    tarvel::dialogs::InstallPresetShapeDialogs();
    nubraui::controls::InstallQtDialogPresenter();
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->ActivateTool(33325);
    ASSERT_EQ(tools->Pencil()->GetMode(), 17);
    QWidget* viewport = panel->GetScrollView()->viewport();
    auto altClick = [&](QPoint at) {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const QPointF p(at);
            QMouseEvent e(type, p, viewport->mapToGlobal(p), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::AltModifier);
            QApplication::sendEvent(viewport, &e);
        }
    };
    const std::string before = ScenesOf(view->GetDocument());
    struct Answer {
        bool ok;
    };
    for (const Answer answer : {Answer{false}, Answer{true}}) {
        SCOPED_TRACE(answer.ok ? "OK" : "Cancel");
        bool shown = false;
        StageTabWhenModal([&](QDialog& dialog) {
            shown = true;
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Rectangle Settings"));
            const QList<QLineEdit*> fields = dialog.findChildren<QLineEdit*>();
            ASSERT_EQ(fields.size(), 3);
            EXPECT_EQ(fields[0]->text(), QStringLiteral("100"));
            for (auto [field, text] : {std::pair{fields[0], "60"}, std::pair{fields[1], "30"}, std::pair{fields[2], "0"}}) {
                field->selectAll();
                QTest::keyClicks(field, QString::fromUtf8(text));
            }
            auto* centre = dialog.findChild<QCheckBox*>();
            ASSERT_TRUE(centre);
            EXPECT_TRUE(centre->isChecked());
            dialog.grab().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "preset_rectangle.png").string()));
            if (answer.ok)
                QTest::keyClick(fields[1], Qt::Key_Return);
            else
                QTest::keyClick(fields[1], Qt::Key_Escape);
        });
        altClick(Device(view, 5000, 4700));
        Settle();
        EXPECT_TRUE(shown);
        if (!answer.ok) {
            EXPECT_EQ(ScenesOf(view->GetDocument()), before) << "Cancel draws nothing";
            continue;
        }
        TransactionDescriptor step;
        ASSERT_TRUE(view->GetDocument()->GetNextUndoDescriptor(step));
        EXPECT_EQ(step.GetEditType(), 153);
        const QImage drawn = Grab(panel, "preset_rectangle_drawn");
        // 1200 by 600 twips around the click.
        EXPECT_EQ(drawn.pixel(Device(view, 5000, 4700)), 0xFFFF0000u);
        EXPECT_EQ(drawn.pixel(Device(view, 5550, 4950)), 0xFFFF0000u);
        EXPECT_EQ(drawn.pixel(Device(view, 5700, 4700)), 0xFFFFFFFFu);
        EXPECT_EQ(drawn.pixel(Device(view, 5000, 5100)), 0xFFFFFFFFu);
    }
    EXPECT_EQ(kestoprocore::KSPreferences::GetProfileInt(u"Pencil", u"Rectangle width", 0), 60);
    nubraui::controls::UI_Dialog::SetPresenter(nullptr);
    PENCIL::presetDialog = nullptr;
    colours.BlackWhiteStrokeFill();
    tools->ActivateTool(33508);
}

// Convert to Symbol in the real window asks in its dialog (shown by the
// toolkit's dialog presenter): the typed name and Movie Clip give a movie
// clip instance of a symbol of that name in the library; Cancel leaves the
// rectangle and the history as they were.
TEST_F(StageTabTest, ConvertToSymbolAsksNameTypeAndRegistrationInItsDialog)
{
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(CopyOfExample("convert-dialog").string()));
    app->OpenDocument(&file);
    Settle();
    auto* panel = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    tarvel::dialogs::InstallSymbolDialogs();
    nubraui::controls::InstallQtDialogPresenter();
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"CreateNewSymbolDefaultType", 2);
    kestoprocore::KSPreferences::WriteProfileInt(u"Settings", u"Default Registration Point", 0);
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        view->DeselectAll();
        view->SelectAll(true, false, true, nullptr, false);
        ASSERT_TRUE(view->CanConvertToSymbol());
        SRECT bounds;
        view->SelectionBounds(&bounds, false);
        const std::string before = ScenesOf(view->GetDocument());
        bool shown = false;
        StageTabWhenModal([&](QDialog& dialog) {
            shown = true;
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Convert to Symbol"));
            // The name first, then the linkage section's class, base class
            // and address.
            const QList<QLineEdit*> fields = dialog.findChildren<QLineEdit*>();
            ASSERT_EQ(fields.size(), 4);
            EXPECT_EQ(fields[0]->text(), QStringLiteral("Symbol 1"));
            auto* types = dialog.findChild<QComboBox*>();
            ASSERT_TRUE(types);
            EXPECT_EQ(types->count(), 3);
            EXPECT_EQ(types->currentText(), QStringLiteral("Graphic")) << "the type used last";
            // As a choice from its list does.
            types->setCurrentIndex(0);
            Q_EMIT types->activated(0);
            fields[0]->selectAll();
            QTest::keyClicks(fields[0], QStringLiteral("Wheel"));
            dialog.grab().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "convert_to_symbol.png").string()));
            if (ok)
                QTest::keyClick(fields[0], Qt::Key_Return);
            else
                QTest::keyClick(fields[0], Qt::Key_Escape);
        });
        ASSERT_TRUE(Run(u"Modify.ConvertToSymbol"));
        Settle();
        EXPECT_TRUE(shown);
        if (!ok) {
            EXPECT_EQ(ScenesOf(view->GetDocument()), before) << "Cancel changes nothing";
            EXPECT_EQ(view->GetDocument()->GetFirstSymbol(), nullptr);
            continue;
        }
        CSketchDoc* doc = view->GetDocument();
        CDocumentPage* symbol = doc->GetFirstSymbol();
        ASSERT_TRUE(symbol);
        EXPECT_EQ(symbol->GetName().ToUtf8(), "Wheel");
        EXPECT_EQ(symbol->GetSymbolType(), CDocumentPage::kMovieClip);
        CLibraryController* library = doc->GetLibraryController();
        ASSERT_TRUE(library);
        bool listed = false;
        for (CLibraryItem* item : library->GetItems())
            listed = listed || item == symbol;
        EXPECT_TRUE(listed) << "in the library";
        CPicFrame* frame = FirstFrame(doc);
        ASSERT_TRUE(frame && frame->GetFirstChild());
        EXPECT_TRUE(frame->GetFirstChild()->IsPicSprite());
        EXPECT_EQ(frame->GetFirstChild()->GetCPicSymbolPtr()->GetLibraryPage(), symbol);
        // Registered at the top left corner (the point used last): the
        // instance stands where the selection's corner was.
        MATRIX m;
        frame->GetFirstChild()->GetMatrix(&m);
        EXPECT_EQ(m.tx, bounds.xmin);
        EXPECT_EQ(m.ty, bounds.ymin);
    }
    tarvel::dialogs::SetCreateSymbolDialog(nullptr);
    CSketchView::SetSymbolNamePrompt(nullptr);
    nubraui::controls::UI_Dialog::SetPresenter(nullptr);
}

// Text > Font lists the installed families, the faces of a family of
// several in its submenu; a face chosen there goes to the selected text as
// one "Apply Font" step.
TEST_F(StageTabTest, TheFontMenuListsTheInstalledFamiliesAndAChosenFaceIsOneStep)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    CPicFrame* frame = FirstFrame(view->GetDocument());
    ASSERT_TRUE(frame);
    auto* text = new CPicText(false);
    frame->AddChild(text, CPicObj::kLast);
    const std::u16string words = u"Kesto";
    text->InsertValidWideChars(words.c_str(), static_cast<int>(words.size()), text->glyphs[0].styleIndex);
    view->DeselectAll();
    text->Select(true, true);
    Settle();

    QMenu* font = nullptr;
    for (QAction* top : window->menuBar()->actions())
        if (top->menu() && top->menu()->title() == QStringLiteral("Text")) {
            Q_EMIT top->menu()->aboutToShow();
            for (QAction* item : top->menu()->actions())
                if (item->menu() && item->menu()->title() == QStringLiteral("Font"))
                    font = item->menu();
        }
    ASSERT_TRUE(font);
    Q_EMIT font->aboutToShow();
    QStringList families;
    for (QAction* item : font->actions())
        if (!item->isSeparator())
            families << item->text();
    EXPECT_TRUE(families.contains(QStringLiteral("_sans"))) << families.join(", ").toStdString();
    EXPECT_TRUE(families.contains(QStringLiteral("DejaVu Sans"))) << families.join(", ").toStdString();
    EXPECT_GT(families.size(), 6);
    // The first face of "DejaVu Serif".
    QAction* face = nullptr;
    for (QAction* item : font->actions())
        if (item->text() == QStringLiteral("DejaVu Serif") && item->menu()) {
            Q_EMIT item->menu()->aboutToShow();
            if (!item->menu()->actions().isEmpty())
                face = item->menu()->actions().front();
        }
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->isEnabled());
    const auto key = static_cast<uint32_t>(face->data().toInt());
    face->trigger();
    for (int i = 0; i < 3; ++i) {
        app->PostToEventLoop([this] { app->PostToEventLoop([this] { front->ExitEventLoop(); }); });
        app->RunEventLoop();
        Settle();
    }
    CTextStyle style;
    text->GetStyle(&style, false);
    EXPECT_EQ(style.StyleGetFontKey(), key);
    TransactionDescriptor step;
    ASSERT_TRUE(view->GetDocument()->GetNextUndoDescriptor(step));
    CString name;
    step.GetUserString(name);
    EXPECT_EQ(name.ToUtf8().rfind("Apply Font", 0), 0u) << name.ToUtf8();
}

// The brush in the real window on a copy of the example: a mouse drag over
// an empty part of the stage paints a band in the fill colour; the same drag
// made with the pen at a quarter of the pressure (with pressure on) sweeps a
// narrower band.
TEST_F(StageTabTest, TheBrushPaintsABandAndAPenAtLowPressureSweepsANarrowerOne)
{
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(CopyOfExample("brush-tab").string()));
    app->OpenDocument(&file);
    Settle();
    auto* panel = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    theColorManager.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{1, 0, 0, 1}, true), false);
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->ActivateTool(33503);   // the Tools panel's brush button ("Tool.Brush")
    ASSERT_EQ(tools->GetActiveTool(), static_cast<TOOL*>(tools->Brush()));
    BRUSH* brush = tools->Brush();
    brush->SetToolProperty(BRUSH::kPropPaintMode, 0);
    brush->SetToolProperty(BRUSH::kPropSize, 9);   // 24 pixels
    QWidget* viewport = panel->GetScrollView()->viewport();
    auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        const QPointF p(at);
        QMouseEvent e(type, p, viewport->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    };
    auto pen = [&](QEvent::Type type, QPoint at, double pressure) {
        const QPointF p(at);
        const Qt::MouseButtons buttons = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
        QTabletEvent e(type, QPointingDevice::primaryPointingDevice(), p, viewport->mapToGlobal(p), pressure, 0, 0,
                       0, 0, 0, Qt::NoModifier, type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton, buttons);
        QApplication::sendEvent(viewport, &e);
    };
    // The height of the red band at a device column.
    auto bandHeight = [&](const QImage& image, QPoint at) {
        int top = at.y(), bottom = at.y();
        while (top > 0 && image.pixel(at.x(), top - 1) == 0xFFFF0000u)
            --top;
        while (bottom + 1 < image.height() && image.pixel(at.x(), bottom + 1) == 0xFFFF0000u)
            ++bottom;
        return image.pixel(at) == 0xFFFF0000u ? bottom - top + 1 : 0;
    };
    const QPoint from = Device(view, 1500, 4700), to = Device(view, 5500, 4700);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 8; ++i)
        mouse(QEvent::MouseMove, from + (to - from) * i / 8, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    Settle();
    const QImage painted = Grab(panel, "brush_band");
    const QPoint middle = Device(view, 3500, 4700);
    EXPECT_EQ(painted.pixel(middle), 0xFFFF0000u);
    const int full = bandHeight(painted, middle);
    EXPECT_GT(full, 10);
    TransactionDescriptor step;
    ASSERT_TRUE(view->GetDocument()->GetNextUndoDescriptor(step));
    EXPECT_EQ(step.GetEditType(), 157);

    brush->SetToolProperty(BRUSH::kPropPressure, 1);
    const QPoint low = Device(view, 1500, 7300), lowEnd = Device(view, 5500, 7300);
    pen(QEvent::TabletPress, low, 0.25);
    for (int i = 1; i <= 8; ++i)
        pen(QEvent::TabletMove, low + (lowEnd - low) * i / 8, 0.25);
    pen(QEvent::TabletRelease, lowEnd, 0.25);
    Settle();
    brush->SetToolProperty(BRUSH::kPropPressure, 0);
    const QImage pressed = Grab(panel, "brush_pen_band");
    const int narrow = bandHeight(pressed, Device(view, 3500, 7300));
    EXPECT_GT(narrow, 0);
    EXPECT_LT(narrow * 2, full) << narrow << " against " << full;
    tools->ActivateTool(33508);
}

// The pencil and the arrow's reshape in the real window on a copy of the
// example: the Tools panel's pencil in Straighten mode turns a wobbly drag
// into one straight edge; the arrow's drag on the red rectangle's top edge
// bows it and Edit > Undo straightens it again; the saved line is one
// straight edge.
TEST_F(StageTabTest, ThePencilStraightensAWobblyDragAndTheArrowBowsAnEdge)
{
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(CopyOfExample("pencil-tab").string()));
    app->OpenDocument(&file);
    Settle();
    auto* panel = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    theColorManager.SetStrokeColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true), false);
    theColorManager.SetStrokeWidth([&] { SHAPE_LINE width = theColorManager.m_strokeLine; width.thickness = static_cast<int16_t>(40); return width; }(), true, false, false);
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->ActivateTool(33512);   // the Tools panel's pencil button
    ASSERT_EQ(tools->GetActiveTool(), static_cast<TOOL*>(tools->Pencil()));
    tools->Pencil()->SetToolProperty(PENCIL::kPropMode, 0);   // Straighten
    QWidget* viewport = panel->GetScrollView()->viewport();
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        const QPointF p(at);
        QMouseEvent e(type, p, viewport->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    };
    SHAPE* dest = view->DestShape(false, false);
    ASSERT_TRUE(dest);
    auto edgesOf = [](SHAPE* shape) {
        std::vector<CURVE> edges;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter))
            edges.push_back(e->curve);
        return edges;
    };
    const size_t edgesBefore = edgesOf(dest).size();
    // An empty strip of the stage below the rectangle (twips), crossed with
    // a wobble of one pixel.
    const QPoint from = Device(view, 2000, 4600), to = Device(view, 5000, 4600);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 30; ++i)
        send(QEvent::MouseMove, from + (to - from) * i / 30 + QPoint(0, i % 2 ? 1 : -1), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    Settle();
    const QImage drawn = Grab(panel, "pencil_line");
    EXPECT_LT(qRed(drawn.pixel(Device(view, 3500, 4600))), 80);
    EXPECT_EQ(drawn.pixel(Device(view, 3500, 4200)), 0xFFFFFFFFu);
    dest = view->DestShape(false, false);
    std::vector<CURVE> edges = edgesOf(dest);
    ASSERT_EQ(edges.size(), edgesBefore + 1);
    TransactionDescriptor step;
    ASSERT_TRUE(view->GetDocument()->GetNextUndoDescriptor(step));
    EXPECT_EQ(step.GetEditType(), 156);
    ASSERT_TRUE(Run(u"File.Save"));
    Settle();
    {
        kestopro::KsDocument reopened(CSketchDoc::kActionScript3);
        reopened.Read(file);
        EXPECT_EQ(ScenesOf(reopened.GetSketchDoc()), ScenesOf(view->GetDocument()));
    }
    int straightAcross = 0;
    for (const CURVE& c : edgesOf(dest))
        straightAcross += c.isLine && std::abs((c.anchor1.y >> 8) - 4600) <= 40 &&
                          std::abs((c.anchor2.y >> 8) - 4600) <= 40;
    EXPECT_EQ(straightAcross, 1);

    tools->ActivateTool(33508);   // the arrow
    const int* r = kestopro::kWelcomeRect;
    const QPoint top = Device(view, (r[0] + r[2]) * 10, r[1] * 20);
    const QImage before = Grab(panel, "reshape_before");
    const QPoint above = Device(view, (r[0] + r[2]) * 10, r[1] * 20 - 200);
    EXPECT_EQ(before.pixel(above), 0xFFFFFFFFu);
    const QPoint up = top - QPoint(0, Device(view, 0, 400).y() - Device(view, 0, 0).y());
    send(QEvent::MouseButtonPress, top, Qt::LeftButton);
    for (int i = 1; i <= 5; ++i)
        send(QEvent::MouseMove, top + (up - top) * i / 5, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, up, Qt::NoButton);
    Settle();
    const QImage bowed = Grab(panel, "reshape_bowed");
    EXPECT_EQ(bowed.pixel(above), kestopro::kWelcomeRectColor);
    ASSERT_TRUE(view->GetDocument()->GetNextUndoDescriptor(step));
    EXPECT_EQ(step.GetEditType(), 15);
    EXPECT_TRUE(Run(u"Edit.Undo"));
    Settle();
    const QImage undone = Grab(panel, "reshape_undone");
    EXPECT_EQ(undone.pixel(above), 0xFFFFFFFFu);
    theColorManager.SetStrokeWidth([&] { SHAPE_LINE width = theColorManager.m_strokeLine; width.thickness = static_cast<int16_t>(20); return width; }(), true, false, false);
    theColorManager.BlackWhiteStrokeFill();
}

TEST_F(StageTabTest, TheZoomToolDoublesTheRectangleAroundAClick)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    // The tool commands reach the tools as in the application.
    struct ZoomToolCommands {
        kestopro::App* app;
        explicit ZoomToolCommands(kestopro::App* a) : app(a)
        {
            app->GetCommandHandler().AddAttachment(kestopro::ToolCommandAttachment::GetInstance());
        }
        ~ZoomToolCommands() { app->GetCommandHandler().RemoveAttachment(kestopro::ToolCommandAttachment::GetInstance()); }
    } commands(app.get());
    ASSERT_TRUE(Run(u"Tool.Zoom"));
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    ASSERT_EQ(tools->GetActiveTool(), static_cast<TOOL*>(tools->Magnifier()));
    QWidget* viewport = panel->GetScrollView()->viewport();
    const int* r = kestopro::kWelcomeRect;
    const QPoint centre = Device(view, (r[0] + r[2]) * 10, (r[1] + r[3]) * 10);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const QPointF p(centre);
        QMouseEvent e(type, p, viewport->mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    }
    Settle();
    EXPECT_EQ(view->GetScale(), 6554);
    const QImage image = Grab(panel, "zoom_tool_200");
    // The red runs through the rectangle's middle, now in the window's middle.
    const QPoint middle = Device(view, (r[0] + r[2]) * 10, (r[1] + r[3]) * 10);
    ASSERT_TRUE(image.rect().contains(middle));
    EXPECT_EQ(image.pixel(middle), kestopro::kWelcomeRectColor);
    auto run = [&](QPoint step) {
        int n = 0;
        for (QPoint p = middle; image.rect().contains(p) && image.pixel(p) == kestopro::kWelcomeRectColor; p += step)
            ++n;
        for (QPoint p = middle - step; image.rect().contains(p) && image.pixel(p) == kestopro::kWelcomeRectColor;
             p -= step)
            ++n;
        return n;
    };
    const double scale = view->GetScreenScalefactor();
    EXPECT_NEAR(run(QPoint(1, 0)), 200 * scale, 2 * scale);
    EXPECT_NEAR(run(QPoint(0, 1)), 100 * scale, 2 * scale);
    EXPECT_NEAR(middle.x(), viewport->width() * scale / 2, 2 * scale);
}

// The Tools panel's eyedropper on the blue oval of the example hands the
// blue fill to the paint bucket, which becomes the current tool; the text
// tool and a click on the stage make a text that is edited there and shows
// its box.
TEST_F(StageTabTest, TheEyedropperPicksTheOvalsBlueForTheBucketAndTheTextToolMakesAText)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    QWidget* viewport = panel->GetScrollView()->viewport();
    auto click = [&](int32_t x, int32_t y) {
        const QPoint at = Device(view, x, y);
        QMouseEvent down(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(viewport, &up);
        Settle();
    };
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->ActivateTool(33505);
    EXPECT_EQ(tools->GetActiveTool(), static_cast<TOOL*>(tools->EyeDropper()));
    const int* o = kestopro::kWelcomeOval;
    click((o[0] + o[2]) * 10, (o[1] + o[3]) * 10);
    EXPECT_EQ(tools->GetActiveTool(), static_cast<TOOL*>(tools->Brush()));
    EXPECT_EQ(tools->Brush()->fill.color.all, kestopro::kWelcomeOvalColor);
    EXPECT_TRUE(tools->Brush()->lockFill);

    tools->ActivateTool(33513);
    const QImage before = Grab(panel, "text_before");
    click(60 * 20, 250 * 20);
    CPicObj* text = view->ActiveText();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->IsPicText());
    // The edited text shows its box where it was made.
    const QImage made = Grab(panel, "text_made");
    const QPoint corner = Device(view, 60 * 20, 250 * 20);
    int changed = 0;
    for (int dy = -4; dy <= 30; ++dy)
        for (int dx = -4; dx <= 30; ++dx)
            changed += made.pixel(corner.x() + dx, corner.y() + dy) != before.pixel(corner.x() + dx, corner.y() + dy);
    EXPECT_GT(changed, 10);
}

// The blue the eyedropper picks from the oval pours into the red rectangle
// with the paint bucket; a black-to-white gradient chosen afterwards is
// fitted across the rectangle by the next click, dark at its left end and
// light at its right.
TEST_F(StageTabTest, TheBucketPoursThePickedBlueAndFitsAGradientAcrossTheRectangle)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    QWidget* viewport = panel->GetScrollView()->viewport();
    auto bucketClick = [&](int32_t x, int32_t y) {
        const QPoint at = Device(view, x, y);
        QMouseEvent down(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(viewport, &up);
        Settle();
    };
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->ActivateTool(33505);
    const int* o = kestopro::kWelcomeOval;
    bucketClick((o[0] + o[2]) * 10, (o[1] + o[3]) * 10);
    ASSERT_EQ(tools->GetActiveTool(), static_cast<TOOL*>(tools->Brush()));
    const int* r = kestopro::kWelcomeRect;
    const int32_t midY = (r[1] + r[3]) * 10;
    bucketClick((r[0] + r[2]) * 10, midY);
    QImage image = Grab(panel, "bucket_blue");
    const QPoint middle = Device(view, (r[0] + r[2]) * 10, midY);
    EXPECT_EQ(image.pixel(middle), kestopro::kWelcomeOvalColor);

    TarvelColorDef gradient(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true);
    SHAPE_FILL fill = *gradient.GetShapeFill();
    fill.style = SHAPE_FILL::fillLinearGradient;
    fill.gradCount = 2;
    fill.colorArray[0].all = 0xFF000000u;
    fill.colorArray[1].all = 0xFFFFFFFFu;
    fill.posArray[1] = 255;
    gradient.SetShapeFill(fill);
    theColorManager.SetFillColor(false, gradient, false);
    tools->Brush()->lockFill = false;   // the eyedropper locked it
    bucketClick((r[0] + r[2]) * 10, midY);
    image = Grab(panel, "bucket_gradient");
    const int32_t width = (r[2] - r[0]) * 20;
    const QRgb left = image.pixel(Device(view, r[0] * 20 + width / 10, midY));
    const QRgb right = image.pixel(Device(view, r[2] * 20 - width / 10, midY));
    EXPECT_LT(qGray(left), 70) << std::hex << left;
    EXPECT_GT(qGray(right), 185) << std::hex << right;
    theColorManager.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{1, 0, 0, 1}, true), false);
}

// Typing on the stage in the real window: the text tool's click makes a
// text, "Hi x" typed with two Backspaces reads "Hi" as one undo step, the
// caret blinks on its 0.5 s timer, and the saved document keeps the text.
TEST_F(StageTabTest, TypingIntoANewTextShowsItBlinksTheCaretAndIsSaved)
{
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(CopyOfExample("typing-tab").string()));
    app->OpenDocument(&file);
    Settle();
    auto* panel = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    nubraui::ui::QtScrollView* scroll = panel->GetScrollView();
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->ActivateTool(33513);
    const QImage before = Grab(panel, "typing_before");
    const QPoint at = Device(view, 60 * 20, 250 * 20);
    ClickPage(*panel, 60 * 20, 250 * 20);
    CPicObj* edited = view->ActiveText();
    ASSERT_TRUE(edited && edited->IsPicText());
    auto* text = static_cast<CPicText*>(edited);
    EXPECT_TRUE(view->IsCaretOn());
    EXPECT_EQ(scroll->TimerIntervalMs(view->GetCaretTimerID()), 500);

    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    view->GetDocument()->GetUndoDescriptors(undo, redo, out);
    const size_t steps = undo.size();
    scroll->setFocus();
    // Space types a space (no hand tool); Backspace deletes.
    QTest::keyClicks(scroll, QStringLiteral("Hi x"));
    QTest::keyClick(scroll, Qt::Key_Backspace);
    QTest::keyClick(scroll, Qt::Key_Backspace);
    // Tool keys stay away while typing: the text tool is still current.
    EXPECT_EQ(tools->GetActiveTool(), static_cast<TOOL*>(tools->Text()));
    Settle();
    CString typed;
    text->GetText(typed, false, 0);
    EXPECT_EQ(std::u16string(typed.GetString()), u"Hi");
    view->GetDocument()->GetUndoDescriptors(undo, redo, out);
    EXPECT_EQ(undo.size(), steps + 1);
    // Edit > Undo takes the whole typing back, Redo brings it again.
    ASSERT_TRUE(Run(u"Edit.Undo"));
    text->GetText(typed, false, 0);
    EXPECT_EQ(std::u16string(typed.GetString()), u"");
    ASSERT_TRUE(Run(u"Edit.Redo"));
    text->GetText(typed, false, 0);
    EXPECT_EQ(std::u16string(typed.GetString()), u"Hi");
    Settle();
    const QImage shown = Grab(panel, "typing_hi");
    int changed = 0;
    for (int dy = -4; dy <= 40; ++dy)
        for (int dx = -4; dx <= 60; ++dx)
            changed += shown.pixel(at.x() + dx, at.y() + dy) != before.pixel(at.x() + dx, at.y() + dy);
    EXPECT_GT(changed, 30);

    // Typing hid the caret; each tick of the caret timer turns it over.
    EXPECT_FALSE(view->IsCaretOn());
    view->UI_DoTimerNotify(view->GetCaretTimerID());
    EXPECT_TRUE(view->IsCaretOn());
    view->UI_DoTimerNotify(view->GetCaretTimerID());
    EXPECT_FALSE(view->IsCaretOn());

    // The caret stops while the stage lacks the keyboard focus and comes
    // back with it; the text stays edited.
    view->UI_LoseKeyboardFocus();
    EXPECT_EQ(scroll->TimerIntervalMs(view->GetCaretTimerID()), -1);
    EXPECT_FALSE(view->IsCaretOn());
    EXPECT_EQ(view->ActiveText(), edited);
    view->UI_GainKeyboardFocus(0);
    EXPECT_EQ(scroll->TimerIntervalMs(view->GetCaretTimerID()), 500);
    EXPECT_TRUE(view->IsCaretOn());

    // Escape ends the edit; the caret timer goes with it.
    QTest::keyClick(scroll, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(view->ActiveText(), nullptr);
    EXPECT_EQ(scroll->TimerIntervalMs(view->GetCaretTimerID()), -1);
    ASSERT_TRUE(Run(u"File.Save"));
    Settle();
    kestopro::KsDocument reopened(CSketchDoc::kActionScript3);
    reopened.Read(file);
    EXPECT_NE(ScenesOf(reopened.GetSketchDoc()).find("Hi"), std::string::npos);
    tools->ActivateTool(33508);
}

// Modify > Bitmap > Trace Bitmap in the real window on a copy of the bitmap
// example: the rotated bitmap, selected, is traced with the dialog's
// settings into a shape that shows the same colours where the bitmap was
// drawn, in its place among the frame's objects; Undo brings the bitmap
// back.
TEST_F(StageTabTest, TraceBitmapReplacesTheRotatedBitmapByShapesOfItsColours)
{
    const fs::path folder = kestotest::ScratchFolder("trace-tab");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Bitmap", folder / "Bitmap", fs::copy_options::recursive);
    revozodod::filesupport::File file(revozodod::utility::UTF8to16((folder / "Bitmap" / "Bitmap.xks").string()));
    app->OpenDocument(&file);
    Settle();
    auto* panel = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    CPicFrame* frame = FirstFrame(view->GetDocument());
    ASSERT_TRUE(frame);
    CPicObj* first = frame->GetFirstChild();
    CPicObj* rotated = first ? first->GetNext() : nullptr;
    ASSERT_TRUE(rotated && rotated->IsPicBitmap() && first->IsPicBitmap());
    rotated->Select(true, false);
    Settle();
    const QImage before = Grab(panel, "trace_before");

    nubraui::controls::InstallQtDialogPresenter();
    bool shown = false;
    StageTabWhenModal([&](QDialog& dialog) {
        shown = true;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Trace Bitmap"));
        const QList<QLineEdit*> fields = dialog.findChildren<QLineEdit*>();
        ASSERT_EQ(fields.size(), 2);
        dialog.grab().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "trace_dialog.png").string()));
        QTest::keyClick(fields[0], Qt::Key_Return);
    });
    ASSERT_TRUE(Run(u"Bitmap.TraceBitmap"));
    Settle();
    EXPECT_TRUE(shown);
    nubraui::controls::UI_Dialog::SetPresenter(nullptr);
    TransactionDescriptor step;
    ASSERT_TRUE(view->GetDocument()->GetNextUndoDescriptor(step));
    EXPECT_EQ(step.GetEditType(), 37);
    CPicObj* traced = first->GetNext();
    ASSERT_TRUE(traced);
    EXPECT_FALSE(traced->IsPicBitmap());
    EXPECT_EQ(traced->GetNext(), nullptr);

    // Deselected, the shape shows the bitmap's colours inside the square
    // it was drawn in (its centre at 308.8, 112.8 pixels).
    ASSERT_TRUE(Run(u"Edit.DeselectAll"));
    Settle();
    const QImage after = Grab(panel, "trace_after");
    int alike = 0, probes = 0;
    for (int y = 98; y <= 128; y += 2)
        for (int x = 294; x <= 324; x += 2) {
            const QPoint at = Device(view, x * 20, y * 20);
            const QColor a(before.pixel(at)), b(after.pixel(at));
            ++probes;
            alike += std::abs(a.red() - b.red()) < 48 && std::abs(a.green() - b.green()) < 48 &&
                     std::abs(a.blue() - b.blue()) < 48;
        }
    EXPECT_GT(alike * 10, probes * 8) << alike << " of " << probes;

    // Undo reaches the trace (past a deselection step, if one was made).
    for (int i = 0; i < 2 && view->GetDocument()->GetNextUndoDescriptor(step) && step.GetEditType() != 37; ++i)
        ASSERT_TRUE(Run(u"Edit.Undo"));
    ASSERT_TRUE(view->GetDocument()->GetNextUndoDescriptor(step));
    ASSERT_EQ(step.GetEditType(), 37);
    ASSERT_TRUE(Run(u"Edit.Undo"));
    Settle();
    CPicObj* back = first->GetNext();
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->IsPicBitmap());
}

// Modify > Symbol > Swap Symbol in the real window: the dialog shows the
// instance's symbol, the other one chosen in its list makes the instance
// show it in one "Swap Symbol" step, and Undo takes it back.
TEST_F(StageTabTest, SwapSymbolInTheRealWindowShowsTheOtherSymbolUntilUndo)
{
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(CopyOfExample("swap-tab").string()));
    app->OpenDocument(&file);
    Settle();
    auto* panel = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(panel);
    nubraui::controls::InstallQtDialogPresenter();
    // The dialogs' library tree, as the application installs it.
    tarvel::controls::DialogLibraryItemTree::Install();
    ASSERT_TRUE(Run(u"Edit.SelectAll"));
    ASSERT_TRUE(Run(u"Modify.ConvertToSymbol"));
    Settle();
    ASSERT_TRUE(Run(u"Edit.SelectAll"));
    ASSERT_TRUE(Run(u"Modify.ConvertToSymbol"));
    Settle();
    CSketchDoc* doc = panel->GetDocument().GetSketchDoc();
    CPicFrame* frame = FirstFrame(doc);
    ASSERT_TRUE(frame && frame->GetFirstChild());
    CPicSymbol* instance = frame->GetFirstChild()->GetCPicSymbolPtr();
    ASSERT_TRUE(instance && instance->GetLibraryPage());
    EXPECT_EQ("Symbol 2", instance->GetLibraryPage()->GetName().ToUtf8());
    ASSERT_TRUE(Run(u"Edit.SelectAll"));

    std::u16string shown;
    StageTabWhenModal([&](QDialog&) {
        // The tree has the keyboard focus; a double click on a symbol's row
        // swaps to it and closes the dialog.
        QApplication::processEvents();
        auto* tree =
            dynamic_cast<tarvel::controls::DialogLibraryItemTree*>(nubraui::ui::UI_SubView::UI_GetKeyboardFocus());
        QWidget* widget = QApplication::focusWidget();
        ASSERT_TRUE(tree && widget);
        CLibraryItem* selected = tree->GetSelectedLibraryItem();
        shown = selected ? tree->GetCellTextForColumn(selected, 0) : u"";
        // The double click goes to the tree as the window passes it on.
        nubraui::controls::UI_MultiColumnTreeRow* target = nullptr;
        for (size_t i = 0; i < tree->CountRows(false); ++i)
            if (tree->GetCellString(tree->GetRow(i), 0) == u"Symbol 1")
                target = tree->GetRow(i);
        ASSERT_TRUE(target);
        const auto cell = target->GetCellRect(0);
        const nubraui::controls::PointF at{cell.x + 30, cell.y + cell.height / 2};
        for (int n = 1; n <= 2; ++n) {
            tree->UI_DoMouseEvent(tree, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kPress, 1, n, at, 0));
            tree->UI_DoMouseEvent(tree, nubraui::ui::MouseEvent(nubraui::ui::MouseEvent::kRelease, 1, n, at, 0));
        }
    });
    ASSERT_TRUE(Run(u"Symbol.SwapSymbol"));
    Settle();
    EXPECT_EQ(u"Symbol 2", shown);
    EXPECT_EQ("Symbol 1", instance->GetLibraryPage()->GetName().ToUtf8());
    TransactionDescriptor step;
    ASSERT_TRUE(doc->GetNextUndoDescriptor(step));
    EXPECT_EQ(step.GetEditType(), 47);
    ASSERT_TRUE(Run(u"Edit.Undo"));
    Settle();
    EXPECT_EQ("Symbol 2", instance->GetLibraryPage()->GetName().ToUtf8());
    nubraui::controls::UI_Dialog::SetPresenter(nullptr);
}

TEST_F(StageTabTest, FreeTransformDistortsAndEnvelopesTheRectangleThroughTheModifyRows)
{
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(CopyOfExample("distort-tab").string()));
    app->OpenDocument(&file);
    Settle();
    auto* panel = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->ActivateTool(33507);
    QWidget* viewport = panel->GetScrollView()->viewport();
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        const QPointF p(at);
        QMouseEvent e(type, p, viewport->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    };
    auto drag = [&](QPoint from, QPoint to) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 5; ++i)
            send(QEvent::MouseMove, from + (to - from) * i / 5, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
        Settle();
    };
    const int* r = kestopro::kWelcomeRect;
    const QPoint centre = Device(view, (r[0] + r[2]) * 10, (r[1] + r[3]) * 10);
    send(QEvent::MouseButtonPress, centre, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, centre, Qt::NoButton);
    Settle();
    SRECT start;
    view->SelectionBounds(&start, false);
    const double scale = view->GetScreenScalefactor();

    // Distort: the top right corner pulled out and up; only it moves.
    ASSERT_TRUE(Run(u"Transform.Distort"));
    Settle();
    ASSERT_EQ(view->GetMode(), 8);
    Grab(panel, "distort_handles");
    drag(Device(view, r[2] * 20, r[1] * 20),
         Device(view, r[2] * 20, r[1] * 20) + QPoint(static_cast<int>(40 * scale), static_cast<int>(-20 * scale)));
    Grab(panel, "distort_dragged");
    SRECT distorted;
    view->SelectionBounds(&distorted, false);
    EXPECT_GT(distorted.xmax, start.xmax + 600);
    EXPECT_LT(distorted.ymin, start.ymin - 300);
    EXPECT_NEAR(distorted.xmin, start.xmin, 2);
    EXPECT_NEAR(distorted.ymax, start.ymax, 2);
    TransactionDescriptor step;
    ASSERT_TRUE(view->GetDocument()->GetNextUndoDescriptor(step));
    EXPECT_EQ(step.GetEditType(), 187);
    EXPECT_TRUE(Run(u"Edit.Undo"));
    Settle();
    SRECT undone;
    view->SelectionBounds(&undone, false);
    EXPECT_NEAR(undone.xmax, start.xmax, 2);

    // Envelope: the top side's middle anchor pulled up bends the top edge.
    ASSERT_TRUE(Run(u"Transform.Envelope"));
    Settle();
    ASSERT_EQ(view->GetMode(), 9);
    Grab(panel, "envelope_handles");
    const QPoint top = Device(view, (r[0] + r[2]) * 10, r[1] * 20);
    drag(top, top + QPoint(0, static_cast<int>(-30 * scale)));
    Grab(panel, "envelope_dragged");
    SRECT bent;
    view->SelectionBounds(&bent, false);
    EXPECT_LT(bent.ymin, start.ymin - 400);
    EXPECT_NEAR(bent.xmax, start.xmax, 30);
    ASSERT_TRUE(view->GetDocument()->GetNextUndoDescriptor(step));
    EXPECT_EQ(step.GetEditType(), 188);
    ASSERT_TRUE(Run(u"File.Save"));
    Settle();
    const std::string saved = ScenesOf(view->GetDocument());
    kestopro::KsDocument reopened(CSketchDoc::kActionScript3);
    reopened.Read(file);
    EXPECT_EQ(ScenesOf(reopened.GetSketchDoc()), saved);
    EXPECT_TRUE(Run(u"Edit.Undo"));
    Settle();
    view->SelectionBounds(&undone, false);
    EXPECT_NEAR(undone.ymin, start.ymin, 2);
}

// A double click on a ruler guide with the arrow opens Move Guide with the
// guide's place in the document's unit; OK moves the guide to the typed
// place, and the document is changed.
TEST_F(StageTabTest, DoubleClickingAGuideWithTheArrowMovesItToTheTypedPlace)
{
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(CopyOfExample("guide-tab").string()));
    app->OpenDocument(&file);
    Settle();
    auto* panel = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    CSketchDoc* doc = view->GetDocument();
    doc->SetUnitType(5);   // pixels
    doc->ShowGuides(true);
    CPicPage* content = doc->GetCurrentPage()->GetContent();
    CGuideLine added(true, 4000);
    content->AddGuide(added);
    CGuideLine* guide = content->FindGuide(SPOINT{4000, 2000}, true, 40);
    ASSERT_NE(guide, nullptr);
    doc->SetModifiedFlag(false, false);
    tarvel::dialogs::InstallMoveGuideDialog();
    nubraui::controls::InstallQtDialogPresenter();
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->ActivateTool(33508);
    QWidget* viewport = panel->GetScrollView()->viewport();
    const QPointF at(Device(view, 4000, 2000));
    QString title, field;
    StageTabWhenModal([&](QDialog& dialog) {
        title = dialog.windowTitle();
        const QList<QLineEdit*> fields = dialog.findChildren<QLineEdit*>();
        ASSERT_EQ(fields.size(), 1);
        field = fields[0]->text();
        dialog.grab().save(QString::fromStdString((fs::path(KESTO_TEST_OUTPUT_DIR) / "move_guide.png").string()));
        fields[0]->selectAll();
        QTest::keyClicks(fields[0], QStringLiteral("300"));
        QTest::keyClick(fields[0], Qt::Key_Return);
    });
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    }
    Settle();
    EXPECT_EQ(title, QStringLiteral("Move Guide"));
    EXPECT_EQ(field, QStringLiteral("200"));
    EXPECT_EQ(guide->Location(), 6000);
    EXPECT_TRUE(doc->IsModified());
    nubraui::controls::UI_Dialog::SetPresenter(nullptr);
    GESTURE::guideDialog = nullptr;
}

#include "ui/pellow/PanelManager.h"
#include "ui/pellow/front/PanelHostFront.h"
#include "ui/workspace/DocumentTabUtil.h"

// Each stage tab is a document tab of its drawing on a framework document
// of the document dock, labelled like the tab.
TEST_F(StageTabTest, WithAWorkspaceEachStageTabIsAFrameworkDocumentTabOfItsDrawing)
{
    SketchViewPanel* first = OpenExample();
    ASSERT_TRUE(first);
    const auto label = [](pellowhost::PellowPanel& tab, int index) {
        std::u16string text;
        PELLOWWidgetGetLabel(tab.GetHostWidget(), index, &text);
        return text;
    };
    ASSERT_TRUE(first->GetHostWidget());
    PellowWidgetKind kind;
    ASSERT_EQ(PELLOWWidgetGetKind(first->GetHostWidget(), &kind), kPellowOK);
    EXPECT_EQ(kind, PellowWidgetKind::Document);
    EXPECT_EQ(pellowhost::PanelManager::Instance().FindFirstTabOfType(pellowhost::kStageViewTab).get(), first);
    kestopro::BaseDocument* drawing = &first->GetDocument();
    EXPECT_EQ(tarvel::GetDocumentPanelForBaseDocument(pellowhost::kStageViewTab, drawing), first);
    EXPECT_EQ(label(*first, 0), u"Welcome.xks");
    EXPECT_EQ(label(*first, 2), first->GetDisplayToolTip().toStdU16String());

    ASSERT_TRUE(Run(u"Window.DuplicateWindow"));
    Settle();
    auto* second = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(second && second != first);
    EXPECT_EQ(label(*second, 0), u"Welcome.xks:2");
    EXPECT_EQ(label(*first, 1), u"Welcome.xks");
    EXPECT_EQ(tarvel::GetDocumentTabsOf(pellowhost::kStageViewTab, drawing).size(), 2u);

    revozodod::proplist::PropList state;
    first->DoSaveStateData(state);
    std::u16string saved;
    ASSERT_TRUE(state.GetValue(SketchViewPanel::kDocumentPathKey, saved));
    EXPECT_EQ(saved, drawing->GetPathName());

    ASSERT_TRUE(app->CloseSpecificDocument(drawing, true));
    Settle();
    EXPECT_FALSE(pellowhost::PanelManager::Instance().FindFirstTabOfType(pellowhost::kStageViewTab));
    EXPECT_EQ(host->GetTabs()->count(), 0);
}

// The pen in the real window on a copy of the example: "Tool.Pen" and four
// clicks draw a closed triangle whose black stroke the grab shows, one
// "Pen" step per segment; the saved document keeps its three curves.
TEST_F(StageTabTest, ThePenDrawsATriangleWhoseCurvesAreSaved)
{
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(CopyOfExample("pen-tab").string()));
    app->OpenDocument(&file);
    Settle();
    auto* panel = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    CColorManager& colours = theColorManager;
    colours.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{1, 0, 0, 1}, true), false);
    colours.SetStrokeColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true), false);
    colours.SetStrokeWidth([&] { SHAPE_LINE width = colours.m_strokeLine; width.thickness = static_cast<int16_t>(20); return width; }(), true, false, false);
    // The tool commands as the shell attaches them.
    struct PenToolCommands {
        kestopro::App* app;
        explicit PenToolCommands(kestopro::App* a) : app(a)
        {
            app->GetCommandHandler().AddAttachment(kestopro::ToolCommandAttachment::GetInstance());
        }
        ~PenToolCommands() { app->GetCommandHandler().RemoveAttachment(kestopro::ToolCommandAttachment::GetInstance()); }
    } commands(app.get());
    ASSERT_TRUE(Run(u"Tool.Pen"));
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    ASSERT_TRUE(tools->TheBezierPenToolIsActive(false));
    QWidget* viewport = panel->GetScrollView()->viewport();
    const SPOINT corners[] = {{4200, 4200}, {5800, 4200}, {5800, 5200}, {4200, 4200}};
    for (const SPOINT& c : corners) {
        const QPoint at = Device(view, c.x, c.y);
        QTest::mouseMove(viewport, at);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QTest::qWait(300);
    }
    Settle();
    EXPECT_FALSE(tools->Pen()->Drawing()) << "the last click closed the path";
    // While the pen is the tool the selected path shows over its stroke in
    // the layer's colour; with the arrow the black stroke shows.
    const QPoint top = Device(view, 5000, 4200);
    auto darkestAlongTheTop = [&](const QImage& image) {
        int darkest = 255;
        for (int dy = -1; dy <= 1; ++dy)
            darkest = std::min(darkest, qRed(image.pixel(top + QPoint(0, dy))));
        return darkest;
    };
    const QImage drawn = Grab(panel, "pen_triangle");
    CPicLayer* penLayer = view->ActiveLayer();
    ASSERT_TRUE(penLayer);
    const QRgb layerColour = penLayer->GetLayerColor() | 0xFF000000u;
    bool handlesShown = false;
    for (int dy = -1; dy <= 1; ++dy)
        handlesShown = handlesShown || (drawn.pixel(top + QPoint(0, dy)) | 0xFF000000u) == layerColour;
    EXPECT_TRUE(handlesShown) << std::hex << drawn.pixel(top) << " layer " << layerColour;
    tools->ActivateTool(33508);
    Settle();
    EXPECT_LT(darkestAlongTheTop(Grab(panel, "pen_triangle_arrow")), 80);
    // The curves between the corners (within a device pixel's rounding) of
    // every layer's first keyframe.
    auto triangleCurves = [&](CSketchDoc* doc) {
        auto corner = [](const SPOINT* p) {
            auto near = [](SCOORD v, SCOORD to) { return v >= to - 20 && v <= to + 20; };
            return p && (near(p->x, 4200) || near(p->x, 5800)) && (near(p->y, 4200) || near(p->y, 5200));
        };
        int found = 0;
        CPicPage* content = doc->GetFirstPage() ? doc->GetFirstPage()->GetContent() : nullptr;
        for (CPicObj* row = content ? content->GetFirstChild() : nullptr; row; row = row->GetNext()) {
            CPicLayer* layer = row->GetCPicLayerPtr();
            CPicObj* child = layer ? layer->GetFirstChild() : nullptr;
            CPicFrame* frame = child ? child->GetCPicFramePtr() : nullptr;
            CBezierCurveList* list = frame ? frame->shape.bezierList : nullptr;
            for (long i = 0; list && i < list->GetNumCurves(); ++i)
                if (corner(list->GetAnchorBCP(i, 0)) && corner(list->GetAnchorBCP(i, 3)))
                    ++found;
        }
        return found;
    };
    EXPECT_EQ(triangleCurves(view->GetDocument()), 3);
    ASSERT_TRUE(Run(u"File.Save"));
    Settle();
    kestopro::KsDocument reopened(CSketchDoc::kActionScript3);
    reopened.Read(file);
    EXPECT_EQ(triangleCurves(reopened.GetSketchDoc()), 3);
    colours.BlackWhiteStrokeFill();
    tools->ActivateTool(33508);
}

// The Tools panel's subselection in the real window: the rectangle's top
// left corner, dragged up and to the left, takes the fill with it in one
// "Move Point" step; Undo puts it back.
TEST_F(StageTabTest, TheSubselectionDragsACornerOfTheRectangleInOneMovePointStep)
{
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(CopyOfExample("subselect-tab").string()));
    app->OpenDocument(&file);
    Settle();
    auto* panel = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    tools->ActivateTool(33502);   // the Tools panel's subselection button
    ASSERT_TRUE(tools->TheBezierSelectToolIsActive(true));
    QWidget* viewport = panel->GetScrollView()->viewport();
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        const QPointF p(at);
        QMouseEvent e(type, p, viewport->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    };
    const int* r = kestopro::kWelcomeRect;
    const QPoint corner = Device(view, r[0] * 20, r[1] * 20);
    const QPoint probe = Device(view, r[0] * 20 - 100, r[1] * 20 - 100);
    const QImage before = Grab(panel, "subselect_before");
    EXPECT_EQ(before.pixel(probe), 0xFFFFFFFFu);
    const QPoint to = Device(view, r[0] * 20 - 400, r[1] * 20 - 400);
    send(QEvent::MouseButtonPress, corner, Qt::LeftButton);
    for (int i = 1; i <= 8; ++i)
        send(QEvent::MouseMove, corner + (to - corner) * i / 8, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    Settle();
    const QImage moved = Grab(panel, "subselect_moved");
    EXPECT_EQ(moved.pixel(probe), kestopro::kWelcomeRectColor);
    TransactionDescriptor step;
    ASSERT_TRUE(view->GetDocument()->GetNextUndoDescriptor(step));
    EXPECT_EQ(step.GetEditType(), 174);
    EXPECT_NE(step.GetUndoString().ToUtf8().find("Move Point"), std::string::npos) << step.GetUndoString().ToUtf8();
    ASSERT_TRUE(Run(u"Edit.Undo"));
    Settle();
    const QImage undone = Grab(panel, "subselect_undone");
    EXPECT_EQ(undone.pixel(probe), 0xFFFFFFFFu);
    tools->ActivateTool(33508);
}

// Swap Bitmap in the real window: Browse imports a picture file into the
// library, every selected bitmap then shows it, the library lists it,
// and one Undo gives the bitmaps their picture back.
TEST_F(StageTabTest, SwapBitmapBrowseInTheRealWindowSwapsToTheImportedPicture)
{
    const fs::path folder = kestotest::ScratchFolder("swap-bitmap-tab");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Bitmap", folder / "Bitmap", fs::copy_options::recursive);
    const fs::path picture = folder / "fresh.png";
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 30));
    ASSERT_TRUE(image.save(QString::fromStdString(picture.string())));
    revozodod::filesupport::File file(revozodod::utility::UTF8to16((folder / "Bitmap" / "Bitmap.xks").string()));
    app->OpenDocument(&file);
    Settle();
    auto* panel = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(panel);
    CSketchDoc* doc = panel->GetDocument().GetSketchDoc();
    nubraui::controls::InstallQtDialogPresenter();
    auto previous = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths = {revozodod::utility::UTF8to16(picture.string())};
            return result;
        });
    ASSERT_TRUE(Run(u"Edit.SelectAll"));
    std::vector<CPicBitmap*> bitmaps;
    for (CPicObj* object = FirstFrame(doc)->GetFirstChild(); object; object = object->GetNext())
        if (object->IsPicBitmap())
            bitmaps.push_back(static_cast<CPicBitmap*>(object));
    ASSERT_EQ(2u, bitmaps.size());
    CMediaBits* before = bitmaps[0]->GetHeldBits();

    StageTabWhenModal([&](QDialog& dialog) {
        QPushButton* browse = nullptr;
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text().startsWith(QStringLiteral("Browse")))
                browse = button;
        ASSERT_TRUE(browse && browse->isVisible());
        QTest::mouseClick(browse, Qt::LeftButton);
    });
    ASSERT_TRUE(Run(u"Bitmap.SwapBitmap"));
    Settle();
    nubraui::dialogs::SetFileDialogBackend(previous);
    for (CPicBitmap* bitmap : bitmaps) {
        ASSERT_TRUE(bitmap->GetHeldBits());
        EXPECT_EQ("fresh.png", bitmap->GetHeldBits()->GetLabel().ToUtf8());
        EXPECT_TRUE(bitmap->IsSelected());
    }
    EXPECT_EQ(2u, doc->GetLibraryController()->GetItems().size());
    TransactionDescriptor step;
    ASSERT_TRUE(doc->GetNextUndoDescriptor(step));
    EXPECT_EQ(step.GetEditType(), 48);
    ASSERT_TRUE(Run(u"Edit.Undo"));
    Settle();
    for (CPicBitmap* bitmap : bitmaps)
        EXPECT_EQ(before, bitmap->GetHeldBits());
    nubraui::controls::UI_Dialog::SetPresenter(nullptr);
}

namespace {

// In the real window: Select All and Modify > Group make one group of the
// rectangle and the oval, Insert > Scene adds "Scene 2" and shows it,
// Go To > Previous comes back; saved and opened again, both are there.
TEST_F(StageTabTest, AGroupAndANewSceneMadeFromTheMenusAreKeptThroughSave)
{
    const fs::path path = CopyOfExample("scenes-tab");
    auto open = [&] {
        revozodod::filesupport::File file(revozodod::utility::UTF8to16(path.string()));
        app->OpenDocument(&file);
        Settle();
        return static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    };
    SketchViewPanel* panel = open();
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    CSketchDoc* doc = panel->GetDocument().GetSketchDoc();
    ASSERT_TRUE(Run(u"Edit.SelectAll"));
    ASSERT_TRUE(Run(u"Modify.Group"));
    Settle();
    CPicFrame* frame = FirstFrame(doc);
    ASSERT_TRUE(frame && frame->GetFirstChild());
    CPicShape* group = frame->GetFirstChild()->GetCPicShapePtr();
    ASSERT_TRUE(group && group->IsGroup());
    EXPECT_EQ(group->GetNext(), nullptr);

    ASSERT_TRUE(Run(u"Insert.Scene"));
    Settle();
    CDocumentPage* added = view->GetPage();
    ASSERT_TRUE(added);
    EXPECT_EQ(added->GetName().ToUtf8(), "Scene 2");
    EXPECT_EQ(doc->GetFirstPage()->GetNextPage(), added);
    ASSERT_TRUE(Run(u"Goto.Previous"));
    Settle();
    EXPECT_EQ(view->GetPage(), doc->GetFirstPage());

    ASSERT_TRUE(Run(u"File.Save"));
    app->CloseAllOpenDocuments(false);
    Settle();
    panel = open();
    ASSERT_TRUE(panel);
    doc = panel->GetDocument().GetSketchDoc();
    ASSERT_TRUE(doc->GetFirstPage() && doc->GetFirstPage()->GetNextPage());
    EXPECT_EQ(doc->GetFirstPage()->GetNextPage()->GetName().ToUtf8(), "Scene 2");
    frame = FirstFrame(doc);
    ASSERT_TRUE(frame && frame->GetFirstChild());
    group = frame->GetFirstChild()->GetCPicShapePtr();
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->IsGroup());
    EXPECT_TRUE(group->HasShapeEdges() || group->GetFirstChild());
    EXPECT_EQ(group->GetNext(), nullptr);
}

} // namespace

namespace {

// Go To > Return Focus to Stage gives the keyboard focus back to the
// current stage tab from another widget of the window.
TEST_F(StageTabTest, ReturnFocusToStageGivesTheStageTabTheKeyboardFocus)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    auto* elsewhere = new QLineEdit(window);
    elsewhere->show();
    elsewhere->setFocus(Qt::OtherFocusReason);
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), elsewhere);
    ASSERT_TRUE(Run(u"Goto.ReturnFocusToStage"));
    Settle();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_TRUE(focused == panel || panel->isAncestorOf(focused));
    delete elsewhere;
}

} // namespace

// Input-method text in the real window: the stage takes it only while a
// text is edited; composed text is marked in the text and replaced by the
// commit, a composition keeps Return from the text, and the input method
// is told the caret's cell. Switching tools ends the edit and the text's
// box leaves the stage.
TEST_F(StageTabTest, InputMethodTextReachesTheEditedTextAndAToolSwitchEndsTheEdit)
{
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(CopyOfExample("ime-tab").string()));
    app->OpenDocument(&file);
    Settle();
    auto* panel = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    nubraui::ui::QtScrollView* scroll = panel->GetScrollView();
    QWidget* viewport = scroll->viewport();
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    EXPECT_FALSE(scroll->testAttribute(Qt::WA_InputMethodEnabled));
    tools->ActivateTool(33513);
    const QImage before = Grab(panel, "ime_before");
    const QPoint at = Device(view, 60 * 20, 250 * 20);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    }
    Settle();
    CPicText* text = view->GetActivePicText();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(scroll->testAttribute(Qt::WA_InputMethodEnabled));
    scroll->setFocus();
    auto content = [&] {
        CString out;
        text->GetText(out, false, 0);
        return std::u16string(out.GetString());
    };
    QTest::keyClicks(scroll, QStringLiteral("Go"));
    QInputMethodEvent first(QStringLiteral("a"), {{QInputMethodEvent::Cursor, 1, 1, QVariant()}});
    QApplication::sendEvent(scroll, &first);
    QInputMethodEvent second(QStringLiteral("ab"), {{QInputMethodEvent::Cursor, 2, 1, QVariant()}});
    QApplication::sendEvent(scroll, &second);
    EXPECT_EQ(content(), u"Goab");
    QTest::keyClick(scroll, Qt::Key_Return);
    QTest::keyClick(scroll, Qt::Key_Left);
    EXPECT_EQ(content(), u"Goab");

    // The candidates' cell: at the caret, as the stage draws it.
    QInputMethodQueryEvent query(Qt::ImCursorRectangle | Qt::ImEnabled);
    QApplication::sendEvent(scroll, &query);
    EXPECT_TRUE(query.value(Qt::ImEnabled).toBool());
    const QRectF cell = query.value(Qt::ImCursorRectangle).toRectF();
    SPOINT caret{0, 0};
    text->GetSelectionLoc(&caret);
    const QPoint caretAt = viewport->mapTo(scroll, Device(view, caret.x, caret.y));
    EXPECT_NEAR(cell.x(), caretAt.x(), 2.0);
    EXPECT_NEAR(cell.y(), caretAt.y(), 2.0);
    EXPECT_GT(cell.height(), 5.0);

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("x"));
    QApplication::sendEvent(scroll, &commit);
    EXPECT_EQ(content(), u"Gox");
    std::vector<TransactionDescriptor> undo, redo;
    int32_t out = 0;
    view->GetDocument()->GetUndoDescriptors(undo, redo, out);
    ASSERT_FALSE(undo.empty());
    EXPECT_EQ(undo.back().GetEditType(), 163);
    Settle();

    // The edited text's box is on the stage; the arrow takes it away.
    SRECT box;
    MatrixTransformRect(&text->matrix, &text->visibleBounds, &box);
    const QPoint topLeft = Device(view, box.xmin, box.ymin), bottomRight = Device(view, box.xmax, box.ymax);
    // The box's handles reach out of its corners; a selected text's
    // outline stays inside them.
    auto boxPixels = [&](const QImage& image) {
        int differing = 0;
        for (const QPoint corner : {topLeft, bottomRight, QPoint(topLeft.x(), bottomRight.y()),
                                    QPoint(bottomRight.x(), topLeft.y())}) {
            const int sx = corner == topLeft || corner.x() == topLeft.x() ? -1 : 1;
            const int sy = corner == topLeft || corner.y() == topLeft.y() ? -1 : 1;
            for (int d = 1; d <= 3; ++d)
                for (int e = 1; e <= 3; ++e) {
                    const int x = corner.x() + sx * d, y = corner.y() + sy * e;
                    differing += image.pixel(x, y) != before.pixel(x, y);
                }
        }
        return differing;
    };
    EXPECT_GT(boxPixels(Grab(panel, "ime_editing")), 5);
    tools->ActivateTool(33508);
    Settle();
    EXPECT_EQ(view->ActiveText(), nullptr);
    EXPECT_FALSE(scroll->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_EQ(boxPixels(Grab(panel, "ime_arrow")), 0);
    EXPECT_EQ(content(), u"Gox");

    // Tab on the stage selects an object and keeps the keyboard focus.
    view->SelectAll(false, false, true, nullptr, false);
    ASSERT_FALSE(text->IsSelected());
    scroll->setFocus();
    QTest::keyClick(scroll, Qt::Key_Tab);
    EXPECT_TRUE(text->IsSelected());
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(scroll));
}

// Drags over the stage in the real window: a script file is taken over a
// locked layer, an image only where it can be imported (entering takes it,
// moving over refuses it), and library items from another application are
// refused.
TEST_F(StageTabTest, DragsOverTheStageAreTakenByWhatTheyCarryAndWhereTheyComeFrom)
{
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(CopyOfExample("drag-tab").string()));
    app->OpenDocument(&file);
    Settle();
    auto* panel = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    QWidget* viewport = panel->GetScrollView()->viewport();
    const QPoint at(200, 150);
    auto taken = [&](QMimeData* mime, bool over) {
        if (over) {
            QDragMoveEvent move(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            return move.isAccepted();
        }
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        return enter.isAccepted();
    };
    CPicLayer* layer = view->ActiveLayer();
    ASSERT_NE(layer, nullptr);
    layer->SetLocked(true, false);
    QMimeData script, image, items;
    script.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/tool.AS"))});
    image.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/photo.png"))});
    items.setData(QString::fromStdString(nubraui::clipboard::MimeTypeOf("kClipboard_KestoDragContainer")),
                  QByteArray("items"));
    EXPECT_TRUE(taken(&script, false));
    EXPECT_TRUE(taken(&script, true));
    EXPECT_TRUE(taken(&image, false));
    EXPECT_FALSE(taken(&image, true));
    EXPECT_FALSE(taken(&items, false));
    layer->SetLocked(false, false);
    EXPECT_TRUE(taken(&image, true));
}

// Where a stage tab puts its children: edit bar and rulers shown or not, in
// tabs placed anywhere, and tabs smaller than the rulers.
TEST(SketchViewPanelLayout, ChildrenTakeTheirStripsAndTheScrollViewTheRest)
{
    using Rects = SketchViewPanel::ChildRects;
    struct Case {
        const char* name;
        QRect tab;
        bool editBar, rulers;
        Rects expected;
    };
    const Case cases[] = {
        {"neither", QRect(0, 0, 400, 300), false, false, Rects{{}, {}, {}, {}, QRect(0, 0, 400, 300)}},
        {"edit bar", QRect(0, 0, 400, 300), true, false, Rects{QRect(0, 0, 400, 30), {}, {}, {}, QRect(0, 30, 400, 270)}},
        {"rulers", QRect(0, 0, 400, 300), false, true,
         Rects{{}, QRect(16, 0, 384, 16), QRect(0, 16, 16, 284), QRect(0, 0, 16, 16), QRect(16, 16, 384, 284)}},
        {"both, moved", QRect(10, 20, 400, 300), true, true,
         Rects{QRect(10, 20, 400, 30), QRect(26, 50, 384, 16), QRect(10, 66, 16, 254), QRect(10, 50, 16, 16),
               QRect(26, 66, 384, 254)}},
        {"shorter than the bar", QRect(0, 0, 400, 20), true, true,
         Rects{QRect(0, 0, 400, 20), QRect(0, 20, 400, 0), QRect(0, 20, 0, 0), QRect(0, 20, 0, 0), QRect(0, 20, 400, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rects got = SketchViewPanel::ComputeChildRects(c.tab, c.editBar, 30, c.rulers);
        EXPECT_EQ(got.editBar, c.expected.editBar);
        EXPECT_EQ(got.topRuler, c.expected.topRuler);
        EXPECT_EQ(got.leftRuler, c.expected.leftRuler);
        EXPECT_EQ(got.corner, c.expected.corner);
        EXPECT_EQ(got.scroll, c.expected.scroll);
    }
}

// Releasing a stage tab's document detaches its stage node and leaves the
// drawing open; closing the tab afterwards closes the drawing once.
TEST_F(StageTabTest, ReleasingTheAttachedDocumentDetachesTheStageNodeOnly)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    kestopro::KsDocument& document = panel->GetDocument();
    ASSERT_EQ(view->GetDocument(), document.GetSketchDoc());
    panel->ReleaseAttachedDocument();
    EXPECT_EQ(view->GetDocument(), nullptr);
    EXPECT_EQ(panel->tarvel::DocumentTarvelPanel::GetDocument(), &document) << "the tab still names its document";
    // A size change lays the children out without the drawing.
    panel->resize(panel->width() - 40, panel->height() - 20);
    Settle();
    EXPECT_EQ(panel->GetScrollView()->geometry().bottom(), panel->rect().bottom());
    panel->ReleaseAttachedDocument();
    EXPECT_EQ(view->GetDocument(), nullptr);
}

// Control > Test Movie > Test on a drawing exports it where its publish
// settings say (beside itself) and opens the movie, Test Scene the scene
// shown on its own; an untitled drawing tests in the user's own folder.
// Without the runner the commands are disabled; the debug launches stay
// disabled.
TEST_F(StageTabTest, TestMoviePublishesTheDrawingAndHandsTheMovieToTheTester)
{
    auto state = [&](const char16_t* name) {
        orrin::uisupport::EnablementParms parms;
        parms.commandID = orrin::uisupport::CommandRegistry::Get().CommandIDForName(name);
        parms.enabled = false;
        orrin::uisupport::CommandRouter::Get().UpdateEnablement(parms);
        return parms.enabled;
    };
    // The movie's document, once Test Movie opened it.
    auto openMovie = [&](const fs::path& movie) -> kestopro::BaseDocument* {
        revozodod::filesupport::File file(revozodod::utility::UTF8to16(movie.string()));
        kestopro::BaseDocument* open = app->GetBaseDocumentIfOpen(file);
        return open && open->IsSwfDocument() ? open : nullptr;
    };
    const fs::path folder = kestotest::ScratchFolder("test-movie-tab");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Welcome", folder / "Welcome", fs::copy_options::recursive);
    revozodod::filesupport::File file(revozodod::utility::UTF8to16((folder / "Welcome" / "Welcome.xks").string()));
    kestopro::BaseDocument* drawing = app->OpenDocument(&file);
    Settle();
    ASSERT_TRUE(app->GetActiveSketchViewPanel());
    EXPECT_FALSE(state(u"TestMovie.Test")) << "nobody runs it yet";
    testmovie::InstallTestMovieCommands();
    EXPECT_TRUE(state(u"TestMovie.Test"));
    EXPECT_TRUE(state(u"Control.TestScene"));
    EXPECT_TRUE(state(u"TestMovie.InKestoProfessional"));
    // Debug Movie and the remote session are there; the browser target
    // plays in the own window; the Vaylo launchers need a Vaylo target.
    EXPECT_TRUE(state(u"DebugMovie.Debug"));
    EXPECT_TRUE(state(u"DebugMovie.InKestoProfessional"));
    EXPECT_TRUE(state(u"TestMovie.InBrowser"));
    EXPECT_FALSE(state(u"TestMovie.InVayloDesktop"));
    EXPECT_FALSE(state(u"DebugMovie.InVayloMobile"));
    EXPECT_TRUE(state(u"Debug.BeginRemoteDebugSessionAS3"));
    // A document folder's default names go beside the folder.
    const fs::path movie = folder / "Welcome.swf";
    ASSERT_TRUE(Run(u"TestMovie.Test"));
    ASSERT_TRUE(fs::exists(movie));
    ASSERT_TRUE(openMovie(movie));
    // In the application's own window, the one test target.
    const auto before = fs::last_write_time(movie);
    app->SetActiveDocument(drawing);
    Settle();
    ASSERT_TRUE(Run(u"TestMovie.InKestoProfessional"));
    EXPECT_GE(fs::last_write_time(movie), before);
    CSketchView* view = app->GetActiveSketchViewPanel()->GetSketchView();
    EXPECT_EQ(view->GetStringDataFromDocument(u"TestMovieChecked"), CString(u"KestoPro")) << "remembered";
    // The browser remembered for a profile without the page: the own
    // window, and the browser stays remembered.
    view->GetDocument()->AddPersistentDataItem(new CStringPersistentData(u"TestMovieChecked", u"Browser"));
    view->GetDocument()->WritePublishProfileInt(u"PublishFormatProperties", u"html", 0);
    EXPECT_FALSE(view->IsPublishingForBrowser());
    fs::remove(movie);
    app->SetActiveDocument(drawing);
    Settle();
    ASSERT_TRUE(Run(u"TestMovie.Test"));
    EXPECT_TRUE(fs::exists(movie));
    EXPECT_EQ(view->GetStringDataFromDocument(u"TestMovieChecked"), CString(u"Browser"));
    // Test Scene exports the scene shown, named after it.
    app->SetActiveDocument(drawing);
    Settle();
    CDocumentPage* scene = app->GetActiveSketchViewPanel()->GetSketchView()->GetRootPage();
    ASSERT_TRUE(scene);
    const fs::path sceneMovie = folder / ("Welcome_" + scene->GetName().ToUtf8() + ".swf");
    ASSERT_TRUE(Run(u"Control.TestScene"));
    EXPECT_TRUE(fs::exists(sceneMovie));
    EXPECT_TRUE(openMovie(sceneMovie));
    EXPECT_TRUE(view->IsTestingScene()) << "marked until the next Test Movie";
    // Clear Publish Cache and Test Movie: the cache is emptied, then the
    // movie tested; enabled as Test Movie is.
    app->SetActiveDocument(drawing);
    Settle();
    EXPECT_TRUE(state(u"Control.ClearPublishCacheAndTestMovie"));
    SwfTagCache* cache = SwfTagCache::Get();
    ASSERT_TRUE(cache) << "the cache is on by default";
    auto entry = std::make_shared<SwfTagCache::SoundEntry>(CString(u"kept"), 2, 100, 2, 16);
    const unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    entry->AddData(cache, bytes, sizeof bytes, true);
    cache->Add(entry);
    ASSERT_FALSE(cache->GetMemoryCache().Entries().empty());
    fs::remove(movie);
    ASSERT_TRUE(Run(u"Control.ClearPublishCacheAndTestMovie"));
    EXPECT_TRUE(cache->GetMemoryCache().Entries().empty()) << "the cache was emptied";
    EXPECT_TRUE(fs::exists(movie));
    EXPECT_FALSE(view->IsTestingScene()) << "Test Movie exports the whole movie";
    // Debug Movie in the application: the movie is exported and plays; the
    // target chosen from the menu is remembered.
    fs::remove(movie);
    app->SetActiveDocument(drawing);
    Settle();
    ASSERT_TRUE(Run(u"DebugMovie.InKestoProfessional"));
    EXPECT_TRUE(fs::exists(movie));
    EXPECT_EQ(view->GetStringDataFromDocument(u"DebugMovieChecked"), CString(u"KestoPro"));

    // An untitled drawing tests in the user's own folder, nobody else's.
    kestopro::BaseDocument* untitled = app->OpenDocument(nullptr);
    Settle();
    ASSERT_TRUE(untitled);
    ASSERT_TRUE(Run(u"TestMovie.Test"));
    const fs::path own = testmovie::PrivateFolder().ToUtf8();
    const fs::path untitledMovie = own / (CString(untitled->GetTitle().c_str()).ToUtf8() + ".swf");
    EXPECT_TRUE(fs::exists(untitledMovie)) << untitledMovie;
    EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(openMovie(untitledMovie));
    CSketchView::SetTestMovieRunner({});
}

// The stage tab's child nodes: its stage's scroll view and the rulers have
// the tab as their parent, so the focus on the stage lies inside the tab;
// the focus given to the tab goes on to its stage.
#include "ui/pellow/PellowWorkspaceUtil.h"

namespace {

TEST_F(StageTabTest, TheFocusGivenToTheStageTabGoesOnToItsStageInsideTheTab)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->GetScrollView()->UI_GetParent(), panel);
    for (int orientation = kRulerHorizontal; orientation <= kRulerCorner; ++orientation)
        EXPECT_EQ(panel->GetRulerWidget(orientation)->UI_GetParent(), panel) << orientation;
    EXPECT_EQ(panel->GetSketchView()->UI_GetParent(), panel->GetScrollView());

    auto* elsewhere = new QLineEdit(window);
    elsewhere->show();
    elsewhere->setFocus(Qt::OtherFocusReason);
    panel->UI_LoseKeyboardFocus();
    panel->GetSketchView()->UI_LoseKeyboardFocus();
    Settle();
    pellowhost::PellowWorkspaceUtil::SetFocusedTabPanel(panel, true, true);
    Settle();
    EXPECT_EQ(nubraui::ui::UI_SubView::UI_GetKeyboardFocus(), panel->GetSketchView());
    EXPECT_EQ(nubraui::ui::UI_SubView::UI_GetFocusReason(), 3);
    EXPECT_EQ(pellowhost::PellowWorkspaceUtil::GetFocusedTabPanel(), panel);
    EXPECT_EQ(QApplication::focusWidget(), panel->GetScrollView());
    EXPECT_EQ(tarvel::DocumentTarvelPanel::GetCurrentDocumentViewPanel(), panel);
    // Asked again without activating the window, the stage keeps it.
    pellowhost::PellowWorkspaceUtil::SetFocusedTabPanel(panel, true, false);
    EXPECT_EQ(nubraui::ui::UI_SubView::UI_GetKeyboardFocus(), panel->GetSketchView());
    delete elsewhere;
}

} // namespace

// In the automation-test mode the document tabs keep the main window's
// title to what the automation expects: a renamed tab resets it, a tab
// given the focus names the application shortly; otherwise the window
// names the current tab.
#include "ui/pellow/PellowTopLevelWindow.h"
#include "ui/pellow/PellowWorkspace.h"

namespace {

TEST_F(StageTabTest, InTheAutomationModeTheTabsSetTheMainWindowsTitle)
{
    SketchViewPanel* panel = OpenExample();
    ASSERT_TRUE(panel);
    Settle();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome.xks - Kesto Pro"));
    pellowhost::PellowWorkspaceUtil::SetFocusedTabPanel(panel, true, false);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome.xks - Kesto Pro")) << "only in the automation mode";

    app->SetLaunchMode(kestopro::kLaunchModeSilkTest);
    panel->SetName(u"Renamed.xks");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Corvane Kesto Professional"));
    ASSERT_TRUE(pellowhost::PellowWorkspace::Get());
    EXPECT_EQ(pellowhost::PellowWorkspace::Get()->GetMainTopLevelWindow()->GetTitle(), u"Corvane Kesto Professional");
    pellowhost::PellowWorkspaceUtil::SetFocusedTabPanel(panel, true, false);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kesto"));
    app->SetLaunchMode(kestopro::kLaunchModeNormal);
}

} // namespace

namespace {

// Window > Next Document and Previous Document walk the stage tabs in the
// order they show, wrapping round; the tab widget shows the chosen one and
// the application follows it. A tab dragged to another place keeps its
// place in the walk.
TEST_F(StageTabTest, NextAndPreviousDocumentSwitchTheTabsInTheirOrderOnScreen)
{
    ASSERT_TRUE(OpenExample());
    app->OpenDocument(nullptr);
    app->OpenDocument(nullptr);
    Settle();
    QTabWidget* tabs = host->GetTabs();
    ASSERT_EQ(tabs->count(), 3);
    ASSERT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(app->GetActiveDocumentPanel(), static_cast<pellowhost::PellowPanel*>(static_cast<SketchViewPanel*>(tabs->currentWidget())))
        << "the current stage tab is the active one";
    auto item = [&](const char16_t* command) -> QAction* {
        const int id = orrin::uisupport::CommandRegistry::Get().CommandIDForName(command);
        for (QAction* action : window->menuBar()->actions()) {
            if (!action->menu())
                continue;
            Q_EMIT action->menu()->aboutToShow();
            for (QAction* entry : action->menu()->actions())
                if (entry->data().toInt() == id)
                    return entry;
        }
        return nullptr;
    };
    auto choose = [&](const char16_t* command) {
        QAction* action = item(command);
        ASSERT_TRUE(action);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        Settle();
    };
    struct Step {
        const char16_t* command;
        int index;
    };
    for (const Step& step : {Step{u"Goto.NextTab", 0}, Step{u"Goto.NextTab", 1}, Step{u"Goto.PrevTab", 0},
                             Step{u"Goto.PrevTab", 2}, Step{u"Goto.NextTab", 0}}) {
        SCOPED_TRACE(tabs->currentIndex());
        choose(step.command);
        EXPECT_EQ(tabs->currentIndex(), step.index);
        EXPECT_EQ(app->GetActiveSketchViewPanel(), tabs->currentWidget());
        EXPECT_EQ(app->GetActiveDocument(), &static_cast<SketchViewPanel*>(tabs->currentWidget())->GetDocument());
    }
    // A click on a tab, then Next: the tab to its right.
    tabs->setCurrentIndex(1);
    Settle();
    choose(u"Goto.NextTab");
    EXPECT_EQ(tabs->currentIndex(), 2);
    // The first tab dragged to the end: Next from the (now) middle tab
    // reaches it.
    QWidget* first = tabs->widget(0);
    tabs->tabBar()->moveTab(0, 2);
    Settle();
    ASSERT_EQ(tabs->widget(2), first);
    tabs->setCurrentIndex(1);
    Settle();
    choose(u"Goto.NextTab");
    EXPECT_EQ(tabs->currentWidget(), first);
}

} // namespace

#include "ui/UI_TarvelControls_Kesto/FontPreviewPopup.h"
#include "AppMessages/Messages.h"

namespace {

// A font chosen from a Properties popup that edits the stage's text: the
// text stays edited and the stage has the keyboard again once the menu has
// closed; a popup of no stage text leaves the focus where it is.
TEST_F(StageTabTest, AFontMenuForTheEditedStageTextGivesTheStageTheKeysBack)
{
    revozodod::filesupport::File file(revozodod::utility::UTF8to16(CopyOfExample("font-menu-tab").string()));
    app->OpenDocument(&file);
    Settle();
    auto* panel = static_cast<SketchViewPanel*>(app->GetActiveSketchViewPanel());
    ASSERT_TRUE(panel);
    TarvelSketchView* view = panel->GetSketchView();
    CKestoToolManager::GetInstance()->ActivateTool(33513);
    ClickPage(*panel, 60 * 20, 250 * 20);
    CPicObj* edited = view->ActiveText();
    ASSERT_TRUE(edited);
    window->activateWindow();
    Settle();
    // The popup's menu takes the keyboard while it is open.
    QLineEdit elsewhere(window);
    elsewhere.show();
    struct Popup : tarvel::KestoFontNamePreviewPopup {
        Popup() : KestoFontNamePreviewPopup(260, 1000) {}
        void Open() { DoPopupMenu(0); }
        void Close() { PopupWindowClosing(true); }
    };
    // Such a popup announces its menu to the text sections first, once.
    struct Announcements : orrin::messaging::Listener<const kestopro::messaging::TextPIFontMenuUpdatedMessage&> {
        void ListenToMessage(const kestopro::messaging::TextPIFontMenuUpdatedMessage&) override { ++count; }
        int count = 0;
    } heard;
    heard.ListenTo(kestopro::messaging::GetTextPIFontMenuUpdatedMessageBroadcaster());
    for (bool stageText : {false, true}) {
        SCOPED_TRACE(stageText);
        Popup popup;
        popup.SetStageTextMenu(stageText);
        heard.count = 0;
        popup.Open();
        popup.Open(); // already showing: nothing more
        EXPECT_EQ(heard.count, stageText ? 1 : 0);
        elsewhere.setFocus();
        Settle();
        ASSERT_FALSE(view->UI_HasKeyboardFocus());
        ASSERT_TRUE(popup.IsPopupShowing());
        popup.Close();
        Settle();
        EXPECT_EQ(view->ActiveText(), edited) << "the text is still edited";
        EXPECT_EQ(view->UI_HasKeyboardFocus(), stageText);
    }
}

} // namespace
