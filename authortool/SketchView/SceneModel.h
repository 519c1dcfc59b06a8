// The scenes of the document a stage view shows: counting, numbering,
// walking and searching them, names for copies, and the edits of the Scene
// panel (add, duplicate, rename, delete, move, select). Nothing is cached:
// every query walks the document's page chain afresh. Pages in the trash
// are no scenes and are passed over everywhere, except by the search by
// storage name.
#pragma once

#include "mivrel/String.h"

class CDocumentPage;
class CSketchDoc;
class CSketchView;

namespace kestoauth {

class SceneModel {
public:
    SceneModel() = default;
    virtual ~SceneModel() = default;

    void SetSketchView(CSketchView* view) { m_view = view; }
    CSketchView* GetSketchView() const { return m_view; }
    CSketchDoc* GetSketchDoc() const;

    // Scenes of the view's document; 0 without a view or document.
    int NumScenes() const;
    // 0-based number among the view's scenes; -1 when it is none of them.
    int GetSceneNumber(CDocumentPage* page) const;

    // Walks that work on any document (null gives null or -1).
    static int GetDocPageNumber(CSketchDoc* doc, CDocumentPage* page);
    static CDocumentPage* FirstDocPage(CSketchDoc* doc);
    // Null after the last scene, and for a null page.
    static CDocumentPage* NextDocPage(CDocumentPage* page);
    // The scene before the page; for a null page the last scene.
    static CDocumentPage* PrevDocPage(CSketchDoc* doc, CDocumentPage* page);
    // Scene names match with the letters A to Z taken as a to z; every other
    // code unit matches only itself.
    static bool SameSceneName(const CString& a, const CString& b);
    // The first scene with this name (as SameSceneName compares).
    static CDocumentPage* FindDocPage(CSketchDoc* doc, const CString& name);
    // From `start` on (trashed pages too), the first page whose storage name
    // is the text; `start` itself when none is.
    static CDocumentPage* FindPageByName(const CString& text, CDocumentPage* start);

    // Turns a scene name into the name of a new copy no scene uses.
    void FindUniqueName(CString& name) const;
    // Shows the scene in the view; true when there are a view and a page.
    bool SelectScene(CDocumentPage* page);
    void AddScene();
    // The new copy right after the page, or the page itself when none was made.
    CDocumentPage* DuplicateScene(CDocumentPage* page);
    // One "Rename Scene" step; false only when another scene has the name
    // (after telling so).
    bool RenameScene(CDocumentPage* page, const CString& name);
    void DeleteScene(CDocumentPage* page);
    // Asks first unless Command is held; true when the scene went.
    bool DeleteScenePrompted(CDocumentPage* page);
    // Moves the scene to just before `before` (to the end for null) as one
    // "Move Scene" step; nothing when it already stands there.
    void MoveScene(CDocumentPage* page, CDocumentPage* before);

private:
    CSketchView* m_view = nullptr;
};

}  // namespace kestoauth
