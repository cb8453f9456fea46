# Builds the portable sources as freestanding objects and fails the build when they
# reference the heap, exceptions or run-time type information.
include(${CMAKE_CURRENT_LIST_DIR}/portable_sources.cmake)
quenlix_portable_sources(quenlix_freestanding_sources)
add_library(quenlix_freestanding OBJECT ${quenlix_freestanding_sources})
target_include_directories(quenlix_freestanding PRIVATE ${PROJECT_SOURCE_DIR}/core)
target_compile_features(quenlix_freestanding PRIVATE cxx_std_20)
target_compile_options(quenlix_freestanding PRIVATE -ffreestanding -fno-exceptions -fno-rtti -O2)

find_program(QUENLIX_NM NAMES nm REQUIRED)
add_custom_target(freestanding_check ALL
    COMMAND ${CMAKE_COMMAND} -DNM=${QUENLIX_NM} "-DOBJECTS=$<TARGET_OBJECTS:quenlix_freestanding>"
            -P ${CMAKE_CURRENT_LIST_DIR}/check_symbols.cmake
    DEPENDS quenlix_freestanding
    COMMAND_EXPAND_LISTS
    COMMENT "Checking the portable objects for heap and exception references")
