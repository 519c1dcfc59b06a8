// The reading handler: construction, shared state, failures, the document,
// its timelines, layers and keyframes, the container kinds and the look-ups
// the other event groups use.
#include "XKSBinding/KestoXKS.h"

#include "Components/SwcCache.h"

#include "Library/LibraryController.h"
#include "ObjectStore/LibraryDocument.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/MediaElem.h"
#include "ObjectStore/XKSGraphicEffects.h"
#include "ObjectStore/MorphShapeXKS.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicPage.h"
#include "Utility/TraceHost.h"
#include "XKSBinding/KestoXKSDocument.h"
#include "XKSBinding/KestoXKS_p.h"
#include "XKS/XKSConversions.h"

#include <algorithm>

namespace {

// Addresses no object has: the skip marker of both stacks.
alignas(8) char gSkipMarker[8];

const char* const kDamagedText =
    "$$$/IDS_LOADPAGE_OTHER=Could not load scene into memory. Your document may be damaged.";

}  // namespace

// One record serves every handler, and Warning and Fatal return its address. A later failure
// overwrites an earlier one, so a caller must read the record before it sends the next event.
xqelt::QELTError CKestoXKSHandler::sQELTError;
// The marker is only ever compared, never dereferenced or deleted, because no object lives at that
// address. Code that takes an entry off a stack has to test for it first.
CPicObj* const CKestoXKSHandler::kSkipObject = reinterpret_cast<CPicObj*>(gSkipMarker);
CKestoObject* const CKestoXKSHandler::kSkipOwner = reinterpret_cast<CKestoObject*>(gSkipMarker);

namespace xksread {

// The flag lasts as long as the program, not one read, so a second damaged document adds no line
// through this function. TraceDamaged writes each time.
void TraceDamagedOnce()
{
    static bool told = false;
    if (told)
        return;
    told = true;
    SketchUtilities::AppendMessageToTrace(kDamagedText);
}

void TraceDamaged()
{
    SketchUtilities::AppendMessageToTrace(kDamagedText);
}

}  // namespace xksread

CKestoXKSHandler::CKestoXKSHandler(CDocumentModel* doc, wadr::CXKSFile* file, bool documentHandler,
                                   bool clipboardDocument, const char16_t* href)
    : m_bDocumentHandler(documentHandler)
{
    // The document handler sets up the statics that nested handlers share, so it must be built
    // before them. Clearing the item map keeps the items of an earlier read from being found in
    // this one.
    if (documentHandler) {
        m_pDOMDocumentHandler = this;
        m_LibraryItemMap.clear();
        xksread::AcquireShapeData();
    }
    m_bClipboardDocument = clipboardDocument;
    m_pModel = doc;
    m_pXKSFile = file;
    m_bFixTempSymbol = false;
    // Every handler pushes one name and its destructor pops one, so nested handlers must end in
    // the reverse order of their making. A null or empty name becomes the fixed name of the main
    // file, which keeps the list balanced for that case too.
    m_vectorHrefs.push_back(href && *href ? CString(href) : CString(u"mainxksdoc"));
}

CKestoXKSHandler::~CKestoXKSHandler()
{
    // A read that stopped early (or a damaged document whose elements nest
    // where they should not) leaves objects that never joined the model.
    while (!m_objectStack.empty()) {
        CPicObj* object = m_objectStack.back();
        m_objectStack.pop_back();
        // An object with a parent belongs to that parent and is left alone. The open keyframe
        // needs no deletion of its own, since startDOMFrame pushed it on this stack.
        if (object && object != kSkipObject && !object->GetParent())
            delete object;
    }
    // A layer made here gets its parent only in endDOMLayer, while the first layer of a symbol
    // already sits in its page. No parent therefore means that this handler still owns it.
    if (m_pCurrentLayer && !m_pCurrentLayer->GetParent())
        delete m_pCurrentLayer;
    DropPendingScene();
    DropCustomIcon();
    delete m_pPendingPersistentData;
    delete m_poseMatrices;
    if (!m_vectorHrefs.empty())
        m_vectorHrefs.pop_back();
    // Only the registered document handler tears down the shared state. A nested handler that ends
    // must leave the map, the shape data and the rejected values to the handlers still reading.
    if (m_bDocumentHandler && m_pDOMDocumentHandler == this) {
        m_pDOMDocumentHandler = nullptr;
        m_LibraryItemMap.clear();
        xksread::ReleaseShapeData();
        m_invalidAttributes.clear();
        m_vectorHrefs.clear();
    }
}

