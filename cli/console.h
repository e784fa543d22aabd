#pragma once
// UTF-8 output for the command-line program, on a console or a pipe.
#include <string_view>

namespace ravel::cli {

void prepareConsole();
void out(std::string_view utf8);
void err(std::string_view utf8);

}  // namespace ravel::cli
