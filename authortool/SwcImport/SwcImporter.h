// Imports the components of an SWC package (a zip package holding
// "catalog.xml" and the compiled movie "library.swf") as compiled clip items
// of a document. Packages come from outside: a package that does not open,
// lacks its catalog or has a catalog that is not well-formed imports nothing;
// a component without a class or a name is left out.
#pragma once

#include <memory>
#include <string>

#include "mivrel/String.h"

class CSketchDoc;
class CSwfPage;
class TVectorOfLibraryItems;

namespace pkg {
class IPackage;
}

class CSwcImporter {
public:
    // Imports into `doc`; without one, into a hidden document of its own.
    explicit CSwcImporter(CSketchDoc* doc);
    ~CSwcImporter();
    CSwcImporter(const CSwcImporter&) = delete;
    CSwcImporter& operator=(const CSwcImporter&) = delete;

    // The text from the last full stop on is ".swc", in any case.
    static bool IsSwcFile(const CString& path);

    // The number of components imported; each new item is appended to
    // `items` and belongs to the importer's document.
    int Import(const CString& path, TVectorOfLibraryItems& items);
    // The current catalog marks an ActionScript 3 package: a "swc" element
    // inside "versions" whose "version" is above 0. False for a catalog that
    // does not parse.
    bool IsSwcAS3() const;
    bool LastImportWasAS3() const { return m_as3; }

    CSketchDoc* GetDocument() const { return m_doc; }

    // Most bytes the catalog and an icon may have; larger entries are not read.
    static constexpr size_t kMaxCatalogBytes = 16u << 20;
    static constexpr size_t kMaxIconBytes = 1u << 20;

    // The entry's bytes, at most `limit`; false when missing, larger or
    // unreadable.
    bool ReadEntry(const std::string& name, size_t limit, std::string& out) const;
    bool HasEntry(const std::string& name) const;
    // Reads the icon entry (at most kMaxIconBytes) as a PNG into the item's
    // custom icon bitmap; false when it is missing, too large or does not
    // decode (a bitmap without an image then stays with the definition).
    bool LoadAndSetCustomIcon(CSwfPage* item, const CString& entry) const;

private:
    CSketchDoc* m_doc = nullptr;
    std::unique_ptr<CSketchDoc> m_ownDoc;
    std::shared_ptr<pkg::IPackage> m_package;
    CString m_path;
    std::string m_catalog;
    bool m_as3 = false;
};
