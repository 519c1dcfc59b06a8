// The stored forms of a rich text container: the binary record after the
// script-backed object's one (schema u8, string id, variable, then one i32
// per child with a connection identifier: its id, -1 when none), and the
// element of the document folder (fonts 58, markup 46, references 47,
// children 10, filters 15, colour 6, persistent data).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "FontManagement/FontManagerBase.h"
#include "ObjectStore/ClipContext.h"
#include "ObjectStore/DocumentModel.h"
#include "ObjectStore/FontElem.h"
#include "ObjectStore/KsaVersion.h"
#include "ObjectStore/PersistentData.h"
#include "ObjectStore/PicPage.h"
#include "ObjectStore/PicText.h"
#include "ObjectStore/PicVeldsparDozade.h"
#include "ObjectStore/PicVeldsparFontString.h"
#include "ObjectStore/PicVeldsparText.h"
#include "ObjectStore/StagePlayer.h"
#include "ObjectStore/TextStyle.h"
#include "ObjectStore/XKSGraphicEffects.h"
#include "XKS/XKSAttributeRecords.h"
#include "XKS/XKSHandler.h"
#include "mivrel/Archive.h"
#include "wadrel/QELTError.h"

namespace {

// Schema 0 for documents saved for version 10, 1 for every other.
constexpr KsaSchemaVersion kVeldsparSchemas[] = {{0, 10}, {1, 11}};

constexpr int kPropertyColor = 6;
constexpr int kPropertyChildren = 10;
constexpr int kPropertyFilters = 15;
constexpr int kPropertyMarkup = 46;
constexpr int kPropertyReferences = 47;
constexpr int kPropertyFonts = 58;

wadr::CXKSPropertyType Property(int id)
{
    return static_cast<wadr::CXKSPropertyType>(id);
}

bool HasUID(CPicObj* child)
{
    ConnectionAcceptor* end = child ? child->GetConnectionAcceptor() : nullptr;
    return end && end->GetUID()[0] != 0;
}

// The live stage kept current for the length of a write or a question.
class RenderedForQuestions
{
public:
    explicit RenderedForQuestions(CPicVeldsparText* text)
    {
        if (CDocumentModel* doc = text->OwnerModel())
            m_player = doc->GetStagePlayerManager().GetPlayer(false);
        if (!m_player)
            return;
        m_saved = m_player->SetKeepAllRenderedCPicASObj(true);
        m_player->InitializeVeldspar(true);
        m_player->ForceRenderCPicASObj(text);
    }
    ~RenderedForQuestions()
    {
        if (m_player)
            m_player->SetKeepAllRenderedCPicASObj(m_saved);
    }
    RenderedForQuestions(const RenderedForQuestions&) = delete;
    RenderedForQuestions& operator=(const RenderedForQuestions&) = delete;

private:
    IStagePlayer* m_player = nullptr;
    bool m_saved = false;
};

} // namespace

const KsaSchemaTable CPicVeldsparText::verArray{kVeldsparSchemas};

int CPicVeldsparText::BlendToXKS(int blend)
{
    return GraphicEffectInstance::ConvertToXKSBlendMode(static_cast<unsigned char>(blend));
}

int CPicVeldsparText::BlendFromXKS(int value)
{
    return GraphicEffectInstance::ConvertFromXKSBlendMode(value);
}

// ---------------------------------------------------------------------------
// The binary record

