// The drawing assistant's record lives with the shape geometry, which tests
// clicks with its tolerances; this file defines its preference and document
// parts.
#pragma once

#include "Geometry/DrawingAssistant.h"
