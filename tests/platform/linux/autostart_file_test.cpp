#include "platform/linux/autostart_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/linux/permission_bits.h"
#include "platform/linux/temp_folder.h"
#include "platform/linux/xdg_paths.h"

namespace velmorant {
namespace {

TEST(AutoStartExec, QuotesThePathForTheExecKeyAndThenForItsStringValue) {
  const struct {
    std::u16string_view path;
    std::string_view exec;
  } cases[] = {
      {u"/usr/local/bin/velmorant", R"("/usr/local/bin/velmorant")"},
      {u"/opt/a b\"c$d\\e/velmorant", R"("/opt/a b\\"c\\$d\\\\e/velmorant")"},
      {u"/opt/`x`/velmorant", R"("/opt/\\`x\\`/velmorant")"},
      {u"/opt/100%/velmorant", R"("/opt/100%%/velmorant")"},
      {u"/opt/two\nlines\t/velmorant", R"("/opt/two\nlines\t/velmorant")"},
      {u"/opt/\u0633\u0627\u0639\u062A/velmorant",
       "\"/opt/\xD8\xB3\xD8\xA7\xD8\xB9\xD8\xAA/velmorant\""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExecArgument(c.path), c.exec);
}

TEST(AutoStartFile, WritesTheDesktopEntryAndRemovesIt) {
  const TempFolder home;
  const std::string folder = home / "autostart";
  AutoStartFile entry(AutoStartFilePath(home.path()));
  EXPECT_TRUE(entry.Remove());  // absent is no error

  ASSERT_TRUE(entry.Set(u"\"/opt/vel morant/velmorant\""));
  EXPECT_EQ(ReadBytes(entry.file_path()),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Velmorant\n"
            "Comment=Analogue desktop clock\n"
            "Exec=\"/opt/vel morant/velmorant\"\n"
            "Icon=velmorant\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
  EXPECT_EQ(ModeOf(entry.file_path()), 0644u);
  EXPECT_EQ(ModeOf(folder), 0700u);

  ASSERT_TRUE(entry.Set(u"\"/usr/bin/velmorant\""));
  EXPECT_NE(ReadBytes(entry.file_path()).find("\nExec=\"/usr/bin/velmorant\"\n"),
            std::string::npos);
  EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"velmorant.desktop"});

  EXPECT_TRUE(entry.Remove());
  EXPECT_TRUE(NamesIn(folder).empty());
  EXPECT_TRUE(entry.Remove());
}

TEST(AutoStartFile, FailsWhereTheFolderCannotBeMade) {
  const TempFolder home;
  WriteBytes(home / "autostart", "a file where the folder belongs");
  AutoStartFile entry(AutoStartFilePath(home.path()));
  EXPECT_FALSE(entry.Set(u"\"/usr/bin/velmorant\""));
  EXPECT_FALSE(AutoStartFile("").Set(u"\"/usr/bin/velmorant\""));
}

TEST(AutoStartFile, WritesThroughASymbolicLinkAndKeepsIt) {
  const TempFolder home;
  const std::string target = home / "dotfiles/velmorant.desktop";
  WriteBytes(target, "[Desktop Entry]\nExec=old\n");
  AutoStartFile entry(AutoStartFilePath(home.path()));
  std::filesystem::create_directories(home / "autostart");
  std::filesystem::create_symlink("../dotfiles/velmorant.desktop", entry.file_path());

  ASSERT_TRUE(entry.Set(u"\"/usr/bin/velmorant\""));
  EXPECT_EQ(std::filesystem::read_symlink(entry.file_path()), "../dotfiles/velmorant.desktop");
  EXPECT_EQ(ReadBytes(target), AutoStartDesktopEntry(u"\"/usr/bin/velmorant\""));
  EXPECT_EQ(NamesIn(home / "dotfiles"), std::vector<std::string>{"velmorant.desktop"});

  // Where the link leads cannot be written: told once, the file left whole.
  std::filesystem::permissions(
      home / "dotfiles", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  {
    const PermissionBitsApply as_a_user;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(entry.Set(u"\"/opt/velmorant\""));
    EXPECT_FALSE(entry.Set(u"\"/opt/velmorant\""));
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
  }
  std::filesystem::permissions(home / "dotfiles", std::filesystem::perms::owner_all);
  EXPECT_EQ(ReadBytes(target), AutoStartDesktopEntry(u"\"/usr/bin/velmorant\""));
  EXPECT_TRUE(std::filesystem::is_symlink(entry.file_path()));
}

}  // namespace
}  // namespace velmorant
