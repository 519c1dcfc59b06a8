// The skin chooser's model: a working copy of a caller's skin choice,
// read at start and written back on OK with the remembered preferences;
// the wizard's skin page keeps its choice in one without a caller's record.
#pragma once

#include <cstdint>

#include "Dialogs/DialogModel.h"
#include "Dialogs/SelectSkin.h"

namespace tarvel::model {

class SelectSkinIlskDialogModel : public DialogModel, public SelectSkin {
public:
    // `target` may be null; it is not owned.
    explicit SelectSkinIlskDialogModel(SelectSkin* target);
    // Copies the caller's choice (its current skin also offered as the
    // custom URL) and resets the polling state.
    void Initialize() override;
    // Takes the chosen skin, remembers it (and, for a colourable skin of
    // script 3, its colour and alpha) and gives the whole choice back to
    // the caller. Always accepts.
    bool ValidateAndApply() override;

    // The swatch's colour (alpha in the top byte, then red, green, blue)
    // as the colour and alpha texts.
    void SetColorFromSwatch(uint32_t argb);

    bool m_customUrlEdited = false;
    int m_timerId = 0;
    int m_dimensionTries = 0;
    SelectSkin* m_target = nullptr;
};

// The text under the preview for a skin's minimum size (0: none).
CString SkinSizeText(int width, int height);

} // namespace tarvel::model
