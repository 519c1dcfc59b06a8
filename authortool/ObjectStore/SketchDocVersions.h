// The format and script versions of a drawing document and what follows from
// them for new texts (its publish settings are the application's,
// AppFramework/SketchDocVersions.h). CSketchDoc derives from CSketchDocVersions and implements it;
// code that only asks for these includes this header and uses VersionsOf or
// PublishProfilesOf, without the whole document class.
// A part of the document model (DocumentModel.h), which the object tree
// reaches; VersionsOf and PublishProfilesOf (AppFramework/SketchDocVersions.h) reach it from the
// application's document.
#pragma once

#include <cstdint>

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
    void SetASVersionCache(int version) { m_asVersionCache = version; }
    // Stores the version in the publish settings and forgets a switch.
    virtual void SetASVersion(int version) = 0;
    // The script version the format the document was read from implies (that
    // format capped at `limit` when `limit` is positive).
    virtual int GetDefaultASVersion(int limit) const = 0;
    // Player 10 and ActionScript 3 or later, with a player that supports the
    // newer text engine.
    virtual bool CanUseVeldsparText() = 0;
    // New texts lay out their lines the older way ("legacyLineSpacing").
    bool GetLegacyLineSpacing() const { return m_legacyLineSpacing; }
    void SetLegacyLineSpacing(bool legacy) { m_legacyLineSpacing = legacy; }

protected:
    CSketchDocVersions() = default;
    ~CSketchDocVersions() = default;
    CSketchDocVersions(const CSketchDocVersions&) = delete;
    CSketchDocVersions& operator=(const CSketchDocVersions&) = delete;

    int m_saveAsVersion = 130;
    int32_t m_asVersionCache = -1;
    bool m_legacyLineSpacing = false;
};
