# The Windows build (cross-built with cmake/MinGW-w64.cmake): vantobel.exe
# and vantobel-song.exe, each one static file that imports system DLLs only.
# Tests and benchmarks stay with the native build, which runs them under Wine.

set(VANTOBEL_TESTS OFF CACHE BOOL "Build the tests" FORCE)
set(VANTOBEL_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)

# The build-time tools of a native build (its tools/ folder), run here as
# they are: converting the embedded content needs no Windows program.
set(VANTOBEL_HOST_TOOLS "" CACHE PATH "tools/ folder of a native build of this tree")
set(_host_tools embed_bytes pack_archive anm_compile compile_song speech_frames_gen)
foreach(tool IN LISTS _host_tools)
  if(NOT EXISTS "${VANTOBEL_HOST_TOOLS}/${tool}")
    message(FATAL_ERROR "The Windows build runs the native build-time tools; build them first "
                        "(cmake --build build --target ${_host_tools}) and pass "
                        "-DVANTOBEL_HOST_TOOLS=<native build>/tools")
  endif()
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION "${VANTOBEL_HOST_TOOLS}/${tool}")
endforeach()

find_package(OpenGL REQUIRED)  # opengl32 and glu32

# Everything inside the executable: the C++ run-time, libgcc and winpthreads
# are linked in, and no DLL of the compiler is needed next to it.
add_link_options(-static -static-libgcc -static-libstdc++)
# GCC does not keep the stack 32-byte aligned on Windows, yet spills AVX
# registers with aligned moves; the assembler makes every aligned vector move
# an unaligned one, which costs nothing on aligned data.
add_compile_options(-Wa,-muse-unaligned-vector-move)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # 32-bit: floats in SSE registers as on x86-64 (the x87 unit would round
  # differently and the music would not be the same samples), and a stack
  # realigned where a function needs it, since Windows promises only 4 bytes.
  add_compile_options(-msse2 -mfpmath=sse -mstackrealign)
endif()
