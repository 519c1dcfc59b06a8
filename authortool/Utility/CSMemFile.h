// CSMemFile: a growable memory file (the medium of in-memory archives and
// SWF streams). It owns its block until Detach hands it to the caller, who
// frees it with free().
#pragma once

#include "mivrel/File.h"

class CSMemFile : public CMemFile {
public:
    explicit CSMemFile(size_t growBytes = 4096) : CMemFile(growBytes) {}
    // The content (valid until the next write).
    const uint8_t* GetBuffer() const { return GetData(); }
};
