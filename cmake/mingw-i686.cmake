# Cross build of the 32-bit Windows executable with MinGW-w64 (posix threads, so std::thread and
# std::atomic work). The runtime is linked statically: the program imports only system DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(DEMO_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${DEMO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DEMO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${DEMO_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DEMO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static also pulls libwinpthread in, which std::thread needs with the posix variant.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# No symbols or debug sections in the release program.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
# SSE2 for the mixer's vector loops and single-precision arithmetic done as on the Linux build
# (the x87 unit would keep extra precision between steps the player and the scenes round on purpose).
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
