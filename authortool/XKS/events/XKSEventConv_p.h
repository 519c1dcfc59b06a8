// Inside the client: how each value of the handler interface becomes the
// library's C arguments and back (one rule per type), and the generic
// forms of a writer call and a reader dispatch built from those rules.
#pragma once

#include "XKS/XKSHandler.h"
#include "wadrel/WadrelEvents.h"

#include <cstring>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace wadr::detail {

using wadrel::events::CArg;
using wadrel::events::RealRecord;
using wadrel::events::TypeList;

// Turns typed handler values into rows of untyped argument cells and back, through one Conv rule
// per value type. A rule names the C parameters it takes up, how many real records it needs, and a
// Stored form that holds the value while a handler runs. WriteFlat sizes its arrays from those
// rules, fills them and invokes the event; ReadFlat takes the parameter types from a handler
// method, fills a tuple of Stored values and calls that method. The cursors are passed by
// reference, and a rule must move them by exactly the cells it declares, or each later value is
// misplaced.
template <class... L>
struct Concat;
// Needed for operations without parameters, whose flattened list is empty.
template <>
struct Concat<> {
    using type = TypeList<>;
};
// Ends the recursion once a single list is left.
template <class... A>
struct Concat<TypeList<A...>> {
    using type = TypeList<A...>;
};
// Merges the first two lists and recurses: one int32_t, three uint8_t and one int32_t end as a
// single list of five, in that order.
template <class... A, class... B, class... R>
struct Concat<TypeList<A...>, TypeList<B...>, R...> {
    using type = typename Concat<TypeList<A..., B...>, R...>::type;
};

// A flag as the library takes it: 1 when bit 0 of the stored byte is set.
inline int32_t FlagOut(const bool& b)
{
    // The raw byte is copied out because reading a bool whose byte is neither 0 nor 1 is
    // undefined. A byte of 2 gives 0 and a byte of 3 gives 1.
    unsigned char byte = 0;
    std::memcpy(&byte, &b, 1);
    return byte & 1;
}
// A flag from the library: true exactly when the 32-bit value is 1.
inline bool FlagIn(int64_t v)
{
    // The upper half of the cell is dropped before the comparison, so 0x100000001 counts as true,
    // while 2 and -1 count as false.
    return int32_t(v) == 1;
}

// A real record made for the call, in the caller's frame.
inline const RealRecord* RealOut(const CKSReal& r, RealRecord*& reals)
{
    // Takes the next free record and moves the caller's cursor. The cell will hold this record's
    // address, so the array must outlive the call to the library.
    RealRecord* rec = reals++;
    rec->value = r.toDouble();
    rec->text = r.getOrigString();
    return rec;
}
// A real from a library record: its text only when both magic words match.
inline CKSReal RealIn(const CArg& a)
{
    const auto* rec = static_cast<const RealRecord*>(a.p);
    // A null cell becomes a default real instead of being dereferenced.
    if (rec == nullptr) {
        return CKSReal();
    }
    return CKSReal(rec->value, rec->hasText() ? rec->text : nullptr);
}

// Declared without a body, so a value type that has no rule stops the build. The second parameter
// only serves the enable_if conditions below.
template <class T, class = void>
struct Conv;

