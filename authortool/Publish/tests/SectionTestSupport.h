// What the publish settings section tests share: a document with one named
// profile, the credential store in memory, and a log of the messages the
// sections send.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "AppFramework/SketchDoc.h"
#include "Preferences/KSPreferences.h"
#include "credentials/Credentials.h"
#include "ksadocmodel/messaging/src/Messages.h"

namespace publishtests {

namespace dm = ksadocmodel::messaging;

class MessageLog : public dm::ConstListener<dm::DocumentPlayerChanged>,
                   public dm::ConstListener<dm::MovieTargetChangedMessage>,
                   public dm::ConstListener<dm::ExportInvisibleLayersUpdatedMessage> {
public:
    MessageLog()
    {
        dm::ConstListener<dm::DocumentPlayerChanged>::ListenTo(dm::GetDocumentPlayerChangedMessageBroadcaster());
        dm::ConstListener<dm::MovieTargetChangedMessage>::ListenTo(dm::GetMovieTargetChangedMessageBroadcaster());
        dm::ConstListener<dm::ExportInvisibleLayersUpdatedMessage>::ListenTo(
            dm::GetExportInvisibleLayersUpdatedMessageBroadcaster());
    }
    void ListenToMessage(const dm::DocumentPlayerChanged&) override { ++playerChanged; }
    void ListenToMessage(const dm::MovieTargetChangedMessage& m) override { targets.push_back(m.doc); }
    void ListenToMessage(const dm::ExportInvisibleLayersUpdatedMessage& m) override
    {
        invisibleLayers.push_back(m.exportInvisibleLayers);
    }
    void Clear()
    {
        playerChanged = 0;
        targets.clear();
        invisibleLayers.clear();
    }

    int playerChanged = 0;
    std::vector<CSketchDoc*> targets;
    std::vector<bool> invisibleLayers;
};

class SectionFixture : public ::testing::Test {
protected:
    SectionFixture() : m_previousSecrets(credentials::InstallCredentialStore(&secrets))
    {
        doc.AddProfile(CString(u"Default"));
        doc.SetCurrentProfileName(CString(u"Default"));
    }
    ~SectionFixture() override
    {
        credentials::InstallCredentialStore(m_previousSecrets);
        // The preferences go to this case's folder: the next case, with a
        // folder of its own, starts from none.
        kestoprocore::KSPreferences::WritePreferences();
    }

    CString Stored(const char16_t* section, const char16_t* key)
    {
        return doc.GetPublishProfileString(section, key, u"(none)");
    }

    CSketchDoc doc;
    credentials::MemoryStore secrets;
    MessageLog messages;

private:
    credentials::CredentialStore* m_previousSecrets;
};

}  // namespace publishtests
