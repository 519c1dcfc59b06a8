// The active document's swatches for the colour picker controls: every
// colour picker swatch view asks the provider for the document's solid
// colours and has it draw the document's gradients.
#pragma once

#include <vector>

#include "nubraui/drawbot/Drawbot.h"

class KestoColorSwatchProvider {
public:
    // Made on first use; its callbacks stay installed for the process.
    static KestoColorSwatchProvider& Instance();

    // Appends the solid entries of the active document's colour list (its
    // own entries, not its colour sets) as floating colours.
    void GetCurrentDocSwatchList(std::vector<nubraui::drawbot::ColorRGBA>& swatches);
    int GetGradientCount();
    // Paints the gradient at the 0-based index into the rectangle; nothing
    // past the last one.
    void DrawGradientList(nubraui::drawbot::Drawbot* drawbot, int index, const nubraui::drawbot::RectT<float>& rect);

private:
    KestoColorSwatchProvider();
};
