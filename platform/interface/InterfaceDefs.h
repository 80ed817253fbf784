#pragma once
// Constants of the interface kit: resizing modes, view flags, colours, sizes.

#include "platform/support/SupportDefs.h"

struct rgb_color {
    uint8 red = 0;
    uint8 green = 0;
    uint8 blue = 0;
    uint8 alpha = 255;
    bool operator==(const rgb_color&) const = default;
};

// Resizing modes: which edges of its parent each edge of a view follows. The four nibbles are,
// from the highest, the rule of the top, left, bottom and right edges.
constexpr uint32 B_FOLLOW_NONE = 0;
constexpr uint32 B_FOLLOW_LEFT = 0x0202;
constexpr uint32 B_FOLLOW_RIGHT = 0x0404;
constexpr uint32 B_FOLLOW_LEFT_RIGHT = 0x0204;
constexpr uint32 B_FOLLOW_H_CENTER = 0x0505;
constexpr uint32 B_FOLLOW_TOP = 0x1010;
constexpr uint32 B_FOLLOW_BOTTOM = 0x3030;
constexpr uint32 B_FOLLOW_TOP_BOTTOM = 0x1030;
constexpr uint32 B_FOLLOW_V_CENTER = 0x5050;
constexpr uint32 B_FOLLOW_ALL_SIDES = 0x1234;
constexpr uint32 B_FOLLOW_ALL = B_FOLLOW_ALL_SIDES;

// View flags.
constexpr uint32 B_FULL_UPDATE_ON_RESIZE = 0x80000000;
constexpr uint32 B_WILL_DRAW = 0x20000000;
constexpr uint32 B_PULSE_NEEDED = 0x08000000;
constexpr uint32 B_FRAME_EVENTS = 0x04000000;
constexpr uint32 B_NAVIGABLE = 0x02000000;
constexpr uint32 B_NAVIGABLE_JUMP = 0x01000000;

enum border_style { B_PLAIN_BORDER = 0, B_FANCY_BORDER = 1, B_NO_BORDER = 2 };
enum button_width { B_WIDTH_AS_USUAL = 0, B_WIDTH_FROM_WIDEST = 1, B_WIDTH_FROM_LABEL = 2 };
enum alert_type {
    B_EMPTY_ALERT = 0,
    B_INFO_ALERT = 1,
    B_IDEA_ALERT = 2,
    B_WARNING_ALERT = 3,
    B_STOP_ALERT = 4
};
enum menu_layout { B_ITEMS_IN_ROW = 0, B_ITEMS_IN_COLUMN = 1, B_ITEMS_IN_MATRIX = 2 };
enum list_view_type { B_SINGLE_SELECTION_LIST = 0, B_MULTIPLE_SELECTION_LIST = 1 };
enum orientation { B_HORIZONTAL = 0, B_VERTICAL = 1 };

constexpr float B_V_SCROLL_BAR_WIDTH = 14.0f;
constexpr float B_H_SCROLL_BAR_HEIGHT = 14.0f;

// Keys that have no character of their own, as shortcut keys.
constexpr uint32 B_ENTER = 0x0a;
constexpr uint32 B_ESCAPE = 0x1b;
constexpr uint32 B_TAB = 0x09;

// Modifier keys of a shortcut. B_COMMAND_KEY is the key shortcuts are made with (Ctrl here).
constexpr uint32 B_SHIFT_KEY = 0x00000001;
constexpr uint32 B_COMMAND_KEY = 0x00000002;
constexpr uint32 B_CONTROL_KEY = 0x00000004;
constexpr uint32 B_OPTION_KEY = 0x00000040;

constexpr int32 B_CONTROL_OFF = 0;
constexpr int32 B_CONTROL_ON = 1;
