// The class library's string maps with the multibyte serialisation of older
// documents: the entry count (the archive's count form), then per entry the
// key and the value as MBCString (the object map writes each object through
// the archive's object writing). Loading replaces entries of the same key.
#pragma once

#include "mivrel/Collections.h"

class CArchive;

class KestoCMapStringToString : public CMapStringToString {
public:
    explicit KestoCMapStringToString(int blockSize = 10) { (void)blockSize; }
    void SerializeMBCS(CArchive& ar);
};

class KestoCMapStringToOb : public CMapStringToOb {
public:
    explicit KestoCMapStringToOb(int blockSize = 10) { (void)blockSize; }
    void SerializeMBCS(CArchive& ar);
};
