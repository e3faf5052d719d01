# One strict warning list for our own targets; third-party and Qt headers come in as system
# headers and stay quiet.
add_library(vantorel_warnings INTERFACE)
target_compile_options(vantorel_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
    -Wformat=2 -Wimplicit-fallthrough -Wmissing-declarations)
if(VANTOREL_WERROR)
    target_compile_options(vantorel_warnings INTERFACE -Werror)
endif()

# The codec and quantiser do byte and size arithmetic: every narrowing must be spelled out.
add_library(vantorel_strict_warnings INTERFACE)
target_link_libraries(vantorel_strict_warnings INTERFACE vantorel_warnings)
target_compile_options(vantorel_strict_warnings INTERFACE -Wconversion -Wsign-conversion
    -Wold-style-cast -Wuseless-cast)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(vantorel_strict_warnings INTERFACE -Wno-useless-cast -Wno-unknown-warning-option)
endif()
