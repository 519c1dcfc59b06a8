// The reading handler's placed items and bitmaps: symbol and component
// instances, bitmap instances, the colour effect and matte colour of a
// placed object, the filters read inside an instance element (collected by
// the filter reader of the object tree and handed to the object at the
// element's end), and bitmap items with their names and data files.
#include "XKSBinding/KestoXKS.h"

#include "ObjectStore/DocumentModel.h"
#include "Library/LibraryController.h"
#include "Library/LibraryItem.h"
#include "ObjectStore/ColorEffect.h"
#include "ObjectStore/DocumentPage.h"
#include "ObjectStore/GraphicEffectInstance.h"
#include "ObjectStore/MediaBits.h"
#include "ObjectStore/MediaElemXKS.h"
#include "ObjectStore/MediaVideoStream.h"
#include "ObjectStore/PicBitmap.h"
#include "ObjectStore/PicLayer.h"
#include "ObjectStore/PicSymbol.h"
#include "ObjectStore/PicSwf.h"
#include "ObjectStore/PicVideoStream.h"
#include "ObjectStore/SwfPage.h"
#include "ObjectStore/XKSGraphicEffects.h"
#include "XKSBinding/KestoXKSDocument.h"
#include "XKSBinding/KestoXKS_p.h"
#include "XKS/WadrelClient.h"
#include "XKS/XKSConversions.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace {

// Null text becomes an empty string, so an absent attribute needs no test of its own at the call
// sites.
CString InstanceText(const char* text)
{
    return text ? CString::FromUtf8(text) : CString();
}

// s(v): +0.005 above 0, -0.005 below, 0 at 0.
double InstanceNudge(double v)
{
    // The nudge carries a value lying just under a whole step over it before InstanceTruncated
    // cuts the fraction. In double arithmetic 0.29 * 100 is 28.999999999999996 and would end as
    // 28; with the nudge it is about 29.5 and ends as 29. It follows the sign of the value because
    // the cut goes towards zero. NaN fails both comparisons and gets 0.
    return v > 0 ? 0.005 : v < 0 ? -0.005 : 0.0;
}

// Converts to int with the limits handled first, since in C++ the cast of a double outside the
// range of int is undefined. NaN and the infinities give 0, 3e9 gives INT32_MAX and -3e9 gives
// INT32_MIN.
int InstanceTruncated(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int>(v);
}

// Turns a fraction into whole percent. The nudge is half a percent at this scale, so the cut
// amounts to rounding to the nearest: 0.256 becomes 0.261, then 26.1, then 26, and -0.25 becomes
// about -25.5, then -25.
int InstancePercent(const wadr::CKSReal& r)
{
    const double v = r.toDouble();
    return InstanceTruncated((v + InstanceNudge(v)) * 100.0);
}

// A multiplier in percent: within 0.01 of 100 it is 100.
int InstanceMultiplier(const wadr::CKSReal& r)
{
    const double v = r.toDouble();
    const double x = (v + InstanceNudge(v)) * 100.0;
    // The window is tested after the nudge, so it matters for inputs close to 0.995: 0.99495 gives
    // 99.995 and is reported as 100, where the cut would give 99. An input of 1.0 gives about
    // 100.5 and reaches 100 through the cut. addColor compares with exactly 100 to find untouched
    // channels, so this value decides which kind of effect it builds.
    if (x >= 99.99 && x <= 100.01)
        return 100;
    return InstanceTruncated(x);
}

// Offsets are whole units, not percent, so the same nudge is small here and the fraction is
// dropped unless it is within 0.005 of the next unit: 12.5 gives 12, 12.996 gives 13, -3.7 gives
// -3.
int InstanceOffset(const wadr::CKSReal& r)
{
    const double v = r.toDouble();
    return InstanceTruncated(v + InstanceNudge(v));
}

}  // namespace

// The reader is made on first use and then kept for the life of the handler, so the filter events
// and the code that ends an instance work on the same collection.
CXKSFilterReader& CKestoXKSHandler::Filters()
{
    if (!m_filterReader)
        m_filterReader = std::make_unique<CXKSFilterReader>();
    return *m_filterReader;
}

// Does nothing when no filter has been asked for yet, and does not create a reader merely to
// release it. The reader object itself stays in m_filterReader for the next element.
void CKestoXKSHandler::ReleaseFilters()
{
    if (m_filterReader)
        m_filterReader->Release();
}

// An object on a locked layer is read as not selected, whatever its element says. Without a
// current layer the element's own flag stands.
bool CKestoXKSHandler::SelectedAllowed(bool selected) const
{
    return selected && !(m_pCurrentLayer && m_pCurrentLayer->IsLayerLocked());
}

