// Multibyte text: conversion between UTF-16 and the 8-bit code pages of
// older documents, and MBCString, the multibyte string of older archives.
//
// Code pages are numbered as the documents store them (1252 Western, 932
// Japanese, 936 Simplified Chinese, 949 Korean, 950 Traditional Chinese,
// 1250-1258, 874, 65001 UTF-8, ...). Code page -1 is the system code page:
// on this system it is derived once from the locale's language (Turkish
// gives 1254, Japanese 932, ... others 1252); tests pin it with
// SetSystemCodePage.
#pragma once

#include <string>

#include "mivrel/String.h"

class CArchive;

class CUTFConversion {
public:
    // Converts `count` units (-1: up to the terminator) to the code page.
    // With a null `dst` only measures. Writes at most dstSize - 1 bytes (never
    // a part of a character) and a terminating zero; returns the bytes
    // produced, terminator not counted. Characters without a form become "?".
    static int WideCharToMBChar(const char16_t* src, int count, char* dst, int dstSize, int codePage);
    // Converts `bytes` bytes (0 or less: the whole zero-terminated text, its
    // terminator included) to UTF-16; with a null `dst` only counts. Writes
    // at most dstCount units; returns the units produced.
    static int MBCharToWideChar(const char* src, int bytes, char16_t* dst, int dstCount, int codePage);

    static int GetSystemCodePage();
    // Pins the system code page (0 or less: derive it from the locale again).
    static void SetSystemCodePage(int codePage);
};

namespace SketchUtilities {
// Converts `size` units (-1: to the terminator) into `result` (bytes held
// one per unit); returns the bytes produced. `usedDefault` tells whether a
// character had no form.
int ConvertWideStrToMBStr(CString& result, const char16_t* source, int size, int codePage, signed char* usedDefault);
// Converts `size` bytes into `result`; returns the bytes of UTF-16 produced.
int ConvertMBStrToWideStr(const char* source, unsigned size, CString& result, int codePage);
}  // namespace SketchUtilities

// The old-text byte mapping applied to bytes from 0x80 up of 8-bit strings
// read from older archives (installed by the text subsystem; none by default).
using OldTextByteMapping = void (*)(unsigned char* bytes, int count);
void SetOldTextByteMapping(OldTextByteMapping mapping);

class MBCString {
public:
    MBCString() = default;
    // The text in the system code page.
    explicit MBCString(const CString& text);
    // The text back as UTF-16.
    void getCString(CString& out) const;

    const std::string& Bytes() const { return m_bytes; }
    void SetBytes(std::string bytes) { m_bytes = std::move(bytes); }

private:
    std::string m_bytes;
};

// The length in bytes (one byte below 255; else 0xFF and a word below 0xFFFE;
// else 0xFF, 0xFFFF and a dword), then the bytes.
CArchive& operator<<(CArchive& ar, const MBCString& text);
// Also reads the wide form: 0xFF 0xFFFE, a second prefix counting UTF-16
// units, the units. A dword length of 0xFFFFFFFF reads as 0. Data that ends
// early raises the archive exception of cause 3.
CArchive& operator>>(CArchive& ar, MBCString& text);

// Carriage returns (and CR LF pairs) to the four characters "/n/r", and back.
void ReplaceLineFeeds(CString& text);
void RebuildLineFeeds(CString& text);
