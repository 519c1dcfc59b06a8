#include "ActionsPanel/standin/AsKeywords.h"

#include <map>

AsKeywords& AsKeywords::GetInstance()
{
    static AsKeywords instance;
    return instance;
}

void AsKeywords::GetFunction(int id, CString& text) const
{
    static const std::map<int, const char16_t*> functions = {
        {0, u"gotoAndStop"}, {1, u"gotoAndPlay"}, {2, u"prevFrame"}, {3, u"nextFrame"}, {4, u"prevScene"},
        {5, u"nextScene"}, {6, u"toggleHighQuality"}, {7, u"stopAllSounds"}, {8, u"play"}, {9, u"stop"},
        {10, u"fscommand"}, {11, u"trace"}, {12, u"startDrag"}, {13, u"stopDrag"}, {16, u"set"},
        {17, u"setProperty"}, {25, u"getURL"}, {45, u"call"}, {47, u"get"},
    };
    auto found = functions.find(id);
    text = found == functions.end() ? CString() : CString(found->second);
}

void AsKeywords::GetKeyword(int id, CString& text) const
{
    static const std::map<int, const char16_t*> keywords = {
        {525, u"if"},       {526, u"while"},  {527, u"in"},     {528, u"for"},    {529, u"do"},
        {530, u"break"},    {531, u"else"},   {546, u"return"}, {547, u"function"}, {553, u"continue"},
        {574, u"public"},   {575, u"private"}, {576, u"static"}, {589, u"for each"},
    };
    auto found = keywords.find(id);
    text = found == keywords.end() ? CString() : CString(found->second);
}

AsProperties& AsProperties::GetInstance()
{
    static AsProperties instance;
    return instance;
}

CString AsProperties::GetPropertyVariable(int id) const
{
    static const char16_t* const names[] = {
        u"_x",           u"_y",        u"_xscale",   u"_yscale",       u"_currentframe", u"_totalframes",
        u"_alpha",       u"_visible",  u"_width",    u"_height",       u"_rotation",     u"_target",
        u"_framesloaded", u"_name",    u"_droptarget", u"_url",        u"_highquality",  u"_focusrect",
        u"_soundbuftime", u"_quality", u"_xmouse",   u"_ymouse",
    };
    if (id < 0 || id >= static_cast<int>(sizeof names / sizeof names[0]))
        return CString();
    return CString(names[id]);
}
