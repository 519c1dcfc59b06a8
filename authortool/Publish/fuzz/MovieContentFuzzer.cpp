// A movie from untrusted bytes: the text, links and frame labels a page
// shows of it.
#include "Publish/MovieContent.h"
#include "testing/FuzzScratch.h"
#include "testing/FuzzTarget.h"

#if !defined(KESTO_FUZZ_REPLAY)
// A text in a named font reads the installed fonts' configuration, and the
// font configuration library keeps some of what it parses to the end of the
// process: not a leak of an input.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif

KESTO_FUZZ_TARGET(kesto_Publish_movie_content_fuzzer)(const uint8_t* data, size_t size)
{
    kesto::fuzz::ScratchFolder("movie-content");
    moviecontent::Movie movie;
    if (!movie.Load(data, size))
        return 0;
    moviecontent::ExtractText(movie);
    moviecontent::ExtractURLs(movie);
    moviecontent::ExtractBookmarks(movie);
    return 0;
}
