// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "console/locale_encoding.hpp"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string_view>

namespace Pellmora {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) {
      return false;
    }
  }
  return true;
}

bool PassesThrough(std::string_view charset) {
  for (const std::string_view name : {"UTF-8", "UTF8", "ANSI_X3.4-1968", "ASCII", "US-ASCII"}) {
    if (SameName(charset, name)) {
      return true;
    }
  }
  return false;
}

struct IconvCloser {
  void operator()(void* handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};

// A conversion from one character set to another; `replacement` stands for input that is
// not text in the source set or has no place in the target set.
class Conversion {
 public:
  Conversion(iconv_t handle, std::string replacement, bool fromUtf8)
      : handle_(handle, IconvCloser()), replacement_(std::move(replacement)), fromUtf8_(fromUtf8) {}

  std::string operator()(std::string_view text) const {
    const auto handle = static_cast<iconv_t>(handle_.get());
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    char buffer[4096];
    // iconv's input is declared non-const but never written.
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    while (true) {
      char* to = buffer;
      std::size_t toLeft = sizeof buffer;
      // With the input used up, one more call writes any closing shift sequence.
      const bool closing = inLeft == 0;
      const std::size_t done = closing ? iconv(handle, nullptr, nullptr, &to, &toLeft)
                                       : iconv(handle, &in, &inLeft, &to, &toLeft);
      const int error = done == static_cast<std::size_t>(-1) ? errno : 0;
      out.append(buffer, static_cast<std::size_t>(to - buffer));
      if (error == E2BIG) {
        continue;
      }
      if (closing) {
        return out;
      }
      if (error == EILSEQ || error == EINVAL) {
        out += replacement_;
        Skip(in, inLeft);
      }
    }
  }

 private:
  // Past the character that could not be converted: one whole UTF-8 sequence on the way
  // out, one byte on the way in.
  void Skip(char*& in, std::size_t& inLeft) const {
    std::size_t skip = 1;
    if (fromUtf8_) {
      while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0U) == 0x80U) {
        ++skip;
      }
    }
    in += skip;
    inLeft -= skip;
  }

  std::shared_ptr<void> handle_;
  std::string replacement_;
  bool fromUtf8_;
};

// The name the C library gives the locale's character set, e.g. "ISO-8859-1".
std::string LocaleCharset() {
  const char* name = nl_langinfo(CODESET);
  return name != nullptr ? name : "";
}

}  // namespace

TextEncoding LocaleTextEncoding() {
  const std::string charset = LocaleCharset();
  if (charset.empty() || PassesThrough(charset)) {
    return {};
  }
  const iconv_t out = iconv_open((charset + "//TRANSLIT").c_str(), "UTF-8");
  const iconv_t in = iconv_open("UTF-8", charset.c_str());
  const auto failed = [](iconv_t handle) { return reinterpret_cast<std::intptr_t>(handle) == -1; };
  if (failed(out) || failed(in)) {
    // A set iconv does not know: UTF-8 is still better than nothing.
    if (!failed(out)) {
      iconv_close(out);
    }
    if (!failed(in)) {
      iconv_close(in);
    }
    return {};
  }
  TextEncoding encoding;
  encoding.toUtf8 = Conversion(in, "\uFFFD", false);
  encoding.fromUtf8 = Conversion(out, "?", true);
  return encoding;
}

}  // namespace Pellmora
