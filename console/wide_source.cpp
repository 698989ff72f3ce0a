// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "console/wide_source.hpp"

#include <algorithm>

namespace Pellmora {
namespace {

constexpr char16_t kEndOfFile = 0x1A;

bool IsHigh(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Callers pass no surrogates, since this would encode them as they stand. The lead byte's high
// bits give the sequence length: U+2212 becomes E2 88 92.
void AppendUtf8(std::string& out, char32_t code) {
  const auto put = [&out](char32_t bits) { out += static_cast<char>(bits); };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | (code >> 6));
    put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    put(0xE0 | (code >> 12));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | (code >> 18));
    put(0x80 | ((code >> 12) & 0x3F));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  }
}

}  // namespace

bool WideTextSource::Refill(int& error) {
  pending_.clear();
  at_ = 0;
  // A read may bring only a high surrogate, which yields no bytes yet; returning then would look
  // like the end of input.
  while (pending_.empty()) {
    if (ended_) {
      return false;
    }
    char16_t units[4096];
    const std::ptrdiff_t got = read_(units, std::size(units), error);
    if (got < 0) {
      return false;
    }
    if (got == 0) {
      ended_ = true;
      // No low half can follow now, so the held one becomes U+FFFD.
      if (high_ != 0) {
        AppendUtf8(pending_, 0xFFFD);
        high_ = 0;
      }
      return !pending_.empty();
    }
    for (std::ptrdiff_t i = 0; i < got; ++i) {
      const char32_t unit = units[i];
      if (high_ != 0) {
        if (IsLow(unit)) {
          // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
          AppendUtf8(pending_, 0x10000 + ((high_ - 0xD800U) << 10) + (unit - 0xDC00U));
          high_ = 0;
          continue;
        }
        AppendUtf8(pending_, 0xFFFD);
        high_ = 0;
      }
      if (unit == kEndOfFile && lineStart_) {
        // Text converted before this is still handed out; the next refill stops without reading
        // again.
        ended_ = true;
        break;
      }
      lineStart_ = unit == u'\n';
      if (IsHigh(unit)) {
        high_ = static_cast<char16_t>(unit);
      } else {
        AppendUtf8(pending_, IsLow(unit) ? 0xFFFD : unit);
      }
    }
  }
  return true;
}

std::ptrdiff_t WideTextSource::Read(char* buffer, std::size_t size, int& error) {
  if (at_ == pending_.size() && !Refill(error)) {
    // Refill returns false for both end and failure, so error must be 0 on entry to tell them
    // apart.
    return error != 0 ? -1 : 0;
  }
  // A small buffer may split a character's bytes; at_ keeps the rest for the next call.
  const std::size_t count = std::min(size, pending_.size() - at_);
  std::copy_n(pending_.data() + at_, count, buffer);
  at_ += count;
  return static_cast<std::ptrdiff_t>(count);
}

}  // namespace Pellmora
