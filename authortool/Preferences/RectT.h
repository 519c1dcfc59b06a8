// A rectangle of four coordinates, as preferences store it.
#pragma once

namespace revozodod::geom {

template <class T>
struct RectT {
    T left{};
    T top{};
    T right{};
    T bottom{};

    bool operator==(const RectT& other) const = default;
};

}  // namespace revozodod::geom
