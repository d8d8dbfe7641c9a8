#include "plugins/plugin_match.hpp"

#include <cstring>

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const char* entry, size_t entryLength, const char* extension) {
  if (std::strlen(extension) != entryLength) return false;
  for (size_t i = 0; i < entryLength; ++i) {
    if (LowerAscii(entry[i]) != LowerAscii(extension[i])) return false;
  }
  return true;
}

}  // namespace

bool ExtensionOfPath(const char* path, char* extension) {
  extension[0] = '\0';
  const char* dot = std::strrchr(path, '.');
  if (dot == nullptr) return false;
  const size_t length = std::strlen(dot + 1);
  // Too long to be an extension: it would not fit the buffer either.
  if (length == 0 || length > MaxExtensionLength) return false;
  std::memcpy(extension, dot + 1, length + 1);
  return true;
}

bool ListNamesExtension(const char* list, const char* extension) {
  if (list == nullptr || extension[0] == '\0') return false;
  const char* entry = list;
  for (;;) {
    const char* comma = std::strchr(entry, ',');
    const size_t length = comma != nullptr ? static_cast<size_t>(comma - entry) : std::strlen(entry);
    // "xm,,mod" lists only xm: the empty entry ends it.
    if (length == 0) return false;
    if (SameIgnoringCase(entry, length, extension)) return true;
    if (comma == nullptr) return false;
    entry = comma + 1;
  }
}
