// The stage settings of a drawing document: stage size and colour, frame
// rate, draw mode, display flags, the 3D view, grid, guides, snapping and
// rulers. CSketchDoc derives from CSketchDocStage; code that only reads or
// sets these values includes this header and reaches them through StageOf,
// without the whole document class. The changes that mark the document
// modified, tell its players or views or log (SetPaperBounds, SetDrawMode,
// the toggles, the guides of a page) are CSketchDoc's, reached here.
//
// Units: twips for lengths and positions; grid spacings and the frame rate
// are 16.16 fixed point; colours are SRGB words read as 0xAARRGGBB.
#pragma once

#include <cstdint>

#include "playerengine/Geometry.h"

class CDocumentPage;
class CSketchDoc;

class CSketchDocStage
{
public:
    void GetPaperBounds(SRECT* rect) const
    {
        if (rect)
            *rect = m_paperBounds;
    }
    const SRECT& PaperBounds() const { return m_paperBounds; }
    // A changed stage size keeps the focal length when asked to (the 3D
    // view angle follows the width), tells the stage players, marks the
    // document modified and redraws its views.
    virtual void SetPaperBounds(const SRECT& bounds) = 0;
    SPOINT GetVanishingPoint() const { return m_vanishingPoint; }
    double GetViewAngle3D() const { return m_viewAngle3D; }
    SRGB GetBackgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(SRGB colour)
    {
        if (colour.all != m_backgroundColor.all)
            m_backgroundColor = colour;
    }
    int32_t GetFrameRate() const { return m_frameRate; }
    // Broadcasts FramePerSecondChangedMessage with the old and new rate.
    void SetFrameRate(int32_t rate);
    // One frame in samples at 44100 Hz, a multiple of 8; 0x80000000 at rate 0.
    int32_t GetFrameDelay44() const;
    uint8_t GetDrawMode() const { return m_drawMode; }
    // A changed mode is kept, written to "Document" / "DrawMode" and logged.
    virtual void SetDrawMode(int mode) = 0;
    int32_t GetGridSpacingX() const { return m_gridSpacingX; }
    int32_t GetGridSpacingY() const { return m_gridSpacingY; }
    int32_t GetPaperType() const { return m_paperType; }
    int32_t SetPaperType(int32_t type)
    {
        const int32_t old = m_paperType;
        m_paperType = type;
        return old;
    }
    void ShowGrid(bool on) { m_paperType = on ? 3 : 0; }
    // The view commands' switches of the grid, the guides and their lock;
    // the views are redrawn.
    virtual void ToggleGrid() = 0;
    virtual void ToggleGuides() = 0;
    virtual void ToggleGuidesLock() = 0;
    // The guides of a page with a timeline: removed (views redrawn), or
    // whether it has any.
    virtual void ClearGuides(CDocumentPage* page) = 0;
    virtual bool HasGuides(CDocumentPage* page) const = 0;
    SRGB GetGridColor() const { return m_gridColor; }
    bool GetSnapToGrid() const { return m_snapToGrid; }
    bool GetGridOver() const { return m_gridOver; }
    int32_t GetGridSnapAccuracy() const { return m_gridSnapAccuracy; }
    SRGB GetGuidesColor() const { return m_guidesColor; }
    bool GetSnapToGuides() const { return m_snapToGuides; }
    int32_t GetGuidesSnapAccuracy() const { return m_guidesSnapAccuracy; }
    bool GetGuidesLocked() const { return m_guidesLocked; }
    bool GetGuidesVisible() const { return m_guidesVisible; }
    bool GetSnapToObjects() const { return m_snapToObjects; }
    int32_t GetSnapToPixels() const { return m_snapToPixels; }
    bool GetSnapAlign() const { return m_snapAlign; }
    // The snap-align settings: centre alignment in x (vertical centre) and
    // in y, and the spacings in whole pixels, 0 to kMaxSnapAlignSpacing as
    // the Snapping dialog allows (a stored value beyond is brought into that
    // range as it is set or read); in twips as the stage measures them.
    static constexpr int32_t kMaxSnapAlignSpacing = 1440;
    static constexpr int32_t kTwipsPerPixel = 20;
    static int32_t SnapAlignSpacingInRange(int64_t pixels)
    {
        return static_cast<int32_t>(pixels < 0 ? 0 : pixels > kMaxSnapAlignSpacing ? kMaxSnapAlignSpacing : pixels);
    }
    bool GetSnapAlignVCenter() const { return m_snapAlignVCenter; }
    bool GetSnapAlignHCenter() const { return m_snapAlignHCenter; }
    int32_t GetSnapAlignHSpacing() const { return m_snapAlignHSpacing; }
    int32_t GetSnapAlignVSpacing() const { return m_snapAlignVSpacing; }
    int32_t GetSnapAlignBorderSpacing() const { return m_snapAlignBorderSpacing; }
    int32_t GetSnapAlignHSpacingTwips() const { return SnapAlignSpacingInRange(m_snapAlignHSpacing) * kTwipsPerPixel; }
    int32_t GetSnapAlignVSpacingTwips() const { return SnapAlignSpacingInRange(m_snapAlignVSpacing) * kTwipsPerPixel; }
    int32_t GetSnapAlignBorderSpacingTwips() const
    {
        return SnapAlignSpacingInRange(m_snapAlignBorderSpacing) * kTwipsPerPixel;
    }
    void SetSnapAlignCenters(bool vertical, bool horizontal)
    {
        m_snapAlignVCenter = vertical;
        m_snapAlignHCenter = horizontal;
    }
    void SetSnapAlignSpacings(int64_t horizontal, int64_t vertical, int64_t border)
    {
        m_snapAlignHSpacing = SnapAlignSpacingInRange(horizontal);
        m_snapAlignVSpacing = SnapAlignSpacingInRange(vertical);
        m_snapAlignBorderSpacing = SnapAlignSpacingInRange(border);
    }
    int32_t GetRulerUnits() const { return m_rulerUnits; }
    void SetUnitType(int32_t units) { m_rulerUnits = units; }
    // Whether the document's stage tabs show their rulers (1 shows them):
    // read when a tab opens, written when its rulers are shown or hidden.
    int32_t GetRulerSetting() const { return m_rulerSetting; }
    void SetRulerSetting(int32_t setting) { m_rulerSetting = setting; }
    uint8_t GetDisplayFlags() const { return m_displayFlags; }
    void SetDisplayFlags(uint8_t flags) { m_displayFlags = flags; }
    // Moves a point to the nearest grid line of the shown grid directions.
    void SnapToGrid(SPOINT& point) const;
    // Bit 3 of the display flags: live previews of components.
    static constexpr uint8_t kLivePreviewFlag = 0x08;
    bool GetLivePreviewEnabled() const { return (m_displayFlags & kLivePreviewFlag) != 0; }
    // Grid, guides and draw mode as the settings dialogs and readers set them.
    void SetGridSpacing(int32_t x, int32_t y)
    {
        m_gridSpacingX = x;
        m_gridSpacingY = y;
    }
    void SetGridOver(bool over) { m_gridOver = over; }
    // The grid-over and snap-to-objects switches of the view commands and
    // dialogs, kept in the preferences too.
    void SetShowGridOver(bool on);
    void SnapToObjects(bool on);
    // Grid, guide and snapping switches of the view commands and dialogs.
    void SetGridColor(SRGB colour) { m_gridColor = colour; }
    void SnapToGrid(bool on) { m_snapToGrid = on; }
    void SetGuidesColor(SRGB colour) { m_guidesColor = colour; }
    void ShowGuides(bool on) { m_guidesVisible = on; }
    void LockGuides(bool on) { m_guidesLocked = on; }
    void SnapToGuides(bool on) { m_snapToGuides = on; }
    void SetSnapToPixels(int32_t on) { m_snapToPixels = on; }
    void SetSnapAlign(bool on) { m_snapAlign = on; }
    void SetGridSnapAccuracy(int32_t accuracy) { m_gridSnapAccuracy = accuracy; }
    void SetGuidesSnapAccuracy(int32_t accuracy) { m_guidesSnapAccuracy = accuracy; }
    // The 3D view: perspective angle, vanishing point and whether the focal
    // length is kept when the stage size changes.
    void SetViewAngle3D(double angle) { m_viewAngle3D = angle; }
    void SetVanishingPoint(SPOINT point) { m_vanishingPoint = point; }
    bool GetKeepFocalLength() const { return m_keepFocalLength != 0; }
    void SetKeepFocalLength(bool keep) { m_keepFocalLength = keep ? 1 : 0; }

protected:
    CSketchDocStage() = default;
    ~CSketchDocStage() = default;
    CSketchDocStage(const CSketchDocStage&) = default;
    CSketchDocStage& operator=(const CSketchDocStage&) = default;

