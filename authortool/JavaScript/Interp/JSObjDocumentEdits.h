// The Document methods that align, distribute, match, space and arrange
// the selection (JSObjDocumentAlign.cpp), optimise curves, trace bitmaps,
// swap symbols and set an instance's colour (JSObjDocumentCurves.cpp),
// edit text (JSObjDocumentText.cpp), manage scenes
// (JSObjDocumentScenes.cpp), and manage filters and blend modes
// (JSObjDocumentFilters.cpp). Each is a native of the Document's method
// table (JSObjDocument.cpp).
#pragma once

#include "JavaScript/Utility/JSClassBinding.h"
#include "mivrel/String.h"

namespace JSObjDocument::edits {

// ----- Align, distribute, match, space and arrange.
bool Align(ScriptCall& call);
bool Distribute(ScriptCall& call);
bool Match(ScriptCall& call);
bool Space(ScriptCall& call);
bool GetAlignToDocument(ScriptCall& call);
bool SetAlignToDocument(ScriptCall& call);
bool Arrange(ScriptCall& call);

// ----- Curves, tracing, swapping and instance colour.
bool OptimizeCurves(ScriptCall& call);
bool TraceBitmap(ScriptCall& call);
bool SwapElement(ScriptCall& call);
bool SetInstanceAlpha(ScriptCall& call);
bool SetInstanceBrightness(ScriptCall& call);
bool SetInstanceTint(ScriptCall& call);

// traceBitmap's settings: the threshold kept to 0..500, the minimum area
// to 1..1000, the curve fit ("pixels" 0 .. "very smooth" 5, else 3) and
// the corner threshold ("many corners" 0, "normal" 1, "few corners" 2,
// else 1); names compared exactly.
struct TraceSettings {
    int threshold = 0;
    int minimumArea = 1;
    int curveFit = 3;
    int cornerThreshold = 1;
};
TraceSettings TraceSettingsOf(int threshold, int minPixels, const CString& smoothing, const CString& corners);
// An instance colour percentage: the value plus one half, truncated, kept
// to low..high (infinities too).
int InstancePercent(double value, int low, int high);

// ----- Text editing.
bool SetTextSelection(ScriptCall& call);
bool SetTextString(ScriptCall& call);
bool GetTextString(ScriptCall& call);
bool SetTextRectangle(ScriptCall& call);
bool GetElementTextAttr(ScriptCall& call);
bool SetElementTextAttr(ScriptCall& call);
bool ExitTextEditMode(ScriptCall& call);

// ----- Scenes.
bool AddNewScene(ScriptCall& call);
bool DeleteScene(ScriptCall& call);
bool DuplicateScene(ScriptCall& call);
bool EditScene(ScriptCall& call);
bool RenameScene(ScriptCall& call);
bool ReorderScene(ScriptCall& call);

// ----- Filters and blend modes.
bool EnableAllFilters(ScriptCall& call);
bool EnableFilter(ScriptCall& call);
bool DisableAllFilters(ScriptCall& call);
bool DisableFilter(ScriptCall& call);
bool DisableOtherFilters(ScriptCall& call);
bool AddFilter(ScriptCall& call);
bool RemoveAllFilters(ScriptCall& call);
bool RemoveFilter(ScriptCall& call);
bool ChangeFilterOrder(ScriptCall& call);
bool SetBlendMode(ScriptCall& call);
bool SetFilterProperty(ScriptCall& call);
bool ResetColorMatrix(ScriptCall& call);
bool GetBlendMode(ScriptCall& call);
bool GetFilters(ScriptCall& call);
bool SetFilters(ScriptCall& call);
bool CopyFilter(ScriptCall& call);
bool CopyAllFilters(ScriptCall& call);
bool PasteFilters(ScriptCall& call);

}  // namespace JSObjDocument::edits
