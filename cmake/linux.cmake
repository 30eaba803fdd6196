# The shipped Linux program's hardening, for the target rececho (included
# where it is defined, on neither Windows nor macOS).

# Hardened as Debian builds its packages (dpkg-buildflags): a canary in
# every function with a local array or a local whose address is taken,
# checked string and memory calls where the size is known (this needs
# the optimizer), format strings that are not literals refused, and the
# relocations made read-only after start-up; and all of them resolved
# at start-up besides (bind now).
target_compile_options(rececho_shipped_flags INTERFACE
  "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
  -fstack-protector-strong -Wformat -Werror=format-security)
target_link_options(rececho PRIVATE -Wl,-z,relro,-z,now)
# No compiler version strings (.comment, from every object and the C
# runtime's start files): the package needs none.
add_custom_command(TARGET rececho POST_BUILD
  COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:rececho>
  VERBATIM)
