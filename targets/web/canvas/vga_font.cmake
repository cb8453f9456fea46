# cmake -DVGA_BIOS=<vgabios-stdvga.bin> -DOUTPUT=<file> -P vga_font.cmake: writes the VGA
# BIOS's 8 x 8 font, characters 0 to 127 (what int 10h AX=1130h BH=03h points at), as the
# initialiser of a C++ array, so the page draws the glyphs the real PC's BIOS draws.
set(offset 0x91C0)  # where SeaVGABIOS 1.16 keeps it
math(EXPR offset "${offset}")
file(READ "${VGA_BIOS}" font OFFSET ${offset} LIMIT 1024 HEX)
string(LENGTH "${font}" digits)
if(NOT digits EQUAL 2048)
    message(FATAL_ERROR "${VGA_BIOS} is too short to hold an 8 x 8 font at ${offset}")
endif()
# A font here has blank glyphs for character 0 and the space and none for "A".
string(SUBSTRING "${font}" 0 16 nul)
string(SUBSTRING "${font}" 512 16 space)
string(SUBSTRING "${font}" 1040 16 letter)
if(NOT nul STREQUAL "0000000000000000" OR NOT space STREQUAL "0000000000000000"
   OR letter STREQUAL "0000000000000000")
    message(FATAL_ERROR "${VGA_BIOS} holds no 8 x 8 font at ${offset}: another SeaVGABIOS version?")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${font}")
file(WRITE "${OUTPUT}.new" "// Generated from ${VGA_BIOS} by vga_font.cmake.\n${bytes}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
