// The format and script versions of a drawing document and its publish
// settings. CSketchDoc derives from CSketchDocVersions and implements it;
// code that only asks for these includes this header and uses VersionsOf or
// PublishProfilesOf, without the whole document class.
#pragma once

#include "Publish/PublishProfiles.h"

class CSketchDoc;

class CSketchDocVersions
{
public:
    // The format version Save As writes (130 normally) and the one the
    // document was read from (130 for a new document).
    int GetKsaVersionForSaveAs() const { return m_saveAsVersion; }
    void SetKsaVersionForSaveAs(int version) { m_saveAsVersion = version; }
    virtual int GetKsaVersionOpened() const = 0;
    // "Vector" / "ActionScriptVersion" of the publish settings, read once
    // (its default follows the format the document was read from).
    virtual int GetASVersion() = 0;
    // The script version the format the document was read from implies (that
    // format capped at `limit` when `limit` is positive).
    virtual int GetDefaultASVersion(int limit) const = 0;

protected:
    CSketchDocVersions() = default;
    ~CSketchDocVersions() = default;
    CSketchDocVersions(const CSketchDocVersions&) = delete;
    CSketchDocVersions& operator=(const CSketchDocVersions&) = delete;

    int m_saveAsVersion = 130;
};

// The versions of a document (its CSketchDocVersions base).
CSketchDocVersions& VersionsOf(CSketchDoc& doc);
const CSketchDocVersions& VersionsOf(const CSketchDoc& doc);
// The publish settings of a document (its CPublishProfilesDocument base).
CPublishProfilesDocument& PublishProfilesOf(CSketchDoc& doc);
