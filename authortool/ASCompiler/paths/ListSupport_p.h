// The list operations the entry types share.
#pragma once

namespace aspaths {

template <class Entry>
void CopyCommon(const Entry& from, Entry& to)
{
    to.rslURLs = from.rslURLs;
    to.policyFileURLs = from.policyFileURLs;
    to.swcPath = from.swcPath;
}

// Links `entry` after `last` (the list's end), making it the head of an
// empty list; `last` becomes the entry.
template <class Entry>
void Append(Entry*& head, Entry*& last, Entry* entry)
{
    entry->prev = last;
    if (last)
        last->next = entry;
    else
        head = entry;
    last = entry;
}

template <class Entry>
void DeleteList(Entry* list)
{
    while (list) {
        Entry* next = list->next;
        delete list;
        list = next;
    }
}

}  // namespace aspaths
