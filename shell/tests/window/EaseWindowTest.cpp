// The custom ease in the whole main window, offscreen, on a copy of the
// Tween example: the keyframe chosen in the Timeline, the Properties
// panel's Edit... beside the ease opens Custom Ease, whose curve shows the
// diagonal, its end squares and the grid; its middle dragged up to three
// quarters, and OK, is one step; saved as a folder and as a binary
// document the keyframe opens again with that curve; the program's publish
// of the saved copy places the ball three quarters of the way at the middle
// frame, where the example's own movie places it half way (the placements
// read back with python3-yaswfp).
#include "shell/tests/window/AppWindowHarness.h"
#include "shell/tests/window/FrameSectionsSupport.h"
#include "shell/tests/window/ShownDialogs.h"

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocPages.h"
#include "ObjectStore/CustomEase.h"
#include "Dialogs/CustomEaseIlskDialog.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "SketchView/SketchView.h"
#include "TarvelPanels/PIFrameSections.h"
#include "AppDocuments/KsDocument.h"
#include "ui/UI_TarvelControls_Kesto/BezierCurveEditor.h"
#include "shell/tests/ShellTestSupport.h"

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

int UndoSteps(CSketchDoc& doc)
{
    int n = 0;
    for (CUndoTransaction* t = doc.GetCurrentUndo(); t; t = t->m_older)
        ++n;
    return n;
}

// The first keyframe of the scene's "Ball" layer: the classic tween.
CPicFrame* Tween(CSketchDoc& doc)
{
    CDocumentPage* scene = PagesOf(doc).GetCurrentPage();
    CPicPage* content = scene ? scene->GetContent() : nullptr;
    for (CPicObj* child = content ? content->GetFirstChild() : nullptr; child; child = child->GetNext())
        if (auto* layer = dynamic_cast<CPicLayer*>(child); layer && layer->GetName().ToUtf8() == "Ball")
            for (CPicObj* frame = layer->GetFirstChild(); frame; frame = frame->GetNext())
                if (CPicFrame* key = frame->GetCPicFramePtr())
                    return key;
    return nullptr;
}

// The curve's points for messages: each anchor with its handles.
std::string Described(const CustomEase& curve)
{
    std::string text;
    for (int i = 0; i < curve.GetNumPoints(); ++i) {
        const EasePoint p = curve.GetPoint(i);
        text += "[" + std::to_string(p.inTangent.x) + "," + std::to_string(p.inTangent.y) + " " +
                std::to_string(p.anchor.x) + "," + std::to_string(p.anchor.y) + " " + std::to_string(p.outTangent.x) +
                "," + std::to_string(p.outTangent.y) + "] ";
    }
    return text;
}

// The same points within the stored forms' four decimal places.
bool SameCurve(const CustomEase& a, const CustomEase& b)
{
    if (a.GetNumPoints() != b.GetNumPoints())
        return false;
    const auto near = [](const RPoint2& p, const RPoint2& q) {
        return std::abs(p.x - q.x) < 1e-4 && std::abs(p.y - q.y) < 1e-4;
    };
    for (int i = 0; i < a.GetNumPoints(); ++i) {
        const EasePoint p = a.GetPoint(i), q = b.GetPoint(i);
        if (!near(p.inTangent, q.inTangent) || !near(p.anchor, q.anchor) || !near(p.outTangent, q.outTangent))
            return false;
    }
    return true;
}

// The horizontal place (twips) of the ball in each frame of the program's
// publish of `document`, by frame from 1.
std::map<int, long> Places(const fs::path& document, const fs::path& folder, const std::string& name)
{
    const fs::path movie = folder / (name + ".swf");
    const std::string publish = std::string("'") + KESTO_PROGRAM + "' --publish '" + document.string() + "' '" +
                                movie.string() + "' > '" + (folder / (name + "-publish.txt")).string() + "' 2>&1";
    EXPECT_EQ(std::system(publish.c_str()), 0) << name;
    const fs::path listing = folder / (name + "-matrices.txt");
    const std::string read = std::string("/usr/bin/python3 '") + KESTO_YASWFP_MATRICES_SCRIPT + "' '" +
                             movie.string() + "' > '" + listing.string() + "'";
    EXPECT_EQ(std::system(read.c_str()), 0) << name;
    std::map<int, long> places;
    std::ifstream in(listing);
    long frame = 0, depth = 0, a = 0, b = 0, c = 0, d = 0, tx = 0, ty = 0;
    while (in >> frame >> depth >> a >> b >> c >> d >> tx >> ty)
        places[static_cast<int>(frame)] = tx;
    return places;
}

