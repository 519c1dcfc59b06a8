/*
 * Holds fixed vocabularies of the script language for lookup: keywords and built-in function
 * names, movie clip properties, and key names. Each of the three classes keeps a single instance,
 * created on first use, whose constructor copies constant tables into members that answer in both
 * directions, from text to number and from number to text. GetInstance gives access to it and
 * Shutdown frees it; a later GetInstance fills a new one.
 */
#include "ASCompilerShared/AsKeywords.h"

namespace {

struct Row {
    int id;
    const char16_t* text;
};

// The ids from 500 up are shared with the scanner's other token ids.
constexpr Row kKeywords[] = {
    {523, u"and"},         {524, u"or"},           {525, u"if"},          {526, u"while"},
    {527, u"in"},          {528, u"for"},          {529, u"do"},          {530, u"break"},
    {531, u"else"},        {532, u"this"},         {533, u"typeof"},      {534, u"add"},
    {535, u"eq"},          {536, u"ne"},           {537, u"le"},          {538, u"ge"},
    {539, u"lt"},          {540, u"gt"},           {541, u"not"},         {542, u"void"},
    {543, u"new"},         {544, u"delete"},       {545, u"var"},         {546, u"return"},
    {547, u"function"},    {548, u"onClipEvent"},  {549, u"tellTarget"},  {550, u"on"},
    {551, u"ifFrameLoaded"}, {553, u"continue"},   {554, u"switch"},      {555, u"with"},
    {556, u"try"},         {557, u"catch"},        {558, u"throw"},       {565, u"default"},
    {566, u"case"},        {571, u"instanceof"},   {572, u"class"},       {573, u"extends"},
    {574, u"public"},      {575, u"private"},      {576, u"static"},      {577, u"interface"},
    {578, u"implements"},  {579, u"import"},       {580, u"dynamic"},     {581, u"intrinsic"},
    {582, u"finally"},     {585, u"package"},      {586, u"const"},       {587, u"namespace"},
    {588, u"protected"},   {589, u"for each"},     {590, u"override"},
};

// Ids 18 to 24 are the button events, 36 to 44, 67 and 68 the clip events.
constexpr Row kFunctions[] = {
    {0, u"gotoAndStop"},     {1, u"gotoAndPlay"},        {2, u"prevFrame"},         {3, u"nextFrame"},
    {4, u"prevScene"},       {5, u"nextScene"},          {6, u"toggleHighQuality"}, {7, u"stopAllSounds"},
    {8, u"play"},            {9, u"stop"},               {10, u"fscommand"},        {11, u"trace"},
    {12, u"startDrag"},      {13, u"stopDrag"},          {14, u"duplicateMovieClip"}, {15, u"removeMovieClip"},
    {16, u"set"},            {17, u"setProperty"},       {18, u"press"},            {19, u"release"},
    {20, u"releaseOutside"}, {21, u"rollOut"},           {22, u"rollOver"},         {23, u"dragOver"},
    {24, u"dragOut"},        {25, u"getURL"},            {26, u"loadMovie"},        {27, u"loadMovieNum"},
    {28, u"loadVariables"},  {29, u"loadVariablesNum"},  {30, u"unloadMovie"},      {31, u"unloadMovieNum"},
    {32, u"print"},          {33, u"printAsBitmap"},     {34, u"printNum"},         {35, u"printAsBitmapNum"},
    {36, u"load"},           {37, u"enterFrame"},        {38, u"unload"},           {39, u"mouseMove"},
    {40, u"mouseDown"},      {41, u"mouseUp"},           {42, u"keyDown"},          {43, u"keyUp"},
    {44, u"data"},           {45, u"call"},              {47, u"get"},              {48, u"eval"},
    {49, u"substring"},      {50, u"mbsubstring"},       {51, u"int"},              {52, u"length"},
    {53, u"mblength"},       {54, u"random"},            {55, u"getProperty"},      {56, u"ord"},
    {57, u"chr"},            {58, u"mbord"},             {59, u"mbchr"},            {61, u"getVersion"},
    {62, u"targetPath"},     {63, u"Number"},            {64, u"String"},           {66, u"getTimer"},
    {67, u"initialize"},     {68, u"construct"},         {69, u"fscommand2"},
};

// The property indexes of the SWF GetProperty and SetProperty actions.
struct PropertyRow {
    int number;
    const char16_t* name;
    unsigned flags;
    int minimumVersion;
};

// The numbers run from 0 to 21 without a gap, so the constructor leaves no empty slot in
// m_properties. The number, not the position of the row, decides the slot.
constexpr PropertyRow kProperties[] = {
    {0, u"_x", 3, 4},             {1, u"_y", 3, 4},          {2, u"_xscale", 3, 4},      {3, u"_yscale", 3, 4},
    {4, u"_currentframe", 1, 4},  {5, u"_totalframes", 1, 4}, {6, u"_alpha", 3, 4},      {7, u"_visible", 3, 4},
    {8, u"_width", 3, 4},         {9, u"_height", 3, 4},     {10, u"_rotation", 3, 4},   {11, u"_target", 1, 4},
    {12, u"_framesloaded", 1, 4}, {13, u"_name", 3, 4},      {14, u"_droptarget", 1, 4}, {15, u"_url", 1, 4},
    {16, u"_highquality", 3, 4},  {17, u"_focusrect", 3, 4}, {18, u"_soundbuftime", 3, 4}, {19, u"_quality", 3, 5},
    {20, u"_xmouse", 1, 5},       {21, u"_ymouse", 1, 5},
};

// The key codes of the SWF button key-press condition.
constexpr Row kKeys[] = {
    {1, u"<Left>"},      {2, u"<Right>"},    {3, u"<Home>"},   {4, u"<End>"},     {5, u"<Insert>"},
    {6, u"<Delete>"},    {8, u"<Backspace>"}, {13, u"<Enter>"}, {14, u"<Up>"},     {15, u"<Down>"},
    {16, u"<PageUp>"},   {17, u"<PageDown>"}, {18, u"<Tab>"},   {19, u"<Escape>"}, {32, u"<Space>"},
};

} // namespace

