// Reads the input as an old action list (a count and the oldest action
// records) for a frame and for a button, converting and rendering what was
// read; the first byte picks the list form or the single record of the
// oldest keyframes and buttons.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ASCompiler/AuthASCompiler.h"
#include "ObjectStore/ActionContainer.h"
#include "ObjectStore/PicSymbol.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

KESTO_FUZZ_TARGET(fuzz_old_actions)(const uint8_t* data, size_t size)
{
    // No document is made, so the script parser is installed here.
    InstallScriptParser();
    if (size < 1)
        return 0;
    const bool single = (data[0] & 1) != 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    CFrameActionContainer frame;
    CPicSymbol button(false);
    button.SetBehavior(1);
    for (CActionContainer* container : {static_cast<CActionContainer*>(&frame), &button.Actions()}) {
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        try {
            if (single)
                container->SerializeOldAction(ar);
            else
                container->SerializePicActions(ar);
        } catch (const CException&) {
        }
        (void)container->GetActionText();
    }
    return 0;
}
