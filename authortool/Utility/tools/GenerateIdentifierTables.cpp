// Writes the identifier bit tables as a C++ source file. Run at build time:
// the tables mark the UTF-16 units that may start or continue an identifier,
// by the general categories of the characters assigned up to Unicode 3.1.
#include <unicode/uchar.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    static unsigned char start[8192], part[8192];
    for (UChar32 c = 0; c < 0x10000; ++c) {
        UVersionInfo age;
        u_charAge(c, age);
        bool assigned = age[0] != 0 && (age[0] < 3 || (age[0] == 3 && age[1] <= 1));
        bool isStart = c == '$' || c == '_';
        bool isPart = false;
        if (assigned) {
            switch (u_charType(c)) {
            case U_UPPERCASE_LETTER: case U_LOWERCASE_LETTER: case U_TITLECASE_LETTER:
            case U_MODIFIER_LETTER: case U_OTHER_LETTER: case U_LETTER_NUMBER:
                isStart = true;
                break;
            case U_NON_SPACING_MARK: case U_COMBINING_SPACING_MARK: case U_DECIMAL_DIGIT_NUMBER:
            case U_CONNECTOR_PUNCTUATION:
                isPart = true;
                break;
            default:
                break;
            }
        }
        if (isStart)
            start[c / 8] |= 1u << (c % 8);
        if (isStart || isPart)
            part[c / 8] |= 1u << (c % 8);
    }
    FILE* f = std::fopen(argv[1], "w");
    if (!f)
        return 1;
    std::fprintf(f, "// Generated at build time; do not edit.\n#include \"Utility/StringUtilities.h\"\n\n");
    const char* names[2] = {"g_isIdStart_lookup", "g_isIdPart_lookup"};
    unsigned char* tables[2] = {start, part};
    for (int t = 0; t < 2; ++t) {
        std::fprintf(f, "const unsigned char %s[8192] = {", names[t]);
        for (int i = 0; i < 8192; ++i)
            std::fprintf(f, "%s%u,", (i % 32) ? "" : "\n", tables[t][i]);
        std::fprintf(f, "\n};\n\n");
    }
    return std::fclose(f) == 0 ? 0 : 1;
}
