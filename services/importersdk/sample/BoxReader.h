// The ".kbx" reader of the sample importer plug-in: text lines that build
// content through the importer modules only. Coordinates are pixels.
//
//   layer NAME             a new top layer of the target page; later lines go to its first keyframe
//   rect X Y W H #RRGGBB   a filled rectangle on the current keyframe
//   symbol FOLDER/NAME     a movie clip NAME in the library folder FOLDER (made when missing)
//   label TEXT             the current keyframe's label (made unique on its layer)
//   script TEXT            the current keyframe's script
//
// Blank lines and lines starting with "#" are skipped; any other line is an
// error that stops the reading.
#pragma once

#include "ZNXFrameModule.h"
#include "ZNXLayerModule.h"
#include "ZNXLibraryModule.h"
#include "ZNXMovieModule.h"
#include "ZNXShapeModule.h"

struct BoxModules {
    ZNXShapeModule* shape = nullptr;
    ZNXLibraryModule* library = nullptr;
    ZNXMovieModule* movie = nullptr;
    ZNXLayerModule* layer = nullptr;
    ZNXFrameModule* frame = nullptr;
};

// False when a module is missing.
bool AcquireBoxModules(ZNXMAC* access, BoxModules& modules);

// Reads `length` bytes of text into the import's target: 0 when every line
// was read, otherwise the 1-based number of the line that failed.
int ImportBoxText(const BoxModules& modules, const char* text, unsigned long length);
