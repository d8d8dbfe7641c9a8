#include "plugins/plugin_match.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ExtensionCase {
  const char* path;
  const char* extension;  // nullptr: the path has none
};

TEST(PluginMatch, ExtensionIsTheTextAfterTheLastDot) {
  const std::string thirty(30, 'x');
  const std::string longName = "C:\\music\\song." + thirty;
  const std::string tooLong = longName + "y";
  const ExtensionCase cases[] = {
      {"C:\\music\\song.xm", "xm"},
      {"C:\\music\\song.tar.XM", "XM"},
      {"C:\\my.dir\\song", "dir\\song"},  // a dotted folder, a plain file name
      {"C:\\music\\song", nullptr},
      {"C:\\music\\song.", nullptr},
      {"", nullptr},
      {longName.c_str(), thirty.c_str()},
      {tooLong.c_str(), nullptr},
  };
  for (const ExtensionCase& c : cases) {
    char extension[MaxExtensionLength + 1] = "junk";
    const bool found = ExtensionOfPath(c.path, extension);
    EXPECT_EQ(found, c.extension != nullptr) << c.path;
    EXPECT_STREQ(extension, c.extension != nullptr ? c.extension : "") << c.path;
  }
}

struct ListCase {
  const char* list;
  const char* extension;
  bool names;
};

TEST(PluginMatch, ListEntriesAreComparedWithoutCase) {
  const ListCase cases[] = {
      {"mod,xm", "xm", true},     {"mod,xm", "XM", true},   {"MOD,Xm", "mod", true},
      {"mod,xm", "x", false},     {"mod,xm", "xmx", false}, {"mod,xm", "mod,xm", false},
      {"xm,,mod", "mod", false},  // the empty entry ends the list
      {",xm", "xm", false},       {"xm,", "xm", true},      {"", "xm", false},
      {nullptr, "xm", false},     {"xm", "", false},        {"mod,xm", "dir\\song", false},
  };
  for (const ListCase& c : cases) {
    EXPECT_EQ(ListNamesExtension(c.list, c.extension), c.names)
        << (c.list != nullptr ? c.list : "(none)") << " / " << c.extension;
  }
}

}  // namespace