// A record that keeps no links (saved for version 10 and before) cannot
// keep a chain: each container of a laid-out chain is written with the
// text the chain's layout shows in it, as a flow of its own, so that the
// containers show the same text once the document is opened again. Null
// when the container is in no chain or the live stage cannot give the
// shares.
std::optional<CString> CPicVeldsparText::ShareOfChainForRecord()
{
    std::vector<CPicVeldsparText*> chain;
    GetOrderedLinkedContainerList(chain);
    if (chain.size() < 2 || !m_preview.player)
        return std::nullopt;
    IStagePlayer* player = m_preview.player;
    chain.front()->stageLayOut();
    // The chain shows the containers' own texts one after the other, a
    // paragraph ending each that has text; where a container ends at a
    // paragraph's end, that end is shown in neither container.
    std::u16string all;
    std::vector<int> own;
    std::vector<std::u16string> shown;
    for (CPicVeldsparText* container : chain) {
        if (!container->getVeldsparPreviewManager() || !container->m_stageText)
            return std::nullopt;
        const std::u16string text(VeldsparDozade::getTextInFlow(container, false, false).View());
        own.push_back(static_cast<int>(text.size()));
        if (!text.empty()) {
            if (!all.empty())
                all += u'\r';
            all += text;
        }
        std::u16string laid;
        for (int k = 0; k + 1 < container->m_stageText->GetLength(); ++k)
            laid.push_back(static_cast<char16_t>(container->m_stageText->glyphs[size_t(k)].ch));
        shown.push_back(laid);
    }
    // Where each container's share starts and ends in the whole text; the
    // last takes what is left.
    const size_t at = size_t(std::find(chain.begin(), chain.end(), this) - chain.begin());
    size_t position = 0, start = 0, end = 0;
    for (size_t i = 0; i <= at; ++i) {
        const std::u16string& laid = shown[i];
        if (all.compare(position, laid.size(), laid) != 0) {
            if (position < all.size() && all[position] == u'\r' && all.compare(position + 1, laid.size(), laid) == 0)
                ++position;
            else
                return std::nullopt;
        }
        start = position;
        end = i + 1 == chain.size() ? all.size() : position + laid.size();
        position = end;
    }
    const auto share = [&](CPicVeldsparText* from, int first, int last, const CString& before, bool paragraph) {
        return from->getVeldsparPreviewManager()->CallText(
            "getDataOfRange", from->PreviewAtom(),
            {player->IntToAtom(first), player->IntToAtom(last), player->StringToAtom(before, false),
             player->BoolToAtom(paragraph)});
    };
    CString data = share(this, 0, 0, CString(), false);
    if (data.IsEmpty())
        return std::nullopt;
    bool any = false, ended = false;
    for (size_t j = 0, offset = 0; j < chain.size(); ++j) {
        if (own[j] == 0)
            continue;
        const int from = std::max(int(start), int(offset)), to = std::min(int(end), int(offset) + own[j]);
        if (from < to) {
            data = share(chain[j], from - int(offset), to - int(offset), data, any && ended);
            if (data.IsEmpty())
                return std::nullopt;
            any = true;
        }
        // Past this text's own paragraph end.
        ended = to == int(offset) + own[j];
        offset += size_t(own[j]) + 1;
    }
    return data;
}

void CPicVeldsparText::Serialize(CArchive& ar)
{
    const bool share = ar.IsStoring() && !RecordKeepsConnectionUID(ar) && !GetSerializeData();
    const std::optional<CString> shared = share ? ShareOfChainForRecord() : std::nullopt;
    if (shared)
        SetSerializeData(*shared);
    CPicASObj::Serialize(ar);
    if (shared)
        RestoreConnections();
    if (ar.IsStoring()) {
        const uint8_t schema = CKsaVersion::SchemaForStore(verArray, ar);
        ar << schema << m_stringId << m_variable;
        // One number for each child that reads back with its identifier:
        // the reader counts those, so a child left out of the record or
        // whose record keeps no identifier (older versions) takes none.
        const bool identifiersKept = RecordKeepsConnectionUID(ar);
        for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
            if (identifiersKept && HasUID(child) && child->AllowSerialize(ar))
                ar << static_cast<int32_t>(FindChildID(child));
        return;
    }
    uint8_t schema = 0;
    ar >> schema;
    ar >> m_stringId >> m_variable;
    m_childIds.clear();
    for (CPicObj* child = GetFirstChild(); child; child = child->GetNext()) {
        if (!HasUID(child))
            continue;
        int32_t id = -1;
        ar >> id;
        m_childIds[child] = id;
    }
}

// ---------------------------------------------------------------------------
// The folder element

CString CPicVeldsparText::MarkupForWrite()
{
    if (const std::optional<CString>& saved = GetSerializeData(); saved)
        return *saved;
    if (m_preview.Initialized()) {
        const std::int64_t answer = CallPreview("getDataFromAS", 0, nullptr);
        if (answer && answer != m_preview.player->NullObjectAtom())
            return m_preview.player->AtomToString(answer);
    }
    return m_data;
}

CPicVeldsparText::WrittenLook CPicVeldsparText::LookForWrite(int frame)
{
    WrittenLook look;
    look.has3D = HasMatrix3D();
    look.matrix3D = m_matrix3D;
    look.centreSet = HasCenter3D();
    look.centre = m_center3D;
    look.filters = GetFilters();
    look.colour = GetColorEffect();
    // A copy to the clipboard of a container in a motion tween takes what
    // the tween shows at the frame (the playhead's when none is given), so
    // that the pasted container looks as the copied one did.
    if (!g_writingClipboardCopy || !BelongsToMotionObject())
        return look;
    const bool atPlayhead = frame < 0;
    const unsigned at = atPlayhead ? 0u : static_cast<unsigned>(frame);
    Matrix3D tween3D;
    if (BelongsTo3DMotionObject() && GetAnimationXForm3DMatrix(&tween3D, at, atPlayhead, false)) {
        look.has3D = true;
        look.matrix3D = tween3D;
    }
    SPOINT3D centre;
    if (look.centreSet && Get3DCenterPointForMotionTarget(centre, at, atPlayhead))
        look.centre = centre;
    CObList* tweenFilters = nullptr;
    if (GetMotionObjGraphicEffectsList(tweenFilters, at, atPlayhead))
        look.filters = tweenFilters;
    ColorTransformExtended tweenColour;
    if (GetMotionObjColorXformMatrix(&tweenColour, at, atPlayhead ? 1 : 0))
        look.colour = tweenColour;
    return look;
}

