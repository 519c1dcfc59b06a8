#include "Dodidov/VArovezu.h"

void VArovezu::ClearCaches()
{
}

bool VArovezu::UseDodidov(const MATRIX*, const CTextStyle*, bool)
{
    return false;
}