// ---------------------------------------------------------------------------
// Symbol and component instances

wadr::QELTErrorPtr CKestoXKSHandler::StartSymbolInstance(const InstanceArgs& a, bool component, int uniqueId)
{
    // Shared by the four symbol and component start events. The type must be 0, 1 or 2 and there
    // must be a model; otherwise the result is a warning and no object is pushed. The clean-up at
    // the end runs on the failing paths too, so no filters or binding text of an earlier element
    // are left for this one.
    QELTErrorPtr result = nullptr;
    if (a.type < 0 || a.type > 2 || !m_pModel) {
        result = Warning();
    } else {
        // The path is decoded before it is looked up, and the same decoded form is the key in
        // m_LibraryItemMap. StartSymbol and addInclude decode in the same way, which is what lets
        // the three find each other's entries.
        CString path = InstanceText(a.path);
        decrypt_encoded_filename(path);
        CDocumentPage* page = nullptr;
        if (CLibraryItem* item = GetLibraryItemWithPath(path)) {
            // An item of another kind at this path leaves `page` null and ends in the warning
            // below. The empty placeholder is made just for a path with no item at all.
            if (item->IsLibraryDocumentPage())
                page = static_cast<CDocumentPage*>(item);
        } else {
            // The reference survives as an empty movie clip of that path.
            page = xksdoc::MakeSymbol(m_pModel, path, CDocumentPage::kMovieClip, nullptr);
            // Filing the placeholder makes later references to the same path share one page
            // instead of making another.
            if (page && !path.IsEmpty())
                m_LibraryItemMap[path] = page;
        }
        if (!page) {
            result = Warning();
        } else {
            // Until its end event the instance belongs to no parent. The two stacks hold plain
            // pointers to it, and AttachEndedInstance then gives it to its parent or deletes it.
            auto* instance = new CPicSymbol(false);
            instance->Attach(page);
            // The element's kind: 0 button, 1 graphic, 2 movie clip. Buttons
            // and movie clips keep their names.
            instance->SetBehavior(a.type == 0 ? 1 : a.type == 2 ? 2 : 0);
            instance->SetInstanceName(a.name);
            instance->SetTrackAsMenu(a.trackAsMenu);
            // Uses m_pCurrentLayer as it is now, so the layer has to be current before its
            // instances are read.
            const bool selected = SelectedAllowed(a.attrs->m_selected);
            // The two reads take the same values, except that a component also gets its own id as
            // the last argument, next to the id from the common attributes.
            if (component)
                instance->ReadXKSForComponent(a.attrs->m_locked, a.blend, a.attrs->m_cacheAsBitmap, a.matrix3D,
                                              *a.reals[0], *a.reals[1], *a.reals[2], *a.reals[3], *a.reals[4],
                                              *a.reals[5], a.access, a.loop, a.firstFrame, a.trackAsMenu,
                                              a.doubleClick, a.firsts, a.seconds, selected, a.attrs->m_secondLock,
                                              a.attrs->m_uniqueId, uniqueId);
            else
                instance->ReadXKS(a.attrs->m_locked, a.blend, a.attrs->m_cacheAsBitmap, a.matrix3D, *a.reals[0],
                                  *a.reals[1], *a.reals[2], *a.reals[3], *a.reals[4], *a.reals[5], a.access, a.loop,
                                  a.firstFrame, a.trackAsMenu, a.doubleClick, a.firsts, a.seconds, selected,
                                  a.attrs->m_secondLock, a.attrs->m_uniqueId);
            // Both pushes belong together: children and filters go to the top of the object stack,
            // persistent data to the top of the owner stack. EndSymbolInstance has one entry
            // removed from each through AttachEndedInstance.
            m_dataOwnerStack.push_back(instance);
            m_objectStack.push_back(instance);
        }
    }
    ReleaseFilters();
    // The parameter and class property texts are emptied at the start of a component only. A plain
    // symbol instance leaves them, and EndSymbolInstance reports parameter text it finds there as
    // skipped.
    if (component) {
        m_parametersXml.clear();
        m_classPropertiesXml.clear();
    }
    m_bindingXml.clear();
    return result;
}

