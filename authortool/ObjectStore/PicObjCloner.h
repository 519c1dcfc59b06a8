// PicObjCloner: a deep copy of a stage object and everything below it,
// made by visiting the object. The visit operation of the object's class
// makes a new object of the same kind, copies its state, clones its children
// in order and leaves the copy in Result(); kinds the cloner does not know
// (layers, pages, script and rich-text containers, sound and font
// placements, ...) give no copy, and their subtrees are left out.
//
// A keyframe or a motion path clones to a plain shape object. Persistent
// data, script data, connections and the live-stage state are not copied.
// The copy is detached and belongs to the caller.
//
// Graphic symbol instances copy their 3D placement, matrix, effect record
// (colour effect, blend mode, bitmap settings and clones of their filters),
// frame offset and loop mode, and attach to the same symbol; bitmap
// instances use the same bitmap item with a use of their own. Copies are
// made with undo suspended: a detached copy records nothing. Classic text
// copies its box, settings, names and its characters run by run with their
// styles (not its variable name). The instances of movie clips, buttons,
// compiled clips and videos are copied by the visit operations of their own
// classes, which their areas add to this visitor as they come.
#pragma once

#include "ksadocmodel/src/Visitor.h"

class CPicBitmap;
class CPicFrame;
class CPicObj;
class CPicOval;
class CPicSymbol;
class CPicText;
class CAccessibleInfo;
class GraphicEffectInstance;
class CPicRect;
class CPicShape;

class PicObjCloner : public ksadocmodel::IVisitor
{
public:
    PicObjCloner() = default;
    PicObjCloner(const PicObjCloner&) = delete;
    PicObjCloner& operator=(const PicObjCloner&) = delete;
    virtual ~PicObjCloner() = default;

    // The copy made by the last visit, or null; not owned by the cloner.
    CPicObj* Result() const { return m_result; }
    // Lets the object accept a fresh visit and answers the copy (or null).
    CPicObj* Clone(CPicObj* source);

    void VisitCPicShape(CPicShape* object) override;
    void VisitCPicRect(CPicRect* object) override;
    void VisitCPicOval(CPicOval* object) override;
    void VisitCPicSymbol(CPicSymbol* object) override;
    void VisitCPicBitmap(CPicBitmap* object) override;
    void VisitCPicVideoStream(CPicVideoStream* object) override;
    // A compiled clip instance: the same item, matrix, name, parameters,
    // script, accessibility and effect record.
    void VisitCPicSwf(CPicSwf* object) override;
    void VisitCPicText(CPicText* object) override;
    void VisitDefault(ksadocmodel::IAcceptVisitor* object) override;

    // The step every copy starts with: the floater, selected and locked
    // bits (the secondary lock with them), the object bits, a set
    // transformation point, then a clone of each child appended in order.
    void CopyPicObj(CPicObj* source, CPicObj* copy);
    void CopyPicSymbol(CPicSymbol* source, CPicSymbol* copy);
    void CopyPicText(CPicText* source, CPicText* copy);
    // The accessibility settings, or none when the source has none.
    static void CopyAccessibleInfo(const CAccessibleInfo* source, CAccessibleInfo* copy);
    // Every setting of the effect record, filters as clones.
    static void CopyGraphicEffectInstance(GraphicEffectInstance* source, GraphicEffectInstance* copy);

protected:
    CPicObj* m_result = nullptr;
};

// A deep copy of the object (null for null), made by the cloner. A stage
// object the cloner does not copy (a script or rich-text container, a sound
// or font placement) is copied through its binary record instead, the
// clipboard's form, so that a keyframe's copy loses none of its objects:
// such a copy keeps the source's connection identifier and registers it,
// and the links it reads, with the page being read
// (CPicPage::s_currentlySerializingPicPage), as every read object does.
// Pages, layers and keyframes give none. The caller owns the copy.
CPicObj* CopyPicObjDeep(CPicObj* object);

// Merges the keyframe's drawing into the shape's and appends a copy of each
// of the keyframe's objects (CopyPicObjDeep), in order.
void AddFrameCopyToShape(CPicFrame* frame, CPicShape* destination);
