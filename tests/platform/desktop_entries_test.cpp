// The desktop's file types by the shared-mime-info globs: '*' and '?' over the lower-cased file name, the
// heaviest weight first, then the longest pattern; a pattern of many stars ends at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/desktop_entries.h"
#include "tests/support/game_folder.h"
#include "tests/support/watchdog.h"

namespace {

// One pattern, one file name and whether they match. The struct keeps bare pointers, so strings
// built at run time must outlive the registered cases.
struct GlobCase {
    const char* pattern;
    const char* name;
    bool matches;
};

class DesktopGlobTest : public ::testing::TestWithParam<GlobCase> {
protected:
    GameFolder game;

    void SetUp() override
    {
        // Both variables point into the test's folder, and "none" is never created, so the
        // machine's own file types cannot answer in place of the test's globs.
        setenv("XDG_DATA_HOME", (game.native + "data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (game.native + "none").c_str(), 1);
        std::filesystem::create_directories(game.native + "data/mime");
    }
    // The stream is a temporary that closes at the end of the statement, so the lines are on disk
    // before the lookup that follows.
    void Globs(const std::string& lines) { std::ofstream(game.native + "data/mime/globs2") << lines; }
};

TEST_P(DesktopGlobTest, MatchesTheNameAsAShellGlob)
{
    const GlobCase c = GetParam();
    // A line holds weight, type and pattern with colons between them. No file called c.name is
    // made: the type must come from the name alone.
    Globs(std::string("50:type/x:") + c.pattern + "\n");
    std::string type;
    FinishWithin("the glob match", [&] { type = DesktopMimeTypeOf(game.native + c.name); });
    EXPECT_EQ(type, c.matches ? "type/x" : "") << c.pattern << " against " << c.name;
}

// A matcher that tries every way to share 60 letters among 24 stars would not end in useful time
// on the name without the final "b"; the watchdog catches that.
const std::string MANY_STARS = std::string(24, '*') + "b";
const std::string LONG_NAME(60, 'a');
const std::string LONG_NAME_B = LONG_NAME + "b";

// "a*b*c" against "abcbc" needs a second try: the first "c" is not the end of the name, so the
// second star has to grow to "cb" before the last "c" fits.
INSTANTIATE_TEST_SUITE_P(Cases, DesktopGlobTest,
                         ::testing::Values(GlobCase{"*.png", "picture.PNG", true}, GlobCase{"*.png", "picture.pn", false},
                                           GlobCase{"readme*", "readme", true}, GlobCase{"*.htm?", "page.html", true},
                                           GlobCase{"*.htm?", "page.htm", false}, GlobCase{"a*b*c", "axbyc", true},
                                           GlobCase{"a*b*c", "axbycd", false}, GlobCase{"a*b*c", "abcbc", true},
                                           GlobCase{"**x", "x", true}, GlobCase{"?", "ab", false},
                                           GlobCase{MANY_STARS.c_str(), LONG_NAME.c_str(), false},
                                           GlobCase{MANY_STARS.c_str(), LONG_NAME_B.c_str(), true}));

TEST(DesktopMimeType, TheHeavierGlobWinsThenTheLongerOne)
{
    GameFolder game;
    setenv("XDG_DATA_HOME", (game.native + "data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (game.native + "none").c_str(), 1);
    std::filesystem::create_directories(game.native + "data/mime");
    // The lower-cased readme.txt fits three globs. Weight 40 drops out although it is the exact
    // name; of the two at 50, readme*.txt (11 characters) beats *.txt (5), which stands earlier in
    // the file. The "# c" line must be passed over.
    std::ofstream(game.native + "data/mime/globs2") << "# c\n50:text/plain:*.txt\n50:text/x-readme:readme*.txt\n"
                                                       "40:text/x-light:readme.txt\n60:text/x-heavy:*.log\n";
    EXPECT_EQ(DesktopMimeTypeOf(game.native + "README.TXT"), "text/x-readme");
    EXPECT_EQ(DesktopMimeTypeOf(game.native + "notes.txt"), "text/plain");
    EXPECT_EQ(DesktopMimeTypeOf(game.native + "a.log"), "text/x-heavy");
}

}  // namespace
