// Whole-file packaging on top of the zip package library: pack a folder into
// a package, unpack a package into a folder, list a package's files, copy one
// entry to a file or into a string, and read an XML file into a string.
//
// Paths are UTF-16 (CString) and cross into the package library as UTF-8.
// Unpacking refuses entry names that could leave the target folder ("..",
// a leading "/", "\", a drive letter) and never follows a symbolic link out
// of it; files are written beside their final name and renamed into place.
#pragma once

#include "mivrel/String.h"

#include <vector>

class UCFPackagingUtils {
public:
    static const CString kFileSeparatorWideChar;
    static const CString kZipFilePathSeparatorChar;
    // The MIME type of packages made here.
    static const char* const kPackageMimeType;
    // The largest entry ExtractFileFromPackageToString reads into memory.
    static const int64_t kMaxStringEntrySize;

    static bool CreatePackageFile(const CString& packagePath, const CString& folderPath);
    static bool createUCFPackage(const CString& packagePath, const std::vector<CString>& filePaths,
                                 const std::vector<CString>& entryNames);
    static bool ExtractPackageFile(const CString& packagePath, const CString& folderPath);
    static bool extractUCFPackage(const CString& packagePath, const CString& folderPath);
    static bool GetPackageListing(const CString& packagePath, std::vector<CString>& names);
    static bool ExtractSingleFileFromPackage(const CString& packagePath, const CString& entryName,
                                             const CString& targetPath);
    static bool ExtractFileFromPackageToString(const CString& packagePath, const CString& entryName, CString& text);
    static bool ReadXMLFile(const CString& path, CString& text);

    // Whether an entry name stays inside the folder it is unpacked into.
    static bool IsSafeEntryName(const std::string& name);
};
