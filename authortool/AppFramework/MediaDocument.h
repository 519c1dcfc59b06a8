// The media part of a drawing document lives with the object tree
// (ObjectStore/MediaDocument.h); code above the tree may keep including this name.
#pragma once

#include "ObjectStore/MediaDocument.h"

// Installs the folder-format half of the media part (MediaDocument::
// SetXKSMediaHooks); the drawing document does it when it is first made.
void InstallXKSMediaHooks();
