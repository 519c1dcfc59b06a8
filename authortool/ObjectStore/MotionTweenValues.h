// The transform values of a motion at a time and their matrix: position in
// pixels, scale in percent, skew and rotation in degrees.
#pragma once

#include "AnimationCore/src/utilities/RationalTime.h"
#include "playerengine/Geometry.h"

class CPicObj;
namespace KestoMotion {
class CKestoAnimationCore;
}

// Fills the values at `time`: a 3D motion gives its position and three
// rotations, a 2D motion x and y, its rotation as z and zeros for the rest;
// then skews and scales. Nothing without a motion.
void GetMotionTweenTransformValues(const KestoMotion::CKestoAnimationCore* motion,
    const AnimationCore::Utilities::CRationalTime& time, double& x, double& y, double& z, double& scaleX,
    double& scaleY, double& skewX, double& skewY, double& rotationX, double& rotationY, double& rotationZ);

// Appends to `matrix`, in order: the scale (when not 100 percent; a scale of
// 0 becomes 655 in 16.16), the skews, the rotation (hundredths of a degree,
// within one turn) and the translation (pixels to twips, truncated).
// Nothing without a matrix or an object.
void ApplyMotionTweenTransformValuesToMatrix(CPicObj* object, MATRIX* matrix, double x, double y, double scaleX,
    double scaleY, double skewX, double skewY, double rotationZ);

// Appends a skew: the x axis turned by `skewY`, the y axis by `skewX`
// (degrees). Nothing for a null matrix or two zero angles.
void ApplySkewsToMatrix(MATRIX* matrix, double skewX, double skewY);

// Motion tween transforms and 3D.
// The Euler angles of a 3D matrix in degrees (x, y, z; null: not wanted).
// All three wanted, (+-180, y, +-180) with y not 0 is given as (0, +-180 - y,
// 0). The six other outputs are never written.
void DecomposeMatrixToTRS(const Matrix3D& matrix, double* rotationX, double* rotationY, double* rotationZ,
    double* unused1, double* unused2, double* unused3, double* unused4, double* unused5, double* unused6);
// The perspective bounds of `object` at a frame of its span (the two flags
// go into the bounds request); nothing for a null object.
void GetBetweenFrameBoundsFor3DMotion(CPicObj* object, int frameIndex, bool includeCenters, bool exact, SRECT& out);
// Follows `matrix3D` by the rotations (degrees) about the target's 3D
// transformation point; nothing when all three are zero.
void ApplyExtraMotionRotation3D(CPicObj* target, Matrix3D* matrix3D, double rotationX, double rotationY,
    double rotationZ);
