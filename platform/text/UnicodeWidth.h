#pragma once
// How many columns a character takes in a row of a fixed-pitch font, as terminals and editors
// count them. Pure code; any thread.

// 2 for East Asian wide and fullwidth characters (CJK ideographs, kana, hangul syllables,
// fullwidth forms, most emoji); 0 for combining marks (general category Mn and Me), which are
// drawn on the character before them; 1 for any other. Controls and format characters are the
// caller's to escape: they count 1 here.
int unicode_columns(char32_t code);
