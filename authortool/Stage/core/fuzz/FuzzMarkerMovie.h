// The stage core loads a movie only from a folder holding its marker file;
// the fuzz targets write one, once per run, into a fresh folder under /tmp.
#pragma once

#include <string>

#include <stdlib.h>

#include "Stage/core/StageCoreLibrary.h"

// The marker movie's URL in a folder named after `prefix` (falls back to /tmp).
inline std::string WriteFuzzMarkerMovie(const std::string& prefix)
{
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    const char* folder = ::mkdtemp(pattern.data());
    std::string path = folder ? std::string(folder) + "/" : std::string("/tmp/");
    WriteStageMovieMarker(path);
    return "file://" + path + kStageMovieFileName;
}
