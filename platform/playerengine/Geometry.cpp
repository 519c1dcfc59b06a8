#include "playerengine/Geometry.h"
