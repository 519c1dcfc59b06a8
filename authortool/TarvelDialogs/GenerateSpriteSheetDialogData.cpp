/*
 * Wraps one document object as a row of the dialog, with a separate item class for each of the
 * four kinds of object that can be packed. Create sends a visitor to the object, and the object's
 * own class decides which item is made, or that none is. Library pages and bitmaps take their name
 * from the library, while stage instances can be given one through SetName. Adding and removing
 * set the included flag and tell the packer in the same call, so both must go through these
 * methods to stay in step. The items hold plain pointers and do not own the objects, which must
 * outlive them.
 */
#include "TarvelDialogs/GenerateSpriteSheetDialogData.h"

#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicSymbol.h"
#include "SpriteSheets/src/TexturePacker.h"
#include "Utility/CStringZ.h"

namespace {

// With the default text, library name "Ball" and counter 2 give "Ball instance 2". The pattern is
// a localized string, so other languages may order it differently.
CString InstanceName(const CString& libraryName, unsigned long counter)
{
    CStringZ text;
    text.ReplaceInString("$$$/Dialog/SpriteSheet/SymbolInstanceName=@0 instance @1", libraryName,
                         CString::FromUtf8(std::to_string(counter)));
    return CString(text);
}

bool IsComponent(CDocumentPage* page)
{
    return page->GetPropertySymbol().IsSmart();
}

class GenerateSpriteSheetDocumentData final : public GenerateSpriteSheetDialogData {
public:
    explicit GenerateSpriteSheetDocumentData(CDocumentPage* page) : m_page(page) {}
    int64_t NumFrames() override
    {
        // Create makes no item for a page without content, so -1 can only come up if the content
        // has gone since then.
        CPicPage* content = m_page->GetContent();
        return content ? content->GetNumFrames(true) : -1;
    }
    CString GetName() override
    {
        CString name;
        m_page->GetNameForLibrary(name);
        return name;
    }
    // The name belongs to the library, so a name given here is dropped, and SuggestName returns
    // the library name whatever the counter.
    void SetName(const CString&) override {}
    CString SuggestName(unsigned long) override { return GetName(); }
    void AddToSpriteSheet(TexturePacker& packer) override
    {
        included = true;
        packer.AddSymbol(m_page, -1, -1);
    }
    void RemoveFromSpriteSheet(TexturePacker& packer) override
    {
        included = false;
        packer.RemoveSymbol(m_page);
    }
    ksadocmodel::IAcceptVisitor* GetItem() override { return m_page; }
    const void* GetSourceKey() override { return m_page; }

private:
    CDocumentPage* m_page;
};

class GenerateSpriteSheetMediaBitsData final : public GenerateSpriteSheetDialogData {
public:
    explicit GenerateSpriteSheetMediaBitsData(CMediaBits* bits) : m_bits(bits) {}
    int64_t NumFrames() override { return 1; }
    CString GetName() override
    {
        CString name;
        m_bits->GetNameForLibrary(name);
        return name;
    }
    void SetName(const CString&) override {}
    CString SuggestName(unsigned long) override { return GetName(); }
    void AddToSpriteSheet(TexturePacker& packer) override
    {
        included = true;
        packer.AddBitmap(m_bits);
    }
    void RemoveFromSpriteSheet(TexturePacker& packer) override
    {
        included = false;
        packer.RemoveBitmap(m_bits);
    }
    ksadocmodel::IAcceptVisitor* GetItem() override { return m_bits; }
    const void* GetSourceKey() override { return m_bits; }

private:
    CMediaBits* m_bits;
};

class GenerateSpriteSheetPicSymbolData final : public GenerateSpriteSheetDialogData {
public:
    explicit GenerateSpriteSheetPicSymbolData(CPicSymbol* instance) : m_instance(instance) {}
    int64_t NumFrames() override
    {
        // An instance whose symbol is gone counts as 0 frames, where the library page item reports
        // -1.
        CPicPage* timeline = m_instance->Symbol();
        return timeline ? timeline->GetNumFrames(true) : 0;
    }
    // The instance's own name on the stage wins over the one kept here. The result is empty until
    // SetName is called for an unnamed instance, and that is how the model sees that a name is
    // needed.
    CString GetName() override
    {
        if (m_instance->CanHaveInstanceName()) {
            CString instanceName;
            m_instance->GetPIInstanceName(instanceName);
            if (!instanceName.IsEmpty())
                return instanceName;
        }
        return m_name;
    }
    void SetName(const CString& name) override { m_name = name; }
    CString SuggestName(unsigned long counter) override
    {
        // Stays empty if the instance has no library page; the suggestion then differs from others
        // by its counter alone.
        CString library;
        if (CDocumentPage* page = m_instance->GetLibraryPage())
            page->GetNameForLibrary(library);
        return InstanceName(library, counter);
    }
    void AddToSpriteSheet(TexturePacker& packer) override
    {
        included = true;
        // The name goes to the packer together with the instance, so an unnamed item needs its
        // SetName call before it is added.
        packer.AddSymbol(m_instance, GetName(), -1, -1);
    }
    void RemoveFromSpriteSheet(TexturePacker& packer) override
    {
        included = false;
        packer.RemoveSymbol(m_instance);
    }
    ksadocmodel::IAcceptVisitor* GetItem() override { return m_instance; }
    const void* GetSourceKey() override { return m_instance; }

private:
    CPicSymbol* m_instance;
    CString m_name;
};

class GenerateSpriteSheetPicBitmapData final : public GenerateSpriteSheetDialogData {
public:
    explicit GenerateSpriteSheetPicBitmapData(CPicBitmap* instance) : m_instance(instance) {}
    int64_t NumFrames() override { return 1; }
    // Bitmap instances are never asked for a name of their own, so this is empty until SetName.
    CString GetName() override { return m_name; }
    void SetName(const CString& name) override { m_name = name; }
    CString SuggestName(unsigned long counter) override
    {
        CString library;
        if (CMediaBits* bits = m_instance->GetBits())
            bits->GetNameForLibrary(library);
        return InstanceName(library, counter);
    }
    void AddToSpriteSheet(TexturePacker& packer) override
    {
        included = true;
        packer.AddBitmap(m_instance, GetName());
    }
    void RemoveFromSpriteSheet(TexturePacker& packer) override
    {
        included = false;
        packer.RemoveBitmap(m_instance);
    }
    ksadocmodel::IAcceptVisitor* GetItem() override { return m_instance; }
    const void* GetSourceKey() override { return m_instance; }

private:
    CPicBitmap* m_instance;
    CString m_name;
};

} // namespace

