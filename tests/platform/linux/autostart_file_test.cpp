/*
 * Checks the desktop entry that starts the clock at login, from the quoting of the program's path
 * to the file on disk. The quoting is tested as text and then for real: entries written for
 * awkward paths are launched through GLib, and each program reports the path it was run by. The
 * other tests cover paths that no entry can name, the exact contents and modes of the file, and
 * folders or links that get in the way. Each works in temporary folders of its own, and failures
 * must show in the result, with at most one line on stderr where that is counted.
 */
#include "platform/linux/autostart_file.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/utf8.h"
#include "platform/linux/permission_bits.h"
#include "platform/linux/temp_folder.h"
#include "platform/linux/xdg_paths.h"

namespace velmorant {
namespace {

// Two layers of escaping apply in turn. Inside the quotes of an Exec argument a quote, backtick,
// dollar or backslash gets a backslash; then the string value doubles each backslash. So a quote
// becomes \" and then \\", and a single backslash ends up as four. Line breaks and tabs need only
// the second layer, as \n and \t, and a space needs neither.
TEST(AutoStartExec, QuotesThePathForTheExecKeyAndThenForItsStringValue) {
  const struct {
    std::u16string_view path;
    std::string_view exec;
  } cases[] = {
      {u"/usr/local/bin/velmorant", R"("/usr/local/bin/velmorant")"},
      {u"/opt/a b\"c$d\\e/velmorant", R"("/opt/a b\\"c\\$d\\\\e/velmorant")"},
      {u"/opt/`x`/velmorant", R"("/opt/\\`x\\`/velmorant")"},
      {u"/opt/two\nlines\t/velmorant", R"("/opt/two\nlines\t/velmorant")"},
      {u"/opt/\u0633\u0627\u0639\u062A/velmorant",
       "\"/opt/\xD8\xB3\xD8\xA7\xD8\xB9\xD8\xAA/velmorant\""},
      // Launchers look for the program before %% becomes %: the shell runs it.
      {u"/opt/100%/velmorant", R"(/bin/sh -c "exec \\"\\$0\\"" "/opt/100%%/velmorant")"},
      {u"/opt/%\"$/velmorant", R"(/bin/sh -c "exec \\"\\$0\\"" "/opt/%%\\"\\$/velmorant")"},
  };
  // For a path with a percent sign the program named in the entry is /bin/sh. Undone, its script
  // reads exec "$0", and the argument after the script becomes $0: /opt/100%%/velmorant has turned
  // into /opt/100%/velmorant by then, and the shell replaces itself with that program.
  for (const auto& c : cases) EXPECT_EQ(ExecValue(c.path), c.exec);
}

// Runs `argv` and waits for it; its exit code, or -1.
int RunAndWait(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  // posix_spawn finds the end of the arguments by this null. The pointers borrow from argv, which
  // outlives the call.
  pointers.push_back(nullptr);
  pid_t pid = 0;
  // The program is not looked up in PATH, so argv[0] must be a full path. Failure comes back as a
  // nonzero error number.
  if (posix_spawn(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0) return -1;
  int status = 0;
  // A program ended by a signal has no exit code and counts as -1.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// GLib loads each entry as a desktop's autostart does and launches it; the
// program, a script, notes the path it was started by.
constexpr const char* kLaunchEntries = R"(
import os, sys, time
try:
    import gi
    gi.require_version('Gio', '2.0')
    from gi.repository import Gio
except (ImportError, ValueError):
    sys.exit(77)
for entry, ran in zip(sys.argv[1::2], sys.argv[2::2]):
    try:
        info = Gio.DesktopAppInfo.new_from_filename(entry)
    except TypeError:
        continue  # refused: the program never runs
    info.launch([], None)
    for _ in range(250):
        if os.path.exists(ran):
            break
        time.sleep(0.02)
)";

// Each folder name carries characters that mean something to the Exec key, the string value or the
// shell. A script placed there writes its own $0 to a file, which must match the real path byte
// for byte.
TEST(AutoStartFile, TheDesktopsLauncherRunsTheProgramAtAnyPath) {
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
  const TempFolder home;
  const std::string folders[] = {
      "100%",        "%u %f",          "a b",
      "quote\"d",    "$HOME",          "`x`",
      "back\\slash", "tab\tand\nline", "\xD8\xB3\xD8\xA7\xD8\xB9\xD8\xAA"};
  std::vector<std::string> argv = {"/usr/bin/python3", "-c", kLaunchEntries};
  std::vector<std::string> programs;
  for (size_t i = 0; i < std::size(folders); ++i) {
    const std::string program =
        home / ("bin" + std::to_string(i) + "/" + folders[i] + "/velmorant");
    const std::string ran = home / ("ran" + std::to_string(i));
    // The note is written under another name and then moved, because the launcher polls for the
    // final name and the test reads it soon after: it must appear whole. printf adds no line
    // break, which would spoil the comparison.
    WriteBytes(program, "#!/bin/sh\nprintf '%s' \"$0\" >'" + ran + ".new' && mv '" + ran +
                            ".new' '" + ran + "'\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    AutoStartFile entry(home / ("config" + std::to_string(i) + "/autostart/velmorant.desktop"));
    ASSERT_TRUE(entry.Set(u"\"" + ToUtf16(program) + u"\""));
    // The launcher takes its arguments in pairs, an entry and then the note to wait for, so these
    // two must stay together and in this order.
    argv.insert(argv.end(), {entry.file_path(), ran});
    programs.push_back(program);
  }
  const int code = RunAndWait(argv);
  // The launcher exits with 77 when the bindings cannot be loaded; other nonzero codes are real
  // failures.
  if (code == 77) GTEST_SKIP() << "no GObject bindings for /usr/bin/python3";
  ASSERT_EQ(code, 0);
  for (size_t i = 0; i < programs.size(); ++i) {
    // An entry that GLib refuses to load, or a program that leaves no note within 250 waits of
    // 0.02 s, about 5 s, still lets the launcher end with 0, so it is caught only here.
    EXPECT_EQ(ReadBytes(home / ("ran" + std::to_string(i))), programs[i]) << folders[i];
  }
}

// A desktop entry is UTF-8: a program whose path is not cannot be named in
// one, and an entry with the bytes replaced would start nothing.
TEST(AutoStartFile, UnavailableWhereTheProgramsPathIsNotUtf8) {
  const struct {
    std::string_view path;
    bool available;
  } cases[] = {
      {"/usr/bin/velmorant", true},
      {"/opt/\xD8\xB3\xF0\x9F\x95\x90/velmorant", true},
      {"", true},
      {"/opt/\xFF/velmorant", false},
      {"/opt/caf\xE9/velmorant", false},           // Latin-1
      {"/opt/\xC0\xAF/velmorant", false},          // an overlong slash
      {"/opt/\xED\xA0\x80/velmorant", false},      // a surrogate
      {"/opt/\xF4\x90\x80\x80/velmorant", false},  // past U+10FFFF
      {"/opt/velmorant\xE2\x82", false},           // cut short
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.path)));
    const TempFolder home;
    // The second argument is the program's path as raw bytes, the thing being judged; the entry
    // itself goes to a fresh folder in each round.
    AutoStartFile entry(AutoStartFilePath(home.path()), std::string(c.path));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(entry.Available(), c.available);
    EXPECT_EQ(entry.Available(), c.available);
    // The command handed over is valid text with U+FFFD in place of the bad bytes, so a refusal
    // can only come from the path given above.
    EXPECT_EQ(entry.Set(u"\"/opt/\uFFFD/velmorant\""), c.available);
    const std::string told = ::testing::internal::GetCapturedStderr();
    // Three calls that meet the same bad path give one line between them, not three.
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), c.available ? 0 : 1) << told;
    EXPECT_EQ(std::filesystem::exists(entry.file_path()), c.available);
  }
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
  // Set had to make the folder too, and it is open to the owner alone, while the file can be read
  // by others.
  EXPECT_EQ(ModeOf(entry.file_path()), 0644u);
  EXPECT_EQ(ModeOf(folder), 0700u);

  ASSERT_TRUE(entry.Set(u"\"/usr/bin/velmorant\""));
  EXPECT_NE(ReadBytes(entry.file_path()).find("\nExec=\"/usr/bin/velmorant\"\n"),
            std::string::npos);
  // Writing over an existing entry leaves no second file beside it.
  EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"velmorant.desktop"});

  EXPECT_TRUE(entry.Remove());
  EXPECT_TRUE(NamesIn(folder).empty());
  EXPECT_TRUE(entry.Remove());
}

