#pragma once
// The display modes and the sixteen colours of the PC palette, by their numbers.
#include <cstdint>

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

// Each colour as the PC's adapters show it, red, green and blue a byte each (0xRRGGBB).
inline constexpr std::uint32_t pcRgb[colourCount] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace quenlix