// Scalars: integers, enumerations, unsigned values.
template <class T>
struct Conv<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    using C = TypeList<std::conditional_t<std::is_unsigned_v<T>, uint32_t, int32_t>>;
    // The number sits in the cell itself, so no record is used. WriteFlat adds up these counts to
    // size its record array.
    static constexpr int kReals = 0;
    using Stored = T;
    static void write(const T& v, CArg*& out, RealRecord*&) { (out++)->i = int64_t(v); }
    // The conversion keeps the low bits: a cell holding 4294967295 reads as -1 for a 32-bit signed
    // type.
    static void read(const CArg*& in, Stored& s) { s = T((in++)->i); }
    static T pass(Stored& s) { return s; }
};
template <class T>
struct Conv<T, std::enable_if_t<std::is_enum_v<T>>> {
    using C = TypeList<int32_t>;
    static constexpr int kReals = 0;
    using Stored = T;
    // Passing through int32_t keeps a negative enumerator negative in the 64-bit cell.
    static void write(const T& v, CArg*& out, RealRecord*&) { (out++)->i = int64_t(int32_t(v)); }
    static void read(const CArg*& in, Stored& s) { s = T(int32_t((in++)->i)); }
    static T pass(Stored& s) { return s; }
};
template <>
struct Conv<bool> {
    using C = TypeList<int32_t>;
    static constexpr int kReals = 0;
    using Stored = bool;
    static void write(const bool& v, CArg*& out, RealRecord*&) { (out++)->i = FlagOut(v); }
    static void read(const CArg*& in, Stored& s) { s = FlagIn((in++)->i); }
    static bool pass(Stored& s) { return s; }
};
// Texts and opaque pointers pass as they are.
template <class P>
struct Conv<P*, std::enable_if_t<std::is_same_v<std::remove_const_t<P>, char> || std::is_void_v<P> ||
                                 std::is_same_v<P, xqelt::QELTError>>> {
    using C = TypeList<std::conditional_t<std::is_same_v<std::remove_const_t<P>, char>, const char*, void*>>;
    static constexpr int kReals = 0;
    using Stored = P*;
    static void write(P* v, CArg*& out, RealRecord*&) { (out++)->p = v; }
    // The cell's pointer is const, so constness is cast away first and comes back through P* where
    // P is const. The pointee is not copied and must stay alive while the handler uses it.
    static void read(const CArg*& in, Stored& s) { s = static_cast<P*>(const_cast<void*>((in++)->p)); }
    static P* pass(Stored& s) { return s; }
};
template <>
struct Conv<CKSReal> {
    using C = TypeList<const RealRecord*>;
    // Must equal the number of RealOut calls in write; a smaller count would let them run past the
    // end of the record array.
    static constexpr int kReals = 1;
    using Stored = CKSReal;
    static void write(const CKSReal& v, CArg*& out, RealRecord*& reals) { (out++)->p = RealOut(v, reals); }
    static void read(const CArg*& in, Stored& s) { s = RealIn(*in++); }
    // Returns a reference into the tuple held by ReadFlatImpl, valid until the handler returns.
    static const CKSReal& pass(Stored& s) { return s; }
};
// One colour takes three cells, in the order red, green, blue, so it moves the cursor by three
// where a plain number moves it by one.
template <>
struct Conv<CKSColor> {
    using C = TypeList<uint8_t, uint8_t, uint8_t>;
    static constexpr int kReals = 0;
    using Stored = CKSColor;
    static void write(const CKSColor& v, CArg*& out, RealRecord*&)
    {
        (out++)->i = v.m_red;
        (out++)->i = v.m_green;
        (out++)->i = v.m_blue;
    }
    static void read(const CArg*& in, Stored& s)
    {
        // Only the low eight bits count: a cell of 0x1FF gives 0xFF.
        s.m_red = uint8_t(in[0].i);
        s.m_green = uint8_t(in[1].i);
        s.m_blue = uint8_t(in[2].i);
        in += 3;
    }
    static const CKSColor& pass(Stored& s) { return s; }
};
template <>
struct Conv<CXKSCoord> {
    using C = TypeList<int32_t>;
    static constexpr int kReals = 0;
    using Stored = CXKSCoord;
    static void write(const CXKSCoord& v, CArg*& out, RealRecord*&) { (out++)->i = v.m_value; }
    static void read(const CArg*& in, Stored& s) { s.m_value = int32_t((in++)->i); }
    static const CXKSCoord& pass(Stored& s) { return s; }
};
// A coordinate that may be absent. The optional keeps a null pointer apart from a coordinate whose
// value is 0.
template <>
struct Conv<const CXKSCoord*> {
    using C = TypeList<const int32_t*>;
    static constexpr int kReals = 0;
    using Stored = std::optional<CXKSCoord>;
    // The library reads the 32-bit value behind the pointer.
    static void write(const CXKSCoord* v, CArg*& out, RealRecord*&)
    {
        (out++)->p = v != nullptr ? &v->m_value : nullptr;
    }
    static void read(const CArg*& in, Stored& s)
    {
        const auto* p = static_cast<const int32_t*>((in++)->p);
        // On null the optional stays empty, and pass then hands the handler a null pointer again.
        if (p != nullptr) {
            s = CXKSCoord{*p};
        }
    }
    static const CXKSCoord* pass(Stored& s) { return s ? &*s : nullptr; }
};
template <>
struct Conv<CXKFixedPointPoint> {
    using C = TypeList<int32_t, int32_t>;
    static constexpr int kReals = 0;
    using Stored = CXKFixedPointPoint;
    static void write(const CXKFixedPointPoint& v, CArg*& out, RealRecord*&)
    {
        (out++)->i = v.m_x;
        (out++)->i = v.m_y;
    }
    static void read(const CArg*& in, Stored& s)
    {
        s.m_x = int32_t(in[0].i);
        s.m_y = int32_t(in[1].i);
        in += 2;
    }
    static const CXKFixedPointPoint& pass(Stored& s) { return s; }
};
template <>
struct Conv<const CKSMatrix3D*> {
    using C = TypeList<const double*>;
    static constexpr int kReals = 0;
    // The matrix has no empty state of its own, so the flag records whether one was given.
    struct Stored {
        CKSMatrix3D matrix;
        bool present = false;
    };
    static void write(const CKSMatrix3D* v, CArg*& out, RealRecord*&)
    {
        (out++)->p = v != nullptr ? v->toDoubleArrayPtr() : nullptr;
    }
    static void read(const CArg*& in, Stored& s)
    {
        const auto* p = static_cast<const double*>((in++)->p);
        if (p != nullptr) {
            // Copies the whole array, so a non-null pointer must lead to at least that many bytes
            // of doubles.
            std::memcpy(s.matrix.m_values, p, sizeof(s.matrix.m_values));
            s.present = true;
        }
    }
    static const CKSMatrix3D* pass(Stored& s) { return s.present ? &s.matrix : nullptr; }
};
template <>
struct Conv<CKSMatrix> {
    using C = TypeList<const RealRecord*, const RealRecord*, const RealRecord*, const RealRecord*, const RealRecord*,
                       const RealRecord*>;
    // One record for each of the six coefficients; an identity matrix takes up six as well.
    static constexpr int kReals = 6;
    using Stored = CKSMatrix;
    static void write(const CKSMatrix& v, CArg*& out, RealRecord*& reals)
    {
        for (const CKSReal* r : {&v.m_a, &v.m_b, &v.m_c, &v.m_d, &v.m_tx, &v.m_ty}) {
            (out++)->p = RealOut(*r, reals);
        }
    }
    static void read(const CArg*& in, Stored& s)
    {
        // The same order as in write; changing it in one place only would swap coefficients
        // without a compile error, since all six cells have the same type.
        for (CKSReal* r : {&s.m_a, &s.m_b, &s.m_c, &s.m_d, &s.m_tx, &s.m_ty}) {
            *r = RealIn(*in++);
        }
    }
    static const CKSMatrix& pass(Stored& s) { return s; }
};
template <>
struct Conv<CKSGradient> {
    using C = TypeList<int32_t, int32_t, const RealRecord*>;
    // Three cells but a single record, because only the focal ratio is a real.
    static constexpr int kReals = 1;
    using Stored = CKSGradient;
    static void write(const CKSGradient& v, CArg*& out, RealRecord*& reals)
    {
        (out++)->i = int32_t(v.m_spreadMethod);
        (out++)->i = int32_t(v.m_interpolationMethod);
        (out++)->p = RealOut(v.m_focalPointRatio, reals);
    }
    static void read(const CArg*& in, Stored& s)
    {
        s.m_spreadMethod = CWDSpreadMethod(int32_t(in[0].i));
        s.m_interpolationMethod = CWDGradientInterpolationMethod(int32_t(in[1].i));
        s.m_focalPointRatio = RealIn(in[2]);
        in += 3;
    }
    static const CKSGradient& pass(Stored& s) { return s; }
};
template <>
struct Conv<CXKSHatchedStrokeAttrs> {
    using C = TypeList<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t>;
    static constexpr int kReals = 0;
    using Stored = CXKSHatchedStrokeAttrs;
    static void write(const CXKSHatchedStrokeAttrs& v, CArg*& out, RealRecord*&)
    {
        // C declares six cells, so m_values has to hold six entries for the cursor to end where
        // the next value starts.
        for (int32_t x : v.m_values) {
            (out++)->i = x;
        }
    }
    static void read(const CArg*& in, Stored& s)
    {
        for (int32_t& x : s.m_values) {
            x = int32_t((in++)->i);
        }
    }
    static const CXKSHatchedStrokeAttrs& pass(Stored& s) { return s; }
};

