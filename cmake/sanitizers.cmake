# RECECHO_SANITIZERS: the sanitizers every target is built and linked with,
# as -fsanitize takes them (address,undefined); empty or OFF for none. The
# first fault stops the program, and its stack is traced by frame pointers.
set(RECECHO_SANITIZERS "" CACHE STRING
  "Sanitizers for every target, as -fsanitize= takes them (address,undefined)")
if(RECECHO_SANITIZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang)$")
    message(FATAL_ERROR "RECECHO_SANITIZERS needs gcc or clang, not "
      "${CMAKE_CXX_COMPILER_ID}")
  endif()
  add_compile_options(-fsanitize=${RECECHO_SANITIZERS}
    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${RECECHO_SANITIZERS})
endif()
