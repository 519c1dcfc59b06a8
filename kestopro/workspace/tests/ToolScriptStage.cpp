/*
 * Plays scripts of input steps against a real document and view without a window, then reports the
 * result as text that tests can compare. Run cuts the script into steps, Step picks the action by
 * its first word, and Mouse and the key branch turn it into toolkit events. The scripted key state
 * and the clock are updated along with the events, so code that polls them agrees with the event
 * it is handling. The summaries read the first layer's keyframe, the undo list or the shown
 * cursor. Tool manager, key state, tick source and active view belong to the process, so the
 * constructor sets them up and the destructor puts them back.
 */
#include "kestopro/workspace/tests/ToolScriptStage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <unistd.h>

#include "AppFramework/SketchDoc.h"
#include "DrawingTools/Tool.h"
#include "DrawingTools/ToolManager.h"
#include "Geometry/BezierCurveList.h"
#include "Geometry/Shape.h"
#include "Geometry/ShapeSelect.h"
#include "Geometry/ShapeStyle.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicShape.h"
#include "Preferences/KSPreferences.h"
#include "XKS/tests/binding/XKSDocumentDump.h"
#include "kestopro/workspace/TarvelSketchView.h"
#include "nubraui/ui/SubView.h"
#include "revozodod/FileSupport.h"
#include "AppDocuments/KsDocument.h"

using namespace nubraui::ui;

