#include "JavaScript/Interp/JSObjKesto.h"
#include "JavaScript/Interp/tests/JSInterpTestSupport.h"
