/*
 * Finds libsndfile with dlopen, copies its entry points into one shared table and records whether
 * the whole set is usable. The module handle, the table and the availability flag are globals
 * without a lock, so the calls belong on one thread. Initialize has to succeed before the table is
 * relied on, and Terminate empties it again, so a pointer copied out of it must not be kept across
 * that call.
 */
#include "kestoproimport/src/SndFileLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <utility>

namespace tuvo::lsf {

namespace {

void* gLibsndfileModule = nullptr;
bool gIsAvailable = false;
Functions gFunctions;
std::vector<std::string> gTestCandidates;

template <class F>
bool Find(F& slot, const char* name)
{
    // dlsym answers a data pointer; a function pointer of the same width
    // takes its bits.
    void* symbol = dlsym(gLibsndfileModule, name);
    static_assert(sizeof(symbol) == sizeof(slot));
    std::memcpy(&slot, &symbol, sizeof(slot));
    return symbol != nullptr;
}

bool FindAll()
{
    // &= does not short-circuit, so each name is looked up even after a miss, and a missing one
    // leaves null in its slot.
    bool all = true;
    all &= Find(gFunctions.command, "sf_command");
    all &= Find(gFunctions.open, "sf_open");
    all &= Find(gFunctions.openVirtual, "sf_open_virtual");
    all &= Find(gFunctions.formatCheck, "sf_format_check");
    all &= Find(gFunctions.close, "sf_close");
    all &= Find(gFunctions.error, "sf_error");
    all &= Find(gFunctions.strError, "sf_strerror");
    all &= Find(gFunctions.seek, "sf_seek");
    all &= Find(gFunctions.readfShort, "sf_readf_short");
    all &= Find(gFunctions.readfFloat, "sf_readf_float");
    all &= Find(gFunctions.writeFloat, "sf_write_float");
    all &= Find(gFunctions.getString, "sf_get_string");
    all &= Find(gFunctions.setString, "sf_set_string");
    return all;
}

} // namespace

std::vector<std::string> DefaultLibraryCandidates()
{
    std::vector<std::string> candidates;
    char exe[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n > 0) {
        const std::filesystem::path folder = std::filesystem::path(std::string(exe, static_cast<size_t>(n))).parent_path();
        // For /opt/app/bin/tool this gives /opt/app/libsndfile/libsndfile.so.1; the .. is resolved
        // as text, without asking the disk.
        candidates.push_back((folder / ".." / "libsndfile" / "libsndfile.so.1").lexically_normal().string());
    }
    candidates.emplace_back("libsndfile.so.1");
    return candidates;
}

void SetLibraryCandidatesForTesting(std::vector<std::string> candidates)
{
    gTestCandidates = std::move(candidates);
}

bool Initialize()
{
    // A module that is already loaded is kept and only its functions are looked up again; the
    // candidates are walked anew only after Terminate.
    if (!gLibsndfileModule) {
        const std::vector<std::string> candidates =
            gTestCandidates.empty() ? DefaultLibraryCandidates() : gTestCandidates;
        for (const std::string& file : candidates) {
            gLibsndfileModule = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
            if (gLibsndfileModule)
                break;
        }
        if (!gLibsndfileModule) {
            gIsAvailable = false;
            return false;
        }
    }
    const bool all = FindAll();
    if (!gFunctions.command)
        return gIsAvailable;
    char version[256] = {};
    gFunctions.command(nullptr, SFC_GET_LIB_VERSION, version, sizeof(version));
    version[sizeof(version) - 1] = 0;
    if (version[0] != 0 && all)
        gIsAvailable = true;
    return gIsAvailable;
}

void Terminate()
{
    if (!gLibsndfileModule)
        return;
    dlclose(gLibsndfileModule);
    gLibsndfileModule = nullptr;
    gIsAvailable = false;
    // dlclose may unmap the code, so the old addresses must not stay in the table.
    gFunctions = Functions{};
}

bool IsAvailable()
{
    return gIsAvailable;
}

const Functions& Library()
{
    return gFunctions;
}

} // namespace tuvo::lsf
