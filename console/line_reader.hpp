#pragma once

#include "console/console_io.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace Pellmora {

// Lines of a ByteSource in a fixed amount of memory: a line longer than the limit is read to
// its end and dropped, never held.
class LineReader {
 public:
  enum class Result { Line, TooLong, End, Error };

  LineReader(ByteSource& source, std::size_t limit);

  // The next line without its line feed (a last line may lack one). TooLong: the line had
  // more than `limit` bytes and was skipped. Error: see error(); the reader stops there.
  Result Next(std::string& line);
  int error() const { return error_; }

 private:
  bool Fill();

  ByteSource& source_;
  std::size_t limit_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool atEnd_ = false;
  int error_ = 0;
};

}  // namespace Pellmora