// Finishes the instance on top of the object stack. The order matters: filters, bindings and
// parameters go to the object first and attaching comes last, because attaching may delete it.
wadr::QELTErrorPtr CKestoXKSHandler::EndSymbolInstance(bool component)
{
    // When the top is not a symbol instance the collected texts are dropped and both stacks are
    // left as they are, so an enclosing object is not closed by mistake.
    CPicObj* top = TopObject();
    if (!top || !top->IsPicSymbol()) {
        if (component) {
            m_parametersXml.clear();
            m_classPropertiesXml.clear();
        }
        m_bindingXml.clear();
        return Warning();
    }
    // Gives the object the filters gathered since the start event released the reader.
    Filters().HandTo(top);
    if (component) {
        // Parameters that cannot be read cost only themselves: the loss is noted and the instance
        // is still placed in its parent.
        if (!static_cast<CPicSymbol*>(top)->ReadXKSComponentParameters(m_bindingXml, m_parametersXml))
            NoteSkipped("component parameters that are not well-formed XML");
    } else if (!m_parametersXml.empty()) {
        // Text gathered for an instance that is not a component is reported, not applied, and then
        // cleared with the rest.
        NoteSkipped("component parameters");
    }
    // `top` may be gone after this call, so nothing below may use it.
    AttachEndedInstance(top, true);
    m_parametersXml.clear();
    m_classPropertiesXml.clear();
    m_bindingXml.clear();
    return nullptr;
}

// Applies the three flags that the second form of the start events adds. It works on the top of
// the object stack, so it may run only after StartSymbolInstance has succeeded; after a failure
// the top would be the enclosing object.
void CKestoXKSHandler::SetLaterInstanceFlags(bool exportAsBitmap, bool use32Bits, bool visible)
{
    CPicObj* top = TopObject();
    if (!top || !top->IsPicSymbol())
        return;
    GraphicEffectInstance* effects = top->GetGraphicEffect();
    if (!effects)
        return;
    // A false flag leaves the bitmap mode as the read set it, while the two flags below are
    // written in both directions. A matte colour read later for the same object sets the 32-bit
    // flag back to false.
    if (exportAsBitmap)
        effects->SetBitmapMode(2);
    effects->Set32BitsFlag(use32Bits);
    effects->SetVisible(visible);
}

// Fills an InstanceArgs named `a` from the parameters of the start event it stands in, so those
// parameters must keep exactly these names. The name is converted to a string of its own, but
// `access`, `attrs` and the six reals are held by address, which makes `a` usable only until the
// event returns.
#define KESTO_XKS_INSTANCE_ARGS                                                                                 \
    InstanceArgs a;                                                                                            \
    a.path = path;                                                                                             \
    a.access = &access;                                                                                        \
    a.attrs = &attrs;                                                                                          \
    a.name = InstanceText(attrs.m_name);                                                                               \
    a.type = static_cast<int>(type);                                                                           \
    a.blend = static_cast<int>(blend);                                                                         \
    a.matrix3D = matrix3D;                                                                                     \
    a.reals[0] = &r0;                                                                                          \
    a.reals[1] = &r1;                                                                                          \
    a.reals[2] = &r2;                                                                                          \
    a.reals[3] = &r3;                                                                                          \
    a.reals[4] = &r4;                                                                                          \
    a.reals[5] = &r5;                                                                                          \
    a.loop = static_cast<int>(loop);                                                                           \
    a.firstFrame = firstFrame;                                                                                 \
    a.trackAsMenu = trackAsMenu;                                                                               \
    a.doubleClick = doubleClick;                                                                               \
    a.firsts = firsts;                                                                                         \
    a.seconds = seconds;

