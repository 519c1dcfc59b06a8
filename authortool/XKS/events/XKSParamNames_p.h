// Inside the client: macros that give names to parameter lists.
#pragma once

// Parameter naming for operations declared by their types only.
#define XKS_PP_COUNT(...) XKS_PP_COUNT_I(__VA_ARGS__, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
// The arguments push the falling numbers to the right, and n is whatever lands in place 25. Two
// types fill _1 and _2, then 24 down to 3 fill _3 to _24, which leaves n = 2. An empty list still
// counts as 1, because its one empty argument fills _1.
#define XKS_PP_COUNT_I(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, _21, _22, _23, _24, n, ...) n
// The extra step lets the arguments expand before they are joined. Joining directly would produce
// the name XKS_NAMED_XKS_PP_NARGS instead of XKS_NAMED_2.
#define XKS_PP_CAT(a, b) XKS_PP_CAT_I(a, b)
// Operands of ## are not expanded, so this must receive finished tokens.
#define XKS_PP_CAT_I(a, b) a##b
// Empty on purpose: an operation without parameters gets an empty list between its parentheses.
#define XKS_NAMED_0()
// Lets a call without arguments go through the same path as the others.
#define XKS_NAMES_0()
// From here the macros come in pairs, one declaring parameters and one listing their names. Both
// must use the same names in the same order, or a generated body would refer to parameters that
// its signature does not declare. The name follows the type directly, so a type whose name belongs
// in the middle, such as a plain function pointer, needs an alias first.
#define XKS_NAMED_1(T1) T1 a1
// The type is accepted and dropped, so that both macros of a pair can be called with the same
// list.
#define XKS_NAMES_1(T1) a1
// Names come from the position and not from the type, so (int, int) gives int a1, int a2 without a
// clash.
#define XKS_NAMED_2(T1, T2) T1 a1, T2 a2
#define XKS_NAMES_2(T1, T2) a1, a2
// A body generated around these lists has a1, a2 and so on in scope, so its own locals need other
// names.
#define XKS_NAMED_3(T1, T2, T3) T1 a1, T2 a2, T3 a3
#define XKS_NAMES_3(T1, T2, T3) a1, a2, a3
#define XKS_NAMED_4(T1, T2, T3, T4) T1 a1, T2 a2, T3 a3, T4 a4
#define XKS_NAMES_4(T1, T2, T3, T4) a1, a2, a3, a4
#define XKS_NAMED_5(T1, T2, T3, T4, T5) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5
#define XKS_NAMES_5(T1, T2, T3, T4, T5) a1, a2, a3, a4, a5
#define XKS_NAMED_6(T1, T2, T3, T4, T5, T6) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6
#define XKS_NAMES_6(T1, T2, T3, T4, T5, T6) a1, a2, a3, a4, a5, a6
#define XKS_NAMED_7(T1, T2, T3, T4, T5, T6, T7) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7
#define XKS_NAMES_7(T1, T2, T3, T4, T5, T6, T7) a1, a2, a3, a4, a5, a6, a7
#define XKS_NAMED_8(T1, T2, T3, T4, T5, T6, T7, T8) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8
#define XKS_NAMES_8(T1, T2, T3, T4, T5, T6, T7, T8) a1, a2, a3, a4, a5, a6, a7, a8
#define XKS_NAMED_9(T1, T2, T3, T4, T5, T6, T7, T8, T9) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9
#define XKS_NAMES_9(T1, T2, T3, T4, T5, T6, T7, T8, T9) a1, a2, a3, a4, a5, a6, a7, a8, a9
#define XKS_NAMED_10(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10
#define XKS_NAMES_10(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10
#define XKS_NAMED_11(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10, T11 a11
#define XKS_NAMES_11(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11
// Each size is written out in full, because a macro cannot loop over its arguments.
#define XKS_NAMED_12(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10, T11 a11, T12 a12
#define XKS_NAMES_12(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12
#define XKS_NAMED_13(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10, T11 a11, T12 a12, T13 a13
#define XKS_NAMES_13(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13
#define XKS_NAMED_14(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10, T11 a11, T12 a12, T13 a13, T14 a14
#define XKS_NAMES_14(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14
#define XKS_NAMED_15(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14, T15) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10, T11 a11, T12 a12, T13 a13, T14 a14, T15 a15
#define XKS_NAMES_15(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14, T15) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15
#define XKS_NAMED_16(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14, T15, T16) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10, T11 a11, T12 a12, T13 a13, T14 a14, T15 a15, T16 a16
#define XKS_NAMES_16(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14, T15, T16) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16
#define XKS_NAMED_17(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14, T15, T16, T17) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10, T11 a11, T12 a12, T13 a13, T14 a14, T15 a15, T16 a16, T17 a17
#define XKS_NAMES_17(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14, T15, T16, T17) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17
#define XKS_NAMED_18(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14, T15, T16, T17, T18) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10, T11 a11, T12 a12, T13 a13, T14 a14, T15 a15, T16 a16, T17 a17, T18 a18
#define XKS_NAMES_18(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14, T15, T16, T17, T18) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18
#define XKS_NAMED_19(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14, T15, T16, T17, T18, T19) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10, T11 a11, T12 a12, T13 a13, T14 a14, T15 a15, T16 a16, T17 a17, T18 a18, T19 a19
#define XKS_NAMES_19(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14, T15, T16, T17, T18, T19) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19
#define XKS_NAMED_20(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14, T15, T16, T17, T18, T19, T20) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10, T11 a11, T12 a12, T13 a13, T14 a14, T15 a15, T16 a16, T17 a17, T18 a18, T19 a19, T20 a20
#define XKS_NAMES_20(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14, T15, T16, T17, T18, T19, T20) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20
#define XKS_NAMED_21(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14, T15, T16, T17, T18, T19, T20, T21) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10, T11 a11, T12 a12, T13 a13, T14 a14, T15 a15, T16 a16, T17 a17, T18 a18, T19 a19, T20 a20, T21 a21
#define XKS_NAMES_21(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14, T15, T16, T17, T18, T19, T20, T21) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21
#define XKS_NAMED_22(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14, T15, T16, T17, T18, T19, T20, T21, T22) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10, T11 a11, T12 a12, T13 a13, T14 a14, T15 a15, T16 a16, T17 a17, T18 a18, T19 a19, T20 a20, T21 a21, T22 a22
#define XKS_NAMES_22(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14, T15, T16, T17, T18, T19, T20, T21, T22) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22
#define XKS_NAMED_23(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14, T15, T16, T17, T18, T19, T20, T21, T22, T23) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10, T11 a11, T12 a12, T13 a13, T14 a14, T15 a15, T16 a16, T17 a17, T18 a18, T19 a19, T20 a20, T21 a21, T22 a22, T23 a23
#define XKS_NAMES_23(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14, T15, T16, T17, T18, T19, T20, T21, T22, T23) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22, a23
// The largest size. Going further takes a new pair here and longer number and placeholder lists in
// both counting macros; with 25 types the count would yield the last type itself, and the joined
// name would match no macro.
#define XKS_NAMED_24(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14, T15, T16, T17, T18, T19, T20, T21, T22, T23, T24) T1 a1, T2 a2, T3 a3, T4 a4, T5 a5, T6 a6, T7 a7, T8 a8, T9 a9, T10 a10, T11 a11, T12 a12, T13 a13, T14 a14, T15 a15, T16 a16, T17 a17, T18 a18, T19 a19, T20 a20, T21 a21, T22 a22, T23 a23, T24 a24
#define XKS_NAMES_24(T1, T2, T3, T4, T5, T6, T7, T8, T9, T10, T11, T12, T13, T14, T15, T16, T17, T18, T19, T20, T21, T22, T23, T24) a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22, a23, a24
// (T1, T2) -> (T1 a1, T2 a2); () -> ()
#define XKS_NAMED(params) (XKS_NAMED_I params)
// The parenthesized list placed behind this name becomes its argument list. For (int, bool) the
// count is 2, XKS_NAMED_2 is formed, and the result is int a1, bool a2. Commas split the list
// before types are known, so a type such as std::pair<int, int> would count as two; give it an
// alias.
#define XKS_NAMED_I(...) XKS_PP_CAT(XKS_NAMED_, XKS_PP_NARGS(__VA_ARGS__))(__VA_ARGS__)
// (T1, T2) -> a1, a2
#define XKS_NAMES(params) XKS_NAMES_I params
// Uses the same count as the declaring macro, so both pick the same size for a given list.
#define XKS_NAMES_I(...) XKS_PP_CAT(XKS_NAMES_, XKS_PP_NARGS(__VA_ARGS__))(__VA_ARGS__)
// The count that also handles an empty list. A comma is added only when there are arguments, so
// the first place is always empty and the types start at _1. __VA_OPT__ requires C++20.
#define XKS_PP_NARGS(...) XKS_PP_NARGS_I(__VA_OPT__(,) __VA_ARGS__, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
// The added _0 takes the empty first place. With no arguments, 24 down to 1 fill _1 to _24 and n =
// 0; with two types, _3 to _24 receive 24 down to 3 and n = 2.
#define XKS_PP_NARGS_I(_0, _1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, _21, _22, _23, _24, n, ...) n
// (T1, T2) -> , a1, a2; () -> nothing
#define XKS_COMMA_NAMES(params) XKS_COMMA_NAMES_I params
// The leading comma is part of the optional text, so fixed arguments can stand before it: f(x
// XKS_COMMA_NAMES((int, bool))) becomes f(x, a1, a2), and with () it becomes f(x) with no stray
// comma.
#define XKS_COMMA_NAMES_I(...) __VA_OPT__(, XKS_PP_CAT(XKS_NAMES_, XKS_PP_NARGS(__VA_ARGS__))(__VA_ARGS__))
