// The components installed in the Components folders: every SWC package
// imported and every component document opened invisibly, their library
// items grouped by category for the Components panel, and the look-up of a
// component by name for a document that honours each component's player
// and script version needs. One manager for the process, main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "mivrel/String.h"

class CLibraryItem;
class CSketchDoc;
class CSwcImporter;
class ComponentsFolderInfo;
class TVectorOfLibraryItems;

class CComponentManager
{
public:
    // What the application tells the manager: whether a file is open in a
    // window, the active view's document, and how a message is shown.
    struct Hooks {
        std::function<bool(const CString& path)> isOpenInWindow;
        std::function<CSketchDoc*()> activeDocument;
        std::function<void(const CString& text)> showMessage;
    };
    static void SetHooks(Hooks hooks);
    // The active view's document as the application tells it, or null.
    static CSketchDoc* ActiveDocument();

    // The manager, made on first use when `create` is set (a call made while
    // it is being made answers null); without `create`, the current one or
    // null.
    static CComponentManager* GetInstance(signed char create);
    // Destroys the manager (application exit).
    static void Terminate();

    // Lists `roots` (each ending in '/') in place of the configuration
    // folders; `userFolder` is the manager's own folder. Refreshes.
    CComponentManager(std::vector<CString> roots, const CString& userFolder);
    ~CComponentManager();
    CComponentManager(const CComponentManager&) = delete;
    CComponentManager& operator=(const CComponentManager&) = delete;

    // Imports and opens every component file again; 1.
    int RefreshComponentList();
    // Forgets every item, closes the opened documents; 1.
    int ClearComponentList();
    // "Category/Name" (or a bare name, taken as both) among the items that
    // the document's publish settings (or the active document's) allow.
    CLibraryItem* FindComponent(const CString& name, CSketchDoc* doc);

    // The categories by name and their items.
    const std::map<CString, TVectorOfLibraryItems*>& GetCategories() const { return m_categories; }
    const TVectorOfLibraryItems* GetCategory(const CString& name) const;
    const CString& GetFolder() const { return m_folder; }

private:
    CComponentManager();
    void Init(std::vector<CString> roots);
    CString CategoryOf(const CString& file, const CString& rootA, const CString& rootB) const;
    TVectorOfLibraryItems& ListOf(const CString& category);
    void AddDocument(const CString& path, TVectorOfLibraryItems& list);

    CString m_folder;
    std::unique_ptr<ComponentsFolderInfo> m_folderInfo;
    std::unique_ptr<CSwcImporter> m_importer;
    std::vector<std::unique_ptr<CSketchDoc>> m_documents;
    std::map<CString, TVectorOfLibraryItems*> m_categories;
};
