// A shell that records what it was asked to open, instead of starting it.
#pragma once

#include <string>
#include <vector>

#include "common/platform.h"

namespace zol {

class FakeShell : public Shell {
 public:
  std::string OpenTelnet(const std::string& params) override {
    opened.push_back("telnet " + params);
    return failure;
  }
  std::string OpenAddress(const std::string& address) override {
    opened.push_back("address " + address);
    return failure;
  }
  // "telnet " + parameters or "address " + address, in order.
  std::vector<std::string> opened;
  // What every call gives: empty as though the program started.
  std::string failure;
};

}  // namespace zol
