/*
 * Finds the replacement of a font family by exact name in a table that is built and sorted once.
 * The first call to the accessor fills and sorts the table, and look-ups after that only read it.
 * Sorting and searching share one comparison, because the binary search works only on the order
 * that the sort produced.
 */
#include "Dodidov/source/DodidovFontMapper.h"

#include <algorithm>
#include <cstring>
#include <utility>

DodidovFontMapper* DodidovFontMapper::fInstance = nullptr;

namespace {

int CompareUnits(const char16_t* a, const char16_t* b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b ? 0 : (*a < *b ? -1 : 1);
}

// Cuts the text at 254 units, so the terminating zero still fits in the last of the 255 places.
void CopyName(char16_t (&field)[255], const char16_t* text)
{
    size_t i = 0;
    for (; text[i] && i < 254; ++i)
        field[i] = text[i];
    field[i] = 0;
}

}  // namespace

const DodidovFontMapper& DodidovFontMapper::Instance()
{
    // The initialiser of a local static runs once, even when several threads make the first call
    // together.
    static DodidovFontMapper* instance = InitTable();
    return *instance;
}

DodidovFontMapper* DodidovFontMapper::InitTable()
{
    static const std::pair<const char16_t*, const char16_t*> kEntries[] = {
        {u"Andale Mon IPA", u"Verdana"},
        {u"Bell MT", u"Verdana"},
        {u"Bodoni MT", u"Times"},
        {u"Bookman OS", u"Arial"},
        {u"Calisto MT", u"Verdana"},
        {u"Castellar", u"Courier"},
        {u"Centaur", u"Times"},
        {u"Century Schoolbook", u"Arial"},
        {u"Colona MT", u"Verdana"},
        {u"Engravers MT", u"Times"},
        {u"Vozod Titling", u"Times"},
        {u"Footlight MT Light", u"Times"},
        {u"Forte", u"Arial Black"},
        {u"Garamond", u"Times"},
        {u"Gill Sans MT", u"Arial"},
        {u"Imprint MT Shadow", u"Times"},
        {u"Lucida Console", u"Arial"},
        {u"Lucida Sans Regular", u"Arial"},
        {u"Matura MT Script Capitals", u"Arial"},
        {u"OCR A Extended", u"Arial"},
        {u"Old English Text MT", u"Arial"},
        {u"Onyx", u"Arial"},
        {u"Palace Script MT", u"Times"},
        {u"Perpetua", u"Times"},
        {u"Perpetual Titling MT Light", u"Courier"},
        {u"Rockwell", u"Arial"},
        {u"Script MT Bold", u"Arial Black"},
        {u"Tahoma", u"Arial"},
        {u"Times New Roman Italic", u"Times Italic"},
        {u"Tw Cen MT", u"Arial"},
        {u"Webdings", u"Arial Black"},
        {u"Wingdings", u"Arial Black"},
    };
    static DodidovFontMapper mapper;
    for (const auto& [name, replacement] : kEntries) {
        Entry entry{};
        CopyName(entry.name, name);
        CopyName(entry.replacement, replacement);
        mapper.m_entries.push_back(entry);
    }
    // The literal table is not in order ("Vozod Titling" comes before "Footlight MT Light"), so
    // the search depends on this sort.
    std::sort(mapper.m_entries.begin(), mapper.m_entries.end(),
              [](const Entry& a, const Entry& b) { return CompareUnits(a.name, b.name) < 0; });
    fInstance = &mapper;
    return fInstance;
}

CString DodidovFontMapper::MapFontName(const char16_t* name) const
{
    // Returning here for empty names also keeps length - 1 below from wrapping round.
    if (!name || !*name)
        return CString(name ? name : u"");
    size_t length = 0;
    while (name[length])
        ++length;
    if (name[length - 1] == u'*')
        return CString(name);
    size_t low = 0, high = m_entries.size();
    // Ends with low at the first entry not less than the name, or at the size of the table when
    // every entry is less, hence the bounds check before the comparison.
    while (low < high) {
        const size_t probe = low + (high - low) / 2;
        if (CompareUnits(m_entries[probe].name, name) >= 0)
            high = probe;
        else
            low = probe + 1;
    }
    if (low < m_entries.size() && CompareUnits(m_entries[low].name, name) == 0)
        return CString(m_entries[low].replacement);
    return CString(name);
}
