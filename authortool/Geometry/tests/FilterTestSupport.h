// Helpers of the filter tests: hex fixtures, records through a memory
// archive, and a live-stage player that records what it is asked to build.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Geometry/GraphicEffect.h"
#include "mivrel/Archive.h"
#include "mivrel/File.h"

namespace filtertest {

using Bytes = std::vector<uint8_t>;

// Reads pairs of hex digits with optional blanks between them and stops silently at the first text
// that is not hex. "0A ff3" gives 0A, FF, 03.
inline Bytes Hex(const char* text)
{
    Bytes out;
    unsigned v;
    int n;
    // %n stores the characters consumed but does not add to the result, so one converted byte
    // answers 1.
    while (std::sscanf(text, " %2x%n", &v, &n) == 1) {
        out.push_back(static_cast<uint8_t>(v));
        text += n;
    }
    return out;
}

// Upper-case pairs parted by single blanks, so {10, 255} gives "0A FF" and no bytes give an empty
// string.
inline std::string ToHex(const Bytes& b)
{
    std::string s;
    char buf[4];
    for (uint8_t v : b) {
        std::snprintf(buf, sizeof buf, "%02X ", v);
        s += buf;
    }
    // Drops the trailing blank; pop_back on an empty string would be undefined.
    if (!s.empty())
        s.pop_back();
    return s;
}

inline SRGB Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    SRGB c;
    c.rgb.red = r;
    c.rgb.green = g;
    c.rgb.blue = b;
    c.rgb.alpha = a;
    return c;
}

inline Bytes SwfOf(CGraphicEffect& filter)
{
    SwfFilterBytes out;
    filter.WriteSWF(&out);
    return out.bytes;
}

// Stores with `write` into memory.
template <class F>
Bytes Store(F write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        // Closing writes out what the archive still buffers, so it must come before the file's
        // data is read.
        ar.Close();
    }
    return Bytes(file.GetData(), file.GetData() + file.GetLength());
}

// Loads `bytes` with `read`; answers how many bytes were left unread.
template <class F>
size_t Load(const Bytes& bytes, F read)
{
    // The memory file takes a writable buffer, and the copy must outlive both file and archive. An
    // exception from `read` passes on to the caller.
    Bytes copy = bytes;
    CMemFile file(copy.data(), copy.size());
    CArchive ar(&file, CArchive::load);
    read(ar);
    // At most 4096 unread bytes are counted.
    uint8_t rest[4096];
    return ar.Read(rest, sizeof rest);
}

// Records every call as one line; objects are numbered from 1000.
class RecordingPlayer : public FilterScriptPlayer
{
public:
    Atom CreateASObject(const char* className, long count, long long* arguments) override
    {
        // Arguments are read from index 1 to count; slot 0 is not looked at.
        std::string line = std::string("new ") + className + "(";
        for (long i = 1; i <= count; ++i)
            line += (i > 1 ? "," : "") + Text(arguments[i]);
        objects.push_back(line + ")");
        return 1000 + static_cast<Atom>(objects.size()) - 1;
    }
    Atom DoubleToAtom(double value) override { return Value("d" + Num(value)); }
    Atom IntToAtom(long value) override { return Value("i" + std::to_string(value)); }
    Atom ColorToAtom(SRGB* c) override
    {
        // Red is in the high byte: (255, 128, 0) becomes "cff8000".
        char b[16];
        std::snprintf(b, sizeof b, "c%06x", (c->rgb.red << 16) | (c->rgb.green << 8) | c->rgb.blue);
        return Value(b);
    }
    // Alpha is written as a fraction, so 51 becomes "a0.2".
    Atom TransparencyToAtom(SRGB* c) override { return Value("a" + Num(c->rgb.alpha / 255.0)); }
    Atom StringToAtom(const char* text, bool) override { return Value(std::string("s") + text); }
    Atom TrueAtom() override { return Value("true"); }
    Atom FalseAtom() override { return Value("false"); }

    std::vector<std::string> objects;
    std::vector<std::string> values;

private:
    static std::string Num(double v)
    {
        char b[32];
        std::snprintf(b, sizeof b, "%g", v);
        return b;
    }
    // A value's atom is its index in `values`. These must stay below 1000, where object atoms
    // begin, for Text to tell them apart.
    Atom Value(const std::string& text)
    {
        values.push_back(text);
        return static_cast<Atom>(values.size()) - 1;
    }
    std::string Text(long long atom) const
    {
        if (atom >= 1000)
            return "#" + std::to_string(atom - 1000);
        return atom >= 0 && atom < static_cast<long long>(values.size()) ? values[static_cast<size_t>(atom)] : "?";
    }
};

} // namespace filtertest
