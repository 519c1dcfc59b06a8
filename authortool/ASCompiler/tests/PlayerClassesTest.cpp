/*
 * Checks the name mapping in playerclasses and the default base class of each symbol kind against
 * tables of cases. Expected names are built from RuntimeRoot() rather than spelled out, so the
 * cases hold for whatever root the runtime uses. The symbol tests then rely on Runtime() for their
 * own expected values.
 */
#include <gtest/gtest.h>

#include "ASCompiler/PlayerClasses.h"

namespace {

// Our spelling of the player's names becomes the runtime's; nothing else
// changes.
TEST(PlayerClasses, OurSpellingOfThePlayersNamesReadsAsTheRuntimes) {
  const CString root = playerclasses::RuntimeRoot();
  // An empty root would make the expected names start with a bare dot, so the test stops here
  // instead of failing on row after row.
  ASSERT_FALSE(root.IsEmpty());
  const struct {
    const char16_t* name;
    CString expected;
  } cases[] = {
      {u"kesto.display.MovieClip", root + u".display.MovieClip"},
      {u"kesto.geom.*", root + u".geom.*"},
      {u"kesto.media", root + u".media"},
      {u"kesto.text.engine.TextLine", root + u".text.engine.TextLine"},
      // Not a player package, or not under our root: unchanged.
      {u"kesto.displayed.Thing", u"kesto.displayed.Thing"},
      {u"kesto.swc", u"kesto.swc"},
      {u"kesto", u"kesto"},
      {u"kesto.", u"kesto."},
      {u"kestox.display.MovieClip", u"kestox.display.MovieClip"},
      {u"game.display.MovieClip", u"game.display.MovieClip"},
      {u"ks.motion.Animator", u"ks.motion.Animator"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CString(c.name).ToUtf8());
    EXPECT_EQ(playerclasses::ToRuntime(c.name), c.expected);
    // Mapping twice must equal mapping once, since a caller may pass a name that is already in the
    // runtime's spelling.
    EXPECT_EQ(playerclasses::ToRuntime(c.expected), c.expected) << "a runtime name stays";
  }
  EXPECT_EQ(playerclasses::Runtime(u"display.Sprite"), root + u".display.Sprite");
  EXPECT_TRUE(playerclasses::IsPlayerName(u"kesto.events.Event"));
  EXPECT_TRUE(playerclasses::IsPlayerName(root + u".events.Event"));
  EXPECT_FALSE(playerclasses::IsPlayerName(u"game.Main"));
}

TEST(PlayerClasses, DefaultBaseClassesOfTheSymbolKinds) {
  const struct {
    int type;
    const char16_t* belowRoot;  // null: no default
  } cases[] = {
      {kSymbolTypeMovieClip, u"display.MovieClip"}, {kSymbolTypeButton, u"display.SimpleButton"},
      {kSymbolTypeBitmap, u"display.BitmapData"},   {kSymbolTypeSound, u"media.Sound"},
      {kSymbolTypeVideo, u"media.Video"},           {kSymbolTypeFont, u"text.Font"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // The starting text shows whether the call really assigned its output: a kind that was not
    // handled would leave "kept" behind and fail the comparison.
    CString out = u"kept";
    SymbolTypeToString(c.type, out);
    EXPECT_EQ(out, playerclasses::Runtime(c.belowRoot));
    EXPECT_EQ(GetSymbolTypeToString(c.type), out);
  }
  // Kind 7 has an empty default; other values leave the text as it was.
  CString out = u"kept";
  SymbolTypeToString(kSymbolTypeOther, out);
  EXPECT_TRUE(out.IsEmpty());
  for (int type : {0, 8, -1}) {
    CString other = u"kept";
    SymbolTypeToString(type, other);
    EXPECT_EQ(other, CString(u"kept"));
    EXPECT_TRUE(GetSymbolTypeToString(type).IsEmpty());
  }
}

}  // namespace
