// The bitmap item on the live stage: the player's shared bitmap of its
// pixels, made once and kept until the bitmap's size changes.
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/SharedQXBitmap.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

// The stages that a batch of bitmap updates redraws at its end.
struct PendingStageRedraws {
    int depth = 0;
    std::vector<IStagePlayer*> players;
};

PendingStageRedraws& Pending()
{
    static PendingStageRedraws pending;
    return pending;
}

template <class Visit>
void ForEachObject(CPicObj* object, Visit& visit)
{
    visit(object);
    for (CPicObj* child = object->GetFirstChild(); child; child = child->GetNext())
        ForEachObject(child, visit);
}

// The symbols that show `item`, in their own timelines or in symbols
// placed there, however deep.
std::set<const CDocumentPage*> SymbolsShowing(CDocumentModel* doc, const CMediaBits* item)
{
    std::set<const CDocumentPage*> showing;
    for (bool grew = true; grew;) {
        grew = false;
        for (CDocumentPage* page = doc->GetFirstSymbol(); page; page = page->GetNextPage()) {
            CPicPage* root = page->GetContent();
            if (!root || showing.count(page))
                continue;
            bool shows = false;
            auto visit = [&](CPicObj* object) {
                if (shows)
                    return;
                if (object->IsPicBitmap())
                    shows = static_cast<CPicBitmap*>(object)->GetHeldBits() == item;
                else if (object->IsPicSymbol())
                    shows = showing.count(static_cast<CPicSymbol*>(object)->GetLibraryPage()) != 0;
            };
            ForEachObject(root, visit);
            if (shows) {
                showing.insert(page);
                grew = true;
            }
        }
    }
    return showing;
}

}  // namespace

SharedQXBitmap* CMediaBits::GetSharedBitmap()
{
    if (!sharedBitmap) {
        sharedBitmap = new SharedQXBitmap(bitmap.width, bitmap.height);
        sharedBitmap->SetOwner(this);
        sharedBitmap->LockBitmap();
        if (bitmap.width > 0 && bitmap.height > 0 && bitmap.bits)
            sharedBitmap->GeneratePlayerPreview(this);
    }
    return sharedBitmap;
}

void CMediaBits::ReleaseSharedBitmap()
{
    if (!sharedBitmap)
        return;
    SharedQXBitmap* held = sharedBitmap;
    sharedBitmap = nullptr;
    held->SetOwner(nullptr);
    held->UnlockBitmap();
}

void CMediaBits::Update(int flags)
{
    if (sharedBitmap) {
        if (sharedBitmap->Width() != bitmap.width || sharedBitmap->Height() != bitmap.height)
            ReleaseSharedBitmap();
        else if (bitmap.width > 0 && bitmap.height > 0 && bitmap.bits)
            sharedBitmap->GeneratePlayerPreview(this);
    }
    CMediaElem::Update(flags);
    CDocumentModel* doc = GetDocModel();
    // Its own instances told their parents as they took the new content; a
    // symbol that shows the bitmap inside it tells its parent too, so that
    // rich text holding the symbol in its flow measures it again.
    if ((flags & kUpdateContent) && doc) {
        const std::set<const CDocumentPage*> showing = SymbolsShowing(doc, this);
        if (!showing.empty()) {
            auto visit = [&showing](CPicObj* object) {
                if (!object->IsPicSymbol() || !showing.count(static_cast<CPicSymbol*>(object)->GetLibraryPage()))
                    return;
                if (CPicObj* parent = object->GetParent())
                    parent->InlineGraphicChanged(object);
            };
            for (CDocumentPage* list : {doc->GetFirstPage(), doc->GetFirstSymbol()})
                for (CDocumentPage* page = list; page; page = page->GetNextPage())
                    if (CPicPage* root = page->GetContent())
                        ForEachObject(root, visit);
        }
    }
    if ((flags & kUpdateContent) && doc && CPicObj::sInvalidateUpdatesZuzorArod) {
        if (IStagePlayer* player = doc->GetStagePlayer()) {
            PendingStageRedraws& pending = Pending();
            if (pending.depth == 0)
                player->RedrawStage();
            else if (std::find(pending.players.begin(), pending.players.end(), player) == pending.players.end())
                pending.players.push_back(player);
        }
    }
}

CMediaBits::StageRedrawBatch::StageRedrawBatch()
{
    ++Pending().depth;
}

CMediaBits::StageRedrawBatch::~StageRedrawBatch()
{
    PendingStageRedraws& pending = Pending();
    if (--pending.depth > 0)
        return;
    std::vector<IStagePlayer*> players;
    players.swap(pending.players);
    for (IStagePlayer* player : players)
        player->RedrawStage();
}