// Records that list their fields: the fields in order.
template <class T, class = void>
struct HasFields : std::false_type {};
// Chosen when T::Fields() is a valid expression; otherwise void_t drops this form and the false
// one above remains.
template <class T>
struct HasFields<T, std::void_t<decltype(T::Fields())>> : std::true_type {};

template <class M>
struct MemberType;
// Takes F out of a pointer to member, so a pointer to a bool field of any record yields bool.
template <class R, class F>
struct MemberType<F R::*> {
    using type = F;
};

// Looks up the rule of each field's type, so a record may contain other records with Fields(), and
// they flatten in place. Adding or moving an entry in Fields() changes the C parameter list and
// both directions together.
template <class T>
struct Conv<T, std::enable_if_t<HasFields<T>::value && std::is_class_v<T>>> {
    using FieldsTuple = decltype(T::Fields());
    template <class Tup>
    struct CTypesOf;
    template <class... M>
    struct CTypesOf<std::tuple<M...>> {
        using type = typename Concat<typename Conv<typename MemberType<M>::type>::C...>::type;
        // The leading 0 gives the sum a value for a record with no fields.
        static constexpr int kReals = (0 + ... + Conv<typename MemberType<M>::type>::kReals);
    };
    using C = typename CTypesOf<FieldsTuple>::type;
    static constexpr int kReals = CTypesOf<FieldsTuple>::kReals;
    using Stored = T;
    static void write(const T& v, CArg*& out, RealRecord*& reals)
    {
        // A fold over the comma operator runs left to right, which is what puts the fields into
        // consecutive cells in their listed order.
        std::apply(
            [&](auto... m) {
                (Conv<typename MemberType<decltype(m)>::type>::write(v.*m, out, reals), ...);
            },
            T::Fields());
    }
    static void read(const CArg*& in, Stored& s)
    {
        // Visits the same list in the same order as write, so each field gets back the cells it
        // was written to.
        std::apply([&](auto... m) { (Conv<typename MemberType<decltype(m)>::type>::read(in, s.*m), ...); },
                   T::Fields());
    }
    static const T& pass(Stored& s) { return s; }
};

