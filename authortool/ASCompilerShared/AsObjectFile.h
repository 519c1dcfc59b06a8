// The class object file (".aso"): one compiled class or interface with the
// source it came from, the settings it was compiled with, the files it
// included, its symbol table, its imported names, its tree and its debug
// scripts. Written by the compile context of a class-archive build, read
// by the class package manager.
//
// Layout of version 6 (archive forms: byte, dword, text), with the first
// version that holds each field; an older file lacks the later fields,
// which read as absent (flags false, counts 0):
//   word   format version (6)                                  0
//   text   source path below its class path root               0
//   text   full source path                                    0
//   byte   target player version                               0
//   byte   ActionScript version                                0
//   dword  intrinsic flag                                      2
//   dword  component-source flag (written 0)                   6
//   dword  included file count, then each path as text         5
//   record the symbol table of the class's type                0
//   dword  imported name count, then each full name as text    3
//   dword  class node kind, then the node's record             0
//   dword  module id                                           1
//   dword  debug script count, then each AscAsScript record    4
// The file has no magic number and no checksum: a reader that runs out of
// data, meets a count that the rest cannot hold, a newer version or a
// node that is no class takes the file as no object file at all.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "ASCompilerShared/AsRecorder.h"
#include "ASCompilerShared/AsSymbols.h"
#include "mivrel/String.h"

class AsPackageNode;
class AscArchive;

constexpr int kAsObjectFileVersion = 6;

// Both paths compared in lower case: when the root occurs in the source
// path, `relative` becomes the part of the source path after its first
// occurrence (the whole path when that part is empty) and the answer is
// true; otherwise `relative` is left as it was.
bool GetRelativePackagePath(const CString& sourcePath, const CString& root, CString& relative);

// Fields 1 to 9: enough to tell whether the file is up to date.
struct AsObjectFileHeader {
    int version = kAsObjectFileVersion;
    CString relativeSourcePath;
    CString sourcePath;
    int playerVersion = 0;
    int asVersion = 0;
    bool intrinsic = false;
    bool componentSource = false;
    std::vector<CString> includedFiles;
};

// The rest, read only when the file is used.
struct AsObjectFileBody {
    AsObjectFileBody() = default;
    AsObjectFileBody(const AsObjectFileBody&) = delete;
    AsObjectFileBody& operator=(const AsObjectFileBody&) = delete;
    // Releases the class node's reference.
    ~AsObjectFileBody();

    std::unique_ptr<AsSymbolTable> symbols;
    std::unique_ptr<AsImportTable> imports;
    // One reference held.
    AsPackageNode* classNode = nullptr;
    int moduleId = 0;
    std::vector<std::unique_ptr<AscAsScript>> scripts;
};

// False for data that ends early, a version above 6 or a count that the
// remaining bytes cannot hold.
bool ReadObjectFileHeader(AscArchive& archive, AsObjectFileHeader& header);
// After the header: false (and nothing kept) unless every field reads and
// the node is a class or interface.
bool ReadObjectFileBody(AscArchive& archive, const AsObjectFileHeader& header, AsObjectFileBody& body);

// Writes a whole version-6 file into a store archive. The symbol table's
// record is that of `typeId`; the tree and the table must carry type names
// (StoreTypeNamesAS) already.
void WriteObjectFile(AscArchive& archive, const AsObjectFileHeader& header, AsSymbolTable* symbols, int typeId,
                     const FArray<CString>& importedNames, AsPackageNode* classNode, int moduleId,
                     const std::map<int, std::unique_ptr<AscAsScript>>& scripts);
