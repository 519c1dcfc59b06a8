// The class paths the code-model service reads a drawing document's classes
// from: the class-path string sent with a project ("src:" source folders,
// then "lib:" the player's global classes, the library paths, the external
// library paths and the project's SWC hash folder, each path ending with
// "/" and each entry with ";"), the three global ActionScript 3.0 path
// preferences every project adds to its own, and the SWC hash cache: one
// folder per project, under the user's code-model folder, into which the
// document's SWC files are written. The hash cache lasts one run.
#pragma once

#include <functional>
#include <string>

class CSketchDoc;

namespace kestoauth {

struct ClassPathInfo {
    std::u16string projectName;
    std::u16string playerGlobalClassPath;
    std::u16string sourcePaths;
    std::u16string libraryPaths;
    std::u16string externalLibraryPaths;
    std::u16string swcHashFolder;
};

class CodeModelClasspathManager {
public:
    // Makes the hash cache root and reads the global paths.
    CodeModelClasspathManager();
    // Deletes the hash cache.
    virtual ~CodeModelClasspathManager();

    std::u16string GetClasspathInfo(CSketchDoc* doc, bool writeSwcs);
    // Whether a global path preference changed (letter case ignored).
    bool UpdateGlobalClassPaths();
    // The project's hash folder; empty when there is no hash cache root (no
    // user configuration folder).
    void GetSwcHashClasspath(const std::u16string& project, std::u16string& out) const;
    // Deletes the project's hash folder: only a folder inside the hash
    // cache root (an absolute path) is ever deleted.
    void DeleteSwcHashCache(const std::u16string& project);
    const std::u16string& GetHashCacheRoot() const { return m_hashCacheRoot; }

    // The class-path string of the paths.
    static void BuildClassPathXML(const ClassPathInfo& info, std::u16string& out);
    // The entries of a ";" list, each resolved against the project (empty
    // and refused entries left out), with "/" at the end, the prefix before
    // and ";" after.
    static void AddClasspaths(const std::u16string& list, const std::u16string& project,
                              const std::u16string& prefix, std::u16string& out);

    // The folder of the player's classes: the class definitions of the
    // document's target player, resolved against the project, when its
    // library names any; else the program's "QX9" folder.
    static void LoadPlayerGlobalClasspath(CSketchDoc* doc, const std::u16string& project, std::u16string& out);

private:
    void CreateSwcHashCache();
    void CacheGlobalClassPaths();
    void LoadAllClasspaths(CSketchDoc* doc, ClassPathInfo& info) const;

    std::u16string m_hashCacheRoot;
    std::u16string m_globalSourcePaths;
    std::u16string m_globalLibraryPaths;
    std::u16string m_globalExternalLibraryPaths;
};

// The texts are equal, letter case ignored.
bool EqualIgnoringCase(const std::u16string& a, const std::u16string& b);

// Creates the folder when nothing is at the path; failures are swallowed.
void CreateTempDirectory(const std::u16string& path);

} // namespace kestoauth
