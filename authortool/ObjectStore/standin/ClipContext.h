// Stand-in for the paste context of the clipboard: while a paste from
// another document is prepared or read, theClipContext points at it;
// otherwise it is null. The clipboard subsystem replaces this header's
// content; callers keep including it.
#pragma once

class CClipContext;

inline CClipContext* theClipContext = nullptr;
