// The stage in the whole main window, offscreen, driven by the toolkit's own
// mouse and key events: a classic tween of loose drawing, the stacking of a
// moved shape, the panels that follow the stage, the free transform tool's
// corner drags; and a second start of the application in one process.
#include "shell/tests/window/AppWindowHarness.h"

#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "DrawingTools/BuiltinTools.h"
#include "DrawingTools/ToolManager.h"
#include "ObjectStore/BetweenInfo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicText.h"
#include "SketchView/SymbolDialogs.h"
#include "TarvelPanels/PIDocumentSections.h"
#include "ui/UI_TarvelControls_Kesto/HotTextNumber.h"
#include "TarvelPanels/TarvelPI.h"
#include "TarvelPanels/TarvelPIPanel.h"
#include "ColorManagement/TarvelColorDef.h"
#include "Stage/UI_Ruler.h"
#include "nubraui/ui/Theme.h"
#include "ColorManagement/manager/ColorManager.h"
#include "nubraui/dialogs/FileDialogs.h"
#include "selftest/swfdumplib/SwfDump.h"
#include "shell/tests/ShellTestSupport.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QEvent>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kestotest::AppWindowHarness;

// What a keyframe holds, bottom first: "lines" for loose drawing, an
// instance as "instance of <symbol>".
std::string KeyframeContent(CPicFrame* key)
{
    std::string content;
    if (key && key->shape.nEdges > 0)
        content += "lines ";
    for (CPicObj* c = key ? key->GetFirstChild() : nullptr; c; c = c->GetNext()) {
        if (CPicSymbol* instance = c->GetCPicSymbolPtr())
            content += "instance of " +
                       (instance->GetLibraryPage() ? instance->GetLibraryPage()->GetName().ToUtf8() : "?") + " ";
        else
            content += c->IsFloater() ? "drawing " : "object ";
    }
    return content;
}

TEST(StageWindow, AClassicTweenOfLooseDrawingMovesATweenSymbolOfEachKeyframe)
{
    const fs::path folder = kestotest::ScratchFolder("window-tween-drawing");
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CSketchDoc* doc = view->GetDocument();

    // A rectangle of loose drawing, a keyframe at 20 where it lies further
    // right, a classic tween chosen at frame 10.
    h.Draw(Qt::Key_R, SPOINT{2000, 2000}, SPOINT{4000, 4000});
    CPicLayer* layer = view->ActiveLayer();
    ASSERT_TRUE(layer);
    ASSERT_EQ(KeyframeContent(layer->FindFrame(0)), "lines ");
    h.ClickFrame(19);
    h.Key(Qt::Key_F6);
    ASSERT_EQ(layer->GetNumFrames(), 20);
    ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
    h.DragStage(SPOINT{3000, 3000}, SPOINT{9000, 3000});
    ASSERT_EQ(KeyframeContent(layer->FindFrame(19)), "lines ");
    h.ClickFrame(9);
    ASSERT_TRUE(h.Choose({"Insert", "Classic Tween"}));
    EXPECT_EQ(h.UndoText().toStdString(), "Undo Create Classic Tween");

    // Each keyframe's drawing went into a graphic symbol of its own, whose
    // instance sits where the drawing was; the tween moves it.
    CPicFrame* first = layer->FindFrame(0);
    CPicFrame* last = layer->FindFrame(19);
    EXPECT_EQ(first->GetSpanType(), CPicFrame::kClassicTween);
    EXPECT_EQ(KeyframeContent(first), "instance of Tween 1 ");
    EXPECT_EQ(KeyframeContent(last), "instance of Tween 2 ");
    for (const char* name : {"Tween 1", "Tween 2"}) {
        CLibraryItem* item = LibraryOf(*doc).LibraryGetHandle(CString(name), 2, nullptr);
        ASSERT_TRUE(item) << name;
        auto* symbol = dynamic_cast<CDocumentPage*>(item);
        ASSERT_TRUE(symbol) << name;
        EXPECT_EQ(symbol->GetSymbolType(), 0) << name;
        ASSERT_TRUE(symbol->DefaultLayer()) << name;
        EXPECT_EQ(KeyframeContent(symbol->DefaultLayer()), "drawing ") << name;
    }
    MATRIX start, end;
    first->GetFirstChild()->GetCPicSymbolPtr()->GetMatrix(&start);
    last->GetFirstChild()->GetCPicSymbolPtr()->GetMatrix(&end);
    EXPECT_NEAR(start.tx, 3000, 40);
    EXPECT_NEAR(start.ty, 3000, 40);
    EXPECT_NEAR(end.tx, 9000, 40);
    EXPECT_NEAR(end.ty, 3000, 40);
    {
        CPicBounds shown;
        first->GetFirstChild()->GetBounds(&shown);
        EXPECT_NEAR(shown.m_rect.xmin, 2000, 40);
        EXPECT_NEAR(shown.m_rect.xmax, 4000, 40);
    }
    first->CalcBetween();
    const CBetweenInfo* middle = first->GetBetweenInfo(9, 0);
    ASSERT_TRUE(middle);
    // (its move from the first keyframe's place: 9 of the 19 steps).
    EXPECT_NEAR(middle->m_matrix.tx, 6000 * 9 / 19, 40);

    // Saved, reopened: the instances and the tween stay.
    const fs::path saved = folder / "tween" / "tween.xks";
    auto dialogs = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths = {kestotest::U16(folder / "tween.xks")};
            return result;
        });
    ASSERT_TRUE(h.Choose({"File", "Save As..."}));
    nubraui::dialogs::SetFileDialogBackend(dialogs);
    ASSERT_TRUE(fs::exists(saved));

    // Undo gives the keyframes their drawing back.
    ASSERT_TRUE(h.Choose({"Edit", "Undo Create Classic Tween"}));
    EXPECT_EQ(KeyframeContent(layer->FindFrame(0)), "lines ");
    EXPECT_EQ(KeyframeContent(layer->FindFrame(19)), "lines ");
    EXPECT_EQ(layer->FindFrame(0)->GetSpanType(), 0);
    alerts.answers = {alertstyle::kAnswerNo};
    ASSERT_TRUE(h.Choose({"File", "Close"}));

    ASSERT_TRUE(h.Open(saved));
    CSketchView* reopened = h.ActiveStage()->GetSketchView();
    CPicLayer* row = reopened->ActiveLayer();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->FindFrame(0)->GetSpanType(), CPicFrame::kClassicTween);
    EXPECT_EQ(KeyframeContent(row->FindFrame(0)), "instance of Tween 1 ");
    EXPECT_EQ(KeyframeContent(row->FindFrame(19)), "instance of Tween 2 ");
}

} // namespace

