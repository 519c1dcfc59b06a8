// CLinkageProps: how a library item takes part in script code and in runtime
// sharing between movies: not linked (type 0), exported (type 1: for script
// under an identifier or class name, for runtime sharing under a URL,
// optionally in the first frame) or imported (type 2) from another movie.
#pragma once

#include <cstdint>
#include <memory>

#include "mivrel/String.h"

class CArchive;
class CLibraryItemSourceInfo;
class CDocumentModel;
class CSketchDoc;
class CStringArray;

class CLinkageProps
{
public:
    enum { kNoLinkage = 0, kExported = 1, kImported = 2 };
    enum : unsigned char { kExportForAS = 1, kExportShared = 2, kExportInFirstFrame = 4 };

    CLinkageProps();
    CLinkageProps(const CLinkageProps&) = delete;
    // Copies everything but the document; the source record's contents too.
    CLinkageProps& operator=(const CLinkageProps& other);
    virtual bool GetSerializeWarning(int version, CStringArray& warnings);
    virtual ~CLinkageProps();

    int GetLinkageType() const { return m_type; }
    // Types 0 and 2 also clear the export flags.
    void SetLinkageType(int type);
    bool IsNoLinkage() const { return m_type == kNoLinkage; }
    bool IsExported() const { return m_type == kExported; }
    bool IsImported() const { return m_type == kImported; }

    unsigned char GetExportType() const { return m_exportFlags; }
    void SetExportType(unsigned char flags) { m_exportFlags = flags; }
    bool IsExportedForAS() const { return IsExported() && (m_exportFlags & kExportForAS); }
    bool IsExportedAndShared() const { return IsExported() && (m_exportFlags & kExportShared); }
    bool IsExportedInFirstFrame() const
    {
        return IsExported() && (m_exportFlags & kExportInFirstFrame);
    }
    unsigned char GetImportType() const { return m_importType; }
    void SetImportType(unsigned char type) { m_importType = type; }

    // With script version 2 or lower, an empty identifier falls back on the
    // class name; with script version 3 an empty class name falls back on
    // the identifier. Without a document there is no fall-back.
    CString GetIdentifier() const;
    CString GetClassname() const;
    void SetIdentifier(const CString& id) { m_identifier = id; }
    void SetClassname(const CString& name) { m_className = name; }
    CString GetBaseClassname() const { return m_baseClassName; }
    void SetBaseClassname(const CString& name) { m_baseClassName = name; }
    // Items exported for runtime sharing share the document's URL.
    CString GetURL() const;
    void SetURL(const CString& url, bool updateDocument);

    // The stored fields, without the getters' fall-backs.
    const CString& StoredIdentifier() const { return m_identifier; }
    const CString& StoredClassname() const { return m_className; }
    const CString& StoredURL() const { return m_url; }

    void SetDocument(CDocumentModel* doc);
    CSketchDoc* GetDocument() const { return m_doc; }
    CDocumentModel* GetDocModel() const { return m_model; }
    CLibraryItemSourceInfo* GetSourceInfo() const { return m_sourceInfo.get(); }

    void Serialize(CArchive& ar);
    // Schema written for a document version (the newest without one).
    static int SchemaForVersion(int version);
    static const int kNewestSchema = 7;
    static const int m_UnicodeKSAVersion = 4;

private:
    CString m_identifier;
    CString m_className;
    CString m_baseClassName;
    int32_t m_type = kNoLinkage;
    unsigned char m_exportFlags = 0;
    unsigned char m_importType = 0;
    CString m_url;
    CDocumentModel* m_model = nullptr;
    CSketchDoc* m_doc = nullptr;  // m_model's application document
    std::unique_ptr<CLibraryItemSourceInfo> m_sourceInfo;
};
