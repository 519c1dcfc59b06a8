// Lists of embedding range ids as texts and font items keep them: decimal
// ids separated by "|" ("1|2|4").
#pragma once

#include "mivrel/String.h"

namespace EmbedRanges {
int GetNumRanges(const CString& list);
// -1 for a negative n; else the n-th non-empty item as a decimal number,
// 0 beyond the list.
int GetRangeItem(const CString& list, int n);
bool DoesRangeContainID(const CString& list, int id);
void AddRangeItem(CString& list, int id);
// Appends every id of `from` that `into` lacks.
void MergeRanges(const CString& from, CString& into);
// Every non-empty item, blanks trimmed, holds digits only.
bool ValidateEmdeddedRanges(const CString& list);
}  // namespace EmbedRanges
