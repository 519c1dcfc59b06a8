// The sound-file library, loaded at run time: the application does not link
// it. Initialize loads the copy in the application's own folder, else the
// system's; while neither loads (or a loaded copy lacks one of the functions
// used), sound files other than MP3 are not importable and nothing else is
// affected. Only those two places are ever loaded from, never a path that a
// document or a user names. Everything runs on the main thread.
#pragma once

#include <string>
#include <vector>

#include <sndfile.h>

namespace tuvo::lsf {

// Loads the library when none is loaded and looks up its functions; true
// when every function was found and the library answers its version. A
// later call tries again while it is unavailable.
bool Initialize();
// Unloads the library; it is unavailable until the next Initialize.
void Terminate();
bool IsAvailable();

// The library files Initialize tries, in order: the copy beside the
// application (its folder's ../libsndfile/libsndfile.so.1), then the
// system's soname.
std::vector<std::string> DefaultLibraryCandidates();
// For tests: the files Initialize tries instead of the default ones (an
// empty list restores them). Takes effect at the next load.
void SetLibraryCandidatesForTesting(std::vector<std::string> candidates);

// The loaded functions; each is null while the library is not available.
struct Functions {
    int (*command)(SNDFILE*, int, void*, int) = nullptr;
    SNDFILE* (*open)(const char*, int, SF_INFO*) = nullptr;
    SNDFILE* (*openVirtual)(SF_VIRTUAL_IO*, int, SF_INFO*, void*) = nullptr;
    int (*formatCheck)(const SF_INFO*) = nullptr;
    int (*close)(SNDFILE*) = nullptr;
    int (*error)(SNDFILE*) = nullptr;
    const char* (*strError)(SNDFILE*) = nullptr;
    sf_count_t (*seek)(SNDFILE*, sf_count_t, int) = nullptr;
    sf_count_t (*readfShort)(SNDFILE*, short*, sf_count_t) = nullptr;
    sf_count_t (*readfFloat)(SNDFILE*, float*, sf_count_t) = nullptr;
    sf_count_t (*writeFloat)(SNDFILE*, const float*, sf_count_t) = nullptr;
    const char* (*getString)(SNDFILE*, int) = nullptr;
    int (*setString)(SNDFILE*, int, const char*) = nullptr;
};
// The function table, valid while IsAvailable().
const Functions& Library();

} // namespace tuvo::lsf
