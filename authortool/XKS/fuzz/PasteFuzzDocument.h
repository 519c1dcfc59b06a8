// The destination the paste fuzz targets read into, and its clean-up: an
// ActionScript 3.0 document (kind 4) made invisible, with "Scene 1", its
// "Layer 1" and one keyframe, and a graphic "Symbol 1" a paste may meet by
// path.
#pragma once

#include "FontManagement/tests/FontTestSupport.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "XKSBinding/KestoXKSDocument.h"

struct PasteFuzzDocument
{
    HeldDocument held;
    CDocumentModel* doc = nullptr;
    CDocumentPage* scene = nullptr;
    CPicFrame* frame = nullptr;
};

inline PasteFuzzDocument MakePasteFuzzDocument()
{
    static fonttest::ManagedFonts* fonts = new fonttest::ManagedFonts(fonttest::StandardFonts(), false);
    (void)fonts;
    static const bool initialised = [] {
        ObjectStoreClassInit();
        return true;
    }();
    (void)initialised;

    PasteFuzzDocument made;
    made.held = MakeHeldDocument(4);
    made.doc = HeldModel(*made.held);
    made.doc->SetInvisibleDoc();
    made.scene = new CDocumentPage(made.doc);
    made.scene->SetContent(new CPicPage);
    made.scene->SetLabel(u"Scene 1");
    xksdoc::AddScene(made.doc, made.scene, nullptr);
    made.doc->SetCurrentPage(made.scene);
    auto* layer = new CPicLayer;
    layer->SetName(CString(u"Layer 1"), false);
    made.scene->GetContent()->AddChild(layer, CPicObj::kFirst);
    made.frame = new CPicFrame;
    made.frame->SetDuration(1);
    layer->AddChild(made.frame, CPicObj::kLast);
    xksdoc::MakeSymbol(made.doc, CString(u"Symbol 1"), CDocumentPage::kGraphic, nullptr);
    return made;
}

// Frees the document without recording anything: the history goes before
// the pages it refers to.
inline void FreePasteFuzzDocument(PasteFuzzDocument& made)
{
    CUndoTransaction* saved = CUndoTransaction::theUndo;
    CUndoTransaction::theUndo = nullptr;
    made.doc->SetModifiedFlag(false, false);
    made.doc->FreeTransactions(0);
    DeleteHeldContents(*made.held);
    CUndoTransaction::theUndo = saved;
}
