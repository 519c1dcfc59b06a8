// Reads the input as a stored statement list, renders it, and writes what
// was read for an old and the current document version (which converts the
// statements too new for the old one). Every statement read is also put
// through the editor's questions: implied braces from its stored line, a
// copy, validation, a marked listing and its stored line taken back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "ActionsPanel/UIAction.h"
#include "AppFramework/DocumentBase.h"
#include "AppFramework/SketchDocVersions.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(kesto_ActionsPanel_list_fuzzer)(const uint8_t* data, size_t size)
{
    CMemFile file;
    file.Write(data, size);
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    UIActionList list;
    try {
        list.Serialize(ar);
    } catch (const CException&) {
    }
    (void)list.ToSource(0, 0);
    (void)list.ToSource(1, 1);
    (void)list.NestingLevel(list.GetCount() - 1);
    for (int i = 0; i < list.GetCount(); ++i) {
        UIAction* action = list.GetAt(i);
        action->MarkIfImpliedBrace(&list, i);
        (void)action->IsSelectable();
        std::unique_ptr<UIAction> copy(action->Clone());
        if (copy->GetActionType() != action->GetActionType() || copy->GetParamCount() != action->GetParamCount())
            std::abort();
        (void)copy->Validate();
        (void)copy->GetActionText(1);
        copy->UpdateFromFormattedActionText(false);
        copy->UpdateFromFormattedActionText(true);
        (void)copy->GetActionText(0);
    }
    for (int version : {5, 6, 7, 130}) {
        const HeldDocument docHeld = MakeHeldDocument();
        CSketchDoc& doc = *docHeld;
        VersionsOf(doc).SetKsaVersionForSaveAs(version);
        CMemFile out;
        CArchive store(&out, CArchive::store);
        store.SetDocument(&DocumentOf(doc));
        list.Serialize(store);
        store.Close();
        // What was written reads back.
        out.SeekToBegin();
        CArchive load(&out, CArchive::load);
        UIActionList back;
        back.Serialize(load);
    }
    list.DestroyActions();
    return 0;
}