// How far along its way the ball is at the middle frame (0 at the first
// frame, 1 at the last).
double MiddleFraction(const std::map<int, long>& places)
{
    if (places.size() < 3)
        return -1;
    const long first = places.begin()->second;
    const long last = places.rbegin()->second;
    const int middle = (places.begin()->first + places.rbegin()->first) / 2;
    const auto at = places.find(middle);
    if (at == places.end() || last == first)
        return -1;
    return static_cast<double>(at->second - first) / static_cast<double>(last - first);
}

// Pixels of `image` inside `area` that `wanted` takes.
template <class F>
int Count(const QImage& image, const QRect& area, F&& wanted)
{
    int n = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += wanted(QColor(image.pixel(x, y)));
    return n;
}

bool Black(const QColor& c) { return c.red() < 30 && c.green() < 30 && c.blue() < 30; }
// The grid's lines (235 grey) and the labels' text (150 grey, smoothed).
bool GridGrey(const QColor& c) { return c.red() == 235 && c.green() == 235 && c.blue() == 235; }
bool LabelGrey(const QColor& c) { return c.red() == c.green() && c.green() == c.blue() && c.red() > 140 && c.red() < 200; }

// A pixel of the curve (dark grey) within `radius` of `p`.
bool DarkNear(const QImage& image, QPoint p, int radius)
{
    return Count(image, QRect(p - QPoint(radius, radius), QSize(2 * radius + 1, 2 * radius + 1)),
                 [](const QColor& c) { return c.lightness() < 110; }) > 0;
}

