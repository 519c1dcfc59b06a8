// The common class-library headers in one include.
#pragma once

#include "mivrel/Archive.h"
#include "mivrel/Collections.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "mivrel/Object.h"
#include "mivrel/String.h"
#include "mivrel/Time.h"
