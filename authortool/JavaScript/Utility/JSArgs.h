// The argument reader of every native: one call reads all of a native's
// arguments by a format such as u"%S%*B", u"%TR%d%*B%*B" or u"%@d", writing
// each into its target, and on the first failure reports the message that
// script authors see and answers false.
//
// A format is read left to right; characters other than "%" are skipped.
// Each conversion is "%", an optional "*" (the argument may be absent), an
// optional "@" (an array; with S, d and g only) and a code:
//   B  any value, its truthiness                 -> bool
//   d  a whole number, not -0, |v| <= 1073741823  -> int
//   g  a number other than NaN                   -> double
//   S  any value as text                         -> CString
//   SW any value as text, only as a check        (no target)
//   O  any value but null and undefined, as an object -> JS::RootedObject
//   TF a colour (JSUtility::JSValToSRGB)         -> SRGB
//   TC pixels, as twips (truncated)              -> int
//   T? (TR, TP, TD, ...) as O                    -> JS::RootedObject
//   ?  any value, not looked at                  (no target)
//   @S / @d / @g an array; its elements appended -> std::vector<CString / int / double>
//   any other letter: not looked at              (no target)
// A missing required argument reports "Wrong number of arguments passed to
// function "name"."; a refused one "name: Argument number n is invalid.".
// An array whose length or an element of the wrong kind (for @d and @g)
// fails without a message. An absent optional argument leaves its target as
// it was, and no later argument is read; arguments past the last conversion
// are not looked at.
//
// The targets follow the format's conversions in order; an optional one is
// given as opt(target). The format is checked against the targets when the
// program is compiled:
//   ReadArgs(cx, args, u"align", u"%S%*B", mode, opt(toPage));
#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

#include <jsapi.h>

#include "mivrel/String.h"
#include "playerengine/Geometry.h"