void CKestoXKSHandler::SetProcessingXKSFile(bool processing)
{
    m_processingXKSFile = processing;
    if (!processing)
        m_pXKSModel = nullptr;
    // The flag is cleared at the start and at the end of processing, so whoever wants to know
    // about a parsing error must look before calling this with false.
    m_xksParsingError = false;
}

xqelt::QELTError* CKestoXKSHandler::Warning()
{
    // Only the severity is set here; the other fields keep what the last use left in them. Callers
    // see the failure by the pointer not being null, as startDOMDocument2 does.
    sQELTError.m_severity = 0;
    return &sQELTError;
}

xqelt::QELTError* CKestoXKSHandler::Fatal()
{
    sQELTError.reset();
    sQELTError.set(xqelt::kQELTErrorImport, 1, xqelt::kQELTSeverityError);
    return &sQELTError;
}

CPicObj* CKestoXKSHandler::TopObject() const
{
    // An empty stack and a skipped element both answer null, so the marker never reaches a caller
    // as if it were an object.
    if (m_objectStack.empty() || m_objectStack.back() == kSkipObject)
        return nullptr;
    return m_objectStack.back();
}

CKestoObject* CKestoXKSHandler::TopOwner() const
{
    if (m_dataOwnerStack.empty() || m_dataOwnerStack.back() == kSkipOwner)
        return nullptr;
    return m_dataOwnerStack.back();
}

const std::set<std::string>& CKestoXKSHandler::SkippedKinds() const
{
    // The set is kept on the document handler so that nested files add to the same one. With no
    // document handler registered, the handler uses its own.
    const CKestoXKSHandler* owner = m_pDOMDocumentHandler ? m_pDOMDocumentHandler : this;
    return owner->m_skippedKinds;
}

void CKestoXKSHandler::NoteSkipped(const char* what)
{
    CKestoXKSHandler* owner = m_pDOMDocumentHandler ? m_pDOMDocumentHandler : this;
    // The insertion fails when the kind is already in the set, which limits the trace to one line
    // for each kind however many elements of it are met.
    if (!owner->m_skippedKinds.insert(what).second)
        return;
    const CString line = CString(u"Not read from the document: ") + what;
    SketchUtilities::AppendMessageToTrace(line.GetString());
}

bool CKestoXKSHandler::IsParsingPackage(const CString& href) const
{
    // The list holds the files of the handlers now alive, outermost first, so a match means that
    // the file is already being read further up. Case is ignored.
    return std::any_of(m_vectorHrefs.begin(), m_vectorHrefs.end(),
                       [&](const CString& h) { return h.CompareNoCase(href.GetString()) == 0; });
}

CLibraryItem* CKestoXKSHandler::GetLibraryItemWithPath(const CString& path) const
{
    // Items registered during this read come first; the controller's library is searched only when
    // the map has no entry for the path.
    auto it = m_LibraryItemMap.find(path);
    if (it != m_LibraryItemMap.end())
        return it->second;
    if (CLibraryController* controller = GetLibraryController(m_pModel))
        if (CLibraryItem* item = controller->GetItems().GetItemWithPath(path))
            return item;
    return nullptr;
}

const char* CKestoXKSHandler::FindBadAttributeValue(const char* name, CPicObj* owner)
{
    CKestoXKSHandler* holder = m_pDOMDocumentHandler ? m_pDOMDocumentHandler : this;
    const char* found = nullptr;
    // The loop runs on after a match: every matching record is marked taken and the last one wins.
    // With untaken values A and B for the same name and owner, the call returns B and the next
    // call returns null. The pointer leads into the record, so it must be used before the list
    // grows or is cleared.
    for (XKSInvalidAttribute& record : holder->m_invalidAttributes) {
        if (!record.hasName || !record.hasValue || record.taken || !name || record.name != name)
            continue;
        // A null owner matches records of any owner, while a given owner must be the one noted in
        // handleError.
        if (owner && record.owner != owner)
            continue;
        record.taken = true;
        found = record.value.c_str();
    }
    return found;
}

// ---------------------------------------------------------------------------
// Library reports and parser bookkeeping

