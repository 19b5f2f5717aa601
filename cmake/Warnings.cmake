# Every target links this, so warnings are set in one place.
add_library(tarvin_warnings INTERFACE)
target_compile_options(tarvin_warnings INTERFACE
  -Wall -Wextra -Wpedantic
  $<$<BOOL:${TARVIN_WERROR}>:-Werror>)