namespace {

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The viewport's pixels of a stage rectangle (twips) that show dark.
std::vector<QPoint> DarkPixels(AppWindowHarness& h, const SRECT& twips)
{
    SketchViewPanel* stage = h.ActiveStage();
    const QImage grab = stage->GetScrollView()->viewport()->grab().toImage();
    const QPoint a = AppWindowHarness::ViewportPoint(*stage, SPOINT{twips.xmin, twips.ymin}) * grab.devicePixelRatio();
    const QPoint b = AppWindowHarness::ViewportPoint(*stage, SPOINT{twips.xmax, twips.ymax}) * grab.devicePixelRatio();
    std::vector<QPoint> dark;
    for (int y = a.y(); y < b.y(); ++y)
        for (int x = a.x(); x < b.x(); ++x)
            if (grab.rect().contains(x, y) && qGray(grab.pixel(x, y)) < 128)
                dark.emplace_back(x, y);
    return dark;
}

// How many of `pixels` the viewport still shows dark.
size_t StillDark(AppWindowHarness& h, const std::vector<QPoint>& pixels)
{
    const QImage grab = h.ActiveStage()->GetScrollView()->viewport()->grab().toImage();
    size_t n = 0;
    for (const QPoint& p : pixels)
        n += grab.rect().contains(p) && qGray(grab.pixel(p)) < 128;
    return n;
}

// A new text takes the text colour, not the fill of the shapes drawn before
// (white at first, which would be white text on the white page); a fill
// colour picked while the text tool is on becomes the text colour.
TEST(StageWindow, ANewTextTakesTheTextColourNotTheFill)
{
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    TarvelColorDef fill(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true);
    theColorManager.GetFillColor(&fill);
    ASSERT_EQ(fill.GetRGB().all, 0xFF0066CCu) << "the first start's fill";
    const struct {
        const char* what;
        bool pickRed;
        uint32_t colour;
        SPOINT at;
    } cases[] = {
        {"the fill left as it starts", false, 0xFF000000u, SPOINT{4000, 1800}},
        {"red picked with the tool on", true, 0xFFFF0000u, SPOINT{4000, 4000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        h.ClickStage(SPOINT{200, 200});
        h.Key(Qt::Key_T);
        if (c.pickRed)
            theColorManager.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{1, 0, 0, 1}, true), false);
        h.ClickStage(c.at);
        h.Type("HHHH");
        h.Key(Qt::Key_Escape);
        h.Key(Qt::Key_V);
        h.ClickStage(SPOINT{200, 200});
        CPicText* text = nullptr;
        for (CPicObj* o = view->ActiveLayer()->FindFrame(0)->GetFirstChild(); o; o = o->GetNext())
            if (o->IsPicText())
                text = static_cast<CPicText*>(o);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->StyleOf(0).color.all, c.colour);
        if (!c.pickRed) {
            CPicBounds bounds;
            text->GetBounds(&bounds);
            EXPECT_GT(DarkPixels(h, bounds.m_rect).size(), 20u) << "the text shows on the page";
        }
    }
    h.ActiveStage()->GetScrollView()->viewport()->grab().save(
        QString::fromStdString((kestotest::ScratchFolder("window-text-colour") / "texts.png").string()));
}