// Decides from the object's class which item, if any, stands for it; every
// class not named here ends in VisitDefault and gives none.
class SpriteSheetDialogDataCreator final : public ksadocmodel::IVisitor {
public:
    void VisitCDocumentPage(CDocumentPage* page) override
    {
        if (page->GetContent() && !IsComponent(page))
            made = std::make_shared<GenerateSpriteSheetDocumentData>(page);
    }
    void VisitCPicSymbol(CPicSymbol* instance) override
    {
        // The page is tested before IsComponent, which dereferences it. An instance without a
        // symbol or a library page gives no item.
        CDocumentPage* page = instance->GetLibraryPage();
        if (instance->Symbol() && page && !IsComponent(page))
            made = std::make_shared<GenerateSpriteSheetPicSymbolData>(instance);
    }
    void VisitCPicBitmap(CPicBitmap* instance) override
    {
        made = std::make_shared<GenerateSpriteSheetPicBitmapData>(instance);
    }
    void VisitCMediaBits(CMediaBits* bits) override { made = std::make_shared<GenerateSpriteSheetMediaBitsData>(bits); }
    void VisitDefault(ksadocmodel::IAcceptVisitor*) override {}

    // Stays null when the object is refused or its class has no item; Create passes that on.
    std::shared_ptr<GenerateSpriteSheetDialogData> made;
};

// Callers may hand in the result of a failed dynamic_cast, as null gives no item. The creator
// lives only for this call, and the shared pointer carries the item out.
std::shared_ptr<GenerateSpriteSheetDialogData> GenerateSpriteSheetDialogData::Create(ksadocmodel::IAcceptVisitor* object)
{
    if (!object)
        return nullptr;
    SpriteSheetDialogDataCreator creator;
    object->Accept(creator);
    return creator.made;
}