TEST(AutoStartFile, FailsWhereTheFolderCannotBeMade) {
  const TempFolder home;
  // A plain file holds the name the folder needs, so creating the folder fails.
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
  // The relative target counts from the folder the link is in, autostart, not from the working
  // directory.
  std::filesystem::create_symlink("../dotfiles/velmorant.desktop", entry.file_path());

  ASSERT_TRUE(entry.Set(u"\"/usr/bin/velmorant\""));
  // The link is still there with the same text, and the new contents are in the file it leads to.
  EXPECT_EQ(std::filesystem::read_symlink(entry.file_path()), "../dotfiles/velmorant.desktop");
  EXPECT_EQ(ReadBytes(target), AutoStartDesktopEntry(u"\"/usr/bin/velmorant\""));
  EXPECT_EQ(NamesIn(home / "dotfiles"), std::vector<std::string>{"velmorant.desktop"});

  // Where the link leads cannot be written: told once, the file left whole.
  std::filesystem::permissions(
      home / "dotfiles", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  {
    // Root is not held back by permission bits, so the refusals below need a process that they
    // bind. The block keeps this to the two writes.
    const PermissionBitsApply as_a_user;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(entry.Set(u"\"/opt/velmorant\""));
    EXPECT_FALSE(entry.Set(u"\"/opt/velmorant\""));
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
  }
  // Without write permission on the folder its files could not be deleted, so it is given back
  // before the test ends.
  std::filesystem::permissions(home / "dotfiles", std::filesystem::perms::owner_all);
  // The contents are still those of the first Set, not cut short by the failed ones.
  EXPECT_EQ(ReadBytes(target), AutoStartDesktopEntry(u"\"/usr/bin/velmorant\""));
  EXPECT_TRUE(std::filesystem::is_symlink(entry.file_path()));
}

}  // namespace
}  // namespace velmorant
