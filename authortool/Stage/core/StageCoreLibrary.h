// The stage core: a player library of our own whose stage movie is native
// code. The player manager knows it as the built-in library "StageCore";
// a host reaches it only through the player library boundary (QXAbi.h,
// QXScripting.h): the entry point below fills a player function table, and
// the scripting table comes from its QXP_GetScriptingFuncs slot.
//
// The one movie it plays is the marker movie "StagePlayer.swf" (a one-frame
// file in the configuration folder, see WriteStageMovieMarker); loading any
// other movie by its path makes the player abort (QXA_PlayerIsAborting).
// A "file://" address of no absolute path names a movie whose bytes the
// host pushes (QXP_PushDataBuf): a preview the player plays, painting its
// frames over its bitmap at each play step.
#pragma once

#include <cstdint>
#include <string>

#include "playerengine/QXAbi.h"

// The library's id in the player manager.
extern const char16_t kStageCoreLibraryID[];
// The stage movie's file name.
extern const char kStageMovieFileName[];

// The entry point: keeps the host table, fills the player table; 0.
std::int32_t StageCore_Initialize(const QXAFunctionTable* host, QXPFunctionTable* player);

// The bytes of the marker movie: an uncompressed one-frame movie of
// 550 × 400 pixels that holds only a frame label naming the stage core.
std::string StageMovieMarkerBytes();
// Writes the marker movie into `folder` (ending with a separator) unless a
// file of that name is already there; false when it cannot be written.
bool WriteStageMovieMarker(const std::string& folder);