void CPicVeldsparText::WriteXKS(wadr::IXKSHandler* writer, wadr::CXKSFile*, int frame)
{
    if (!writer)
        return;
    const std::string name = CanHaveInstanceName() ? GetInstanceName().ToUtf8() : std::string();
    const std::string variable = GetVariable().ToUtf8();
    const std::string stringId = GetStringId().ToUtf8();
    const WrittenLook look = LookForWrite(frame);

    wadr::CKSMatrix3D matrix3D;
    const wadr::CKSMatrix3D* matrix3DPtr = nullptr;
    if (look.has3D) {
        for (int i = 0; i < 16; ++i)
            matrix3D.m_values[i] = look.matrix3D.m[i];
        matrix3DPtr = &matrix3D;
    }
    const auto blend = wadr::CKSBlendMode(BlendToXKS(GetBlendMode()));
    const wadr::CKSReal rotX(m_rotation[0]), rotY(m_rotation[1]), rotZ(m_rotation[2]);
    const bool centreSet = look.centreSet;
    const wadr::CKSReal cx(centreSet ? look.centre.x / 20.0 : 0.0), cy(centreSet ? look.centre.y / 20.0 : 0.0),
        cz(centreSet ? look.centre.z / 20.0 : 0.0);

    wadr::CXKElementAttrs attrs;
    attrs.m_name = name.c_str();
    WriteXKSFlags(attrs);
    attrs.m_cacheAsBitmap = GetCacheAsBitmap();
    const std::string uid = m_acceptor ? std::string(m_acceptor->GetUID()) : std::string();
    if (!uid.empty())
        attrs.m_uniqueId = uid.c_str();

    // The text area, also for a copy of a tween's target: its raw bounds
    // hold the transformation point, which would make the pasted area larger.
    const SRECT& box = m_box;
    CheckXKSResult(writer->startDOMVeldsparText(attrs, box.ymin, box.xmin, box.xmax, box.ymax, blend,
                                                matrix3DPtr, rotX, rotY, rotZ, cx, cy, cz, stringId.c_str(),
                                                variable.c_str()));
    CheckXKSResult(WriteXKSMatrix(writer));
    CheckXKSResult(WriteXKSTransformationPoint(writer));

    RenderedForQuestions rendered(this);

    // Fonts of the text.
    const CString fonts = VeldsparDozade::getFontString(this, 0, GetLength());
    if (!fonts.IsEmpty()) {
        CheckXKSResult(writer->startProperty(Property(kPropertyFonts)));
        VeldsparFontStringParser parser(fonts);
        VeldsparFontItem item;
        CDocumentModel* doc = OwnerModel();
        FontaroFontManagerBase* manager = FontaroFontManagerBase::PeekInstance();
        while (parser.GetNext(item)) {
            CString fontName = item.name, psName;
            bool bold = item.bold, italic = item.italic;
            if (CFontElem* elem = doc ? CFontElem::FindFontElem(doc, item.name) : nullptr) {
                psName = elem->GetTextStyle()->GetRealFontName(true, true, true);
                if (manager) {
                    FRFontRef font = manager->QuickFindFont(psName, false);
                    manager->GetSWFFontDesc(font, fontName, bold, italic);
                }
            } else if (manager) {
                manager->FindPSNameForVeldsparFont(SketchDocOf(doc), psName, item.name, bold, italic);
            } else {
                psName = item.name;
            }
            CheckXKSResult(
                writer->addVeldsparFont(fontName.ToUtf8().c_str(), psName.ToUtf8().c_str(), bold, italic));
        }
        CheckXKSResult(writer->endProperty(Property(kPropertyFonts)));
    }

    // The markup of the flow.
    const std::string markup = MarkupForWrite().ToUtf8();
    CheckXKSResult(writer->startProperty(Property(kPropertyMarkup)));
    CheckXKSResult(writer->appendXML(markup.c_str(), -1));
    CheckXKSResult(writer->endProperty(Property(kPropertyMarkup)));

    // Links and inline objects.
    const std::vector<XnInfo>* savedLinks = GetSerializeXns();
    const std::vector<XnInfo>& links = savedLinks ? *savedLinks : Connections();
    const bool suppressed = ConnectionInitiator::s_suppressXnSer;
    if (GetFirstChild() || (!links.empty() && !suppressed)) {
        CheckXKSResult(writer->startProperty(Property(kPropertyReferences)));
        if (!suppressed)
            for (const XnInfo& link : links) {
                if (!link.acceptor || (link.kind != kNextLink && link.kind != kPrevLink))
                    continue;
                const auto type = wadr::CXKMarkupReferenceType(link.kind == kNextLink ? 2 : 1);
                CheckXKSResult(writer->startMarkupElement(link.acceptor->GetUID(), -1, type));
                CheckXKSResult(writer->endMarkupElement());
            }
        for (CPicObj* child = GetFirstChild(); child; child = child->GetNext()) {
            if (!HasUID(child) || m_childIds.find(child) == m_childIds.end())
                continue;
            CheckXKSResult(writer->startMarkupElement(child->GetConnectionAcceptor()->GetUID(), FindChildID(child),
                                                      wadr::CXKMarkupReferenceType(0)));
            CheckXKSResult(writer->endMarkupElement());
        }
        CheckXKSResult(writer->endProperty(Property(kPropertyReferences)));
    }
    if (GetFirstChild()) {
        CheckXKSResult(writer->startProperty(Property(kPropertyChildren)));
        for (CPicObj* child = GetFirstChild(); child; child = child->GetNext())
            if (HasUID(child) && m_childIds.find(child) != m_childIds.end())
                child->WriteXKS(writer, nullptr, -1);
        CheckXKSResult(writer->endProperty(Property(kPropertyChildren)));
    }

    WriteXKSEffects(*this, writer, look.filters, look.colour, kPropertyFilters, kPropertyColor, false);
    if (m_persistentData && !m_persistentData->WriteXKS(writer))
        throw 1;
    CheckXKSResult(writer->endDOMVeldsparText());
}

