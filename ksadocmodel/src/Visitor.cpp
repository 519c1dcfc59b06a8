/*
 * Implements the fall-back chain of both visitor interfaces, the lookup from a library object to
 * its visitor interface, and the root Accept operations. Accept calls the operation for the
 * object's class; if the visitor does not override it, the definition here passes the same object
 * to the operation of the table base, and so on up to VisitCObject, which hands it to
 * VisitDefault.
 */
#include "ksadocmodel/src/Visitor.h"

namespace ksadocmodel {

namespace {

// The object as its table base. Every class of the table keeps its table base
// first, so the base part starts at the object's own address (see the
// header); the class definitions are not needed here.
template <class Base, class Derived>
Base* AsTableBase(Derived* object)
{
    // The cast leaves the address unchanged and compiles for unrelated types. A static_cast would
    // need the complete classes. If a class placed its table base anywhere but first, this would
    // yield a wrong pointer with no compile error.
    return reinterpret_cast<Base*>(object);
}

template <class Base, class Derived>
const Base* AsTableBase(const Derived* object)
{
    return reinterpret_cast<const Base*>(object);
}

} // namespace

IAcceptVisitor* AsAcceptVisitor(CObject* object)
{
    // A cross-cast resolved at run time: CObject and IAcceptVisitor are separate bases, so the
    // result usually has a different address from the argument and reinterpret_cast would not do.
    // A null argument gives null.
    return dynamic_cast<IAcceptVisitor*>(object);
}

const IAcceptVisitor* AsAcceptVisitor(const CObject* object)
{
    return dynamic_cast<const IAcceptVisitor*>(object);
}

void IVisitor::VisitCObject(CObject* object)
{
    // End of the chain. For a CObject that does not implement IAcceptVisitor the lookup gives
    // null, and VisitDefault receives that null.
    VisitDefault(AsAcceptVisitor(object));
}

void IConstVisitor::VisitCObject(const CObject* object)
{
    VisitDefault(AsAcceptVisitor(object));
}

// Each step is a virtual call, so an override at any level stops the climb. With only
// VisitCGraphicEffect overridden, a CBevelEffect goes through VisitCBevelEffect and
// VisitCDropShadowEffect, then reaches the override. The rows must agree with the table in the
// header: a missing row leaves an operation undefined, while a wrong base still compiles and sends
// objects up the wrong branch.
#define KSADOCMODEL_DEFINE_FALLBACK(Class, Base)                      \
    void IVisitor::Visit##Class(Class* object)                        \
    {                                                                 \
        Visit##Base(AsTableBase<Base>(object));                       \
    }                                                                 \
    void IConstVisitor::Visit##Class(const Class* object)             \
    {                                                                 \
        Visit##Base(AsTableBase<Base>(object));                       \
    }
// Row 0 (CObject) is defined above; the other rows follow the table.
KSADOCMODEL_DEFINE_FALLBACK(CKestoObject, CObject)
KSADOCMODEL_DEFINE_FALLBACK(CColorDef, CObject)
KSADOCMODEL_DEFINE_FALLBACK(CSmartClipMovie, CObject)
KSADOCMODEL_DEFINE_FALLBACK(CGraphicEffect, CObject)
KSADOCMODEL_DEFINE_FALLBACK(CMorphHintItem, CObject)
KSADOCMODEL_DEFINE_FALLBACK(CMorphCurve, CObject)
KSADOCMODEL_DEFINE_FALLBACK(CMorphSegment, CObject)
KSADOCMODEL_DEFINE_FALLBACK(MovableHint, CObject)
KSADOCMODEL_DEFINE_FALLBACK(CPublishProfile, CObject)
KSADOCMODEL_DEFINE_FALLBACK(CDocument, CObject)
KSADOCMODEL_DEFINE_FALLBACK(CPicObj, CKestoObject)
KSADOCMODEL_DEFINE_FALLBACK(CDocumentPage, CKestoObject)
KSADOCMODEL_DEFINE_FALLBACK(CFontElem, CKestoObject)
KSADOCMODEL_DEFINE_FALLBACK(CMediaElem, CKestoObject)
KSADOCMODEL_DEFINE_FALLBACK(CPicMorphShape, CKestoObject)
KSADOCMODEL_DEFINE_FALLBACK(TarvelColorDef, CColorDef)
KSADOCMODEL_DEFINE_FALLBACK(CDropShadowEffect, CGraphicEffect)
KSADOCMODEL_DEFINE_FALLBACK(CAdjustColorEffect, CGraphicEffect)
KSADOCMODEL_DEFINE_FALLBACK(CSketchDoc, CDocument)
KSADOCMODEL_DEFINE_FALLBACK(CPicFont, CPicObj)
KSADOCMODEL_DEFINE_FALLBACK(CPicLayer, CPicObj)
KSADOCMODEL_DEFINE_FALLBACK(CPicPage, CPicObj)
KSADOCMODEL_DEFINE_FALLBACK(CPicSymbol, CPicObj)
KSADOCMODEL_DEFINE_FALLBACK(CPicShape, CPicObj)
KSADOCMODEL_DEFINE_FALLBACK(CPicSoundCreator, CPicObj)
KSADOCMODEL_DEFINE_FALLBACK(CPicSwf, CPicObj)
KSADOCMODEL_DEFINE_FALLBACK(CPicText, CPicObj)
KSADOCMODEL_DEFINE_FALLBACK(CPicBitmap, CPicObj)
KSADOCMODEL_DEFINE_FALLBACK(CPicVideoStream, CPicObj)
KSADOCMODEL_DEFINE_FALLBACK(CPicASObj, CPicObj)
KSADOCMODEL_DEFINE_FALLBACK(CMediaSound, CMediaElem)
KSADOCMODEL_DEFINE_FALLBACK(CMediaBits, CMediaElem)
KSADOCMODEL_DEFINE_FALLBACK(CMediaVideoStream, CMediaElem)
KSADOCMODEL_DEFINE_FALLBACK(CSwfPage, CMediaElem)
KSADOCMODEL_DEFINE_FALLBACK(CBlurEffect, CDropShadowEffect)
KSADOCMODEL_DEFINE_FALLBACK(CGlowEffect, CDropShadowEffect)
KSADOCMODEL_DEFINE_FALLBACK(CBevelEffect, CDropShadowEffect)
KSADOCMODEL_DEFINE_FALLBACK(CGradientGlowEffect, CDropShadowEffect)
KSADOCMODEL_DEFINE_FALLBACK(CPicSprite, CPicSymbol)
KSADOCMODEL_DEFINE_FALLBACK(CPicButton, CPicSymbol)
KSADOCMODEL_DEFINE_FALLBACK(CMotionPathShape, CPicShape)
KSADOCMODEL_DEFINE_FALLBACK(CPicFrame, CPicShape)
KSADOCMODEL_DEFINE_FALLBACK(CPicRect, CPicShape)
KSADOCMODEL_DEFINE_FALLBACK(CPicOval, CPicShape)
KSADOCMODEL_DEFINE_FALLBACK(CPicVeldsparText, CPicASObj)
KSADOCMODEL_DEFINE_FALLBACK(CGradientBevelEffect, CGradientGlowEffect)
#undef KSADOCMODEL_DEFINE_FALLBACK

void VisitableObject::Accept(IVisitor& visitor)
{
    // A derived class that does not override Accept is visited as a plain CObject, whatever its
    // real class.
    visitor.VisitCObject(this);
}

void VisitableObject::Accept(IConstVisitor& visitor) const
{
    // Here the object is const, so the const visitor's operation is needed; a class that overrides
    // one Accept needs the other too, or the two visitor kinds would see it differently.
    visitor.VisitCObject(this);
}

} // namespace ksadocmodel
