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
