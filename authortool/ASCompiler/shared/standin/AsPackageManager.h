// Stand-in for the class package manager: the type the compile context
// borrows and the process-wide cache that shutdown frees. The class package
// manager replaces this header.
#pragma once

class AsPackageManager {
public:
    virtual ~AsPackageManager() = default;
    // Frees the process-wide caches of the class file layer.
    static void Shutdown() {}
};
