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

# pkg-config reads the sysroot's descriptions alone: it would read the folders of a
# PKG_CONFIG_PATH before its LIBDIR, and CMake would add those of a CMAKE_PREFIX_PATH, both
# the machine's own as a user sets them. The paths they give are the armhf system's own
# (/usr/include): they are read from copies in the build folder that name them within the
# sysroot, a space escaped as pkg-config escapes its own, so that a sysroot whose path has a
# space in it serves too. (pkg-config's own PKG_CONFIG_SYSROOT_DIR, which would put the
# sysroot before them, puts such a sysroot there twice.)
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_USE_CMAKE_PREFIX_PATH OFF)
unset(ENV{PKG_CONFIG_SYSROOT_DIR})
# The copies are made once, by the project's own configure; the checks CMake compiles in
# projects of their own, which read this file again and share the process's environment,
# read the same.
if(NOT DEFINED QUENDREL_ARM_PKGCONFIG)
    set(QUENDREL_ARM_PKGCONFIG "${CMAKE_BINARY_DIR}/sysroot-pkgconfig")
    file(REMOVE_RECURSE "${QUENDREL_ARM_PKGCONFIG}")
    file(MAKE_DIRECTORY "${QUENDREL_ARM_PKGCONFIG}")
    string(REPLACE " " "\\\\ " sysroot_escaped "${QUENDREL_ARM_SYSROOT}")
    # Those of the architecture's own folder come last, in place of any of the same name.
    foreach(folder usr/share/pkgconfig usr/lib/arm-linux-gnueabihf/pkgconfig)
        file(GLOB descriptions "${QUENDREL_ARM_SYSROOT}/${folder}/*.pc")
        foreach(description IN LISTS descriptions)
            file(READ "${description}" text)
            string(REGEX REPLACE "(^|\n)([A-Za-z_][A-Za-z0-9_.]*)[ \t]*=[ \t]*/"
                                 "\\1\\2=${sysroot_escaped}/" text "${text}")
            get_filename_component(name "${description}" NAME)
            file(WRITE "${QUENDREL_ARM_PKGCONFIG}/${name}" "${text}")
        endforeach()
    endforeach()
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUENDREL_ARM_PKGCONFIG)
set(ENV{PKG_CONFIG_LIBDIR} "${QUENDREL_ARM_PKGCONFIG}")
