// The stage test document with its scene named "Scene 1", a stage view on
// it, and the scenes a test adds (taken apart again at the end).
#pragma once

#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/DocumentPage.h"
#include "SketchViewFixture.h"

namespace sketchviewtest {

struct SceneDocument {
    StageDocument d;
    std::vector<CDocumentPage*> made;
    TestSketchView view;

    SceneDocument() { d.scene.SetLabel(u"Scene 1"); }
    ~SceneDocument()
    {
        view.SetPage(&d.scene);
        d.doc.FreeTransactions(0);
        for (CDocumentPage* page : made) {
            page->Orphan();
            delete page;
        }
    }
    SceneDocument(const SceneDocument&) = delete;
    SceneDocument& operator=(const SceneDocument&) = delete;

    // A scene after the last page, in the trash when `trashed`.
    CDocumentPage* AddScene(const char16_t* name, bool trashed = false)
    {
        auto* page = new CDocumentPage(&d.doc);
        page->Create(&d.doc, false);
        page->SetLabel(name);
        CDocumentPage* last = d.doc.GetFirstPage();
        while (last->GetNextPage())
            last = last->GetNextPage();
        d.doc.AddPage(page, last);
        if (trashed)
            page->SetParentIDDirect(kTrashFolderID);
        made.push_back(page);
        return page;
    }
};

} // namespace sketchviewtest
