# Warnings for everything this project compiles, set once for the whole tree. The presets
# that CI builds make them errors (CMAKE_COMPILE_WARNING_AS_ERROR), so no warning lands.
add_compile_options(-Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)
