// Document templates by category: the sub-folders of a "Templates" folder
// of the configuration folders are the categories, the documents below
// them (binary documents and document folders) their templates. The New
// Document dialog lists them, Save as Template finds the category names
// and the file a template is saved as. Categories and documents are
// reached by index; a category's documents are read when it becomes the
// current one. Display names come from the "names.xml" table of the root
// that holds the first category. Headless.
//
// The base keeps what a folder list of the configuration folders needs: the
// configuration roots, the current one and the folder being listed, the
// categories and documents, and a table of relative paths to full paths
// through which a derived list merges its roots.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "mivrel/String.h"

class CLocFileNameReader;

class CategorizedFolderInfo {
public:
    CategorizedFolderInfo();
    virtual ~CategorizedFolderInfo();
    CategorizedFolderInfo(const CategorizedFolderInfo&) = delete;
    CategorizedFolderInfo& operator=(const CategorizedFolderInfo&) = delete;

    virtual int GetNumCategories() const { return static_cast<int>(m_categories.size()); }
    // The category's display name (index -1: the name set by
    // SetCategoryName); always true.
    virtual bool GetCategory(CString& name, int index);
    // Makes the category current (reading its documents) and answers how
    // many it has; -1 makes none current and answers 0.
    virtual int GetNumDocuments(int category);
    // The document's file name without folder and extension (position -1:
    // the name set by SetDocumentName); false without such a document.
    virtual bool GetDocument(CString& name, int position, int category);
    // The full path of the document at the position of the current list;
    // empty and false for -1 or a position outside it.
    virtual bool GetDocumentPath(CString& path, int position, int category) const;
    virtual void SetDocumentName(const CString& name) { m_documentName = name; }
    virtual void SetCategoryName(const CString& name) { m_categoryName = name; }
    virtual CString GetDescription() const { return m_description; }
    virtual void SetDescription(const CString& text) { m_description = text; }
    virtual CString GetDefaultDocString() const = 0;
    virtual bool GetLocalizedNameValue(const CString& name, CString& display) const;
    virtual void SetCurrentCategory(int category) = 0;
    virtual bool ReadDocList(int category, bool sorted);
    virtual void InitData(const CString& folderName) = 0;
    // The binary documents directly in a folder (file names), natural order.
    virtual bool ReadDocumentListFromDisk(const CString& folder);
    virtual bool GetCategoryPath(CString& path, int index) const;
    virtual bool IsKsaFile(const CString& path) const;

    int GetCurrentCategory() const { return m_currentCategory; }
    const std::vector<CString>& GetDocumentPaths() const { return m_documents; }
    // The folder a new template is saved below, ending with "/".
    const CString& GetSaveFolder() const { return m_folder; }

protected:
    // Lists these configuration roots (each ending in "/") in place of the
    // application's and the local data folder.
    explicit CategorizedFolderInfo(std::vector<CString> roots);

    // The folder being listed (for the templates, the save folder).
    CString m_folder;
    std::vector<CString> m_categories;
    std::vector<CString> m_documents;
    std::vector<CString> m_categoryFolders;
    std::vector<CString> m_roots;
    // The root being listed, and each listed file's path below its root
    // to its full path.
    CString m_currentRoot;
    std::map<CString, CString> m_relativePaths;
    CString m_subFolder;
    CString m_categoryName;
    CString m_documentName;
    CString m_description;
    int m_currentCategory = -1;
    std::map<CString, CString> m_localizedNames;
};

class TemplateFolderInfo : public CategorizedFolderInfo {
public:
    TemplateFolderInfo();
    ~TemplateFolderInfo() override;

    CString GetDefaultDocString() const override;
    bool GetLocalizedNameValue(const CString& name, CString& display) const override;
    void SetCurrentCategory(int category) override;
    // Lists the categories of the folder of that name in the application's
    // locale and application configuration folders, the local data folder
    // and the user configuration folder (where Save as Template writes), one
    // per display name, the user's folder winning for a name found twice,
    // in natural order of their display names.
    void InitData(const CString& folderName) override;

    // The save folder, the current category, "/", the current name, ".ksa".
    CString GetTemplateFilename();

    int GetPreviewFrame() const { return m_previewFrame; }
    void SetPreviewFrame(int frame) { m_previewFrame = frame; }

private:
    std::unique_ptr<CLocFileNameReader> m_names;
    int m_previewFrame = 0;
};
