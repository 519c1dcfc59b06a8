// CPicFont: a font library item placed in the object tree. It has no
// picture and no content of its own: it only points at its font item, so
// that a font item can travel where an object must, in the binary document
// form and on the clipboard (a font item copied from the library reaches
// the other document through it).
#pragma once

#include <cstdint>

#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/PicObj.h"

class CFontElem;

// The reference kinds of a placement's record by document version: 0 holds
// the whole font item, 1 its font id.
namespace ksaschemas {
inline constexpr KsaSchemaVersion kPicFont[] = {{0, 5}, {1, 6}};
}  // namespace ksaschemas

class CPicFont : public CPicObj
{
    DECLARE_SERIAL(CPicFont)
public:
    // The identifier the inspector knows font placements by.
    static constexpr int kFontPIID = 3;

    // Unbound.
    CPicFont();
    explicit CPicFont(CFontElem* font);
    ~CPicFont() override;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CPicFont* GetCPicFontPtr() override { return this; }
    using IAcceptVisitor::GetCPicFontPtr;
    bool IsPicFont() const override { return true; }

    // The object record, the reference kind, then the whole font item
    // (kind 0) or, outside a paste, its font id (kind 1, 0 when unbound);
    // inside a paste the paste context records the item. Reading kind 1
    // binds to the live item of that id and counts the reference.
    void Serialize(CArchive& ar) override;
    // Written only while a paste context exists.
    void WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index) override;
    // False when the item's library path cannot be had.
    bool WriteXKSInstance(wadr::IXKSHandler* handler);
    // The item the reader found by library path; bound only while a paste
    // context exists. Always true.
    bool ReadXKS(CFontElem* item);
    // Inside a paste: moves to the item the paste uses for the current one.
    bool SwapMedia(CDocumentModel* doc, bool flag) override;
    // The font item, unless it was deleted.
    CLibraryItem* FindInLibrary() override;
    int GetPIID() override { return kFontPIID; }

    // The bound item while it is alive (still in the font list of the
    // document it was bound in and not deleted), else null.
    CFontElem* GetFont() const;
    void SetFont(CFontElem* font);

    bool CanHaveInstanceName() override { return false; }

private:
    CFontElem* m_font = nullptr;
    // The document whose font list held the item when it was bound.
    CDocumentModel* m_fontDoc = nullptr;
};
