#ifndef RECECHO_ATTRIBUTES_H
#define RECECHO_ATTRIBUTES_H

// What the code asks of particular compilers, each behind one guarded
// macro. Elsewhere the macros are empty, and the code stays correct
// without them.

#if defined(__GNUC__)
// Inline every call in the function's body, recursively: for the hot loop.
#define RECECHO_FLATTEN __attribute__((flatten))
// Kept out of line and out of the hot path's way: for what runs rarely.
#define RECECHO_COLD __attribute__((noinline, cold))
// A condition that holds rarely: its code is laid out of the way.
#define RECECHO_UNLIKELY(x) __builtin_expect(static_cast<bool>(x), 0)
// Lets a function built for an instruction set take in code written once
// for every set.
#define RECECHO_ALWAYS_INLINE __attribute__((always_inline))
#define RECECHO_NOINLINE __attribute__((noinline))
#else
#define RECECHO_FLATTEN
#define RECECHO_COLD
#define RECECHO_UNLIKELY(x) (x)
#define RECECHO_ALWAYS_INLINE
#define RECECHO_NOINLINE
#endif

// A function kept apart from the others: not folded into one with the same
// code, nor looked into by its callers.
#if defined(__GNUC__) && !defined(__clang__)
#define RECECHO_KEPT_APART __attribute__((noipa))
#else
#define RECECHO_KEPT_APART
#endif

// Arguments in registers on 32-bit x86, where they would otherwise go
// through the stack.
#if defined(__GNUC__) && defined(__i386__)
#define RECECHO_REGISTER_ARGS __attribute__((regparm(3)))
#else
#define RECECHO_REGISTER_ARGS
#endif

// A function built for an instruction set the build does not assume, one
// of processor.h's RECECHO_ISA_*: see kernels.h for when it may run. For
// the helpers that the SSE2 and SSSE3 sets share with the tests
// (x86/record_window.h).
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define RECECHO_TARGET(isa) __attribute__((target(isa)))
#else
#define RECECHO_TARGET(isa)
#endif

// Every function defined between RECECHO_TARGET_BEGIN(isa) and
// RECECHO_TARGET_END is built for isa, one of processor.h's RECECHO_ISA_*: only
// a set's own files open such a region, after all their includes, so that no
// code shared with other files is built for an instruction set.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define RECECHO_PRAGMA(x) _Pragma(#x)
#if defined(__clang__)
#define RECECHO_TARGET_BEGIN(isa) \
  RECECHO_PRAGMA(                 \
      clang attribute push(__attribute__((target(isa))), apply_to = function))
#define RECECHO_TARGET_END RECECHO_PRAGMA(clang attribute pop)
#else
#define RECECHO_TARGET_BEGIN(isa) \
  RECECHO_PRAGMA(GCC push_options) RECECHO_PRAGMA(GCC target(isa))
#define RECECHO_TARGET_END RECECHO_PRAGMA(GCC pop_options)
#endif
#endif

#endif
