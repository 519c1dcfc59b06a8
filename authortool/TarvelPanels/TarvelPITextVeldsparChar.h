// The character sections of rich text: the character section (font, size,
// leading, tracking, decorations, kerning, colours, rotation and
// anti-aliasing, with the embed button and the warning that an
// anti-aliasing choice needs embedded fonts) and the advanced character
// section (link, case, digits, baselines, ligatures, breaks, baseline shift
// and language).
#pragma once

#include <functional>

#include "TarvelPanels/TarvelPITextVeldspar.h"

class CSketchDoc;
class CSketchView;

namespace tarvel {

class PIVeldsparCharacterController : public PIVeldsparSectionController {
public:
    static constexpr unsigned kControllerNumber = 1483;

    PIVeldsparCharacterController(PISection* section, const nubraui::ui::UI_ControlIdMap& controls)
        : PIVeldsparSectionController(section, kControllerNumber, controls)
    {
    }
    void ConnectControls() override;
    // Applies the change; an anti-aliasing choice that needs embedded fonts
    // while the selection has them off then warns, and the warning's first
    // button opens the embedding dialog.
    void SetPropertyValueFromUI(const std::string& name, const std::string& value, int commit) override;
    void OnEmbedButton();

    // The font the embedding dialog starts with for a property map: empty
    // unless family, weight and style are all definite.
    static CString EmbeddingFontName(const PropertyMap& map, CSketchDoc* document);

    // The warning answers 1 for its first button ("Embed..."), 2 for the
    // second; the dialog takes the view and the font name. Replaced in
    // tests; none given puts back the real ones.
    using EmbedWarning = std::function<int()>;
    using EmbedDialog = std::function<void(CSketchView* view, const CString& fontName)>;
    static void SetEmbeddingHooks(EmbedWarning warning, EmbedDialog dialog);
};

class PIVeldsparCharacterSection : public PIVeldsparSection {
public:
    static constexpr int kSectionType = 5;
    explicit PIVeldsparCharacterSection(const char16_t* layoutName = u"piVeldsparCharacter")
        : PIVeldsparSection(layoutName, true)
    {
    }
    void CreateController() override;
    PISectionP NewSection() override { return Make<PIVeldsparCharacterSection>(GetLayoutName()); }
    int GetSectionType() override { return kSectionType; }
};

class PIVeldsparAdvCharacterController : public PIVeldsparSectionController {
public:
    PIVeldsparAdvCharacterController(PISection* section, const nubraui::ui::UI_ControlIdMap& controls)
        : PIVeldsparSectionController(section, 0, controls)
    {
    }
    void ConnectControls() override;
};

class PIVeldsparAdvCharacterSection : public PIVeldsparSection {
public:
    static constexpr int kSectionType = 6;
    explicit PIVeldsparAdvCharacterSection(const char16_t* layoutName = u"piVeldsparAdvCharacter")
        : PIVeldsparSection(layoutName, false)
    {
    }
    void CreateController() override;
    bool GetDefaultIsOpen() override { return false; }
    PISectionP NewSection() override { return Make<PIVeldsparAdvCharacterSection>(GetLayoutName()); }
    int GetSectionType() override { return kSectionType; }
};

} // namespace tarvel
