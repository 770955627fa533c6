// Replacements for a few routines of GCC's C++ runtime that VOXIRA.EXE links
// statically. The library's own versions pull in far more than the program
// uses: its terminate handler brings the symbol demangler and a printf, and
// its one file of "throw a standard exception" helpers brings every
// exception class of the library with the copy-on-write strings behind them,
// more than half of the program's size together. The linker takes these
// definitions instead of the library's; should the library need one that is
// not here, the link fails on the duplicate, so nothing is replaced by
// accident.
//
// What the program sees stays the same. An exception that nobody catches
// still ends the process through abort(), as before (the library's handler
// only printed a message first, to a GUI program's missing console). Running
// out of memory still throws std::bad_alloc, which start-up turns into exit
// code 255 and a run into its end. A string grown past its maximum size
// counts as running out of memory too; the library would throw
// std::length_error, which nothing catches.

#include <cstdlib>
#include <new>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx

namespace std {

void __throw_bad_alloc() { throw std::bad_alloc(); }

void __throw_bad_array_new_length() { throw std::bad_alloc(); }

void __throw_length_error(const char*) { throw std::bad_alloc(); }

// The remaining ones are faults in the program itself (an index past the end,
// a null pointer as a string, an empty std::function called), which nothing
// catches either.
void __throw_logic_error(const char*) { std::abort(); }

void __throw_out_of_range(const char*) { std::abort(); }

void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }

void __throw_invalid_argument(const char*) { std::abort(); }

void __throw_bad_function_call() { std::abort(); }

}  // namespace std
