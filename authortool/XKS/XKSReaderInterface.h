// The reader table that a parse hands to the library: word N is the entry
// point of event N, which builds the handler's records from the event's C
// parameters and calls the handler operation. No exception leaves an entry:
// a thrown error record is returned, anything else gives
// kXKSUnknownQELTError (kind 4, number 2, severity 3).
#pragma once

#include "wadrel/Wadrel.h"

namespace xqelt {
class QELTError;
}

namespace wadr {

class IXKSHandler;

// 222 words: word 0 holds 222, words 1 to 221 the entries.
const WadrelWord* GetZXKS_READER_Interface();

extern xqelt::QELTError kXKSUnknownQELTError;

}  // namespace wadr