// The trailing 0 stands in the place of the component id, which StartSymbolInstance reads only
// when its component flag is true.
wadr::QELTErrorPtr CKestoXKSHandler::startDOMSymbolInstance(
    CStr path, const wadr::CXKAccessAttribGroup& access, const wadr::CXKElementAttrs& attrs,
    wadr::CXKSymbolType type, wadr::CKSBlendMode blend, const wadr::CKSMatrix3D* matrix3D, const wadr::CKSReal& r0,
    const wadr::CKSReal& r1, const wadr::CKSReal& r2, const wadr::CKSReal& r3, const wadr::CKSReal& r4,
    const wadr::CKSReal& r5, wadr::CXKSymbolInstance_loop loop, unsigned firstFrame, bool trackAsMenu,
    bool doubleClick, CStr firsts, CStr seconds)
{
    KESTO_XKS_INSTANCE_ARGS
    return StartSymbolInstance(a, false, 0);
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMSymbolInstance()
{
    return EndSymbolInstance(false);
}

wadr::QELTErrorPtr CKestoXKSHandler::startDOMSymbolInstance2(
    CStr path, const wadr::CXKAccessAttribGroup& access, const wadr::CXKElementAttrs& attrs,
    wadr::CXKSymbolType type, wadr::CKSBlendMode blend, const wadr::CKSMatrix3D* matrix3D, const wadr::CKSReal& r0,
    const wadr::CKSReal& r1, const wadr::CKSReal& r2, const wadr::CKSReal& r3, const wadr::CKSReal& r4,
    const wadr::CKSReal& r5, wadr::CXKSymbolInstance_loop loop, unsigned firstFrame, bool trackAsMenu,
    bool doubleClick, CStr firsts, CStr seconds, bool exportAsBitmap, bool use32Bits, bool visible)
{
    KESTO_XKS_INSTANCE_ARGS
    QELTErrorPtr result = StartSymbolInstance(a, false, 0);
    // A null result means success, so the new instance is on top of the stack and the flags reach
    // it and not its parent.
    if (!result)
        SetLaterInstanceFlags(exportAsBitmap, use32Bits, visible);
    return result;
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMSymbolInstance2()
{
    return EndSymbolInstance(false);
}

// Passing true selects the component read and empties the parameter texts. endDOMComponentInstance
// must pass true as well, or the gathered parameters would be noted as skipped instead of applied.
wadr::QELTErrorPtr CKestoXKSHandler::startDOMComponentInstance(
    CStr path, const wadr::CXKAccessAttribGroup& access, const wadr::CXKElementAttrs& attrs,
    wadr::CXKSymbolType type, wadr::CKSBlendMode blend, const wadr::CKSMatrix3D* matrix3D, const wadr::CKSReal& r0,
    const wadr::CKSReal& r1, const wadr::CKSReal& r2, const wadr::CKSReal& r3, const wadr::CKSReal& r4,
    const wadr::CKSReal& r5, wadr::CXKSymbolInstance_loop loop, unsigned firstFrame, bool trackAsMenu,
    bool doubleClick, CStr firsts, CStr seconds, int uniqueId)
{
    KESTO_XKS_INSTANCE_ARGS
    return StartSymbolInstance(a, true, uniqueId);
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMComponentInstance()
{
    return EndSymbolInstance(true);
}

wadr::QELTErrorPtr CKestoXKSHandler::startDOMComponentInstance2(
    CStr path, const wadr::CXKAccessAttribGroup& access, const wadr::CXKElementAttrs& attrs,
    wadr::CXKSymbolType type, wadr::CKSBlendMode blend, const wadr::CKSMatrix3D* matrix3D, const wadr::CKSReal& r0,
    const wadr::CKSReal& r1, const wadr::CKSReal& r2, const wadr::CKSReal& r3, const wadr::CKSReal& r4,
    const wadr::CKSReal& r5, wadr::CXKSymbolInstance_loop loop, unsigned firstFrame, bool trackAsMenu,
    bool doubleClick, CStr firsts, CStr seconds, int uniqueId, bool exportAsBitmap, bool use32Bits, bool visible)
{
    KESTO_XKS_INSTANCE_ARGS
    QELTErrorPtr result = StartSymbolInstance(a, true, uniqueId);
    // As for symbols, the flags are written only when the instance was really pushed.
    if (!result)
        SetLaterInstanceFlags(exportAsBitmap, use32Bits, visible);
    return result;
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMComponentInstance2()
{
    return EndSymbolInstance(true);
}

#undef KESTO_XKS_INSTANCE_ARGS

// ---------------------------------------------------------------------------
// Bitmap instances

wadr::QELTErrorPtr CKestoXKSHandler::startDOMBitmapInstance(CStr path, const wadr::CXKElementAttrs& attrs)
{
    // The path is used as written, without decoding; startDOMBitmapItem files its items under the
    // undecoded path too.
    CLibraryItem* item = GetLibraryItemWithPath(InstanceText(path));
    // The marker goes on the object stack alone. endDOMBitmapInstance removes just that one entry
    // and leaves the owner stack untouched.
    if (!item) {
        // A missing bitmap drops the element.
        m_objectStack.push_back(kSkipObject);
        return nullptr;
    }
    auto* bits = dynamic_cast<CMediaBits*>(item);
    // An item that is not a bitmap gives a warning with nothing pushed, unlike the missing item
    // above, which is passed over quietly.
    if (!bits)
        return Warning();
    auto* instance = new CPicBitmap;
    instance->SetBits(bits);
    // A refused read can simply delete the instance, because it is not yet on either stack.
    if (!instance->ReadXKS(attrs.m_locked, SelectedAllowed(attrs.m_selected), attrs.m_secondLock,
                           attrs.m_cacheAsBitmap, attrs.m_uniqueId)) {
        delete instance;
        return Warning();
    }
    m_dataOwnerStack.push_back(instance);
    m_objectStack.push_back(instance);
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMBitmapInstance()
{
    if (m_objectStack.empty())
        return Warning();
    // The marker is recognised by comparing the pointer before any call is made through it, as it
    // stands for an element and is not an object to ask for its kind.
    if (m_objectStack.back() == kSkipObject) {
        m_objectStack.pop_back();
        return nullptr;
    }
    CPicObj* top = m_objectStack.back();
    if (!top || !top->IsPicBitmap())
        return Warning();
    AttachEndedInstance(top, true);
    return nullptr;
}

// Closes the object on top of the stack. Callers have already checked that `top` is that entry, so
// the stack is not empty here.
void CKestoXKSHandler::AttachEndedInstance(CPicObj* top, bool popDataOwner)
{
    m_objectStack.pop_back();
    // The flag must match the start event: symbols, bitmaps and compiled clips pushed an owner and
    // pass true, videos did not and pass false. A wrong value would shift later persistent data to
    // another owner.
    if (popDataOwner && !m_dataOwnerStack.empty())
        m_dataOwnerStack.pop_back();
    // The entry was popped first, so TopObject now gives the enclosing object. Adding at the end
    // keeps siblings in the order in which their elements close. With no enclosing object nobody
    // would own the instance, so it is deleted.
    if (CPicObj* parent = TopObject())
        parent->AddChild(top, CPicObj::kLast);
    else
        delete top;
}

wadr::QELTErrorPtr CKestoXKSHandler::startDOMVideoInstance(CStr path, const wadr::CXKElementAttrs& attrs, bool bind,
                                                           int left, int top, int right, int bottom)
{
    CLibraryItem* item = GetLibraryItemWithPath(InstanceText(path));
    if (!item) {
        // A missing video drops the element.
        m_objectStack.push_back(kSkipObject);
        return nullptr;
    }
    auto* instance = new CPicVideoStream;
    // An item of another kind makes this cast null. The null is handed to ReadXKS, whose result
    // decides whether the instance is kept.
    auto* video = dynamic_cast<CMediaVideoStream*>(item);
    if (!instance->ReadXKS(video, attrs.m_name, attrs.m_locked, SelectedAllowed(attrs.m_selected), attrs.m_secondLock,
                           attrs.m_cacheAsBitmap, bind, left, top, right, bottom)) {
        delete instance;
        return Warning();
    }
    // No owner entry is pushed for a video, which is why endDOMVideoInstance passes false to
    // AttachEndedInstance.
    m_objectStack.push_back(instance);
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMVideoInstance()
{
    if (m_objectStack.empty())
        return Warning();
    if (m_objectStack.back() == kSkipObject) {
        m_objectStack.pop_back();
        return nullptr;
    }
    CPicObj* top = m_objectStack.back();
    if (!top || !top->IsPicVideoStream())
        return Warning();
    // False, because the start event put the video on the object stack only.
    AttachEndedInstance(top, false);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Compiled clip instances

wadr::QELTErrorPtr CKestoXKSHandler::startDOMCompiledClipInstance(CStr path, const wadr::CXKAccessAttribGroup& access,
                                                                  const wadr::CXKElementAttrs& attrs, int uniqueId,
                                                                  wadr::CKSBlendMode blend, bool visible)
{
    CLibraryItem* item = GetLibraryItemWithPath(InstanceText(path));
    // A missing item passes through the cast as null, so one test of `clip` below covers a missing
    // item, one that is no media element and one without a clip page.
    auto* media = dynamic_cast<CMediaElem*>(item);
    CSwfPage* clip = media ? media->GetCSwfPagePtr() : nullptr;
    if (!clip) {
        // A missing compiled clip, or an item of another kind, drops the
        // element with everything in it.
        NoteSkipped("compiled clip instances");
        m_objectStack.push_back(kSkipObject);
        m_dataOwnerStack.push_back(kSkipOwner);
        // Both markers are on the stacks in either case, so the end event finds what it expects.
        // Only an item that exists but has no clip is worth a warning.
        return item ? Warning() : nullptr;
    }
    // The filters and texts of an earlier element are cleared before the clip's children are read,
    // since its end event hands over whatever has been gathered by then.
    ReleaseFilters();
    m_bindingXml.clear();
    m_parametersXml.clear();
    auto* instance = new CPicSwf;
    instance->Attach(clip);
    instance->ReadXKS(attrs.m_name, attrs.m_locked, &access, SelectedAllowed(attrs.m_selected), attrs.m_secondLock,
                      attrs.m_cacheAsBitmap, attrs.m_uniqueId, uniqueId, static_cast<int>(blend), visible);
    m_dataOwnerStack.push_back(instance);
    m_objectStack.push_back(instance);
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endDOMCompiledClipInstance()
{
    if (m_objectStack.empty())
        return Warning();
    if (m_objectStack.back() == kSkipObject) {
        m_objectStack.pop_back();
        // The owner entry is removed only when it is the marker that the start event pushed, so a
        // real owner below it stays.
        if (!m_dataOwnerStack.empty() && m_dataOwnerStack.back() == kSkipOwner)
            m_dataOwnerStack.pop_back();
        return nullptr;
    }
    CPicObj* top = m_objectStack.back();
    if (!top || !top->IsPicSwf())
        return Warning();
    Filters().HandTo(top);
    // Bindings and parameters that are not well-formed are noted and the clip is kept, as for
    // components.
    if (!static_cast<CPicSwf*>(top)->ReadXKSParameters(m_bindingXml, m_parametersXml))
        NoteSkipped("component parameters that are not well-formed XML");
    m_bindingXml.clear();
    m_parametersXml.clear();
    AttachEndedInstance(top, true);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Colour effect and matte colour

wadr::QELTErrorPtr CKestoXKSHandler::addColor(const wadr::CKSColor& tint, const wadr::CKSReal& brightness,
                                              const wadr::CKSReal& tintAmount, const wadr::CKSReal& alphaMultiplier,
                                              const wadr::CKSReal& redMultiplier,
                                              const wadr::CKSReal& blueMultiplier,
                                              const wadr::CKSReal& greenMultiplier, const wadr::CKSReal& alphaOffset,
                                              const wadr::CKSReal& redOffset, const wadr::CKSReal& blueOffset,
                                              const wadr::CKSReal& greenOffset)
{
    CPicObj* top = TopObject();
    GraphicEffectInstance* effects = top ? top->GetGraphicEffect() : nullptr;
    // An object that cannot carry a colour effect ignores the element without a warning.
    if (!effects || !effects->Supports(GraphicEffectInstance::kSupportsColorEffect))
        return nullptr;
    // From here on the values are whole numbers, so a brightness of 0.004 counts as none: 0.9
    // percent after the nudge is cut to 0.
    const int bright = InstancePercent(brightness);
    const int amount = InstancePercent(tintAmount);
    // The element lists blue before green, while SetColorMatrixForAdvanced below takes green
    // before blue. Keep the names matched when changing either list, as the compiler cannot notice
    // a swap of two ints.
    const int am = InstanceMultiplier(alphaMultiplier), rm = InstanceMultiplier(redMultiplier),
              bm = InstanceMultiplier(blueMultiplier), gm = InstanceMultiplier(greenMultiplier);
    const int ao = InstanceOffset(alphaOffset), ro = InstanceOffset(redOffset), bo = InstanceOffset(blueOffset), go = InstanceOffset(greenOffset);
    const bool noOffsets = ao == 0 && ro == 0 && go == 0 && bo == 0;
    ColorTransformExtended effect;
    // One kind of effect is chosen, the first that fits: brightness, tint, alpha alone, then the
    // general form. Alpha 0.5 with the other multipliers at 1 and no offsets gives am 50 and the
    // alpha effect. With a red offset of 20 as well, it becomes the advanced effect with 50, 100,
    // 100, 100 and 0, 20, 0, 0. A tint colour other than black selects the tint even when its
    // amount is 0.
    if (bright != 0)
        SetColorMatrixForBrightness(bright, &effect);
    else if ((tint.m_red & 0xFF) || (tint.m_green & 0xFF) || (tint.m_blue & 0xFF) || amount != 0)
        SetColorMatrixForTint(amount, static_cast<uint8_t>(tint.m_red), static_cast<uint8_t>(tint.m_green),
                              static_cast<uint8_t>(tint.m_blue), &effect);
    else if (am != 100 && rm == 100 && gm == 100 && bm == 100 && noOffsets)
        SetColorMatrixForAlpha(am, &effect);
    else if (!(am == 100 && rm == 100 && gm == 100 && bm == 100 && noOffsets))
        SetColorMatrixForAdvanced(am, rm, gm, bm, ao, ro, go, bo, &effect);
    // Reached also when nothing differed from the neutral values; the object then gets a
    // default-constructed effect in place of the one it had.
    effects->SetColorEffect(effect);
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::addMatteColor(const wadr::CKSColor& color, const wadr::CKSReal& alpha)
{
    CPicObj* top = TopObject();
    GraphicEffectInstance* effects = top ? top->GetGraphicEffect() : nullptr;
    if (!effects)
        return nullptr;
    SRGB matte;
    matte.all = CXKSFilterReader::PackColor(color, alpha);
    effects->SetMatteColor(matte);
    // A matte colour turns the 32-bit flag off, overriding what SetLaterInstanceFlags wrote when
    // the instance was opened.
    effects->Set32BitsFlag(false);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Filters

wadr::QELTErrorPtr CKestoXKSHandler::addDropShadowFilter(const wadr::CXKSFilterCommon& common,
                                                         const wadr::CKSColor& color, const wadr::CKSReal& alpha,
                                                         const wadr::CKSReal& angle, const wadr::CKSReal& distance,
                                                         bool hideObject, bool inner)
{
    // The filter events share one pattern: the reader collects the filter, and a refusal becomes a
    // warning that leaves the filters already gathered in place. The object sees them at its end
    // event, through HandTo.
    return Filters().AddDropShadowFilter(common, color, alpha, angle, distance, hideObject, inner) ? nullptr
                                                                                                   : Warning();
}

wadr::QELTErrorPtr CKestoXKSHandler::addBlurFilter(const wadr::CXKSFilterCommon& common)
{
    return Filters().AddBlurFilter(common) ? nullptr : Warning();
}

wadr::QELTErrorPtr CKestoXKSHandler::addGlowFilter(const wadr::CXKSFilterCommon& common, const wadr::CKSColor& color,
                                                   const wadr::CKSReal& alpha, bool inner)
{
    return Filters().AddGlowFilter(common, color, alpha, inner) ? nullptr : Warning();
}

wadr::QELTErrorPtr CKestoXKSHandler::addBevelFilter(const wadr::CXKSFilterCommon& common,
                                                    const wadr::CKSColor& highlight, const wadr::CKSColor& shadow,
                                                    const wadr::CKSReal& angle, const wadr::CKSReal& distance,
                                                    const wadr::CKSReal& highlightAlpha,
                                                    const wadr::CKSReal& shadowAlpha, wadr::CKSComplexFilterType type)
{
    return Filters().AddBevelFilter(common, highlight, shadow, angle, distance, highlightAlpha, shadowAlpha,
                                    static_cast<int>(type))
               ? nullptr
               : Warning();
}

wadr::QELTErrorPtr CKestoXKSHandler::addAdjustColorFilter(const wadr::CKSReal& brightness,
                                                          const wadr::CKSReal& contrast,
                                                          const wadr::CKSReal& saturation, const wadr::CKSReal& hue,
                                                          bool)
{
    return Filters().AddAdjustColorFilter(brightness, contrast, saturation, hue) ? nullptr : Warning();
}

wadr::QELTErrorPtr CKestoXKSHandler::startGradientGlowFilter(const wadr::CXKSFilterCommon& common,
                                                             const wadr::CXKGradientFilterExtras& extras)
{
    // The number is what tells the two gradient filters apart for the reader: 4 here, 7 in
    // startGradientBevelFilter.
    if (!Filters().StartGradientFilter(4, common, extras))
        return Warning();
    // Gradient entries are started only once the reader has accepted the filter, so that they have
    // a filter to belong to.
    StartGradientFilterEntries();
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endGradientGlowFilter()
{
    return Filters().EndGradientFilter() ? nullptr : Warning();
}

wadr::QELTErrorPtr CKestoXKSHandler::startGradientBevelFilter(const wadr::CXKSFilterCommon& common,
                                                              const wadr::CXKGradientFilterExtras& extras)
{
    if (!Filters().StartGradientFilter(7, common, extras))
        return Warning();
    StartGradientFilterEntries();
    return nullptr;
}

wadr::QELTErrorPtr CKestoXKSHandler::endGradientBevelFilter()
{
    return Filters().EndGradientFilter() ? nullptr : Warning();
}

// ---------------------------------------------------------------------------
// Bitmap items

void CKestoXKSHandler::SetMediaItemName(CMediaElem* item, const char* itemName)
{
    // Without a path the item keeps both its parent and its label as they were.
    if (!item || !itemName || !*itemName)
        return;
    const CString path = InstanceText(itemName);
    // Splits at the last slash: "a/b/pic" gives the name "pic" and the folder "a/b". For "/pic"
    // the slash is at 0, so the name is "pic" and there is no folder.
    const int slash = path.ReverseFind(u'/');
    CString name = slash < 0 ? path : path.Mid(slash + 1);
    TLibraryItemID parent = kNoParentID;
    if (slash > 0) {
        const CString folderPath = path.Left(slash);
        // The folders are made and filed before the lookup, so that the parent's identifier can be
        // taken from the folder itself.
        AddFolderHierarchyToPathList(folderPath);
        CLibraryItem* folder = GetLibraryItemWithPath(folderPath);
        parent = folder && folder->IsLibraryFolder() ? folder->GetID() : kNoParentID;
    }
    // The parent is set even when the name turns out to be taken; in that case only the label is
    // left unset.
    item->SetParentIDDirect(parent);
    // The name is taken only when it is free in its folder; no suffix is made.
    CLibraryController* controller = m_pModel ? m_pModel->GetLibraryController() : nullptr;
    const TVectorOfLibraryItems items = controller ? controller->GetItems() : TVectorOfLibraryItems();
    if (!name.IsEmpty() && TVectorOfLibraryItems::NameIsUniqueAmongSiblings(name, parent, items, false, item)) {
        // Naming gives an item a new identifier; a read item keeps the one
        // it was saved with.
        const TLibraryItemID id = item->GetID();
        item->SetLabel(name.GetString());
        item->SetID(id);
    }
}

wadr::QELTErrorPtr CKestoXKSHandler::startDOMBitmapItem(const wadr::CXKSDOMMediaItem& record, bool smoothing,
                                                        bool deblocking, int quality, bool useImported,
                                                        wadr::CXKCompressionType compression,
                                                        wadr::CXKCompressionType importedCompression, CStr first,
                                                        CStr second, int left, int top, int right, int bottom,
                                                        bool jpeg)
{
    xksread::Spin();
    const CString path = InstanceText(record.m_path);
    // The first text is the source path, the second the data file; a first
    // text ending in ".dat" is the data file, the source then comes with the
    // item's attributes.
    const char* source = first;
    const char* data = second;
    if (first) {
        // The length test keeps the comparison from starting before the text. With a first text of
        // "pic.dat" the data file is "pic.dat", the source is the record's media reference, and
        // the second text is not used. The match is case-sensitive.
        const size_t n = std::strlen(first);
        if (n >= 4 && std::strcmp(first + n - 4, ".dat") == 0) {
            data = first;
            source = record.m_mediaHref;
        }
    }
    if ((!data || !*data) && (!source || !*source))
        return Fatal();
    // A marker is pushed so that endDOMBitmapItem has an entry to remove.
    if (!m_pModel) {
        m_dataOwnerStack.push_back(kSkipOwner);
        return nullptr;
    }
    // 1 means try to import the media file, a negative value that there is nothing to read. Any
    // other value goes straight to the stored data file below.
    const int decision = MediaDecision(record, data, source);
    // Used by both routes so that the item gets the same attributes whichever file supplies the
    // picture. `source` is captured by reference and already has its final value.
    auto read = [&](CMediaBits* bits) {
        return bits->ReadXKS(record, source, smoothing, deblocking, quality, useImported,
                             static_cast<int>(compression), static_cast<int>(importedCompression), left, top, right,
                             bottom, jpeg);
    };
    // Files the item under its path and makes it the owner of the persistent data that follows. It
    // is called only after a route has succeeded.
    auto enter = [&](CMediaElem* item) {
        if (!path.IsEmpty())
            m_LibraryItemMap[path] = item;
        m_dataOwnerStack.push_back(item);
    };
    // An import that yields no bitmap, or one whose attributes are refused, does not end the
    // event: control falls through to the stored data file.
    if (decision == 1) {
        CMediaElem* imported = XKSUtilities::LoadMediaFileFromXKS(this, m_pXKSFile, m_pModel, record.m_path,
                                                                  source, data);
        if (auto* bits = dynamic_cast<CMediaBits*>(imported); bits && read(bits)) {
            bits->UpdateFileAttributeStamp(m_pXKSFile, first);
            bits->SetModTime(CTime(static_cast<int64_t>(std::time(nullptr))), true);
            enter(bits);
            return nullptr;
        }
    } else if (decision < 0) {
        // Neither file is in the document: no item, its data dropped.
        NoteSkipped("media items without files");
        m_dataOwnerStack.push_back(kSkipOwner);
        return nullptr;
    }
    // The earlier test accepted a source without data, which is enough for an import but not for
    // this route.
    if (!data || !*data)
        return Fatal();
    auto* bits = new CMediaBits;
    bits->SetDocument(m_pModel);
    if (!read(bits)) {
        delete bits;
        return Fatal();
    }
    SetMediaItemName(bits, record.m_path);
    // The item only learns its data file here; the picture is loaded later. Up to this point a
    // failure can delete the item, because neither the controller nor the path map knows it yet.
    if (!bits->SetToDelayLoadFromXKS(data)) {
        delete bits;
        return Fatal();
    }
    // Comes after the last step that can fail, so the library does not receive an item that is
    // deleted afterwards.
    if (CLibraryController* controller = m_pModel->GetLibraryController())
        controller->Add(bits);
    enter(bits);
    return nullptr;
}

// Each start path that does not end in a fatal error pushed exactly one owner entry, real or
// marker, so one entry is removed without asking which.
wadr::QELTErrorPtr CKestoXKSHandler::endDOMBitmapItem()
{
    if (!m_dataOwnerStack.empty())
        m_dataOwnerStack.pop_back();
    return nullptr;
}
