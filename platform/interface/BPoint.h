/*
 * Holds an x and y pair usable in constant expressions; a default point equals B_ORIGIN.
 */
#pragma once
// A point in screen units.

class BPoint {
  public:
    constexpr BPoint() = default;
    constexpr BPoint(float px, float py) : x(px), y(py) {}
    constexpr bool operator==(const BPoint&) const = default;

    float x = 0.0f;
    float y = 0.0f;
};

inline constexpr BPoint B_ORIGIN(0.0f, 0.0f);