// ----- AsKeywords

AsKeywords* AsKeywords::s_instance = nullptr;

// The class keeps ownership of the returned object. The pointer is valid until Shutdown, so
// callers must not delete it or hold it beyond that.
AsKeywords* AsKeywords::GetInstance()
{
    // A failure while the table is filled leaves no instance.
    if (!s_instance)
        s_instance = new AsKeywords;
    return s_instance;
}

void AsKeywords::Shutdown()
{
    // Deleting null does nothing, so Shutdown may run twice or before the first GetInstance.
    // Clearing the pointer afterwards makes the next GetInstance build a new table instead of
    // returning a freed one.
    delete s_instance;
    s_instance = nullptr;
}

AsKeywords::AsKeywords()
{
    // Set before the first insert, so that names are stored and searched under the same
    // comparison: GOTOANDPLAY finds 1 just as gotoAndPlay does. The keyword map gets no such call
    // and keeps its default.
    m_functions.SetCaseSensitive(false);
    for (const Row& row : kKeywords)
        AddKeyword(row.id, CString(row.text));
    for (const Row& row : kFunctions)
        AddFunction(row.id, CString(row.text));
}

void AsKeywords::AddKeyword(int id, const CString& text)
{
    // Both maps have to be written together, or LookupKeyword and GetKeyword would disagree. A
    // repeated text or id overwrites the earlier entry in its map.
    m_keywords[text] = id;
    m_keywordTexts[id] = text;
}

void AsKeywords::AddFunction(int id, const CString& name)
{
    m_functions[name] = id;
    m_functionNames[id] = name;
}

bool AsKeywords::LookupKeyword(const CString& text, int& id) const
{
    return m_keywords.Lookup(text, id);
}

bool AsKeywords::LookupFunction(const CString& name, int& id) const
{
    // Functions and keywords are separate maps: press is found here as 18, while on is found by
    // LookupKeyword as 550. A miss in one says nothing about the other.
    return m_functions.Lookup(name, id);
}

bool AsKeywords::GetKeyword(int id, CString& text) const
{
    return m_keywordTexts.Lookup(id, text);
}

bool AsKeywords::GetFunction(int id, CString& name) const
{
    // Ids without a row, such as 46 or 60, give false, so the result has to be tested before the
    // name is used.
    return m_functionNames.Lookup(id, name);
}

// ----- AsProperties

