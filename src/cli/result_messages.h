#pragma once
// What a result code of the engine means, in words for the error line.
#include <string>

namespace vzn::cli {

std::string DescribeResult(int code);

}  // namespace vzn::cli
