# Cross-builds the game for 32-bit ARM Linux (hard-float) with Debian's cross compiler and
# the armhf libraries installed beside the native ones. tools/test-arm.sh installs them,
# unpacks SDL's pkg-config files into build-arm/sdl-dev and configures with
#
#     cmake -S . -B build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake \
#           -DCMAKE_PREFIX_PATH=$PWD/build-arm/sdl-dev
#
# ctest and the test discovery run the ARM programs under qemu-user. "-L /" makes it take the
# armhf loader and libc from the system's multiarch folders, which the armhf libraries were
# built against; with the cross toolchain's own folder (/usr/arm-linux-gnueabihf) a program
# crashes as soon as it starts SDL.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /)
endif()

# pkg-config reads the armhf descriptions (and those of CMAKE_PREFIX_PATH), never the native
# ones beside them.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig")
