// What the text style's record and font-name code share.
#pragma once

#include "FontManagement/FontManagerBase.h"
#include "mivrel/String.h"

namespace textstyle_detail {

inline FontaroFontManagerBase* Fonts()
{
    return FontaroFontManagerBase::GetInstance();
}

// A shared font's name ends with "*".
inline bool EndsWithStar(const CString& name)
{
    return !name.IsEmpty() && name[name.GetLength() - 1] == u'*';
}

} // namespace textstyle_detail
