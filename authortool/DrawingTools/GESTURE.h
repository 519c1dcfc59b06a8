// The selection arrow. A click selects, adds to or toggles what lies under
// it (object, stroke segment, fill) or clears the selection, each as an
// undoable selection step; a double click enters groups and symbols or
// leaves them; a press and drag makes the drag gesture that what lies under
// the press asks for (move or copy of the selection, marquee, primitive
// handle, guide); between presses the cursor tells which a press would
// start. The same instance is the temporary arrow held by Command under
// another tool: Command then reaches none of its operations.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "DrawingTools/Tool.h"

class CGuideLine;
class CPicFrame;
class CPicObj;
class CSketchView;
class CSketchDoc;
class DragGesture;
struct CSketchViewTarget;
struct SHAPE;
struct SHAPE_VERTEX;

class GESTURE : public KestoTOOL
{
public:
    // Cursors.
    enum : unsigned {
        kCursorSelect = 154,
        kCursorSelectMove = 1208,
        kCursorReshape = 1216,
        kCursorReshapeCorner = 1219,
        kCursorGuideVertical = 929,
        kCursorGuideHorizontal = 930,
        kCursorMove = 14433,
        kCursorSelectAdd = 15283,
    };
    // The tools panel's Smooth and Straighten buttons.
    static constexpr unsigned kPropSmooth = 649;
    static constexpr unsigned kPropStraighten = 651;
    // The widest stroke the stroke keys make, twips.
    static constexpr int kMaxStrokeWidth = 4000;

    GESTURE();
    ~GESTURE() override;

    void Activate(signed char activate, signed char a, signed char b, int toolIndex) override;
    void Tap(CSketchView* view, SPOINT point, signed char option, signed char shift, signed char command) override;
    // A tap with the caller's flags (scripts, the context menu).
    void Tap(CSketchView* view, SPOINT* point, bool shift, bool shiftSelect);
    void DoubleTap(CSketchView* view, SPOINT point, signed char option, signed char shift,
                   signed char command) override;
    void DragStarted(CSketchView* view, SPOINT start, SPOINT last, signed char option, signed char shift,
                     signed char command) override;
    void DragUpdate(CSketchView* view, SPOINT current, SPOINT previous, SPOINT start, signed char option,
                    signed char shift, signed char command) override;
    void DragFinished(CSketchView* view, SPOINT last, SPOINT start, signed char option, signed char shift,
                      signed char command) override;
    void DragAborted(CSketchView* view, SPOINT last, SPOINT start, signed char option, signed char shift,
                     signed char command) override;
    bool DragSetCursor(CSketchView* view, SPOINT point, signed char option, signed char shift,
                       signed char command) override;
    bool DragInProgress(CSketchView*) override { return dragInProgress; }
    bool SetCursor(CSketchView* view, SPOINT* point) override;
    // The stroke of the colour manager one pixel thinner (never below 1
    // twip) or thicker (never above kMaxStrokeWidth).
    void DecreaseStrokeSize() override;
    void IncreaseStrokeSize() override;
    // The stroke keys of every drawing tool.
    static void StepStrokeWidth(bool increase);
    void OnToolDblClk() override;
    int GetToolProperty(unsigned int property) override;
    void SetToolProperty(unsigned int property, int value) override;
    bool GetToolPropertyEnabled(unsigned int property) override;
    void Draw(CDraw* draw) override;
    using KestoTOOL::Draw;
    bool UI_DoMouseEvent(nubraui::ui::UI_Node* node, const nubraui::ui::MouseEvent& event) override;

    // The click rule; needs no tool.
    static void DoTap(CSketchView* view, SPOINT point, bool shift, bool shiftSelect);
    // 1 when a step of the double click handled it.
    int DoLButtonDblClk(CSketchView* view, SPOINT point, bool option, bool command, bool shift, bool shiftSelect);
    // The drag dispatch: the gesture for a press at `point` (the caller
    // owns it), or null. With `onlyTap` it only taps.
    std::unique_ptr<DragGesture> DragCreateNewGesture(CSketchView* view, bool onlyTap, SPOINT point,
                                                      signed char option, signed char shift, signed char command);
    // The duplicate-on-drag key back to its default.
    void UseDefaultDupeKey();

