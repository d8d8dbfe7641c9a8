#include "settings/skin_folder.hpp"

#include <cctype>

bool IsRelativeSkinFolder(const std::string& stored) {
  if (stored.empty() || stored[0] == '\\' || stored[0] == '/') return false;
  return !(stored.size() >= 2 && stored[1] == ':');
}

std::string StoredSkinText(const std::string& folder, const std::string& programFolder) {
  // Only a whole folder name matches: "C:\game" must not take "C:\games\".
  if (programFolder.empty() || (programFolder.back() != '\\' && programFolder.back() != '/')) return folder;
  if (folder.size() <= programFolder.size()) return folder;
  for (size_t i = 0; i < programFolder.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(folder[i])) !=
        std::tolower(static_cast<unsigned char>(programFolder[i]))) {
      return folder;
    }
  }
  std::string rest = folder.substr(programFolder.size());
  // "C:\game\\skins\x\" (two separators in a row, as a chooser may give)
  // is still inside; what remains must be relative to be read back so.
  while (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) rest.erase(0, 1);
  return IsRelativeSkinFolder(rest) ? rest : folder;
}