// Strips the reference and then the outer const only. The const behind a pointer stays, so const
// CXKSCoord* still finds its own rule.
template <class P>
using ConvOf = Conv<std::remove_cv_t<std::remove_reference_t<P>>>;

// The C parameters of a whole value list: a CKSColor followed by a bool gives three uint8_t and
// one int32_t.
template <class... P>
using FlatC = typename Concat<typename ConvOf<P>::C...>::type;

// Writes event N from handler values that flatten in order.
template <int N, class... P>
xqelt::QELTError* WriteFlat(const WadrelWord* api, void* writer, const P&... args)
{
    static_assert(std::is_same_v<FlatC<P...>, typename wadrel::events::EventSig<N>::type>,
                  "the operation's values must flatten to the event's C parameters");
    // The extra element keeps the array from having length zero when there are no values. A
    // gradient and a bool need 4 cells and 1 record, giving arrays of 5 and 2.
    CArg cells[FlatC<P...>::size + 1];
    RealRecord reals[(0 + ... + ConvOf<P>::kReals) + 1];
    // With no values the fold below is empty and leaves both cursors unread.
    [[maybe_unused]] CArg* out = cells;
    [[maybe_unused]] RealRecord* r = reals;
    (ConvOf<P>::write(args, out, r), ...);
    // N picks both the slot in the function table and the signature used to call it. Cells and
    // records live in this frame and are gone once it returns.
    return wadrel::events::Invoke<N>(api[N], writer, cells);
}

template <class Op>
struct OpTraits;
// Matches a non-const handler method returning QELTErrorPtr; a method of another form has no
// Params and does not compile.
template <class... P>
struct OpTraits<QELTErrorPtr (IXKSHandler::*)(P...)> {
    using Params = TypeList<P...>;
};

// Reads event N's cells into the values of `Op` and calls it.
template <int N, auto Op, class... P, std::size_t... I>
xqelt::QELTError* ReadFlatImpl(IXKSHandler* h, const CArg* cells, TypeList<P...>, std::index_sequence<I...>)
{
    static_assert(std::is_same_v<FlatC<P...>, typename wadrel::events::EventSig<N>::type>,
                  "the event's C parameters must build the operation's values");
    // Holds the converted values for the length of the call, because pass may return references or
    // pointers into it.
    std::tuple<typename ConvOf<P>::Stored...> stored;
    [[maybe_unused]] const CArg* in = cells;
    (ConvOf<P>::read(in, std::get<I>(stored)), ...);
    // All reads are finished by now, so the order in which the arguments are evaluated does not
    // matter.
    return (h->*Op)(ConvOf<P>::pass(std::get<I>(stored))...);
}

template <int N, auto Op>
xqelt::QELTError* ReadFlat(IXKSHandler* h, const CArg* cells)
{
    using Params = typename OpTraits<decltype(Op)>::Params;
    // The empty Params value exists only to let the compiler deduce P, and the index sequence
    // pairs each parameter with its tuple slot.
    return ReadFlatImpl<N, Op>(h, cells, Params{}, std::make_index_sequence<Params::size>{});
}

}  // namespace wadr::detail