AsProperties* AsProperties::s_instance = nullptr;

AsProperties* AsProperties::GetInstance()
{
    // A failure while the table is filled leaves no instance.
    if (!s_instance)
        s_instance = new AsProperties;
    return s_instance;
}

void AsProperties::Shutdown()
{
    delete s_instance;
    s_instance = nullptr;
}

AsProperties::AsProperties()
{
    m_numbers.SetCaseSensitive(false);
    for (const PropertyRow& row : kProperties)
        RegisterProperty(row.number, CString(row.name), row.flags, row.minimumVersion);
}

AsProperties::~AsProperties()
{
    // Frees the entries from the highest number down, 21 first and 0 last.
    while (!m_properties.empty())
        m_properties.pop_back();
    m_numbers.RemoveAll();
}

// Stores the property at the index equal to its number and enters the name for the reverse search.
// Registering a number again frees the old Property, so pointers to it from GetProperty become
// invalid.
void AsProperties::RegisterProperty(int number, const CString& name, unsigned flags, int minimumVersion)
{
    if (number < 0)
        return;
    // Grows only when the slot is missing: number 21 needs 22 slots. Slots skipped by a jump in
    // the numbers stay null, and GetProperty returns them as null.
    if (m_properties.size() < static_cast<size_t>(number) + 1)
        m_properties.resize(static_cast<size_t>(number) + 1);
    m_properties[static_cast<size_t>(number)] = std::make_unique<Property>(Property{name, flags, minimumVersion});
    m_numbers[name] = number;
}

int AsProperties::LookupProperty(const CString& name) const
{
    int number = -1;
    // A miss has to be -1 because 0 is a valid number, that of _x. Case is ignored, so _ALPHA
    // gives 6.
    return m_numbers.Lookup(name, number) ? number : -1;
}

const AsProperties::Property* AsProperties::GetProperty(int number) const
{
    // The sign is tested before the cast, which would turn a negative number into a huge index.
    // The -1 of a failed LookupProperty can therefore be passed straight in and gives null.
    if (number < 0 || static_cast<size_t>(number) >= m_properties.size())
        return nullptr;
    return m_properties[static_cast<size_t>(number)].get();
}

const CString& AsProperties::GetPropertyVariable(int number) const
{
    // Static because the function returns a reference: an ordinary local string would be gone
    // before the caller could read it. Numbers such as -1 or 22 end up with this string.
    static const CString none;
    const Property* property = GetProperty(number);
    return property ? property->name : none;
}

// ----- AsKeyboard

AsKeyboard* AsKeyboard::s_instance = nullptr;

AsKeyboard* AsKeyboard::GetInstance()
{
    // A failure while the table is filled leaves no instance.
    if (!s_instance)
        s_instance = new AsKeyboard;
    return s_instance;
}

void AsKeyboard::Shutdown()
{
    delete s_instance;
    s_instance = nullptr;
}

AsKeyboard::AsKeyboard()
{
    // Has to precede the inserts here too, so that key names are found in upper or lower case.
    m_codes.SetCaseSensitive(false);
    for (const Row& row : kKeys)
        RegisterKeycode(row.id, CString(row.text));
}

void AsKeyboard::RegisterKeycode(int code, const CString& name)
{
    m_codes[name] = code;
    m_names[code] = name;
}

CString AsKeyboard::GetKeyString(int code) const
{
    CString name;
    // The table goes before the character rule below, so 32 gives the bracketed Space name and not
    // a blank.
    if (m_names.Lookup(code, name))
        return name;
    // Code 65 becomes the string A. The mask keeps the low 16 bits, so 65601 gives A as well.
    // Codes below 32 without a row, such as 7 or -1, fall through to the empty string.
    if (code >= 32)
        return CString(static_cast<char16_t>(code & 0xFFFF));
    return CString();
}

int AsKeyboard::LookupKeyCode(const CString& name) const
{
    int code = -1;
    if (m_codes.Lookup(name, code))
        return code;
    // A single character stands for its own code, and here case counts: A gives 65 and a gives 97.
    // The length is tested first so that the first character of an empty name is not read. A
    // single blank gives 32, the same code as the Space name.
    if (name.GetLength() == 1 && name.GetString()[0] >= 32)
        return name.GetString()[0];
    return -1;
}
