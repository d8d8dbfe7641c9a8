// skingen: writes a shipped skin into a folder.
//   skingen [--skin default|ember] <folder>
// The folder is created if needed; files already in it are replaced.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <cstring>
#include <fstream>

#include "default_skin.hpp"

int main(int argc, char** argv) {
  const bool named = argc == 4 && std::strcmp(argv[1], "--skin") == 0;
  const char* skin = named ? argv[2] : "default";
  if ((argc != 2 && !named) || (std::strcmp(skin, "default") != 0 && std::strcmp(skin, "ember") != 0)) {
    std::fprintf(stderr, "usage: skingen [--skin default|ember] <output folder>\n");
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[argc - 1];
    std::filesystem::create_directories(folder);
    const auto files = std::strcmp(skin, "ember") == 0 ? skingen::BuildEmberSkin() : skingen::BuildDefaultSkin();
    for (const skingen::SkinFile& file : files) {
      std::ofstream out(folder / file.name, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
      out.close();
      if (!out) {
        std::fprintf(stderr, "skingen: cannot write %s\n", (folder / file.name).string().c_str());
        return 1;
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "skingen: %s\n", error.what());
    return 1;
  }
  return 0;
}
