// skingen: writes the default skin into a folder.
//   skingen <folder>
// The folder is created if needed; files already in it are replaced.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>

#include "default_skin.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: skingen <output folder>\n");
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const skingen::SkinFile& file : skingen::BuildDefaultSkin()) {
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
