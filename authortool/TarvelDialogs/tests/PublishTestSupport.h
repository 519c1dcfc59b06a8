// The stage the Publish Settings tests run on: the application with the
// shipped layouts, a document titled Intro.ksa whose profiles carry the
// given names (the first current, the document unmodified) on a stage
// view, and a fresh page registry. The players offered are the shipped
// ones: Kesto Player 10 to 13.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AppFramework/SketchDoc.h"
#include "SketchView/tests/SketchViewFixture.h"
#include "TarvelDialogs/PublishSettingsManager.h"
#include "TestMovie/tests/TestPlayers.h"
#include "shell/App.h"
#include "AppResources/ResourceManager.h"

namespace publishtest {

struct ProfilesStage {
    kestopro::App app;
    stagetest::StageDocument d;
    sketchviewtest::TestSketchView view;
    explicit ProfilesStage(std::vector<const char16_t*> names = {u"Default"})
    {
        static const bool described = [] {
            std::string players;
            for (int version = 10; version <= 13; ++version)
                players += "<player id=\"KestoPlayer" + std::to_string(version) + "\" version=\"" +
                           std::to_string(version) + "\" asversion=\"3\" minasversion=\"1\" name=\"Kesto Player " +
                           std::to_string(version) + "\"><path builtin=\"true\"/></player>";
            kestotest::AddTestPlayers("KestoPlayer10", players);
            return true;
        }();
        (void)described;
        app.SetResourceManager(std::make_unique<kestopro::ResourceManager>(KESTO_SOURCE_RESOURCES_DIR));
        tarvel::PublishSettingsMgr::Terminate();
        d.doc.SetTitle(CString(u"Intro.ksa"));
        view.SetPage(&d.scene);
        for (const char16_t* name : names) {
            d.doc.AddProfile(CString(name));
            d.doc.SetCurrentProfileName(CString(name));
        }
        d.doc.SetCurrentProfile(CString(names.front()));
        d.doc.SetModifiedFlag(false, true);
    }
    ~ProfilesStage()
    {
        view.SetPage(&d.scene);
        tarvel::PublishSettingsMgr::Terminate();
    }
    std::vector<std::string> Names() const
    {
        std::vector<CString> names;
        d.doc.GetProfileNames(names);
        std::vector<std::string> out;
        for (const CString& name : names)
            out.push_back(name.ToUtf8());
        return out;
    }
    std::string Current() const
    {
        CString name;
        d.doc.GetCurrentProfileName(name);
        return name.ToUtf8();
    }
};

} // namespace publishtest
