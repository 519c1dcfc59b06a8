// The display of an object that plays a movie in it (a script-backed
// object, a compiled clip): one per parent, made and loaded the first time,
// then updated.
#pragma once

#include "ObjectStore/DrawContext.h"
#include "ObjectStore/PicObj.h"
#include "ObjectStore/StageDisplayObject.h"

template <class T>
StageDisplayObject* CPicObj::PlaceLoadedDisplay(T* self, DrawContext* ctx)
{
    bool made = false;
    StageDisplayObject* display = PlaceOwnDisplay(ctx, true, [&] { return self->CreateDisplayObject(ctx); }, &made);
    if (!display)
        return nullptr;
    display->SetView(ctx->view);
    if (made)
        self->LoadDisplayObject(display, ctx);
    else
        self->UpdateDisplayObject(display, ctx);
    PrepareSelectionFeedback(display);
    return display;
}
