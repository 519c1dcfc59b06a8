// CPicSoundCreator: a sound library item as an object of the document tree,
// with no picture of its own. It is what travels where a library sound must
// act as an object: exporting one library sound to a sound file, and copying
// and pasting sounds between documents. It holds one use of its item.
// Keyframes that play a sound point at the item directly, not through it.
#pragma once

#include <cstdint>

#include "ObjectStore/PicObj.h"

class CMediaElem;
class CMediaSound;

class CPicSoundCreator : public CPicObj
{
    DECLARE_SERIAL(CPicSoundCreator)
public:
    // The square every sound object occupies, in twips.
    static constexpr int32_t kHalfSide = 1024;

    CPicSoundCreator();
    // Leaves the live stage, then gives the item's use back.
    ~CPicSoundCreator() override;

    void Accept(ksadocmodel::IVisitor& visitor) override;
    void Accept(ksadocmodel::IConstVisitor& visitor) const override;
    CPicSoundCreator* GetCPicSoundCreatorPtr() override { return this; }
    using IAcceptVisitor::GetCPicSoundCreatorPtr;
    bool IsPicSound() const override { return true; }

    // Schema 0, then the item through the paste context while one runs,
    // else its media number. No base record.
    void Serialize(CArchive& ar) override;
    bool GetSerializeWarning(int, CStringArray&) override { return false; }
    // Written only while a paste context exists.
    void WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile* file, int index) override;
    bool WriteXKSInstance(wadr::IXKSHandler* handler);
    // The item the reader found by library path (null for none); bound only
    // while a paste context exists.
    bool ReadXKS(CMediaElem* item);
    bool SwapMedia(CDocumentModel* doc, bool flag) override;

    void GetBounds(CPicBounds* bounds, bool noCenters = false, bool allLayers = true) override;
    void GetEffectBounds(CPicBounds* bounds, MATRIX* matrix) override;
    bool HasFilterInside() override { return false; }
    void GetPerspectiveBounds(CPicBounds* bounds, Matrix3D* matrix, SPOINT* corners) override;
    void ClearHiddenLayerBitMap() override {}
    bool HasHiddenLayer() override { return false; }
    CLibraryItem* FindInLibrary() override;

    // Moves the object's use to `sound` (null for none).
    void SetSound(CMediaSound* sound);
    CMediaSound* GetSound() const { return m_sound; }
    uint16_t GetMediaNumber() const { return m_mediaNumber; }

private:
    void Bind(CMediaSound* sound);

    uint16_t m_mediaNumber = 0;
    CMediaSound* m_sound = nullptr;
};
