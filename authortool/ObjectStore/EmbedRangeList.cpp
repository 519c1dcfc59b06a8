// Lists of embedding range ids: decimal ids separated by "|".

#include "ObjectStore/EmbedRangeList.h"

#include <cstdlib>
#include <string>

namespace EmbedRanges {

// Counts separators plus one, empty items included, so "1||4" gives 3 although GetRangeItem finds
// only two items there; callers use it as an upper bound for the index.
int GetNumRanges(const CString& list) {
  if (list.IsEmpty())
    return 0;
  int n = 1;
  for (int i = 0; i < list.GetLength(); ++i)
    n += list.GetAt(i) == u'|';
  return n;
}

int GetRangeItem(const CString& list, int n) {
  if (n < 0)
    return -1;
  // The non-empty runs between '|'.
  const std::string text = list.ToUtf8();
  int index = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('|', start);
    if (end == std::string::npos)
      end = text.size();
    // An empty run takes no index: in "1||4" item 0 is 1 and item 1 is 4.
    if (end > start) {
      if (index == n)
        return std::atoi(text.substr(start, end - start).c_str());
      ++index;
    }
    start = end + 1;
  }
  // Beyond the list: the empty item's number.
  return 0;
}

// An empty list has a count of 0, so nothing matches, not even id 0, which GetRangeItem returns
// beyond the list.
bool DoesRangeContainID(const CString& list, int id) {
  const int n = GetNumRanges(list);
  for (int i = 0; i < n; ++i)
    if (GetRangeItem(list, i) == id)
      return true;
  return false;
}

// An id already present leaves the list unchanged, and new ids go at the end, so existing indices
// stay valid.
void AddRangeItem(CString& list, int id) {
  if (DoesRangeContainID(list, id))
    return;
  if (!list.IsEmpty())
    list += u"|";
  list += CString::FromUtf8(std::to_string(id));
}

void MergeRanges(const CString& from, CString& into) {
  const int n = GetNumRanges(from);
  for (int i = 0; i < n; ++i)
    if (const int id = GetRangeItem(from, i); id >= 0)
      AddRangeItem(into, id);
}

bool ValidateEmdeddedRanges(const CString& list) {
  const std::string text = list.ToUtf8();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('|', start);
    if (end == std::string::npos)
      end = text.size();
    std::string item = text.substr(start, end - start);
    // Only outer blanks are trimmed: " 12 " passes, "1 2" fails at the inner space, and a blank
    // item is skipped.
    const size_t first = item.find_first_not_of(" \t\r\n");
    if (first != std::string::npos) {
      const size_t last = item.find_last_not_of(" \t\r\n");
      for (size_t i = first; i <= last; ++i)
        if (item[i] < '0' || item[i] > '9')
          return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace EmbedRanges
