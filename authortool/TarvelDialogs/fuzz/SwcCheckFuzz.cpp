// Feeds an arbitrary file to the settings dialogs' SWC check, as if the
// user had chosen it in the SWC chooser: nothing may hang or crash, only
// the signature's bytes of "library.swf" are read, and a refusal means an
// archive whose movie really starts with 'Z': LZMA-compressed for the
// signature "ZWS", damaged for anything else.
#include "TarvelDialogs/PackagesSettingsAS3Ilsk.h"
#include "minizip/ZipArchive.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

KESTO_FUZZ_TARGET(fuzz_as3_swc_check)(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    char name[] = "/tmp/kesto-swc-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return 0;
    size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    close(fd);
    const CString path = CString::FromUtf8(name);
    using tarvel::dialogs::ChosenSWC;
    const ChosenSWC answer = tarvel::dialogs::CheckChosenSWC(path);
    // The same bytes read again as the check reads them: a stream that
    // breaks after them reads the same way (reading further could fail
    // where the check's read did not).
    CZipFile zip;
    std::string head;
    const std::size_t limit = tarvel::dialogs::kChosenSWCSignatureBytes;
    const bool read = zip.Open(path) && zip.UnzipPrefix(CString(u"library.swf"), limit, head);
    unlink(name);
    if (head.size() > limit)
        std::abort();
    // Refused only for a movie starting with 'Z'; LZMA-compressed only for
    // the whole signature, damaged for anything else.
    const bool z = read && !head.empty() && head[0] == 'Z';
    const ChosenSWC expected =
        !z ? ChosenSWC::kAccepted : head.compare(0, 3, "ZWS") == 0 ? ChosenSWC::kLZMACompressed : ChosenSWC::kDamaged;
    if (answer != expected)
        std::abort();
    return 0;
}
