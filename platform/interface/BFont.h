#pragma once
// A font that a view draws its text in. The kit offers two: its plain font, which every view
// uses unless told otherwise, and a fixed-pitch font for text whose columns matter, such as code.

class BFont {
  public:
    bool IsFixed() const { return fixed_; }
    bool operator==(const BFont&) const = default;

    static const BFont kPlain;
    static const BFont kFixed;

  private:
    constexpr explicit BFont(bool fixed) : fixed_(fixed) {}
    bool fixed_;
};

inline constexpr BFont BFont::kPlain{false};
inline constexpr BFont BFont::kFixed{true};

inline const BFont* const be_plain_font = &BFont::kPlain;
inline const BFont* const be_fixed_font = &BFont::kFixed;
