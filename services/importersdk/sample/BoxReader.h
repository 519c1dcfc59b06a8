// The ".kbx" reader of the sample importer plug-in: text lines that build
// content through the importer modules only. Coordinates are pixels.
//
//   layer NAME             a new top layer of the target page; later lines go to its first keyframe
//   rect X Y W H #RRGGBB   a filled rectangle on the current keyframe
//   symbol FOLDER/NAME     a movie clip NAME in the library folder FOLDER (made when missing)
//   label TEXT             the current keyframe's label (made unique on its layer)
//   script TEXT            the current keyframe's script
//   text X Y STRING        a static text field of STRING (UTF-8) with its corner at X, Y
//   bitmap FILE            the PNG, JPEG or GIF image FILE (a name in the folder of the
//                          ".kbx" file) on the current keyframe
//   instance SYMBOL X Y NAME
//                          an instance of the library symbol SYMBOL (FOLDER/NAME or NAME)
//                          at X, Y named NAME, repaired (and the repair traced) when scripts
//                          could not use it
//   filter NAME PROP VALUE a filter NAME ("dropShadowFilter", ...) added to the last text or
//                          instance, and its property PROP set to VALUE (a number, "#RRGGBB"
//                          or a word); PROP "-" sets none
//   blend MODE             the blend mode ("multiply", ...) of the last instance
//   progress N             a progress dialog of N steps, one step for each later line; the
//                          reader leaves it open for the import to close
//
// Blank lines and lines starting with "#" are skipped; any other line is an
// error that stops the reading.
#pragma once

#include "ZNXBitmapModule.h"
#include "ZNXDialogModule.h"
#include "ZNXFrameModule.h"
#include "ZNXGraphicsModule.h"
#include "ZNXItemInstanceModule.h"
#include "ZNXLayerModule.h"
#include "ZNXLibraryModule.h"
#include "ZNXMovieModule.h"
#include "ZNXShapeModule.h"
#include "ZNXTextModule.h"
#include "ZNXUtilsModule.h"

struct BoxModules {
    ZNXShapeModule* shape = nullptr;
    ZNXLibraryModule* library = nullptr;
    ZNXMovieModule* movie = nullptr;
    ZNXLayerModule* layer = nullptr;
    ZNXFrameModule* frame = nullptr;
    ZNXTextModule* text = nullptr;
    ZNXBitmapModule* bitmap = nullptr;
    ZNXItemInstanceModule* instance = nullptr;
    ZNXGraphicsModule* graphics = nullptr;
    ZNXDialogModule* dialog = nullptr;
    ZNXUtilsModule* utils = nullptr;
};

// False when a module is missing.
bool AcquireBoxModules(ZNXMAC* access, BoxModules& modules);

// Reads `length` bytes of text into the import's target: 0 when every line
// was read, otherwise the 1-based number of the line that failed. Image
// files are looked for in `folder` (a path ending in "/"; null: none).
int ImportBoxText(const BoxModules& modules, const char* text, unsigned long length, const char* folder = nullptr);
