// Visitors fall back along the class table; casts answer for the class and
// its bases. The model classes live in other areas, so this test builds
// small classes of the table's shape (each keeps its table base first).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ksadocmodel/src/Visitor.h"

using ksadocmodel::IAcceptVisitor;
using ksadocmodel::IConstVisitor;
using ksadocmodel::IVisitor;

// Each class overrides both Accept overloads so that the static type of this selects its own
// operation; without them an object would be visited as its base. The class overrides the cast
// getter for itself alone and inherits those of its bases, which is why a derived object also
// answers for them. The using line brings back the const getter, which the override of the same
// name would otherwise hide.
#define TEST_MODEL_CLASS(Class, Base)                                           \
    class Class : public Base                                                   \
    {                                                                           \
    public:                                                                     \
        void Accept(IVisitor& v) override { v.Visit##Class(this); }             \
        void Accept(IConstVisitor& v) const override { v.Visit##Class(this); }  \
        Class* Get##Class##Ptr() override { return this; }                      \
        using IAcceptVisitor::Get##Class##Ptr;                                  \
    };

// The second argument must agree with the visitor table in the header: the casts follow this C++
// inheritance, while the visits fall back by the table. A base has to be defined above the classes
// derived from it.
TEST_MODEL_CLASS(CKestoObject, ksadocmodel::VisitableObject)
TEST_MODEL_CLASS(CPicObj, CKestoObject)
TEST_MODEL_CLASS(CPicShape, CPicObj)
TEST_MODEL_CLASS(CPicFrame, CPicShape)
TEST_MODEL_CLASS(CPicLayer, CPicObj)
TEST_MODEL_CLASS(CPicSymbol, CPicObj)
TEST_MODEL_CLASS(CPicSprite, CPicSymbol)
TEST_MODEL_CLASS(CDocumentPage, CKestoObject)
TEST_MODEL_CLASS(CMediaElem, CKestoObject)
TEST_MODEL_CLASS(CMediaBits, CMediaElem)
TEST_MODEL_CLASS(CGraphicEffect, ksadocmodel::VisitableObject)
TEST_MODEL_CLASS(CDropShadowEffect, CGraphicEffect)
TEST_MODEL_CLASS(CBlurEffect, CDropShadowEffect)
TEST_MODEL_CLASS(CGradientGlowEffect, CDropShadowEffect)
TEST_MODEL_CLASS(CGradientBevelEffect, CGradientGlowEffect)
TEST_MODEL_CLASS(CAdjustColorEffect, CGraphicEffect)
TEST_MODEL_CLASS(CDocument, ksadocmodel::VisitableObject)
TEST_MODEL_CLASS(CSketchDoc, CDocument)

namespace {

// A plain model object of the class library (row 0).
class PlainObject : public ksadocmodel::VisitableObject
{
};

// Records every operation reached, each falling back as by default.
class PathVisitor : public IVisitor
{
public:
// The name is pushed before falling back, so the path runs from the most derived class to the
// base. The qualified IVisitor:: call runs the default body without virtual dispatch; a plain call
// would come straight back here and recurse without end. The default body then calls the next
// operation virtually, which lands in this visitor again. Base goes unread, but the table passes
// two arguments per row.
#define RECORD_VISIT(Class, Base)                   \
    void Visit##Class(Class* object) override       \
    {                                               \
        path.push_back(#Class);                     \
        IVisitor::Visit##Class(object);             \
    }
    KSADOCMODEL_VISITOR_TABLE(RECORD_VISIT)
#undef RECORD_VISIT
    void VisitDefault(IAcceptVisitor* object) override
    {
        // Ends the chain, since nothing further is called; a correct path therefore holds
        // "Default" once, as its last entry.
        path.push_back("Default");
        reached = object;
    }
    std::vector<std::string> path;
    IAcceptVisitor* reached = nullptr;
};

// IConstVisitor has fallbacks of its own, so they are recorded separately and not assumed to match
// those of IVisitor.
class ConstPathVisitor : public IConstVisitor
{
public:
#define RECORD_VISIT(Class, Base)                        \
    void Visit##Class(const Class* object) override      \
    {                                                    \
        path.push_back(#Class);                          \
        IConstVisitor::Visit##Class(object);             \
    }
    KSADOCMODEL_VISITOR_TABLE(RECORD_VISIT)
#undef RECORD_VISIT
    void VisitDefault(const IAcceptVisitor* object) override
    {
        path.push_back("Default");
        reached = object;
    }
    std::vector<std::string> path;
    const IAcceptVisitor* reached = nullptr;
};

// One expected route. The object is borrowed from the test's locals, which outlive the list of
// cases.
struct PathCase
{
    IAcceptVisitor* object;
    std::vector<std::string> path;
};

TEST(VisitorTest, EveryOperationFallsBackAlongTheTable)
{
    // Has no Accept of its own and so uses the one inherited from VisitableObject, which enters
    // the chain at CObject.
    PlainObject plain;
    CKestoObject kesto;
    CPicObj node;
    CPicFrame frame;
    CPicLayer layer;
    CPicSprite sprite;
    CDocumentPage docPage;
    CMediaBits bits;
    CBlurEffect blur;
    CGradientBevelEffect bevel;
    CAdjustColorEffect adjust;
    CSketchDoc doc;
    const std::vector<PathCase> cases = {
        {&plain, {"CObject", "Default"}},
        {&kesto, {"CKestoObject", "CObject", "Default"}},
        {&node, {"CPicObj", "CKestoObject", "CObject", "Default"}},
        {&frame, {"CPicFrame", "CPicShape", "CPicObj", "CKestoObject", "CObject", "Default"}},
        {&layer, {"CPicLayer", "CPicObj", "CKestoObject", "CObject", "Default"}},
        {&sprite, {"CPicSprite", "CPicSymbol", "CPicObj", "CKestoObject", "CObject", "Default"}},
        {&docPage, {"CDocumentPage", "CKestoObject", "CObject", "Default"}},
        {&bits, {"CMediaBits", "CMediaElem", "CKestoObject", "CObject", "Default"}},
        {&blur, {"CBlurEffect", "CDropShadowEffect", "CGraphicEffect", "CObject", "Default"}},
        {&bevel, {"CGradientBevelEffect", "CGradientGlowEffect", "CDropShadowEffect", "CGraphicEffect",
                     "CObject", "Default"}},
        {&adjust, {"CAdjustColorEffect", "CGraphicEffect", "CObject", "Default"}},
        {&doc, {"CSketchDoc", "CDocument", "CObject", "Default"}},
    };
    for (const PathCase& c : cases) {
        // The first name of the path is the object's own class, so a failure inside the loop tells
        // which case it came from.
        SCOPED_TRACE(c.path.front());
        // A new visitor for each case, because the path is only ever appended to.
        PathVisitor visitor;
        c.object->Accept(visitor);
        EXPECT_EQ(visitor.path, c.path);
        EXPECT_EQ(visitor.reached, c.object);  // the same object all the way down

        ConstPathVisitor constVisitor;
        // Visiting through a const pointer shows that a read-only object can be visited as well.
        static_cast<const IAcceptVisitor*>(c.object)->Accept(constVisitor);
        EXPECT_EQ(constVisitor.path, c.path);
        EXPECT_EQ(constVisitor.reached, c.object);
    }
}

// Overrides only the drop shadow and the default.
class DropShadowVisitor : public IVisitor
{
public:
    // Does not call the base version, so the fallback stops here and VisitDefault is not reached
    // for the same object.
    void VisitCDropShadowEffect(CDropShadowEffect* effect) override { shadow = effect; }
    void VisitDefault(IAcceptVisitor* object) override { other = object; }
    CDropShadowEffect* shadow = nullptr;
    IAcceptVisitor* other = nullptr;
};

// The blur effect has no override here and falls back one row to the drop shadow, leaving other
// null. The colour effect goes by way of CGraphicEffect and CObject, misses the drop shadow and
// ends in the default.
TEST(VisitorTest, OverrideReachedThroughTheBaseOrTheDefault)
{
    CBlurEffect blur;
    DropShadowVisitor first;
    blur.Accept(first);
    EXPECT_EQ(first.shadow, &blur);
    EXPECT_EQ(first.other, nullptr);

    CAdjustColorEffect adjust;
    DropShadowVisitor second;
    adjust.Accept(second);
    EXPECT_EQ(second.shadow, nullptr);
    EXPECT_EQ(second.other, &adjust);
}

class PicObjVisitor : public IVisitor
{
public:
    void VisitCPicObj(CPicObj* object) override { node = object; }
    void VisitDefault(IAcceptVisitor* object) override { other = object; }
    CPicObj* node = nullptr;
    IAcceptVisitor* other = nullptr;
};

TEST(VisitorTest, PicObjOverrideTakesTreeNodesOnly)
{
    CPicFrame frame;
    CPicLayer layer;
    CPicSprite sprite;
    // The casts give the list one element type. Accept is virtual, so each object still starts at
    // its own class and climbs to CPicObj: the sprite takes two steps, by way of CPicSymbol.
    for (CPicObj* o : {static_cast<CPicObj*>(&frame), static_cast<CPicObj*>(&layer), static_cast<CPicObj*>(&sprite)}) {
        PicObjVisitor v;
        o->Accept(v);
        EXPECT_EQ(v.node, o);
        EXPECT_EQ(v.other, nullptr);
    }
    CDocumentPage docPage;
    CMediaBits bits;
    // Both classes derive from CKestoObject without passing through CPicObj, so their fallback
    // goes around the override and ends in the default.
    for (IAcceptVisitor* o : {static_cast<IAcceptVisitor*>(&docPage), static_cast<IAcceptVisitor*>(&bits)}) {
        PicObjVisitor v;
        o->Accept(v);
        EXPECT_EQ(v.node, nullptr);
        EXPECT_EQ(v.other, o);
    }
}

// Counts calls where the visitors above keep a pointer, because a pointer set twice to the same
// object would hide a repeated visit.
class ShapeVisitor : public IVisitor
{
public:
    void VisitCPicShape(CPicShape* shape) override { ++shapes; }
    void VisitDefault(IAcceptVisitor*) override { ++others; }
    int shapes = 0;
    int others = 0;
};

TEST(VisitorTest, KeyframeReachesTheShapeOverrideOnce)
{
    CPicFrame frame;
    ShapeVisitor v;
    frame.Accept(v);
    EXPECT_EQ(v.shapes, 1);
    EXPECT_EQ(v.others, 0);
}

TEST(VisitorTest, CastsAnswerForTheClassAndItsBases)
{
    CPicSprite sprite;
    // The casts are asked for through the interface, as a caller would who does not know the
    // concrete class.
    IAcceptVisitor& s = sprite;
    EXPECT_EQ(s.GetCObjectPtr(), static_cast<CObject*>(&sprite));
    EXPECT_EQ(s.GetCKestoObjectPtr(), &sprite);
    EXPECT_EQ(s.GetCPicObjPtr(), &sprite);
    EXPECT_EQ(s.GetCPicSymbolPtr(), &sprite);
    EXPECT_EQ(s.GetCPicSpritePtr(), &sprite);
    EXPECT_EQ(s.GetCPicButtonPtr(), nullptr);
    // A shape is a sibling branch under CPicObj, so sharing that base is not enough for the cast
    // to succeed.
    EXPECT_EQ(s.GetCPicShapePtr(), nullptr);

    CBlurEffect blur;
    // The const reference selects the const overloads of the getters.
    const IAcceptVisitor& b = blur;
    EXPECT_EQ(b.GetCObjectPtr(), static_cast<const CObject*>(&blur));
    EXPECT_EQ(b.GetCGraphicEffectPtr(), &blur);
    EXPECT_EQ(b.GetCDropShadowEffectPtr(), &blur);
    EXPECT_EQ(b.GetCBlurEffectPtr(), &blur);
    // Effects derive from VisitableObject directly, so they are CObjects but not CKestoObjects;
    // the same holds for the document below.
    EXPECT_EQ(b.GetCKestoObjectPtr(), nullptr);
    EXPECT_EQ(b.GetCGlowEffectPtr(), nullptr);

    CSketchDoc doc;
    EXPECT_EQ(doc.GetCDocumentPtr(), &doc);
    EXPECT_EQ(doc.GetCSketchDocPtr(), &doc);
    EXPECT_EQ(doc.GetCKestoObjectPtr(), nullptr);

    CPicFrame frame;
    EXPECT_EQ(frame.GetCPicLayerPtr(), nullptr);
    CDocumentPage docPage;
    EXPECT_EQ(docPage.GetCPicObjPtr(), nullptr);
}

// Goes from a CObject pointer back to the visitor interface of the same object; a null pointer is
// accepted and gives null.
TEST(VisitorTest, AcceptVisitorOfClassLibraryObjects)
{
    CPicObj node;
    CObject* asObject = &node;
    EXPECT_EQ(ksadocmodel::AsAcceptVisitor(asObject), static_cast<IAcceptVisitor*>(&node));
    EXPECT_EQ(ksadocmodel::AsAcceptVisitor(static_cast<CObject*>(nullptr)), nullptr);
}

} // namespace
