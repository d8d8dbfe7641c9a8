// Which plug-in plays a file: the platform-free half of the plug-in host.
#pragma once

#include <cstddef>

// Longest extension looked up; a longer one names no music format.
constexpr size_t MaxExtensionLength = 30;

// The text after the last '.' anywhere in the path, into a buffer of
// MaxExtensionLength + 1. False (no extension) when the path has no '.',
// nothing after its last one, or more than MaxExtensionLength characters.
bool ExtensionOfPath(const char* path, char* extension);

// Whether a plug-in's comma-separated list names the extension, ignoring
// letter case. An empty entry ends the list; a missing list names nothing.
bool ListNamesExtension(const char* list, const char* extension);
