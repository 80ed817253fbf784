#pragma once
// A rectangle in screen units: left, top, right, bottom, with both edges inclusive, so a rect
// from 0 to 386 is 387 units wide on screen while Width() reports 386.

#include "platform/interface/BPoint.h"

class BRect {
  public:
    constexpr BRect() = default;  // an invalid rect: left > right
    constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    constexpr BRect(BPoint lt, BPoint rb) : left(lt.x), top(lt.y), right(rb.x), bottom(rb.y) {}

    constexpr float Width() const { return right - left; }
    constexpr float Height() const { return bottom - top; }
    constexpr bool IsValid() const { return left <= right && top <= bottom; }
    constexpr BPoint LeftTop() const { return BPoint(left, top); }
    constexpr BPoint RightBottom() const { return BPoint(right, bottom); }

    // Moves the rect so that its left-top corner lands on `where`; the size stays.
    constexpr void OffsetTo(BPoint where)
    {
        right += where.x - left;
        bottom += where.y - top;
        left = where.x;
        top = where.y;
    }
    constexpr void OffsetTo(float x, float y) { OffsetTo(BPoint(x, y)); }
    constexpr void OffsetBy(float dx, float dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    constexpr BRect OffsetToCopy(BPoint where) const
    {
        BRect r = *this;
        r.OffsetTo(where);
        return r;
    }
    constexpr bool Contains(BPoint p) const
    {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    }
    constexpr bool operator==(const BRect&) const = default;

    float left = 0.0f;
    float top = 0.0f;
    float right = -1.0f;
    float bottom = -1.0f;
};
