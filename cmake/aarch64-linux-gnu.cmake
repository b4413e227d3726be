# Cross-compiling for aarch64 with Debian's g++-aarch64-linux-gnu. The libraries the program links
# come from VARKONIX_AARCH64_SYSROOT: Debian's arm64 packages unpacked there by
# scripts/build-aarch64 (nothing of arm64 is installed on the machine).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VARKONIX_AARCH64_SYSROOT)
if(NOT VARKONIX_AARCH64_SYSROOT)
  message(FATAL_ERROR "Set VARKONIX_AARCH64_SYSROOT to the unpacked arm64 packages")
endif()
set(CMAKE_FIND_ROOT_PATH ${VARKONIX_AARCH64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the unpacked packages' files, and prefixes their paths with the root.
set(ENV{PKG_CONFIG_LIBDIR}
  "${VARKONIX_AARCH64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${VARKONIX_AARCH64_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${VARKONIX_AARCH64_SYSROOT})

# The libraries those libraries need in turn.
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-Wl,-rpath-link,${VARKONIX_AARCH64_SYSROOT}/usr/lib/aarch64-linux-gnu -Wl,-rpath-link,${VARKONIX_AARCH64_SYSROOT}/lib/aarch64-linux-gnu")
# Headers of one architecture (openssl's configuration) sit in the multiarch folder.
set(CMAKE_CXX_FLAGS_INIT "-isystem ${VARKONIX_AARCH64_SYSROOT}/usr/include/aarch64-linux-gnu")