// Loose drawing lies under the objects of its keyframe: moved, a filled
// rectangle stays under a text on the stage, in the saved file and in the
// movie, as the file lists it.
TEST(StageWindow, AMovedShapeStaysUnderTheTextItWasDrawnUnder)
{
    const fs::path folder = kestotest::ScratchFolder("window-stacking");
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    // A rectangle (white fill, black outline), then a text beside it in
    // the fill colour, black.
    h.ClickStage(SPOINT{200, 200});
    h.Key(Qt::Key_R);
    h.DragStage(SPOINT{1000, 1000}, SPOINT{3000, 3000});
    theColorManager.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true), false);
    h.Key(Qt::Key_T);
    h.ClickStage(SPOINT{4000, 1800});
    h.Type("HHHH");
    h.Key(Qt::Key_Escape);
    h.Key(Qt::Key_V);
    h.ClickStage(SPOINT{200, 200});
    CPicFrame* key = view->ActiveLayer()->FindFrame(0);
    ASSERT_EQ(KeyframeContent(key), "lines object ");
    ASSERT_TRUE(key->GetFirstChild()->IsPicText());
    CPicBounds textBounds;
    key->GetFirstChild()->GetBounds(&textBounds);
    const std::vector<QPoint> glyphs = DarkPixels(h, textBounds.m_rect);
    ASSERT_GT(glyphs.size(), 20u);

    // The rectangle dragged over the text, then moved on with a key: its
    // parts lifted for the move stay under the text.
    h.DragStage(SPOINT{2000, 2000}, SPOINT{5000, 2000});
    h.Key(Qt::Key_Left);
    EXPECT_EQ(KeyframeContent(key), "lines drawing object ") << "lifted, under the text";
    EXPECT_EQ(StillDark(h, glyphs), glyphs.size()) << "the text is not painted over";

    // Saved and published as it stands: the file lists the rectangle first,
    // the movie places it under the text.
    auto dialogs = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths = {kestotest::U16(folder / "stack.xks")};
            return result;
        });
    ASSERT_TRUE(h.Choose({"File", "Save As..."}));
    nubraui::dialogs::SetFileDialogBackend(dialogs);
    const std::string dom = ReadText(folder / "stack" / "DOMDocument.xml");
    ASSERT_NE(dom.find("<DOMStaticText"), std::string::npos) << dom;
    EXPECT_LT(dom.find("<DOMShape"), dom.find("<DOMStaticText")) << dom;
    ASSERT_TRUE(h.Choose({"File", "Publish"}));
    // A document folder publishes beside itself.
    const fs::path movie = folder / "stack.swf";
    ASSERT_TRUE(fs::exists(movie));
    const std::string xml = movie.string() + ".xml";
    const char* argv[] = {"swfdump", movie.c_str(), xml.c_str()};
    ASSERT_EQ(swfdumplib::SwfDump(3, argv), 0);
    const std::string dump = ReadText(xml);
    // The movie's placements in the order of their depths: the shape (the
    // rectangle's parts, lifted and not) under the text.
    const std::regex place("<tagPlaceObject2 id=\"([0-9]+)\" depth=\"([0-9]+)\"");
    const std::regex text("<tagDefineText id=\"([0-9]+)\"");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(dump, found, text)) << dump;
    const std::string textId = found[1];
    int textDepth = -1;
    std::vector<int> others;
    for (auto it = std::sregex_iterator(dump.begin(), dump.end(), place); it != std::sregex_iterator(); ++it)
        ((*it)[1] == textId ? textDepth : others.emplace_back()) = std::stoi((*it)[2]);
    ASSERT_FALSE(others.empty()) << dump;
    for (int depth : others)
        EXPECT_LT(depth, textDepth) << dump;
}

} // namespace

