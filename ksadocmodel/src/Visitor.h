// Visitors and typed casts of the document model.
//
// Model code tells model objects apart without run-time type information, in
// two ways that every model class supports:
//  - Accept(visitor) calls the visitor's operation of the object's own class
//    (exactly one call, no walk over children). An operation that a visitor
//    does not override falls back to the operation of the class's base in
//    the class table below, ending in VisitDefault, which every concrete
//    visitor supplies.
//  - Get<Class>Ptr() returns the object as that class, or null when it is
//    neither of that class nor derived from it.
//
// The class table (row order is the order of the operations):
//
//   row class                  falls back to      row class                falls back to
//    0  CObject                VisitDefault        24 CPicShape            CPicObj
//    1  CKestoObject           CObject             25 CPicSoundCreator     CPicObj
//    2  CColorDef              CObject             26 CPicSwf              CPicObj
//    3  CSmartClipMovie        CObject             27 CPicText             CPicObj
//    4  CGraphicEffect         CObject             28 CPicBitmap           CPicObj
//    5  CMorphHintItem         CObject             29 CPicVideoStream      CPicObj
//    6  CMorphCurve            CObject             30 CPicASObj            CPicObj
//    7  CMorphSegment          CObject             31 CMediaSound          CMediaElem
//    8  MovableHint            CObject             32 CMediaBits           CMediaElem
//    9  CPublishProfile        CObject             33 CMediaVideoStream    CMediaElem
//   10  CDocument              CObject             34 CSwfPage             CMediaElem
//   11  CPicObj                CKestoObject        35 CBlurEffect          CDropShadowEffect
//   12  CDocumentPage          CKestoObject        36 CGlowEffect          CDropShadowEffect
//   13  CFontElem              CKestoObject        37 CBevelEffect         CDropShadowEffect
//   14  CMediaElem             CKestoObject        38 CGradientGlowEffect  CDropShadowEffect
//   15  CPicMorphShape         CKestoObject        39 CPicSprite           CPicSymbol
//   16  TarvelColorDef         CColorDef           40 CPicButton           CPicSymbol
//   17  CDropShadowEffect      CGraphicEffect      41 CMotionPathShape     CPicShape
//   18  CAdjustColorEffect     CGraphicEffect      42 CPicFrame            CPicShape
//   19  CSketchDoc             CDocument           43 CPicRect             CPicShape
//   20  CPicFont               CPicObj             44 CPicOval             CPicShape
//   21  CPicLayer              CPicObj             45 CPicVeldsparText     CPicASObj
//   22  CPicPage               CPicObj             46 CGradientBevelEffect CGradientGlowEffect
//   23  CPicSymbol             CPicObj
//
// Layout rule for every class of the table: its table base is its first
// (primary) base class, so that an object pointer of a class and of its table
// base are the same address. The fall-backs rely on it: they pass the object
// up the table without needing the class definitions, which live in many
// areas.
#pragma once

#include "mivrel/Object.h"

// The 47 classes of the table, forward-declared so that every model header
// can use the visitors.
#define KSADOCMODEL_VISITOR_TABLE(X)              \
    X(CObject, CObject)                           \
    X(CKestoObject, CObject)                      \
    X(CColorDef, CObject)                         \
    X(CSmartClipMovie, CObject)                   \
    X(CGraphicEffect, CObject)                    \
    X(CMorphHintItem, CObject)                    \
    X(CMorphCurve, CObject)                       \
    X(CMorphSegment, CObject)                     \
    X(MovableHint, CObject)                       \
    X(CPublishProfile, CObject)                   \
    X(CDocument, CObject)                         \
    X(CPicObj, CKestoObject)                      \
    X(CDocumentPage, CKestoObject)                \
    X(CFontElem, CKestoObject)                    \
    X(CMediaElem, CKestoObject)                   \
    X(CPicMorphShape, CKestoObject)               \
    X(TarvelColorDef, CColorDef)                  \
    X(CDropShadowEffect, CGraphicEffect)          \
    X(CAdjustColorEffect, CGraphicEffect)         \
    X(CSketchDoc, CDocument)                      \
    X(CPicFont, CPicObj)                          \
    X(CPicLayer, CPicObj)                         \
    X(CPicPage, CPicObj)                          \
    X(CPicSymbol, CPicObj)                        \
    X(CPicShape, CPicObj)                         \
    X(CPicSoundCreator, CPicObj)                  \
    X(CPicSwf, CPicObj)                           \
    X(CPicText, CPicObj)                          \
    X(CPicBitmap, CPicObj)                        \
    X(CPicVideoStream, CPicObj)                   \
    X(CPicASObj, CPicObj)                         \
    X(CMediaSound, CMediaElem)                    \
    X(CMediaBits, CMediaElem)                     \
    X(CMediaVideoStream, CMediaElem)              \
    X(CSwfPage, CMediaElem)                       \
    X(CBlurEffect, CDropShadowEffect)             \
    X(CGlowEffect, CDropShadowEffect)             \
    X(CBevelEffect, CDropShadowEffect)            \
    X(CGradientGlowEffect, CDropShadowEffect)     \
    X(CPicSprite, CPicSymbol)                     \
    X(CPicButton, CPicSymbol)                     \
    X(CMotionPathShape, CPicShape)                \
    X(CPicFrame, CPicShape)                       \
    X(CPicRect, CPicShape)                        \
    X(CPicOval, CPicShape)                        \
    X(CPicVeldsparText, CPicASObj)                \
    X(CGradientBevelEffect, CGradientGlowEffect)

