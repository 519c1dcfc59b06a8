// The component file cache part of a drawing document lives with the object tree
// (ObjectStore/SwcCache.h); code above the tree may keep including this name.
#pragma once

#include "ObjectStore/SwcCache.h"
