// The text-flow reader table handed to the library with a parse: 29 words,
// word 0 the count, then one entry per event in the handler's slot order.
// Each entry receives the handler as client data, builds the records from
// the argument blocks, calls the handler and returns its answer; no
// exception leaves an entry.
#pragma once

#include "XKS/VeldsparHandler.h"
#include "wadrel/Wadrel.h"

namespace wadr {

const WadrelWord* GetZVeldspar_READER_Interface();

// The answer of an entry when the handler threw something other than an
// error record (kind 4, number 2, severity 3 once written).
extern xqelt::QELTError kVeldsparUnknownQELTError;

}  // namespace wadr
