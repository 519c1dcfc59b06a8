// Transaction descriptors and edit types live in the history subsystem; this
// header keeps the object tree's includes working.
#pragma once

#include "History/TransactionDescriptor.h"
