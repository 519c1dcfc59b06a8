// What the parts of the find and replace engine share about the object
// tree: the page of an object, the frame above it, an instance of a symbol
// on a page, and one undoable edit of a page.
#pragma once

#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "History/UndoStep.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "Utility/Localizer.h"
#include "mivrel/Exceptions.h"
#include "mivrel/String.h"

namespace kestoauth::findreplace {

// The edit type of a step that changes a frame: a frame script replaced,
// the frame a navigation makes current.
inline constexpr int kEditChangeFrame = 16;

// The localised text of a key.
inline CString Text(const char* key)
{
    return CString(LoadLocalizedText(key));
}

// The page of an object in a page's tree: its root page's owner.
inline CDocumentPage* PageOf(CPicObj* object)
{
    CPicObj* top = object;
    while (top && top->GetParent())
        top = top->GetParent();
    return top && top->IsPicPage() ? static_cast<CPicPage*>(top)->GetOwner() : nullptr;
}

// An instance of `symbol` placed anywhere on `page` (inside a group too),
// the first of the symbol's instance list; null when none is.
inline CPicObj* InstanceOn(CDocumentPage* symbol, CDocumentPage* page)
{
    if (!symbol || !page)
        return nullptr;
    for (CPicSymbol* instance = symbol->GetFirstInstance(); instance; instance = instance->m_nextInstance)
        if (PageOf(instance) == page)
            return instance;
    return nullptr;
}

// The nearest frame above the object (the object itself when it is a
// frame); null past a symbol instance or a shape.
inline CPicFrame* FrameOf(CPicObj* object)
{
    if (object && object->IsPicFrame())
        return static_cast<CPicFrame*>(object);
    for (CPicObj* parent = object ? object->GetParent() : nullptr; parent; parent = parent->GetParent()) {
        if (parent->IsPicFrame())
            return static_cast<CPicFrame*>(parent);
        if (parent->IsPicSymbol() || parent->IsPicShape())
            return nullptr;
    }
    return nullptr;
}

// Runs `change` as one undoable step of the object's page; false (nothing
// changed) when the object is on no page or the change failed, which rolls
// it back.
template <class Change>
bool EditPage(CPicObj* object, const TransactionDescriptor& descriptor, Change change)
{
    return TryAsUndoStep(PageOf(object), descriptor, change);
}

template <class Change>
bool EditPage(CPicObj* object, int editType, Change change)
{
    return EditPage(object, TransactionDescriptor(static_cast<EDIT_TYPE>(editType)), change);
}

}  // namespace kestoauth::findreplace
