/*
 * Moves a few SWF settings between member fields and the document's current profile. Load fills
 * the fields, the setters and SwitchToPlayerTarget change only them, and Save writes them back,
 * creating a default profile first if there is none. The script version is kept by the document
 * itself, not in the profile section.
 */
#include "Publish/standin/PubSwfProperties.h"

#include "AppFramework/SketchDoc.h"
#include "Publish/PlayerManager.h"

namespace {
constexpr const char16_t* kVector = u"Vector";
// The lowest script version a player library accepts when its description
// names none.
constexpr int kLibraryMinimumASVersion = 3;
} // namespace

bool CPubSwfProperties::Load()
{
    if (!m_doc)
        return false;
    m_documentClass = m_doc->GetPublishProfileString(kVector, u"DocumentClass", u"");
    m_asVersion = m_doc->GetASVersion();
    m_playerVersion = m_doc->GetPublishProfileInt(kVector, u"Version", 10);
    m_externalPlayer = m_doc->GetPublishProfileString(kVector, u"External Player", u"");
    return true;
}

void CPubSwfProperties::EnsureProfile(CSketchDoc* doc)
{
    if (!doc || doc->GetTotalProfiles() > 0)
        return;
    // The new profile is also made current, because the settings are written to the current
    // profile.
    doc->AddProfile(CPublishProfilesDocument::DefaultProfileName());
    doc->SetCurrentProfileName(CPublishProfilesDocument::DefaultProfileName());
}

bool CPubSwfProperties::Save()
{
    if (!m_doc)
        return false;
    EnsureProfile(m_doc);
    m_doc->WritePublishProfileString(kVector, u"DocumentClass", m_documentClass);
    if (m_asVersion != m_doc->GetASVersion())
        m_doc->SetASVersion(m_asVersion);
    // The fallbacks match those in Load. With neither key stored, Load gives 10 and an empty text,
    // and saving them unchanged finds no difference and writes nothing. If either differs, both
    // are written, so version and player stay a pair.
    const CString external = m_doc->GetPublishProfileString(kVector, u"External Player", u"");
    const int version = m_doc->GetPublishProfileInt(kVector, u"Version", 10);
    if (external != m_externalPlayer || version != m_playerVersion) {
        m_doc->WritePublishProfileInt(kVector, u"Version", m_playerVersion);
        m_doc->WritePublishProfileString(kVector, u"External Player", m_externalPlayer);
    }
    return true;
}

bool CPubSwfProperties::SwitchToPlayerTarget(const CString& libraryName)
{
    for (PlayerLibrary* library : PlayerManager::Instance().GetPlayerLibraries()) {
        // A library without an identifier cannot be a target, since an empty "External Player" is
        // also what a missing key reads as.
        if (!library || library->name != libraryName || library->identifier.IsEmpty())
            continue;
        m_externalPlayer = library->identifier;
        m_playerVersion = library->version;
        // Only raises the version: 2 becomes 3, while 4 stays 4.
        if (m_asVersion < kLibraryMinimumASVersion)
            m_asVersion = kLibraryMinimumASVersion;
        return true;
    }
    return false;
}

void CPubSwfProperties::BroadcastDeferred()
{
    if (!m_doc || !m_playerChangePending)
        return;
    // Cleared before the broadcasts, so a listener that calls back in here does not send them
    // again.
    m_playerChangePending = false;
    ksadocmodel::messaging::GetDocumentPlayerChangedMessageBroadcaster().BroadcastMessage({});
    m_doc->GetInvalidateViewBroadcaster().BroadcastMessage(InvalidateViewMessage{});
}