#define KSADOCMODEL_FORWARD_DECLARE(Class, Base) class Class;
KSADOCMODEL_VISITOR_TABLE(KSADOCMODEL_FORWARD_DECLARE)
#undef KSADOCMODEL_FORWARD_DECLARE

namespace ksadocmodel {

class IVisitor;
class IConstVisitor;

// The first operations of every model object: the two Accept forms and one
// cast per class of the table, each null by default.
class IAcceptVisitor
{
public:
    virtual void Accept(IVisitor& visitor) = 0;
    virtual void Accept(IConstVisitor& visitor) const = 0;

#define KSADOCMODEL_DECLARE_CAST(Class, Base)                               \
    virtual Class* Get##Class##Ptr() { return nullptr; }                    \
    const Class* Get##Class##Ptr() const                                    \
    {                                                                       \
        return const_cast<IAcceptVisitor*>(this)->Get##Class##Ptr();        \
    }
    KSADOCMODEL_VISITOR_TABLE(KSADOCMODEL_DECLARE_CAST)
#undef KSADOCMODEL_DECLARE_CAST

protected:
    IAcceptVisitor() = default;
    IAcceptVisitor(const IAcceptVisitor&) = default;
    IAcceptVisitor& operator=(const IAcceptVisitor&) = default;
    ~IAcceptVisitor() = default;
};

// A visitor: override the operations of interest and VisitDefault. Each
// operation that is not overridden calls the operation of its table base
// with the same object; CObject's calls VisitDefault. An override does not
// fall back by itself: it calls the inherited operation when it wants to.
class IVisitor
{
public:
#define KSADOCMODEL_DECLARE_VISIT(Class, Base) virtual void Visit##Class(Class* object);
    KSADOCMODEL_VISITOR_TABLE(KSADOCMODEL_DECLARE_VISIT)
#undef KSADOCMODEL_DECLARE_VISIT
    virtual void VisitDefault(IAcceptVisitor* object) = 0;

protected:
    IVisitor() = default;
    IVisitor(const IVisitor&) = default;
    IVisitor& operator=(const IVisitor&) = default;
    ~IVisitor() = default;
};

// The same for const objects, with the same fall-backs.
class IConstVisitor
{
public:
#define KSADOCMODEL_DECLARE_VISIT(Class, Base) virtual void Visit##Class(const Class* object);
    KSADOCMODEL_VISITOR_TABLE(KSADOCMODEL_DECLARE_VISIT)
#undef KSADOCMODEL_DECLARE_VISIT
    virtual void VisitDefault(const IAcceptVisitor* object) = 0;

protected:
    IConstVisitor() = default;
    IConstVisitor(const IConstVisitor&) = default;
    IConstVisitor& operator=(const IConstVisitor&) = default;
    ~IConstVisitor() = default;
};

// The root of the model's classes that derive from the class library's
// CObject: it answers the visitor as a CObject (row 0) and GetCObjectPtr
// with itself. Model classes derive from it (or from CKestoObject) in
// place of CObject; CObject stays first so that both share one address.
class VisitableObject : public CObject, public IAcceptVisitor
{
public:
    void Accept(IVisitor& visitor) override;
    void Accept(IConstVisitor& visitor) const override;
    CObject* GetCObjectPtr() override { return this; }
    using IAcceptVisitor::GetCObjectPtr;

protected:
    VisitableObject() = default;
    VisitableObject(const VisitableObject&) = default;
    VisitableObject& operator=(const VisitableObject&) = default;
};

// The visitor interface of an object of the class library, or null when the
// object is not a model object.
IAcceptVisitor* AsAcceptVisitor(CObject* object);
const IAcceptVisitor* AsAcceptVisitor(const CObject* object);

} // namespace ksadocmodel
