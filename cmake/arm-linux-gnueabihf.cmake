# Cross-builds the game for 32-bit ARM Linux (hard-float) with Debian's cross compiler,
# against the armhf system that tools/test-arm.sh unpacks into build-arm/sysroot (or
# QUENDREL_ARM_SYSROOT): the libraries, headers, pkg-config files and CMake packages all
# come from there, never from the machine, and ctest and the test discovery run the ARM
# programs under qemu-user with that root for their loader and libraries:
#
#     cmake -S . -B build-arm -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
# GCC notes at every std::sort of doubles that the way such arguments are passed changed in
# GCC 7.1; everything here is built by one compiler, so the change concerns nothing.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")

if(NOT DEFINED QUENDREL_ARM_SYSROOT)
    get_filename_component(QUENDREL_ARM_SYSROOT
                           "${CMAKE_CURRENT_LIST_DIR}/../build-arm/sysroot" ABSOLUTE)
endif()
if(NOT EXISTS "${QUENDREL_ARM_SYSROOT}/usr/include")
    message(FATAL_ERROR "No armhf sysroot at ${QUENDREL_ARM_SYSROOT}: tools/test-arm.sh makes it")
endif()
# The checks CMake compiles in projects of their own get the same root.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUENDREL_ARM_SYSROOT)
set(CMAKE_SYSROOT "${QUENDREL_ARM_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L "${QUENDREL_ARM_SYSROOT}")
endif()

# pkg-config reads the sysroot's descriptions alone and puts the sysroot before the paths
# they give: it would read the folders of a PKG_CONFIG_PATH before its LIBDIR, and CMake
# would add those of a CMAKE_PREFIX_PATH, both the machine's own as a user sets them.
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_USE_CMAKE_PREFIX_PATH OFF)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${QUENDREL_ARM_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${QUENDREL_ARM_SYSROOT}/usr/lib/arm-linux-gnueabihf/pkgconfig:${QUENDREL_ARM_SYSROOT}/usr/share/pkgconfig")
