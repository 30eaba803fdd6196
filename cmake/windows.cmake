# The shipped Windows exe's resources, hardening and link, for the target
# rececho (included where it is defined, in a mingw-w64 build).

# The version resource that Properties -> Details shows, and the
# application manifest.
enable_language(RC)
set(RECECHO_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/rececho.exe.manifest)
configure_file(windows/rececho.exe.manifest.in ${RECECHO_MANIFEST} @ONLY)
configure_file(windows/rececho.rc.in rececho.rc @ONLY)
target_sources(rececho PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/rececho.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/rececho.rc
  PROPERTIES OBJECT_DEPENDS ${RECECHO_MANIFEST})
# Hardened as the Linux build is, but for _FORTIFY_SOURCE: a canary in
# every function with a local array or a local whose address is taken,
# and format strings that are not literals refused. (mingw-w64's
# headers check a copy only where the compiler knows the destination's
# size but not the length, and the program has no such copy: built with
# _FORTIFY_SOURCE=2, the exe had no check.) The guard and its report
# are the program's own, seeded with no cryptographic provider, and
# gcc's libssp is not linked. Their file is built without the protector, as its seed
# changes the guard under its own frame, and outside link-time
# optimization, which sees no use of what only the compiler's checks
# call.
target_sources(rececho PRIVATE src/stack_guard_windows.cpp)
set_source_files_properties(src/stack_guard_windows.cpp
  PROPERTIES COMPILE_OPTIONS "-fno-stack-protector;-fno-lto")
target_compile_options(rececho_shipped_flags INTERFACE
  -fstack-protector-strong -Wformat -Werror=format-security)
# A lone, stripped exe that needs no DLL beside the system's, marked to
# run from Windows XP (5.1) on. No link time in the headers (the
# checksum over them then follows from the code alone): two builds of a
# commit are the same bytes.
target_link_options(rececho PRIVATE -static -s
  -Wl,--major-subsystem-version,5,--minor-subsystem-version,1
  -Wl,--major-os-version,5,--minor-os-version,1
  -Wl,--no-insert-timestamp)
# The flags the system and its scanners look for: no per-session
# emulation for a terminal server (it reads no INI file and no
# registry); the whole 4 GiB of a 64-bit system's address space (the
# code keeps no address in a signed or narrower integer, and compares
# and subtracts pointers only within one buffer); and no structured
# exception handler of its own (C++ exceptions unwind by DWARF tables,
# and nothing in the image registers a handler: the exe test checks),
# which is the SafeSEH guarantee that GNU ld can give.
target_link_options(rececho PRIVATE
  -Wl,--tsaware,--large-address-aware,--no-seh)
# The compiler's identification string, once in every object of its
# libraries and the C runtime, left out as the Linux build drops its
# .comment.
target_link_options(rececho PRIVATE
  -Wl,-T,${PROJECT_SOURCE_DIR}/windows/no-ident.ld)
set_property(TARGET rececho APPEND PROPERTY LINK_DEPENDS
  ${PROJECT_SOURCE_DIR}/windows/no-ident.ld)
# libstdc++ calls read, write and fileno by their old names, aliases of
# _read, _write and _fileno, which the rest calls: each would be
# imported twice. The old names are bound to the others' import stubs.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(c_prefix _)  # a 32-bit C name has an underscore before it
else()
  set(c_prefix "")
endif()
foreach(name read write fileno)
  target_link_options(rececho PRIVATE
    -Wl,--defsym,${c_prefix}${name}=${c_prefix}_${name})
endforeach()
# The image version in the headers, the project's. CMake puts its own
# (0.0, or that of a VERSION property, which would also rename the exe)
# after the link options: among the libraries this comes after it.
target_link_libraries(rececho PRIVATE
  -Wl,--major-image-version,${PROJECT_VERSION_MAJOR},--minor-image-version,${PROJECT_VERSION_MINOR})
