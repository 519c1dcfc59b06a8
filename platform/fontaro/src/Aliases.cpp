// The alias table: families installed on this system that stand in for the
// platform font names documents and the program use.
#include "fontaro/src/Fontaro_p.h"

#include <map>

namespace fontaro {

namespace {

using Aliases = std::map<std::u16string, std::vector<std::u16string>>;

// Builds the table once, on the first look-up, and returns the same unchanging map afterwards.
// Keys go through FoldName here and again in AliasesFor; both sides must use the same folding or
// no name would match.
const Aliases& Table()
{
    static const Aliases* table = [] {
        // Each list runs from most to least wanted, and FontSet::AliasFamily takes the first
        // family the set has. With both Nimbus Sans and Liberation Sans installed, Helvetica gets
        // Nimbus Sans while Arial, whose list starts differently, gets Liberation Sans.
        const std::vector<std::u16string> sans = {u"Nimbus Sans", u"Liberation Sans", u"Arimo", u"TeX Gyre Heros",
                                                  u"FreeSans"};
        const std::vector<std::u16string> arial = {u"Liberation Sans", u"Arimo", u"Nimbus Sans", u"TeX Gyre Heros",
                                                   u"FreeSans"};
        const std::vector<std::u16string> serif = {u"Nimbus Roman", u"Liberation Serif", u"Tinos",
                                                   u"TeX Gyre Termes", u"FreeSerif"};
        const std::vector<std::u16string> mono = {u"Nimbus Mono PS", u"Liberation Mono", u"Cousine",
                                                  u"TeX Gyre Cursor", u"FreeMono"};
        const std::vector<std::u16string> gothic = {u"Droid Sans Fallback", u"Noto Sans CJK JP", u"Noto Sans JP",
                                                    u"IPAPGothic", u"IPAGothic", u"VL PGothic", u"TakaoPGothic"};
        const std::vector<std::u16string> gothicMono = {u"Noto Sans Mono CJK JP", u"IPAGothic", u"VL Gothic",
                                                        u"TakaoGothic", u"Droid Sans Fallback"};
        // Stored under two keys below, a Latin and a Japanese spelling, so either one leads to the
        // same choices.
        const std::vector<std::u16string> gothicW3 = {u"Noto Sans CJK JP", u"Noto Sans JP", u"IPAPGothic",
                                                      u"Droid Sans Fallback"};
        const std::vector<std::u16string> mincho = {u"Noto Serif CJK JP", u"Noto Serif JP", u"IPAPMincho",
                                                    u"IPAMincho"};
        // Allocated and kept for the life of the process, so the pointers AliasesFor hands out
        // stay valid, also during exit.
        auto* t = new Aliases;
        (*t)[FoldName(u"Helvetica")] = sans;
        (*t)[FoldName(u"Arial")] = arial;
        (*t)[FoldName(u"Times")] = serif;
        (*t)[FoldName(u"Courier")] = mono;
        (*t)[FoldName(u"Osaka")] = gothic;
        (*t)[FoldName(u"Osaka\u2212\u7B49\u5E45")] = gothicMono;  // Osaka, minus sign, "monospaced"
        (*t)[FoldName(u"HiraKakuPro-W3")] = gothicW3;
        (*t)[FoldName(u"\u30D2\u30E9\u30AE\u30CE\u89D2\u30B4 Pro W3")] = gothicW3;
        (*t)[FoldName(u"HiraMinPro-W3")] = mincho;
        (*t)[FoldName(u"\u30D2\u30E9\u30AE\u30CE\u660E\u671D Pro W3")] = mincho;
        return t;
    }();
    return *table;
}

}  // namespace

// Returns null for a name without aliases, which differs from an empty list; the vector belongs to
// the table.
const std::vector<std::u16string>* AliasesFor(std::u16string_view platformName)
{
    auto it = Table().find(FoldName(platformName));
    return it == Table().end() ? nullptr : &it->second;
}

}  // namespace fontaro