namespace {

// The characters of a classic text.
std::string TextOfObject(CPicObj* object)
{
    CPicText* text = object && object->IsPicText() ? static_cast<CPicText*>(object) : nullptr;
    if (!text)
        return "?";
    std::string out;
    for (int i = 0; i + 1 < text->nGlyphs; ++i)
        out += static_cast<char>(text->glyphs[size_t(i)].ch);
    return out;
}

// A text typed with the text tool at a page point, then the selection tool.
void TypeText(AppWindowHarness& h, SPOINT at, const QString& characters)
{
    h.ClickStage(SPOINT{200, 200});
    h.Key(Qt::Key_T);
    h.ClickStage(at);
    h.Type(characters);
    h.Key(Qt::Key_Escape);
    h.Key(Qt::Key_V);
}

// Break Apart on classic text, from the menu: "Hi" becomes one text a
// letter, each where it stood, then shapes; one step each, and two undos
// give "Hi" back.
TEST(StageWindow, BreakApartTurnsATextIntoLettersThenShapesOneStepEach)
{
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    TypeText(h, SPOINT{5000, 3000}, "Hi");
    CPicFrame* key = view->ActiveLayer()->FindFrame(0);
    ASSERT_EQ(KeyframeContent(key), "object ");
    ASSERT_EQ(TextOfObject(key->GetFirstChild()), "Hi");
    CPicBounds whole;
    key->GetFirstChild()->GetBounds(&whole);

    ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
    ASSERT_TRUE(h.Choose({"Modify", "Break Apart"}));
    EXPECT_EQ(h.UndoText().toStdString(), "Undo Break Apart");
    ASSERT_EQ(KeyframeContent(key), "object object ");
    std::string letters;
    int32_t left = whole.m_rect.xmin;
    for (CPicObj* c = key->GetFirstChild(); c; c = c->GetNext()) {
        letters += TextOfObject(c);
        CPicBounds b;
        c->GetBounds(&b);
        EXPECT_GE(b.m_rect.xmin, left - 40) << "the letters keep their order";
        EXPECT_LT(b.m_rect.xmin, whole.m_rect.xmax) << "and their place";
        left = b.m_rect.xmin;
        EXPECT_TRUE(c->IsSelected());
    }
    EXPECT_EQ(letters, "Hi");

    ASSERT_TRUE(h.Choose({"Modify", "Break Apart"}));
    EXPECT_EQ(h.UndoText().toStdString(), "Undo Break Apart");
    bool anyText = false;
    for (CPicObj* c = key->GetFirstChild(); c; c = c->GetNext())
        anyText = anyText || c->IsPicText();
    EXPECT_FALSE(anyText) << KeyframeContent(key);
    EXPECT_NE(KeyframeContent(key), "") << "the letters' outlines stay";

    ASSERT_TRUE(h.Choose({"Edit", "Undo Break Apart"}));
    EXPECT_EQ(KeyframeContent(key), "object object ");
    ASSERT_TRUE(h.Choose({"Edit", "Undo Break Apart"}));
    ASSERT_EQ(KeyframeContent(key), "object ");
    EXPECT_EQ(TextOfObject(key->GetFirstChild()), "Hi");
}

// The selection tool picks a static text by its glyphs: a click on the ring
// of a 72 point "o" selects it, a click in the ring's hole does not.
TEST(StageWindow, AClickOnALargeGlyphSelectsItsTextAndOneInItsHoleDoesNot)
{
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    theColorManager.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true), false);
    TypeText(h, SPOINT{5000, 3000}, "o");
    ASSERT_TRUE(h.Choose({"Edit", "Select All"}));
    ASSERT_TRUE(h.Choose({"Text", "Size", "72"}));
    CPicFrame* key = view->ActiveLayer()->FindFrame(0);
    ASSERT_EQ(KeyframeContent(key), "object ");
    CPicObj* text = key->GetFirstChild();
    ASSERT_EQ(TextOfObject(text), "o");
    ASSERT_TRUE(h.Choose({"Edit", "Deselect All"}));
    ASSERT_FALSE(text->IsSelected());

    // The glyph as the view shows it: the box of its dark pixels; the ring
    // crosses the box's middle row at its left edge, the hole is its centre.
    CPicBounds bounds;
    text->GetBounds(&bounds);
    const std::vector<QPoint> dark = DarkPixels(h, bounds.m_rect);
    ASSERT_GT(dark.size(), 100u);
    QRect glyph(dark.front(), QSize(1, 1));
    for (const QPoint& p : dark)
        glyph |= QRect(p, QSize(1, 1));
    SketchViewPanel* stage = h.ActiveStage();
    QWidget* viewport = stage->GetScrollView()->viewport();
    const double ratio = viewport->grab().devicePixelRatio();
    const int middle = glyph.center().y();
    int ring = -1;
    for (const QPoint& p : dark)
        if (p.y() == middle && (ring < 0 || p.x() < ring))
            ring = p.x();
    ASSERT_GE(ring, 0);
    const QPoint onRing = QPoint(ring + 2, middle) / ratio;
    const QPoint inHole = glyph.center() / ratio;

    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, inHole);
    h.Settle();
    EXPECT_FALSE(text->IsSelected()) << "the hole of the o";
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, onRing);
    h.Settle();
    EXPECT_TRUE(text->IsSelected()) << "the ring of the o";
}

