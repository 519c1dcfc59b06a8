/*
 * Reads and sets the names of stage objects, and generates a name for a placement that has none.
 * The movie objects are asked for a name first; a frame falls back to its label. For a placement
 * that continues an earlier one, the name comes from the start of the run and nothing is
 * generated.
 */
#include "SWFExport/InstanceName.h"

#include <memory>

#include "ObjectStore/PicFrame.h"
#include "ObjectStore/PicObj.h"
#include "SWFExport/MBUILDER.h"
#include "SWFExport/MovieObjects.h"
#include "Utility/CStringZ.h"

bool CInstanceName::GetInstanceName(CPicObj* object, CString& name) {
  if (!object)
    return false;
  if (GetMovieObjects().GetInstanceName(object, name))
    return true;
  if (CPicFrame* frame = object->GetCPicFramePtr()) {
    name = frame->GetLabel();
    return true;
  }
  return false;
}

bool CInstanceName::SetInstanceName(CPicObj* object, const CString& name) {
  return object && GetMovieObjects().SetInstanceName(object, name);
}

CString CMovieContext::SetTemporaryInstanceName(MObject* placement, bool& created, bool assignedField) {
  // Set first so that every early return reports that no name was made.
  created = false;
  if (!placement)
    return CString();
  MovieObjects& objects = GetMovieObjects();
  auto stageOf = [](MObject* p) {
    return p->source && p->source->IsPicObj() ? p->source->GetCPicObjPtr() : nullptr;
  };
  if (placement->prevInTime) {
    CPicObj* source = stageOf(placement);
    const bool clip = source && source->IsPicSprite();
    const bool compiled = source && source->IsPicSwf();
    if (!clip && !compiled)
      return CString();
    MObject* earliest = placement;
    // Walks back while each earlier placement shows the same kind of clip with equal pages. With
    // A, B, B, B in time and the last B given, it stops at A and takes the name of the first B.
    for (MObject* q = placement->prevInTime; q; q = q->prevInTime) {
      CPicObj* earlier = stageOf(q);
      CPicObj* later = stageOf(earliest);
      const bool same = clip ? earlier && earlier->IsPicSprite() && objects.SpritePagesEqualForExport(this, earlier, later)
                             : earlier && earlier->IsPicSwf() && objects.SwfPagesEqualForExport(this, earlier, later);
      if (!same)
        break;
      earliest = q;
    }
    const CString* field = assignedField ? earliest->assignedName : earliest->givenName;
    return field ? *field : CString();
  }
  const CString* current = assignedField ? placement->assignedName : placement->givenName;
  if (current && !current->IsEmpty())
    return *current;
  // A new name never goes into the object's own name: the placement gets a
  // string of the context's.
  auto owned = std::make_unique<CString>();
  CStringZ name;
  name.ReplaceInString("__id@0_", temporaryNameCounter);
  *owned = name;
  ++temporaryNameCounter;
  created = true;
  // The string lives on the heap, so this pointer stays valid when the vector grows and moves its
  // owners.
  CString* kept = owned.get();
  temporaryNames.push_back(std::move(owned));
  if (assignedField)
    placement->assignedName = kept;
  else
    placement->givenName = kept;
  return *kept;
}
