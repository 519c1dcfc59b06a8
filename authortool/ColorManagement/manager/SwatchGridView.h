// A grid of swatches: square cells numbered from 1, each holding a colour
// definition of a colour list (borrowed). The colour swatch popup of the
// controls shows one (the colour manager's grid of the document's swatches,
// KestoColorSwatchPopupGrid) and asks it only what is declared here.
#pragma once

#include "nubraui/controls/GridControl.h"

class CColorList;

namespace tarvel {

class SwatchGridView : public nubraui::controls::UI_GridControl {
public:
    using UI_GridControl::UI_GridControl;

    // Adds one cell for each of the list's own entries, then one for each
    // entry of each of its colour sets; every cell goes first with
    // `clearFirst`.
    virtual void PopulateSwatches(CColorList* list, bool clearFirst) = 0;
    // Makes cell `index` the active swatch (0 changes nothing and answers
    // false); with `setColor` the application takes the cell's colour.
    virtual bool SetActiveSwatch(int index, bool setColor) = 0;
    // The active swatch's cell; below 1 for none.
    virtual int GetActiveSwatch() const = 0;
};

}  // namespace tarvel
