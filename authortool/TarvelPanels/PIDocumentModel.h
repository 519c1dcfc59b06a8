// The document's inspector model, shared by the sections the Properties
// panel shows while nothing is selected on the stage: it reads the title
// and frame rate, applies stage size, background colour and frame rate as
// undoable edits of the document, and checks a document class name against
// the script compiler's class path. Also the empty model of slot 0.
#pragma once

#include <functional>
#include <string>

#include "TarvelPanels/TarvelPI.h"
#include "mivrel/String.h"
#include "playerengine/Geometry.h"

class CSketchDoc;
class CSketchView;

namespace tarvel {

class PIDocumentModel : public PIModel {
public:
    static constexpr int kModelID = 3;
    static constexpr int kEditUndefined = 1;
    static constexpr int kEditPreviewColor = 169;
    static constexpr int kEditModifyDocument = 274;
    // The frame rates the document takes (the rate field's range).
    static constexpr double kMinFrameRate = 0.01;
    static constexpr double kMaxFrameRate = 120;
    // The largest stage side, 8192 pixels, in twips; the smallest the stage
    // keeps, one pixel.
    static constexpr int kMaxStageTwips = 8192 * 20;
    static constexpr int kMinStageTwips = 20;

    int GetModelID() override { return kModelID; }
    int GetHelpID() override { return 0; }
    std::u16string GetHelpName() const { return u"HELPID_PI_DOCUMENT"; }
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PIDocumentModel>(); }
    void UpdateModel() override;

    void OnBackgroundColorChange(SRGB color, bool isLive);
    // In the document's ruler unit; false when refused (nothing changed).
    bool OnStageSizeChanged(double width, double height);
    // False when refused: not finite or outside 0.01 to 120.
    bool OnFrameRateChanged(double framesPerSecond);
    static CString GetDocClassString(CSketchDoc* doc);
    bool FindClassDefinition(CString& className, CString& location, bool& inCompiledLibrary);

    // A side in a ruler unit as twips: points and pixels above 1 rounded
    // up, at most 1 rounded down, then times the unit's twips, truncated.
    // False for a value that is not finite, negative or past 8192 pixels.
    static bool StageSideTwips(double value, int unit, int32_t& twips);
    // The 16.16 rate read back rounded half up to two decimals.
    static double FrameRateFromFixed(int32_t fixed);
    static int32_t FrameRateToFixed(double framesPerSecond);

    double frameRate = 12;
    CString documentTitle;
    CString lastWarnedClassName;
};

// The empty model: slot 0, holds nothing.
class PINoneModel : public PIModel {
public:
    static constexpr int kModelID = 0;
    int GetModelID() override { return kModelID; }
    int GetHelpID() override { return 0; }
    std::u16string GetHelpName() const { return u"HELPID_PI"; }
    std::unique_ptr<PIModel> NewModel() override { return std::make_unique<PINoneModel>(); }
    void UpdateModel() override {}
};

// Before the script version falls below 3: asks before 3D tweens or new
// font symbols are removed; false when the user cancels.
bool CheckChangeASVersion(CSketchView* view, int newVersion);

} // namespace tarvel
