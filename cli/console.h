#pragma once
// Output for the command-line program: UTF-8 bytes to a pipe or a file, and
// the same text as UTF-16 to a console, which shows it whatever its code
// page (and keeps the code page it had).
#include <cstddef>
#include <string_view>

namespace ravel::cli {

// Stops the runtime from rewriting line breaks: "\n" stays "\n" in pipes
// and files.
void prepareConsole();

void out(std::string_view utf8);
void err(std::string_view utf8);

// True when the stream is a console a person types into or watches: a
// character device that answers GetConsoleMode. NUL is a character device
// too, but no console.
bool stdinIsConsole();
bool stderrIsConsole();

// The characters of UTF-8 text, for lining text up: "—" takes one column
// but three bytes.
size_t characters(std::string_view utf8);

}  // namespace ravel::cli
