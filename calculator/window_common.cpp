// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "calculator/window_common.hpp"

#include <algorithm>
#include <vector>

namespace Pellmora {

namespace {

// Text and click handling shared by the windows, with no toolkit calls of its own: the caller
// passes in how to measure text, read the log and run an action. FitMessage splits a message into
// lines, limits their number and has ElideLine shorten each. LogTextCache keeps one copy of the
// log that stays right only if every change reaches it through Appended or Invalidate. ClickQueue
// turns clicks that arrive during an action into later turns of one loop.
constexpr std::string_view kEllipsis = "\u2026";

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The longest prefix of the line that, followed by "…", is no wider than maxWidth; widths grow
// with the prefix, so a binary search over the character boundaries finds it.
std::string ElideLine(std::string_view line, const std::function<int(std::string_view)>& width,
                      int maxWidth) {
  if (width(line) <= maxWidth) {
    return std::string(line);
  }
  std::vector<std::size_t> boundaries;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (!IsContinuationByte(line[i])) {
      boundaries.push_back(i);
    }
  }
  const auto fits = [&](std::size_t end) {
    return width(std::string(line.substr(0, end)) + std::string(kEllipsis)) <= maxWidth;
  };
  // The prefix at low is taken to fit and the one at high not to; high starts past the end because
  // the whole line was already found too wide.
  std::size_t low = 0;
  std::size_t high = boundaries.size();
  while (low + 1 < high) {
    const std::size_t middle = (low + high) / 2;
    if (fits(boundaries[middle])) {
      low = middle;
    } else {
      high = middle;
    }
  }
  // Boundary 0 is never measured in the loop, hence this last check. If even the ellipsis alone is
  // too wide, it is still returned.
  const std::size_t end = boundaries.empty() || !fits(boundaries[low]) ? 0 : boundaries[low];
  return std::string(line.substr(0, end)) + std::string(kEllipsis);
}

}  // namespace

std::string FieldDefault(std::string_view designText, const NumberFormat& format) {
  std::string text;
  for (const char c : designText) {
    if (c == '.') {
      text += format.decimalSeparator;
    } else {
      text.push_back(c);
    }
  }
  return text;
}

// The reference is to the kept string itself, so Appended alters what it shows and Invalidate ends
// its life.
const std::string& LogTextCache::Get(const std::function<std::string()>& read) {
  if (!text_) {
    text_ = read();
  }
  return *text_;
}

void LogTextCache::Appended(std::string_view stored) {
  // With nothing kept, the next Get reads the whole log anyway.
  if (text_) {
    *text_ += stored;
  }
}

std::optional<std::string_view> LogTextCache::AddedAtEnd(std::string_view current,
                                                         std::string_view replacement) {
  if (!replacement.starts_with(current)) {
    return std::nullopt;
  }
  // A view into the replacement, valid only as long as that text; equal texts give an empty view,
  // not nullopt.
  return replacement.substr(current.size());
}

void ClickQueue::Click(WindowAction action) {
  if (busy_) {
    pending_.push_back(action);
    return;
  }
  // Set before the action runs, so that a Click made from inside it is queued.
  busy_ = true;
  // However the actions end, the next click runs at once.
  struct Idle {
    ClickQueue& queue;
    ~Idle() {
      queue.busy_ = false;
      queue.pending_.clear();
    }
  } idle{*this};
  for (;;) {
    run_(action);
    // The window is closed: what came after Exit, also while it closed, was meant for it.
    if (action == WindowAction::Exit || pending_.empty()) {
      return;
    }
    action = pending_.front();
    pending_.pop_front();
  }
}

std::string FitMessage(std::string_view text, const std::function<int(std::string_view)>& width,
                       int maxWidth, int maxLines) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) {
      break;
    }
    start = end + 1;
  }
  // At least 1, so that limit - 1 cannot wrap; 400 lines with a limit of 4 keep three and the
  // ellipsis line.
  const auto limit = static_cast<std::size_t>(std::max(maxLines, 1));
  const bool cut = lines.size() > limit;
  if (cut) {
    lines.resize(limit - 1);
  }
  std::string fitted;
  for (const std::string_view line : lines) {
    fitted += ElideLine(line, width, maxWidth);
    fitted += '\n';
  }
  if (cut) {
    fitted += kEllipsis;
  } else {
    fitted.pop_back();
  }
  return fitted;
}

}  // namespace Pellmora
