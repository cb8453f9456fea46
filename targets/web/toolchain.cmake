# The web build: Debian's emscripten (its own CMake toolchain file), to WebAssembly.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
# Debian's em++ runs its JavaScript optimiser on the Node.js found first, which need not look
# where Debian puts the modules that the optimiser needs (node-acorn).
set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