// A dynamic field edited with the text tool: a drag of its right-middle
// handle widens the box as one step and leaves the glyphs as they were;
// Undo gives the old width back.
TEST(StageWindow, TheRightMiddleHandleOfADynamicFieldChangesItsWidthNotItsGlyphs)
{
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    TypeText(h, SPOINT{5000, 3000}, "Wide");
    CPicFrame* key = view->ActiveLayer()->FindFrame(0);
    ASSERT_EQ(KeyframeContent(key), "object ");
    auto* text = static_cast<CPicText*>(key->GetFirstChild());
    text->SetTextType(1);
    ASSERT_TRUE(text->IsEditable());
    const int32_t width = text->frameRect.xmax - text->frameRect.xmin;
    const uint16_t size = text->StyleOf(0).size;
    MATRIX before = text->PlacementMatrix();
    ASSERT_GT(size, 0);

    // Into the text with the text tool, then the handle dragged 60 px on.
    CPicBounds bounds;
    text->GetBounds(&bounds);
    h.ClickStage(SPOINT{200, 200});
    h.Key(Qt::Key_T);
    h.ClickStage(SPOINT{(bounds.m_rect.xmin + bounds.m_rect.xmax) / 2, (bounds.m_rect.ymin + bounds.m_rect.ymax) / 2});
    SPOINT handles[8];
    ASSERT_EQ(text->GetAllHandlePoints(handles), 8);
    SPOINT rightMiddle;
    MatrixTransformPoint(&before, &handles[5], &rightMiddle);
    h.DragStage(rightMiddle, SPOINT{rightMiddle.x + 1200, rightMiddle.y + 300});
    h.Key(Qt::Key_Escape);
    h.Key(Qt::Key_V);

    EXPECT_NEAR(text->frameRect.xmax - text->frameRect.xmin, width + 1200, 60);
    const MATRIX after = text->PlacementMatrix();
    EXPECT_EQ(after.a, before.a);
    EXPECT_EQ(after.d, before.d);
    EXPECT_EQ(after.b, before.b);
    EXPECT_EQ(after.c, before.c);
    EXPECT_EQ(text->StyleOf(0).size, size);
    EXPECT_EQ(TextOfObject(text), "Wide");

    ASSERT_TRUE(h.Choose({"Edit", h.UndoText()}));
    EXPECT_NEAR(text->frameRect.xmax - text->frameRect.xmin, width, 20);
}

// The line of a text's caret (the active end of its selection).
int CaretLineOf(CPicText* text)
{
    const int caret = text->selStart == text->selAnchor ? text->selEnd : text->selStart;
    return text->FindLineFromPos(caret, nullptr);
}

// A scrolling dynamic field two lines high holding five: edited with the
// text tool, Up and Down move the caret line by line and, past the first or
// last line the box shows, scroll it; the box keeps its height.
TEST(StageWindow, AScrollBoxScrollsWithTheCaretPastItsShownLines)
{
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    h.ClickStage(SPOINT{200, 200});
    h.Key(Qt::Key_T);
    h.ClickStage(SPOINT{5000, 2000});
    for (const char* line : {"one", "two", "three", "four", "five"}) {
        if (line[0] != 'o')
            h.Key(Qt::Key_Return);
        h.Type(line);
    }
    h.Key(Qt::Key_Escape);
    h.Key(Qt::Key_V);
    CPicFrame* key = view->ActiveLayer()->FindFrame(0);
    ASSERT_EQ(KeyframeContent(key), "object ");
    auto* text = static_cast<CPicText*>(key->GetFirstChild());
    ASSERT_EQ(TextOfObject(text), "one\rtwo\rthree\rfour\rfive");
    const int32_t fiveLines = text->frameRect.ymax - text->frameRect.ymin;
    text->SetTextType(1);
    ASSERT_TRUE(text->SetLineType(2));
    text->scrollable = 1;
    text->SetHorizFlex(false);
    text->SetHeight(fiveLines * 2 / 5);
    text->Compose(false);
    const int32_t height = text->frameRect.ymax - text->frameRect.ymin;
    ASSERT_LT(height, fiveLines * 3 / 5);
    ASSERT_EQ(text->nLines, 5);
    h.Settle();

    // The caret into the first line, then Down line by line.
    CPicBounds bounds;
    text->GetBounds(&bounds);
    h.Key(Qt::Key_T);
    h.ClickStage(SPOINT{bounds.m_rect.xmin + 100, bounds.m_rect.ymin + 120});
    // The box shows the end of the text, where the typing left the caret;
    // Up brings the caret and the view to the first line.
    EXPECT_EQ(text->lastVisibleLine, 4);
    EXPECT_EQ(CaretLineOf(text), text->firstVisibleLine) << "the click is on the first line shown";
    for (int i = 0; i < 4; ++i)
        h.Key(Qt::Key_Up);
    ASSERT_EQ(CaretLineOf(text), 0);
    EXPECT_EQ(text->scrollOffset, 0);
    EXPECT_EQ(text->firstVisibleLine, 0);
    h.Key(Qt::Key_Down);
    EXPECT_EQ(CaretLineOf(text), 1);
    EXPECT_EQ(text->scrollOffset, 0) << "the second line is shown";
    h.Key(Qt::Key_Down);
    EXPECT_EQ(CaretLineOf(text), 2);
    EXPECT_LT(text->scrollOffset, 0) << "past the last line shown: the lines move up";
    EXPECT_GT(text->firstVisibleLine, 0);
    h.Key(Qt::Key_Down);
    h.Key(Qt::Key_Down);
    h.Key(Qt::Key_Down);
    EXPECT_EQ(CaretLineOf(text), 4) << "the caret stops on the last line";
    EXPECT_EQ(text->lastVisibleLine, 4);
    EXPECT_EQ(text->frameRect.ymax - text->frameRect.ymin, height);
    h.Key(Qt::Key_Escape);
}

} // namespace

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintCounter() override { m_widget->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
    int count = 0;

private:
    QWidget* m_widget;
};

