// The rows of the Generate Sprite Sheet dialog: one item per symbol page or
// bitmap of the library, or per symbol or bitmap instance of the stage. An
// item knows its object, its name and frame count, whether it is on the
// sheet, and adds itself to the packer or takes itself off again.
#pragma once

#include <cstdint>
#include <memory>

#include "ksadocmodel/src/Visitor.h"
#include "mivrel/String.h"

class TexturePacker;

class GenerateSpriteSheetDialogData {
public:
    virtual ~GenerateSpriteSheetDialogData() = default;
    GenerateSpriteSheetDialogData(const GenerateSpriteSheetDialogData&) = delete;
    GenerateSpriteSheetDialogData& operator=(const GenerateSpriteSheetDialogData&) = delete;

    // An item for the object, or none: only symbol pages and symbol
    // instances that are no components, bitmap items and bitmap instances
    // give one.
    static std::shared_ptr<GenerateSpriteSheetDialogData> Create(ksadocmodel::IAcceptVisitor* object);

    virtual int64_t NumFrames() = 0;
    virtual CString GetName() = 0;
    // Only the stage kinds keep a name of their own.
    virtual void SetName(const CString& name) = 0;
    // A name to give an unnamed item; `counter` makes it unique.
    virtual CString SuggestName(unsigned long counter) = 0;
    virtual void AddToSpriteSheet(TexturePacker& packer) = 0;
    virtual void RemoveFromSpriteSheet(TexturePacker& packer) = 0;
    virtual ksadocmodel::IAcceptVisitor* GetItem() = 0;
    // The object the packer knows the item's frames by (the page, bitmap or
    // instance itself, not its visitor interface, which may lie elsewhere
    // in the object).
    virtual const void* GetSourceKey() = 0;

    // The item is on the sheet.
    bool included = false;

protected:
    GenerateSpriteSheetDialogData() = default;
};
