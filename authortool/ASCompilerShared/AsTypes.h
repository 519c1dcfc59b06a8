// The kinds of action block, the forms of source text and the container
// information that the ActionScript 1 and 2 compiler shares between its
// driver, its compile context and its hosts.
#pragma once

#include <memory>
#include <vector>

#include "mivrel/String.h"

// What an action block is; the value also tells the parser which handlers
// and definitions it admits (onClipEvent only in clip events, classes and
// interfaces only in class files).
enum ACTIONTYPE {
    kActionFragment = 0,  // a fragment outside any block (stored actions)
    kActionFrame = 1,     // frame actions, a DoAction body
    kActionButton = 2,    // button actions: condition records
    kActionClipEvents = 3,  // clip events of a movie-clip instance
    kActionInitClip = 4,  // an init-clip block
    kActionClassFile = 5,  // an external class or interface file
};

// The form of a source text, in memory and in a file. A file's byte-order
// mark overrides it.
enum ASENCODING {
    kEncodingMultiByte = 0,  // the system's code page, NUL-terminated
    kEncodingUTF8 = 1,
    kEncodingUTF16 = 2,          // the machine's byte order
    kEncodingUTF16Swapped = 3,   // the other byte order (as 2 in memory)
};

// Who a compiled block belongs to, for its debug data; filled by the caller
// and borrowed by the compiler for its lifetime.
struct AsActionsContainerInfo {
    // Identifies the block in debug data.
    int moduleId = 0;
    // The name shown for the block's script, with its terminating 0; null
    // when none was set.
    std::unique_ptr<char16_t[]> moduleName;
    int breakpointCount = 0;
    // Source lines the user set breakpoints on (breakpointCount of them).
    std::vector<int> breakpointLines;
    // Copied into every source stream and debug script of the block; -1 for none.
    unsigned scriptTag = 0xFFFFFFFFu;
    // Make a debug recorder and record scripts, offsets and breakpoints.
    bool debug = false;

    // The module name becomes a copy of the text.
    void SetModuleName(const CString& name);
};