tarvel::PropertyInspector* Inspector()
{
    auto* properties = dynamic_cast<tarvel::PIPanel*>(
        pellowhost::PanelManager::Instance().GetPanel(tarvel::PIPanel::kID).get());
    return properties ? properties->GetInspector() : nullptr;
}

// What the Properties panel shows: its selection type, "" while it shows
// no section at all; settled until it is `expected` (the panel follows
// after a short timer), a second at most.
std::string PanelShows(AppWindowHarness& h, const std::string& expected)
{
    auto shows = [] {
        tarvel::PropertyInspector* inspector = Inspector();
        tarvel::SectionGroup* body = inspector ? inspector->GetContentGroup() : nullptr;
        if (!body || body->GetLiveSections().empty())
            return std::string();
        return std::to_string(inspector->GetSelectionType());
    };
    h.SettleUntil([&] { return shows() == expected; });
    return shows();
}

// The Properties panel follows what a drawing gesture leaves selected
// without a click on the stage, names the document by the name Save As
// gave it, and the Timeline shows a symbol's own layers as soon as it is
// entered.
TEST(StageWindow, PanelsFollowTheGestureTheNameAndTheSymbolEntered)
{
    const fs::path folder = kestotest::ScratchFolder("window-panels-follow");
    kestotest::ScriptedAlertHandler alerts;
    kestotest::SymbolDialogAnswer symbols(u"Inner");
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    h.ClickStage(SPOINT{200, 200});
    const std::string document = std::to_string(tarvel::kSelectionTypeDocument);
    ASSERT_EQ(PanelShows(h, document), document);

    // Loose drawing leaves nothing selected: the options of the rectangle
    // tool still in hand.
    h.Key(Qt::Key_R);
    h.DragStage(SPOINT{1000, 1000}, SPOINT{3000, 3000});
    EXPECT_EQ(PanelShows(h, "27"), "27");
    // A drawing object stays selected after it is drawn: the panel shows it.
    tools->SetUseObjectDrawingModel(1);
    h.Key(Qt::Key_O);
    h.DragStage(SPOINT{5000, 1000}, SPOINT{7000, 3000});
    const std::string drawingObject = std::to_string(tarvel::kSelectionTypeDrawingObject);
    EXPECT_EQ(PanelShows(h, drawingObject), drawingObject);
    tools->SetUseObjectDrawingModel(0);
    h.Key(Qt::Key_V);
    h.ClickStage(SPOINT{200, 200});
    EXPECT_EQ(PanelShows(h, document), document);

    // Save As: the panel's header names the saved document.
    auto header = std::dynamic_pointer_cast<tarvel::PIDocumentHeaderSection>(
        Inspector()->AcquireInspectorSection(tarvel::PIDocumentHeaderSection::kSectionType));
    ASSERT_TRUE(header);
    ASSERT_TRUE(header->titleText);
    EXPECT_EQ(header->titleText->GetText(), u"Untitled-1");
    // (the second time with nothing changed since the first).
    std::string name = "named.xks";
    auto dialogs = nubraui::dialogs::SetFileDialogBackend(
        [&](nubraui::dialogs::FileDialogKind, const nubraui::dialogs::FileDialogRequest&) {
            nubraui::dialogs::FileDialogResult result;
            result.chosen = true;
            result.paths = {kestotest::U16(folder / name)};
            return result;
        });
    // The panel draws its controls itself: a changed title repaints it.
    auto* properties = dynamic_cast<tarvel::PIPanel*>(
        pellowhost::PanelManager::Instance().GetPanel(tarvel::PIPanel::kID).get());
    nubraui::ui::QtScrollView* panelView = nubraui::ui::QtScrollView::ViewOf(properties);
    ASSERT_TRUE(panelView);
    PaintCounter paints(panelView->viewport());
    ASSERT_TRUE(h.Choose({"File", "Save As..."}));
    h.Settle();
    EXPECT_EQ(header->titleText->GetText(), u"named.xks");
    EXPECT_GT(paints.count, 0);
    name = "renamed.xks";
    paints.count = 0;
    ASSERT_TRUE(h.Choose({"File", "Save As..."}));
    h.Settle();
    EXPECT_EQ(header->titleText->GetText(), u"renamed.xks");
    EXPECT_GT(paints.count, 0);
    // Saved while an object is selected, named once the panel shows the
    // document again.
    h.ClickStage(SPOINT{6000, 2000});
    EXPECT_EQ(PanelShows(h, drawingObject), drawingObject);
    name = "third.xks";
    ASSERT_TRUE(h.Choose({"File", "Save As..."}));
    nubraui::dialogs::SetFileDialogBackend(dialogs);
    ASSERT_TRUE(h.Choose({"Edit", "Deselect All"}));
    EXPECT_EQ(PanelShows(h, document), document);
    header = std::dynamic_pointer_cast<tarvel::PIDocumentHeaderSection>(
        Inspector()->AcquireInspectorSection(tarvel::PIDocumentHeaderSection::kSectionType));
    ASSERT_TRUE(header && header->titleText);
    EXPECT_EQ(header->titleText->GetText(), u"third.xks");

    // A new symbol is entered: the Timeline shows its one layer, and the
    // scene's again once the scene is back.
    tarvel::TarvelTrackControl* track = h.Timeline()->GetTrackControl();
    ASSERT_EQ(track->GetPage(), view->GetPage());
    CDocumentPage* scene = view->GetPage();
    ASSERT_TRUE(h.Choose({"Insert", "New Symbol..."}));
    ASSERT_NE(view->GetPage(), scene);
    EXPECT_EQ(track->GetPage(), view->GetPage());
    ASSERT_TRUE(h.Choose({"Edit", "Edit Document"}));
    EXPECT_EQ(track->GetPage(), scene);
}

} // namespace

