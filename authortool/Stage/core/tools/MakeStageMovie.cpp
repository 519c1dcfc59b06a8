// Writes the stage movie ("StagePlayer.swf", the stage core's marker) into
// the configuration folder given; 0 when it is there.
#include <cstdio>
#include <string>

#include "Stage/core/StageCoreLibrary.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_stage_movie FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    if (!WriteStageMovieMarker(folder)) {
        std::fprintf(stderr, "make_stage_movie: cannot write %s%s\n", folder.c_str(), kStageMovieFileName);
        return 1;
    }
    return 0;
}
