#include "Dodidov/VArovezu.h"

void VArovezu::ClearCaches()
{
}
