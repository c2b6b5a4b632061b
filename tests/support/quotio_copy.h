// A copy of the built quotio in a test's own folder (its settings file and its
// service's name then follow the copy): the program and, beside it, the
// window's part it loads, as in a portable copy.
#pragma once

#include <filesystem>

#if !defined(QUOTIO_EXE) || !defined(QUOTIO_WINDOW_PART)
#error "QUOTIO_EXE and QUOTIO_WINDOW_PART must name the built program and its window's part"
#endif

// Copies the program to `program`, and its part beside it unless one is
// there already; where the tests have the built catalogs (QUOTIO_LOCALE_DIR),
// they are linked beside it as `locale`, as a portable copy has them. Throws std::filesystem::filesystem_error when a copy fails
// (`program` exists already, say).
inline void CopyQuotio(const std::filesystem::path& program) {
  namespace fs = std::filesystem;
  fs::copy_file(QUOTIO_EXE, program);
  const fs::path part = fs::path(QUOTIO_WINDOW_PART);
  fs::copy_file(part, program.parent_path() / part.filename(), fs::copy_options::skip_existing);
#ifdef QUOTIO_LOCALE_DIR
  if (!fs::exists(program.parent_path() / "locale"))
    fs::create_directory_symlink(QUOTIO_LOCALE_DIR, program.parent_path() / "locale");
#endif
}
