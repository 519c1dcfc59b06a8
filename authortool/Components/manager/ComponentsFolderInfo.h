// The files of one named sub-folder of the configuration folders and of its
// direct sub-folders, merged over the application's folder and then the
// user's local data folder: a file of the later folder replaces the file
// with the same relative path of the earlier one.
#pragma once

#include <map>
#include <vector>

#include "mivrel/String.h"

class ComponentsFolderInfo
{
public:
    // The application configuration folder, then the local data one.
    ComponentsFolderInfo();
    // Lists other folders (each ending in '/') in place of the two.
    explicit ComponentsFolderInfo(std::vector<CString> roots);
    virtual ~ComponentsFolderInfo() = default;

    // Rebuilds the lists for the sub-folder name.
    void InitData(const CString& subFolder);

    // Every listed file, whatever the category.
    int GetNumDocuments(int category = 0) const { return static_cast<int>(m_documents.size()); }
    // The full path of the document, or empty.
    CString GetDocument(int index) const;
    const std::vector<CString>& GetDocuments() const { return m_documents; }
    // One entry per listed file: its path without ".ksa" or ".jsks" (case
    // counts), else the whole path.
    const std::vector<CString>& GetCategories() const { return m_categories; }
    const std::vector<CString>& GetRoots() const { return m_roots; }
    // "‹Default›", localised.
    virtual CString GetDefaultDocString() const;

protected:
    // Lists the folder and its direct sub-folders into the merge table.
    virtual bool ReadDocumentListFromDisk(const CString& folder);
    void ReadDocumentListFromDirectory(const CString& folder);
    void SortByFilepath();

private:
    std::vector<CString> m_roots;
    std::vector<CString> m_documents;
    std::vector<CString> m_categories;
    std::map<CString, CString> m_relativePaths;
    CString m_currentRoot;
    CString m_currentFolder;
};
