// The libjpeg error adapter: libjpeg (its 6b interface) reports errors by
// calling the error manager's error_exit, which must not return. The
// adapter jumps back out of libjpeg to the guarded call that entered it
// (JpegRunGuarded), so that no C++ exception ever unwinds through libjpeg's
// C frames; the caller then raises the class library's exception for the
// error (JpegThrowError) once control has left libjpeg. Warnings are
// counted, never printed.
//
// A guarded step must hold no object with a destructor in the frames the
// jump leaves: it only calls libjpeg and writes plain data.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

struct JpegErrorAdapter
{
    jpeg_error_mgr pub;     // first, so that libjpeg's pointer is the adapter's
    std::jmp_buf jump;
    int code = -1;          // libjpeg's message code of the error; -1 none
    bool failed = false;
    int warnings = 0;
};

// Installs the adapter's handlers in `adapter->pub` and answers it, as
// jpeg_std_error does.
jpeg_error_mgr* jpeg_afx_error_exception(JpegErrorAdapter* adapter);

// Runs `step(context)` with the adapter's jump point set. False when
// libjpeg raised an error inside it (the adapter holds the code).
bool JpegRunGuarded(JpegErrorAdapter* adapter, void (*step)(void*), void* context);

// The class library's exception for the adapter's error: the memory
// exception when libjpeg ran out of memory, the not-supported exception for
// every other error (the data cannot be decoded).
[[noreturn]] void JpegThrowError(const JpegErrorAdapter& adapter);
