# Real-mode MS-DOS: the system g++ emits 16-bit code (with 32-bit operands, so a 386 or
# later) and GNU ld links it by targets/dos/com.ld into a flat .COM image with origin 100h.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)

set(CMAKE_CXX_COMPILER g++)
# Nothing can be linked before our own start-up code exists.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# -mno-80387: any floating point would become a call we do not supply, so no build can
# need a coprocessor. -mregparm=3: every function here is ours, so arguments go in registers.
set(CMAKE_CXX_FLAGS_INIT
    "-m16 -march=i386 -mtune=i386 -mno-80387 -mno-mmx -mno-sse -mregparm=3 -mpreferred-stack-boundary=2 \
-ffreestanding -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables \
-fno-pic -fno-pie -fno-stack-protector -fno-threadsafe-statics -fno-use-cxa-atexit \
-fomit-frame-pointer -fno-common -ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -nostartfiles -static -no-pie -Wl,--gc-sections -Wl,--build-id=none -Wl,--no-warn-rwx-segments")
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Os")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
