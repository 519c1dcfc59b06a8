// Native extension packages on a profile's script 3 library path: zip
// files with the extension ".xve" that carry a descriptor
// ("META-INF/XVE/extension.xml": the extension's id and its platforms) and
// the extension's native code. A document records the id of every package
// on its path as the text item "xve.id." plus the package's file name, and
// the packages are unpacked, one subfolder per package file name, into the
// run's unpack folder (item "xve.tmp.unzipped.folder"), where the test and
// packaging steps find them.
//
// The unpack folder is made for the user alone (0700, a fresh name per run
// in the temporary folder) and removed when the program ends; the folder a
// document names is never trusted for removal. An entry's path is resolved
// against the document's root path, configuration path macros expanded.
#pragma once

#include <string>

#include "Utility/XmlParsing.h"
#include "mivrel/String.h"

class CSketchDoc;
class LibraryPathInfo;

// Reads a descriptor: the text of its (last non-empty) "id" element and the
// "name" attributes of its "platform" elements, joined with ";".
class XVEMetaDataXMLHandler : public GenericXMLParseHandler {
public:
    void StartElement(const std::u16string& name, const xmlparser::Attributes& attrs) override;
    void Characters(const std::u16string& text) override;
    void EndElement(const std::u16string& name) override;

    const std::u16string& GetExtensionID() const { return m_id; }
    const std::u16string& GetPlatforms() const { return m_platforms; }

private:
    std::u16string m_characters;
    std::u16string m_id;
    std::u16string m_platforms;
};

// The id and the platforms of the entry's package (the path taken as it is
// without a document). False, `id` and `platforms` untouched, when the file
// is no zip archive, lacks the descriptor or the descriptor is no XML.
bool GetXVEMetaInfo(LibraryPathInfo* entry, CString& id, CString& platforms, CSketchDoc* doc);
// Records the id and the unpack folder in the document and unpacks the
// package into its subfolder (a failure to unpack is ignored). False for a
// null document or entry, or no file at the entry's path.
bool AddExtensionIDToDocument(CSketchDoc* doc, LibraryPathInfo* entry, const CString& id);
// Removes the id item and the package's unpacked subfolder of this run (the
// folder item stays). False for a null document or entry, no file at the
// entry's path, or a subfolder that could not be deleted.
bool RemoveExtensionIDFromDocument(CSketchDoc* doc, LibraryPathInfo* entry);
// Whether a library path entry names a package: a file entry whose path
// ends in ".xve" in any letter case.
bool IsExtensionPackageEntry(const LibraryPathInfo* entry);

// The run's unpack folder ("" until made; with `create` it is made when
// missing; "" when that fails).
CString ExtensionUnpackFolder(bool create);
