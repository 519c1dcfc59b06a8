// make_examples ROOT [TEMPLATES]: writes the example documents below ROOT
// (the project's examples/ folder), and with TEMPLATES the shipped templates
// below it (resources/templates/).
#include <iostream>

#include "shell/examples/ExamplesGenerator.h"

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: make_examples ROOT [TEMPLATES]\n";
        return 2;
    }
    bool ok = kestoexamples::WriteExamples(argv[1], std::cerr);
    if (argc == 3)
        ok = kestoexamples::WriteTemplates(argv[2], std::cerr) && ok;
    return ok ? 0 : 1;
}
