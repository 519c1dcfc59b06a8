// The characters a movie defines and the references to them, as Debian's
// python3-yaswfp reads them (yaswfp_references.py, whose path the test
// program is given as KESTO_YASWFP_REFERENCES_SCRIPT): the road tests that
// check what an export put into a movie.
#pragma once

#include <gtest/gtest.h>

#include "shell/tests/ProgramRun.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace movierefs {

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The characters a movie defines and the references to them, as one reader
// gives them.
struct References {
    std::map<int, std::string> kinds;  // id: kind
    // (code of the tag holding it, kind it names) for each reference.
    std::vector<std::pair<int, std::string>> uses;
    int transformedRecords = 0;

    bool Uses(int code, const std::string& kind) const
    {
        return std::count(uses.begin(), uses.end(), std::make_pair(code, kind)) > 0;
    }
    int CountUses(int code) const
    {
        return static_cast<int>(std::count_if(uses.begin(), uses.end(), [&](const auto& u) { return u.first == code; }));
    }
    bool Defines(const std::string& kind) const
    {
        return std::any_of(kinds.begin(), kinds.end(), [&](const auto& k) { return k.second == kind; });
    }
};

// python3-yaswfp's reading of the movie (see yaswfp_references.py); fails
// the running test for a character defined twice and for a reference to a
// character not defined before it or of a kind it may not name.
inline References ReadReferences(const std::filesystem::path& movie)
{
    const std::filesystem::path listed = movie.string() + ".references";
    const std::string command = std::string("/usr/bin/python3 ") + KESTO_YASWFP_REFERENCES_SCRIPT + " '" +
                                movie.string() + "' > '" + listed.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    References found;
    for (const std::string& line : Lines(programrun::ReadWhole(listed))) {
        std::istringstream words(line);
        std::string what, kinds;
        int id = 0, code = 0;
        words >> what >> id;
        if (what == "define") {
            words >> kinds;
            EXPECT_TRUE(found.kinds.emplace(id, kinds).second) << "character " << id << " is defined twice";
        } else if (what == "use") {
            words >> kinds >> code;
            const auto defined = found.kinds.find(id);
            if (defined == found.kinds.end()) {
                ADD_FAILURE() << "a tag of code " << code << " names character " << id << ", not defined before";
                continue;
            }
            const std::string allowed = "|" + kinds + "|";
            EXPECT_NE(allowed.find("|" + defined->second + "|"), std::string::npos)
                << "a tag of code " << code << " names the " << defined->second << " " << id << " for " << kinds;
            found.uses.emplace_back(code, defined->second);
        } else if (what == "transformed") {
            ++found.transformedRecords;
        } else {
            ADD_FAILURE() << "python3-yaswfp: " << line;
        }
    }
    EXPECT_FALSE(found.kinds.empty()) << movie;
    return found;
}

}  // namespace movierefs
