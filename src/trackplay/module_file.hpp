// An open module file. It knows the file's size and where the reader is, so
// no read goes past the end: a read that cannot be served whole fails. The
// reader asks for no more than is left where it keeps what a cut file holds.
#pragma once

#include <cstdint>

#include "trackplay/file_callbacks.hpp"

struct ModuleFile {
  FileCallbacks files;  // the functions it was opened with
  void* handle;      // what FileCallbacks::open gave
  int32_t size;      // bytes in the file, taken at open
  int32_t position;  // where the next read starts
  bool ranOut;       // the reader wanted bytes past the end (a cut file)
};

// Opens the named file through the given functions. None when they are
// missing, open gives none or the size cannot be taken; nothing stays
// allocated or open then.
ModuleFile* OpenModuleFile(const FileCallbacks& files, const char* name);
// 1 when exactly count bytes were read; 0 for no record, for a count that
// runs past the end of the file, or for a failed read.
int32_t ReadModuleFile(ModuleFile* file, void* buffer, uint32_t count);
// The new position, or -1 (and no move) for no record or a place outside
// the file; the end of the file itself is a place.
int32_t SeekModuleFile(ModuleFile* file, int64_t distance, int32_t origin);
// 0 when there is no record.
int32_t TellModuleFile(const ModuleFile* file);
// Bytes from the current position to the end; 0 for no record.
uint32_t ModuleFileBytesLeft(const ModuleFile* file);
// Closes the file and releases the record; no record is fine.
void CloseModuleFile(ModuleFile* file);
