#pragma once
// The display modes and the sixteen colours of the PC palette, by their numbers.
namespace quenlix {

// 640 x 200 graphics in 16 colours with 80 x 25 cells of 8 x 8, and 80 x 25 colour text.
inline constexpr int graphicsMode = 8;
inline constexpr int textMode = 0;

inline constexpr int colourCount = 16;
// The background of every cell.
inline constexpr int black = 0;
inline constexpr int blue = 1;
inline constexpr int green = 2;
inline constexpr int cyan = 3;
inline constexpr int red = 4;
inline constexpr int magenta = 5;
inline constexpr int brown = 6;
inline constexpr int lightGrey = 7;
inline constexpr int darkGrey = 8;
inline constexpr int lightBlue = 9;
inline constexpr int lightGreen = 10;
inline constexpr int lightCyan = 11;
inline constexpr int lightRed = 12;
inline constexpr int lightMagenta = 13;
inline constexpr int yellow = 14;
inline constexpr int brightWhite = 15;

}  // namespace quenlix
