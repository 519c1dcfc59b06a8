// Stand-in for the SWF publish settings of a document: the few values of
// the publish profile's "Vector" section the Properties panel reads and
// writes (document class, script version, target player), loaded from and
// saved to the document's current profile. The publish settings subsystem
// replaces this header's content; callers keep including it.
#pragma once

#include "mivrel/String.h"

class CSketchDoc;

class CPubSwfProperties {
public:
    void Init(CSketchDoc* doc) { m_doc = doc; }
    // Reads the values from the current profile; false without a document.
    bool Load();
    // Writes them back; false without a document.
    bool Save();

    const CString& GetDocumentClass() const { return m_documentClass; }
    void SetDocumentClass(const CString& name) { m_documentClass = name; }
    int GetActionScriptVersion() const { return m_asVersion; }
    void SetActionScriptVersion(int version) { m_asVersion = version; }
    int GetPlayerVersion() const { return m_playerVersion; }
    const CString& GetExternalPlayer() const { return m_externalPlayer; }

    // Makes the named player library the target (its identifier becomes
    // "External Player") and brings the script version into the range it
    // accepts; false (nothing changed) for a name no library has.
    bool SwitchToPlayerTarget(const CString& libraryName);

    // Marks that the document's target changed; BroadcastDeferred then has
    // the document's views redrawn.
    void SetPlayerChangePending(bool pending) { m_playerChangePending = pending; }
    void BroadcastDeferred();

    // A document without a publish profile stores no setting: it gets its
    // default profile first.
    static void EnsureProfile(CSketchDoc* doc);

private:
    CSketchDoc* m_doc = nullptr;
    CString m_documentClass;
    int m_asVersion = 3;
    int m_playerVersion = 10;
    CString m_externalPlayer;
    bool m_playerChangePending = false;
};
