// The swatch commands for the document of a stage view: adding, replacing,
// loading the default, clearing and the Web 216 colours (UpdateColorSwatch),
// and saving the swatches to a file or as the default for new documents
// (SaveColorSwatch). Preferences "Import": "Color Set Format" (the dialogs'
// first filter) and "Color Set Dir" (their first folder, the chosen file's).
#pragma once

class CSketchView;

enum ColorSwatchMode : int {
    kSwatchAddColors = 0,
    kSwatchReplaceColors = 1,
    kSwatchLoadDefault = 2,
    kSwatchClearColors = 3,
    kSwatchWeb216 = 4,
};

void UpdateColorSwatch(CSketchView* view, int mode);
void SaveColorSwatch(CSketchView* view, bool asDefault);
