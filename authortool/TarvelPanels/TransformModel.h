// The model behind the Transform panel: absolute panel values (width and
// height in percent, a rotation or a pair of skews in degrees, a 3D
// transformation point in pixels) become edits of the selection on the
// active stage view, and the selection's values are read back for display.
// While a field is dragged the model keeps the selection's starting state
// and builds every preview from it, so previews never add up; the final
// value is applied once more as one undoable step.
#pragma once

#include <vector>

#include "playerengine/Geometry.h"

class CPicFrame;
class CPicObj;
class CSketchView;
class ThreeDInstance;

namespace kestoauth {

class TransformModel {
public:
    static constexpr int kEditTransform = 189;
    static constexpr int kEditPreview = 275;
    static constexpr int kEditDuplicate = 29;
    static constexpr int kEdit3DCenter = 359;
    static constexpr int kEdit3DRotation = 361;

    TransformModel();
    ~TransformModel();
    TransformModel(const TransformModel&) = delete;
    TransformModel& operator=(const TransformModel&) = delete;

    void ApplyTransform(bool scale, double widthPercent, double heightPercent, bool rotate, double rotation,
                        bool skew, double skewH, double skewV, bool commit);
    // The single selected object (null for none or several) and the bounds.
    CPicObj* GetXformObj(SRECT* bounds);
    void CleanupSavedData();
    void DuplicateSelection();
    // The 2D read-back: true when the display must change.
    bool ModelUpdated(SPOINT& scale, SPOINT& rotation, bool& noObject);
    // The three rotation angles (degrees, absolute) of the selected 3D
    // objects, about the X, Y and Z axes, in the parent's space when
    // `global`, else in the object's own.
    void Apply3DTransform(double x, double y, double z, bool commit, bool global);
    bool ModelUpdated3D(double& x, double& y, double& z, bool& force);
    void Apply3DCenter(double x, double y, double z, bool commit);
    bool ModelUpdated3DCenter(double& x, double& y, double& z, bool& force);
    bool HasSelection() const { return m_hasSelection; }
    bool Has3DObject() const { return m_has3DObject; }
    bool RotateAllowed() const { return m_rotateAllowed; }
    bool SkewAllowed() const { return m_skewAllowed; }
    bool IsMotionObject() const { return m_isMotionObject; }
    const MATRIX& GetPanelMatrix() const { return m_panelMatrix; }

    // The panel matrix of scales (16.16) and axis angles (16.16 degrees):
    // a = sx cos θx, b = sx sin θx, c = −sy sin θy, d = sy cos θy; a and d
    // of 0 are stored as 6.
    static MATRIX PanelMatrix(SFIXED sx, SFIXED sy, SFIXED angleX, SFIXED angleY);
    // The 16.16 scale of a percent for a side of `extent` twips: a side of
    // 1 twip or less keeps 100 %, a new side under 10 twips becomes 10.
    static SFIXED ScaleFor(double percent, int32_t extent);

    int m_changeCount = 0;
    bool m_committing = false;

private:
    void ApplyTransformChange(CSketchView* view, CPicObj* object, CPicObj* keyObject, CPicFrame* frame,
                              MATRIX* panelMatrix, MATRIX* currentMatrix, SPOINT* centre, bool isMotionPath,
                              bool isMotionKey);
    void ApplyTransformToMotionObject(CPicObj* object, bool scale, double widthPercent, double heightPercent,
                                      bool rotate, double rotation, bool skew, double skewH, double skewV,
                                      bool saveUndo);
    void TakeSnapshot(CSketchView* view);
    void RestoreSnapshot();

    CPicObj* m_lastObject = nullptr;
    MATRIX m_lastMatrix;
    bool m_hasSelection = false;
    bool m_haveSnapshot = false;
    std::vector<CPicObj*> m_savedObjects;
    std::vector<MATRIX> m_savedMatrices;
    std::vector<SPOINT> m_savedCentres;
    std::vector<SPOINT3D> m_savedSymbol3DCentres;
    MATRIX m_panelMatrix;
    bool m_haveSelectionCentre = false;
    SPOINT m_selectionCentre{0, 0};
    bool m_suppressNextUpdate = false;
    CPicObj* m_last3DObject = nullptr;
    bool m_has3DObject = false;
    void Drop3DSnapshot();
    // The selected 3D object and its instance; false (with the read-back's
    // answer in `result`) when there is nothing to read.
    bool Selected3D(CPicObj*& object, ThreeDInstance*& threeD, bool& force, bool& result);
    std::vector<CPicObj*> m_clips;
    std::vector<Matrix3D> m_savedClipMatrices;
    std::vector<SPOINT3D> m_savedClipCentres;
    double m_savedAngles[3] = {0, 0, 0};
    SPOINT3D m_rotationCentre{0, 0, 0};
    bool m_haveClipSnapshot = false;
    bool m_haveSaved3DCentre = false;
    SPOINT3D m_saved3DCentre{0, 0, 0};
    bool m_rotateAllowed = true;
    bool m_skewAllowed = true;
    bool m_isMotionObject = false;
};

}  // namespace kestoauth
