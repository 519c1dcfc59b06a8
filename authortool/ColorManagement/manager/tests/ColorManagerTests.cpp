#include <gtest/gtest.h>

#include "ColorManagement/manager/ColorManager.h"

TEST(ColorManagerPlaceholder, Builds) { SUCCEED(); }
