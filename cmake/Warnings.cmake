# Every target links this, so warnings are set in one place.
option(TARVIN_WIDE_WARNINGS "Also warn on shadowing, narrowing conversions, old-style casts and missing declarations" OFF)
add_library(tarvin_warnings INTERFACE)
target_compile_options(tarvin_warnings INTERFACE
  -Wall -Wextra -Wpedantic
  $<$<BOOL:${TARVIN_WIDE_WARNINGS}>:-Wshadow -Wconversion -Wsign-conversion -Wold-style-cast -Wnon-virtual-dtor -Wmissing-declarations>
  # g++ 12 at -O3 (the Release build) warns of overlapping copies inside std::string's own
  # copies where there are none (a false positive of that version); later versions do not.
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>
  $<$<BOOL:${TARVIN_WERROR}>:-Werror>)