TEST(EaseWindow, ABentCurveIsOneStepSurvivesSavingAndMovesTheBallInTheMovie)
{
    const bool reader = std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0;
    AppWindowHarness h("kesto_shell_media_tests");
    const fs::path folder = kestotest::ScratchFolder("ease-window");
    fs::copy(fs::path(KESTO_EXAMPLES_DIR) / "Tween", folder / "Tween", fs::copy_options::recursive);
    if (reader)
        EXPECT_NEAR(MiddleFraction(Places(folder / "Tween" / "Tween.xks", folder, "Example")), 0.5, 0.05)
            << "the example's tween moves the ball evenly";
    auto* opened = dynamic_cast<kestopro::KsDocument*>(h.Open(folder / "Tween" / "Tween.xks"));
    CSketchDoc* doc = opened ? opened->GetSketchDoc() : nullptr;
    ASSERT_TRUE(doc);
    ASSERT_TRUE(h.ActiveStage());
    CPicFrame* key = Tween(*doc);
    ASSERT_TRUE(key);
    ASSERT_EQ(key->GetSpanType(), CPicFrame::kClassicTween) << "the example's classic tween";

    // The keyframe chosen in the Timeline; the Properties panel's Edit...
    // beside the ease opens Custom Ease.
    const auto section = kestotest::ChooseFrame<tarvel::PIFrameTweenSection>(h, 0, 5);
    ASSERT_TRUE(section && section->editEase);
    EXPECT_TRUE(section->editEase->IsVisible());
    EXPECT_TRUE(section->editEase->IsEnabled());
    const int steps = UndoSteps(*doc);

    kestotest::ScriptedAlertHandler alerts;
    kestotest::ShownDialogs dialogs;
    bool dragged = false;
    dialogs.WhenShown([&](QDialog& window) {
        auto* editor = dialogs.Control<tarvel::BezierCurveEditor>("UI_BEZIERCURVE");
        QWidget* curve = editor ? kestotest::WidgetOf(window, *editor) : nullptr;
        if (!curve || curve->width() < 300 || curve->height() < 200) {
            ADD_FAILURE() << "not the Custom Ease dialog's curve";
            return dialogs.current->RequestCancel();
        }
        const int w = curve->width(), ht = curve->height();
        // The plot inside 4 px: ease (x, y) at (4 + x W, 4 + (1 - y) H).
        const auto at = [&](double x, double y) {
            return QPoint(static_cast<int>(std::lround(4 + x * (w - 8))), static_cast<int>(std::lround(4 + (1 - y) * (ht - 8))));
        };
        const QImage shown = kestotest::PictureOf(*curve);
        shown.save(QString::fromStdString((folder / "custom-ease-shown.png").string()));
        // The diagonal, the two black squares at its ends and the grid.
        for (double x : {0.25, 0.5, 0.75})
            EXPECT_TRUE(DarkNear(shown, at(x, x), 2)) << "the diagonal at " << x;
        EXPECT_GE(Count(shown, QRect(at(0, 0) - QPoint(3, 3), QSize(6, 6)), Black), 25) << "the first anchor";
        EXPECT_GE(Count(shown, QRect(at(1, 1) - QPoint(3, 3), QSize(6, 6)), Black), 25) << "the last anchor";
        EXPECT_GT(Count(shown, shown.rect(), GridGrey), 4 * (w + ht)) << "grid lines across and down";
        EXPECT_GT(Count(shown, shown.rect(), LabelGrey), 20) << "the axes' labels";
        // The middle of the diagonal up to three quarters.
        const QPoint middle = at(0.5, 0.5), to = at(0.5, 0.75);
        QTest::mousePress(curve, Qt::LeftButton, {}, middle);
        QTest::mouseMove(curve, middle - QPoint(0, 20));
        QTest::mouseMove(curve, to);
        QTest::mouseRelease(curve, Qt::LeftButton, {}, to);
        dragged = true;
        const QImage bent = kestotest::PictureOf(*curve);
        bent.save(QString::fromStdString((folder / "custom-ease-bent.png").string()));
        EXPECT_TRUE(DarkNear(bent, to, 3)) << "the curve through the dragged point";
        EXPECT_FALSE(DarkNear(bent, middle, 2)) << "no longer through the diagonal's middle";
        window.grab().save(QString::fromStdString((folder / "custom-ease.png").string()));
        dialogs.current->RequestDefault();
    });
    section->editEase->Click();
    h.Settle();
    ASSERT_TRUE(dragged);
    EXPECT_EQ(UndoSteps(*doc), steps + 1) << "one step";
    CustomEase curve;
    ASSERT_TRUE(key->GetCustomEase(CustomEase::kAll, curve));
    ASSERT_EQ(curve.GetNumPoints(), 3) << "the dragged point between the ends";
    EXPECT_NEAR(curve.GetPoint(1).anchor.y, 0.75, 0.05);

    const fs::path folderForm = folder / "Saved" / "Saved.xks";
    const fs::path binary = folder / "Saved.ksa";
    fs::create_directories(folderForm.parent_path());
    doc->SetOpenedAsXKSFolder(true);
    ASSERT_TRUE(doc->OnSaveDocument(folderForm.u16string().c_str()));
    doc->SetOpenedAsXKSFolder(false);
    ASSERT_TRUE(doc->DoFileSaveAs(kestotest::U16(binary).c_str(), 130, false));
    h.Settle();
    ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
    for (const fs::path& saved : {folderForm, binary}) {
        SCOPED_TRACE(saved.string());
        auto* ks = dynamic_cast<kestopro::KsDocument*>(h.Open(saved));
        CSketchDoc* again = ks ? ks->GetSketchDoc() : nullptr;
        ASSERT_TRUE(again);
        CPicFrame* reopened = Tween(*again);
        ASSERT_TRUE(reopened);
        EXPECT_TRUE(reopened->HasCustomEase());
        CustomEase kept;
        ASSERT_TRUE(reopened->GetCustomEase(CustomEase::kAll, kept));
        EXPECT_TRUE(SameCurve(kept, curve)) << "the curve as it was edited: " << Described(curve) << "\nreopened: "
                                   << Described(kept);
        ASSERT_TRUE(h.app.CloseAllOpenDocuments(false));
    }
    h.Close();
    EXPECT_TRUE(alerts.texts.empty()) << CString(alerts.texts.empty() ? u"" : alerts.texts[0]).ToUtf8();

    if (!reader)
        GTEST_SKIP() << "python3-yaswfp is not installed (scripts/install-deps installs it)";
    EXPECT_NEAR(MiddleFraction(Places(binary, folder, "Saved")), 0.75, 0.05) << "the ball follows the curve";
}

} // namespace
