// make_examples ROOT: writes the example documents below ROOT (the
// project's examples/ folder).
#include <iostream>

#include "shell/examples/ExamplesGenerator.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make_examples ROOT\n";
        return 2;
    }
    return kestoexamples::WriteExamples(argv[1], std::cerr) ? 0 : 1;
}
