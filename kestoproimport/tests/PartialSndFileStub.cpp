// Every function that the layer looks up but "sf_set_string", answering a
// version text, so that the layer loads this file and finds it incomplete.
#include <sndfile.h>

#include <cstring>

extern "C" {

int sf_command(SNDFILE*, int, void* data, int size)
{
    if (data && size > 8)
        std::memcpy(data, "stub-1.0", 9);
    return 9;
}
SNDFILE* sf_open(const char*, int, SF_INFO*) { return nullptr; }
SNDFILE* sf_open_virtual(SF_VIRTUAL_IO*, int, SF_INFO*, void*) { return nullptr; }
int sf_format_check(const SF_INFO*) { return 0; }
int sf_close(SNDFILE*) { return 0; }
int sf_error(SNDFILE*) { return 1; }
const char* sf_strerror(SNDFILE*) { return "stub"; }
sf_count_t sf_seek(SNDFILE*, sf_count_t, int) { return -1; }
sf_count_t sf_readf_short(SNDFILE*, short*, sf_count_t) { return 0; }
sf_count_t sf_readf_float(SNDFILE*, float*, sf_count_t) { return 0; }
sf_count_t sf_write_float(SNDFILE*, const float*, sf_count_t) { return 0; }
const char* sf_get_string(SNDFILE*, int) { return nullptr; }

}
