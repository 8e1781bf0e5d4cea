# The hardening a distribution gives its programs, on by default for the ELF builds:
# stack protector, FORTIFY, stack clash and control-flow protection where the compiler takes
# them, and a PIE linked with read-only relocations and immediate binding. The Windows exe
# keeps what mingw's linker gives by default (ASLR, high-entropy VA, NX): it refuses -z.
# The sanitizer and fuzz builds carry their own instrumentation and are left alone.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

# CMake takes CXXFLAGS and LDFLAGS from the environment when a build directory is made, but
# not CPPFLAGS, which a Debian build sets as well (dpkg-buildflags): kept in the cache alike.
if(NOT DEFINED ZELKORA_CPPFLAGS)
  set(ZELKORA_CPPFLAGS "$ENV{CPPFLAGS}" CACHE STRING
      "Preprocessor flags for every compile (taken from CPPFLAGS when the build was made)")
endif()
separate_arguments(zelkora_cppflags UNIX_COMMAND "${ZELKORA_CPPFLAGS}")
add_compile_options(${zelkora_cppflags})

# The binary names its sources relative to the trees (std::source_location, __FILE__, the
# debug information), so that the same sources built anywhere give the same bytes. The build
# tree may lie inside the source tree: g++ takes the last map that matches, clang the longest.
# (C++ only: the Windows build's resource compiler takes no such flag.)
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>"
                    "$<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}/=>")

if(WIN32 OR ZELKORA_SANITIZE OR ZELKORA_FUZZ)
  return()
endif()

add_compile_options(-fstack-protector-strong)
# FORTIFY needs the optimiser (glibc warns without it). The -U first: a CPPFLAGS that set it
# already would otherwise be redefined, which -Werror refuses.
add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "ZELKORA_HAS${flag}" result)
  check_cxx_compiler_flag(${flag} ${result})
  if(${result})
    add_compile_options(${flag})
  endif()
endforeach()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported(LANGUAGES CXX)
add_link_options(-Wl,-z,relro,-z,now)
