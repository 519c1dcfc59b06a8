// The motion tween inspector's model, shared by the sections the Properties
// panel shows while motion tween spans are selected in the timeline: it
// reads the values every selected span shares (each with a mixed flag),
// and writes one changed group of values into every selected span as one
// undoable step, then tells the application that tweens changed. It keeps
// no span: every read and write asks the stage view for them again.
#pragma once

#include <memory>
#include <string>

#include "TarvelPanels/TarvelPI.h"
#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CPicFrame;
class CPicShape;
class CSketchView;

namespace tarvel {

// The twips per ruler unit of the view's document (20, as for pixels,
// without a document).
int MotionTweenUnitFactor(CSketchView* view);

// The span's path bounds in twips: its motion path's, else a rectangle of
// no size at its target's centre, else empty (every edge rectEmptyValue).
// `shape` (may be null) receives the span's motion path shape.
SRECT MotionTweenPathBounds(CPicFrame* span, CPicShape** shape);

class PIMotionTweenModel : public PIModel {
public:
    static constexpr int kModelID = 19;
    static constexpr int kEditSetMotionAttributes = 353;
    static constexpr int kEditReshape = 15;
    // The strength a simple ease holds to.
    static constexpr int kEaseLimit = 100;

    PIMotionTweenModel();

    int GetModelID() override { return kModelID; }
    int GetHelpID() override { return 0; }
    std::u16string GetHelpName() const { return u"HELPID_PI_MOTIONTWEEN"; }
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PIMotionTweenModel>(); }
    void UpdateModel() override;

    void ResetValues();

    void ApplyTweenInstanceNameChanges();
    void ApplyTweenEaseChanges();
    void ApplyTweenRotationChanges();
    void ApplyTweenSyncGraphicSymbolsChanges();
    // Moves and scales every selected span's motion path to the model's
    // position and size; `saveUndo` saves the spans' undo state (the first
    // change of an edit). Opens no transaction of its own.
    void ApplyPathChanges(bool saveUndo);

    CString instanceName;
    int ease = 0;
    int rotateTurns = 0;
    int rotateDegrees = 0;
    // 0 none, 1 the angle grows over the span, 2 it shrinks.
    int rotateDirection = 0;
    bool orientToPath = false;
    double xPos = 0;
    double yPos = 0;
    double width = 0;
    double height = 0;
    bool lockProportions = false;
    double aspectRatio = 0;
    bool syncGraphicSymbols = false;
    int spanDuration = 0;
    bool hasMotionPath = false;

    bool instanceNameMixed = false, easeMixed = false, rotateTurnsMixed = false, rotateDegreesMixed = false,
         rotateDirectionMixed = false, orientToPathMixed = false, xPosMixed = false, yPosMixed = false,
         widthMixed = false, heightMixed = false, lockProportionsMixed = false, aspectRatioMixed = false,
         syncGraphicSymbolsMixed = false, spanDurationMixed = false, hasMotionPathMixed = false;

private:
    enum class SpanChange { kName, kEase, kSync };
    void ApplyToSpans(int editType, SpanChange change);
    void ClearMixed();
};

} // namespace tarvel
