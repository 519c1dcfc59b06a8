// The versions and publish settings of a drawing document: the model half lives with the object
// tree (ObjectStore/SketchDocVersions.h); this header adds the function that reaches it
// from a forward-declared application document.
#pragma once

#include "ObjectStore/SketchDocVersions.h"
#include "AppFramework/PublishProfiles.h"

class CSketchDoc;

// The versions of a document (its CSketchDocVersions base).
CSketchDocVersions& VersionsOf(CSketchDoc& doc);
const CSketchDocVersions& VersionsOf(const CSketchDoc& doc);
// The publish settings of a document (its CPublishProfilesDocument base).
CPublishProfilesDocument& PublishProfilesOf(CSketchDoc& doc);
