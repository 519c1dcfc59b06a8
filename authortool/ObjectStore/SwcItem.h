// CSwcItem: one node of the package item tree a compiled clip carries (the
// root is the clip item itself). A node has a name, two reference texts, a
// time stamp, a flag, a content text and three kinds of children: named
// sub-items (kept in key order), included sub-items and sub-items exported
// after it. A node owns all its children.
//
// The content text of a node made by the component import may still lie in
// an entry of a zip file; it is read on first need (ProcessDeferredLoad).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "ObjectStore/KsaVersion.h"
#include "mivrel/String.h"
#include "mivrel/Time.h"

class CArchive;
namespace wadr {
class IXKSHandler;
}

// The record schemas of a package item by document version.
namespace ksaschemas {
inline constexpr KsaSchemaVersion kSwcItem[] = {{1, 7}, {2, 7}, {3, 7}, {4, 7}};
}  // namespace ksaschemas

class CSwcItem
{
public:
    // The three element kinds of a node.
    enum SwcItemType : int {
        kPackageItem = 0,
        kIncludesItem = 1,
        kExportAfterItem = 2,
    };
    using AssetMap = std::map<CString, std::unique_ptr<CSwcItem>>;
    using ItemList = std::vector<std::unique_ptr<CSwcItem>>;

    CSwcItem() = default;
    CSwcItem(const CSwcItem&) = delete;
    CSwcItem& operator=(const CSwcItem&) = delete;
    virtual ~CSwcItem();

    // The binary record (recursive): schema (always 4 written), name,
    // second text, time stamp u32, flag (u8 in schema 1, i32 later), in
    // schema 2 a list that is read and dropped, from 3 the asset map, the
    // includes and the export-after lists, from 4 the third and the content
    // text. Storing runs the deferred content load first; reading clears it.
    // A schema above 4, or a count larger than the bytes left, raises the
    // archive exception.
    void Serialize(CArchive& ar);
    // The node's element of kind `kind` and those of its children; false
    // when a writer call or a child failed (the rest is still written).
    bool WriteXKS(wadr::IXKSHandler* handler, SwcItemType kind);
    // The values of a package item element (UTF-8, null as empty); clears a
    // pending content load.
    void ReadXKS(const char* name, const char* secondText, uint32_t time, bool flag, const char* thirdText,
                 const char* content);
    // Reads the pending content text from its zip entry, if any; a zip that
    // cannot be read leaves the content as it was.
    void ProcessDeferredLoad();
    // The content text is to be read from `entry` of the zip file `zipPath`.
    void SetDeferredLoad(const CString& zipPath, const CString& entry);
    bool HasDeferredLoad() const { return !m_deferredZipPath.IsEmpty(); }

    // ----- Fields ----------------------------------------------------------
    const CString& GetSwcItemName() const { return m_name; }
    void SetSwcItemName(const CString& name) { m_name = name; }
    CString m_secondText;
    CTime m_time;
    bool m_flag = false;
    AssetMap m_assetMap;
    ItemList m_includes;
    ItemList m_exportAfter;
    CString m_thirdText;
    CString m_content;

    static const KsaSchemaTable verArray;

protected:
    CString m_name;
    CString m_deferredZipPath;
    CString m_deferredEntryName;
};
