// The road of the shape and motion example scripts through the program:
// ShapesMotion.jsks splits and bends a side of the Shapes example's drawing,
// and eases the Tween example's classic tween and gives its instance, made a
// movie clip, a score embedded in the movie, with two guides in each, saving
// a single-file and a folder copy of each; ShapesMotionCheck.jsks finds all
// of it again in every copy; each single-file copy publishes a movie that
// swfdump (and python3-yaswfp, when installed) read to the end. The Tween run
// targets a player of version 19 that the user describes in the
// configuration's Players folder, so its movie places the instance with its
// data (tag 94). A refused edge call fails the run and saves nothing.
#include <gtest/gtest.h>

#include "shell/tests/ProgramRun.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "revozodod/Locale.h"
#include "selftest/swfdumplib/SwfDump.h"

namespace shapesmotionroad {

namespace fs = std::filesystem;

#ifdef KESTO_PROGRAM

using programrun::ReadWhole;

std::pair<int, std::string> RunMotionProgram(const fs::path& folder, const std::string& arguments)
{
    return programrun::Run(folder, KESTO_PROGRAM, arguments);
}

TEST(ShapesMotionRoad, TheExampleScriptsReshapeEaseAndStoreDataAndTheCopiesKeepIt)
{
    const fs::path folder = fs::temp_directory_path() / ("kesto-shapesmotion-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string scripts = (fs::path(KESTO_EXAMPLES_DIR) / "Scripts").string();
    // The shipped players stop before the version that carries embedded
    // data; the user's own description adds a player of that version that
    // runs on the application's player library.
    const fs::path players = folder / "home" / ".config" / "KestoPro" / revozodod::config::GetCurrentLocaleName() /
                             "Configuration" / "Players";
    const char* player19 =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<players>\n"
        "  <player id=\"KestoPlayer19\" version=\"19\" asversion=\"3\" minasversion=\"1\" name=\"Kesto Player 19\">\n"
        "    <path builtin=\"true\"/>\n"
        "    <description>A player of version 19 on the application's own player library.</description>\n"
        "  </player>\n</players>\n";
    struct Road
    {
        const char* example;
        const char* player;  // a player description of the user's, or null
        const char* said;    // a line the first script writes
        const char* read;    // a line the check writes
        const char* version; // the published movie's version
        const char* placed;  // what the reader of tag 94 prints
        int moves;           // the PlaceObject2 moves of the movie, or -1
    } roads[] = {
        {"Shapes", nullptr, "edges: 5, bent: 1", "edges: 5 1", nullptr, "", -1},
        // The ball, a movie clip now, is placed with its data and moves in
        // every later frame of the tween.
        {"Tween", player19, "version 19: true, player KestoPlayer19", "score: 5 true", "19",
         "94 0a0b010b73636f7265040501\n", 20},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.example);
        const std::string name = road.example;
        fs::copy(fs::path(KESTO_EXAMPLES_DIR) / name, folder / name, fs::copy_options::recursive);
        if (road.player) {
            fs::create_directories(players);
            std::ofstream(players / "UserPlayers.xml", std::ios::binary) << road.player;
        }
        const std::string original = ReadWhole(folder / name / "DOMDocument.xml");
        auto [code, errors] = RunMotionProgram(folder, "-AlwaysRunJSKS --quit-after-load " + name + "/" + name +
                                                           ".xks '" + scripts + "/ShapesMotion.jsks'");
        EXPECT_EQ(code, 0) << errors;
        EXPECT_NE(errors.find(road.said), std::string::npos) << errors;
        EXPECT_NE(errors.find("saved: true true"), std::string::npos) << errors;
        EXPECT_EQ(ReadWhole(folder / name / "DOMDocument.xml"), original);

        const std::string copies[] = {name + "Motion.ksa", name + "Motion/" + name + "Motion.xks"};
        for (const std::string& copy : copies) {
            SCOPED_TRACE(copy);
            ASSERT_TRUE(fs::exists(folder / copy));
            std::tie(code, errors) = RunMotionProgram(folder, "-AlwaysRunJSKS --quit-after-load " + copy + " '" +
                                                                  scripts + "/ShapesMotionCheck.jsks'");
            EXPECT_EQ(code, 0) << errors;
            EXPECT_NE(errors.find(road.read), std::string::npos) << errors;
            EXPECT_NE(errors.find("guides: "), std::string::npos) << errors;
        }

        const fs::path movie = folder / (name + "Motion.swf");
        std::tie(code, errors) = RunMotionProgram(folder, "--publish " + name + "Motion.ksa '" + movie.string() + "'");
        ASSERT_EQ(code, 0) << errors;
        const std::string xml = movie.string() + ".xml";
        const char* argv[] = {"swfdump", movie.c_str(), xml.c_str()};
        ASSERT_EQ(swfdumplib::SwfDump(3, argv), 0);
        EXPECT_NE(ReadWhole(xml).find("ShowFrame"), std::string::npos);
        if (std::system("/usr/bin/python3 -c 'import yaswfp' 2>/dev/null") == 0) {
            const std::string read = "/usr/bin/python3 '" KESTO_YASWFP_HEADER_SCRIPT "' '" + movie.string() + "' > '" +
                                     movie.string() + ".txt'";
            ASSERT_EQ(std::system(read.c_str()), 0);
            const std::string line = ReadWhole(movie.string() + ".txt");
            EXPECT_EQ(line.find('?'), std::string::npos) << line;
            EXPECT_EQ(line.find('!'), std::string::npos) << line;
            if (road.version) {
                // The signature (FWS, CWS or ZWS), then the version.
                EXPECT_EQ(line.compare(1, 4 + std::strlen(road.version), std::string("WS ") + road.version + " "), 0)
                    << line;
            }
            if (road.moves >= 0) {
                std::istringstream codes(line);
                int moves = 0;
                for (std::string code; codes >> code;)
                    moves += code == "26" ? 1 : 0;
                EXPECT_EQ(moves, road.moves) << line;
            }
            // The instance's data closes its placement: the score, an
            // integer 5, and the end of the object's members.
            const std::string placements = "/usr/bin/python3 '" KESTO_YASWFP_AMF_SCRIPT "' '" + movie.string() +
                                           "' > '" + movie.string() + ".amf'";
            ASSERT_EQ(std::system(placements.c_str()), 0);
            EXPECT_EQ(ReadWhole(movie.string() + ".amf"), road.placed);
        }
    }

    // An edge that is not there stops the run: its message, exit 1, nothing
    // saved.
    std::ofstream(folder / "bad.jsks") << "var d = ks.getDocumentDOM();"
                                          " var s = d.getTimeline().layers[1].frames[0].elements[0];"
                                          " s.beginEdit(); s.deleteEdge(99);"
                                          " d.saveAsCopy('file://" + (folder / "Bad.ksa").string() + "');\n";
    const std::string original = ReadWhole(folder / "Shapes" / "DOMDocument.xml");
    auto [code, errors] = RunMotionProgram(folder, "-AlwaysRunJSKS --quit-after-load Shapes/Shapes.xks bad.jsks");
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find("deleteEdge: Argument number 1 is invalid."), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(folder / "Bad.ksa"));
    EXPECT_EQ(ReadWhole(folder / "Shapes" / "DOMDocument.xml"), original);
    fs::remove_all(folder);
}

#endif

}  // namespace shapesmotionroad
