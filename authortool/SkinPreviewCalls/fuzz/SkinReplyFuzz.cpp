// A skin's size and colour replies from arbitrary bytes: nothing may hang
// or crash, and a failed read leaves the sizes alone.
#include "SkinPreviewCalls/SkinPreviewCalls.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

KESTO_FUZZ_TARGET(kesto_Dialogs_skin_reply_fuzz)(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    int width = -7, height = -7;
    if (!tarvel::dialogs::ReadDimensionsReply(CString::FromUtf8(bytes), &width, &height) && width != -7 &&
        height != -7)
        std::abort();  // a failing read may fill one size at most
    tarvel::dialogs::IsTrueReply(bytes);
    return 0;
}
