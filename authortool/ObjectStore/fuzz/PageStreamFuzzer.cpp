// Reads a page stream from untrusted bytes the way a document page loads
// its content: the flag byte, then the content page (layers, keyframes
// with their sounds, scripts, eases and hints, objects that carry links)
// or the oldest one-shape layout. Damaged data must end in the archive
// exception (or the memory exception of a shape that cannot be built) or
// in a repaired page, never in a crash, and must leave nothing behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ObjectStore/Connection.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/MediaSound.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/tests/HeldDocument.h"
#include "mivrel/Archive.h"
#include "mivrel/Exceptions.h"
#include "mivrel/File.h"
#include "testing/FuzzTarget.h"

namespace {

// An object that starts and accepts links, as script-backed objects do.
class FuzzLinkedNode : public CPicObj
{
    DECLARE_SERIAL(FuzzLinkedNode)
public:
    FuzzLinkedNode() : CPicObj(false)
    {
        m_initiator = new ConnectionInitiator(this);
        m_acceptor = m_initiator;
    }
    ~FuzzLinkedNode() override
    {
        if (m_initiator) {
            m_initiator->RemoveAllIncomingConnections();
            m_initiator->RemoveConnections(nullptr, -1);
        }
        delete m_initiator;
        m_acceptor = nullptr;
        m_initiator = nullptr;
    }
    void Serialize(CArchive& ar) override
    {
        CPicObj::Serialize(ar);
        m_initiator->SerializeXns(ar);
    }
};
IMPLEMENT_SERIAL(FuzzLinkedNode, CPicObj, 1)

} // namespace

KESTO_FUZZ_TARGET(kesto_ObjectStore_page_fuzzer)(const uint8_t* data, size_t size)
{
    static CSketchDoc* doc = [] {
        ObjectStoreClassInit();
        AfxClassInit(RUNTIME_CLASS(FuzzLinkedNode));
        CSketchDoc* d = MakeHeldDocument().release();
        auto* sound = new CMediaSound;   // the document owns it
        sound->Create(HeldModel(*d), true);
        sound->mediaNumber = 1;
        return d;
    }();

    std::vector<uint8_t> bytes(data, data + size);
    CMemFile file(bytes.data(), bytes.size());
    {
        CDocumentPage page(HeldModel(*doc));
        {
            CArchive ar(&file, CArchive::load);
            ar.SetDocument(HeldModel(*doc)->GetArchiveDocument());
            try {
                page.SerializeContent(ar);
            } catch (CArchiveException&) {
            } catch (CMemoryException&) {
            }
        }
        CPicPage* content = page.GetContent();
        page.SetContent(nullptr);
        delete content;
    }
    // What a failed read made is on the lost list; a good read's objects
    // went with the page.
    CPicObj::FreeLostList(true);
    if (CPicPage::s_currentlySerializingPicPage)
        std::abort();
    return 0;
}
