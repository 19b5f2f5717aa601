# Every target links this, so warnings are set in one place.
option(TARVIN_WIDE_WARNINGS "Also warn on shadowing, narrowing conversions, old-style casts and missing declarations" ON)
add_library(tarvin_warnings INTERFACE)
target_compile_options(tarvin_warnings INTERFACE
  -Wall -Wextra -Wpedantic
  $<$<BOOL:${TARVIN_WIDE_WARNINGS}>:-Wshadow -Wconversion -Wsign-conversion -Wold-style-cast -Wnon-virtual-dtor -Wmissing-declarations>
  $<$<BOOL:${TARVIN_WERROR}>:-Werror>)