namespace tooltest {

namespace {

std::vector<std::string> SplitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Words that are not modifiers are passed over, which lets the key step hand in its "up" word
// along with the rest.
uint8_t ModifiersOf(const std::vector<std::string>& words, size_t from)
{
    uint8_t m = 0;
    for (size_t i = from; i < words.size(); ++i) {
        if (words[i] == "alt")
            m |= kModOption;
        else if (words[i] == "shift")
            m |= kModShift;
        else if (words[i] == "cmd")
            m |= kModCommand;
        else if (words[i] == "caps")
            m |= 0x08;   // Caps Lock
    }
    return m;
}

std::string ClassOf(CPicObj* object)
{
    // The oval and rectangle bits are tested before IsGroup, so an object carrying one of them is
    // named by it and never reported as "group" or "shape".
    if (object->IsPicShape()) {
        if (object->GetObjectBits() & CPicShape::kOvalObject)
            return "oval";
        if (object->GetObjectBits() & CPicShape::kRectangleObject)
            return "rect";
        return object->GetCPicShapePtr()->IsGroup() ? "group" : "shape";
    }
    if (object->IsPicText())
        return "text";
    if (object->IsPicSymbol())
        return "symbol";
    return "object";
}

} // namespace

namespace {

// The stages alive (a case may make another stage for a while).
int& LiveStages()
{
    static int count = 0;
    return count;
}

} // namespace

ToolScriptStage::ToolScriptStage()
{
    ++LiveStages();
    ObjectStoreClassInit();
    ScriptedKeyState::Get().Reset();
    // The callback reads m_clock through this, so time stands still until a wait step, and the
    // destructor has to take the callback out before the stage is gone.
    SetTickSource([this] { return m_clock; });
    m_document = std::make_unique<kestopro::KsDocument>(CSketchDoc::kActionScript3);
    EXPECT_TRUE(m_document->InitNewDocument(u"Untitled-1"));
    m_scroll = std::make_unique<UI_ScrollView>();
    m_scroll->UI_SetSize(800, 600);
    m_view = std::make_unique<TarvelSketchView>(*m_document);
    m_view->SetScrollView(m_scroll.get());
    m_view->UI_SetSize(800, 600);
    m_view->AttachDoc(m_document.get());
    m_view->InitialUpdate(nullptr);
    // 3277 is the 100 % scale that the zoom step also multiplies from.
    m_view->Zoom(3277, nullptr);
    ::SetActiveSketchView(m_view.get());
    m_view->ActivateView(true);
    if (CPicPage* page = Doc()->GetCurrentPage()->GetContent())
        if (CPicLayer* layer = page->GetLayerFromIndex(0))
            layer->SetCurrent();
    // Each stage starts from the arrow tool, since the tool manager outlives a stage while another
    // one is alive.
    CKestoToolManager::GetInstance()->ActivateTool(std::u16string(u"arrow"));
    static int serial = 0;
    // The process id keeps test processes running side by side apart, and the serial keeps stages
    // of one process apart.
    m_folder = std::filesystem::temp_directory_path() /
               ("kesto-toolscript-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(m_folder);
}

ToolScriptStage::~ToolScriptStage()
{
    // The capture is ended and the tool changed while the view still exists. The view then goes
    // before the document, because it was built on a reference to it.
    UI_NodeManager::Get(false)->EndInputCapture(true);
    CKestoToolManager::GetInstance()->ActivateTool(std::u16string(u"arrow"));
    ::SetActiveSketchView(nullptr);
    m_view.reset();
    m_document.reset();
    // The tools and their settings are the process's: when the last stage
    // goes, the next one makes them anew.
    if (--LiveStages() == 0)
        CKestoToolManager::DeleteInstance();
    ScriptedKeyState::Get().Reset();
    SetTickSource(nullptr);
    std::error_code ignored;
    // The overload with an error code is used so that a folder that cannot be removed does not
    // throw out of the destructor.
    std::filesystem::remove_all(m_folder, ignored);
}

CSketchDoc* ToolScriptStage::Doc() const { return m_document->GetSketchDoc(); }

// Null when the page, the first layer or its frame 0 is absent; Objects and Shapes check for that.
CPicFrame* ToolScriptStage::Frame() const
{
    CPicPage* page = Doc()->GetCurrentPage()->GetContent();
    CPicLayer* layer = page ? page->GetLayerFromIndex(0) : nullptr;
    return layer ? layer->FindFrame(0) : nullptr;
}

SPOINT ToolScriptStage::ParsePoint(const std::string& text)
{
    // Without the suffix the numbers are pixels and are multiplied by 20: "50,25" gives 1000,500,
    // and so does "1000,500tw" with scale 1. Only whole numbers are read, and a text without a
    // comma gives y = 0.
    const bool twips = text.size() > 2 && text.compare(text.size() - 2, 2, "tw") == 0;
    const std::string digits = twips ? text.substr(0, text.size() - 2) : text;
    const size_t comma = digits.find(',');
    const long x = std::strtol(digits.substr(0, comma).c_str(), nullptr, 10);
    const long y = comma == std::string::npos ? 0 : std::strtol(digits.substr(comma + 1).c_str(), nullptr, 10);
    const int scale = twips ? 1 : 20;
    return SPOINT{static_cast<SCOORD>(x * scale), static_cast<SCOORD>(y * scale)};
}

PointF ToolScriptStage::Position(SPOINT twips) const
{
    MATRIX m;
    m_view->DocToDevice(&m, true, false);
    SPOINT device;
    MatrixTransformPoint(&m, &twips, &device);
    // The matrix leads to device coordinates; the scrolled offset is added on top to get the
    // position that Mouse puts into its events.
    const SPOINT offset = m_view->GetScrolledOffset();
    return PointF{static_cast<float>(device.x + offset.x), static_cast<float>(device.y + offset.y)};
}

void ToolScriptStage::Mouse(MouseEvent::Action action, SPOINT point, uint8_t modifiers, int clicks)
{
    // Remembered for the "up" step, which compares its own point with this one to decide whether a
    // move has to come first.
    m_last = point;
    const PointF position = Position(point);
    // A move carries button 0, while press and release carry button 1.
    MouseEvent event(action, action == MouseEvent::kMove ? 0 : 1, clicks, position, modifiers);
    ScriptedKeyState::Get().SetModifiers(modifiers);
    UI_NodeManager* manager = UI_NodeManager::Get(false);
    if (action == MouseEvent::kPress) {
        // The button state changes before the event is delivered, here and for the release below,
        // so a handler that polls it sees the new state.
        ScriptedKeyState::Get().SetMouseButtons(1);
        m_view->UI_DoMouseEvent(m_view.get(), event);
        return;
    }
    if (action == MouseEvent::kRelease)
        ScriptedKeyState::Get().SetMouseButtons(0);
    // After a press, whoever holds the capture gets the moves and the release. Without a capture a
    // move only updates the cursor and a release is not delivered at all.
    if (manager->GetInputCapture()) {
        manager->DispatchMouseEvent(event);
        if (action == MouseEvent::kMove)
            manager->DispatchCursor(position, modifiers);
        return;
    }
    if (action == MouseEvent::kMove)
        m_view->UI_DoCursor(m_view.get(), position, modifiers);
}

void ToolScriptStage::Run(const std::string& script)
{
    std::string line;
    // The added ';' closes the last step, so no separate flush is needed after the loop. Blank
    // steps, as from a trailing ';' or an empty line, give no words and are skipped.
    for (char c : script + ";") {
        if (c == ';' || c == '\n') {
            const std::vector<std::string> words = SplitWords(line);
            if (!words.empty()) {
                // Puts the text of the step into the message of any failure raised while it runs.
                SCOPED_TRACE(line);
                Step(words);
            }
            line.clear();
        } else {
            line += c;
        }
    }
}

void ToolScriptStage::Step(const std::vector<std::string>& w)
{
    const std::string& verb = w[0];
    // Mouse steps without a point act at 0,0. Other verbs that lack an argument fail their size
    // test and end in the failure branch at the bottom.
    auto point = [&] { return w.size() > 1 ? ParsePoint(w[1]) : SPOINT{0, 0}; };
    if (verb == "tool" && w.size() > 1) {
        // Widens character by character, which is right for plain ASCII tool names.
        std::u16string name(w[1].begin(), w[1].end());
        EXPECT_TRUE(CKestoToolManager::GetInstance()->ActivateTool(name)) << w[1];
    } else if (verb == "pref" && w.size() > 2) {
        const size_t slash = w[1].find('/');
        const std::string section = w[1].substr(0, slash), key = w[1].substr(slash + 1);
        kestoprocore::KSPreferences::WriteProfileInt(CString(section.c_str()), CString(key.c_str()),
                                                     std::atoi(w[2].c_str()));
    } else if (verb == "snap" && w.size() > 1) {
        const bool on = w[1] == "on";
        Doc()->SnapToObjects(on);
        Doc()->SnapToGrid(on);
        Doc()->SnapToGuides(on);
        Doc()->SetSnapToPixels(on ? 1 : 0);
        Doc()->SetSnapAlign(on);
    } else if (verb == "down" || verb == "move" || verb == "up") {
        const MouseEvent::Action action = verb == "down"   ? MouseEvent::kPress
                                          : verb == "move" ? MouseEvent::kMove
                                                           : MouseEvent::kRelease;
        // The pointer comes to the release point before it is released.
        if (action == MouseEvent::kRelease && (point().x != m_last.x || point().y != m_last.y))
            Mouse(MouseEvent::kMove, point(), ModifiersOf(w, 2), 1);
        Mouse(action, point(), ModifiersOf(w, 2), 1);
    } else if (verb == "click") {
        Mouse(MouseEvent::kPress, point(), ModifiersOf(w, 2), 1);
        Mouse(MouseEvent::kRelease, point(), ModifiersOf(w, 2), 1);
    } else if (verb == "dbl") {
        Mouse(MouseEvent::kPress, point(), ModifiersOf(w, 2), 1);
        Mouse(MouseEvent::kRelease, point(), ModifiersOf(w, 2), 1);
        // The second press and release carry click count 2. The clock does not move between the
        // two clicks.
        Mouse(MouseEvent::kPress, point(), ModifiersOf(w, 2), 2);
        Mouse(MouseEvent::kRelease, point(), ModifiersOf(w, 2), 2);
    } else if (verb == "dbldown") {
        Mouse(MouseEvent::kPress, point(), ModifiersOf(w, 2), 1);
        Mouse(MouseEvent::kRelease, point(), ModifiersOf(w, 2), 1);
        Mouse(MouseEvent::kPress, point(), ModifiersOf(w, 2), 2);
    } else if (verb == "cancel") {
        // Ends the capture instead of sending a release, then lifts the button so that the next
        // step starts with it up.
        UI_NodeManager::Get(false)->EndInputCapture(true);
        ScriptedKeyState::Get().SetMouseButtons(0);
    } else if (verb == "key" && w.size() > 1) {
        const int16_t code = static_cast<int16_t>(std::atoi(w[1].c_str()));
        // "up" counts only as the word right after the code: "key 65 up shift" is a release with
        // shift, "key 65 shift up" a press with shift.
        const bool up = w.size() > 2 && w[2] == "up";
        const uint8_t mods = ModifiersOf(w, 2);
        ScriptedKeyState::Get().SetKeyDown(code, !up);
        ScriptedKeyState::Get().SetModifiers(mods);
        const KeyboardEvent event(up ? KeyboardEvent::kRelease : KeyboardEvent::kPress, 0, code, false, false, mods);
        // Space and the modifier keys reach the tool manager first, as the
        // application's key filter hands them over.
        if (code == kKeySpace || code == kKeyCommand || code == kKeyShift || code == kKeyOption)
            CKestoToolManager::GetInstance()->HandleKeyboardEvent(event);
        else if (UI_NodeManager::Get(false)->GetInputCapture())
            UI_NodeManager::Get(false)->DispatchKeyboardEvent(event);
        else
            m_view->UI_DoKeyboardEvent(m_view.get(), event);
    } else if (verb == "wait" && w.size() > 1) {
        m_clock += static_cast<uint32_t>(std::atoi(w[1].c_str()));
    } else if (verb == "zoom" && w.size() > 1) {
        // Percent of the 100 % scale, rounded down: 200 gives 6554 and 50 gives 1638. The product
        // is 64 bits wide so that a large percentage does not overflow it.
        m_view->Zoom(static_cast<SFIXED>(3277LL * std::atoi(w[1].c_str()) / 100), nullptr);
    } else {
        ADD_FAILURE() << "unknown step " << verb;
    }
}

std::string ToolScriptStage::Objects() const
{
    std::ostringstream out;
    CPicFrame* frame = Frame();
    for (CPicObj* o = frame ? frame->GetFirstChild() : nullptr; o; o = o->GetNext()) {
        MATRIX m;
        o->GetMatrix(&m);
        out << ClassOf(o) << " kind " << int(o->GetObjectBits()) << " at " << m.tx << "," << m.ty;
        // The matrix part appears only for an object that is scaled, rotated or skewed; one that
        // was merely moved shows its translation alone.
        if (m.a != fixed1 || m.d != fixed1 || m.b || m.c)
            out << " matrix " << m.a << "," << m.b << "," << m.c << "," << m.d;
        out << (o->IsSelected() ? " selected" : "") << "\n";
    }
    return out.str();
}

std::vector<int> ToolScriptStage::UndoTypes() const
{
    std::vector<TransactionDescriptor> undo, redo;
    int32_t ignored = 0;
    Doc()->GetUndoDescriptors(undo, redo, ignored);
    std::vector<int> types;
    for (const TransactionDescriptor& d : undo)
        types.push_back(d.GetEditType());
    return types;
}

std::string ToolScriptStage::Steps() const
{
    std::vector<const CUndoTransaction*> steps;
    // The chain runs from the newest step to older ones, so the steps are collected first and
    // printed in reverse. Phantom edits are left out.
    for (const CUndoTransaction* t = Doc()->GetCurrentUndo(); t; t = t->m_older)
        if (!t->m_descriptor.IsPhantomEdit())
            steps.push_back(t);
    std::ostringstream out;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        const TransactionDescriptor& d = (*it)->m_descriptor;
        out << d.GetEditType() << " kind " << (*it)->m_kind;
        const std::string args = d.GetScriptArgs().ToUtf8();
        if (!args.empty())
            out << " " << args;
        out << "\n";
    }
    return out.str();
}

std::string ToolScriptStage::History() const
{
    std::vector<TransactionDescriptor> undo, redo;
    int32_t ignored = 0;
    Doc()->GetUndoDescriptors(undo, redo, ignored);
    std::ostringstream out;
    for (const TransactionDescriptor& d : undo)
        out << d.GetEditType() << " ";
    // The bar is written even with nothing to redo: two undo steps of type 161 give "161 161 |",
    // and an empty history gives "|".
    out << "|";
    for (const TransactionDescriptor& d : redo)
        out << " " << d.GetEditType();
    return out.str();
}

uint32_t ToolScriptStage::Cursor() const
{
    const ResourceManager::Shown shown = GetAppResourceManager().GetShown();
    // Every standard cursor answers 0, so this tells custom cursors apart but not one standard
    // cursor from another.
    return shown.standard ? 0 : shown.id;
}

std::string ToolScriptStage::Shapes() const
{
    std::ostringstream out;
    auto describe = [&out](const char* what, CPicShape* s) {
        SHAPE* shape = &s->shape;
        SRECT b = CSketchView::SelectedShapeBounds(shape);
        int edges = 0, selectedEdges = 0;
        QTREE_ITER iter;
        QTreeIterInit(&iter, &shape->qtree, 0, nullptr);
        // Walks the edges in the shape's quadtree, counting all of them and the selected ones
        // separately.
        while (SHAPE_EDGE* e = ShapeEdgeIterNext(&iter)) {
            ++edges;
            if (ShapeEdgeSelected(e))
                ++selectedEdges;
        }
        out << what << " edges " << edges << " selected " << selectedEdges;
        if (!RectIsEmpty(&b))
            out << " selected bounds " << b.xmin << "," << b.ymin << "-" << b.xmax << "," << b.ymax;
        out << "\n";
    };
    CPicFrame* frame = Frame();
    if (!frame)
        return {};
    // The frame is itself a shape, so its own drawing comes first, followed by its direct shape
    // children. Objects nested inside a group get no line of their own.
    describe("frame", frame);
    for (CPicObj* o = frame->GetFirstChild(); o; o = o->GetNext())
        if (o->IsPicShape())
            describe(ClassOf(o).c_str(), o->GetCPicShapePtr());
    return out.str();
}

uint32_t ToolScriptStage::FillAt(SPOINT twips) const
{
    CSketchViewTarget target;
    target.point = twips;
    m_view->FindTarget(&target);
    // The masked bits are the index of the fill style, and index 0 means the contour has no fill.
    if (!target.contour || !target.shape || !(target.contour->fill & styleIndexMask))
        return 0;
    SHAPE_FILL fill{};
    ShapeGetFill(target.shape, target.contour->fill & styleIndexMask, &fill);
    return fill.color.all;
}

ToolScriptStage::Reopened ToolScriptStage::SaveAndReopen(bool package)
{
    Reopened r;
    const std::filesystem::path path = package ? m_folder / "Saved.ksa" : m_folder / "Saved.xks";
    // Dumped before saving, so the text shows the document as it was in memory, untouched by
    // anything the save does.
    r.saved = XKSDocumentDump(Doc());
    const std::u16string name = path.u16string();
    EXPECT_TRUE(m_document->SaveAsFile(revozodod::filesupport::File(name)));
    auto reopened = std::make_unique<kestopro::KsDocument>(CSketchDoc::kActionScript3);
    std::filesystem::path readPath = path;
    // A folder save may put the file one level down, in a folder of its own name, so that place is
    // tried when the plain path does not exist.
    if (!package && !std::filesystem::exists(readPath))
        readPath = m_folder / "Saved" / "Saved.xks";
    try {
        reopened->Read(revozodod::filesupport::File(readPath.u16string()));
        r.read = XKSDocumentDump(reopened->GetSketchDoc());
    } catch (...) {
        // The exception becomes a test failure and r.read stays as it was, so the caller still
        // gets a result.
        ADD_FAILURE() << "the saved document was not read back";
    }
    return r;
}

std::string CurveListText(const CBezierCurveList* list)
{
    std::string out;
    // A null list gives an empty string, as an empty list does.
    for (long i = 0; list && i < list->GetNumCurves(); ++i) {
        const CBezierCurveDef* d = list->GetCurveSegment(i);
        // Points are parted by a space, with none after the fourth, so a four-point curve ends
        // cleanly before " sel" or the line end.
        for (int k = 0; k < d->bcpCount; ++k)
            out += std::to_string(d->bcps[k].pt.x) + "," + std::to_string(d->bcps[k].pt.y) + (k < 3 ? " " : "");
        out += d->IsCurveSelected() ? " sel\n" : "\n";
    }
    return out;
}

} // namespace tooltest