namespace JSUtility {

enum class ArgKind : unsigned char { None, Bool, Int, Double, String, Object, Colour, StringList, IntList, DoubleList };

template <class T>
struct Optional {
    T* target;
};
template <class T>
Optional<T> opt(T& target)
{
    return {&target};
}

namespace argsdetail {

template <class T>
struct KindOf {
    static constexpr ArgKind kind = ArgKind::None;
    static constexpr bool optional = false;
};
template <>
struct KindOf<bool> {
    static constexpr ArgKind kind = ArgKind::Bool;
    static constexpr bool optional = false;
};
template <>
struct KindOf<int> {
    static constexpr ArgKind kind = ArgKind::Int;
    static constexpr bool optional = false;
};
template <>
struct KindOf<double> {
    static constexpr ArgKind kind = ArgKind::Double;
    static constexpr bool optional = false;
};
template <>
struct KindOf<CString> {
    static constexpr ArgKind kind = ArgKind::String;
    static constexpr bool optional = false;
};
template <>
struct KindOf<JS::Rooted<JSObject*>> {
    static constexpr ArgKind kind = ArgKind::Object;
    static constexpr bool optional = false;
};
template <>
struct KindOf<SRGB> {
    static constexpr ArgKind kind = ArgKind::Colour;
    static constexpr bool optional = false;
};
template <>
struct KindOf<std::vector<CString>> {
    static constexpr ArgKind kind = ArgKind::StringList;
    static constexpr bool optional = false;
};
template <>
struct KindOf<std::vector<int>> {
    static constexpr ArgKind kind = ArgKind::IntList;
    static constexpr bool optional = false;
};
template <>
struct KindOf<std::vector<double>> {
    static constexpr ArgKind kind = ArgKind::DoubleList;
    static constexpr bool optional = false;
};
template <class T>
struct KindOf<Optional<T>> {
    static constexpr ArgKind kind = KindOf<T>::kind;
    static constexpr bool optional = true;
};

// One conversion of a format: its code letters and flags.
struct Conversion {
    bool optional = false;
    bool array = false;
    char16_t code = 0;
    char16_t second = 0;  // after T, or W after S
};

// Reads the conversion starting at `format[i]` (just after "%"); `i` ends
// after it.
constexpr Conversion ParseConversion(const char16_t* format, std::size_t& i)
{
    Conversion c;
    if (format[i] == u'*') {
        c.optional = true;
        ++i;
    }
    if (format[i] == u'@') {
        c.array = true;
        ++i;
    }
    c.code = format[i];
    if (c.code == 0)
        return c;
    ++i;
    if (c.code == u'T' && format[i] != 0)
        c.second = format[i++];
    else if (c.code == u'S' && format[i] == u'W')
        c.second = format[i++];
    return c;
}

// The target a conversion writes (None: it takes none).
constexpr ArgKind TargetKind(const Conversion& c)
{
    switch (c.code) {
    case u'B': return ArgKind::Bool;
    case u'd': return c.array ? ArgKind::IntList : ArgKind::Int;
    case u'g': return c.array ? ArgKind::DoubleList : ArgKind::Double;
    case u'S':
        if (c.second == u'W')
            return ArgKind::None;
        return c.array ? ArgKind::StringList : ArgKind::String;
    case u'O': return ArgKind::Object;
    case u'T':
        if (c.second == u'F')
            return ArgKind::Colour;
        if (c.second == u'C')
            return ArgKind::Int;
        return ArgKind::Object;
    default: return ArgKind::None;
    }
}

// Called only when a format and its targets disagree: not usable in a
// constant expression, so the disagreement stops the compilation.
void FormatDoesNotMatchTargets();

template <class... Ts>
class Format {
public:
    template <std::size_t N>
    consteval Format(const char16_t (&text)[N]) : m_text(text)
    {
        constexpr ArgKind kinds[] = {KindOf<Ts>::kind..., ArgKind::None};
        constexpr bool optionals[] = {KindOf<Ts>::optional..., false};
        std::size_t target = 0;
        std::size_t i = 0;
        while (text[i] != 0) {
            if (text[i++] != u'%')
                continue;
            const Conversion c = ParseConversion(text, i);
            const ArgKind kind = TargetKind(c);
            if (kind == ArgKind::None)
                continue;
            if (target >= sizeof...(Ts) || kinds[target] != kind || optionals[target] != c.optional)
                FormatDoesNotMatchTargets();
            ++target;
        }
        if (target != sizeof...(Ts))
            FormatDoesNotMatchTargets();
    }
    const char16_t* Text() const { return m_text; }

private:
    const char16_t* m_text;
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<Optional<T>> : std::true_type {};

template <class T>
void* TargetAddress(T& target)
{
    if constexpr (IsOptional<std::remove_cvref_t<T>>::value)
        return target.target;
    else
        return &target;
}

}  // namespace argsdetail

// The reader behind ReadArgs: the targets' addresses in the order of the
// conversions that take one, each of the type the conversion writes.
bool ReadArgsWithTargets(JSContext* cx, unsigned argc, const JS::Value* argv, const char16_t* methodName,
                         const char16_t* format, void* const* targets);

template <class... Ts>
bool ReadArgs(JSContext* cx, unsigned argc, const JS::Value* argv, const char16_t* methodName,
              std::type_identity_t<argsdetail::Format<std::remove_cvref_t<Ts>...>> format, Ts&&... targets)
{
    void* const addresses[] = {argsdetail::TargetAddress(targets)..., nullptr};
    return ReadArgsWithTargets(cx, argc, argv, methodName, format.Text(), addresses);
}

template <class... Ts>
bool ReadArgs(JSContext* cx, const JS::CallArgs& args, const char16_t* methodName,
              std::type_identity_t<argsdetail::Format<std::remove_cvref_t<Ts>...>> format, Ts&&... targets)
{
    void* const addresses[] = {argsdetail::TargetAddress(targets)..., nullptr};
    return ReadArgsWithTargets(cx, args.length(), args.array(), methodName, format.Text(), addresses);
}

}  // namespace JSUtility
