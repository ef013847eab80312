#pragma once
// CVrtException: base of every exception the host libraries throw, so that a
// caller can tell a host-library failure from any other exception.

#include <stdexcept>

class CVrtException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
