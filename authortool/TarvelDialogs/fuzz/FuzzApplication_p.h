// The application the settings fuzz targets read their stored settings in:
// a scratch folder of the process as its home (testing/FuzzScratch.h), the
// object store's classes, the shipped resources, and the preference folder
// made (`prefs`), where a target writes the section files it reads.
#pragma once

#include <filesystem>
#include <memory>

#include "AppResources/ResourceManager.h"
#include "ObjectStore/ObjectStoreInit.h"
#include "revozodod/FileSupport.h"
#include "revozodod/UTF.h"
#include "shell/App.h"
#include "testing/FuzzScratch.h"

namespace settingsfuzz {

struct FuzzApplication {
    explicit FuzzApplication(const char* name) : folder(kesto::fuzz::ScratchFolder(name))
    {
        ObjectStoreClassInit();
        app.SetResourceManager(
            std::make_unique<kestopro::ResourceManager>(kestopro::ResourceManager::FindResourceFolder()));
        prefs = std::filesystem::path(
            revozodod::utility::UTF16to8(revozodod::filesupport::Dir::PrefDir().FullPath()));
        std::error_code ec;
        std::filesystem::create_directories(prefs, ec);
    }
    std::filesystem::path folder;
    kestopro::App app;
    std::filesystem::path prefs;
};

} // namespace settingsfuzz
