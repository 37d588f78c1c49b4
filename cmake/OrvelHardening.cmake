# Hardening for everything this project builds, as Debian builds its own packages:
# position-independent executables, a stack protector with stack-clash probes, a
# read-only relocation table resolved at start-up (RELRO and BIND_NOW), and libc's
# checked string and memory functions (_FORTIFY_SOURCE, which needs optimisation and
# stays out of the sanitizer build, whose own checks replace those functions).
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported(LANGUAGES CXX)

add_compile_options(-fstack-protector-strong)
check_cxx_compiler_flag(-fstack-clash-protection ORVEL_HAS_STACK_CLASH_PROTECTION)
if(ORVEL_HAS_STACK_CLASH_PROTECTION)
  add_compile_options(-fstack-clash-protection)
endif()
# Indirect-branch tracking on x86 (ENDBR64 markers, a no-op on processors without it).
check_cxx_compiler_flag(-fcf-protection ORVEL_HAS_CF_PROTECTION)
if(ORVEL_HAS_CF_PROTECTION)
  add_compile_options(-fcf-protection)
endif()
if(NOT ORVEL_SANITIZE)
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)
