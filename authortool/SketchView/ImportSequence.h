// Numbered image series: files whose names differ only in a run of decimal
// digits at the end of the name's stem (walk0001.png, walk0002.png, ...).
#pragma once

#include "mivrel/String.h"

// The next name of a series: the digit run at the end of the stem (the name
// before its last dot; a dot at the start begins no extension) plus one,
// keeping its width and growing by one digit only on overflow
// (walk0009.png -> walk0010.png, shot99.jpg -> shot100.jpg). False when the
// stem ends in no digit; `next` is then not to be used.
bool NextName(const CString& name, CString& next);
// The same for a full path: the file's folder, "/" and the next name.
bool NextPath(const CString& path, CString& next);
