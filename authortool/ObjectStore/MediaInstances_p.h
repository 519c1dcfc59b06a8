// Library edits of the instances that show a media item.
#pragma once

#include <vector>

#include "History/EditType.h"
#include "History/TransactionDescriptor.h"
#include "History/Undo.h"
#include "ObjectStore/DocumentPage.h"
#include "mivrel/Time.h"

namespace mediainstances {

// Runs `edit(instance)` as one library step on the instance's page.
template <class Instance, class Edit>
void AsLibraryStep(Instance* instance, Edit&& edit)
{
    TransactionBlock block(instance->OwnerPage());
    block.BeginTransaction(CDocumentPage::kTransEdit, TransactionDescriptor(edittype::kModifyLibrary));
    edit(instance);
    block.EndTransaction();
}

// Clears each instance: one library step each when undoable, else at once
// with its page's library date brought up to now.
template <class Instance>
void ClearInstances(const std::vector<Instance*>& instances, bool undoable)
{
    for (Instance* instance : instances) {
        if (undoable) {
            AsLibraryStep(instance, [](Instance* i) { i->Clear(); });
            continue;
        }
        CDocumentPage* page = instance->OwnerPage();
        instance->Clear();
        page->SetModDateForLibrary(CTime::GetCurrentTime());
    }
}

} // namespace mediainstances