bool CPicVeldsparText::ReadXKS(const char* name, bool locked, bool selected, bool lockFlag2, bool cacheAsBitmap,
                               const char* uniqueId, int blend, const double* matrix3D, double rotationX,
                               double rotationY, double rotationZ, double centerX, double centerY, double centerZ,
                               const char* stringId, const char* variable)
{
    if (name && *name)
        m_instanceName = CString::FromUtf8(name);
    m_stateBits = static_cast<uint8_t>(m_stateBits & ~(kLocked | kSelected | kSecondaryLock));
    if (selected)
        m_stateBits |= kSelected;
    if (locked)
        m_stateBits |= kLocked;
    if (lockFlag2)
        m_stateBits |= kSecondaryLock;
    SetCacheAsBitmap(cacheAsBitmap);
    if (uniqueId && std::strlen(uniqueId) == ConnectionAcceptor::kUIDLength && m_acceptor) {
        m_acceptor->SetUID(uniqueId);
        if (CPicPage::s_currentlySerializingPicPage)
            CPicPage::s_currentlySerializingPicPage->AddUIDForConnectionAcceptor(m_acceptor, 0);
    }
    SetBlendMode(static_cast<unsigned char>(BlendFromXKS(blend)));
    if (matrix3D) {
        Matrix3D m;
        for (int i = 0; i < 16; ++i)
            m.m[i] = static_cast<float>(matrix3D[i]);
        m_matrix3D = m;
    }
    Set3DRotationAngle(rotationX, rotationY, rotationZ);
    if (centerX == 0 && centerY == 0 && centerZ == 0) {
        m_center3D.x = rectEmptyValue;
        m_center3D.y = rectEmptyValue;
        m_center3D.z = 0;
    } else {
        auto twips = [](double pixels) {
            const double t = std::round(pixels * 20.0);
            return static_cast<int32_t>(std::isfinite(t) ? std::clamp(t, -2.0e9, 2.0e9) : 0.0);
        };
        m_center3D = SPOINT3D{twips(centerX), twips(centerY), twips(centerZ)};
    }
    if (stringId && *stringId)
        m_stringId = CString::FromUtf8(stringId);
    if (variable && *variable)
        m_variable = CString::FromUtf8(variable);
    return true;
}

bool CPicVeldsparText::ReadXKS2()
{
    for (CPicObj* child = GetFirstChild(); child; child = child->GetNext()) {
        if (!HasUID(child))
            continue;
        auto it = m_uidToChildIds.find(child->GetConnectionAcceptor()->GetUID());
        if (it != m_uidToChildIds.end())
            m_childIds[child] = it->second;
    }
    return true;
}
