// Selection queries and edits of the stage view.
#include <gtest/gtest.h>

#include "SketchViewFixture.h"
