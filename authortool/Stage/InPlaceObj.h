// One level of in-place editing: a symbol instance opened where it stands,
// on the page around it. The view keeps the levels innermost first; drawing
// and mapping read the instance, the page it lies on, that page's frame and
// the instance's matrix.
#pragma once

#include "playerengine/Geometry.h"

class CPicObj;
class CPicPage;

class CInPlaceObj
{
public:
    CPicObj* object = nullptr;   // the symbol instance being edited
    CPicPage* parent = nullptr;  // the page the instance lies on
    int frame = 0;               // the frame of that page
    MATRIX matrix{fixed1, 0, 0, fixed1, 0, 0};   // the instance in its page
};
