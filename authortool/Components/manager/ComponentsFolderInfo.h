// The files of one named sub-folder of the configuration folders and of its
// direct sub-folders, merged over the application's folder and then the
// user's local data folder: a file of the later folder replaces the file
// with the same relative path of the earlier one.
//
// A categorised folder list whose categories are its files: every listed
// file also gives one category entry, and since no category is ever made
// current, each category's documents are the whole list.
#pragma once

#include <vector>

#include "TemplateFolders/TemplateFolderInfo.h"
#include "mivrel/String.h"

namespace revozodod::filesupport {
class Dir;
}

class ComponentsFolderInfo : public CategorizedFolderInfo
{
public:
    // The application configuration folder, then the local data one.
    ComponentsFolderInfo();
    // Lists other folders (each ending in '/') in place of the two.
    explicit ComponentsFolderInfo(std::vector<CString> roots);
    ~ComponentsFolderInfo() override;

    // Rebuilds the lists for the sub-folder name. The categories hold one
    // entry per listed file: its path without ".ksa" or ".jsks" (case
    // counts), else the whole path.
    void InitData(const CString& subFolder) override;

    // Every listed file, in natural order.
    const std::vector<CString>& GetDocuments() const { return GetDocumentPaths(); }
    const std::vector<CString>& GetRoots() const { return m_roots; }
    // "‹Default›", localised.
    CString GetDefaultDocString() const override;
    // There is one list for every category.
    void SetCurrentCategory(int category) override;

protected:
    // Lists the folder and its direct sub-folders into the merge table.
    bool ReadDocumentListFromDisk(const CString& folder) override;
    void ReadDocumentListFromDirectory(const revozodod::filesupport::Dir& dir);
    void SortByFilepath();
};
