// A scene with one layer of one keyframe, a stage view on it, the import
// context pointing at them, and the modules installed.
#pragma once

#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocHistory.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"

#include "SketchView/tests/SceneDocument.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "services/importersdk/modules/Modules.h"

namespace sdktest {

// The cast from void* is unchecked, so the type argument must match the name. The module may be
// used after the local access object is gone, since modules are shared between access objects. A
// refusal comes back as null.
template <class Module>
Module* Acquire(const char* name)
{
    ZNXMAC access;
    void* module = nullptr;
    return access.ZNXAcquireModule(name, kZNXModuleVersion6, &module) == 0 ? static_cast<Module*>(module) : nullptr;
}

// The import context is one shared instance and the constructor points it at this object's scene,
// so a second SdkDocument alive at the same time would redirect the first. The member s holds the
// scene and view that the other pointers lead into, and is destroyed after the destructor body has
// run.
struct SdkDocument {
    sketchviewtest::SceneDocument s;
    CPicLayer* layer;
    CPicFrame* frame;
    ZNXShapeModule* shapes;
    ZNXLibraryModule* library;
    ZNXSceneModule* scenes;
    ZNXMovieModule* movie;
    ZNXLayerModule* layers;
    ZNXFrameModule* frames;
    ZNXMathModule* math;
    ZNXGraphicsModule* graphics;
    ZNXItemInstanceModule* instances;
    ZNXDialogModule* dialogs;
    ZNXUtilsModule* utils;
    ZNXBitmapModule* bitmaps;
    ZNXTextModule* texts;

    SdkDocument()
    {
        // Installation has to come before the Acquire calls below, which look the modules up by
        // name.
        importersdk::InstallModules();
        layer = s.d.AddLayer({1}, u"Base");
        frame = layer->FindFrame(0);
        layer->SetCurrent();
        s.view.SetPage(&s.d.scene);
        ZNXKestoApplication* context = ZNXKestoApplication::GetInstance();
        context->SetView(&s.view);
        context->SetDocPage(&s.d.scene);
        context->SetFinalDocPage(&s.d.scene);
        context->SetLayer(layer);
        context->SetFrame(frame);
        context->SetGroup(nullptr);
        context->SetIsImportToGroup(false);
        shapes = Acquire<ZNXShapeModule>("ZNXShapeModule");
        library = Acquire<ZNXLibraryModule>("ZNXLibraryModule");
        scenes = Acquire<ZNXSceneModule>("ZNXSceneModule");
        movie = Acquire<ZNXMovieModule>("ZNXMovieModule");
        layers = Acquire<ZNXLayerModule>("ZNXLayerModule");
        frames = Acquire<ZNXFrameModule>("ZNXFrameModule");
        math = Acquire<ZNXMathModule>("ZNXMathModule");
        graphics = Acquire<ZNXGraphicsModule>("ZNXGraphicsModule");
        instances = Acquire<ZNXItemInstanceModule>("ZNXItemInstanceModule");
        dialogs = Acquire<ZNXDialogModule>("ZNXDialogModule");
        utils = Acquire<ZNXUtilsModule>("ZNXUtilsModule");
        bitmaps = Acquire<ZNXBitmapModule>("ZNXBitmapModule");
        texts = Acquire<ZNXTextModule>("ZNXTextModule");
    }
    // This runs while s is still alive, so the context drops its pointers before the view and
    // scene go away. Clearing g_bImporting here also covers a test that left early through a
    // failed assertion with the flag still set.
    ~SdkDocument()
    {
        g_bImporting = false;
        ZNXCleanupLibraryIDs();
        ZNXKestoApplication* context = ZNXKestoApplication::GetInstance();
        context->SetView(nullptr);
        context->SetDocPage(nullptr);
        context->SetFinalDocPage(nullptr);
        context->SetLayer(nullptr);
        context->SetFrame(nullptr);
        context->SetGroup(nullptr);
    }
    // A copy would keep the layer and frame pointers of the first object's scene, and its
    // destructor would clear the shared context while the first was still in use.
    SdkDocument(const SdkDocument&) = delete;
    SdkDocument& operator=(const SdkDocument&) = delete;

    std::string UndoText() { return sketchviewtest::UndoText(s.view); }
};

// The steps of the document's undo list, newest first, by edit type.
inline std::vector<int> UndoSteps(CSketchDoc& doc)
{
    std::vector<int> types;
    // The walk starts at the transaction that would be undone next and follows m_older until it is
    // null; an empty history gives an empty vector.
    for (CUndoTransaction* t = HistoryOf(doc).GetCurrentUndo(); t; t = t->m_older)
        types.push_back(t->GetDescriptor().GetEditType());
    return types;
}

// A pointer no module handed out and no document holds.
inline void* Stranger()
{
    // Static storage keeps the address the same for each call, so tests can compare against it.
    // Pointing at element 8 leaves readable zeroed words on both sides, should a callee look
    // around the pointer.
    static long words[64] = {};
    return &words[8];
}

} // namespace sdktest
