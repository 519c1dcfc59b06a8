#include "XKS/XKCoreDocAttributes.h"
