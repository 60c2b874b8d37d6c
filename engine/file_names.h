// Turning a typed file name into a fully qualified one: drive, the current
// directory of that drive, the name, and the default extension of the
// WorkArea's options when the name has none. Shared by the interface layer
// (the edited file) and the block-file commands.
#pragma once

#include <cstddef>
#include <string>

#include "engine/engine.h"

namespace vell::engine {

// Complete: the whole name was taken. Cut: a blank or one of the characters
// that end a file name stopped the copy (no extension added). TooLong: the
// result does not fit the destination, which then holds an empty string.
enum class Qualified { Complete, Cut, TooLong };

// The qualified name of the NUL-terminated `source`, however long.
Qualified QualifyName(Engine& e, const char* source, std::string& out);
// The same into `destination`, at most `capacity` bytes with the NUL; a
// result that does not fit is refused whole, never cut into another name.
Qualified QualifyFileName(Engine& e, const char* source, char* destination, size_t capacity);

}  // namespace vell::engine
