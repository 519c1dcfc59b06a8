// A scripted stage for the tool tests: a headless stage node on a real
// drawing document, at 100 % unless zoomed, with the clock and the keys
// scripted. A script is a list of steps separated by ';' or new lines:
//   tool NAME                 choose a tool of the tools panel ("arrow", "rect", ...)
//   pref SECTION/KEY VALUE    an integer preference
//   snap on|off               every snapping switch of the document
//   down|move|up X,Y [alt] [shift] [cmd] [caps]
//   click X,Y [mods]          down and up at the point
//   dbl X,Y [mods]            a double click
//   dbldown X,Y [mods]        a double click whose second press stays down
//   cancel                    the press in progress ends as cancelled
//   key CODE [up] [mods]      a key of the keyboard (press, or release)
//   wait MS                   the clock moves on
//   zoom PERCENT
// Points are document pixels (20 twips each) or, with the suffix "tw",
// twips: "50,25" and "1000,500tw" are the same point. Presses and moves
// reach the node as mouse events, so the drag capture of the toolkit
// decides between taps and drags as it does in the application.
#pragma once

#include "ColorManagement/manager/tests/ToolColoursBack.h"
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "nubraui/ui/Input.h"
#include "playerengine/Geometry.h"

class CPicFrame;
class CPicObj;
class CSketchDoc;
class TarvelSketchView;
class CBezierCurveList;

namespace kestopro {
class KsDocument;
}
namespace nubraui::ui {
class UI_ScrollView;
}

namespace tooltest {

class ToolScriptStage
{
public:
    ToolScriptStage();
    ~ToolScriptStage();
    ToolScriptStage(const ToolScriptStage&) = delete;
    ToolScriptStage& operator=(const ToolScriptStage&) = delete;

    // Runs the steps; a step it does not know fails the test.
    void Run(const std::string& script);

    CSketchDoc* Doc() const;
    TarvelSketchView* View() const { return m_view.get(); }
    kestopro::KsDocument* Document() const { return m_document.get(); }
    // The keyframe of the first layer at frame 0.
    CPicFrame* Frame() const;

    // Summaries, one line per item.
    // The objects of the first layer's keyframe: class, kind byte, matrix
    // translation and scale, selected.
    std::string Objects() const;
    // The undo history, oldest first: edit type (and argument count), then
    // "|" and the redo steps, next first.
    std::string History() const;
    std::vector<int> UndoTypes() const;
    // The undo steps, oldest first, one line each: edit type, "kind" and
    // the transaction's kind, then the step's script arguments, if any
    // ("161 kind 262 {x:1000, y:500}, false, true").
    std::string Steps() const;
    // The cursor shown last.
    uint32_t Cursor() const;
    // The edges, styles and selection of the keyframe's own drawing and
    // of its shape objects, with their bounds.
    std::string Shapes() const;
    // The colour (0xAARRGGBB) of the fill under a document point, 0 for none.
    uint32_t FillAt(SPOINT twips) const;

    // Saves the document as a package (".ksa") or folder (".xks"), reads it
    // back into a new document and answers the canonical dumps of both.
    struct Reopened {
        std::string saved;
        std::string read;
    };
    Reopened SaveAndReopen(bool package);

    // The device position of a document point (twips).
    nubraui::ui::PointF Position(SPOINT twips) const;
    static SPOINT ParsePoint(const std::string& text);

private:
    void Step(const std::vector<std::string>& words);
    void Mouse(nubraui::ui::MouseEvent::Action action, SPOINT point, uint8_t modifiers, int clicks);

    // The colour manager's fill, stroke and width go back when the stage
    // does.
    kestotest::ToolColoursBack m_colours;
    std::unique_ptr<nubraui::ui::UI_ScrollView> m_scroll;
    std::unique_ptr<kestopro::KsDocument> m_document;
    std::unique_ptr<TarvelSketchView> m_view;
    std::filesystem::path m_folder;
    uint32_t m_clock = 1000;
    uint8_t m_modifiers = 0;
    SPOINT m_last{0, 0};
};

// The curves of a list, one line each: its points, " sel" after a
// selected one.
std::string CurveListText(const CBezierCurveList* list);

} // namespace tooltest
