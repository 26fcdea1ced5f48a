#pragma once
// A buffered output stream over a file it owns, for the trace file on each
// platform. A write the file does not take whole puts the stream in error,
// so the program can tell that what it wrote is not whole.
//
// File: made from the stream's constructor arguments; has
// bool Write(const char* data, std::size_t size), true only when all of it
// was written; closes the file when destroyed (after the last flush).

#include <array>
#include <cstddef>
#include <ostream>
#include <streambuf>
#include <utility>

namespace platform {

template <class File>
class OwnedFileBuffer final : public std::streambuf {
 public:
  template <class... Args>
  explicit OwnedFileBuffer(Args&&... args) : file_(std::forward<Args>(args)...) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  ~OwnedFileBuffer() override { sync(); }
  OwnedFileBuffer(const OwnedFileBuffer&) = delete;
  OwnedFileBuffer& operator=(const OwnedFileBuffer&) = delete;

 private:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (c != traits_type::eof()) sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain() ? 0 : -1; }

  bool Drain() {
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    const bool whole = size == 0 || file_.Write(pbase(), size);
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return whole;
  }

  File file_;
  std::array<char, 4096> buffer_{};
};

template <class File>
class OwnedFileStream final : public std::ostream {
 public:
  template <class... Args>
  explicit OwnedFileStream(Args&&... args)
      : std::ostream(nullptr), buffer_(std::forward<Args>(args)...) {
    rdbuf(&buffer_);
  }

 private:
  OwnedFileBuffer<File> buffer_;
};

}  // namespace platform