    int32_t m_gridSpacingX = 200 << 16;
    int32_t m_gridSpacingY = 200 << 16;
    int32_t m_paperType = 0;
    SRECT m_paperBounds{0, 11000, 0, 8000};
    int32_t m_rulerUnits = 5;
    int32_t m_rulerSetting = 1;
    double m_viewAngle3D = 55.0;
    SPOINT m_vanishingPoint{5500, 4000};
    int32_t m_keepFocalLength = 1;
    SRGB m_backgroundColor{};
    SRGB m_gridColor{};
    bool m_snapToGrid = false;
    bool m_gridOver = false;
    int32_t m_gridSnapAccuracy = 1;
    bool m_snapAlign = true;
    bool m_snapAlignVCenter = false;
    bool m_snapAlignHCenter = false;
    bool m_snapAlignBorder = false;
    int32_t m_snapAlignHSpacing = 0;
    int32_t m_snapAlignVSpacing = 0;
    int32_t m_snapAlignBorderSpacing = 0;
    SRGB m_guidesColor{};
    bool m_snapToGuides = true;
    int32_t m_guidesSnapAccuracy = 1;
    bool m_guidesLocked = false;
    bool m_guidesVisible = true;
    bool m_snapToObjects = true;
    int32_t m_frameRate = 0x180000;
    uint8_t m_drawMode = 3;
    uint8_t m_displayFlags = 0x8D;
    int32_t m_snapToPixels = 0;
};

// The stage settings of a document (its CSketchDocStage base), for code that
// holds the document only as a forward-declared pointer.
CSketchDocStage& StageOf(CSketchDoc& doc);
const CSketchDocStage& StageOf(const CSketchDoc& doc);
