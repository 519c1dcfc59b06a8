// kesto_welcome_example <examples folder>: writes the example document
// that scripts/run opens, <examples folder>/Welcome/Welcome.xks.
#include "shell/WelcomeExample.h"

#include <cstdio>
#include <filesystem>

// Exits with 0 once the document is written, 1 when writing fails and 2 on a wrong argument count,
// so a calling script can tell them apart.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <examples folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path path = std::filesystem::path(argv[1]) / "Welcome" / "Welcome.xks";
    if (!kestopro::WriteWelcomeExample(path.u16string())) {
        std::fprintf(stderr, "%s: could not write %s\n", argv[0], path.string().c_str());
        return 1;
    }
    // Failures print to stderr instead, so this path on standard output means the write succeeded.
    std::printf("%s\n", path.string().c_str());
    return 0;
}
