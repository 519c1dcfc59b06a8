// Undo items, undo transactions and transaction blocks live in the history
// subsystem; this header keeps the object tree's includes working.
#pragma once

#include "History/Undo.h"
