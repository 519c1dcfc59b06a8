// Feeds arbitrary bytes as a player library description file to a manager
// of its own and checks the list it makes: the default library first, then
// the built-in ones, ids and names given and unique, stage sizes in range.
#include "TestMovie/PlayerManager.h"
#include "testing/FuzzTarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

KESTO_FUZZ_TARGET(kesto_playermanager_description_fuzzer)(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kesto-player-description-" + std::to_string(getpid()) + ".xml");
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    PlayerManager manager;
    manager.ParsePlayerXML(CString::FromUtf8(file.string()));
    const auto& libraries = manager.GetPlayerLibraries();
    if (libraries.empty() || !libraries.front()->m_id.IsEmpty() || !libraries.front()->m_builtIn)
        std::abort();
    std::set<CString> ids, names;
    bool pastBuiltIn = false;
    for (std::size_t i = 1; i < libraries.size(); ++i) {
        const PlayerLibrary* library = libraries[i];
        if (library->m_id.IsEmpty() || library->m_name.IsEmpty() || !ids.insert(library->m_id).second ||
            !names.insert(library->m_name).second)
            std::abort();
        if (!library->m_builtIn && library->m_path.IsEmpty())
            std::abort();
        if (library->m_builtIn && pastBuiltIn)
            std::abort();
        pastBuiltIn = pastBuiltIn || !library->m_builtIn;
        if (library->m_stageWidth < 0 || library->m_stageWidth > 8192 || library->m_stageHeight < 0 ||
            library->m_stageHeight > 8192)
            std::abort();
    }
    return 0;
}