wadr::QELTErrorPtr CKestoXKSHandler::handleError(xqelt::QELTError_type kind, xqelt::QELTError* error)
{
    // Kind 3 raises the shared parsing flag, and kind 2 with number 15 is kept as a rejected
    // attribute. Other reports change nothing, and the method answers null in each case.
    if (kind == 3) {
        m_xksParsingError = true;
    } else if (kind == 2 && error && error->m_number == 15) {
        CKestoXKSHandler* holder = m_pDOMDocumentHandler ? m_pDOMDocumentHandler : this;
        XKSInvalidAttribute record;
        // The extra slots carry text pointers stored as integers, slot 1 the name and slot 2 the
        // value. The text is copied below, and the two flags keep a null pointer apart from an
        // empty string.
        const auto* name = reinterpret_cast<const char*>(static_cast<intptr_t>(error->m_extra[1]));
        const auto* value = reinterpret_cast<const char*>(static_cast<intptr_t>(error->m_extra[2]));
        record.hasName = name != nullptr;
        record.hasValue = value != nullptr;
        if (name)
            record.name = name;
        if (value)
            record.value = value;
        record.owner = m_objectStack.empty() ? nullptr : m_objectStack.back();
        // The marker must not stay as an owner. A record without an owner is found only by a
        // look-up that gives none.
        if (record.owner == kSkipObject)
            record.owner = nullptr;
        holder->m_invalidAttributes.push_back(std::move(record));
    }
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::preserveParser(void*)
{
    sQELTError.reset();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Container kinds

wadr::QELTErrorPtr CKestoXKSHandler::startProperty(wadr::CXKSPropertyType kind)
{
    // An open shape tween gets the event first. When it takes the event, its result is returned,
    // null included, and the flags below stay untouched.
    if (wadr::QELTErrorPtr result = nullptr; MorphStartProperty(static_cast<int>(kind), result))
        return result;
    switch (static_cast<int>(kind)) {
    case 2:
        m_bInPoseMatrices = true;
        if (!m_poseMatrices)
            m_poseMatrices = new std::vector<MATRIX>;
        // The list is kept between uses and emptied here, so matrices left from an earlier element
        // cannot be mixed into this one.
        m_poseMatrices->clear();
        break;
    case 4:
        m_bInTextCharacters = true;
        break;
    case 8:
        m_bInBindingXml = true;
        break;
    case 12:
        m_bInSpecialFillList = true;
        if (m_pModel)
            m_pModel->NewColorListForXKS(true);
        break;
    case 26:
        m_bInMotionXml = true;
        break;
    case 27:
        m_bInParametersXml = true;
        break;
    case 29:
        // A record still pending was never handed over by an end event, so it is freed before the
        // new one takes its place.
        delete m_pPendingPersistentData;
        m_pPendingPersistentData = new CPersistentData;
        break;
    case 36:
        m_bInSwcCache = true;
        m_pendingSwc.reset();
        break;
    case 35:
        m_bInColorList = true;
        if (m_pModel)
            m_pModel->NewColorListForXKS(false);
        break;
    case 46:
        m_bInVeldsparMarkup = true;
        break;
    case 49:
        m_bInClassPropertiesXml = true;
        break;
    case 55:
        m_publishItems.clear();
        break;
    default:
        break;
    }
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endProperty(wadr::CXKSPropertyType kind)
{
    // Mirrors startProperty: whatever the shape tween takes at the start it has to take at the end
    // as well, or the flags below would lose their balance.
    if (wadr::QELTErrorPtr result = nullptr; MorphEndProperty(static_cast<int>(kind), result))
        return result;
    switch (static_cast<int>(kind)) {
    case 2:
        ApplyPoseMatrices();
        m_bInPoseMatrices = false;
        break;
    case 4:
        m_bInTextCharacters = false;
        break;
    case 8:
        m_bInBindingXml = false;
        break;
    case 12:
        m_bInSpecialFillList = false;
        break;
    case 26:
        m_bInMotionXml = false;
        break;
    case 27:
        m_bInParametersXml = false;
        break;
    case 29:
        SetPersistentData();
        break;
    case 35:
        m_bInColorList = false;
        break;
    case 36:
        // The list has been read: the items read before their files are
        // bound to them.
        m_bInSwcCache = false;
        m_pendingSwc.reset();
        if (m_pModel)
            m_pModel->GetSwcCache()->ReadXKS();
        break;
    case 42:
        // The index came with the document attributes, but scenes join the document only in
        // endDOMTimeline, so the choice of the current one has to wait until now.
        if (m_pModel)
            m_pModel->SetCurrentDocPageByIndex(m_currentTimelineIndex);
        break;
    case 46:
        m_bInVeldsparMarkup = false;
        break;
    case 49:
        m_bInClassPropertiesXml = false;
        break;
    case 55:
        // The collected entries are handed over in one go, and the list is emptied even without a
        // document so that nothing carries over.
        if (m_pModel)
            m_pModel->SetSWFHistory(m_publishItems);
        m_publishItems.clear();
        break;
    default:
        break;
    }
    return nullptr;
}

void CKestoXKSHandler::ApplyPoseMatrices()
{
    if (!m_poseMatrices)
        return;
    // The matrices count only for a pose keyframe, told by the low byte of the key mode. The
    // duration must be above zero because it is the step of the loop below, which would otherwise
    // never end.
    if (m_pCurrentFrame && !m_poseMatrices->empty() && (m_pCurrentFrame->GetKeyMode() & 0xFF) == CPicFrame::kPose &&
        m_pCurrentFrame->GetDuration() > 0) {
        const size_t n = static_cast<size_t>(m_pCurrentFrame->GetDuration());
        std::vector<std::vector<MATRIX>> lists;
        // The flat list is cut into runs of one matrix per frame of the keyframe. With a duration
        // of 5, 12 matrices give two lists, from 0 and from 5; at 10 the sum 15 exceeds 12, so the
        // last two are left out.
        for (size_t at = 0; at + n <= m_poseMatrices->size(); at += n)
            lists.emplace_back(m_poseMatrices->begin() + static_cast<std::ptrdiff_t>(at),
                               m_poseMatrices->begin() + static_cast<std::ptrdiff_t>(at + n));
        m_pCurrentFrame->PoseMatrices() = std::move(lists);
    }
    m_poseMatrices->clear();
}

void CKestoXKSHandler::AppendPoseMatrix(const MATRIX& m)
{
    if (!m_poseMatrices)
        m_poseMatrices = new std::vector<MATRIX>;
    m_poseMatrices->push_back(m);
}

// ---------------------------------------------------------------------------
// The document

wadr::QELTErrorPtr CKestoXKSHandler::startDOMDocument(const wadr::CXKDocumentAttributes& a,
                                                      const wadr::CXKAccessAttribGroup& access)
{
    xksread::Spin();
    if (!m_pModel)
        return Warning();
    m_pXKSModel = m_pModel;
    bool refused = false;
    // The clipboard document's own handler skips the attributes and keeps its model as it is;
    // every other read applies them.
    if (!(m_bDocumentHandler && m_bClipboardDocument)) {
        if (!m_pModel->ReadXKS(m_pXKSFile, a, access)) {
            // With the model gone, the events that follow find no document: startDOMTimeline, for
            // one, makes no page and answers a warning.
            m_pModel = nullptr;
            refused = true;
        }
    }
    m_bSceneAdded = false;
    m_currentTimelineIndex = static_cast<unsigned>(a.m_currentTimeline);
    return refused ? Warning() : nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMDocument()
{
    if (m_pModel)
        m_pModel->TestForSwatchesInXKS();
    m_pModel = nullptr;
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::startDOMDocument2(const wadr::CXKDocumentAttributes2& a,
                                                       const wadr::CXKAccessAttribGroup& access)
{
    // The first version of the event does the common part. If it answers a failure, the model may
    // already be null, so the additional attributes are not applied.
    if (wadr::QELTErrorPtr e = startDOMDocument(a, access))
        return e;
    xksread::Spin();
    if (!m_pModel)
        return Warning();
    m_pModel->ReadXKS2(a, access);
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMDocument2()
{
    return endDOMDocument();
}

// ---------------------------------------------------------------------------
// Timelines

void CKestoXKSHandler::DropPendingScene()
{
    // A scene joins the document when its timeline ends.
    if (!m_bInSymbolItem && m_pCurrentPage) {
        // A page of a symbol is not deleted here, because it was not made by startDOMTimeline.
        delete m_pCurrentPage;
        m_pCurrentPage = nullptr;
    }
}

wadr::QELTErrorPtr CKestoXKSHandler::startDOMTimeline(CStr name, unsigned currentFrame, CStr guides)
{
    DropPendingScene();
    CDocumentPage* page = nullptr;
    bool made = false;
    bool paste = false;
    QELTErrorPtr result = nullptr;
    // Inside a symbol the timeline fills the page already there; otherwise a new scene is made,
    // which this handler owns until endDOMTimeline adds it to the document or deletes it.
    if (m_bInSymbolItem) {
        page = m_pCurrentPage;
    } else {
        m_pCurrentPage = nullptr;
        m_bindingXml.clear();
        if (m_pModel) {
            page = new CDocumentPage(m_pModel);
            made = true;
            paste = m_bClipboardDocument;
        }
    }
    if (!page) {
        result = Warning();
    } else {
        // The page decodes the name's character references itself.
        if (page->ReadXKS(GetDocModel(), name, currentFrame, guides, paste)) {
            m_pCurrentPage = page;
            page->SetSketchDoc(m_pModel);
        } else {
            // Only a page made above is deleted; the page of a symbol stays current even when its
            // attributes are refused.
            if (made)
                delete page;
            result = Warning();
        }
    }
    // While these are false, the first layer and keyframe elements of a symbol fill the ones its
    // page already has instead of adding new ones.
    m_bSymbolLayerUsed = false;
    m_bSymbolFrameUsed = false;
    return result;
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMTimeline()
{
    CDocumentPage* page = m_pCurrentPage;
    if (page)
        page->ReadXKS2();
    if (page && !m_bInSymbolItem && m_pModel) {
        bool keep = true;
        // The first scene is added without a name check. Later ones are compared with all scenes
        // present, ignoring case, so "Intro" followed by "INTRO" keeps only the first.
        if (!m_bSceneAdded) {
            m_bSceneAdded = true;
            xksdoc::AddScene(m_pModel, page, nullptr);
        } else {
            for (CDocumentPage* scene = m_pModel->GetFirstPage(); scene; scene = scene->GetNextPage())
                if (scene->GetName().CompareNoCase(page->GetName().GetString()) == 0) {
                    keep = false;
                    break;
                }
            if (keep)
                xksdoc::AddScene(m_pModel, page, xksdoc::LastScene(m_pModel));
        }
        // Must run before the text is cleared, and only for a scene that was kept, since the other
        // is deleted just below.
        if (keep && !m_bindingXml.empty())
            page->SetDataBindingXML(m_bindingXml);
        m_bindingXml.clear();
        if (!keep)
            delete page;
    } else if (page && !m_bInSymbolItem) {
        // No document to take the scene.
        delete page;
    }
    // Inside a symbol the pointer is left in place, as this method neither made that page nor
    // gives it away.
    if (!m_bInSymbolItem)
        m_pCurrentPage = nullptr;
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::startDOMTimeline2(CStr name, unsigned currentFrame, CStr guides,
                                                       CStr bindingFile)
{
    if (QELTErrorPtr e = startDOMTimeline(name, currentFrame, guides))
        return e;
    xksread::Spin();
    if (!m_pCurrentPage)
        return Warning();
    if (!bindingFile || !*bindingFile)
        return nullptr;
    std::string bytes;
    // A binding file that cannot be read gives a warning, but the page stays current and goes on
    // being read. An empty file is different: its name is recorded and no XML is set.
    if (!xksread::ReadBinaryFromPackage(m_pXKSFile, bindingFile, bytes))
        return Warning();
    m_pCurrentPage->SetDataBindingFile(CString::FromUtf8(bindingFile));
    if (!bytes.empty())
        m_pCurrentPage->SetDataBindingXML(bytes);
    m_bindingXml.clear();
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMTimeline2()
{
    return endDOMTimeline();
}

// ---------------------------------------------------------------------------
// Layers

wadr::QELTErrorPtr CKestoXKSHandler::startDOMLayer(CStr name, const wadr::CKSColor& color, int parent,
                                                   bool autoNamed, wadr::CXKLayerType type,
                                                   wadr::CXKAnimationType animation, bool visible, bool locked,
                                                   bool outline, bool current, const wadr::CKSReal& heightMultiplier,
                                                   const wadr::CKSReal& height, bool open, CStr poses,
                                                   bool current2, bool outline2)
{
    if (m_pCurrentLayer && !m_pCurrentLayer->GetParent())
        delete m_pCurrentLayer;  // a layer element inside a layer element
    m_pCurrentLayer = nullptr;
    m_bLayerHasZeroFrame = false;
    CPicPage* content = m_pCurrentPage ? m_pCurrentPage->GetContent() : nullptr;
    if (!m_pCurrentPage)
        return Warning();
    CPicLayer* layer = nullptr;
    bool made = false;
    // Only the first layer element of a symbol uses the layer at index 0; from the second on,
    // layers are made new.
    if (m_bInSymbolItem && !m_bSymbolLayerUsed) {
        layer = content ? content->GetLayerFromIndex(0) : nullptr;
        if (!layer)
            return Warning();
        layer->InvalFrames();
        if (static_cast<int>(type) == 1) {
            m_bSymbolFrameUsed = true;
            if (CPicObj* frame = layer->GetFirstChild()) {
                // The frame is detached first so that the layer is not left pointing at a deleted
                // child. The flag set above then makes startDOMFrame build new keyframes for this
                // layer.
                frame->Orphan();
                delete frame;
            }
        }
    } else {
        layer = new CPicLayer;
        made = true;
    }
    if (!layer->ReadXKS(name, color, parent, autoNamed, static_cast<int>(type), static_cast<int>(animation), visible,
                        locked, outline, current, heightMultiplier.toDouble(), height.toDouble(), open, poses,
                        current2, outline2)) {
        if (made)
            delete layer;
        return Warning();
    }
    m_pCurrentLayer = layer;
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMLayer()
{
    CPicLayer* layer = m_pCurrentLayer;
    if (!layer)
        return nullptr;
    CPicPage* content = m_pCurrentPage ? m_pCurrentPage->GetContent() : nullptr;
    // Taken before the flags change below. Such a layer is already in the page, so it must be
    // neither added again nor deleted.
    const bool ownFirst = m_bInSymbolItem && !m_bSymbolLayerUsed;
    if (content) {
        // Each layer goes in front of those before it, so elements A, B, C end up as children C,
        // B, A.
        if (!ownFirst)
            content->AddChild(layer, CPicObj::kFirst);
        m_bSymbolLayerUsed = true;
        m_bSymbolFrameUsed = true;
        // Set before ReadXKS2, which completes the layer, so that the layer already knows of the
        // zero-length keyframe noted in endDOMFrame.
        if (m_bLayerHasZeroFrame)
            layer->SetRepairSpans();
        layer->ReadXKS2();
    } else if (!ownFirst) {
        delete layer;
    }
    m_pCurrentLayer = nullptr;
    m_bLayerHasZeroFrame = false;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Keyframes

wadr::QELTErrorPtr CKestoXKSHandler::startDOMFrame(const wadr::CXKFrameAttributes& a)
{
    // Cleared before anything can fail: after a warning endDOMFrame finds no frame and pops
    // nothing, which matches the push made only on success.
    m_pCurrentFrame = nullptr;
    m_motionXml = CString();
    if (!m_pCurrentLayer)
        return Warning();
    CPicFrame* frame = nullptr;
    bool made = false;
    if (m_bInSymbolItem && !m_bSymbolFrameUsed && m_pCurrentLayer->GetFirstChild() &&
        m_pCurrentLayer->GetFirstChild()->IsPicFrame()) {
        frame = static_cast<CPicFrame*>(m_pCurrentLayer->GetFirstChild());
    } else {
        frame = new CPicFrame;
        made = true;
    }
    if (!frame->ReadXKS(a, FrameSound(a.m_soundName))) {
        if (made)
            delete frame;
        return Warning();
    }
    m_pCurrentFrame = frame;
    // The keyframe becomes the top object, which the content read inside it finds through
    // TopObject until endDOMFrame pops it.
    m_objectStack.push_back(frame);
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMFrame()
{
    CPicFrame* frame = m_pCurrentFrame;
    if (!frame)
        return nullptr;
    // Has to be worked out before the flag is set below, or the symbol's own keyframe would be
    // taken for a new one and added a second time.
    const bool ownFrame = m_bInSymbolItem && !m_bSymbolFrameUsed && frame->GetParent() == m_pCurrentLayer;
    bool kept = false;
    if (m_pCurrentLayer && !m_pCurrentLayer->IsFolder()) {
        frame->ReadXKS2(m_motionXml.GetString());
        m_motionXml = CString();
        // Keyframes are appended in the order of their elements, unlike layers, which are put in
        // front.
        if (!ownFrame)
            m_pCurrentLayer->AddChild(frame, CPicObj::kLast);
        m_bSymbolFrameUsed = true;
        if (frame->GetDuration() == 0)
            m_bLayerHasZeroFrame = true;
        kept = true;
    }
    if (!m_objectStack.empty())
        m_objectStack.pop_back();
    // A keyframe in a folder layer is not kept. One made here is deleted, after its entry has left
    // the stack, so the destructor cannot meet it again; the symbol's own stays with its layer.
    if (!kept && !ownFrame) {
        if (frame->GetParent())
            frame->Orphan();
        delete frame;
    }
    m_pCurrentFrame = nullptr;
    return nullptr;
}
