/*
 * Walks the layers of the view's page and has the stage redraw each motion span that lies on it,
 * with or without its path. The preference is read once at the start, so it must already hold its
 * new value when this is called.
 */
#include "SketchView/MotionPathsShown.h"

#include "AppFramework/SketchDoc.h"
#include "AppFramework/SketchDocPlayers.h"
#include "SketchView/SketchView.h"
#include "ObjectStore/MotionPathShape.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/StagePlayer.h"
#include "Preferences/KSPreferences.h"

void ShowMotionPathsAgain(CSketchView& view)
{
    const bool always =
        kestoprocore::KSPreferences::GetProfileInt(u"Settings", u"Always Show Motion Paths", 0) != 0;
    CPicPage* page = view.PageObj();
    CSketchDoc* document = view.GetDocument();
    if (page && document) {
        IStagePlayerManager& stage = PlayersOf(*document).GetStagePlayerManager();
        for (CPicObj* child = page->GetFirstChild(); child; child = child->GetNext()) {
            CPicLayer* layer = child->GetCPicLayerPtr();
            // The current layer shows its paths whatever the preference.
            const bool layerShows = layer && (layer->IsCurrent() || page->GetCurrentLayer() == layer);
            for (CPicObj* item = layer ? layer->GetFirstChild() : nullptr; item; item = item->GetNext()) {
                CPicFrame* frame = item->GetCPicFramePtr();
                if (!frame || !frame->IsMotionObject(true) || !frame->HasStagePresence())
                    continue;
                // Null means the path is to stay hidden.
                CMotionPathShape* path = always || layerShows ? frame->GetMotionPathShape() : nullptr;
                // Done for hidden paths too, since a path shown until now has to vanish from the
                // stage.
                stage.CacheChangedObjects(frame, true);
                if (path)
                    path->ShapeChanged();
            }
        }
    }
    // Runs even when there is no page or document.
    view.InvalidateMotionObjectPath(nullptr);
}
