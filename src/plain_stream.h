#ifndef RECECHO_PLAIN_STREAM_H
#define RECECHO_PLAIN_STREAM_H

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <ios>
#include <locale>

// Whether a stream is set up so that its text can be read or written
// byte for byte, as the standard extraction and insertion of a character
// and a decimal integer would in the classic locale. Each check reads the
// stream's present state, and no answer is kept: so imbue, copyfmt, init
// or a swap can never leave one behind. Only the classic locale's own
// facets are kept, to compare with.

// The classic locale's own facets, for comparing by address. Filled the
// first time they are asked for: until then, and before any dynamic
// initialization, they are null, and no stream matches them.
struct classic_facets {
  std::atomic<const std::locale*> locale;
  std::atomic<std::uintptr_t> locale_bytes;  // the classic locale's own
  std::atomic<const std::ctype<char>*> ctype;
  std::atomic<const std::num_get<char>*> num_get;
  std::atomic<const std::num_put<char>*> num_put;
};
inline classic_facets classic_cache{};

// The first bytes of a locale's representation, read as bytes.
inline std::uintptr_t bytes_of(const std::locale& loc) {
  const auto* const raw = reinterpret_cast<const unsigned char*>(&loc);
  std::uintptr_t bytes = 0;
  std::memcpy(&bytes, raw, std::min(sizeof bytes, sizeof loc));
  return bytes;
}

// The cache, filled. Called where a stream is found not to be plain, so
// that the next call on a plain stream finds it filled.
inline void fill_classic_cache() {
  if (classic_cache.num_put.load(std::memory_order_relaxed) != nullptr) return;
  const std::locale& c = std::locale::classic();
  constexpr auto relaxed = std::memory_order_relaxed;
  classic_cache.locale.store(&c, std::memory_order_release);
  classic_cache.locale_bytes.store(bytes_of(c), relaxed);
  classic_cache.ctype.store(&std::use_facet<std::ctype<char>>(c), relaxed);
  classic_cache.num_get.store(&std::use_facet<std::num_get<char>>(c), relaxed);
  classic_cache.num_put.store(&std::use_facet<std::num_put<char>>(c), relaxed);
}

template <class T>
inline T cached(const std::atomic<T>& a) {
  return a.load(std::memory_order_relaxed);
}

// Whether loc is the classic locale. A locale is one pointer to what it
// holds: the same bytes are the same locale, with no call to compare them.
// (A locale's bytes are never 0, which the cache holds until it is filled.)
inline bool is_classic(const std::locale& loc) {
  if constexpr (sizeof loc == sizeof(std::uintptr_t)) {
    if (bytes_of(loc) == cached(classic_cache.locale_bytes)) return true;
  }
  const std::locale* const classic =
      classic_cache.locale.load(std::memory_order_acquire);
  return classic != nullptr && loc == *classic;
}

#if defined(__GLIBCXX__)
// libstdc++ keeps the facets the stream's operators use in the stream
// itself, taken from its locale by basic_ios::imbue, init and copyfmt but
// not by ios_base::imbue: those must be the classic ones too. Its
// ios_base gives the locale by reference, so no copy is made.
struct ios_facets : std::ios {
  static bool classic_in(const std::ios& s) {
    return s.*&ios_facets::_M_ctype == cached(classic_cache.ctype) &&
           s.*&ios_facets::_M_num_get == cached(classic_cache.num_get) &&
           is_classic(s._M_getloc());
  }
  // Unpadded output takes only the fill from the cached ctype, but a fill
  // not yet fixed is asked of it inside the integer's insertion, which
  // turns what widen throws into badbit: the fast path asks before it
  // writes, and so needs the classic ctype too.
  static bool classic_out(const std::ios& s) {
    return s.*&ios_facets::_M_ctype == cached(classic_cache.ctype) &&
           s.*&ios_facets::_M_num_put == cached(classic_cache.num_put) &&
           is_classic(s._M_getloc());
  }
};
inline bool classic_input_locale(const std::ios& s) {
  return ios_facets::classic_in(s);
}
inline bool classic_output_locale(const std::ios& s) {
  return ios_facets::classic_out(s);
}
#else
// Elsewhere the operators take their facets from the stream's locale.
inline bool classic_input_locale(const std::ios& s) {
  return is_classic(s.getloc());
}
inline bool classic_output_locale(const std::ios& s) {
  return is_classic(s.getloc());
}
#endif

// Input in plain decimal text: good, no base but decimal, white space
// skipped, no tie to flush first, the classic locale. Width and the
// exceptions do not matter to the extraction of a character and an
// integer that succeeds.
inline bool plain_record_input(const std::ios& in) {
  constexpr auto mask = std::ios_base::basefield | std::ios_base::skipws;
  constexpr auto wanted = std::ios_base::dec | std::ios_base::skipws;
  return in.rdstate() == std::ios_base::goodbit &&
         (in.flags() & mask) == wanted && in.tie() == nullptr &&
         classic_input_locale(in);
}

// Output that takes bytes as they are: good, no width to pad to, no tie to
// flush first and no flush after.
inline bool plain_byte_output(const std::ios& out) {
  return out.rdstate() == std::ios_base::goodbit && out.width() == 0 &&
         out.tie() == nullptr && (out.flags() & std::ios_base::unitbuf) == 0;
}

// ... that also writes integers in plain decimal: neither oct nor hex (any
// other basefield is decimal), no showpos, the classic locale.
inline bool plain_record_output(const std::ios& out) {
  constexpr auto other =
      std::ios_base::showpos | std::ios_base::oct | std::ios_base::hex;
  return plain_byte_output(out) && (out.flags() & other) == 0 &&
         classic_output_locale(out);
}

// The stream's fill, asked for as the standard insertion of a character
// asks for it: the first call fixes it from the locale of that moment.
// libstdc++ asks only when it pads, libc++ always.
inline void fill_as_character_insertion(std::ios& out) {
#if defined(_LIBCPP_VERSION)
  out.fill();
#else
  static_cast<void>(out);
#endif
}

#endif
