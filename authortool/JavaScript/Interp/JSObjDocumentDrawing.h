// The Document methods that transform the selection and set the 3D view,
// set and read strokes and fills, and draw new lines, ovals, rectangles,
// primitives and texts. Each is a native of the Document's method table
// (JSObjDocument.cpp); they live in JSObjDocumentTransforms.cpp,
// JSObjDocumentStrokeFill.cpp and JSObjDocumentShapes.cpp.
#pragma once

#include "JavaScript/Utility/JSClassBinding.h"

class CSketchView;

namespace JSObjDocument::drawing {

// ----- Transforms and 3D.
bool RotateSelection(ScriptCall& call);
bool ScaleSelection(ScriptCall& call);
bool SkewSelection(ScriptCall& call);
bool TransformSelection(ScriptCall& call);
bool SetQuadrangle(ScriptCall& call);
bool SetSelectionBounds(ScriptCall& call);
bool GetTransformationPoint(ScriptCall& call);
bool SetTransformationPoint(ScriptCall& call);
bool ResetTransformation(ScriptCall& call);
bool Translate3DCenter(ScriptCall& call);
bool Translate3DSelection(ScriptCall& call);
bool Rotate3DSelection(ScriptCall& call);
bool SetStageViewAngle(ScriptCall& call);
bool SetStageVanishPoint(ScriptCall& call);

// ----- Strokes and fills.
bool SetFillColor(ScriptCall& call);
bool SetStrokeColor(ScriptCall& call);
bool SetStrokeSize(ScriptCall& call);
bool SetStrokeStyle(ScriptCall& call);
bool SetStroke(ScriptCall& call);
bool GetCustomStroke(ScriptCall& call);
bool SetCustomStroke(ScriptCall& call);
bool GetCustomFill(ScriptCall& call);
bool SetCustomFill(ScriptCall& call);
bool SwapStrokeAndFill(ScriptCall& call);
bool SetStrokeCapType(ScriptCall& call);
bool SetStrokeJoinType(ScriptCall& call);
bool SetStrokeMiterLimit(ScriptCall& call);
bool SetStrokeScaleType(ScriptCall& call);
bool SetStrokePixelHint(ScriptCall& call);

// ----- New artwork, smoothing and primitive settings.
bool AddNewLine(ScriptCall& call);
bool AddNewOval(ScriptCall& call);
bool AddNewRectangle(ScriptCall& call);
bool AddNewPrimitiveOval(ScriptCall& call);
bool AddNewPrimitiveRectangle(ScriptCall& call);
bool AddNewText(ScriptCall& call);
bool SmoothSelection(ScriptCall& call);
bool StraightenSelection(ScriptCall& call);
bool SmoothSelectionFromMenu(ScriptCall& call);
bool StraightenSelectionFromMenu(ScriptCall& call);
bool ResetOvalObject(ScriptCall& call);
bool ResetRectangleObject(ScriptCall& call);
bool SetOvalObjectProperty(ScriptCall& call);
bool SetRectangleObjectProperty(ScriptCall& call);

// Shared by the three files.
CSketchView* ViewOf(ScriptCall& call);
bool ReportNoSelection(ScriptCall& call);
bool ReportInvalid(ScriptCall& call, int argument);

}  // namespace JSObjDocument::drawing
