/*
 * Turns a libjpeg error into a false return that the caller can convert to an exception. The error
 * handler stores the message code in the adapter and jumps to the buffer set by the running
 * guarded call, so libjpeg calls that can fail belong inside one.
 */
#include "playerengine/JpegError.h"

#include <jerror.h>

#include "mivrel/Exceptions.h"

namespace {

// Never returns: jumps to the guarded call that is running.
[[noreturn]] void JpegAdapterErrorExit(j_common_ptr cinfo)
{
    auto* adapter = reinterpret_cast<JpegErrorAdapter*>(cinfo->err);
    adapter->code = cinfo->err->msg_code;
    adapter->failed = true;
    std::longjmp(adapter->jump, 1);
}

void JpegAdapterEmitMessage(j_common_ptr cinfo, int level)
{
    if (level < 0) {
        auto* adapter = reinterpret_cast<JpegErrorAdapter*>(cinfo->err);
        ++adapter->warnings;
        ++cinfo->err->num_warnings;
    }
}

void JpegAdapterOutputMessage(j_common_ptr) {}

} // namespace

jpeg_error_mgr* jpeg_afx_error_exception(JpegErrorAdapter* adapter)
{
    // Must come first: it fills in the whole manager, so handlers set before it would be lost.
    jpeg_std_error(&adapter->pub);
    adapter->pub.error_exit = JpegAdapterErrorExit;
    adapter->pub.emit_message = JpegAdapterEmitMessage;
    adapter->pub.output_message = JpegAdapterOutputMessage;
    adapter->code = -1;
    adapter->failed = false;
    adapter->warnings = 0;
    return &adapter->pub;
}

bool JpegRunGuarded(JpegErrorAdapter* adapter, void (*step)(void*), void* context)
{
    // Zero is the direct call; the handler's jump comes back here with 1, so the step is not run
    // again.
    if (setjmp(adapter->jump) != 0)
        return false;
    step(context);
    return true;
}

void JpegThrowError(const JpegErrorAdapter& adapter)
{
    if (adapter.code == JERR_OUT_OF_MEMORY)
        AfxThrowMemoryException();
    AfxThrowNotSupportedException();
}
