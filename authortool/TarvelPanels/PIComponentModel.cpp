/*
 * Copies a component instance's parameter values into the model and writes edited ones back inside
 * one transaction. Loading synchronizes the instance with its definition before copying; writing
 * compares first, then saves undo state, sets the values and updates what depends on them:
 * visibility, rotation and the drawing. Both directions find the instance through the same target
 * lookup, so they handle the same two kinds of object.
 */
#include "TarvelPanels/PIComponentModel.h"

#include "AppFramework/SketchDoc.h"
#include "Components/ComponentDefinition.h"
#include "Components/PropertyInstance.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/PicSymbol.h"
#include "Publish/PubSwfProperties.h"
#include "SketchView/SketchView.h"
#include "mivrel/Exceptions.h"

namespace tarvel {

namespace {

// The leaf of a library item's name (folders stripped).
CString LeafName(CLibraryItem* item)
{
    if (!item)
        return CString();
    CString name;
    item->GetNameForLibrary(name);
    const std::u16string text = name.Str();
    // "Controls/Slider" gives "Slider"; a name without a slash is returned whole.
    const size_t slash = text.rfind(u'/');
    return slash == std::u16string::npos ? name : CString(text.substr(slash + 1));
}

} // namespace

CPicObj* PIComponentModel::GetTarget() const
{
    return GetManager() ? LiveFocusObject() : nullptr;
}

CPropertyInstance* PIComponentModel::PropertyInstanceOf(CPicObj* object)
{
    if (!object)
        return nullptr;
    if (CPicSymbol* sprite = object->IsPicSymbol() ? object->GetCPicSymbolPtr() : nullptr)
        return &sprite->GetPropertyInstance();
    if (CPicSwf* swf = object->IsPicSwf() ? object->GetCPicSwfPtr() : nullptr)
        return &swf->GetPropertyInstance();
    return nullptr;
}

void PIComponentModel::SetTargetInfo()
{
    PISymbolModel::SetTargetInfo();
    CPicObj* target = GetTarget();
    CPropertyInstance* instance = PropertyInstanceOf(target);
    if (!instance)
        return;
    CPropertySymbol* definition = nullptr;
    if (target->IsPicSwf()) {
        // A compiled clip's definition hangs on the instance itself, whereas a movie clip's comes
        // from its library page and counts only if that page's property symbol is smart. Without a
        // definition the old parameters are cleared, so none remain from an earlier target.
        definition = instance->m_definition;
        if (!definition) {
            parameters.Clear();
            return;
        }
    } else {
        CPicSymbol* sprite = target->GetCPicSymbolPtr();
        CDocumentPage* page = sprite->GetLibraryPage();
        if (!page || page->GetSymbolType() != CDocumentPage::kMovieClip || !page->GetPropertySymbol().IsSmart()) {
            parameters.Clear();
            return;
        }
        definition = &page->GetPropertySymbol();
    }
    definition->GetUserProps();
    parametersLocked = definition->m_parametersLocked != 0;
    // Synchronizing has to precede the copy, or the model would hold values from before it.
    instance->SynchronizeParameters();
    parameters = instance->m_instanceProps;
}

void PIComponentModel::UpdateObjProperties()
{
    CSketchView* view = GetManager() ? GetSketchView() : nullptr;
    CDocumentPage* page = view ? view->GetPage() : nullptr;
    CPicObj* target = GetTarget();
    CPropertyInstance* instance = PropertyInstanceOf(target);
    if (!page || !instance)
        return;
    CUserProps values(parameters);
    // Equal values return before a transaction is opened, so an unchanged panel adds no undo step.
    if (instance->m_instanceProps.IsEqual(values, 0))
        return;
    // Exactly one of these two is set, because an instance was found above only for these kinds;
    // the else branches below rely on that.
    CPicSymbol* sprite = target->IsPicSymbol() ? target->GetCPicSymbolPtr() : nullptr;
    CPicSwf* swf = target->IsPicSwf() ? target->GetCPicSwfPtr() : nullptr;
    TransactionBlock block(page);
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(kEditUndefined));
    try {
        if (sprite)
            sprite->SaveUndo();
        else
            swf->SaveUndo();
        bool targets = false;
        int before = 0;
        // The symbol info is read on both sides of the write, since the rotation update further
        // down depends on whether it changed.
        view->GetSymbolInfo(target, &targets, &before);
        instance->m_instanceProps.Set(&values);
        int after = 0;
        view->GetSymbolInfo(target, nullptr, &after);
        if (GraphicEffectInstance* effect = target->GetGraphicEffect()) {
            bool hasVisible = false;
            bool visible = true;
            effect->GetComponentVisibleInfo(hasVisible, visible);
            if (hasVisible) {
                // The effect saves its own undo state before its visibility changes, separately
                // from the object's.
                effect->DoSaveUndo();
                effect->SetVisible(visible);
            }
        }
        bool slider = false;
        // The library name is looked up only when the view did not already report the object
        // through the flag, and it counts only for script version 3 or later.
        if (!targets) {
            CPubSwfProperties settings;
            if (CSketchDoc* doc = GetDocument()) {
                settings.Init(doc);
                settings.Load();
                CLibraryItem* item = sprite ? static_cast<CLibraryItem*>(sprite->GetLibraryPage()) : swf->FindInLibrary();
                slider = settings.actionScriptVersion >= 3 && LeafName(item) == CString(u"Slider");
            }
        }
        if ((targets || slider) && before != after)
            view->UpdateSymbolRotation(target, after);
        target->Invalidate(1);
        block.EndTransaction();
    } catch (CException* e) {
        // Thrown pointers and thrown objects are both caught. Either way the transaction is
        // aborted and then still ended, and the exception goes no further.
        block.AbortTransaction(e);
        block.EndTransaction();
    } catch (CException& e) {
        block.AbortTransaction(&e);
        block.EndTransaction();
    }
}

} // namespace tarvel
