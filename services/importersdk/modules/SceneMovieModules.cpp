// The scene module (the scenes of the view's document) and the movie
// module (the import's target and the document's stage settings).
#include "AppFramework/SketchDoc.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicShape.h"
#include "services/importersdk/modules/Modules.h"

namespace importersdk {

namespace {

CSketchView* ContextView()
{
    return ZNXKestoApplication::GetInstance()->GetView();
}

class ZNXSceneModuleDefinition final : public ZNXSceneModule {
public:
    int CreateScene(void*& scene) override
    {
        CSketchView* view = ContextView();
        if (!view)
            return kZNXFailed;
        return Guarded([&] {
            if (CDocumentPage* shown = view->GetPage(); shown && !shown->IsSymbol()) {
                CDocumentPage* last = shown;
                while (last->GetNextPage())
                    last = last->GetNextPage();
                if (last != shown)
                    view->SetPage(last, 0, 0, -1);
            }
            view->OnPageAddpage();
            scene = HandleOf(view->GetPage());
            return int{kZNXOk};
        });
    }
    int SetSceneNameUC(void* scene, const char16_t* name) override
    {
        if (!scene)
            return kZNXNullArgument;
        auto* page = ResolveAs<CDocumentPage>(scene);
        if (!page)
            return kZNXWrongKind;
        return Guarded([&] {
            page->SetLabel(TextOf(name).GetString());
            return int{kZNXOk};
        });
    }
    int SetSceneName(void* scene, const char* name) override
    {
        const CString text = ConvertImporterToCString(name);
        return SetSceneNameUC(scene, text.GetString());
    }
    int GetNumberOfScenes(unsigned short& count) override
    {
        CSketchDoc* doc = ContextView() ? ViewDocument() : nullptr;
        if (!doc || !doc->GetFirstPage())
            return kZNXFailed;
        unsigned short n = 0;
        for (CDocumentPage* page = doc->GetFirstPage(); page && n < 0xFFFF; page = page->GetNextPage())
            ++n;
        count = n;
        return kZNXOk;
    }
    int GetSceneByIndex(void*& scene, unsigned short index) override
    {
        CSketchDoc* doc = ContextView() ? ViewDocument() : nullptr;
        if (!doc || !doc->GetFirstPage())
            return kZNXFailed;
        CDocumentPage* page = doc->GetFirstPage();
        for (unsigned short i = 0; i < index && page; ++i)
            page = page->GetNextPage();
        if (!page)
            return kZNXBadIndex;
        scene = HandleOf(page);
        return kZNXOk;
    }
    int SetCurrentScene(void* scene) override
    {
        if (!scene)
            return kZNXNullArgument;
        auto* page = ResolveAs<CDocumentPage>(scene);
        if (!page)
            return kZNXWrongKind;
        if (!ContextView() || !ViewDocument())
            return kZNXFailed;
        ZNXKestoApplication::GetInstance()->SetFinalDocPage(page);
        return kZNXOk;
    }
};

// The document of the context's page: 3 without a page, 4 without a
// document.
int MovieDocument(CSketchDoc*& doc)
{
    CDocumentPage* page = ZNXKestoApplication::GetInstance()->GetDocPage();
    if (!page)
        return kZNXNoPage;
    doc = page->GetSketchDoc();
    return doc ? kZNXOk : kZNXFailed;
}

class ZNXMovieModuleDefinition final : public ZNXMovieModule {
public:
    int GetPlugInTarget(ZNXPlugInTarget& target) override
    {
        ZNXKestoApplication* context = ZNXKestoApplication::GetInstance();
        if (!context->GetView() || !context->GetDocPage() || !context->GetLayer() || !context->GetFrame())
            return kZNXFailed;
        target.page = HandleOf(context->GetDocPage());
        target.layer = HandleOf(context->GetLayer());
        target.frame = HandleOf(context->GetFrame());
        target.group = HandleOf(context->GetGroup());
        target.mediaBits = HandleOf(context->GetMediaBits());
        target.importToLibrary = context->GetIsImportToLibrary();
        target.importToGroup = context->GetIsImportToGroup();
        target.updatingMediaBits = context->GetIsUpdatingMediaBits();
        target.showUI = context->GetShowUI();
        return kZNXOk;
    }
    int SetBackgroundColor(const ZNXColor& color) override
    {
        CSketchDoc* doc = nullptr;
        if (const int status = MovieDocument(doc))
            return status;
        SRGB rgb;
        CopyColor(rgb, color);
        doc->SetBackgroundColor(rgb);
        return kZNXOk;
    }
    int SetMovieSize(unsigned long width, unsigned long height) override
    {
        CSketchDoc* doc = nullptr;
        if (const int status = MovieDocument(doc))
            return status;
        // Only the stage sizes Document Settings offers, 1 to 8192 pixels.
        constexpr unsigned long kLeast = 20, kMost = 8192 * 20;
        if (width < kLeast || width > kMost || height < kLeast || height > kMost)
            return kZNXNullArgument;
        return Guarded([&] {
            const SRECT bounds{0, static_cast<int32_t>(width), 0, static_cast<int32_t>(height)};
            doc->SetPaperBounds(bounds);
            return int{kZNXOk};
        });
    }
    int GetMovieSize(unsigned long& width, unsigned long& height) override
    {
        CSketchDoc* doc = nullptr;
        if (const int status = MovieDocument(doc))
            return status;
        const SRECT& bounds = doc->PaperBounds();
        width = static_cast<unsigned long>(static_cast<long>(bounds.xmax) - bounds.xmin);
        height = static_cast<unsigned long>(static_cast<long>(bounds.ymax) - bounds.ymin);
        return kZNXOk;
    }
    int GetFrameRate(unsigned long& rate) override
    {
        CSketchDoc* doc = nullptr;
        if (const int status = MovieDocument(doc))
            return status;
        const int64_t rounded = (static_cast<int64_t>(doc->GetFrameRate()) + 0x8000) >> 16;
        rate = static_cast<unsigned long>(static_cast<long>(static_cast<int16_t>(static_cast<uint16_t>(rounded))));
        return kZNXOk;
    }
    int SetFrameRate(unsigned long rate) override
    {
        CSketchDoc* doc = nullptr;
        if (const int status = MovieDocument(doc))
            return status;
        // Only the whole rates Document Settings offers, up to 120 a second.
        if (rate < 1 || rate > 120)
            return kZNXNullArgument;
        return Guarded([&] {
            doc->SetFrameRate(static_cast<int32_t>(rate << 16));
            return int{kZNXOk};
        });
    }
    int GetScreenMode(unsigned long& mode) override
    {
        if (!ContextView())
            return kZNXFailed;
        // The stage view has no screen mode.
        mode = 0;
        return kZNXOk;
    }
};

} // namespace

ZNXSceneModule* SceneModule()
{
    static ZNXSceneModuleDefinition module;
    return &module;
}

ZNXMovieModule* MovieModule()
{
    static ZNXMovieModuleDefinition module;
    return &module;
}

} // namespace importersdk
