// Where a question's answer comes from: one line at a time, waited for at
// most so long, so that a trial's countdown can end while nobody answers.
#pragma once

#include <chrono>
#include <istream>
#include <string>

namespace crispen::cli {

class Answers {
 public:
  enum class Got {
    line,      // a line came (without its line feed)
    timedOut,  // nothing in that time
    ended,     // the input closed (or cannot be read): no answer can come
  };
  virtual ~Answers() = default;
  virtual Got next(std::chrono::milliseconds timeout, std::string& line) = 0;
};

// A file descriptor (standard input), read with poll(): bytes are taken as
// they come, and those after a line's end are kept for the next answer.
class DescriptorAnswers final : public Answers {
 public:
  explicit DescriptorAnswers(int fd) : fd_(fd) {}
  Got next(std::chrono::milliseconds timeout, std::string& line) override;

 private:
  int fd_;
  std::string pending_;
  bool ended_ = false;
};

// A stream's lines, each there at once; the end of the stream ends.
class StreamAnswers final : public Answers {
 public:
  explicit StreamAnswers(std::istream& in) : in_(in) {}
  Got next(std::chrono::milliseconds timeout, std::string& line) override;

 private:
  std::istream& in_;
};

}  // namespace crispen::cli