    // A text handle or a primitive's control point under the point; its
    // cursor into `cursor`.
    static bool HitSomeSpecialHandle(CPicObj* object, SPOINT point, int tolerance, unsigned& cursor);
    // Inside a drawing object, the hit gradient stroke or fill alone is
    // selected, so that its fill handles show.
    static void SubSelectForEditFill(CSketchViewTarget& target);
    // The vertex of `shape` under the point, or null.
    static SHAPE_VERTEX* FindVertex(CSketchView* view, SHAPE* shape, SPOINT point);
    // Whether the key is held, as the toolkit's own key events report it
    // (letter keys: 0x80000000 plus the capital's code).
    static bool KeyIsDown(uint32_t key);
    // Whether a scale (1, 3) or rotation (2) handle drag works about the
    // transformation point.
    static bool OriginIsMoving(CSketchView* view, int handleCode, bool option, CPicObj* object);

    // The guide drag comes from the stage's ruler code, which installs its
    // maker here.
    using GuideGestureMaker = std::function<std::unique_ptr<DragGesture>(TOOL*, CSketchView*, CGuideLine*)>;
    static inline GuideGestureMaker guideGestureMaker;
    // The guide position dialog of the document: true with the new position
    // (twips) when confirmed. The application installs it.
    using GuideDialog = std::function<bool(CSketchDoc*, int32_t& position)>;
    static inline GuideDialog guideDialog;
    // Puts a guide at a typed position as a finished guide drag does (the
    // same ruler code installs it).
    using GuidePlacer = std::function<void(CSketchView*, CGuideLine*, int32_t position)>;
    static inline GuidePlacer guidePlacer;

    // Smooth and Straighten of the selection's strokes; the shape code
    // installs them.
    static inline std::function<void(CSketchView*)> smoothSelection;
    static inline std::function<void(CSketchView*)> straightenSelection;

    DragGesture* GetGesture() const { return gesture.get(); }
    CPicFrame* GetOwnerFrame() const { return ownerFrame; }

    bool dragInProgress = false;
    CPicFrame* ownerFrame = nullptr;
    SHAPE* motionPathShape = nullptr;
    int dupeKey = 58;
    int dupeModifiers = 0;

private:
    // Command holds the temporary arrow: it is no flag of its own then.
    signed char OwnCommand(signed char command) const { return isTempTool ? 0 : command; }
    void EndGesture();

    std::unique_ptr<DragGesture> gesture;

    // Reshaping a motion tween's path (GestureMotionPathReshape.cpp). Each
    // pair works inside one step of a reshape drag: the substitution takes
    // the frame's undo state and may hand the reshaper a temporary shape
    // (held in motionPathShape) instead of the path's own; the apply writes
    // the result into the path's curve list and refits the tween. With no
    // motion tween owner frame all four do nothing and answer true. A false
    // substitution stops the drag.
public:
    bool ReshapeVertex_SubstituteShapeForMotionPath(CSketchView* view, CSketchViewTarget& target, SHAPE** tempShape,
                                                    std::vector<int32_t>& order, bool& substituted);
    // `grab` the grabbed point, `delta` its movement (twips); true when the
    // path changed.
    bool ReshapeVertex_ApplyChangesToMotionPath(bool substituted, SHAPE* tempShape, std::vector<int32_t>& order,
                                                SPOINT grab, SPOINT delta);
    // `curvePosition`: where in `order` the grabbed curve stands.
    bool ReshapeEdge_SubstituteShapeForMotionPath(CSketchView* view, CSketchViewTarget& target, SHAPE** tempShape,
                                                  std::vector<int32_t>& order, int& curvePosition,
                                                  bool& substituted);
    bool ReshapeEdge_ApplyChangesToMotionPath(bool substituted, SHAPE* tempShape, std::vector<int32_t>& order,
                                              int& curvePosition);
    // Whether the drag's owner frame is a motion tween's (its path reshaped).
    bool OwnerIsMotionTween() const;
    // Ends a substitution that reshaped nothing; false.
    bool DropMotionPathSubstitute();

private:
    // The temporary shape of a substitution, while in force.
    std::unique_ptr<SHAPE> motionPathSubstitute;
};
