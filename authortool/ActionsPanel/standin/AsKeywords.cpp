/*
 * Answers lookups between numeric ids and script words from constant tables built on first use.
 * The three classes hold no state of their own; each GetInstance hands out one shared object, and
 * the tables are function-local statics that nothing changes afterwards. An id without an entry
 * gives an empty string instead of an error, so callers test the text. Keywords can also be looked
 * up the other way, from word to id, while functions, properties and key names go from id to text
 * only.
 */
#include "ActionsPanel/standin/AsKeywords.h"

#include <map>

AsKeywords& AsKeywords::GetInstance()
{
    static AsKeywords instance;
    return instance;
}

// The caller's text is overwritten in either case, so nothing of its old content survives a miss.
// The ids have a gap: 45 gives "call" and 47 gives "get", but 46 gives an empty string.
void AsKeywords::GetFunction(int id, CString& text) const
{
    static const std::map<int, const char16_t*> functions = {
        {0, u"gotoAndStop"}, {1, u"gotoAndPlay"}, {2, u"prevFrame"}, {3, u"nextFrame"}, {4, u"prevScene"},
        {5, u"nextScene"}, {6, u"toggleHighQuality"}, {7, u"stopAllSounds"}, {8, u"play"}, {9, u"stop"},
        {10, u"fscommand"}, {11, u"trace"}, {12, u"startDrag"}, {13, u"stopDrag"}, {16, u"set"},
        {17, u"setProperty"}, {25, u"getURL"}, {45, u"call"}, {47, u"get"}, {14, u"duplicateMovieClip"},
        {15, u"removeMovieClip"}, {18, u"press"}, {19, u"release"}, {20, u"releaseOutside"}, {21, u"rollOut"},
        {22, u"rollOver"}, {23, u"dragOver"}, {24, u"dragOut"}, {26, u"loadMovie"}, {27, u"loadMovieNum"},
        {28, u"loadVariables"}, {29, u"loadVariablesNum"}, {30, u"unloadMovie"}, {31, u"unloadMovieNum"},
        {32, u"print"}, {33, u"printAsBitmap"}, {34, u"printNum"}, {35, u"printAsBitmapNum"}, {36, u"load"},
        {37, u"enterFrame"}, {38, u"unload"}, {39, u"mouseMove"}, {40, u"mouseDown"}, {41, u"mouseUp"},
        {42, u"keyDown"}, {43, u"keyUp"}, {44, u"data"},
    };
    auto found = functions.find(id);
    text = found == functions.end() ? CString() : CString(found->second);
}

namespace {

// Keywords, words and reserved words by id ("for each" holds a blank and
// never matches a name).
const std::map<int, const char16_t*>& Keywords()
{
    // GetKeyword and LookupKeyword share this one table, so both directions agree. The ids are not
    // contiguous: 551 and 553 have words, 552 has none.
    static const std::map<int, const char16_t*> keywords = {
        {523, u"and"},        {524, u"or"},          {525, u"if"},          {526, u"while"},
        {527, u"in"},         {528, u"for"},         {529, u"do"},          {530, u"break"},
        {531, u"else"},       {532, u"this"},        {533, u"typeof"},      {534, u"add"},
        {535, u"eq"},         {536, u"ne"},          {537, u"le"},          {538, u"ge"},
        {539, u"lt"},         {540, u"gt"},          {541, u"not"},         {542, u"void"},
        {543, u"new"},        {544, u"delete"},      {545, u"var"},         {546, u"return"},
        {547, u"function"},   {548, u"onClipEvent"}, {549, u"tellTarget"},  {550, u"on"},
        {551, u"ifFrameLoaded"}, {553, u"continue"}, {554, u"switch"},      {555, u"with"},
        {556, u"try"},        {557, u"catch"},       {558, u"throw"},       {565, u"default"},
        {566, u"case"},       {571, u"instanceof"},  {572, u"class"},       {573, u"extends"},
        {574, u"public"},     {575, u"private"},     {576, u"static"},      {577, u"interface"},
        {578, u"implements"}, {579, u"import"},      {580, u"dynamic"},     {581, u"intrinsic"},
        {582, u"finally"},    {585, u"package"},     {586, u"const"},       {587, u"namespace"},
        {588, u"protected"},  {589, u"for each"},    {590, u"override"},
    };
    return keywords;
}

}  // namespace

void AsKeywords::GetKeyword(int id, CString& text) const
{
    auto found = Keywords().find(id);
    text = found == Keywords().end() ? CString() : CString(found->second);
}

// Walks the table by ascending id and compares whole words. No word occurs twice, so the order
// does not affect the result. On a miss `id` keeps the value the caller gave it, so it must not be
// read unless the result is true.
bool AsKeywords::LookupKeyword(const CString& text, int& id) const
{
    for (const auto& [key, word] : Keywords()) {
        if (text == word) {
            id = key;
            return true;
        }
    }
    return false;
}

AsProperties& AsProperties::GetInstance()
{
    static AsProperties instance;
    return instance;
}

CString AsProperties::GetPropertyVariable(int id) const
{
    // The position in the array is the id: 0 is "_x", 13 is "_name", 21 is "_ymouse". An entry put
    // in the middle would shift the ids after it.
    static const char16_t* const names[] = {
        u"_x",           u"_y",        u"_xscale",   u"_yscale",       u"_currentframe", u"_totalframes",
        u"_alpha",       u"_visible",  u"_width",    u"_height",       u"_rotation",     u"_target",
        u"_framesloaded", u"_name",    u"_droptarget", u"_url",        u"_highquality",  u"_focusrect",
        u"_soundbuftime", u"_quality", u"_xmouse",   u"_ymouse",
    };
    // The bound comes from the array itself and is cast to int, so a negative id is compared as a
    // signed number and refused.
    if (id < 0 || id >= static_cast<int>(sizeof names / sizeof names[0]))
        return CString();
    return CString(names[id]);
}

AsKeyboard& AsKeyboard::GetInstance()
{
    static AsKeyboard instance;
    return instance;
}

CString AsKeyboard::GetKeyString(int code) const
{
    static const std::map<int, const char16_t*> names = {
        {1, u"<Left>"},     {2, u"<Right>"},  {3, u"<Home>"},   {4, u"<End>"},       {5, u"<Insert>"},
        {6, u"<Delete>"},   {8, u"<Backspace>"}, {13, u"<Enter>"}, {14, u"<Up>"},     {15, u"<Down>"},
        {16, u"<PageUp>"},  {17, u"<PageDown>"}, {18, u"<Tab>"}, {19, u"<Escape>"},   {32, u"<Space>"},
    };
    // The table is asked before the character rule below, which is why 32 gives "<Space>" and not
    // a blank.
    auto found = names.find(code);
    if (found != names.end())
        return CString(found->second);
    // Codes up to 0xFFFF fit one UTF-16 unit, so 65 gives "A". Code 7 has no name and is too low,
    // and a negative code fails the same test; both give an empty string.
    if (code > 31 && code <= 0xFFFF)
        return CString(std::u16string(1, static_cast<char16_t>(code)));
    return CString();
}
