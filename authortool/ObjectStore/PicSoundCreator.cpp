/*
 * Lets a library sound travel as an object of the document tree, holding a counted use of one
 * CMediaSound and its media number. Bind takes the use and sets the number, SetSound gives the old
 * use back first, and the destructor gives back the last one. The global theClipContext selects
 * the stored form: with it, Serialize passes the sound through the context, and without it only
 * the number is written. The XKS methods do nothing without that context, yet still report
 * success. With no picture to measure, the bounds methods start from one fixed square.
 */
#include "ObjectStore/PicSoundCreator.h"

#include <string>

#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/ProjectedInFront.h"
#include "ObjectStore/ThreeDInstance.h"
#include "ObjectStore/ClipContext.h"
#include "XKS/XKSHandler.h"
#include "mivrel/Archive.h"

IMPLEMENT_SERIAL(CPicSoundCreator, CPicObj, 1)

namespace {

// Documents of this version and below keep sound objects as prototype
// elements.
constexpr int kLastVersionWithSoundPrototype = 114;

// Centred on the object's origin, 2 * 1024 = 2048 twips a side.
const SRECT kSquare{-CPicSoundCreator::kHalfSide, CPicSoundCreator::kHalfSide, -CPicSoundCreator::kHalfSide,
                    CPicSoundCreator::kHalfSide};

}  // namespace

CPicSoundCreator::CPicSoundCreator() = default;

CPicSoundCreator::~CPicSoundCreator()
{
    // Stage cleanup runs first, while the object is still a complete CPicSoundCreator and still
    // holds its sound.
    CleanUpInStagePlayerForDestructor();
    if (m_sound)
        m_sound->Release();
}

void CPicSoundCreator::Accept(ksadocmodel::IVisitor& visitor)
{
    visitor.VisitCPicSoundCreator(this);
}

void CPicSoundCreator::Accept(ksadocmodel::IConstVisitor& visitor) const
{
    visitor.VisitCPicSoundCreator(this);
}

// Takes a use of the new sound but gives none back, so m_sound must hold no use when this is
// called. A null sound leaves the number at 0.
void CPicSoundCreator::Bind(CMediaSound* sound)
{
    m_sound = sound;
    m_mediaNumber = sound ? sound->mediaNumber : 0;
    if (sound)
        sound->AddRef();
}

void CPicSoundCreator::SetSound(CMediaSound* sound)
{
    if (m_sound)
        m_sound->Release();
    m_sound = nullptr;
    Bind(sound);
}

// Nothing in the stream tells whether a context reference or a 16-bit number follows the schema
// byte, so an archive stored under a context must also be read under one.
void CPicSoundCreator::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << uint8_t{0};
        if (theClipContext)
            theClipContext->WriteMediaReference(ar, m_sound);
        else
            ar << m_mediaNumber;
        return;
    }
    uint8_t schema = 0;
    ar >> schema;
    if (theClipContext) {
        CMediaElem* item = theClipContext->ReadMediaReference(ar);
        if (item && item->IsMediaSound()) {
            // The reference holds the one use the object keeps.
            m_sound = static_cast<CMediaSound*>(item);
            m_mediaNumber = m_sound->mediaNumber;
        } else if (item) {
            // An item of another kind is not kept, so the use that came with the reference is
            // given back.
            item->Release();
        }
        return;
    }
    uint16_t number = 0;
    ar >> number;
    CDocumentModel* doc = DocumentModelOf(ar);
    // The number is kept even when the document has no such sound, so storing the object again
    // writes the same number although m_sound is null.
    m_mediaNumber = number;
    if (CMediaSound* sound = CMediaSound::FindSound(doc, number)) {
        m_sound = sound;
        sound->AddRef();
    }
}

void CPicSoundCreator::WriteXKS(wadr::IXKSHandler* handler, wadr::CXKSFile*, int)
{
    WriteXKSInstance(handler);
}

// A failure inside the try, including the throw for a sound without a library path, ends as a
// false result, which WriteXKS ignores.
bool CPicSoundCreator::WriteXKSInstance(wadr::IXKSHandler* handler)
{
    if (!theClipContext)
        return true;
    try {
        CString path;
        if (!m_sound || !m_sound->GetLibraryPath(path))
            throw 1;
        const std::string name = path.ToUtf8();
        CDocumentModel* doc = CDocumentModel::GetActiveModelForXKS();
        // A save as version 115 gets the sound instance element, one as 114 the prototype element.
        // With no active document the prototype form is written too.
        if (doc && doc->GetKsaVersionForSaveAs() > kLastVersionWithSoundPrototype) {
            CheckXKSResult(handler->addDOMSoundInstance(name.c_str()));
        } else {
            wadr::CWDPrivAttrs attributes;
            attributes.setValue("libraryItemName", name.c_str());
            CheckXKSResult(handler->startPrototypeElement("DOMSoundInstance", &attributes, nullptr, nullptr));
            CheckXKSResult(handler->endPrototypeElement("DOMSoundInstance", nullptr, nullptr));
        }
    } catch (...) {
        return false;
    }
    return true;
}

bool CPicSoundCreator::ReadXKS(CMediaElem* item)
{
    if (theClipContext && item && item->IsMediaSound())
        SetSound(static_cast<CMediaSound*>(item));
    return true;
}

// Asks the paste context for the sound to use in place of the present one. Whether or not it
// yields a sound, the base class still does its own swap.
bool CPicSoundCreator::SwapMedia(CDocumentModel* doc, bool flag)
{
    if (!doc || !theClipContext || !m_sound)
        return CPicObj::SwapMedia(doc, flag);
    CMediaSound* before = m_sound;
    CMediaElem* taken = theClipContext->ReadMedia(before);
    if (!taken || !taken->IsMediaSound())
        return CPicObj::SwapMedia(doc, flag);
    auto* result = static_cast<CMediaSound*>(taken);
    if (result != m_sound)
        SetSound(result);
    if (!before->GetSourcePath().IsEmpty()) {
        result->CacheSourceFileForXKS(before->GetAbsPathName());
        result->contentModified = true;
        result->xksContentModified = true;
    }
    return CPicObj::SwapMedia(doc, flag);
}

void CPicSoundCreator::GetBounds(CPicBounds* bounds, bool, bool)
{
    SRECT square = kSquare;
    bounds->Add(&square);
}

void CPicSoundCreator::GetEffectBounds(CPicBounds* bounds, MATRIX* matrix)
{
    if (matrix) {
        SRECT placed;
        MatrixTransformRect(matrix, &kSquare, &placed);
        bounds->Add(&placed);
    }
    GetBounds(bounds, false, true);
}

void CPicSoundCreator::GetPerspectiveBounds(CPicBounds* bounds, Matrix3D* matrix, SPOINT* corners)
{
    SRECT square = kSquare;
    if (matrix) {
        SRECT projected;
        ProjectedPlaneContents::Gather(square);
        Project2DBoundsInFront(GetStagePlayer(), matrix, &square, &projected, corners);
        square = projected;
    }
    bounds->Add(&square);
}

CLibraryItem* CPicSoundCreator::FindInLibrary()
{
    return m_sound;
}
