// The response file another application writes while it edits a library
// file: any bytes give one of the states, and read through the file (as the
// watch reads it) the same state.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "SketchView/LaunchAndEditList.h"
#include "testing/FuzzTarget.h"

namespace {

// A watch of the response file alone.
struct ResponseWatch : CLaunchAndEditItem {
    CString GetFilePath() override { return CString(); }
    bool Update() override { return true; }
    bool Equals(CLaunchAndEditItem*) override { return false; }
    bool References(void*) override { return false; }
};

} // namespace

KESTO_FUZZ_TARGET(kesto_SketchView_response_file_fuzzer)(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int state = CLaunchAndEditItem::ScanBexleyResponseText(text);
    if (state < CLaunchAndEditItem::kResponseNone || state > CLaunchAndEditItem::kResponseCancelled ||
        state == CLaunchAndEditItem::kResponseUnreadable)
        __builtin_trap();
    static const std::string path = [] {
        char name[] = "/tmp/ksbexwfuzzXXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            __builtin_trap();
        close(fd);
        return std::string(name);
    }();
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    {
        ResponseWatch watch;
        watch.SetBexleyResponseFilePath(CString::FromUtf8(path));
        const int read = watch.ScanBexleyResponseFile();
        // The file stops at its first zero byte, as text does.
        const std::string upToZero(text.c_str());
        if (read != CLaunchAndEditItem::ScanBexleyResponseText(upToZero))
            __builtin_trap();
        // The watch deletes its response file when it goes: keep it.
        watch.SetBexleyResponseFilePath(CString());
    }
    return 0;
}
