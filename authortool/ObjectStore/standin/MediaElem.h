// Stand-in for the media items of the library model, holding what the object
// tree uses: the library item a media item is. The media model installs the
// answer; without it no media item has one. The media model replaces this
// header's content; callers keep including it.
#pragma once

class CLibraryItem;
class CMediaElem;

using MediaElemLibraryItemProc = CLibraryItem* (*)(CMediaElem* media);

inline MediaElemLibraryItemProc gMediaElemLibraryItemProc = nullptr;

inline void SetMediaElemLibraryItemProc(MediaElemLibraryItemProc proc)
{
    gMediaElemLibraryItemProc = proc;
}

inline CLibraryItem* MediaElemLibraryItem(CMediaElem* media)
{
    return media && gMediaElemLibraryItemProc ? gMediaElemLibraryItemProc(media) : nullptr;
}