namespace {

// A corner drag of the free transform tool scales from the opposite corner,
// which stays where it is; with alt it scales about the transformation
// point (the centre), as the Scale step it leaves says.
TEST(StageWindow, FreeTransformScalesFromTheOppositeCornerAndWithAltAboutTheCentre)
{
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    CSketchView* view = h.NewDrawing();
    ASSERT_TRUE(view);
    CKestoToolManager* tools = CKestoToolManager::GetInstance();
    h.ClickStage(SPOINT{200, 200});
    // A drawing object, selected as it is drawn.
    tools->SetUseObjectDrawingModel(1);
    h.Key(Qt::Key_R);
    h.DragStage(SPOINT{2000, 2000}, SPOINT{4000, 3000});
    tools->SetUseObjectDrawingModel(0);
    CPicObj* drawing = view->ActiveLayer()->FindFrame(0)->GetFirstChild();
    ASSERT_TRUE(drawing);
    h.Key(Qt::Key_Q);
    h.ClickStage(SPOINT{3000, 2500});
    ASSERT_TRUE(drawing->IsSelected());
    ASSERT_EQ(view->GetMode(), 7);
    const SRECT handles = view->GetHandleRect();
    ASSERT_FALSE(RectIsEmpty(&handles));
    CPicBounds b;
    drawing->GetBounds(&b);
    const SRECT start = b.m_rect;

    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        SRECT expected;  // xmin, xmax, ymin, ymax
    };
    // The bottom right corner dragged 1000 twips right and 500 down.
    const Case cases[] = {
        {"from the opposite corner", Qt::NoModifier, {start.xmin, start.xmax + 1000, start.ymin, start.ymax + 500}},
        {"alt: about the centre", Qt::AltModifier,
         {start.xmin - 1000, start.xmax + 1000, start.ymin - 500, start.ymax + 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->UpdateHandles();
        const SRECT box = view->GetHandleRect();
        h.DragStage(SPOINT{box.xmax, box.ymax}, SPOINT{box.xmax + 1000, box.ymax + 500}, 8, c.modifiers);
        EXPECT_EQ(h.UndoText().toStdString(), "Undo Scale");
        CPicBounds after;
        drawing->GetBounds(&after);
        EXPECT_NEAR(after.m_rect.xmin, c.expected.xmin, 40);
        EXPECT_NEAR(after.m_rect.xmax, c.expected.xmax, 40);
        EXPECT_NEAR(after.m_rect.ymin, c.expected.ymin, 40);
        EXPECT_NEAR(after.m_rect.ymax, c.expected.ymax, 40);
        ASSERT_TRUE(h.Choose({"Edit", "Undo Scale"}));
        CPicBounds undone;
        drawing->GetBounds(&undone);
        EXPECT_NEAR(undone.m_rect.xmin, start.xmin, 2);
        EXPECT_NEAR(undone.m_rect.xmax, start.xmax, 2);
    }
    tools->DoSetTool(tools->Gesture());
}

} // namespace

namespace {

// How far a colour stands from another in the relative luminance of the
// usual contrast ratio: (lighter + 0.05) / (darker + 0.05).
double Contrast(QColor a, QColor b)
{
    auto luminance = [](QColor c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The vertical ruler's labels lie whole inside it (nothing cut at its outer
// edge; their minus signs are the ruler tests'); the Properties panel's
// numbers stand out from its face.
TEST(StageWindow, RulerLabelsAreWholeAndPropertiesNumbersReadable)
{
    kestotest::ScriptedAlertHandler alerts;
    AppWindowHarness h("kesto_shell_window_tests");
    ASSERT_TRUE(h.Choose({"File", "New..."}));
    SketchViewPanel* stage = h.ActiveStage();
    if (!stage->RulersShown()) {
        ASSERT_TRUE(h.Choose({"View", "Rulers"}));
    }
    ASSERT_TRUE(stage->RulersShown());
    nubraui::ui::QtScrollView* left = stage->GetRulerWidget(kRulerVertical);
    ASSERT_TRUE(left);
    const QImage ruler = left->viewport()->grab().toImage();
    ASSERT_GT(ruler.height(), 100);
    const QColor face = ruler.pixelColor(ruler.width() - 1, 0);
    // Label ink: pixels far from the face; none in the outermost column.
    int ink = 0, atTheEdge = 0;
    for (int y = 0; y < ruler.height(); ++y)
        for (int x = 0; x < ruler.width() - 4; ++x)
            if (Contrast(ruler.pixelColor(x, y), face) > 2) {
                ++ink;
                atTheEdge += x == 0;
            }
    EXPECT_GT(ink, 50);
    EXPECT_EQ(atTheEdge, 0);

    // FPS, Size: numbers a drag changes, in the theme's hot text.
    auto* properties = dynamic_cast<tarvel::PIPanel*>(
        pellowhost::PanelManager::Instance().GetPanel(tarvel::PIPanel::kID).get());
    nubraui::ui::QtScrollView* panelView = nubraui::ui::QtScrollView::ViewOf(properties);
    ASSERT_TRUE(panelView);
    const QImage panel = panelView->viewport()->grab().toImage();
    const QColor panelFace = panel.pixelColor(2, panel.height() - 2);
    const nubraui::drawbot::ColorRGBA hot = nubraui::ui::GetColor(nubraui::ui::kHotTextColor);
    EXPECT_GE(Contrast(QColor::fromRgbF(hot.red, hot.green, hot.blue), panelFace), 4.5)
        << panelFace.name().toStdString();
    // The frame rate's digits: the pixels of its field that stand out
    // from the face, and how far the most distinct of them stands.
    auto section = std::dynamic_pointer_cast<tarvel::PIDocumentPropertiesSection>(
        Inspector()->AcquireInspectorSection(tarvel::PIDocumentPropertiesSection::kSectionType));
    ASSERT_TRUE(section && section->frameRateField);
    const nubraui::ui::RectF f = section->frameRateField->GetRootFrame();
    const nubraui::ui::PointF scrolled = panelView->GetScrollPosition();
    const double ratio = panel.devicePixelRatio();
    double best = 1;
    for (int y = int((f.y - scrolled.y) * ratio); y < int((f.y - scrolled.y + f.height) * ratio); ++y)
        for (int x = int((f.x - scrolled.x) * ratio); x < int((f.x - scrolled.x + f.width) * ratio); ++x)
            if (panel.rect().contains(x, y))
                best = std::max(best, Contrast(panel.pixelColor(x, y), panelFace));
    EXPECT_GE(best, 4.5) << "the digits stand out from the face";
}

} // namespace

namespace {

// The application started and ended twice in one process (as a run of this
// whole program does): the second start's text tool draws what it types
// with a font of the second start's font manager, the Properties panel
// follows the second start's tools, and each end takes the tools with it.
TEST(StageWindow, ASecondStartDrawsTypedTextAndItsPropertiesFollowItsTools)
{
    kestotest::ScriptedAlertHandler alerts;
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        AppWindowHarness h("kesto_shell_window_tests");
        CSketchView* view = h.NewDrawing();
        ASSERT_TRUE(view);
        theColorManager.SetFillColor(false, TarvelColorDef(nubraui::drawbot::ColorRGBA{0, 0, 0, 1}, true), false);
        TypeText(h, SPOINT{4000, 1800}, "HHHH");
        h.ClickStage(SPOINT{200, 200});
        CPicFrame* key = view->ActiveLayer()->FindFrame(0);
        ASSERT_EQ(TextOfObject(key->GetFirstChild()), "HHHH");
        CPicBounds bounds;
        key->GetFirstChild()->GetBounds(&bounds);
        EXPECT_GT(DarkPixels(h, bounds.m_rect).size(), 20u) << "the typed text is drawn";

        const std::string document = std::to_string(tarvel::kSelectionTypeDocument);
        EXPECT_EQ(PanelShows(h, document), document);
        h.Key(Qt::Key_R);
        h.DragStage(SPOINT{1000, 4000}, SPOINT{3000, 6000});
        EXPECT_EQ(PanelShows(h, "27"), "27") << "the rectangle tool's options";
        h.Key(Qt::Key_V);

        h.Close();
        EXPECT_EQ(CToolManager::Get(), nullptr) << "the tools went with the application";
    }
}

} // namespace
